// File > Define in an experiment window with the program's import commands: the files read at
// once or by a Data-Loader, and the new experiment taking the window's place of the old one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/experiment.h"
#include "experiment/expwindow.h"
#include "experiment/tests/experimenttestsupport.h"
#include "import/ui/loaderdlg.h"
#include "import/ui/tests/importruntest.h"
#include "platform/pmwin.h"
#include "pmframe/kvfiledialog.h"
#include "pmframe/tests/usersupport.h"
#include "resources/kalvorres.h"

namespace {

using exptest::experimentOf;
using exptest::generated;
using exptest::settle;

class DefineInExperimentWindow : public importtest::ImportRunTest {
protected:
    DefineInExperimentWindow() : ImportRunTest("expwindowdefine") {}
    void SetUp() override {
        ImportRunTest::SetUp();
        previous_ = ExpWindow::setImportCommands({defineExperiment, importDataFiles});
    }
    void TearDown() override {
        ExpWindow::setImportCommands(std::move(previous_));
        ImportRunTest::TearDown();
    }
    // File > Define while the user takes every file of the directory.
    void define(ExpWindow& w) {
        usersupport::User chooser(KvFileDialog::TemplateId, [](HWND d) {
            WinPostMsg(d, WM_COMMAND, MPFROMSHORT(KvFileDialog::AllFilesId), nullptr);
            WinPostMsg(d, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        });
        WinPostMsg(w.window(), WM_COMMAND, MPFROMSHORT(IDM_FILE_DEFINE), nullptr);
        windowsupport::pumpWaiting();
    }

    ScriptedCoreUi coreUi_;
    ScopedCoreUi installedCoreUi_{coreUi_};
    ExpWindow::ImportCommands previous_;
};

TEST_F(DefineInExperimentWindow, ASmallRunReplacesTheWindowsExperiment) {
    columns("small.asc", 20);
    Experiment* old =
        experimentOf(dir_.file("old.expm").c_str(), {generated("a", 5, [](int i) { return i; })});
    ExpWindow w(old, 0);
    ASSERT_TRUE(settle(w));
    define(w);
    ASSERT_TRUE(settle(w));
    ASSERT_NE(w.experiment(), nullptr);
    EXPECT_EQ(std::string(w.experiment()->name.text()), dir_.file("small.expm"));
    EXPECT_EQ(w.experiment()->count(), 2);
    EXPECT_EQ(w.experiment()->window, &w);
    EXPECT_FALSE(w.replacing());
    // Read at once, under a free name: no definition asked.
    EXPECT_TRUE(coreUi_.log.empty());
    EXPECT_EQ(w.dataGraph()->datasets().count(), 2);
}

TEST_F(DefineInExperimentWindow, ADataLoadersRunReplacesTheWindowsExperimentAfterTheDefinition) {
    columns("big.asc", 30000);
    Experiment* old =
        experimentOf(dir_.file("old.expm").c_str(), {generated("a", 5, [](int i) { return i; })});
    ExpWindow w(old, 0);
    ASSERT_TRUE(settle(w));
    coreUi_.defineAnswers.push_back(true);
    define(w);
    ASSERT_TRUE(w.replacing());
    ASSERT_TRUE(windowsupport::pumpUntil([&] { return !w.replacing(); }));
    ASSERT_TRUE(settle(w));
    ASSERT_NE(w.experiment(), nullptr);
    EXPECT_EQ(std::string(w.experiment()->name.text()), dir_.file("big.expm"));
    ASSERT_EQ(w.experiment()->count(), 2);
    EXPECT_EQ(static_cast<XYBas*>(w.experiment()->at(0))->count(), 30000);
    EXPECT_EQ(coreUi_.log, std::vector<std::string>{"defineExperiment"});
    // The Data-Loader has ended and gone: the window may close, after asking to save the new
    // experiment (No).
    EXPECT_TRUE(w.experiment()->modified);
    coreUi_.yesNoCancel.push_back(0);
    EXPECT_TRUE(w.canClose(0));
}

} // namespace
