/*
 * Parses expression text into ExprNode trees with a tokenizer over the stored text and one method
 * per grammar level, from parseSum down to parsePrimary. Each level leaves the token after what it
 * read current for the level above. Errors are thrown as int32_t codes by fail (or directly for an
 * unknown name) and caught only in parse, which drops the partial tree. NestingGuard and countNode
 * bound recursion depth and tree size. Each parse resets the cursor, nesting and node counts, but
 * the error code is only ever overwritten.
 */
#include "core/evaluator.h"

#include <charconv>
#include <cstring>
#include <iostream>
#include <numbers>
#include <ostream>

#include "core/exprmath.h"
#include "core/exprnode.h"
#include "foundation/str.h"

namespace {

// Deeper nesting, or more nodes, than any real formula: refused rather than risking the stack.
constexpr int maxNesting = 100;
constexpr int maxNodes = 1000;

// Only space and tab separate tokens; any other control character is an unknown token.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLatinLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

struct Function {
    const char* name;
    int code;
};
// Matched by exact, case-sensitive comparison, so "Sin" is an undefined symbol.
constexpr Function functions[] = {{"exp", FnExp}, {"sin", FnSin}, {"cos", FnCos},  {"sqrt", FnSqrt},
                                  {"abs", FnAbs}, {"log", FnLog}, {"rand", FnRand}};

} // namespace

// A fail thrown from the constructor skips the destructor and leaves the count raised; parse
// resets nesting_ to 0 before every parse.
class Evaluator::NestingGuard {
public:
    explicit NestingGuard(Evaluator& evaluator) : evaluator_(evaluator) {
        if (++evaluator_.nesting_ > maxNesting) evaluator_.fail(SyntaxError);
    }
    ~NestingGuard() { --evaluator_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    Evaluator& evaluator_;
};

Evaluator::Evaluator() = default;

Evaluator::Evaluator(const Evaluator& other)
    : text_(other.text_), token_(other.token_), tokenKind_(other.tokenKind_),
      errorCode_(other.errorCode_), trace_(other.trace_), traceLevel_(other.traceLevel_),
      errorDetail_(other.errorDetail_) {}

// The error code, error detail, trace stream and trace level of this evaluator are kept.
Evaluator& Evaluator::operator=(const Evaluator& other) {
    if (this != &other) {
        text_ = other.text_;
        token_ = other.token_;
        tokenKind_ = other.tokenKind_;
    }
    return *this;
}

Evaluator::~Evaluator() = default;

const char* Evaluator::rest() const {
    return hasCursor_ ? text_.c_str() + cursor_ : "";
}

void Evaluator::setError(int32_t code, std::string detail) {
    errorCode_ = code;
    errorDetail_ = std::move(detail);
}

// For an undefined symbol the detail is the name; for every other code it is the unread text, so
// "2*)" reports the empty rest after ")".
void Evaluator::fail(int32_t code) {
    setError(code, code == UndefinedSymbol ? token_ : std::string(rest()));
    throw code;
}

bool Evaluator::isOperator(char c) const {
    return haveToken_ && tokenKind_ == Operator && token_.size() == 1 && token_[0] == c;
}

void Evaluator::trace(const char* text, int level) {
    if (trace_ && trace_->good() && level >= traceLevel_) *trace_ << text << '\n';
}

// Blanks are skipped with a local index, so cursor_ moves only when a new token is actually read.
bool Evaluator::nextToken() {
    std::size_t at = cursor_;
    while (hasCursor_ && at < text_.size() && isBlank(text_[at])) ++at;
    // Trailing blanks end the input like its end does.
    if (!hasCursor_ || at >= text_.size()) {
        haveToken_ = false;
        return false;
    }
    if (pushBack_) {
        pushBack_ = false;
        return true;
    }
    token_.clear();
    tokenKind_ = NoToken;
    cursor_ = at;
    const char c = text_[cursor_];
    if (std::strchr("+-*/^()[]{}", c)) {
        token_ = c;
        tokenKind_ = Operator;
        ++cursor_;
    } else if (isDigit(c) || c == '.') {
        readNumber();
    } else if (isLatinLetter(c)) {
        // A name starts with a letter and may then take digits, so "x2" is one name. "2x" reads as
        // the number 2 and then the name x, which parse refuses as leftover input.
        while (cursor_ < text_.size() && (isLatinLetter(text_[cursor_]) || isDigit(text_[cursor_])))
            token_ += text_[cursor_++];
        tokenKind_ = Name;
    } else {
        fail(UnknownToken);
    }
    haveToken_ = true;
    if (traceLevel_ == 2) trace("New token: " + token_, 2);
    return true;
}

// Digits with one decimal point and an exponent letter that may take a sign.
void Evaluator::readNumber() {
    // "1.5e-3" is one token. "1.2.3" fails with MisplacedDecimalPoint and "1e5.0" with
    // SyntaxError. A sign is taken only right after the exponent letter, so "1-2" stops before
    // "-".
    bool point = false;
    bool exponent = false;
    while (cursor_ < text_.size()) {
        const char c = text_[cursor_];
        if (c == '.') {
            if (exponent) fail(SyntaxError);
            if (point) fail(MisplacedDecimalPoint);
            point = true;
        } else if (c == 'e' || c == 'E') {
            if (exponent) fail(SyntaxError);
            exponent = true;
        } else if ((c == '+' || c == '-') && !token_.empty() &&
                   (token_.back() == 'e' || token_.back() == 'E')) {
        } else if (!isDigit(c)) {
            break;
        }
        token_ += c;
        ++cursor_;
    }
    tokenKind_ = Number;
}

// The decimal value of the number token; the leading number when it ends in an exponent letter.
double Evaluator::numberValue() const {
    double value = 0.0;
    const char* first = token_.data();
    const char* last = first + token_.size();
    // from_chars reads the longest valid prefix: "1e" and "1e+" give 1. A lone "." is no number,
    // so value stays 0.0.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) {
        // from_chars leaves the value alone; give what the usual conversion gives.
        const bool tiny =
            token_.find("e-") != std::string::npos || token_.find("E-") != std::string::npos;
        // "1e-400" gives 0.0 and "1e400" gives HUGE_VAL.
        value = tiny ? 0.0 : HUGE_VAL;
    }
    (void)end;
    return value;
}

// Only the first missing operand is recorded, so the error names the earliest place.
void Evaluator::noteMissingOperand() {
    if (missingOperand_) return;
    missingOperand_ = true;
    missingOperandRest_ = rest();
}

TopNode* Evaluator::parse(const char* text) {
    text_ = text ? text : "";
    token_.clear();
    tokenKind_ = NoToken;
    pushBack_ = false;
    haveToken_ = false;
    hasCursor_ = false;
    cursor_ = 0;
    missingOperand_ = false;
    nesting_ = 0;
    nodes_ = 0;

    std::unique_ptr<ExprNode> tree;
    // A null or blank-only text is an empty expression and never reaches the tokenizer.
    if (text_.find_first_not_of(" \t") == std::string::npos) {
        setError(EmptyExpression, {});
    } else {
        hasCursor_ = true;
        try {
            // Primes the first token, which every grammar level expects to be current.
            nextToken();
            tree = parseSum();
            if (haveToken_) fail(SyntaxError); // input left over after a whole expression
            if (missingOperand_) {
                // An operand missing where no binary operator stood before it ("*2", "()",
                // "-"): as much an error as a missing right operand.
                setError(SyntaxError, missingOperandRest_);
                tree.reset();
            }
        } catch (int32_t code) {
            // As the throw unwinds, each rule's unique_ptr frees its partial subtree, so nothing
            // leaks.
            errorCode_ = code;
            tree.reset();
        }
    }
    if (errorCode_ != NoError && trace_ && trace_->good() && traceLevel_ >= 1)
        *trace_ << "Error: " << errorString() << '\n';
    return tree ? new TopNode(tree.release()) : nullptr;
}

void Evaluator::countNode() {
    if (++nodes_ > maxNodes) fail(SyntaxError);
}

// Left to right: "8-3-2" builds (8-3)-2 = 3. A null left operand is not checked here. parseUnary
// has already noted it, and parse discards the tree afterwards.
std::unique_ptr<ExprNode> Evaluator::parseSum() {
    std::unique_ptr<ExprNode> left = parseProduct();
    while (isOperator('+') || isOperator('-')) {
        const int op = isOperator('+') ? OpAdd : OpSubtract;
        nextToken();
        std::unique_ptr<ExprNode> right = parseProduct();
        if (!right) fail(SyntaxError);
        countNode();
        left = std::make_unique<BinOpNode>(op, left.release(), right.release());
    }
    return left;
}

// "8/4/2" builds (8/4)/2 = 1.
std::unique_ptr<ExprNode> Evaluator::parseProduct() {
    std::unique_ptr<ExprNode> left = parsePower();
    while (isOperator('*') || isOperator('/')) {
        const int op = isOperator('*') ? OpMultiply : OpDivide;
        nextToken();
        std::unique_ptr<ExprNode> right = parsePower();
        if (!right) fail(SyntaxError);
        countNode();
        left = std::make_unique<BinOpNode>(op, left.release(), right.release());
    }
    return left;
}

// Right-associative by recursion: "2^3^2" is 2^(3^2) = 512. The exponent goes through parseUnary,
// so "2^-1" parses. Each bracket level costs two guard counts here and in parsePrimary, so a plain
// number fits inside at most 49 nested brackets.
std::unique_ptr<ExprNode> Evaluator::parsePower() {
    NestingGuard guard(*this);
    std::unique_ptr<ExprNode> base = parseUnary();
    if (isOperator('^')) {
        nextToken();
        std::unique_ptr<ExprNode> exponent = parsePower();
        if (!exponent) fail(SyntaxError);
        countNode();
        base = std::make_unique<BinOpNode>(OpPower, base.release(), exponent.release());
    }
    return base;
}

// Only one sign is read. In "--x", the second "-" reaches parsePrimary as an operator, gives null,
// and becomes a missing operand.
std::unique_ptr<ExprNode> Evaluator::parseUnary() {
    const bool sign = isOperator('+') || isOperator('-');
    const bool negate = isOperator('-');
    if (sign) nextToken();
    std::unique_ptr<ExprNode> operand = parsePrimary();
    if (!operand) noteMissingOperand();
    if (negate) {
        countNode();
        operand = std::make_unique<UnOpNode>(FnNegate, operand.release());
    }
    return operand;
}

// The guard here also counts function arguments, since lookupSymbol calls back into parsePrimary.
std::unique_ptr<ExprNode> Evaluator::parsePrimary() {
    NestingGuard guard(*this);
    if (!haveToken_) return nullptr;
    std::unique_ptr<ExprNode> node;
    switch (tokenKind_) {
    case Number:
        countNode();
        node = std::make_unique<ValueNode>(numberValue());
        trace("Constant value assigned to token " + token_ + ".", 1);
        break;
    case Name: {
        countNode();
        const std::string name = token_; // the lookup may read on
        ExprNode* found = nullptr;
        const bool known = lookupSymbol(name.c_str(), found);
        node.reset(found);
        if (!known) {
            node.reset();
            trace("Bad symbol: " + name, 1);
            setError(UndefinedSymbol, name);
            // Throws directly rather than through fail because the lookup may have moved token_
            // past the name, and the detail must be the name itself.
            throw int32_t{UndefinedSymbol};
        }
        break;
    }
    case Operator: {
        const char open = token_[0];
        const char* close = open == '(' ? ")" : open == '[' ? "]" : open == '{' ? "}" : nullptr;
        if (!close) return nullptr; // an operator where an operand should be: nothing read
        nextToken();
        node = parseSum();
        // The closing bracket must match the opening one: "(x]" and "(x" at the end of the text
        // both fail with UnmatchedParenthesis.
        if (!isOperator(*close)) fail(UnmatchedParenthesis);
        break;
    }
    case NoToken:
        return nullptr;
    }
    // Steps past the primary's last token: the number, the name, or the closing bracket.
    nextToken();
    return node;
}

// Case-sensitive, like the function table. "sin" at the end of the text, or followed by an
// operator as in "sin +x", gives false, so the parse fails with UndefinedSymbol (code 4), not a
// syntax error.
bool Evaluator::lookupSymbol(const char* name, ExprNode*& out) {
    if (std::strcmp(name, "pi") == 0 || std::strcmp(name, "e") == 0) {
        out = new ValueNode(name[0] == 'p' ? std::numbers::pi : std::numbers::e);
        trace(std::string("Symbol assigned to token ") + name, 1);
        return true;
    }
    for (const Function& function : functions) {
        if (std::strcmp(name, function.name) != 0) continue;
        // The argument is the primary that follows; at the end of the text there is none.
        if (!nextToken()) return false;
        std::unique_ptr<ExprNode> argument = parsePrimary();
        if (!argument) return false;
        out = new UnOpNode(function.code, argument.release());
        setPushBack(); // parsePrimary already read the token after the argument
        trace(std::string("Symbol assigned to token ") + name, 1);
        return true;
    }
    return false;
}

std::string Evaluator::errorString() const {
    switch (errorCode_) {
    case NoError:
        return {};
    case EmptyExpression:
        return "empty expression";
    case MisplacedDecimalPoint:
        return "misplaced decimal point";
    case UnmatchedParenthesis:
        return "unmatched parenthesis";
    case UndefinedSymbol:
        return "undefined symbol:  " + errorDetail_;
    case UnknownToken:
        return "unknown token";
    case SyntaxError:
        return "syntax error before subexpression " + errorDetail_ + ".";
    default:
        return "unknown error";
    }
}

bool Evaluator::errorText(Str& out) const {
    if (errorCode_ == NoError) return false;
    out.assign(errorString().c_str());
    return true;
}

bool Evaluator::errorInfo(int& code, Str& text) const {
    code = errorCode_;
    return errorText(text);
}

// Console error output is unconditional; the trace line appears only when the trace level is 1 or
// lower.
void Evaluator::reportError() {
    if (errorCode_ == NoError) return;
    const std::string line = "Evaluator error:  " + errorString();
    std::cerr << line << '\n';
    trace(line, 1);
}
