#include "experiment/modellists.h"

#include "core/eqncollection.h"
#include "core/equation.h"

namespace {

bool modelName(EqnCollection* models, int index, Str& text) {
    if (!models || index < 0 || index >= models->count()) {
        text.assign("");
        return false;
    }
    text.assign(models->model(index)->name.text());
    return true;
}

Equation* modelAt(EqnCollection* models, int index) {
    return models && index >= 0 && index < models->count() ? models->model(index) : nullptr;
}

} // namespace

EqnListBox::EqnListBox(int itemId, EqnCollection* models) : PmListBox(itemId, models, false) {
    setCurrentIndex(models ? models->currentIndex() : -1);
}

bool EqnListBox::itemText(int index, Str& text) {
    return modelName(static_cast<EqnCollection*>(items()), index, text);
}

Equation* EqnListBox::selectedEquation() {
    return modelAt(static_cast<EqnCollection*>(items()), selection());
}

EqnComboBox::EqnComboBox(int itemId, EqnCollection* models)
    : PmComboBox(itemId, models, static_cast<short>(models ? models->currentIndex() : -1)) {}

bool EqnComboBox::itemText(int index, Str& text) {
    return modelName(static_cast<EqnCollection*>(items()), index, text);
}

Equation* EqnComboBox::selectedEquation() {
    return modelAt(static_cast<EqnCollection*>(items()), selection());
}

EquationListPopup::EquationListPopup(HWND owner, EqnCollection* models)
    : PopupList(owner,
                new EqnListBox(ListId, models ? models : EqnCollection::loadLibrary(nullptr))),
      models_(static_cast<EqnCollection*>(list()->items())),
      box_(static_cast<EqnListBox*>(list())) {
    if (!models) owned_.reset(models_);
    setSize(240, 240);
}

EquationListPopup::~EquationListPopup() = default;

int EquationListPopup::selectEquation(const Equation& model) {
    int index = -1;
    if (!models_ || !models_->find(model.name.text(), model.text.text(), index)) return -1;
    box_->select(index);
    chosen_ = index;
    return index;
}

int EquationListPopup::selectByText(const char* text) {
    int index = -1;
    if (!models_ || !models_->findByText(text, index)) return -1;
    box_->select(index);
    chosen_ = index;
    return index;
}

Equation* EquationListPopup::chooseEquation() {
    if (!models_) return nullptr;
    return modelAt(models_, choose());
}
