// The modal dialogs of the experiment window driven by a user on the headless backend: sorting,
// the experimental variable, the parameter and data exports, the dataset selector and the model
// copy, with their texts and refusals.

#include <filesystem>

#include "core/equation.h"
#include "experiment/copymodeldlg.h"
#include "experiment/datasetselector.h"
#include "experiment/exportdlg.h"
#include "experiment/expvardlg.h"
#include "experiment/ops/delimiters.h"
#include "experiment/ops/parameterexport.h"
#include "experiment/prmexprtdlg.h"
#include "experiment/sortdlg.h"
#include "experiment/tests/dialogtestsupport.h"
#include "foundation/tabletext.h"
#include "resources/expdialogs.h"

namespace {

using dialogtest::DialogTest;
using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using usersupport::User;

std::string order(const Experiment& e) {
    std::string s;
    for (int i = 0; i < e.count(); ++i) s += e.dataset(i)->name.text();
    return s;
}

class ModalDialogs : public DialogTest {};

TEST_F(ModalDialogs, SortByNameTwiceEndsTheSecondAsCancel) {
    auto e = dialogtest::experimentOf("/d/s.expm", {"c", "a", "b"});
    for (int round = 0; round < 2; ++round) {
        SortDlg dlg(*e);
        int32_t answer = 0;
        {
            User user(DLG_SORT, [](HWND d) { press(d, DID_OK); });
            answer = dlg.runModal();
        }
        EXPECT_EQ(answer, round == 0 ? DID_OK : DID_CANCEL);
        EXPECT_EQ(order(*e), "abc");
        EXPECT_EQ(e->sortKey, 1);
    }
}

TEST_F(ModalDialogs, SortByTheThirdParameterStoresItsCodeAndPresetsIt) {
    auto e = dialogtest::experimentOf("/d/s.expm", {"a", "b"});
    e->selectModelByText("quad", "y = p1 + p2*x + p3*x*x");
    ASSERT_GE(e->modelOf(0)->paramCount(), 3);
    {
        SortDlg dlg(*e);
        dlg.key().setChecked(2);
        dlg.direction().setChecked(1);
        dlg.parameters().setCurrentIndex(2);
        User user(DLG_SORT, [](HWND d) {
            EXPECT_TRUE(itemEnabled(d, DID_SO_PARAMETERS));
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_EQ(e->sortKey, -515);
    SortDlg again(*e);
    EXPECT_EQ(again.key().storedIndex(), 2);
    EXPECT_EQ(again.direction().storedIndex(), 1);
    EXPECT_EQ(again.parameters().currentIndex(), 2);
}

TEST_F(ModalDialogs, SortByAParameterOfAModelWithoutParametersIsRefused) {
    auto e = dialogtest::experimentOf("/d/s.expm", {"b", "a"});
    e->selectModelByText("flat", "y = 1");
    ASSERT_EQ(e->modelOf(0)->paramCount(), 0);
    SortDlg dlg(*e);
    dlg.key().setChecked(2);
    {
        User user(DLG_SORT, [](HWND d) {
            press(d, DID_OK);
            usersupport::waitUntil([] { return !beepLog().empty(); });
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    ASSERT_FALSE(beepLog().empty());
    EXPECT_EQ(beepLog().front().frequency, 2400u);
    EXPECT_EQ(order(*e), "ba");
    EXPECT_EQ(e->sortKey, 0);
}

TEST_F(ModalDialogs, EnterInTheVariableDialogMovesToTheNextDatasetAndBeepsOnTheLast) {
    auto e = dialogtest::experimentOf("/d/v.expm", {"a", "b"});
    ExpVarDlg dlg(*e);
    dlg.sortOnValue().setMask(0);
    {
        User user(DLG_EXPVAR, [](HWND d) {
            // The dataset shown is the list's selection, asked of the dialog's own thread.
            const auto shown = [d] {
                return LONGFROMMR(WinSendDlgItemMsg(d, DID_EV_DATASETS, LM_QUERYSELECTION,
                                                    MPFROMSHORT(LIT_FIRST), 0));
            };
            // Enter typed in the value field.
            press(d, DID_EV_VALUELABEL);
            usersupport::waitUntil(
                [d] { return WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(d, DID_EV_VALUE); });
            usersupport::keys({VK_NEWLINE});
            usersupport::waitUntil([&shown] { return shown() == 1; });
            usersupport::keys({VK_NEWLINE});
            usersupport::waitUntil([] { return !beepLog().empty(); });
            EXPECT_EQ(shown(), 1);
            press(d, DID_CANCEL);
        });
        dlg.runModal();
    }
    EXPECT_EQ(dlg.currentIndex(), 1);
    ASSERT_FALSE(beepLog().empty());
    EXPECT_EQ(beepLog().front().frequency, 3000u);
}

TEST_F(ModalDialogs, GenerateGivesTheDilutionSeriesAndOkSortsOnIt) {
    auto e = dialogtest::experimentOf("/d/v.expm", {"a", "b", "c", "d", "e"});
    ExpVarDlg dlg(*e);
    {
        User user(DLG_EXPVAR, [](HWND d) {
            EXPECT_FALSE(itemEnabled(d, DID_EV_PREVIOUS));
            press(d, DID_EV_GENERATE);
            usersupport::waitUntil([d] { return itemText(d, DID_EV_VALUE).starts_with("250"); });
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    // Sorted ascending on the values: the last dataset first.
    EXPECT_EQ(order(*e), "edcba");
    const double expected[] = {15.625, 31.25, 62.5, 125, 250};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(e->datasetAt(i)->variable, expected[i]);
}

TEST_F(ModalDialogs, AClearedNumberOfTheVariableDialogIsRefusedNotReadAsZero) {
    auto e = dialogtest::experimentOf("/d/v.expm", {"a", "b"});
    e->datasetAt(0)->variable = 4;
    ExpVarDlg dlg(*e);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_EXPVAR, [](HWND d) {
            // A cleared start of the series: Generate refuses it.
            WinSetDlgItemText(d, DID_EV_START, "");
            press(d, DID_EV_GENERATE);
            usersupport::waitUntil([] { return kvwin::messageBoxesShown().size() == 1; });
            // A cleared value of the dataset shown: OK refuses it.
            WinSetDlgItemText(d, DID_EV_VALUE, "");
            press(d, DID_OK);
            usersupport::waitUntil([] { return kvwin::messageBoxesShown().size() == 2; });
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{"Invalid value: ", "Invalid value: "}));
    EXPECT_EQ(e->datasetAt(0)->variable, 4);
    EXPECT_EQ(e->datasetAt(1)->variable, 0);
}

TEST_F(ModalDialogs, ImportReadsLinesAndRefusesLettersOrBinary) {
    ScratchDir dir("expvar");
    writeWholeFile(dir.file("good.txt"), "5\r\n\r\n7\r\n8\r\n");
    writeWholeFile(dir.file("letters.txt"), "1\r\nabc\r\n");
    writeWholeFile(dir.file("binary.txt"), std::string("\x01\x00\xff\x12", 4));
    for (const char* bad : {"letters.txt", "binary.txt"}) {
        auto e = dialogtest::experimentOf("/d/v.expm", {"a", "b"});
        ExpVarDlg dlg(*e);
        kvwin::scriptFileDialog(true, dir.file(bad));
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        {
            User user(DLG_EXPVAR, [](HWND d) {
                press(d, DID_EV_IMPORT);
                usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
                press(d, DID_OK);
            });
            dlg.runModal();
        }
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"Import text contains non-numeric values."})
            << bad;
        EXPECT_EQ(e->datasetAt(0)->variable, 0.0);
        EXPECT_EQ(e->datasetAt(1)->variable, 0.0);
    }

    auto e = dialogtest::experimentOf("/d/v.expm", {"a", "b", "c"});
    e->datasetAt(1)->variable = 9;
    ExpVarDlg dlg(*e);
    dlg.sortOnValue().setMask(0);
    kvwin::scriptFileDialog(true, dir.file("good.txt"));
    {
        User user(DLG_EXPVAR, [](HWND d) {
            press(d, DID_EV_IMPORT);
            usersupport::waitUntil([d] { return itemText(d, DID_EV_VALUE).starts_with("5"); });
            press(d, DID_OK);
        });
        dlg.runModal();
    }
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_EQ(e->datasetAt(0)->variable, 5);
    EXPECT_EQ(e->datasetAt(1)->variable, 9); // an empty line keeps the value
    EXPECT_EQ(e->datasetAt(2)->variable, 7); // lines beyond the datasets are left over
}

TEST_F(ModalDialogs, ParameterExportWritesTheDelimitedTableBesideTheExperiment) {
    ScratchDir dir("prmexport");
    auto e = dialogtest::experimentOf(dir.file("kin.expm"), {"a", "b"});
    PrmExprtDlg dlg(*e);
    dlg.delimiter().setChecked(DelimOther);
    {
        User user(DLG_PRMEXPORT, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_PX_FILE), "kin.par");
            EXPECT_TRUE(itemText(d, DID_PX_HEADING).ends_with("kin.expm    2 datasets."));
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    auto table = delimitedParameterTable(*e, false, false, '\t');
    std::string expected;
    for (int i = 0; i < table->count(); ++i)
        expected += changeDelimiter(table->textAt(i), '\t', ';') + "\n";
    EXPECT_EQ(readWholeFile(dir.file("kin.par")), expected);
}

TEST_F(ModalDialogs, ExportRefusalsKeepTheDialogOpen) {
    struct Case {
        const char* experiment;
        const char* other;
        int delimiter;
        std::string box;
    } cases[] = {
        {"/nonexistent-kalvor-dir/kin.expm", ";", DelimTab,
         "Unable to write file /nonexistent-kalvor-dir/kin.par."},
        {"/tmp/kin.expm", "", DelimOther, NoDelimiterText},
    };
    for (const Case& c : cases) {
        auto e = dialogtest::experimentOf(c.experiment, {"a"});
        PrmExprtDlg dlg(*e);
        dlg.delimiter().setChecked(c.delimiter);
        dlg.otherDelimiter().setText(c.other);
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        int32_t answer = 0;
        {
            User user(DLG_PRMEXPORT, [](HWND d) {
                press(d, DID_OK);
                usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
                press(d, DID_CANCEL);
            });
            answer = dlg.runModal();
        }
        EXPECT_EQ(answer, DID_CANCEL) << c.box;
        EXPECT_EQ(boxTexts(), std::vector<std::string>{c.box});
    }
}

TEST_F(ModalDialogs, ExportTargetsEnableOk) {
    auto e = dialogtest::experimentOf("/tmp/kin.expm", {"a"});
    PrmExprtDlg dlg(*e);
    dlg.destination().setMask(0);
    User user(DLG_PRMEXPORT, [](HWND d) {
        EXPECT_FALSE(itemEnabled(d, DID_OK));
        EXPECT_FALSE(itemEnabled(d, DID_PX_FILE));
        press(d, DID_CANCEL);
    });
    dlg.runModal();

    ExportDlg data(*e);
    data.options().setMask(0x1); // neither data nor fits
    User user2(DLG_EXPORT, [](HWND d) {
        EXPECT_FALSE(itemEnabled(d, DID_OK));
        press(d, DID_CANCEL);
    });
    data.runModal();
}

TEST_F(ModalDialogs, DataExportWritesQuotedColumnsOrReportsTheFailedWrite) {
    ScratchDir dir("export");
    auto e = dialogtest::experimentOf(dir.file("kin.expm"), {"a", "b"});
    {
        ExportDlg dlg(*e);
        dlg.delimiter().setChecked(DelimQuoted);
        User user(DLG_EXPORT, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_EX_FILE), "kin.asc");
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    const std::string text = readWholeFile(dir.file("kin.asc"));
    EXPECT_TRUE(text.starts_with("\"X0\"\"a\"")) << text;

    auto lost = dialogtest::experimentOf("/nonexistent-kalvor-dir/kin.expm", {"a"});
    ExportDlg dlg(*lost);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_EXPORT, [](HWND d) { press(d, DID_OK); });
        dlg.runModal();
    }
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Unable to write file /nonexistent-kalvor-dir/kin.asc."});
}

TEST_F(ModalDialogs, DatasetSelectorShowsAndWritesTheSelection) {
    auto e = dialogtest::experimentOf("/d/x.expm", {"a", "b", "c"});
    Bitlist chosen(3);
    chosen.set(1);
    {
        DSelDialog dlg(*e, "Select datasets for deletion:", false, chosen);
        User user(DLG_DSEL, [](HWND d) {
            EXPECT_EQ(itemText(d, DID_DSEL_PROMPT), "Select datasets for deletion:");
            EXPECT_FALSE(itemEnabled(d, DID_DSEL_ALL));
            press(d, DID_DSEL_CLEAR);
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_EQ(chosen.count(), 0);
    {
        DSelDialog dlg(*e, "p", true, chosen);
        User user(DLG_DSEL, [](HWND d) {
            press(d, DID_DSEL_ALL);
            press(d, DID_OK);
        });
        dlg.runModal();
    }
    EXPECT_EQ(chosen.count(), 3);
    {
        DSelDialog dlg(*e, "p", true, chosen);
        User user(DLG_DSEL, [](HWND d) {
            press(d, DID_DSEL_CLEAR);
            press(d, DID_CANCEL);
        });
        dlg.runModal();
    }
    EXPECT_EQ(chosen.count(), 3); // Cancel leaves it
}

TEST_F(ModalDialogs, CopyModelRefusesTheSameNameAndCanDropTheFit) {
    Equation model("m", "y = a*x");
    model.iterations = 4;
    {
        MCopyDlg dlg(model);
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        User user(DLG_MCOPY, [](HWND d) {
            press(d, DID_OK);
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Error:  New name must be unique."});
    MCopyDlg dlg(model);
    dlg.newName().setText("M");
    dlg.copyParameters().setMask(0);
    {
        User user(DLG_MCOPY, [](HWND d) { press(d, DID_OK); });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    auto copy = dlg.takeCopy();
    ASSERT_TRUE(copy);
    EXPECT_STREQ(copy->name.text(), "M");
    EXPECT_EQ(copy->iterations, 0);
}

} // namespace
