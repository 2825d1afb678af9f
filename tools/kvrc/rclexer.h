#pragma once

// Splits the text of one script or header into tokens: names, numbers (decimal, octal with a
// leading 0, hexadecimal with 0x; U and L suffixes), strings with C escapes, and punctuation.
// Comments (// and /* */) and line continuations (a backslash at the end of a line) are skipped.

#include <memory>
#include <string>
#include <vector>

#include "tools/kvrc/rctoken.h"

namespace kvrc {

class Lexer {
public:
    Lexer(std::string fileName, std::string text);

    Token next();
    // Gives the token next() answered last back; next() answers it again.
    void unget();
    // The raw text up to the end of the current line (without comments), trimmed.
    std::string restOfLine();
    // Skips to the next line that begins with '#' (in a part left out by #ifdef).
    void skipToDirective();
    // True when the next character is '(' with no space before it (a macro with parameters).
    bool nextCharIsParen() const { return pos_ < text_.size() && text_[pos_] == '('; }

    const std::string& fileName() const { return *fileName_; }

    // While set, text the script language has no use for (a '.', a floating-point number in a
    // header shared with C++) becomes a punctuation token, a fault only where it is used.
    bool lenient = false;
    int line() const { return line_; }

    // Open conditional sections of this file: whether each is being read.
    struct Condition {
        bool active;       // this branch is read
        bool parentActive; // the enclosing section is read
        bool seenElse;
        int line;
    };
    std::vector<Condition> conditions;

private:
    [[noreturn]] void fail(const std::string& message) const;
    void skipSpace();
    Token make(TokenKind kind, std::string text, int line);
    Token lexNumber(int line);
    Token lexString(int line);

    std::shared_ptr<const std::string> fileName_;
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
    int lastLine_ = 1; // of the last token, for the end of the file
    bool lineStart_ = true;
    struct Position {
        size_t pos;
        int line;
        bool lineStart;
    };
    Position beforeLast_{0, 1, true};
};

} // namespace kvrc
