/*
 * Checks the text format for models: NAME, EQUATION, INI, ESTIMATE and CONSTRAIN lines ending with
 * END. parseText runs parseModelWithReport on a string and captures both the full report and the
 * one-line message, and errorLines keeps the part of the report from the error heading on. Other
 * tests read several blocks in a row from one stream with parseModelBlock, and write a model with
 * writeModelBlock and parse it back. The last test loads the first model of a library file named
 * after the program path plus ".eqns".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/eqnparam.h"
#include "core/eqnparser.h"
#include "core/equation.h"

namespace {

// Parses one block of text; report receives the error report, message the one-line message.
struct Parsed {
    // This is null when the block failed to parse.
    std::unique_ptr<Equation> model;
    std::string report;
    std::string message;
};

Parsed parseText(const std::string& text) {
    std::istringstream in(text);
    std::ostringstream report;
    Str message("");
    Parsed result;
    // The parser returns a new model, or null, which the unique_ptr takes over.
    result.model.reset(parseModelWithReport(in, &report, message));
    result.report = report.str();
    result.message = message.text();
    return result;
}

// The report's lines after the parse trace.
std::vector<std::string> errorLines(const std::string& report) {
    std::vector<std::string> lines;
    // This is called only for failed parses, whose report holds the heading. If find returned
    // npos, substr would throw std::out_of_range.
    std::istringstream in(report.substr(report.find("Error Parsing Equation")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// m gets 1 from its INI line, while b has none and keeps 0. The parser leaves ParseWithoutDataset
// off the finished model even though no dataset was attached.
TEST(EqnParser, LinearBlockReadsAsTheBuiltinModel) {
    const Parsed p = parseText("NAME: Linear Regression\nEQUATION: m*x + b\nINI: m = 1\n"
                               "ESTIMATE: m = slope0\nESTIMATE: b = intercept0\nEND\n");
    ASSERT_NE(p.model, nullptr) << p.report;
    std::unique_ptr<Equation> builtin(builtinLinearModel());
    EXPECT_TRUE(p.model->sameAs(*builtin));
    EXPECT_EQ(p.model->findParam("m")->value, 1.0);
    EXPECT_EQ(p.model->findParam("b")->value, 0.0);
    EXPECT_STREQ(p.model->findParam("m")->rule.text(), "slope0");
    EXPECT_STREQ(p.model->findParam("b")->rule.text(), "intercept0");
    EXPECT_EQ(p.model->modelFlags & Equation::ParseWithoutDataset, 0u);
    EXPECT_NE(p.report.find("Testing parsed model Linear Regression."), std::string::npos);
}

// Keywords match in any case, values are trimmed of spaces, tabs and a trailing CR, and blank
// lines and lines starting with ';' are skipped. Reading stops at END, so the following NAME does
// not rename the model.
TEST(EqnParser, KeywordSpellingsAndComments) {
    const Parsed p = parseText("; a comment\n\n   name:    Decay  \r\nEquation:\t\tA*exp(-k*x)\n"
                               "  ini:    k = 0.5\nend\nNAME: next\n");
    ASSERT_NE(p.model, nullptr) << p.report;
    EXPECT_STREQ(p.model->name.text(), "Decay");
    EXPECT_STREQ(p.model->text.text(), "A*exp(-k*x)");
    EXPECT_EQ(p.model->findParam("k")->value, 0.5);
}

// Code 1 covers lines that are not a keyword followed by a colon. "INI :" with a space before the
// colon is one such line, and for an unknown keyword only the text after the colon is shown. Code
// 7 means there is no equation. Code 8 shows the equation's own error text instead of a line. Code
// 2 is an INI value past double range, code 3 a CONSTRAIN with no known operator, code 4 a missing
// or overflowing limit, and code 5 an ESTIMATE with no "=" or no name.
TEST(EqnParser, FailedBlocksReportTheirLine) {
    struct Case {
        const char* text;
        int32_t code;
        const char* offending;
    };
    const Case cases[] = {
        {"NAME: n\nEQUATION: k*x\nINI : k = 1\nEND\n", 1, "k = 1"},
        {"NAME: n\nEQUATION: k*x\nsomething\nEND\n", 1, "something"},
        {"NAME: n\nEQUATION: k*x\nFOO: bar\nEND\n", 1, "bar"},
        {"EQUATION: k*x\nEND\n", 6, ""},
        {"EQUATION: k*x\nwrong\nEND\n", 6, "wrong"}, // no name replaces the code, not the line
        {"NAME: n\nEND\n", 7, ""},
        {"NAME: n\nEQUATION: k*3\nEND\n", 8, "No reference to x."},
        {"NAME: n\nEQUATION: k*(x\nEND\n", 8, "unmatched parenthesis"},
        {"NAME: n\nEQUATION: k*x\nINI: k = 1e999\nEND\n", 2, "k = 1e999"},
        {"NAME: n\nEQUATION: k*x\nCONSTRAIN: k = 3\nEND\n", 3, "k = 3"},
        {"NAME: n\nEQUATION: k*x\nCONSTRAIN: k between 1\nEND\n", 4, "k between 1"},
        {"NAME: n\nEQUATION: k*x\nCONSTRAIN: k > 1e999\nEND\n", 4, "k > 1e999"},
        {"NAME: n\nEQUATION: k*x\nESTIMATE: k slope0\nEND\n", 5, "k slope0"},
        {"NAME: n\nEQUATION: k*x\nESTIMATE: =slope0\nEND\n", 5, "=slope0"},
        // Every value is applied; the last malformed one is reported.
        {"NAME: n\nEQUATION: k*x\nINI: k = 1e999\nESTIMATE: k\nEND\n", 5, "k"},
    };
    for (const Case& c : cases) {
        const Parsed p = parseText(c.text);
        EXPECT_EQ(p.model, nullptr) << c.text;
        // The report always has the heading and the error type, and adds the offending line only
        // when there is one. The message joins the same text on a single line.
        std::vector<std::string> expected = {"Error Parsing Equation: ",
                                             std::string("Error type: ") +
                                                 EqnParser::errorMessage(c.code)};
        std::string message = EqnParser::errorMessage(c.code);
        if (*c.offending) {
            expected.push_back(std::string("Error on line: ") + c.offending);
            message += std::string(" on line ") + c.offending;
        }
        EXPECT_EQ(errorLines(p.report), expected) << c.text;
        EXPECT_EQ(p.message, message) << c.text;
    }
}

// ">" and "<" store a step in limit2 that is a ten-thousandth of the limit's size, with 0.0001 for
// a zero limit. For example, -50 gives 0.005 and 0.5 gives 0.00005. The product rounds in float,
// so the check uses FLOAT_EQ. Runs of spaces or tabs between the limits are accepted, so the
// display text reads back.
TEST(EqnParser, ConstraintForms) {
    struct Case {
        const char* line;
        int type;
        float limit1, limit2;
    };
    const Case cases[] = {
        {"k >= 2", EqnParam::AtLeast, 2, 0},
        {"k <= -2", EqnParam::AtMost, -2, 0},
        {"k > 0", EqnParam::Greater, 0, 0.0001f},
        {"k > -50", EqnParam::Greater, -50, 0.005f},
        {"k < 3", EqnParam::Less, 3, 0.0003f},
        {"k between 1 5", EqnParam::Between, 1, 5},
        {"k between  1.000 5.000", EqnParam::Between, 1, 5},
        {"k outside 0\t2", EqnParam::Outside, 0, 2},
        {"k > 0.500", EqnParam::Greater, 0.5f, 0.00005f},
    };
    for (const Case& c : cases) {
        const Parsed p =
            parseText(std::string("NAME: n\nEQUATION: k*x\nCONSTRAIN: ") + c.line + "\nEND\n");
        ASSERT_NE(p.model, nullptr) << c.line << p.report;
        const EqnParam& k = *p.model->findParam("k");
        EXPECT_EQ(k.constraintType, c.type) << c.line;
        EXPECT_EQ(k.limit1, c.limit1) << c.line;
        EXPECT_FLOAT_EQ(k.limit2, c.limit2) << c.line;
    }
}

// Each run first sets k to -9, so any case that leaves k alone shows -9. Text that is not a number
// sets the value to 0.
TEST(EqnParser, IniValues) {
    struct Case {
        const char* line;
        double value;
    };
    const Case cases[] = {
        {"k = 2.5", 2.5},       {"k = abc", 0.0},
        {"k=-1e-300", -1e-300}, {"K = 7", -9.0}, // names are exact here
        {"z = 7", -9.0},                         // not a parameter: nothing
        {"k 7", -9.0},                           // no "=": ignored
    };
    for (const Case& c : cases) {
        const Parsed p = parseText(std::string("NAME: n\nEQUATION: k*x\nINI: k = -9\nINI: ") +
                                   c.line + "\nEND\n");
        ASSERT_NE(p.model, nullptr) << c.line << p.report;
        EXPECT_EQ(p.model->findParam("k")->value, c.value) << c.line;
    }
}

TEST(EqnParser, BlocksOfAWholeFile) {
    const std::string library = "NAME: first\nEQUATION: a*x\nEND\n"
                                "NAME: broken\nEQUATION: b*x\nnonsense\nEND\n"
                                "NAME: second\nEQUATION: c*x\nNAME: third\nEQUATION: d*x + e\n"
                                "; trailing comment\n";
    std::istringstream in(library);
    std::vector<std::string> names;
    int blocks = 0;
    // Each call consumes one block, successful or not, so the loop ends only at end of input.
    while (in.good() && in.peek() != std::char_traits<char>::eof()) {
        std::unique_ptr<Equation> model(parseModelBlock(in));
        ++blocks;
        if (model) names.emplace_back(model->name.text());
    }
    // The unknown line stops the broken block; its END starts a block without a name. Two
    // blocks without END between them read as one, the later NAME and EQUATION winning.
    EXPECT_EQ(names, (std::vector<std::string>{"first", "third"}));
    // The four blocks are first, broken, the nameless block that starts at broken's END, and
    // second merged with third.
    EXPECT_EQ(blocks, 4);
    std::istringstream empty("");
    // An empty stream gives no model.
    EXPECT_EQ(parseModelBlock(empty), nullptr);

    std::istringstream trailing("NAME: a\nEQUATION: a*x\nEND\n; comment\n");
    std::unique_ptr<Equation> first(parseModelBlock(trailing));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(parseModelBlock(trailing), nullptr); // the comment is a block without name
}

// A line is cut to MaxLine characters, and the six characters of "NAME: " leave MaxLine - 6 for
// the name.
TEST(EqnParser, LongLinesAreCut) {
    const std::string longName(300, 'n');
    const Parsed p = parseText("NAME: " + longName + "\nEQUATION: a*x\nEND\n");
    ASSERT_NE(p.model, nullptr);
    EXPECT_EQ(p.model->name.length(), EqnParser::MaxLine - 6);
}

// The values are chosen to test the written digits: a small exponent, a negative number with many
// digits, and the smallest denormal double. They must survive writing and reading exactly. The
// flag lets parse run without a dataset and is then cleared.
TEST(EqnParser, WrittenBlocksReadBackUnchanged) {
    Equation model("Slow decay", "");
    model.modelFlags |= Equation::ParseWithoutDataset;
    ASSERT_TRUE(model.parse("A*exp(-k*x) + c + d", nullptr));
    model.modelFlags = 0;
    model.findParam("A")->value = 1.234e-5;
    model.findParam("k")->value = -98765.4321;
    model.findParam("c")->value = 0.1;
    model.findParam("d")->value = std::numeric_limits<double>::denorm_min();
    model.findParam("k")->setConstraint(EqnParam::Greater, 1.5e-7, 1.5e-11);
    model.findParam("c")->setConstraint(EqnParam::Between, 0.123456789, 2.0);
    model.findParam("d")->setConstraint(EqnParam::AtMost, -3.25, 0);
    model.findParam("A")->rule = "y0 - y3";

    std::ostringstream out;
    writeModelBlock(out, model);
    EXPECT_NE(out.str().find("name:    Slow decay\nequation:    A*exp(-k*x) + c + d\n"),
              std::string::npos);
    // The written form uses lowercase keywords followed by four spaces. Numbers are written in
    // exponent form where needed, as 1.234e-05 shows.
    EXPECT_NE(out.str().find("ini:    A = 1.234e-05\n"), std::string::npos);
    EXPECT_NE(out.str().find("estimate:    A = y0 - y3\nEND\n"), std::string::npos);

    const Parsed back = parseText(out.str());
    ASSERT_NE(back.model, nullptr) << out.str() << back.report;
    EXPECT_TRUE(back.model->sameAs(model));
    for (int i = 0; i < model.paramCount(); ++i) {
        const EqnParam& a = *model.param(i);
        const EqnParam& b = *back.model->param(i);
        EXPECT_EQ(b.value, a.value) << a.name.text();
        EXPECT_EQ(b.constraintType, a.constraintType) << a.name.text();
        EXPECT_EQ(b.limit1, a.limit1) << a.name.text();
        // limit2 is checked only for Between. For ">" it is recomputed from limit1 on reading, and
        // AtMost has none.
        if (a.constraintType == EqnParam::Between) {
            EXPECT_EQ(b.limit2, a.limit2);
        }
        EXPECT_STREQ(b.rule.text(), a.rule.text());
    }
    // The step past a ">" limit is not part of the format: a ten-thousandth of the limit.
    EXPECT_FLOAT_EQ(back.model->findParam("k")->limit2, 1.5e-11f);

    // The display form of a constraint reads back too.
    const Parsed shown =
        parseText("NAME: n\nEQUATION: c*x\nCONSTRAIN: " +
                  std::string(model.findParam("c")->constraintText().text()) + "\nEND\n");
    ASSERT_NE(shown.model, nullptr);
    EXPECT_EQ(shown.model->findParam("c")->limit2, 2.0f);
}

// The directory name includes the process id, so test runs in parallel do not share a library
// file.
TEST(EqnParser, LibraryBesideTheProgram) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kalvor_eqns_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string program = (dir / "kalvor").string();
    // The library path is the program path with ".eqns" appended.
    EXPECT_STREQ(libraryFilePath(program.c_str()).text(), (dir / "kalvor.eqns").string().c_str());
    // Without the file there is no model.
    EXPECT_EQ(loadLibraryModel(program.c_str()), nullptr);

    // The temporary stream is closed at the end of this statement, so the file is complete before
    // loadLibraryModel opens it. Only the first block, Rise, is returned, with its INI value
    // applied.
    std::ofstream(dir / "kalvor.eqns") << "; models\nNAME: Rise\nEQUATION: A*(1 - exp(-k*x)) + 0\n"
                                          "INI: k = 2\nEND\nNAME: Other\nEQUATION: x\nEND\n";
    std::unique_ptr<Equation> model(loadLibraryModel(program.c_str()));
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->name.text(), "Rise");
    EXPECT_EQ(model->findParam("k")->value, 2.0);

    // Opening the file again truncates it, so its only block is one with no reference to x, which
    // fails, and no model is returned.
    std::ofstream(dir / "kalvor.eqns") << "NAME: Bad\nEQUATION: 3\nEND\n";
    EXPECT_EQ(loadLibraryModel(program.c_str()), nullptr);
    std::filesystem::remove_all(dir);
}

} // namespace
