#include "plate/ui/platewindow.h"

#include <cstring>
#include <string>

#include "core/experiment.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/platezoomwindow.h"
#include "plate/ui/wellwindow.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmsem.h"
#include "platform/pmstyles.h"
#include "platform/pmwin.h"
#include "platform/resource.h"
#include "pmframe/pmthread.h"
#include "resources/kalvormsgs.h"
#include "resources/plateuires.h"
#include "shell/templaterec.h"

namespace {

constexpr ULONG PlateFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER |
                                  FCF_MINBUTTON | FCF_MAXBUTTON | FCF_SHELLPOSITION | FCF_TASKLIST |
                                  FCF_ICON | FCF_AUTOICON;
constexpr size_t MaxTaskTitle = 60;
constexpr int MaxHelpText = 100;

thread_local PlateWindow* threadPlate = nullptr;

} // namespace

PmWinBase* PlateWindow::makeTool(ExpWinRec* record) {
    return new PlateWindow(record);
}

PlateWindow* PlateWindow::ofThisThread() {
    return threadPlate;
}

PlateWindow::DataHold::DataHold(PlateWindow& plate)
    : mutex_(plate.record_ && plate.record_->owner() ? plate.record_->owner()->mutex() : 0) {
    if (mutex_ && WinRequestMutexSem(mutex_, SEM_INDEFINITE_WAIT) != NO_ERROR) mutex_ = 0;
    plate.syncExperiment();
}

PlateWindow::DataHold::~DataHold() {
    if (mutex_) DosReleaseMutexSem(mutex_);
}

PlateWindow::PlateWindow(ExpWinRec* record) : PmWindow("PlateWindow", ""), record_(record) {
    thread_ = currentThreadId();
    threadPlate = this;
    setItemId(ID_PLATEWINDOW);
    setFlag(WF_PLACE, true);
    setClassStyle(classStyle() | CS_CLIPCHILDREN);
    font_ = fonts_.add(model_.fontFace.text(), 0, model_.fontSize, 0);
    // Hidden until it is built (onPlace shows it then): a window shown before its wells and its
    // templates are in shows half drawn to a user of a slow machine.
    if (!create(PlateFrameFlags, WS_CLIPCHILDREN, 0)) return;
    statusBar();
    RECTL client{};
    WinQueryWindowRect(window_, &client);
    cellWidth_ = (client.xRight - client.xLeft) / PlateModel::Columns;
    cellHeight_ = (client.yTop - client.yBottom) / PlateModel::Rows;
    // The first look binds the wells and takes the range with a fresh regression window.
    withData([] { return 0; });
    WinLockWindowUpdate(HWND_DESKTOP, frame_);
    for (int i = 0; i < PlateModel::WellCount; ++i) {
        wells_[i] = new WellWindow(i, this);
        addChild(wells_[i]);
    }
    WinLockWindowUpdate(HWND_DESKTOP, 0);
    if (std::unique_ptr<MPTemplates> defaults = MPTemplates::loadDefault(model_)) {
        model_.setTemplates(std::move(defaults));
        model_.templates()->applyAll();
        withData([this] {
            model_.computeRange(false);
            model_.rebindWells();
            return 0;
        });
    }
    updateMenu(0);
    updateTitle();
    model_.contents = PlateModel::DefaultContents;
    building_ = false;
    repaintWells();
    onPlace();
}

PlateWindow::~PlateWindow() {
    delete zoomWindow_;
    zoomWindow_ = nullptr;
    if (popup_) WinDestroyWindow(popup_);
    // The wells read the model: their objects go before it, so that the messages of the frame's
    // destruction reach windows without objects.
    for (WellWindow*& well : wells_) {
        deleteChild(well);
        well = nullptr;
    }
    if (threadPlate == this) threadPlate = nullptr;
}

Experiment* PlateWindow::experiment() const {
    return record_ ? record_->experiment() : nullptr;
}

HWND PlateWindow::mainClient() const {
    return record_ && record_->owner() ? record_->owner()->mainClient() : 0;
}

void PlateWindow::syncExperiment() {
    const Experiment* e = experiment();
    if (e != model_.experiment()) {
        model_.setExperiment(e);
        lastCount_ = e ? e->count() : -1;
        if (!building_ && window_) WinInvalidateRect(window_, nullptr, TRUE);
        return;
    }
    if (!e) return;
    bool stale = e->count() != lastCount_;
    for (int i = 0; i < PlateModel::WellCount && !stale; ++i) {
        const int d = model_.datasetIndexOf(i);
        const XYBas* now = d >= 0 && d < e->count() ? e->dataset(d) : nullptr;
        stale = now != model_.well(i)->dataset;
    }
    if (!stale) return;
    model_.rebindWells();
    lastCount_ = e->count();
    if (!building_ && window_) WinInvalidateRect(window_, nullptr, TRUE);
}

MRESULT PlateWindow::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BUTTON1DOWN:
        mouseFlags |= 1;
        ctrlFlags = (SHORT2FROMMP(mp2) & KC_CTRL) ? 1 : 0;
        break;
    case WM_BUTTON1UP:
        mouseFlags &= ~1u;
        break;
    case UM_EXP_CHANGED: {
        withData([this] {
            model_.rebindWells();
            return 0;
        });
        Str title("Microplate Template");
        if (const Experiment* e = experiment()) {
            title.append(":  ");
            title.append(withData([e] { return e->title(); }).text());
        }
        setTitle(title.text());
        repaintWells();
        return nullptr;
    }
    case UM_DATAWINDOW_CLOSED:
        delete zoomWindow_;
        zoomWindow_ = nullptr;
        return nullptr;
    case UmCanClose:
        return MRFROMLONG(canClose(static_cast<int>(LONGFROMMP(mp1))) ? 1 : 0);
    case WM_CONTEXTMENU:
        // The plate keeps the focus for its keys, so the keyboard's request for a pop-up menu
        // comes here rather than to a well: the well it means shows its menu, at its centre.
        if (SHORT2FROMMP(mp2)) {
            if (WellWindow* well = wellAt(keyboardWell() + 1))
                return WinSendMsg(well->window(), WM_CONTEXTMENU, nullptr, mp2);
        }
        break;
    default:
        break;
    }
    return PmWindow::windowProc(msg, mp1, mp2);
}

int PlateWindow::keyboardWell() const {
    for (int i = 0; i < PlateModel::WellCount; ++i)
        if (model_.selection.test(static_cast<uint32_t>(i))) return i;
    POINTL at{};
    if (window_ && WinQueryPointerPos(HWND_DESKTOP, &at)) {
        WinMapWindowPoints(HWND_DESKTOP, window_, &at, 1);
        if (const HWND under = WinWindowFromPoint(window_, &at, FALSE))
            for (const WellWindow* well : wells_)
                if (well && well->window() == under) return well->index();
    }
    return 0;
}

MRESULT PlateWindow::onPaint() {
    RECTL box{};
    const HPS ps = WinBeginPaint(window_, 0, &box);
    if (ps) {
        WinQueryWindowRect(window_, &box);
        WinFillRect(ps, &box, CLR_DARKBLUE);
        WinEndPaint(ps);
    }
    return nullptr;
}

MRESULT PlateWindow::onSize(SHORT, SHORT, SHORT newWidth, SHORT newHeight) {
    cellWidth_ = newWidth / PlateModel::Columns;
    cellHeight_ = newHeight / PlateModel::Rows;
    WinLockWindowUpdate(HWND_DESKTOP, frame_);
    for (WellWindow* well : wells_) {
        if (!well || !well->window()) continue;
        const int i = well->index();
        WinSetWindowPos(well->window(), 0, cellWidth_ * (i % PlateModel::Columns),
                        (PlateModel::Rows - 1 - i / PlateModel::Columns) * cellHeight_, cellWidth_,
                        cellHeight_, SWP_MOVE | SWP_SIZE);
    }
    WinLockWindowUpdate(HWND_DESKTOP, 0);
    WinInvalidateRect(window_, nullptr, TRUE);
    return nullptr;
}

MRESULT PlateWindow::onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                            USHORT virtualKey) {
    if (keyFlags & (KC_KEYUP | KC_INVALIDCHAR | KC_INVALIDCOMP))
        return PmWindow::onChar(repeatCount, keyFlags, character, virtualKey);
    if ((keyFlags & KC_VIRTUALKEY) && virtualKey == VK_ESC) {
        clearSelection();
        return MRFROMLONG(1);
    }
    if ((keyFlags & KC_ALT) && model_.templateView) {
        const int c = character & 0xFF;
        if (c >= '1' && c <= '9')
            assignSample(static_cast<uint8_t>(c - '0'));
        else if (c == '0')
            assignSample(10);
        else if (c == 'c' || c == 'C')
            assignSample(TemplateRec::ControlSample);
        else if (c == '-' || c == '=')
            onCommand(IDM_TEMPLATE_MORE, CMDSRC_ACCELERATOR);
    }
    return PmWindow::onChar(repeatCount, keyFlags, character, virtualKey);
}

void PlateWindow::onPlace() {
    const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // While it is built the window only takes its size, which lays out its wells.
    const ULONG show = building_ ? 0 : SWP_SHOW | SWP_ACTIVATE;
    WinSetWindowPos(frame_, HWND_TOP, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | show);
    if (!building_) WinSetFocus(HWND_DESKTOP, window_);
}

bool PlateWindow::querySaveTemplates(const char* question) {
    MPTemplates* set = model_.templates();
    if (!set || !set->modified) return true;
    std::string closing = "Microtitre plate template ";
    closing += set->fileName.length() > 0 ? set->fileName.text() : "<unnamed>";
    closing += " has not been saved.  Save now?";
    const int answer = plateUi().askYesNoCancel(question ? question : closing.c_str());
    if (answer < 0) return false;
    if (answer == 1) {
        freshExperiment();
        set->save();
    }
    return true;
}

bool PlateWindow::canClose(int reason) {
    // The experiment window asks from its own thread: the question, the save and the end of the
    // loop belong to the plate's thread.
    if (thread_ && currentThreadId() != thread_)
        return window_ && WinSendMsg(window_, UmCanClose, MPFROMLONG(reason), nullptr) != nullptr;
    if (!querySaveTemplates()) return false;
    if (reason == static_cast<int>(WM_CLOSE)) return true;
    if (reason == static_cast<int>(UM_THREAD_DONE)) {
        // The loop ends; the thread tells whoever asked that it is ending, not refusing.
        if (PmThread* thread = PmThread::current())
            thread->endLoop();
        else
            WinPostMsg(window_, WM_QUIT, nullptr, nullptr);
        return false;
    }
    status("Unknown close-request.");
    return false;
}

void PlateWindow::onInitMenu(USHORT, HWND) {
    updateMenu(0);
}

bool PlateWindow::showStatusHelp(int helpId, const char* text) {
    char buffer[MaxHelpText + 1] = {};
    if (!text && helpId != 0 &&
        WinLoadString(anchorBlock(), 0, static_cast<ULONG>(helpId), sizeof buffer, buffer) > 0)
        text = buffer;
    return PmWindow::showStatusHelp(0, text);
}

void PlateWindow::status(const char* text) {
    showStatusHelp(0, text);
}

void PlateWindow::updateTitle() {
    std::string title;
    const Str name = withData([this] { return model_.experimentTitle(); });
    if (model_.experiment()) title = std::string("Experiment ") + name.text() + "     ";
    title += "Microplate Template: ";
    if (const MPTemplates* set = model_.templates()) title += set->fileName.text();
    setTitle(title.c_str());
    if (!frame_) return;
    if (const HSWITCH entry = WinQuerySwitchHandle(frame_, 0)) {
        SWCNTRL control{};
        if (WinQuerySwitchEntry(entry, &control) == 0) {
            std::string task = std::string("  Microtitre Plate: ") + name.text();
            if (task.size() > MaxTaskTitle) task.resize(MaxTaskTitle);
            std::strncpy(control.szSwtitle, task.c_str(), sizeof control.szSwtitle - 1);
            WinChangeSwitchEntry(entry, &control);
        }
    }
}

WellWindow* PlateWindow::wellAt(int id) const {
    return id >= 1 && id <= PlateModel::WellCount ? wells_[id - 1] : nullptr;
}

void PlateWindow::repaintWell(int index) {
    if (WellWindow* well = wellAt(index + 1)) well->repaint();
}

void PlateWindow::repaintWells() {
    for (WellWindow* well : wells_)
        if (well) well->repaint();
}

HWND PlateWindow::popupMenu() {
    if (!popup_) popup_ = WinLoadMenu(HWND_DESKTOP, 0, IDR_PLATE_POPUP);
    return popup_;
}

void PlateWindow::clearSelection() {
    const Bitlist was = model_.selection;
    model_.clearSelection();
    for (int i = 0; i < PlateModel::WellCount; ++i)
        if (was.test(static_cast<uint32_t>(i))) repaintWell(i);
}

bool PlateWindow::assignSample(uint8_t sampleNumber) {
    const Bitlist was = model_.selection;
    const bool any = model_.assignSample(sampleNumber);
    for (int i = 0; i < PlateModel::WellCount; ++i)
        if (was.test(static_cast<uint32_t>(i))) repaintWell(i);
    return any;
}

void PlateWindow::setFont(const char* face, int size) {
    model_.fontFace = face;
    model_.fontSize = static_cast<uint8_t>(size);
    font_ = fonts_.add(face, 0, size, 0);
}

void PlateWindow::clearMarkup() {
    if (!model_.hasMarkup()) return;
    model_.clearMarkup();
    repaintWells();
}

void PlateWindow::clearTemplates() {
    if (model_.templates()) {
        if (!querySaveTemplates("Templates have not been saved.  Save now?")) return;
        model_.setTemplates(nullptr);
    }
    model_.clearSelection();
    model_.clearMarkup();
    repaintWells();
    updateTitle();
}

void PlateWindow::selectAll() {
    for (int i = 0; i < PlateModel::WellCount; ++i) model_.selection.set(static_cast<uint32_t>(i));
    repaintWells();
}

void PlateWindow::setDeleted(bool on) {
    for (int i = 0; i < PlateModel::WellCount; ++i) {
        if (!model_.selection.test(static_cast<uint32_t>(i))) continue;
        PlateWell& w = *model_.well(i);
        if (w.deleted == on) continue;
        w.deleted = on;
        repaintWell(i);
    }
}

void PlateWindow::undeleteAll() {
    for (int i = 0; i < PlateModel::WellCount; ++i) model_.well(i)->deleted = false;
    repaintWells();
}

void PlateWindow::computeRange(bool resetRegression) {
    withData([this, resetRegression] {
        model_.computeRange(resetRegression);
        return 0;
    });
}

void PlateWindow::rebindWells() {
    withData([this] {
        model_.rebindWells();
        return 0;
    });
    // The figures the wells show are the binding's: new ones are shown at once.
    repaintWells();
}

void PlateWindow::setView(bool templateView) {
    if ((model_.templateView != 0) == templateView) return;
    model_.templateView = templateView ? 1 : 0;
    repaintWells();
    updateMenu(0);
}
