#pragma once

// The front of the resource compiler: reads a script into tokens, following #include, keeping
// #define'd names and replacing them where they are used, and skipping what #ifdef / #ifndef
// leave out. Headers of #define'd ids are shared with the C++ code, so the directives behave as
// the C preprocessor's do for object-like macros.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/kvrc/rctoken.h"

namespace kvrc {

class Lexer;

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::filesystem::path> includeDirs);
    ~Preprocessor();

    // Starts reading a script file; throws RcError when it cannot be read.
    void openFile(const std::filesystem::path& path);
    // Starts reading a script held in memory; includes are looked up beside `name`'s directory.
    void openText(const std::string& name, std::string text);

    // The next token of the script with names replaced; an End token after the last.
    Token next();

    // A file named by the script (an image): beside the script that names it, then on the include
    // path. Throws RcError at `where` when it is not found.
    std::filesystem::path findFile(const std::string& name, const Token& where) const;

    // Every file read so far: the script, its headers, and the files findFile answered.
    const std::vector<std::filesystem::path>& dependencies() const { return dependencies_; }

private:
    struct Macro {
        std::vector<Token> body;
        std::string file;
        int line;
    };

    void push(const std::string& name, std::string text);
    void directive(const Token& hash);
    std::vector<Token> restOfDirective(Lexer& lexer);
    bool active() const;
    [[noreturn]] void fail(const Token& at, const std::string& message) const;

    std::vector<std::filesystem::path> includeDirs_;
    std::vector<std::unique_ptr<Lexer>> files_;
    std::map<std::string, Macro> macros_;
    // A token of a replacement, with the names whose replacement it came from: one of those names
    // in it is not replaced again (the script is refused, as a name defined in terms of itself).
    struct Pending {
        Token token;
        std::shared_ptr<const std::vector<std::string>> within;
    };
    std::vector<Pending> pending_; // expanded macro tokens, the next one last
    size_t expanded_ = 0;          // tokens replaced in since the script's last own token
    Token last_;
    mutable std::vector<std::filesystem::path> dependencies_;
};

} // namespace kvrc
