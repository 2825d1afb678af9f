// Each of the value-rewriting tools applied through its dialog and then cancelled (or undone
// wholly) leaves the experiment file byte for byte as it was, with the former modified mark.

#include <memory>
#include <string>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/tests/coretestsupport.h"
#include "dataedit/datatools.h"
#include "dataedit/errbardlg.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/transformdlg.h"
#include "dataedit/xyeditordlg.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "platform/pmdlg.h"
#include "resources/dataedit-transformres.h"
#include "resources/dataedit.h"
#include "resources/experimentres.h"

namespace {

using dialogtest::send;
using exptest::settle;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// SetUp builds twenty datasets, lets the window settle and saves the file once to keep its bytes.
// Each test then works a tool, cancels or undoes it, and saves again to compare the bytes.
class UndoBytesJourney : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        installDataTools();
        auto* e = new Experiment();
        e->name = dir.file("twenty.expm").c_str();
        // Dataset k has 12 + k/2 points (12 to 21) with y = 0.1k + (0.5 + k)i. For example, k = 3
        // gives 13 points starting 0.3, 3.8, 7.3.
        for (int k = 0; k < 20; ++k) {
            const std::string name = "set" + std::to_string(k) + ".dat";
            DataObject* d = exptest::generated(name.c_str(), 12 + k / 2,
                                               [k](int i) { return 0.1 * k + (0.5 + k) * i; });
            d->description = "run";
            d->headerLines.add("instrument 7");
            // Every third dataset (k = 0, 3, …, 18, seven in all) gets y errors of 0.01(k + 1), so
            // the file holds both kinds.
            if (k % 3 == 0) {
                d->yErrors = DoubleArray(d->count());
                d->yErrors.fill(0.01 * (k + 1));
            }
            d->currentModel()->setFitted(true);
            e->insert(d);
        }
        e->selection.setSize(e->count() + 1);
        // Cleared before the window opens, so the window starts on an unmodified experiment.
        e->modified = 0;
        window = std::make_unique<ExpWindow>(e, 0);
        ASSERT_TRUE(settle(*window));
        // The file as the window saves it (it keeps its place and plot in the experiment).
        ASSERT_TRUE(e->save());
        original = readWholeFile(e->name.text());
        ASSERT_FALSE(original.empty());
        // Cleared again after the save, so each test starts from the unmodified state.
        e->modified = 0;
    }
    // The tool of the command, once open.
    template <class Tool>
    Tool* open(unsigned command, int key) {
        // Returns null when the command left no tool record under the key.
        window->onCommand(static_cast<USHORT>(command), 0);
        pumpWaiting();
        ExpWinRec* record = window->findTool(key);
        return record ? static_cast<Tool*>(record->tool()) : nullptr;
    }
    void close(int key, USHORT id) {
        send(window->findTool(key)->tool()->window(), id);
        // Waits until the window has handled the tool's end, then settles before any check.
        ASSERT_TRUE(pumpUntil([&] { return !window->findTool(key); }));
        ASSERT_TRUE(settle(*window));
    }
    void expectAsSaved() {
        Experiment& e = *window->experiment();
        // The flag must be back at zero before the second save, whose bytes must equal the first
        // save's.
        EXPECT_EQ(e.modified, 0);
        ASSERT_TRUE(e.save());
        EXPECT_TRUE(holdsBytes(e.name.text(), original));
    }
    static void type(HWND dialog, ULONG id, const char* text) {
        WinSetWindowText(WinWindowFromID(dialog, id), text);
        pumpWaiting();
    }

    ScratchDir dir{"undobytesjourney"};
    std::unique_ptr<ExpWindow> window;
    std::string original;
};

TEST_F(UndoBytesJourney, TransformOverAllIntoSourceAndNewThenCancel) {
    auto* dlg = open<TransformDlg>(IDM_DATA_TRANSFORMS, ExpWindow::KeyTransform);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    // DID_UD_ALL selects all twenty datasets; the first Apply writes into them.
    send(h, DID_UD_ALL);
    type(h, DID_TF_EXPRESSION, "y = 0.5*(y + y(1)) - 0.01*x");
    send(h, DID_TF_PARSE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*window));
    WinSendMsg(WinWindowFromID(h, DID_TF_TONEW), BM_CLICK, nullptr, nullptr);
    type(h, DID_TF_SUFFIX, "_t");
    // Parsed again before the second Apply, which adds twenty new "_t" datasets, making 40.
    send(h, DID_TF_PARSE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*window));
    EXPECT_EQ(window->experiment()->count(), 40);
    // Cancel must remove the twenty added datasets and restore the twenty sources to their saved
    // bytes.
    close(ExpWindow::KeyTransform, DID_CANCEL);
    expectAsSaved();
}

TEST_F(UndoBytesJourney, ErrorsMovedInThenCancelAndMovedInThenUndoAll) {
    // Two passes on the same window: one ends with Cancel, the other with Undo All and then OK.
    // Each pass opens a fresh dialog.
    for (USHORT end : {USHORT(DID_CANCEL), USHORT(DID_EB_UNDOALL)}) {
        auto* dlg = open<ErrBarDlg>(IDM_DATA_ASSIGNERRORS, ExpWindow::KeyErrorBars);
        ASSERT_TRUE(dlg);
        const HWND h = dlg->window();
        send(h, DID_EB_MOVEIN);
        ASSERT_TRUE(settle(*window));
        // Moving in leaves 19 datasets, one fewer than the twenty saved.
        EXPECT_EQ(window->experiment()->count(), 19);
        send(h, DID_EB_COPYOUT);
        ASSERT_TRUE(settle(*window));
        if (end == DID_EB_UNDOALL) {
            send(h, end);
            ASSERT_TRUE(settle(*window));
            close(ExpWindow::KeyErrorBars, DID_OK);
        } else {
            close(ExpWindow::KeyErrorBars, DID_CANCEL);
        }
        expectAsSaved();
    }
}

TEST_F(UndoBytesJourney, EditedRenamedAndAppliedThenCancel) {
    auto* dlg = open<XYEditorDlg>(IDM_DATA_EDIT, ExpWindow::KeyEditor);
    ASSERT_TRUE(dlg);
    const HWND h = dlg->window();
    // A rename, a typed value and a line deletion are all applied at once; Cancel must then undo
    // all three.
    type(h, DID_XE_NAME, "renamed");
    type(h, DID_XE_Y, "123.25");
    send(h, DID_XE_DELETE);
    send(h, DID_UD_APPLY);
    ASSERT_TRUE(settle(*window));
    EXPECT_STREQ(window->experiment()->dataset(0)->name.text(), "renamed");
    close(ExpWindow::KeyEditor, DID_CANCEL);
    expectAsSaved();
}

} // namespace
