// The experiment window's dialogs as a user meets them: plot selections and plot options on an
// open window, exports shown in text windows, and restructuring by split and merge.

#include <cstdlib>
#include <filesystem>

#include "core/equation.h"
#include "experiment/datagraph.h"
#include "experiment/expcoreui.h"
#include "experiment/exportdlg.h"
#include "experiment/exptext.h"
#include "experiment/expwindow.h"
#include "experiment/mergedlg.h"
#include "experiment/plotopdlg.h"
#include "experiment/plotselector.h"
#include "experiment/prmexprtdlg.h"
#include "experiment/splitdlg.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experimenttestsupport.h"
#include "foundation/tabletext.h"
#include "resources/expdialogs.h"
#include "resources/experimentres.h"
#include "shell/expwinlist.h"

namespace {

using dialogtest::itemText;
using dialogtest::press;
using dialogtest::send;
using exptest::generated;
using exptest::settle;
using usersupport::User;
using windowsupport::pumpUntil;
using windowsupport::pumpWaiting;

// Keeps only the two display bits: 0 shows nothing, DF_SHOWN the data only, DF_FIT_SHOWN the fit
// only.
uint32_t shownBits(const Experiment& e, int i) {
    return e.dataset(i)->flags & (DF_SHOWN | DF_FIT_SHOWN);
}

// A Bitlist of n bits with the given ones set. For example, bits({0, 1}, 3) selects the first two
// of three datasets.
Bitlist bits(std::initializer_list<int> on, int n) {
    Bitlist b(static_cast<uint32_t>(n));
    for (int i : on) b.set(static_cast<uint32_t>(i));
    return b;
}

// The experiment windows on the desktop whose title is the one given.
ExpWindow* windowTitled(const std::string& title) {
    ExpWindow* found = nullptr;
    const HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    while (const HWND frame = WinGetNextWindow(e)) {
        ExpWindow* w = ExpWindow::fromHandle(WinWindowFromID(frame, FID_CLIENT));
        if (w && std::string(w->title().text()) == title) found = w;
    }
    // Every WinBeginEnumWindows must be paired with this end call.
    WinEndEnumWindows(e);
    return found;
}

// The core UI is installed after the base setup and removed before the base teardown, in reverse
// order.
class DialogJourneys : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ui_ = std::make_unique<ScopedCoreUi>(experimentCoreUi());
    }
    void TearDown() override {
        ui_.reset();
        DialogTest::TearDown();
    }
    // A window on an experiment of three small datasets, the first two shown.
    std::unique_ptr<ExpWindow> openWindow(const std::string& name) {
        // Datasets a, b and c hold y = i, 2i and 3i over five points. c is then hidden.
        auto* e =
            exptest::experimentOf(name.c_str(), {generated("a", 5, [](int i) { return i; }),
                                                 generated("b", 5, [](int i) { return 2 * i; }),
                                                 generated("c", 5, [](int i) { return 3 * i; })});
        e->dataset(2)->flags &= ~DF_SHOWN;
        // These settings make b's model listed as fitted in the plot selector, while a's stays
        // "[not fitted]".
        e->datasetAt(1)->currentModel()->iterations = 3;
        e->datasetAt(1)->currentModel()->relativeChange = 0.01;
        auto w = std::make_unique<ExpWindow>(e, 0);
        // EXPECT rather than ASSERT, because this helper returns a value.
        EXPECT_TRUE(settle(*w));
        return w;
    }
    std::unique_ptr<ScopedCoreUi> ui_;
};

TEST_F(DialogJourneys, PlotSelectionsApplyThenCancelGivesBackTheOpeningPlot) {
    auto w = openWindow("/d/sel.expm");
    w->onCommand(IDM_PLOT_SELECTDATA, 0);
    pumpWaiting();
    // The selector runs as a tool window recorded on the ExpWindow under KeyPlotSelector. Both the
    // record and its tool must exist before use.
    ExpWinRec* record = w->findTool(ExpWindow::KeyPlotSelector);
    ASSERT_TRUE(record && record->tool());
    auto* sel = static_cast<PlotSelector*>(record->tool());
    const HWND dlg = sel->window();
    EXPECT_EQ(itemText(dlg, 0), "");
    Str row;
    sel->models().itemText(0, row);
    EXPECT_STREQ(row.text(), "a [not fitted]");
    sel->models().itemText(1, row);
    EXPECT_STREQ(row.text(), "b");
    // The shown datasets a and b start selected.
    EXPECT_EQ(sel->datasets().selectedCount(), 2);

    // Invert the datasets (c only), All models, Apply: the plot follows.
    send(dlg, DID_PS_DATALABEL);
    // Each list's LN_SELECT notice comes just before its own button, as a user touching that list
    // before pressing Invert or All would.
    WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(DID_PS_DATA, LN_SELECT), nullptr);
    send(dlg, DID_PS_INVERT);
    WinSendMsg(dlg, WM_CONTROL, MPFROM2SHORT(DID_PS_MODELS, LN_SELECT), nullptr);
    send(dlg, DID_PS_ALL);
    send(dlg, DID_PS_APPLY);
    pumpWaiting();
    ASSERT_TRUE(settle(*w));
    Experiment& e = *w->experiment();
    // a lost its data from the selection but gained its fit from All models, so only DF_FIT_SHOWN
    // is left. c gets both bits.
    EXPECT_EQ(shownBits(e, 0), DF_FIT_SHOWN);
    EXPECT_EQ(shownBits(e, 2), DF_SHOWN | DF_FIT_SHOWN);
    // Undo becomes available once something has been applied.
    EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_PS_UNDO)));

    // A further change, then Cancel: the plot of the opening, and the tool goes.
    send(dlg, DID_PS_NONE);
    // Cancel discards the unapplied None and also undoes the earlier Apply.
    send(dlg, DID_CANCEL);
    // The tool closes asynchronously, so the test pumps until its record is gone.
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyPlotSelector); }));
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(shownBits(e, 0), DF_SHOWN);
    EXPECT_EQ(shownBits(e, 1), DF_SHOWN);
    // Back to the opening plot: a and b data only, c nothing, and two datasets in the graph.
    EXPECT_EQ(shownBits(e, 2), 0u);
    EXPECT_EQ(w->dataGraph()->datasets().count(), 2);
}

TEST_F(DialogJourneys, PlotSelectionsOkAppliesOnlyWhatDiffers) {
    auto w = openWindow("/d/sel.expm");
    w->onCommand(IDM_PLOT_SELECTDATA, 0);
    pumpWaiting();
    auto* sel = static_cast<PlotSelector*>(w->findTool(ExpWindow::KeyPlotSelector)->tool());
    const Bitlist all = bits({0, 1, 2}, 3);
    // Only c's selection differs from the opening, so OK must change c alone.
    sel->datasets().selectFlagged(&all);
    send(sel->window(), DID_OK);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyPlotSelector); }));
    ASSERT_TRUE(settle(*w));
    // c gets only DF_SHOWN. Its fit bit stays off because the model selection was untouched.
    EXPECT_EQ(shownBits(*w->experiment(), 2), DF_SHOWN);
    EXPECT_EQ(w->dataGraph()->datasets().count(), 3);
}

TEST_F(DialogJourneys, PlotOptionsUndecidedBoxesUniqueColoursAndUndo) {
    auto w = openWindow("/d/opt.expm");
    Experiment& e = *w->experiment();
    // b loses its line so that the two selected datasets disagree on it.
    e.dataset(1)->flags &= ~DF_LINE;
    const std::vector<int32_t> before{e.dataset(0)->colour, e.dataset(1)->colour,
                                      e.dataset(2)->colour};
    const std::vector<uint32_t> flagsBefore{e.dataset(0)->flags, e.dataset(1)->flags,
                                            e.dataset(2)->flags};
    w->onCommand(IDM_PLOT_OPTIONS, 0);
    pumpWaiting();
    auto* opt = static_cast<PlotOpDlg*>(w->findTool(ExpWindow::KeyPlotOptions)->tool());
    const HWND dlg = opt->window();
    // Unique colours needs a selection and is off with none.
    EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_PO_UNIQUECOLOR)));

    const Bitlist two = bits({0, 1}, 3);
    opt->datasets().selectFlagged(&two);
    pumpWaiting();
    EXPECT_EQ(opt->drawBoxes().checkStateOf(DID_PO_LINE), 2); // one with, one without a line
    EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, DID_PO_UNIQUECOLOR)));

    // Apply leaves the undecided line alone; Unique colours never hand out the background.
    send(dlg, DID_PO_APPLY);
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(e.dataset(0)->flags & DF_LINE);
    EXPECT_FALSE(e.dataset(1)->flags & DF_LINE);
    send(dlg, DID_PO_UNIQUECOLOR);
    send(dlg, DID_PO_APPLY);
    // The datasets are read once the refresh that Apply started is done with them.
    ASSERT_TRUE(settle(*w));
    // The background is a colour table index, mapped to RGB because dataset colours are compared
    // as RGB values.
    const int background = w->dataGraph()->color(false);
    const int32_t backgroundRgb = w->colorTable().rgbAt(background);
    EXPECT_NE(e.dataset(0)->colour, backgroundRgb);
    EXPECT_NE(e.dataset(1)->colour, backgroundRgb);
    EXPECT_NE(e.dataset(0)->colour, e.dataset(1)->colour);
    // After Apply the dataset selection is empty.
    EXPECT_EQ(opt->datasets().selectedCount(), 0);
    EXPECT_TRUE(e.modified);

    // Undo restores every colour and flag word from before the dialog, including b's missing line.
    send(dlg, DID_PO_UNDO);
    ASSERT_TRUE(settle(*w));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.dataset(i)->colour, before[i]) << i;
        EXPECT_EQ(e.dataset(i)->flags, flagsBefore[i]) << i;
    }
    send(dlg, DID_CANCEL);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyPlotOptions); }));
    settle(*w);
}

// Squares applied and undone, then Draw Symbol ticked and OK: what the symbol list shows is what
// the plot draws.
TEST_F(DialogJourneys, PlotOptionsAfterUndoDrawTheSymbolTheListShows) {
    auto w = openWindow("/d/sym.expm");
    Experiment& e = *w->experiment();
    for (int i : {0, 1}) {
        ASSERT_EQ(e.dataset(i)->markerSymbol, 1); // circles
        e.dataset(i)->flags &= ~DF_MARKERS;
    }
    w->onCommand(IDM_PLOT_OPTIONS, 0);
    pumpWaiting();
    auto* opt = static_cast<PlotOpDlg*>(w->findTool(ExpWindow::KeyPlotOptions)->tool());
    const HWND dlg = opt->window();
    const Bitlist two = bits({0, 1}, 3);
    opt->datasets().selectFlagged(&two);
    pumpWaiting();
    const HWND symbolBox = WinWindowFromID(dlg, DID_PO_SYMBOL);
    const HWND symbolList = WinWindowFromID(dlg, DID_PO_SYMBOLS);
    // BM_CLICK toggles the Draw Symbol box. The pump lets the dialog handle the change.
    auto clickSymbolBox = [&] {
        WinSendMsg(symbolBox, BM_CLICK, nullptr, nullptr);
        pumpWaiting();
    };
    // The first selected row, cast through SHORT so that a "no selection" answer stays negative
    // instead of becoming a large unsigned value.
    auto listRow = [&] {
        return static_cast<int>(static_cast<SHORT>(SHORT1FROMMR(
            WinSendMsg(symbolList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr))));
    };
    clickSymbolBox();
    // Row 2 maps to markerSymbol 3 and row 0 to 1, as the asserts show: row index plus one.
    WinSendMsg(symbolList, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE)); // squares
    pumpWaiting();
    send(dlg, DID_PO_APPLY);
    pumpWaiting();
    ASSERT_EQ(e.dataset(1)->markerSymbol, 3);
    ASSERT_TRUE(e.dataset(1)->flags & DF_MARKERS);
    // Undo must bring back circles and markers off for b.
    send(dlg, DID_PO_UNDO);
    pumpWaiting();
    EXPECT_EQ(e.dataset(1)->markerSymbol, 1);
    EXPECT_FALSE(e.dataset(1)->flags & DF_MARKERS);
    // Draw Symbol is ticked again after the undo.
    clickSymbolBox();
    // Both are circles again: the list shows circles.
    EXPECT_EQ(listRow(), 0);
    send(dlg, DID_OK);
    ASSERT_TRUE(pumpUntil([&] { return !w->findTool(ExpWindow::KeyPlotOptions); }));
    settle(*w);
    for (int i : {0, 1}) {
        EXPECT_TRUE(e.dataset(i)->flags & DF_MARKERS) << i;
        EXPECT_EQ(e.dataset(i)->markerSymbol, 1) << i;
    }
}

TEST_F(DialogJourneys, ExportsToAWindowOnlyLeaveNoFile) {
    ScratchDir tmp("export-tmp");
    // Points temporary files into the scratch directory, so any file an export writes would make
    // it non-empty.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    // The experiment's name also lies in the scratch directory.
    auto w = openWindow((tmp.path() / "data.expm").string());
    {
        ExportDlg dlg(*w->experiment());
        dlg.target().setMask(0x2); // the window only
        User user(DLG_EXPORT, [](HWND d) { press(d, DID_OK); });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    ASSERT_TRUE(settle(*w));
    // The export text appears as a tool window under KeyInformation, after a delay.
    ASSERT_TRUE(pumpUntil([&] { return w->findTool(ExpWindow::KeyInformation) != nullptr; }));
    auto* text = static_cast<ExpText*>(w->findTool(ExpWindow::KeyInformation)->tool());
    ASSERT_TRUE(text && text->table());
    // The data export's first row begins with the X0 column.
    EXPECT_TRUE(std::string(text->table()->textAt(0)).starts_with("X0"));

    {
        PrmExprtDlg dlg(*w->experiment());
        dlg.destination().setMask(0x2);
        User user(DLG_PRMEXPORT, [](HWND d) { press(d, DID_OK); });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    pumpWaiting();
    int textWindows = 0;
    for (int i = 0; i < w->toolCount(); ++i)
        textWindows += w->toolAt(i)->key() == ExpWindow::KeyInformation ? 1 : 0;
    // One text window per export, both held by this ExpWindow.
    EXPECT_EQ(textWindows, 2);
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path())); // no temporary file, no ".par"
    // Later tests must not inherit the scratch TMPDIR.
    unsetenv("TMPDIR");
}

TEST_F(DialogJourneys, SplitOpensTheNewExperimentInAWindow) {
    ScratchDir dir("split");
    auto w = openWindow((dir.path() / "data.expm").string());
    Experiment& e = *w->experiment();
    // Kept to check that the new experiment holds this very dataset object.
    const XYBas* moved = e.dataset(1);
    {
        SplitDlg dlg(e);
        User user(DLG_SPLIT, [](HWND d) {
            // Selects b, and Up moves it toward the new experiment. The name field shows "data1"
            // once the plan has a second experiment.
            WinSendMsg(WinWindowFromID(d, DID_SP_DATASETS), LM_SELECTITEM, MPFROMSHORT(1),
                       MPFROMSHORT(TRUE));
            press(d, DID_SP_UP);
            usersupport::waitUntil([d] { return itemText(d, DID_SP_NAME) == "data1"; });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
        // One dataset left the experiment, leaving two.
        EXPECT_EQ(dlg.removed(), 1);
    }
    EXPECT_EQ(e.count(), 2);
    pumpWaiting();
    // The new window's title is "Plot: ", then the upper-cased path, then " *".
    const Str upper = Str(dir.file("data1.expm").c_str()).upper();
    ExpWindow* made = windowTitled(std::string("Plot: ") + upper.text() + " *");
    ASSERT_TRUE(made);
    ASSERT_EQ(made->experiment()->count(), 1);
    EXPECT_EQ(made->experiment()->dataset(0), moved);
    settle(*made);
    // No unique_ptr holds the new window, so the test deletes it.
    delete made;
}

// The dataset '+' and '-' act on is the one the user sees: its row dark with light text, every
// other row light with dark text, after Down and after a click.
TEST_F(DialogJourneys, SplitShowsTheSelectedDatasetDarkWithLightText) {
    auto w = openWindow("/d/shown.expm");
    SplitDlg dlg(*w->experiment());
    // dark is the system window-text colour and light is the entry-field colour. The selected row
    // must use them swapped.
    const ULONG dark = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_WINDOWTEXT, 0));
    const ULONG light = static_cast<ULONG>(WinQuerySysColor(HWND_DESKTOP, SYSCLR_ENTRYFIELD, 0));
    User user(DLG_SPLIT, [&](HWND d) {
        const HWND list = WinWindowFromID(d, DID_SP_DATASETS);
        RECTL box{};
        WinQueryWindowRect(list, &box);
        // One pixel in from each edge, and starting from the list's top pixel row.
        const LONG left = box.xLeft + 1, right = box.xRight - 1, first = box.yTop - 1;
        const auto pixel = [list](LONG x, LONG y) {
            return usersupport::input().pixel(list, x, y);
        };
        // Whether some pixel of the rows is nearer the ink than the background (the text's
        // edges are smoothed into the background).
        const auto inked = [&](LONG bottom, LONG top, ULONG ink, ULONG back) {
            // The sum of the absolute differences of the three 8-bit channels.
            const auto distance = [](ULONG a, ULONG b) {
                int sum = 0;
                for (int shift : {0, 8, 16})
                    sum += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                    static_cast<int>((b >> shift) & 0xFF));
                return sum;
            };
            for (LONG y = bottom; y < top; ++y)
                for (LONG x = left; x < right; ++x) {
                    const ULONG p = pixel(x, y);
                    if (distance(p, ink) < distance(p, back)) return true;
                }
            return false;
        };
        LONG h = 0; // the rows' height, from the dark row
        // Row `selected` dark with light text, the other two light with dark text.
        const auto shows = [&](int selected) {
            // Scans down the left column to the first dark pixel (the row's top) and on to the
            // last (its bottom), giving h. With selected 1 and h 16, top must equal first - 16.
            LONG top = first;
            while (top > box.yBottom && pixel(left, top - 1) != dark) --top;
            LONG bottom = top;
            while (bottom > box.yBottom && pixel(left, bottom - 1) == dark) --bottom;
            h = top - bottom;
            if (h <= 0 || top != first - selected * h || !inked(bottom, top, light, dark))
                return false;
            // Every other row must be light at its middle and hold some dark ink.
            for (int row = 0; row < 3; ++row) {
                const LONG rowTop = first - row * h;
                if (row != selected && (pixel(left, rowTop - h / 2) != light ||
                                        !inked(rowTop - h, rowTop, dark, light)))
                    return false;
            }
            return true;
        };
        usersupport::input().key('d', KC_ALT); // "~Dataset:"
        // Down moves the selection from row 0 to row 1.
        usersupport::keys({VK_DOWN});
        const bool down = usersupport::waitUntil([&] { return shows(1); });
        EXPECT_TRUE(down) << "after Down";
        if (down) {
            // 20 pixels in, at the middle of row 2 (first - 2h - h/2). It needs the h found by the
            // Down check, and is mapped to desktop coordinates for the click.
            POINTL at{left + 20, first - 2 * h - h / 2};
            WinMapWindowPoints(list, HWND_DESKTOP, &at, 1);
            usersupport::input().click(1, at.x, at.y);
            EXPECT_TRUE(usersupport::waitUntil([&] { return shows(2); })) << "after a click";
        }
        press(d, DID_CANCEL);
    });
    EXPECT_EQ(dlg.runModal(), DID_CANCEL);
}

TEST_F(DialogJourneys, SplitRefusesNamesInUseOrOfExistingFiles) {
    ScratchDir dir("split-names");
    // Existing only makes "other" hit the overwrite question.
    writeWholeFile(dir.file("other.expm"), "x");
    auto w = openWindow((dir.path() / "data.expm").string());
    Experiment& e = *w->experiment();
    struct Case {
        const char* name;
        std::string box;
    } cases[] = {{"data", "Experiment name " + dir.file("data.expm") +
                              " is in use.  Please select another name."},
                 {"other", "File " + dir.file("other.expm") + " exists.  OK to overwrite?"}};
    for (const Case& c : cases) {
        SplitDlg dlg(e);
        // The split plan is set directly: a second experiment, renamed to the case's name.
        dlg.plan().stepUp(0);
        dlg.plan().rename(1, c.name);
        // No refuses the overwrite, so OK must not end the dialog.
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        User user(DLG_SPLIT, [](HWND d) {
            press(d, DID_OK);
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
        // A refusal leaves all three datasets in place.
        EXPECT_EQ(e.count(), 3);
    }
}

TEST_F(DialogJourneys, MergeCopiesOrMovesTheOtherExperimentsDatasets) {
    auto w = openWindow("/d/target.expm");
    auto other = openWindow("/d/source.expm");
    // First a copy, then a move. The target grows from 3 to 6 to 9 datasets, and the source
    // empties only on the move.
    for (bool move : {false, true}) {
        // The list is created and deleted per pass, after its dialog is gone.
        auto* list = new ExpWinList(false);
        list->add(other.get());
        MergeDlg dlg(*w, *list);
        dlg.deleteAfter().setMask(move ? 1 : 0);
        User user(DLG_MERGE, [](HWND d) {
            // OK stays disabled until datasets are chosen, and All chooses every dataset.
            EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(d, DID_OK)));
            press(d, DID_MG_ALL);
            usersupport::waitUntil([d] { return WinIsWindowEnabled(WinWindowFromID(d, DID_OK)); });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
        EXPECT_TRUE(dlg.changedExperiment());
        delete list;
    }
    EXPECT_EQ(w->experiment()->count(), 9);
    EXPECT_EQ(other->experiment()->count(), 0);
    settle(*w);
    settle(*other);
}

TEST_F(DialogJourneys, MergeIntoACopyOpensItAndARefusingSourceStopsTheMerge) {
    auto w = openWindow("/d/target.expm");
    auto other = openWindow("/d/source.expm");
    {
        ExpWinList list(false);
        list.add(other.get());
        MergeDlg dlg(*w, list);
        // Checks the mode that merges into a new copy; the proposed name is "target0".
        dlg.mode().setChecked(1);
        User user(DLG_MERGE, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_MG_NAME), "target0");
            press(d, DID_MG_ALL);
            usersupport::waitUntil([d] { return WinIsWindowEnabled(WinWindowFromID(d, DID_OK)); });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
        EXPECT_FALSE(dlg.changedExperiment()); // this experiment is untouched
    }
    EXPECT_EQ(w->experiment()->count(), 3);
    EXPECT_EQ(other->experiment()->count(), 3);
    pumpWaiting();
    // The copy opens in its own window with both experiments' datasets, 3 + 3.
    ExpWindow* copy = windowTitled("Plot: /D/TARGET0.EXPM *");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->experiment()->count(), 6);
    settle(*copy);
    delete copy;

    // The source's save question is cancelled: nothing moves and the dialog ends as cancelled.
    other->experiment()->modified = 1;
    kvwin::scriptMessageBoxAnswer(MBID_CANCEL);
    {
        ExpWinList list(false);
        list.add(other.get());
        MergeDlg dlg(*w, list);
        dlg.deleteAfter().setMask(1);
        User user(DLG_MERGE, [](HWND d) {
            press(d, DID_MG_ALL);
            usersupport::waitUntil([d] { return WinIsWindowEnabled(WinWindowFromID(d, DID_OK)); });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    EXPECT_EQ(w->experiment()->count(), 3);
    EXPECT_EQ(other->experiment()->count(), 3);
    // Cleared so the source is not left marked modified when its window closes.
    other->experiment()->modified = 0;
    settle(*w);
    settle(*other);
}

} // namespace
