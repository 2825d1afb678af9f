#pragma once

// Tokens of a resource script and the error every stage of the compiler reports with.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kvrc {

// A failure with the place in the script it concerns; what() is "file:line: message".
class RcError : public std::runtime_error {
public:
    RcError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(file),
          line_(line), message_(message) {}
    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    int line_;
    std::string message_;
};

enum class TokenKind { Identifier, Number, String, Punct, End };

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;        // identifier or punctuation; the decoded bytes of a string
    int64_t value = 0;       // number
    bool longNumber = false; // the number carried an L suffix
    std::shared_ptr<const std::string> file;
    int line = 0;
    bool lineStart = false; // first token on its line (directives start there)

    bool is(TokenKind k, const char* t) const { return kind == k && text == t; }
    bool isPunct(const char* t) const { return is(TokenKind::Punct, t); }
    // How a message names the token: 'NAME', '12', "text", ',' or the end of the file.
    std::string describe() const;
    const std::string& fileName() const;
};

} // namespace kvrc
