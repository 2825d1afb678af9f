#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

class ExprNode;
class Str;
class TopNode;

// The recursive-descent parser of the expression language. It knows numbers, + - * / ^, the
// brackets ( ) [ ] { }, the constants pi and e and the functions exp, sin, cos, sqrt, abs, log and
// rand; every other name goes to lookupSymbol, which subclasses extend. Syntax errors are thrown
// as int codes inside the parser and caught by parse, which keeps the code.
//
// Precedence, from loose to tight: + and - (left to right), * and / (left to right), ^ (right to
// left), one sign on a primary (-x^2 is (-x)^2), then numbers, names, functions of a primary
// (sin x^2 is (sin x)^2) and bracketed sums.
//
// An operand missing anywhere ("2+", "*2", "()", a lone "-") is a syntax error (code 6), as is
// input left over after a whole expression. Text of only blanks is an empty expression. Nesting
// deeper than 100 levels or more than 1000 nodes is refused with code 6 too, so that no input can
// exhaust the stack.
class Evaluator {
public:
    // Parse error codes.
    enum Error : int32_t {
        NoError = 0,
        EmptyExpression = 1,
        MisplacedDecimalPoint = 2,
        UnmatchedParenthesis = 3,
        UndefinedSymbol = 4,
        UnknownToken = 5,
        SyntaxError = 6,
    };
    enum TokenKind : uint8_t { Number = 0, Name = 1, Operator = 2, NoToken = 3 };

    Evaluator();
    // Copies the text, token, error code and trace settings; the copy has no cursor.
    Evaluator(const Evaluator& other);
    // Copies the text and the token.
    Evaluator& operator=(const Evaluator& other);
    virtual ~Evaluator();

    // The tree of text, owned by the caller, or null when it does not parse. The error code is
    // set by a failure, never cleared: use a fresh evaluator for each text.
    TopNode* parse(const char* text);

    int32_t errorCode() const { return errorCode_; }
    // out receives the text of the error code; false (out untouched) when the code is 0.
    bool errorText(Str& out) const;
    // code receives the error code, text as errorText.
    bool errorInfo(int& code, Str& text) const;
    // The text of the error code ("" for 0).
    std::string errorString() const;

    // Trace lines go to stream (not owned; null for none) when their level is not below the
    // trace level (1 by default; 2 also traces every token).
    void setTraceStream(std::ostream* stream) { trace_ = stream; }
    std::ostream* traceStream() const { return trace_; }
    void setTraceLevel(int level) { traceLevel_ = level; }
    void trace(const char* text, int level);
    void trace(const std::string& text, int level) { trace(text.c_str(), level); }

    // Writes "Evaluator error:  " and the error text to the console error stream and the trace;
    // nothing when the code is 0.
    virtual void reportError();
    // Binds a name to a new node in out (owned by the caller from then on); false when the name
    // is unknown. This one knows pi, e and the functions, whose argument is one primary.
    virtual bool lookupSymbol(const char* name, ExprNode*& out);

protected:
    // Reads the next token; false (the current token kept) at the end of the text. With the
    // push-back flag set, keeps the current token once instead.
    bool nextToken();
    // Whether a token is waiting to be consumed (false once the text is used up).
    bool haveToken() const { return haveToken_; }
    const std::string& token() const { return token_; }
    TokenKind tokenKind() const { return tokenKind_; }
    // Makes the next nextToken keep the current token (after a lookup parsed ahead).
    void setPushBack() { pushBack_ = true; }
    // The text not yet read by the tokenizer ("" before a parse).
    const char* rest() const;

    // The grammar, one level each; every one leaves the token after what it parsed current.
    std::unique_ptr<ExprNode> parseSum();
    std::unique_ptr<ExprNode> parseProduct();
    std::unique_ptr<ExprNode> parsePower();
    std::unique_ptr<ExprNode> parseUnary();
    // A number, a name, or a bracketed sum; null (nothing read) when an operator or the end of
    // the text stands where the operand should be.
    std::unique_ptr<ExprNode> parsePrimary();

    // Ends the parse with code; the error text takes the current token or the rest of the text.
    [[noreturn]] void fail(int32_t code);

private:
    // Counts the nesting of the recursive rules, so that absurdly deep input fails cleanly.
    class NestingGuard;
    bool isOperator(char c) const;
    double numberValue() const;
    void readNumber();
    void noteMissingOperand();
    void setError(int32_t code, std::string detail);
    void countNode();

    std::string text_;
    std::string token_;
    TokenKind tokenKind_ = NoToken;
    std::size_t cursor_ = 0;
    bool hasCursor_ = false;
    bool pushBack_ = false;
    bool haveToken_ = false;
    int32_t errorCode_ = NoError;
    std::ostream* trace_ = nullptr;
    int traceLevel_ = 1;
    std::string errorDetail_; // the token or the rest of the text named in the error text
    bool missingOperand_ = false;
    std::string missingOperandRest_;
    int nesting_ = 0;
    int nodes_ = 0;
};
