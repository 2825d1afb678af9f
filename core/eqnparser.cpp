/*
 * Reads one model block from a text stream into a new Equation, and writes a model back in the
 * same form: key: value lines (name, equation, ini, constrain, estimate) ending at an END line.
 * The constructor does all of the reading: it collects the lines, parses the equation text so that
 * its parameters exist, and only then applies the ini, constrain and estimate lines, which look
 * parameters up by name. A failed line stops the line loop. result then hands over the model, or
 * reports the error and returns null. The library helpers open the model library next to the
 * program and parse one block from its bytes.
 */
#include "core/eqnparser.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "foundation/savedfileopen.h"

namespace {

// Only spaces are removed; trimWhite also removes tabs.
std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string_view trimWhite(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Only ASCII letters change; this makes the line keys case-insensitive.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The standard decimal conversion of the number at the start of text (leading white space
// skipped; no number reads 0). False when the number is beyond the range of a double.
bool convertNumber(const char* text, double& out) {
    // strtod sets errno only on error, so it is cleared first; otherwise an earlier ERANGE would
    // read as an overflow.
    errno = 0;
    out = std::strtod(text, nullptr);
    // Underflow keeps its (tiny or zero) value: only an overflow loses the number.
    return !(errno == ERANGE && std::isinf(out));
}

// The shortest text that reads back as exactly this value.
template <class T>
std::string exactNumber(T value) {
    // to_chars without a format gives the shortest text that reads back as the same value; 64
    // characters hold that form for a float or a double.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

EqnParser::EqnParser(std::istream& input, std::ostream* errors) : input_(&input), errors_(errors) {
    // The whole block is read here, so the stream stands after the END line (or at its end) once
    // construction returns.
    readBlock();
}

EqnParser::~EqnParser() = default;

const char* EqnParser::errorMessage(int32_t code) {
    switch (code) {
    case NoError:
        return "No Error";
    case UnknownSymbol:
        return "Unknown symbol.";
    case BadIni:
        return "Unknown symbol in INI expression.";
    case UnknownConstraintType:
        return "Unknown constraint type.";
    case BadConstraint:
        return "Unknown symbol in CONSTRAIN expression.";
    case BadEstimate:
        return "Unknown symbol in ESTIMATE expression.";
    case NoName:
        return "Function name not assigned.";
    case NoEquation:
        return "Function equation not assigned.";
    case BadEquation:
        return "Error parsing model function.";
    default:
        return "Unknown error.";
    }
}

// Each call overwrites the code; a null offending text keeps any line stored by an earlier call.
void EqnParser::fail(int32_t code, const char* offending) {
    failed_ = 1;
    errorCode_ = code;
    if (offending) offendingLine_.assign(offending);
}

// Lines longer than MaxLine are cut to that length, and a CR before the newline is dropped, so CR
// LF files read the same as LF files.
bool EqnParser::readNextLine() {
    std::string text;
    if (!std::getline(*input_, text)) return false;
    if (!text.empty() && text.back() == '\r') text.pop_back(); // lines ended CR LF
    if (text.size() > static_cast<size_t>(MaxLine)) text.resize(MaxLine);
    line_.assign(text.c_str());
    return true;
}

void EqnParser::readBlock() {
    // An input that is at its end or in error leaves model_ empty and nothing failed, so result
    // returns null without any report.
    if (!input_->good() || input_->peek() == std::char_traits<char>::eof()) return;
    model_ = std::make_unique<Equation>();
    // The flag is set for this block's parse and cleared again at the end on every path past this
    // point.
    model_->modelFlags |= Equation::ParseWithoutDataset;

    bool ended = false;
    // The loop stops at END, at the first failed line or at the end of input; a repeated name or
    // equation line replaces the earlier one.
    while (!ended && !failed_ && readNextLine()) {
        switch (classifyLine()) {
        case NameLine:
            model_->name = line_;
            break;
        case EquationLine:
            model_->text = line_;
            break;
        case IniLine:
            iniLines_.add(line_.text());
            break;
        case ConstrainLine:
            constrainLines_.add(line_.text());
            break;
        case EstimateLine:
            estimateLines_.add(line_.text());
            break;
        case BadLine:
            fail(UnknownSymbol, line_.text());
            break;
        case EndLine:
            ended = true;
            break;
        default:
            break;
        }
    }

    // A missing name is reported ahead of a missing equation.
    if (model_->name.isEmpty())
        fail(NoName, nullptr);
    else if (model_->text.isEmpty())
        fail(NoEquation, nullptr);

    // The equation is parsed before any assignment, because findParam finds only the parameters
    // this parse created; assignments to other names are accepted and change nothing.
    if (!failed_) {
        const std::string text(model_->text.text());
        if (!model_->parse(text.c_str(), errors_)) fail(BadEquation, model_->errorText.text());
    }
    if (!failed_) {
        // Every value is applied; the last malformed one is the one reported.
        for (int i = 0; i < iniLines_.count(); ++i) applyIni(*iniLines_.strAt(i));
        for (int i = 0; i < constrainLines_.count(); ++i)
            applyConstraint(*constrainLines_.strAt(i));
        for (int i = 0; i < estimateLines_.count(); ++i) applyEstimate(*estimateLines_.strAt(i));
    }
    model_->modelFlags &= ~Equation::ParseWithoutDataset;
}

// Example: "  Ini:  a = 2 " gives IniLine and leaves line_ holding "a = 2". The key is the text
// before the first colon; a line with no colon, or one that starts with a colon, is END or bad.
int EqnParser::classifyLine() {
    const std::string stripped(trimBlanks(line_.text()));
    if (stripped.empty() || stripped[0] == ';') return Skip;
    const size_t colon = stripped.find(':');
    if (colon != std::string::npos && colon > 0) {
        std::string_view value(stripped);
        value.remove_prefix(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        value = trimBlanks(value);
        line_.assign(std::string(value).c_str());
        const std::string key = upper(std::string_view(stripped).substr(0, colon));
        if (key == "NAME") return NameLine;
        if (key == "EQUATION") return EquationLine;
        if (key == "INI") return IniLine;
        if (key == "CONSTRAIN") return ConstrainLine;
        if (key == "ESTIMATE") return EstimateLine;
        return BadLine;
    }
    return upper(stripped) == "END" ? EndLine : BadLine;
}

// The number is read by strtod, so "a = abc" sets a to 0 and is accepted; only an overflow such as
// "a = 1e400" fails.
bool EqnParser::applyIni(const Str& value) {
    const std::string_view text(value.text());
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return true; // not an assignment: ignored
    const std::string paramName(trimWhite(text.substr(0, equals)));
    double number = 0.0;
    if (!convertNumber(value.text() + equals + 1, number)) {
        fail(BadIni, value.text());
        return false;
    }
    if (EqnParam* p = model_->findParam(paramName.c_str())) p->value = number;
    return true;
}

bool EqnParser::applyConstraint(const Str& value) {
    struct Operator {
        const char* text;
        int type;
    };
    // Order matters: ">=" and "<=" are tried before ">" and "<", so "a >= 2" is not taken as ">"
    // with a limit of "= 2".
    static constexpr Operator operators[] = {
        {">=", EqnParam::AtLeast}, {"<=", EqnParam::AtMost},        {">", EqnParam::Greater},
        {"<", EqnParam::Less},     {"between ", EqnParam::Between}, {"outside", EqnParam::Outside}};
    const std::string_view text(value.text());
    size_t at = std::string_view::npos;
    const Operator* found = nullptr;
    for (const Operator& op : operators) {
        // The operator stands after at least one character (the parameter's name).
        at = text.size() > 1 ? text.find(op.text, 1) : std::string_view::npos;
        if (at != std::string_view::npos) {
            found = &op;
            break;
        }
    }
    if (!found) {
        fail(UnknownConstraintType, value.text());
        return false;
    }
    const std::string paramName(trimWhite(text.substr(0, at)));
    size_t limitStart = at + std::strlen(found->text);
    while (limitStart < text.size() && (text[limitStart] == ' ' || text[limitStart] == '\t'))
        ++limitStart;
    double limit1 = 0.0;
    double limit2 = 0.0;
    bool ok = convertNumber(value.text() + limitStart, limit1);
    switch (found->type) {
    case EqnParam::Between:
    case EqnParam::Outside: {
        // Limit 2 starts at the first blank after limit 1's start (or the first tab when there is
        // no blank); strtod skips that white space. Example: "k between 1 5" gives limits 1 and 5,
        // while "k between 1" fails.
        size_t second = text.find(' ', limitStart);
        if (second == std::string_view::npos) second = text.find('\t', limitStart);
        if (second == std::string_view::npos)
            ok = false;
        else
            ok = ok && convertNumber(value.text() + second, limit2);
        break;
    }
    // Example: a limit of 200 gives a step of 0.02, and a limit of 0 gives 0.0001.
    case EqnParam::Greater:
    case EqnParam::Less:
        // The step past the limit is not written: a ten-thousandth of the limit.
        limit2 = limit1 == 0.0 ? 0.0001 : std::fabs(limit1) / 10000.0;
        break;
    default:
        break;
    }
    if (!ok) {
        fail(BadConstraint, value.text());
        return false;
    }
    if (EqnParam* p = model_->findParam(paramName.c_str()))
        p->setConstraint(found->type, limit1, limit2);
    return true;
}

bool EqnParser::applyEstimate(const Str& value) {
    const std::string_view text(value.text());
    // The '=' is searched for from the second character, so a name must come before it; the rule
    // text is stored trimmed and is not checked here.
    const size_t equals = text.size() > 1 ? text.find('=', 1) : std::string_view::npos;
    if (equals == std::string_view::npos) {
        fail(BadEstimate, value.text());
        return false;
    }
    const std::string paramName(trimWhite(text.substr(0, equals)));
    const std::string rule(trimWhite(text.substr(equals + 1)));
    if (EqnParam* p = model_->findParam(paramName.c_str())) p->rule = rule.c_str();
    return true;
}

// On success, ownership passes to the caller and model_ is left empty, so a second call returns
// null. The report is written only to an error stream that is still good.
Equation* EqnParser::result() {
    if (!failed_) return model_.release();
    if (errors_ && errors_->good()) {
        *errors_ << "Error Parsing Equation: \n";
        *errors_ << "Error type: " << errorMessage(errorCode_) << '\n';
        if (!offendingLine_.isEmpty())
            *errors_ << "Error on line: " << offendingLine_.text() << '\n';
    }
    return nullptr;
}

Equation* parseModelBlock(std::istream& input) {
    EqnParser parser(input, nullptr);
    return parser.result();
}

// message changes only on failure, and then the model returned is null.
Equation* parseModelWithReport(std::istream& input, std::ostream* errors, Str& message) {
    EqnParser parser(input, errors);
    Equation* model = parser.result();
    if (parser.failed()) {
        std::string text = EqnParser::errorMessage(parser.errorCode());
        if (!parser.offendingLine().isEmpty())
            text += std::string(" on line ") + parser.offendingLine().text();
        message.assign(text.c_str());
    }
    return model;
}

// The library file name is appended to the program path's directory; a null path is treated as an
// empty one.
Str libraryFilePath(const char* programPath) {
    Str path = Str(programPath ? programPath : "").directory();
    path.append(LibraryFileName);
    return path;
}

// tooLarge is cleared unless the open refused the file as too large; an unreadable or unread file
// gives null.
Equation* loadLibraryModel(const char* programPath, std::string* tooLarge) {
    const Str path = libraryFilePath(programPath);
    // The marked bytes of a library left unfinished are no model; the Model Builder's list,
    // which reads the whole library, says why it cannot be finished.
    SavedFileOpen opened = openSavedFile(path.text(), ModelLibraryKind);
    if (tooLarge) *tooLarge = opened.tooLarge ? opened.refusal : std::string();
    if (!opened.readable || !opened.read) return nullptr;
    std::istringstream file(std::move(opened.bytes));
    return parseModelBlock(file);
}

// Keys are written in lower case, which classifyLine accepts. Every parameter gets an ini line, in
// exact shortest form, so values read back unchanged. Limit 2 of greater and less is not written,
// because reading derives it from limit 1.
void writeModelBlock(std::ostream& out, const Equation& model) {
    out << "name:    " << model.name.text() << '\n';
    out << "equation:    " << model.text.text() << '\n';
    for (int i = 0; i < model.paramCount(); ++i) {
        const EqnParam& p = *model.param(i);
        out << "ini:    " << p.name.text() << " = " << exactNumber(p.value) << '\n';
    }
    for (int i = 0; i < model.paramCount(); ++i) {
        const EqnParam& p = *model.param(i);
        if (!p.hasConstraint()) continue;
        // The constraint text's form (a blank before the second limit), with exact limits.
        out << "constrain:    " << p.name.text() << ' ' << constraintOperator(p.constraintType)
            << ' ' << exactNumber(p.limit1);
        if (p.constraintType == EqnParam::Between || p.constraintType == EqnParam::Outside)
            out << ' ' << exactNumber(p.limit2);
        out << '\n';
    }
    for (int i = 0; i < model.paramCount(); ++i) {
        const EqnParam& p = *model.param(i);
        if (!p.rule.isEmpty())
            out << "estimate:    " << p.name.text() << " = " << p.rule.text() << '\n';
    }
    out << "END\n";
}
