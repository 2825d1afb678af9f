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
        bool expanding = false; // its replacement is being read: its name there is a cycle
    };
    // A replacement being read: the macro and the number of its tokens read so far. It stays until
    // the token after its last is asked for: the replacement of its last token still counts as
    // inside it (so a cycle through it is found), and a chain of names, each defined by the next,
    // costs one step a link.
    struct Expansion {
        Macro* macro;
        size_t read;
    };

    void push(const std::string& name, std::string text);
    void directive(const Token& hash);
    std::vector<Token> restOfDirective(Lexer& lexer);
    bool active() const;
    [[noreturn]] void fail(const Token& at, const std::string& message) const;
    // Ends the replacements being read (before a fault in them is reported).
    void abandonExpansion();

    std::vector<std::filesystem::path> includeDirs_;
    std::vector<std::unique_ptr<Lexer>> files_;
    std::map<std::string, Macro> macros_;
    // The replacements being read, the innermost last; empty while the script's own tokens are.
    std::vector<Expansion> expansions_;
    // The script's own name whose replacement is being read: its tokens read as if written there,
    // and the bounds of a replacement are counted for it.
    Token use_;
    size_t produced_ = 0; // tokens of use_'s replacement handed out
    size_t replaced_ = 0; // names replaced on the way
    Token last_;
    mutable std::vector<std::filesystem::path> dependencies_;
};

} // namespace kvrc
