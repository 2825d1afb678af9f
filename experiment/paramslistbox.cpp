#include "experiment/paramslistbox.h"

#include "core/eqnparam.h"
#include "core/equation.h"

Str paramLine(const EqnParam& p, bool marks) {
    Str line("");
    if (marks) {
        line.appendChar(p.isFixed()         ? static_cast<char>(251)
                        : p.hasConstraint() ? static_cast<char>(249)
                                            : ' ');
        line.appendChar(' ');
    }
    line.append(p.name.text());
    return line;
}

ParamsListbox::ParamsListbox(int itemId, Equation* model) : PmListBox(itemId, model, false) {}

void ParamsListbox::setItems(Collection* items, bool freeOld) {
    items_ = nullptr;
    PmListBox::setItems(items, freeOld);
}

bool ParamsListbox::itemText(int index, Str& text) {
    const auto* params = dynamic_cast<const Equation*>(items_);
    if (!params || index < 0 || index >= params->paramCount()) return false;
    text = paramLine(*params->param(index), marksShown());
    return true;
}
