#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "foundation/savedfileopen.h"
#include "foundation/str.h"
#include "foundation/stringcol.h"

class Equation;

// Reads one block of the model library ("kalvor.eqns") into a model.
//
// The file is plain text. Every line is stripped of leading and trailing blanks; empty lines and
// lines that begin with ";" are comments. A keyword line is KEY:value, KEY (any letter case) one of
// NAME, EQUATION (the model's name and text; a later line replaces an earlier one), INI
// ("p = number"), CONSTRAIN ("p op limit [limit2]", op one of >= <= > < "between " outside) and
// ESTIMATE ("p = rule"); a line END closes the block (the last block of a file may end at the end
// of the file instead). The equation is validated without a dataset; then the INI, CONSTRAIN and
// ESTIMATE lines are applied in that order to the parameters the equation names (exact names;
// other names are ignored).
//
// A parser reads exactly one block, in its constructor, and leaves the input after that block's
// END (or after the line that stopped it), so successive parsers read successive blocks.
class EqnParser {
public:
    enum Error : int32_t {
        NoError = 0,
        UnknownSymbol = 1,
        BadIni = 2,
        UnknownConstraintType = 3,
        BadConstraint = 4,
        BadEstimate = 5,
        NoName = 6,
        NoEquation = 7,
        BadEquation = 8,
    };
    // Kinds of line answered by classifyLine.
    enum LineKind : int {
        Skip = 0,
        NameLine = 1,
        EquationLine = 2,
        IniLine = 3,
        ConstrainLine = 4,
        EstimateLine = 5,
        BadLine = 99,
        EndLine = 100,
    };
    // The longest line read; the rest of a longer line is dropped.
    static constexpr int MaxLine = 255;

    // Reads one block from input. errors (not owned; may be null) receives the parse trace and,
    // from result, the error report.
    EqnParser(std::istream& input, std::ostream* errors);
    EqnParser(const EqnParser&) = delete;
    EqnParser& operator=(const EqnParser&) = delete;
    ~EqnParser();

    // Classifies the line in the buffer; for a keyword line (known or not) the buffer then holds
    // its value.
    int classifyLine();
    // Apply one kept INI, CONSTRAIN or ESTIMATE value to the model; a malformed value records
    // the error (code, offending line) and answers false.
    bool applyIni(const Str& value);
    bool applyConstraint(const Str& value);
    bool applyEstimate(const Str& value);

    // The model, handed to the caller; null at the end of the input or after a failure, which is
    // then reported to the error stream in three lines ("Error Parsing Equation: ", "Error type: "
    // and the message, "Error on line: " and the offending line when there is one).
    Equation* result();

    bool failed() const { return failed_ != 0; }
    int32_t errorCode() const { return errorCode_; }
    const Str& offendingLine() const { return offendingLine_; }
    // The message of an error code ("No Error" for 0).
    static const char* errorMessage(int32_t code);
    // The line buffer (after classifyLine: the value of a keyword line).
    Str& line() { return line_; }

private:
    void readBlock();
    bool readNextLine();
    void fail(int32_t code, const char* offending);

    std::istream* input_;
    std::ostream* errors_;
    std::unique_ptr<Equation> model_;
    Stringcol iniLines_{3, 3};
    Stringcol constrainLines_{2, 2};
    Stringcol estimateLines_{4, 4};
    uint8_t failed_ = 0;
    int32_t errorCode_ = NoError;
    Str line_{"", MaxLine + 1};
    Str offendingLine_{""};
};

// One block through a parser without error stream: the model, or null at the end of the input
// or after a failure. The caller owns the model.
Equation* parseModelBlock(std::istream& input);
// One block through a parser with the given error stream. After a failure message receives the
// error's message and, when there is an offending line, " on line " and that line.
Equation* parseModelWithReport(std::istream& input, std::ostream* errors, Str& message);
// The model library's file name, kept beside the program.
constexpr const char* LibraryFileName = "kalvor.eqns";
// What the readers of the model library read at most: a library of a thousand models is some
// hundred kilobytes; a larger file is refused as no library.
constexpr SavedFileKind ModelLibraryKind{std::size_t{64} << 20, "a model library"};
// The path of the model library beside the program: its directory and LibraryFileName.
Str libraryFilePath(const char* programPath);
// The first model of the library beside the program; null when the file is missing, unreadable
// or its first block fails, or when a save cut short left it unfinished and it cannot be finished
// (openSavedFile finishes it first), or when it is too large to be a library. tooLarge (when
// given) gets the refusal of a file too large to be one, naming it, and is emptied otherwise.
Equation* loadLibraryModel(const char* programPath, std::string* tooLarge = nullptr);

// Writes the model as a library block: name, equation, one ini line per parameter, a constrain
// line per constrained parameter and an estimate line per rule, then END. Numbers are written
// in their shortest exact form, so that the block reads back to the same values.
void writeModelBlock(std::ostream& out, const Equation& model);
