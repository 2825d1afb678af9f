/*
 * The window that shows one text result of an experiment. It is a Scroller over the TableText held
 * in its ExpWinRec, titled by the record's key, and placed one step down and to the right of its
 * owner's frame. ExpWindow opens it through makeTool, and the constructor creates and shows it at
 * once. UM_EXP_CHANGED keeps a statistics window current and closes a plate results window, and a
 * close is handed back to the record. The pop-up menu copies the text to a file or to the
 * clipboard through the free functions clipboardText and writeTextFile.
 */
#include "experiment/exptext.h"

#include <algorithm>
#include <string>

#include "core/experiment.h"
#include "experiment/explock.h"
#include "experiment/expwindow.h"
#include "experiment/expwinrec.h"
#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/tabletext.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/messageboxes.h"
#include "pmframe/pmapp.h"
#include "pmframe/screenfit.h"
#include "resources/experimentres.h"
#include "resources/kalvormsgs.h"
#include "resources/kalvorres.h"

namespace {

constexpr ULONG TextFrameFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINBUTTON | FCF_MAXBUTTON;

// Without a record, or a record without an experiment, the title part is empty, so the window
// title is the key's prefix alone.
Str experimentTitle(const ExpWinRec* record) {
    const Experiment* experiment = record ? record->experiment() : nullptr;
    return experiment ? experiment->title() : Str("");
}

} // namespace

// An empty text gives an empty string, which copyToClipboard never reaches because it returns
// first. For lines "ab" and "c" the buffer is 3 + 3*2 = 9 bytes: "ab\r\nc\r\n" fills 7 and two
// zeros remain.
std::string clipboardText(const TableText& text) {
    if (text.count() == 0) return {};
    // Three bytes a line beyond the text: CR, LF and a spare zero, so a zero ends the last line.
    std::string out(static_cast<size_t>(text.totalLength() + 3 * text.count()), '\0');
    size_t at = 0;
    for (int i = 0; i < text.count(); ++i) {
        const char* line = text.textAt(i);
        // A null line is written as an empty line, so its CR LF still follows.
        for (const char* c = line ? line : ""; *c; ++c) out[at++] = *c;
        out[at++] = '\r';
        out[at++] = '\n';
    }
    return out;
}

bool writeTextFile(const TableText& text, const char* path) {
    // The lambda always reports success, so the result is false only when writeFileAtomically
    // itself fails.
    return writeFileAtomically(path, [&text](ObjFStream& file) {
        text.writeLines(file.stream());
        return true;
    });
}

// The prefix is chosen by key and the experiment title is appended: KeyStatistics with "Assay"
// gives "Summary: Assay". Any key not named here, KeyInformation included, gets "Information: ",
// and a null title leaves the prefix alone.
Str ExpText::titleFor(int key, const char* title) {
    Str out;
    switch (key) {
    case ExpWindow::KeyStatistics:
        out = "Summary: ";
        break;
    case ExpWindow::KeyPlateResults:
        out = "Microplate Experiment Results: ";
        break;
    case ExpWindow::KeyRegressions:
        out = "Linear Regressions: ";
        break;
    default:
        out = "Information: ";
        break;
    }
    out.append(title ? title : "");
    return out;
}

PmWinBase* ExpText::makeTool(ExpWinRec* record) {
    return new ExpText(record);
}

// The base is built before record_ is set, so the title and the table are taken straight from the
// record argument. A null record gives key 0 (the "Information: " title) and no table.
ExpText::ExpText(ExpWinRec* record)
    : Scroller("ExpText",
               titleFor(record ? record->key() : 0, experimentTitle(record).text()).text(),
               record ? static_cast<TableText*>(record->data()) : nullptr),
      record_(record) {
    // The item id, the placement flag and the class style are set before createAndShow, which
    // creates the window at the end of the constructor.
    setItemId(ID_EXPTEXT);
    setFlag(WF_PLACE, true);
    setClassStyle(classStyle() | CS_CLIPCHILDREN);
    createAndShow();
}

ExpText::~ExpText() = default;

bool ExpText::createAndShow() {
    // A failed create is reported with the last PM error. The object still exists, but it has no
    // window.
    if (!create(TextFrameFlags, WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0)) {
        showLastPmError();
        return false;
    }
    setFocus();
    return true;
}

void ExpText::onPlace() {
    RECTL r{};
    // Without an owner frame position the window's own frame rectangle is used, with its origin
    // moved to 0,0.
    if (!record_ || !record_->ownerFramePos(r)) {
        SWP swp{};
        WinQueryWindowPos(frame_, &swp);
        r = RECTL{0, 0, swp.cx, swp.cy};
    }
    const LONG step = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) +
                      WinQuerySysValue(HWND_DESKTOP, SV_CYSIZEBORDER);
    // Example: title bar 20 and sizing border 4 give a step of 24, so an owner at {0,0,1024,768}
    // is placed at {24,-24,1048,744}.
    WindowRect placed{r.xLeft + step, r.yBottom - step, r.xRight + step, r.yTop - step};
    // Beside a window that fills the screen the step takes it past the right and bottom edges,
    // close button with them: there it gives the step up of its size, and what still passes an
    // edge (its window moved partly off the screen) is moved back onto it.
    const LONG screenCx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    // With a screen 1024 wide, 1048 becomes max(1024, 1024) = 1024, so the window loses 24 on the
    // right. An owner reaching 1100 is placed to 1124, keeps max(1024, 1100) = 1100, and
    // fitToScreen moves the rest back.
    placed.xRight = std::max(std::min(placed.xRight, screenCx), placed.xRight - step);
    // -24 becomes min(0, 0) = 0, so the window loses the step at the bottom rather than reaching
    // below the screen.
    placed.yBottom = std::min(std::max(placed.yBottom, LONG{0}), placed.yBottom + step);
    placed = fitToScreen(placed);
    WinSetWindowPos(frame_, HWND_TOP, placed.xLeft, placed.yBottom, placed.xRight - placed.xLeft,
                    placed.yTop - placed.yBottom, SWP_SHOW | SWP_ZORDER | SWP_MOVE | SWP_SIZE);
}

bool ExpText::canClose(int reason) {
    // Reason 0 lets the window close. Any other reason refuses the close here and hands it to the
    // record, after giving the owner the focus.
    if (reason == 0) return true;
    if (record_) {
        if (ExpWindow* owner = record_->owner()) owner->setFocus();
        record_->postClosed();
    }
    return false;
}

void ExpText::setTable(TableText* table) {
    Scroller::setTable(table);
    // The framework repaints the frame only, which clips its children.
    if (window_) WinInvalidateRect(window_, nullptr, TRUE);
}

MRESULT ExpText::windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CONTEXTMENU: {
        const HWND menu = static_cast<HWND>(resource(IDR_TEXT_POPUP));
        // Without the pop-up menu resource the request only beeps.
        if (menu == NULLHANDLE) {
            DosBeep(3000, 25);
            return nullptr;
        }
        LONG x = SHORT1FROMMP(mp1), y = SHORT2FROMMP(mp1);
        // When this flag is set the request has no pointer position, so the menu opens at the
        // centre of the window.
        if (SHORT2FROMMP(mp2)) {
            RECTL rc{};
            WinQueryWindowRect(window_, &rc);
            x = (rc.xLeft + rc.xRight) / 2;
            y = (rc.yBottom + rc.yTop) / 2;
        }
        WinPopupMenu(window_, window_, menu, x, y, 0,
                     PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 |
                         PU_KEYBOARD);
        return nullptr;
    }
    case UM_EXP_CHANGED: {
        // Only a statistics window follows the change, by taking a fresh report and title. A plate
        // results window closes itself with a posted WM_CLOSE, so the close comes after this
        // message. Other keys, regressions among them, keep their text.
        const int key = record_ ? record_->key() : 0;
        if (key == ExpWindow::KeyStatistics) {
            if (const Experiment* experiment = record_->experiment())
                setTable(experiment->report());
            setTitle(titleFor(key, experimentTitle(record_).text()).text());
        } else if (key == ExpWindow::KeyPlateResults) {
            WinPostMsg(window_, WM_CLOSE, nullptr, nullptr);
        }
        return nullptr;
    }
    default:
        return Scroller::windowProc(msg, mp1, mp2);
    }
}

MRESULT ExpText::onCommand(USHORT commandId, USHORT source) {
    switch (commandId) {
    case IDM_TEXT_COPYTOFILE:
        saveToFile();
        return nullptr;
    case IDM_TEXT_COPYTOCLIPBOARD:
        copyToClipboard();
        return nullptr;
    case IDM_WINDOW_MAIN:
        if (PmWinBase* main = PmApp::mainWindow()) main->setFocus();
        return nullptr;
    case IDM_WINDOW_EXPERIMENT:
        if (record_ && record_->owner()) record_->owner()->setFocus();
        return nullptr;
    default:
        return Scroller::onCommand(commandId, source);
    }
}

void ExpText::saveToFile() {
    const TableText* text = table();
    // Without a table the command does nothing.
    if (!text) return;
    Str proposed;
    // The proposed name is a "*.txt" pattern in the experiment's directory, or the bare pattern
    // when there is no experiment.
    if (const Experiment* experiment = record_ ? record_->experiment() : nullptr)
        proposed = experiment->name.directory();
    proposed.append("*.txt");
    Str chosen;
    if (!askSaveFileName("Save Text to File", proposed.text(), chosen, frame_)) return;
    // A declined overwrite ends the command without writing, just as a cancelled file dialog does.
    if (!confirmOverwrite(chosen.text(), frame_)) return;
    if (!writeTextFile(*text, chosen.text())) {
        Str message("Unable to write file ");
        message.append(chosen.text());
        message.append(".");
        showError(message.text(), frame_);
    }
}

void ExpText::copyToClipboard() {
    const TableText* text = table();
    // An empty text and a clipboard that cannot be opened both end the command without any
    // message.
    if (!text || text->count() == 0) return;
    const std::string bytes = clipboardText(*text);
    const HAB hab = anchorBlock();
    if (!WinOpenClipbrd(hab)) return;
    // The clipboard is emptied before the text is set, so the CF_TEXT buffer is its only content.
    WinEmptyClipbrd(hab);
    WinSetClipbrdData(hab, reinterpret_cast<LHANDLE>(bytes.c_str()), CF_TEXT, CFI_POINTER);
    WinCloseClipbrd(hab);
}
