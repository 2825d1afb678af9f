// The Model Builder driven by a user: a model typed, parsed and added to the library, a syntax
// error, a model already in the library, a line too long for the library, and the test plot.

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqncollection.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/builder/buildertools.h"
#include "experiment/builder/modeldlg.h"
#include "experiment/datagraph.h"
#include "experiment/datawindow.h"
#include "experiment/expdefdlg.h"
#include "experiment/tests/dialogtestsupport.h"
#include "graphics/plot.h"
#include "platform/pmlist.h"
#include "resources/builderres.h"
#include "resources/expdialogs.h"
#include "resources/kalvormsgs.h"

namespace {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using usersupport::keys;
using usersupport::type;
using usersupport::User;
using usersupport::waitUntil;

// The model library of the test: "kalvor.eqns" in a scratch directory taken as the program's.
class ModelBuilder : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        EqnCollection::loadDefaultModel(dir.file("kalvor").c_str());
    }
    void TearDown() override {
        EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
        DialogTest::TearDown();
    }
    std::vector<std::string> libraryLines() {
        std::vector<std::string> lines;
        std::istringstream in(readWholeFile(library));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    ScratchDir dir{"builder"};
    std::string library = dir.file("kalvor.eqns");
};

HWND item(HWND d, ULONG id) {
    return WinWindowFromID(d, id);
}

// Moves the focus with the field's label and types the lines, one Enter between them.
void typeInto(HWND d, USHORT label, USHORT field, std::initializer_list<const char*> lines) {
    press(d, label);
    ASSERT_TRUE(waitUntil([&] { return WinQueryFocus(HWND_DESKTOP) == item(d, field); }));
    bool first = true;
    std::string all;
    for (const char* line : lines) {
        if (!first) keys({VK_NEWLINE});
        type(line);
        all += (first ? "" : "\n") + std::string(line);
        first = false;
    }
    ASSERT_TRUE(waitUntil([&] { return dialogtest::windowText(item(d, field)) == all; }))
        << dialogtest::windowText(item(d, field));
}

// The growth model typed into the builder.
void typeGrowth(HWND d, const char* name) {
    typeInto(d, DID_MB_NAMELABEL, DID_MB_NAME, {name});
    typeInto(d, DID_MB_FUNCLABEL, DID_MB_FUNCTION, {"b1*(1-exp(-b2*x))"});
    typeInto(d, DID_MB_INILABEL, DID_MB_INITS, {"b1 = 500", "b2 = 1e-4"});
    typeInto(d, DID_MB_CONSLABEL, DID_MB_CONSTRAINTS, {"b2 between 0 1"});
    typeInto(d, DID_MB_RULESLABEL, DID_MB_RULES, {"b1 = ymax"});
}

bool parsedOk(HWND d) {
    return itemEnabled(d, DID_MB_VIEW) && itemEnabled(d, DID_OK);
}

void checkAddToLibrary(HWND d) {
    WinSendMsg(item(d, DID_MB_ADDLIBRARY), BM_SETCHECK, MPFROMSHORT(1), nullptr);
}

// The lines of one appended entry after the comment.
const std::vector<std::string> growthEntry(const char* name) {
    return {std::string("name:    ") + name,
            "equation:    b1*(1-exp(-b2*x))",
            "ini:    b1 = 500",
            "ini:    b2 = 1e-4",
            "constrain:    b2 between 0 1",
            "estimate:    b1 = ymax",
            "END"};
}

void expectEntryAt(const std::vector<std::string>& lines, size_t at, const char* name) {
    ASSERT_GE(lines.size(), at + 10);
    EXPECT_EQ(lines[at], ";");
    EXPECT_EQ(lines[at + 1], ";");
    EXPECT_EQ(lines[at + 2].rfind("; Function added by Kalvor ", 0), 0u) << lines[at + 2];
    const std::vector<std::string> entry(lines.begin() + static_cast<long>(at) + 3,
                                         lines.begin() + static_cast<long>(at) + 10);
    EXPECT_EQ(entry, growthEntry(name));
}

TEST_F(ModelBuilder, ATypedModelIsParsedTakenAndAddedToTheLibrary) {
    Equation model;
    {
        ModelDlg dlg(model, 0);
        User user(DLG_MODELBUILDER, [](HWND d) {
            EXPECT_FALSE(itemEnabled(d, DID_MB_VIEW)); // a new model is not parsed
            typeGrowth(d, "Rise");
            press(d, DID_MB_PARSE);
            ASSERT_TRUE(waitUntil([d] { return parsedOk(d); }));
            EXPECT_NE(itemText(d, DID_MB_OUTPUT).find(ModelDlg::ParsedText), std::string::npos);
            // Typing after the parse takes it back, in the function field and in a list.
            press(d, DID_MB_FUNCLABEL);
            waitUntil([d] { return WinQueryFocus(HWND_DESKTOP) == item(d, DID_MB_FUNCTION); });
            keys({VK_END, VK_SPACE});
            // View and OK go off one after the other: both are waited for.
            EXPECT_TRUE(waitUntil([d] { return !itemEnabled(d, DID_MB_VIEW); }));
            EXPECT_TRUE(waitUntil([d] { return !itemEnabled(d, DID_OK); }));
            keys({VK_BACKSPACE});
            press(d, DID_MB_PARSE);
            ASSERT_TRUE(waitUntil([d] { return parsedOk(d); }));
            press(d, DID_MB_INILABEL);
            waitUntil([d] { return WinQueryFocus(HWND_DESKTOP) == item(d, DID_MB_INITS); });
            type("x");
            EXPECT_TRUE(waitUntil([d] { return !parsedOk(d); }));
            keys({VK_BACKSPACE});
            press(d, DID_MB_PARSE);
            ASSERT_TRUE(waitUntil([d] { return parsedOk(d); }));
            checkAddToLibrary(d);
            press(d, DID_OK);
        });
        EXPECT_EQ(dlg.runModal(), DID_OK);
    }
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_STREQ(model.name.text(), "Rise");
    EXPECT_STREQ(model.text.text(), "b1*(1-exp(-b2*x))");
    ASSERT_EQ(model.paramCount(), 2);
    EXPECT_EQ(model.param(0)->value, 500.0);
    EXPECT_EQ(model.param(1)->value, 1e-4);
    EXPECT_TRUE(model.param(1)->hasConstraint());
    EXPECT_STREQ(model.param(0)->rule.text(), "ymax");

    // No library file before: it is made, with exactly the entry.
    const std::vector<std::string> lines = libraryLines();
    EXPECT_EQ(lines.size(), 10u);
    expectEntryAt(lines, 0, "Rise");
    std::unique_ptr<EqnCollection> read(EqnCollection::loadLibrary(library.c_str()));
    int index = -1;
    EXPECT_TRUE(read->find("Rise", "b1*(1-exp(-b2*x))", index));
}

TEST_F(ModelBuilder, NewModelOfTheDefinitionBuildsAndSelectsTheModel) {
    installModelBuilder();
    auto e = dialogtest::experimentOf("/d/data.expm", {"a", "b"});
    ExpDefDlg definition(*e);
    {
        User user(DLG_EXPDEF, [](HWND def) {
            press(def, DID_ED_NEW);
            const HWND d = usersupport::waitForDialog(DLG_MODELBUILDER);
            ASSERT_NE(d, HWND(0));
            typeGrowth(d, "Rise");
            press(d, DID_MB_PARSE);
            ASSERT_TRUE(waitUntil([d] { return parsedOk(d); }));
            press(d, DID_OK);
            ASSERT_TRUE(waitUntil([def] {
                return WinQueryActiveWindow(HWND_DESKTOP) == def &&
                       itemText(def, DID_ED_EQUATION) == "b1*(1-exp(-b2*x))";
            }));
            press(def, DID_OK);
        });
        EXPECT_EQ(definition.runModal(), DID_OK);
    }
    ExpDefDlg::setModelEditor(nullptr);
    for (int i = 0; i < 2; ++i) {
        const Equation* current = e->datasetAt(i)->models.current();
        EXPECT_STREQ(current->name.text(), "Rise") << i;
        ASSERT_EQ(current->paramCount(), 2);
        EXPECT_EQ(current->param(0)->value, 500.0);
    }
}

TEST_F(ModelBuilder, TheLibraryButtonTakesAModelsSettingsAndKeepsTheTypedTexts) {
    writeWholeFile(library, "name: Line\nequation: m*x + b\nini: m = 2\nini: b = -1\nEND\n");
    Equation model;
    {
        ModelDlg dlg(model, 0);
        User user(DLG_MODELBUILDER, [](HWND d) {
            typeInto(d, DID_MB_NAMELABEL, DID_MB_NAME, {"Mine"});
            typeInto(d, DID_MB_FUNCLABEL, DID_MB_FUNCTION, {"m*x"});
            press(d, DID_MB_LIBRARY);
            const HWND popup = usersupport::waitForDialog(2670);
            ASSERT_NE(popup, HWND(0));
            WinSendMsg(WinWindowFromID(popup, 2671), LM_SELECTITEM, MPFROMSHORT(0),
                       MPFROMSHORT(TRUE));
            press(popup, DID_OK);
            ASSERT_TRUE(
                waitUntil([d] { return itemText(d, DID_MB_INITS) == "m = 2.000\nb = -1.000\n"; }));
            EXPECT_EQ(itemText(d, DID_MB_NAME), "Mine");
            EXPECT_EQ(itemText(d, DID_MB_FUNCTION), "m*x");
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    EXPECT_TRUE(model.name.isEmpty()); // Cancel leaves the caller's model alone
}

// Runs the builder on a fresh model: the user types the growth model under name, parses, checks
// Add to Library, presses OK and, when a box comes, Cancel.
int32_t addGrowth(const char* name) {
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    Equation model;
    ModelDlg dlg(model, 0);
    User user(DLG_MODELBUILDER, [name](HWND d) {
        typeGrowth(d, name);
        press(d, DID_MB_PARSE);
        ASSERT_TRUE(waitUntil([d] { return parsedOk(d); }));
        checkAddToLibrary(d);
        press(d, DID_OK);
        // OK ends the dialog, or a box refuses the model and the dialog stays for Cancel.
        ASSERT_TRUE(
            waitUntil([d] { return !WinIsWindow(0, d) || !kvwin::messageBoxesShown().empty(); }));
        if (!kvwin::messageBoxesShown().empty()) {
            EXPECT_EQ(WinSendMsg(item(d, DID_MB_ADDLIBRARY), BM_QUERYCHECK, nullptr, nullptr),
                      MRFROMSHORT(0));
            press(d, DID_CANCEL);
        }
    });
    return dlg.runModal();
}

TEST_F(ModelBuilder, TwoModelsAreKeptAndTheSameOneAgainIsRefused) {
    writeWholeFile(library, "; my own models\r\nname: Line\r\nequation: m*x + b\r\nEND");
    ASSERT_EQ(addGrowth("Rise"), DID_OK);
    const std::string afterFirst = readWholeFile(library);
    ASSERT_EQ(addGrowth("Rise2"), DID_OK);
    EXPECT_TRUE(boxTexts().empty());
    // The user's lines are kept byte for byte; the entries follow the file's line ends.
    const std::string bytes = readWholeFile(library);
    EXPECT_EQ(bytes.rfind("; my own models\r\nname: Line\r\nequation: m*x + b\r\nEND\r\n;\r\n", 0),
              0u);
    EXPECT_EQ(readWholeFile(library + ".bak"), afterFirst);
    std::unique_ptr<EqnCollection> read(EqnCollection::loadLibrary(library.c_str()));
    EXPECT_EQ(read->count(), 3);

    ASSERT_EQ(addGrowth("Rise"), DID_CANCEL);
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Model Rise already found in library.  Cannot overwrite."});
    EXPECT_EQ(readWholeFile(library), bytes);
}

TEST_F(ModelBuilder, ASyntaxErrorShowsTheReadersReportAndWritesNothing) {
    Equation model("Old", "a*x");
    {
        ModelDlg dlg(model, 0);
        User user(DLG_MODELBUILDER, [](HWND d) {
            typeInto(d, DID_MB_NAMELABEL, DID_MB_NAME, {"Broken"});
            typeInto(d, DID_MB_FUNCLABEL, DID_MB_FUNCTION, {"b1*(1-exp(-b2*x)"});
            press(d, DID_MB_PARSE);
            ASSERT_TRUE(waitUntil([d] {
                return itemText(d, DID_MB_OUTPUT).find("Error Parsing Equation") !=
                       std::string::npos;
            }));
            EXPECT_EQ(itemText(d, DID_MB_OUTPUT).find(ModelDlg::ParsedText), std::string::npos);
            EXPECT_FALSE(itemEnabled(d, DID_MB_VIEW));
            EXPECT_FALSE(itemEnabled(d, DID_OK));
            // With Add to Library an OK (the button is off, a command may still come) parses
            // again and stays.
            checkAddToLibrary(d);
            press(d, DID_OK);
            press(d, DID_CANCEL);
        });
        EXPECT_EQ(dlg.runModal(), DID_CANCEL);
    }
    const std::vector<BeepRecord> beeps = beepLog();
    ASSERT_FALSE(beeps.empty());
    EXPECT_EQ(beeps.back(), (BeepRecord{2400, 50}));
    EXPECT_STREQ(model.name.text(), "Old");
    EXPECT_STREQ(model.text.text(), "a*x");
    EXPECT_FALSE(std::filesystem::exists(library));
}

// The builder as a modeless dialog of the test's thread, for what happens behind its buttons.
class BuilderWindow : public ModelBuilder {
protected:
    HWND open(ModelDlg& dlg) {
        EXPECT_TRUE(dlg.create(0, 0, 0));
        return dlg.window();
    }
    void setText(HWND d, ULONG id, const char* text) { WinSetWindowText(item(d, id), text); }
};

TEST_F(BuilderWindow, ALineTheLibraryCannotHoldIsRefusedAtParse) {
    Equation model;
    ModelDlg dlg(model, 0);
    const HWND d = open(dlg);
    setText(d, DID_MB_NAME, "Long");
    // "equation:    " and 243 characters: one more than the library reader keeps of a line.
    const std::string function = "b1*x" + std::string(238, ' ') + "+";
    setText(d, DID_MB_FUNCTION, function.c_str());
    dialogtest::send(d, DID_MB_PARSE);
    EXPECT_FALSE(dlg.isParsed());
    EXPECT_NE(itemText(d, DID_MB_OUTPUT).find("Line too long for the model library (256"),
              std::string::npos);
    EXPECT_FALSE(itemEnabled(d, DID_OK));
    // One character less parses.
    setText(d, DID_MB_FUNCTION, function.substr(0, function.size() - 1).c_str());
    dialogtest::send(d, DID_MB_PARSE);
    EXPECT_TRUE(dlg.isParsed());
}

TEST_F(BuilderWindow, TheTestPlotShowsTheModelOverTheRangeInOneWindow) {
    Equation model;
    ModelDlg dlg(model, 0);
    const HWND d = open(dlg);
    setText(d, DID_MB_NAME, "Rise");
    setText(d, DID_MB_FUNCTION, "b1*(1-exp(-b2*x))");
    setText(d, DID_MB_INITS, "b1 = 500\nb2 = 0.5\n");
    setText(d, DID_MB_XSTART, "2");
    setText(d, DID_MB_XSTOP, "2");
    dialogtest::send(d, DID_MB_VIEW); // not parsed yet: nothing
    EXPECT_EQ(dlg.testWindow(), nullptr);
    EXPECT_TRUE(boxTexts().empty());
    dialogtest::send(d, DID_MB_PARSE);
    ASSERT_TRUE(dlg.isParsed());
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    dialogtest::send(d, DID_MB_VIEW);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{ModelDlg::BadRangeText});
    EXPECT_EQ(dlg.testWindow(), nullptr);

    setText(d, DID_MB_XSTART, "0");
    setText(d, DID_MB_XSTOP, "9.9");
    dialogtest::send(d, DID_MB_VIEW);
    DataWindow* first = dlg.testWindow();
    ASSERT_NE(first, nullptr);
    DataGraph* graph = first->dataGraph();
    ASSERT_EQ(graph->datasets().count(), 2);
    const XYBas* points = graph->datasets().dataset(0);
    const XYBas* curve = graph->datasets().dataset(1);
    EXPECT_EQ(points->count(), 100);
    EXPECT_EQ(points->flags, DF_OWNED);
    EXPECT_DOUBLE_EQ(points->x(99), 9.9);
    EXPECT_DOUBLE_EQ(curve->x(0), 0.0);
    EXPECT_DOUBLE_EQ(curve->y(10), 500 * (1 - std::exp(-0.5 * 1.0)));
    // The axes span the curve, not the flat points under it.
    EXPECT_NEAR(curve->yMax, 500 * (1 - std::exp(-0.5 * 9.9)), 1e-3);
    EXPECT_STREQ(graph->currentPlot->title->lineText(0).text(), "Rise");
    EXPECT_STREQ(first->title().text(), "Test Plot: Rise") << "the frame is named too";

    // Another range reuses the window.
    setText(d, DID_MB_XSTOP, "4.95");
    dialogtest::send(d, DID_MB_VIEW);
    EXPECT_EQ(dlg.testWindow(), first);
    EXPECT_DOUBLE_EQ(first->dataGraph()->datasets().dataset(0)->x(99), 4.95);

    // Closing it deletes it; the next View makes a new one.
    WinSendMsg(d, UM_DATAWINDOW_CLOSED, static_cast<PmWinBase*>(first), nullptr);
    EXPECT_EQ(dlg.testWindow(), nullptr);
    dialogtest::send(d, DID_MB_VIEW);
    EXPECT_NE(dlg.testWindow(), nullptr);
    WinDestroyWindow(d);
}

TEST_F(BuilderWindow, AModelTakenFromItsCallerFillsTheLists) {
    Equation model("Rise", "b1*(1-exp(-b2*x))");
    model.modelFlags |= Equation::ParseWithoutDataset;
    ASSERT_TRUE(model.parse(model.text.text(), nullptr));
    model.param(0)->value = 500;
    model.param(1)->value = 1.0 / 3;
    model.param(1)->rule = "xmax";
    ModelDlg dlg(model, 0);
    const HWND d = open(dlg);
    EXPECT_EQ(itemText(d, DID_MB_INITS), "b1 = 500.000\nb2 = 0.333\n");
    EXPECT_EQ(itemText(d, DID_MB_RULES), "b2 = xmax\n");
    EXPECT_EQ(itemText(d, DID_MB_CONSTRAINTS), "");
    EXPECT_TRUE(itemEnabled(d, DID_MB_VIEW));
    WinDestroyWindow(d);
}

} // namespace
