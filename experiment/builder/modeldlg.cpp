#include "experiment/builder/modeldlg.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <utility>

#include "core/dataobject.h"
#include "core/dcolbase.h"
#include "core/eqncollection.h"
#include "core/eqnparam.h"
#include "core/eqnparser.h"
#include "experiment/datagraph.h"
#include "experiment/datawindow.h"
#include "experiment/fit/libraryentry.h"
#include "experiment/modellists.h"
#include "foundation/numbertext.h"
#include "platform/pmdos.h"
#include "platform/pmlist.h"
#include "platform/pmwin.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmmessages.h"
#include "resources/builderres.h"
#include "resources/kalvormsgs.h"

namespace {

constexpr int ListLimit = 512;
constexpr int OutputLimit = 8000;
constexpr int TestPoints = 100;

std::string textOf(PmWinBase& control) {
    Str text;
    control.getText(text);
    return text.text();
}

// The field's text as a number; false for an empty text or one that is not a number as a whole.
bool numberIn(PmInputline& field, double& value) {
    Str text;
    field.getText(text);
    const Str trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(trimmed.text(), &end);
    return errno == 0 && end && *end == '\0';
}

// One end of the model's window as shown (Equation::shownWindow): the window nobody narrowed
// shows the ends that hold every read of its dataset.
float shownEnd(const Equation& m, bool upper) {
    float from = 0.0f, to = 0.0f;
    m.shownWindow(from, to);
    return upper ? to : from;
}

} // namespace

ModelDlg::ModelDlg(Equation& model, HWND owner)
    : KvDialog(DLG_MODELBUILDER, owner, nullptr), caller_(model),
      name_(DID_MB_NAME, model.name.text(), 128),
      function_(DID_MB_FUNCTION, model.text.text(), ListLimit), inits_(DID_MB_INITS, ListLimit),
      constraints_(DID_MB_CONSTRAINTS, ListLimit), rules_(DID_MB_RULES, ListLimit),
      output_(DID_MB_OUTPUT, OutputLimit), xStart_(DID_MB_XSTART, shownEnd(model, false)),
      xStop_(DID_MB_XSTOP, shownEnd(model, true)), addToLibrary_(DID_MB_ADDLIBRARY, 0) {
    model_.assign(model);
    setChildrenNotOwned(true);
    for (PmWinBase* child :
         std::initializer_list<PmWinBase*>{&name_, &function_, &inits_, &constraints_, &rules_,
                                           &output_, &xStart_, &xStop_, &addToLibrary_})
        addChild(child);
}

ModelDlg::~ModelDlg() {
    delete testWindow_;
}

bool ModelDlg::run(Equation& model, HWND owner) {
    ModelDlg dialog(model, owner);
    return dialog.runModal() == static_cast<int32_t>(DID_OK) && dialog.taken_;
}

MRESULT ModelDlg::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == UM_DATAWINDOW_CLOSED) {
        if (static_cast<PmWinBase*>(mp1) == static_cast<PmWinBase*>(testWindow_)) {
            delete testWindow_;
            testWindow_ = nullptr;
        }
        return nullptr;
    }
    return KvDialog::windowProc(msg, mp1, mp2);
}

void ModelDlg::attach() {
    KvDialog::attach();
    for (PmTextView* list : {&inits_, &constraints_, &rules_})
        WinSendMsg(list->window(), MLM_SETTEXTLIMIT, MPFROMLONG(ListLimit), nullptr);
    WinSendMsg(output_.window(), MLM_SETTEXTLIMIT, MPFROMLONG(OutputLimit), nullptr);
    WinSendMsg(output_.window(), MLM_SETBACKCOLOR, MPFROMLONG(CLR_BLACK), nullptr);
    WinSendMsg(output_.window(), MLM_SETTEXTCOLOR, MPFROMLONG(CLR_WHITE), nullptr);
    fillFromModel();
    name_.setFocus();
}

void ModelDlg::fillFromModel() {
    // Filling the lists announces changes: the parse is settled after it.
    parsed_ = false;
    inits_.clearText();
    constraints_.clearText();
    rules_.clearText();
    for (int i = 0; i < model_.paramCount(); ++i) {
        const EqnParam* p = model_.param(i);
        char number[64] = {};
        formatNumber(number, p->value, 3);
        const std::string ini = std::string(p->name.text()) + " = " + number;
        inits_.appendLine(ini.c_str());
        if (p->hasConstraint()) constraints_.appendLine(p->constraintText().text());
        if (!p->rule.isEmpty()) {
            const std::string rule = std::string(p->name.text()) + " = " + p->rule.text();
            rules_.appendLine(rule.c_str());
        }
    }
    parsed_ = model_.isValid(false, nullptr);
    enableItem(DID_MB_VIEW, parsed_);
}

void ModelDlg::setParsed(bool on) {
    parsed_ = on;
    enableItem(DID_MB_VIEW, on);
    enableItem(DID_OK, on);
}

void ModelDlg::takeParseBack() {
    if (parsed_) setParsed(false);
}

MRESULT ModelDlg::onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) {
    const bool entryEdit =
        (itemId == DID_MB_FUNCTION || itemId == DID_MB_NAME) && notifyCode == EN_CHANGE;
    const bool listEdit =
        (itemId == DID_MB_INITS || itemId == DID_MB_CONSTRAINTS || itemId == DID_MB_RULES) &&
        notifyCode == MLN_CHANGE;
    if (entryEdit || listEdit) {
        takeParseBack();
        return nullptr;
    }
    return KvDialog::onControl(itemId, notifyCode, mp2);
}

MRESULT ModelDlg::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case DID_MB_NAMELABEL:
        name_.setFocus();
        return nullptr;
    case DID_MB_FUNCLABEL:
        function_.setFocus();
        return nullptr;
    case DID_MB_CONSLABEL:
        WinSetFocus(HWND_DESKTOP, constraints_.window());
        return nullptr;
    case DID_MB_INILABEL:
        WinSetFocus(HWND_DESKTOP, inits_.window());
        return nullptr;
    case DID_MB_RULESLABEL:
        WinSetFocus(HWND_DESKTOP, rules_.window());
        return nullptr;
    case DID_MB_XSTARTLABEL:
        xStart_.setFocus();
        return nullptr;
    case DID_MB_XSTOPLABEL:
        xStop_.setFocus();
        return nullptr;
    case DID_MB_LIBRARY:
        chooseFromLibrary();
        return nullptr;
    case DID_MB_PARSE:
        parse();
        return nullptr;
    case DID_MB_VIEW:
        viewTestPlot();
        return nullptr;
    case UM_EDIT_CHANGED:
        takeParseBack();
        return nullptr;
    default:
        return KvDialog::onCommand(commandId, source);
    }
}

void ModelDlg::chooseFromLibrary() {
    model_.name.assign(textOf(name_).c_str());
    model_.text.assign(textOf(function_).c_str());
    EquationListPopup popup(window(), nullptr);
    popup.selectEquation(model_);
    if (const Equation* chosen = popup.chooseEquation()) {
        model_.assign(*chosen);
        fillFromModel();
    }
}

ModelEntryFields ModelDlg::fields() {
    return {textOf(name_), textOf(function_), textOf(inits_), textOf(constraints_), textOf(rules_)};
}

bool ModelDlg::parse() {
    const ModelEntryFields entry = fields();
    // The reader keeps only so much of a line: a longer one would be parsed cut short.
    const std::string tooLong = modelEntryLineError(entry);
    std::unique_ptr<Equation> model;
    if (tooLong.empty()) {
        std::stringstream text;
        writeModelEntry(text, entry);
        std::stringstream report;
        Str message;
        model.reset(parseModelWithReport(text, &report, message));
        output_.appendStream(report);
    } else {
        output_.appendLine(tooLong.c_str());
    }
    if (model) {
        output_.appendLine(ParsedText);
        output_.showLastLines(5);
        model_.assign(*model);
        setParsed(true);
        return true;
    }
    output_.showLastLines(5);
    DosBeep(2400, 50);
    setParsed(false);
    return false;
}

void ModelDlg::viewTestPlot() {
    double from = 0, to = 0;
    if (!parsed_) return;
    // A field that is not a number is refused as the other dialogs refuse one.
    for (auto [field, value] : {std::pair{&xStart_, &from}, std::pair{&xStop_, &to}})
        if (!numberIn(*field, *value)) {
            refuseField(*this, *field);
            return;
        }
    if (from == to) {
        showError(BadRangeText, window());
        return;
    }
    auto* points = new DataObject();
    points->name.assign(model_.name.text());
    points->yArray = DoubleArray(TestPoints);
    points->x0 = from;
    points->dx = (to - from) / (TestPoints - 1.0);
    points->updateRange();
    // Drawn in white: the data window's background is dark.
    points->colour = 0xFFFFFF;
    points->models.selectModel(&model_);
    auto* curve = new FitData(points);
    // The curve takes its source's y range: the axes must span the model's values instead.
    curve->updateRange();
    // Both belong to the graph from now on; the points themselves are not drawn.
    points->flags = DF_OWNED;

    TempDatacol shown;
    shown.insert(points);
    shown.insert(curve);
    shown.selection.setSize(3);
    shown.selection.set(0);
    shown.selection.set(1);
    if (testWindow_) {
        if (DataGraph* graph = testWindow_->dataGraph()) graph->setDatasets(shown);
    } else {
        testWindow_ = new DataWindow(&shown, window(), false);
    }
    if (DataGraph* graph = testWindow_->dataGraph()) graph->setTitle(model_.name.text());
    // The frame is named as well: a window manager's task list and title bar show it.
    testWindow_->setTitle(testPlotTitle(model_.name.text()).c_str());
    testWindow_->invalidate();
}

bool ModelDlg::ok(int) {
    // Only a model the reader accepted goes into the library.
    if (addToLibrary_.isChecked() && !parsed_ && !parse()) return false;
    if (parsed_) {
        caller_.assign(model_);
        taken_ = true;
    }
    if (!addToLibrary_.isChecked()) return true;
    std::string message;
    const Str path = EqnCollection::libraryPath();
    const LibraryAdd added = addModelToLibrary(path.text(), fields(), std::time(nullptr), message);
    if (added == LibraryAdd::Added) return true;
    if (added == LibraryAdd::AlreadyFound) addToLibrary_.setCheck(0);
    showError(message.c_str(), window());
    return false;
}
