// "Microplate Export Options" and "Generate Experiments" driven as a user would on the headless
// backend: what OK stores, refuses and writes, and the experiments it hands to the main window.

#include <fstream>
#include <sstream>

#include "core/experiment.h"
#include "foundation/tabletext.h"
#include "plate/ui/mpexportdlg.h"
#include "plate/ui/mpgeneratedlg.h"
#include "plate/ui/tests/platedlgtestsupport.h"
#include "platform/headless.h"
#include "platform/pmdos.h"
#include "platform/pmsem.h"
#include "resources/platedlgres.h"
#include "resources/plateuires.h"

namespace {

using namespace platedlgtest;

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportOptions : public PlateDialogTest {};

TEST_F(ExportOptions, WithoutAnOutputColumnNothingIsStored) {
    open(96);
    MPTemplates& set = markUp();
    set.modified = 0;
    const uint32_t mask = set.exportMask;
    {
        User user(DLG_MPEXPORT, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_OK), "O~k");
            EXPECT_FALSE(itemEnabled(d, DID_MX_FILE));
            EXPECT_FALSE(itemEnabled(d, DID_MX_CHOOSEPATH));
            for (int id = DID_MX_WELLID; id <= DID_MX_SLOPESD; ++id)
                WinSendDlgItemMsg(d, id, BM_SETCHECK, MPFROMSHORT(0), nullptr);
            WinSendDlgItemMsg(d, DID_MX_SOVERC, BM_CLICK, nullptr, nullptr);
            press(d, DID_OK);
            usersupport::waitUntil([d] { return WinIsWindow(0, d); }); // still there
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEEXP_EXPORTOPTIONS);
    }
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.log.front(), "error: At least one export item must be selected.");
    EXPECT_EQ(set.exportMask, mask);
    EXPECT_EQ(set.treatment, 0u);
    EXPECT_EQ(set.modified, 0);
}

TEST_F(ExportOptions, TheWellsAreBoundAgainOnlyWhenTheRegressionWindowMoves) {
    open(96);
    MPTemplates& set = markUp();
    PlateModel& m = plate->model();
    struct Case {
        double before;
        const char* typed;
        bool rebinds;
    };
    for (const Case& c :
         {Case{0.0, "0.00001", true}, Case{100.0, "100.005", false}, Case{100.0, "101", true}}) {
        m.regressionStart = c.before;
        m.regressionStop = 1000.0;
        m.well(0)->slope = 99.0; // what a fresh binding recomputes
        {
            User user(DLG_MPEXPORT, [&c](HWND d) {
                WinSetDlgItemText(d, DID_MX_XSTART, c.typed);
                press(d, DID_OK);
            });
            EXPECT_TRUE(MPExportDlg::run(*plate, set, true));
        }
        EXPECT_NEAR(m.regressionStart, std::atof(c.typed), 1e-9) << c.typed;
        EXPECT_EQ(m.well(0)->slope != 99.0, c.rebinds) << c.typed;
        EXPECT_EQ(set.modified, 1);
    }
}

// OK with a new regression window shows the wells' new figures at once: what the wells show after
// the dialog is what they paint when asked to paint afresh, and differs from the old window's. The
// wells read are the plate's corners, outside the dialog.
TEST_F(ExportOptions, OkWithANewWindowRepaintsTheWellsAtOnce) {
    open(96);
    MPTemplates& set = markUp();
    plate->model().selection.clearAll();
    command(IDM_PLATEOPT_VIEWDATA);
    ASSERT_FALSE(plate->model().templateView);
    // Curves that bend at their second read, so that the slope depends on the window; the wells
    // show it.
    Experiment& e = *expWindow->experiment();
    for (int i = 0; i < e.count(); ++i) e.dataset(i)->yArray[2] += 100.0;
    plate->rebindWells();
    plate->model().contents = PlateModel::ShowWellId | PlateModel::ShowSlope;
    const std::vector<const char*> corners{"A1", "A12", "H1", "H12"};
    const auto shown = [&] {
        windowsupport::pumpWaiting();
        std::vector<std::vector<ULONG>> out;
        for (const char* id : corners) {
            const HWND well = plate->wellAt(wellIndex(id) + 1)->window();
            SWP swp{};
            WinQueryWindowPos(well, &swp);
            std::vector<ULONG>& pixels = out.emplace_back();
            for (LONG x = 0; x < swp.cx; ++x)
                for (LONG y = 0; y < swp.cy; ++y)
                    pixels.push_back(kvwin::headlessDriver()->pixel(well, x, y));
        }
        return out;
    };
    const auto before = shown();
    {
        User user(DLG_MPEXPORT, [](HWND d) {
            WinSetDlgItemText(d, DID_MX_XSTOP, "1");
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_EXPORTOPTIONS);
    }
    ASSERT_NEAR(plate->model().regressionStop, 1.0, 1e-9);
    const auto afterOk = shown();
    plate->repaintWells();
    const auto fresh = shown();
    for (std::size_t i = 0; i < corners.size(); ++i) {
        EXPECT_TRUE(fresh[i] != before[i]) << corners[i] << ": the new window changes the figures";
        EXPECT_TRUE(afterOk[i] == fresh[i])
            << corners[i] << " still shows the old window's figures";
    }
    EXPECT_EQ(set.modified, 1);
}

TEST_F(ExportOptions, ExportAsksBeforeOverwritingAndWritesTheTable) {
    const auto dir = scratch("export");
    open(96, (dir / "run7.expm").string());
    MPTemplates& set = markUp();
    const auto out = dir / "run7.out";
    std::ofstream(out) << "old\n";
    ui.overwriteAnswers = {false, true};
    {
        User user(DLG_MPEXPORT, [&dir](HWND d) {
            EXPECT_EQ(itemText(d, DID_OK), "S~ave");
            EXPECT_EQ(itemText(d, DID_MX_FILE), "run7.out");
            EXPECT_EQ(itemText(d, DID_MX_PATH), dir.string() + "/");
            WinSendDlgItemMsg(d, DID_MX_SMINUSC, BM_CLICK, nullptr, nullptr);
            press(d, DID_OK); // No: the dialog stays
            press(d, DID_OK); // Yes
        });
        command(IDM_PLATEEXP_EXPORTRESULTS);
    }
    EXPECT_EQ(std::count(ui.log.begin(), ui.log.end(), "overwrite: " + out.string()), 2);
    EXPECT_EQ(set.treatment, 1u);
    std::unique_ptr<TableText> table(set.resultTable());
    ASSERT_TRUE(table);
    std::string expected;
    for (int j = 0; j < table->count(); ++j) expected += std::string(table->textAt(j)) + "\n";
    EXPECT_EQ(contents(out), expected);
}

TEST_F(ExportOptions, AFailedWriteIsToldAndKeepsTheDialog) {
    open(96, "/nonexistent-dir/run.expm");
    markUp();
    {
        User user(DLG_MPEXPORT, [](HWND d) {
            press(d, DID_OK);
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEEXP_EXPORTRESULTS);
    }
    ASSERT_FALSE(ui.log.empty());
    EXPECT_EQ(ui.log.back(), "error: Unable to save file /nonexistent-dir/run.out.");
}

class GenerateExperiments : public PlateDialogTest {};

TEST_F(GenerateExperiments, NamesAreProposedPerTemplateAndEnterWalksThem) {
    open(96);
    MPTemplates& set = markUp();
    set.replicate(0, 2, 2); // three templates, one below the other
    ASSERT_EQ(set.count(), 3);
    MPGenerateDlg dlg(*plate, set);
    {
        User user(DLG_MPGENERATE, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_GX_NAME), "plate96_Exp1");
            EXPECT_FALSE(itemEnabled(d, DID_OK));
            EXPECT_FALSE(itemEnabled(d, DID_GX_NAME));
            WinSendDlgItemMsg(d, DID_GX_ANALYSES, BM_CLICK, nullptr, nullptr);
            usersupport::waitUntil([d] { return itemEnabled(d, DID_OK); });
            EXPECT_TRUE(itemEnabled(d, DID_GX_NAME));
            WinSendDlgItemMsg(d, DID_GX_TEMPLATES, LM_SELECTITEM, MPFROMSHORT(1),
                              MPFROMSHORT(TRUE));
            usersupport::waitUntil([d] { return itemText(d, DID_GX_NAME) == "plate96_Exp2"; });
            WinSetDlgItemText(d, DID_GX_NAME, "second");
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(d, DID_GX_NAME));
            usersupport::keys({VK_NEWLINE});
            usersupport::waitUntil([d] { return itemText(d, DID_GX_NAME) == "plate96_Exp3"; });
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    EXPECT_EQ(dlg.names(), (std::vector<std::string>{"plate96_Exp1", "second", "plate96_Exp3"}));
    EXPECT_EQ(dlg.current(), 2);
    ASSERT_FALSE(beepLog().empty());
    EXPECT_EQ(beepLog().front().frequency, 2400u);
    EXPECT_TRUE(ui.opened.empty()) << "Cancel generates nothing";
}

TEST_F(GenerateExperiments, OkHandsTheAnalysesOfTheChosenTemplatesToTheMainWindow) {
    open(96);
    MPTemplates& set = markUp();
    set.modelName = "old";
    set.modelEquation = "y = p1*x";
    {
        User user(DLG_MPGENERATE, [](HWND d) {
            WinSendDlgItemMsg(d, DID_GX_ANALYSES, BM_CLICK, nullptr, nullptr);
            WinSetDlgItemText(d, DID_GX_YUNITS, "OD");
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_GENERATE);
    }
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0]->name.text(), std::string("/data/plate96_Exp1.expm"));
    ASSERT_EQ(ui.opened[0]->count(), 1);
    EXPECT_EQ(ui.opened[0]->dataset(0)->yUnit.text(), std::string("OD"));
    EXPECT_EQ(set.yUnits.text(), std::string("OD"));
    EXPECT_EQ(set.modelName.text(), std::string("old")) << "the equation was left as it was";
}

// A plate interface that notes, at every question, whether its thread holds the plate's data lock.
class LockWatchingUi : public ScriptedPlateUi {
public:
    HMTX mutex = 0;
    int asked = 0;
    int askedUnderLock = 0;
    bool askYesNo(const char* text) override {
        note();
        return ScriptedPlateUi::askYesNo(text);
    }
    bool askYesNoDefaultNo(const char* text) override {
        note();
        return ScriptedPlateUi::askYesNoDefaultNo(text);
    }
    bool confirmOverwrite(const char* path) override {
        note();
        return ScriptedPlateUi::confirmOverwrite(path);
    }

private:
    void note() {
        ++asked;
        ULONG pid = 0, count = 0;
        TID owner = 0;
        if (DosQueryMutexSem(mutex, &pid, &owner, &count) == NO_ERROR && count > 0 &&
            owner == currentThreadId())
            ++askedUnderLock;
    }
};

TEST_F(GenerateExperiments, NoNameQuestionWaitsUnderThePlatesDataLock) {
    open(96);
    markUp();
    LockWatchingUi watching;
    watching.mutex = expWindow->mutex();
    watching.namesInUse = {"/data/plate96_Exp1.expm"};
    watching.answers = {1}; // use the name again
    const ScopedPlateUi scoped(watching);
    {
        User user(DLG_MPGENERATE, [](HWND d) {
            WinSendDlgItemMsg(d, DID_GX_ANALYSES, BM_CLICK, nullptr, nullptr);
            press(d, DID_OK);
        });
        command(IDM_PLATEEXP_GENERATE);
    }
    EXPECT_GE(watching.asked, 2) << "the name in use and the overwrite";
    EXPECT_EQ(watching.askedUnderLock, 0);
    ASSERT_EQ(watching.opened.size(), 1u);
    EXPECT_EQ(watching.opened[0]->name.text(), std::string("/data/plate96_Exp1.expm"));
}

} // namespace
