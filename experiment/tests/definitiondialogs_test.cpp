// The Experiment Definition and Open an Experiment dialogs driven by a user: names, notes and
// models, and choosing experiment files.

#include <filesystem>
#include <memory>

#include "core/dataobject.h"
#include "core/equation.h"
#include "core/experiment.h"
#include "experiment/expdefdlg.h"
#include "experiment/openexpdlg.h"
#include "experiment/tests/dialogtestsupport.h"
#include "foundation/stringcol.h"
#include "platform/pmlist.h"
#include "resources/expdialogs.h"

namespace {

using dialogtest::DialogTest;
using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using usersupport::User;

class DefinitionDialogs : public DialogTest {};

// Runs the dialog; the user presses OK, and Cancel once a message box came.
int32_t okThenCancelOnBox(KvDialog& dlg, ULONG templateId) {
    User user(templateId, [](HWND d) {
        press(d, DID_OK);
        usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
        press(d, DID_CANCEL);
    });
    return dlg.runModal();
}

// The dialog's name field is set before it runs to a name with a foreign extension. The result
// below shows that the extension is replaced by .expm and that the experiment's own directory is
// kept.
TEST_F(DefinitionDialogs, NameNotesAndVariableReachTheExperimentOnOk) {
    ScratchDir dir("expdef");
    auto e = dialogtest::experimentOf(dir.file("data.expm"), {"a", "b"});
    ExpDefDlg dlg(*e);
    // "renamed.txt" is expected to come back as dir/renamed.expm, so a typed extension never
    // survives.
    dlg.name().setText("renamed.txt");
    dlg.variable().setText("conc");
    {
        User user(DLG_EXPDEF, [](HWND d) {
            // The count text comes from the experiment's two datasets. The equation field must
            // show the current model's text.
            EXPECT_EQ(itemText(d, DID_ED_COUNT), "2 datasets.");
            EXPECT_FALSE(itemEnabled(d, DID_ED_DELETE)); // one model
            EXPECT_FALSE(itemText(d, DID_ED_EQUATION).empty());
            // The notes are typed straight into the control, so OK must read them back from the
            // window. The line break is stored as a single space, as the description check shows.
            WinSetWindowText(WinWindowFromID(d, DID_ED_NOTES), "first\nsecond");
            press(d, DID_OK);
        });
        // The User lives only in this block, so its script is finished before the experiment is
        // inspected.
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_EQ(std::string(e->name.text()), dir.file("renamed.expm"));
    EXPECT_STREQ(e->description.text(), "first second");
    EXPECT_STREQ(e->variableName.text(), "conc");
}

// Each case ends with OK refused: either an empty name, or an overwrite question answered No. The
// scripted Cancel then closes the dialog, and the experiment keeps its name.
TEST_F(DefinitionDialogs, RefusalsKeepTheDialogAndTheExperiment) {
    ScratchDir dir("expdef-refusals");
    // The file's existence alone triggers the overwrite question for the name "taken".
    writeWholeFile(dir.file("taken.expm"), "x");
    struct Case {
        const char* name;
        std::string box;
    } cases[] = {{"", "A file name is required."},
                 {"taken", "File " + dir.file("taken.expm") + " exists.  OK to overwrite?"}};
    for (const Case& c : cases) {
        // A fresh experiment and dialog per case, so a refusal in one case cannot leak into the
        // next.
        auto e = dialogtest::experimentOf(dir.file("data.expm"), {"a"});
        ExpDefDlg dlg(*e);
        dlg.name().setText(c.name);
        // No declines the overwrite, so OK must leave the dialog open until Cancel.
        kvwin::scriptMessageBoxAnswer(MBID_NO);
        EXPECT_EQ(okThenCancelOnBox(dlg, DLG_EXPDEF), DID_CANCEL);
        // Exactly one box per case, with that case's text.
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
        EXPECT_EQ(std::string(e->name.text()), dir.file("data.expm"));
    }
    // The own name in other letters asks nothing.
    auto e = dialogtest::experimentOf(dir.file("data.expm"), {"a"});
    ExpDefDlg dlg(*e);
    // The name differs from data.expm only in letter case and extension. The test expects no
    // question at all and OK to close the dialog.
    dlg.name().setText("DATA");
    {
        User user(DLG_EXPDEF, [](HWND d) { press(d, DID_OK); });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_TRUE(boxTexts().empty());
}

// A single model cannot be deleted. A second model is deleted from every dataset once the user
// confirms.
TEST_F(DefinitionDialogs, DeletingModels) {
    auto single = dialogtest::experimentOf("/d/data.expm", {"a"});
    {
        ExpDefDlg dlg(*single);
        // OK dismisses the refusal box, leaving the dialog open for the scripted Cancel.
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        User user(DLG_EXPDEF, [](HWND d) {
            press(d, DID_ED_DELETE); // disabled, but a command may still come
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            press(d, DID_CANCEL);
        });
        // Only the box text matters here, so the dialog's result is not checked.
        dlg.runModal();
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Cannot delete last model."});

    // A model of the experiment asks first; on Yes every dataset drops it.
    auto e = dialogtest::experimentOf("/d/data.expm", {"a", "b"});
    // Adds a second model named "lin", giving each dataset two models, as the assert checks for
    // dataset 0.
    e->selectModelByText("lin", "y = p1*x");
    ASSERT_EQ(e->datasetAt(0)->models.count(), 2);
    ExpDefDlg dlg(*e);
    int lin = -1;
    // The model's row in the dialog's list is found by name and made current, so Delete acts on
    // "lin".
    ASSERT_TRUE(dlg.models().findByName("lin", lin));
    dlg.modelBox().setCurrentIndex(static_cast<short>(lin));
    // Yes confirms the deletion question.
    kvwin::scriptMessageBoxAnswer(MBID_YES);
    {
        User user(DLG_EXPDEF, [](HWND d) {
            EXPECT_TRUE(itemEnabled(d, DID_ED_DELETE));
            press(d, DID_ED_DELETE);
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            // Delete turns disabled again once only one model is left.
            usersupport::waitUntil([d] { return !itemEnabled(d, DID_ED_DELETE); });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    // The question names the model and the experiment's file name without its directory.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Permanently delete equation lin from experiment data.expm?"});
    for (int i = 0; i < 2; ++i) {
        int index = -1;
        EXPECT_FALSE(e->datasetAt(i)->models.findByName("lin", index)) << i;
        EXPECT_EQ(e->datasetAt(i)->models.count(), 1);
    }
}

// New Model over datasets of different x ranges: every dataset's new model covers all its own
// points, not the first dataset's range.
TEST_F(DefinitionDialogs, ANewModelCoversEachDatasetsOwnRange) {
    // The last x values differ per dataset (19, 49.99, 99.999), so a range copied from the first
    // dataset would fail the later checks.
    auto e = std::make_unique<Experiment>();
    e->name = "/d/ranges.expm";
    e->insert(makeDataset("short", {0, 1, 2, 19}, {1, 2, 3, 4}));
    e->insert(makeDataset("long", {0, 10, 20, 30, 49.99}, {1, 2, 3, 4, 5}));
    e->insert(makeDataset("longer", {0, 50, 99.999}, {1, 2, 3}));
    // Replaces the interactive model editor with one that fills in a name and equation and
    // accepts. It is static, so it is reset to nullptr after the dialog, before other tests run.
    ExpDefDlg::setModelEditor([](Equation& m, HWND) {
        m.name.assign("line");
        m.text.assign("y = s*x + c");
        return true;
    });
    {
        ExpDefDlg dlg(*e);
        User user(DLG_EXPDEF, [](HWND d) {
            press(d, DID_ED_NEW);
            // The equation field shows the new text once the new model is current.
            ASSERT_TRUE(usersupport::waitUntil(
                [d] { return itemText(d, DID_ED_EQUATION) == "y = s*x + c"; }));
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    ExpDefDlg::setModelEditor(nullptr);
    for (int i = 0; i < e->count(); ++i) {
        const DataObject* d = e->datasetAt(i);
        const Equation* m = e->modelOf(i);
        EXPECT_STREQ(m->name.text(), "line") << i;
        float from = -1.0f, to = -1.0f;
        // For "short", from is 0 and to is 19. For "longer", to is 99.999 as a float, the last x
        // of that dataset alone.
        m->shownWindow(from, to);
        EXPECT_EQ(from, 0.0f) << i;
        EXPECT_EQ(to, static_cast<float>(d->x(d->count() - 1))) << i;
        // One window entry per point: 4, 5 and 3 for the three datasets.
        EXPECT_EQ(m->windowCount(), d->count()) << i;
    }
}

// With no datasets the dialog still offers one default model. The new name takes the directory of
// the old one, giving /d/fresh.expm.
TEST_F(DefinitionDialogs, AnExperimentWithoutDatasetsIsNamedOnTheDefaultModel) {
    Experiment e;
    e.name = "/d/old.expm";
    ExpDefDlg dlg(e);
    EXPECT_EQ(dlg.models().count(), 1);
    dlg.name().setText("fresh");
    User user(DLG_EXPDEF, [](HWND d) { press(d, DID_OK); });
    EXPECT_EQ(dlg.runModal(), DID_OK);
    EXPECT_STREQ(e.name.text(), "/d/fresh.expm");
}

TEST_F(DefinitionDialogs, OpenAnExperimentListsExperimentFilesAndChoosesWithFullPaths) {
    ScratchDir dir("openexp");
    // Only the two experiment files are expected in the list, whatever the extension's case. The
    // .txt file is left out.
    for (const char* f : {"one.expm", "two.EXP", "notes.txt"}) writeWholeFile(dir.file(f), "x");
    // The data directory, and none yet (a first start) with the scratch directory current:
    // either way its files, chosen with their full paths, and the full directory kept.
    const std::string full = dir.path().string() + "/";
    // One run starts from the full directory with a trailing slash, one from an empty string.
    for (const std::string& start : {full, std::string()}) {
        SCOPED_TRACE("data directory \"" + start + "\"");
        Str directory(start.c_str());
        const std::filesystem::path before = std::filesystem::current_path();
        // The current directory is changed only while the dialog is built, so an empty start
        // resolves to the scratch directory. It is restored before the dialog runs.
        std::filesystem::current_path(dir.path());
        OpenExpDlg dlg(&directory, false);
        std::filesystem::current_path(before);
        // Ticks read-only, so the choice must report chosenReadOnly.
        dlg.readOnly().setMask(1);
        User user(DLG_OPENEXP, [](HWND d) {
            // OK stays disabled until some file is selected.
            EXPECT_FALSE(itemEnabled(d, DID_OK));
            EXPECT_EQ(itemText(d, DID_OE_DETAILS), "<no file(s) selected>");
            const HWND files = WinWindowFromID(d, DID_OE_FILES);
            EXPECT_EQ(LONGFROMMR(WinSendMsg(files, LM_QUERYITEMCOUNT, nullptr, nullptr)), 2);
            // Row 0 is expected to be one.expm, as the path check below requires.
            WinSendMsg(files, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
            usersupport::waitUntil([d] { return itemEnabled(d, DID_OK); });
            press(d, DID_OK);
        });
        ASSERT_EQ(dlg.runModal(), DID_OK);
        // takeChosen hands the list to the caller; the unique_ptr frees it.
        std::unique_ptr<Stringcol> chosen(dlg.takeChosen());
        ASSERT_TRUE(chosen);
        ASSERT_EQ(chosen->count(), 1);
        EXPECT_EQ(std::string(chosen->textAt(0)), dir.file("one.expm"));
        EXPECT_TRUE(dlg.chosenReadOnly());
        // Even from an empty start, the directory is written back in full with its trailing slash.
        EXPECT_EQ(std::string(directory.text()), full);
    }
    // Close keeps the directory when asked; Cancel never changes it.
    for (USHORT end : {USHORT(DID_OE_CLOSE), USHORT(DID_CANCEL)}) {
        Str start("/");
        OpenExpDlg dlg(&start, true);
        dlg.directories().enterDirectory(dir.path().c_str());
        User user(DLG_OPENEXP, [end](HWND d) { press(d, end); });
        EXPECT_NE(dlg.runModal(), DID_OK);
        // The start stays "/" only for Cancel. Close stores the entered scratch directory.
        EXPECT_EQ(std::string(start.text()) == "/", end == DID_CANCEL) << start.text();
    }
}

} // namespace
