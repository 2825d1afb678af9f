/*
 * Turns resource script text into tokens one at a time. next skips blanks, continued lines and
 * comments, then reads an identifier, number, string or punctuation mark, and throws RcError with
 * the file and current line at a fault. Each token shares the lexer's file name through a shared
 * pointer and records its line and whether it began a line. unget restores the state saved at the
 * start of the latest next, so only one token can be pushed back. restOfLine and skipToDirective
 * read raw text rather than tokens, and lenient turns bad characters and numbers into Punct tokens
 * instead of faults.
 */
#include "tools/kvrc/rclexer.h"

#include <cctype>

namespace kvrc {

// Numbers are shown by their parsed value, not their spelling, so "0x10" is described as '16'.
std::string Token::describe() const {
    switch (kind) {
    case TokenKind::End:
        return "the end of the file";
    case TokenKind::Number:
        return "'" + std::to_string(value) + "'";
    case TokenKind::String:
        return "\"" + text + "\"";
    default:
        return "'" + text + "'";
    }
}

// The static empty string keeps the returned reference valid when the token has no file.
const std::string& Token::fileName() const {
    static const std::string none;
    return file ? *file : none;
}

Lexer::Lexer(std::string fileName, std::string text)
    : fileName_(std::make_shared<const std::string>(std::move(fileName))), text_(std::move(text)) {}

void Lexer::fail(const std::string& message) const {
    throw RcError(*fileName_, line_, message);
}

// Only a real newline sets lineStart_; a continued line counts the line but leaves the next token
// on the same logical line. A line comment stops before its newline, so the next pass counts that
// newline.
void Lexer::skipSpace() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\n') {
            ++line_;
            ++pos_;
            lineStart_ = true;
        } else if (c == '\\' && pos_ + 1 < text_.size() &&
                   (text_[pos_ + 1] == '\n' ||
                    (text_[pos_ + 1] == '\r' && pos_ + 2 < text_.size() &&
                     text_[pos_ + 2] == '\n'))) {
            // A continued line: the next line belongs to this one.
            pos_ += text_[pos_ + 1] == '\n' ? 2 : 3;
            ++line_;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
        } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
            // An unclosed comment is reported at the line where it opened, and the lines inside a
            // closed one are still counted.
            int startLine = line_;
            size_t end = text_.find("*/", pos_ + 2);
            if (end == std::string::npos)
                throw RcError(*fileName_, startLine, "comment not closed");
            for (size_t i = pos_; i < end; ++i) line_ += text_[i] == '\n';
            pos_ = end + 2;
        } else {
            break;
        }
    }
}

// lineStart_ is taken by the first token after a newline and then cleared. lastLine_ skips End
// tokens, so End reports the line of the last real token.
Token Lexer::make(TokenKind kind, std::string text, int line) {
    Token t;
    t.kind = kind;
    t.text = std::move(text);
    t.file = fileName_;
    t.line = line;
    t.lineStart = lineStart_;
    lineStart_ = false;
    if (kind != TokenKind::End) lastLine_ = line;
    return t;
}

Token Lexer::next() {
    // The state is saved before blanks are skipped, so after unget the next call skips and counts
    // them again the same way.
    beforeLast_ = {pos_, line_, lineStart_};
    skipSpace();
    int line = line_;
    if (pos_ >= text_.size()) return make(TokenKind::End, "", lastLine_); // where the text ended
    char c = text_[pos_];
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        size_t start = pos_;
        while (pos_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return make(TokenKind::Identifier, text_.substr(start, pos_ - start), line);
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return lexNumber(line);
    if (c == '"') return lexString(line);
    // The two-character shifts are tried first, so "<<" is not read as two '<' tokens.
    if (pos_ + 1 < text_.size()) {
        std::string two = text_.substr(pos_, 2);
        if (two == "<<" || two == ">>") {
            pos_ += 2;
            return make(TokenKind::Punct, two, line);
        }
    }
    static const std::string punctuation = ",|&^+-*/%()~!<>{}#=;";
    if (punctuation.find(c) != std::string::npos) {
        ++pos_;
        return make(TokenKind::Punct, std::string(1, c), line);
    }
    if (lenient) {
        ++pos_;
        return make(TokenKind::Punct, std::string(1, c), line);
    }
    // A printable byte is quoted as is; any other byte goes by its code, e.g. 0xC3 gives
    // "unexpected character code 195".
    if (std::isprint(static_cast<unsigned char>(c)))
        fail(std::string("unexpected character '") + c + "'");
    fail("unexpected character code " + std::to_string(static_cast<unsigned char>(c)));
}

// All letters, digits and underscores are taken as one spelling, so "12ab" is rejected as a whole.
// The trailing u/l suffixes are stripped first: "10UL" leaves "10" and marks it long.
Token Lexer::lexNumber(int line) {
    size_t start = pos_;
    while (pos_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
        ++pos_;
    std::string spelling = text_.substr(start, pos_ - start);
    std::string digits = spelling;
    bool isLong = false;
    while (!digits.empty() && std::string("uUlL").find(digits.back()) != std::string::npos) {
        isLong |= digits.back() == 'l' || digits.back() == 'L';
        digits.pop_back();
    }
    int base = 10;
    size_t first = 0;
    // "0x1F" gives 31 and "017" gives 15. A bare "0x" falls to base 8, where 'x' scores 99 and is
    // rejected.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        first = 2;
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        first = 1;
    }
    uint64_t value = 0;
    for (size_t i = first; i < digits.size(); ++i) {
        char d = static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
        int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                    : (d >= 'a' && d <= 'f')                    ? d - 'a' + 10
                                                                : 99;
        if (digit >= base) {
            if (lenient) return make(TokenKind::Punct, spelling, line);
            fail("'" + spelling + "' is not a number");
        }
        value = value * base + digit;
        // The check after each digit keeps value at most 0xFFFFFFFF before the next multiply, so
        // the uint64_t cannot wrap; "4294967296" fails.
        if (value > 0xFFFFFFFFull) fail("the number '" + spelling + "' is too large");
    }
    Token t = make(TokenKind::Number, spelling, line);
    t.value = static_cast<int64_t>(value);
    t.longNumber = isLong;
    return t;
}

// A raw newline or the end of text inside the quotes is a fault.
Token Lexer::lexString(int line) {
    std::string bytes;
    ++pos_; // the opening quote
    for (;;) {
        if (pos_ >= text_.size() || text_[pos_] == '\n')
            fail("string not closed at the end of the line");
        char c = text_[pos_++];
        if (c == '"') break;
        if (c != '\\') {
            bytes += c;
            continue;
        }
        if (pos_ >= text_.size()) fail("string not closed at the end of the line");
        char e = text_[pos_++];
        switch (e) {
        case 'n':
            bytes += '\n';
            break;
        case 't':
            bytes += '\t';
            break;
        case 'r':
            bytes += '\r';
            break;
        case 'a':
            bytes += '\a';
            break;
        case '\\':
            bytes += '\\';
            break;
        case '"':
            bytes += '"';
            break;
        case '\'':
            bytes += '\'';
            break;
        case 'x': {
            int value = 0, count = 0;
            // At most two hex digits are taken, so "\x414" gives 'A' then '4'.
            while (pos_ < text_.size() && count < 2 &&
                   std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
                char h = static_cast<char>(std::tolower(static_cast<unsigned char>(text_[pos_++])));
                value = value * 16 +
                        (std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : h - 'a' + 10);
                ++count;
            }
            if (count == 0) fail("'\\x' needs hexadecimal digits");
            bytes += static_cast<char>(value);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int value = e - '0', count = 1;
                // At most three octal digits are taken: "\101" is 'A', while "\400" is 256 and
                // fails.
                while (pos_ < text_.size() && count < 3 && text_[pos_] >= '0' &&
                       text_[pos_] <= '7') {
                    value = value * 8 + (text_[pos_++] - '0');
                    ++count;
                }
                if (value > 255) fail("octal escape larger than a byte");
                bytes += static_cast<char>(value);
            } else {
                fail(std::string("unknown escape '\\") + e + "' in a string");
            }
        }
    }
    return make(TokenKind::String, std::move(bytes), line);
}

// Reads up to the newline without taking it, so skipSpace still counts that line. A "//" comment
// is dropped, and the result is trimmed at both ends.
std::string Lexer::restOfLine() {
    std::string rest;
    while (pos_ < text_.size() && text_[pos_] != '\n') {
        if (text_.compare(pos_, 2, "//") == 0) {
            while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            break;
        }
        rest += text_[pos_++];
    }
    auto notSpace = [](unsigned char ch) { return !std::isspace(ch); };
    while (!rest.empty() && !notSpace(rest.back())) rest.pop_back();
    size_t first = 0;
    while (first < rest.size() && !notSpace(rest[first])) ++first;
    return rest.substr(first);
}

// Only the state before the latest next is kept, so a second unget repeats the first.
void Lexer::unget() {
    pos_ = beforeLast_.pos;
    line_ = beforeLast_.line;
    lineStart_ = beforeLast_.lineStart;
}

// Skips whole lines, counting each, until one whose first byte after spaces, tabs and carriage
// returns is '#'. It stops at that '#' with lineStart_ set, so the '#' token counts as opening a
// line. At the end of the text without such a line it stops there.
void Lexer::skipToDirective() {
    for (;;) {
        size_t p = pos_;
        while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\r')) ++p;
        if (p >= text_.size() || text_[p] == '#') {
            pos_ = p;
            lineStart_ = true;
            return;
        }
        size_t end = text_.find('\n', p);
        if (end == std::string::npos) {
            pos_ = text_.size();
            return;
        }
        pos_ = end + 1;
        ++line_;
    }
}

} // namespace kvrc
