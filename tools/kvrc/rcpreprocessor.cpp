/*
 * Turns script text into tokens for the parser. A stack of lexers, one for each open file,
 * supplies raw tokens. A '#' at the start of a line is handled in place as a directive. An
 * identifier found in the macro map pushes an expansion, whose body is read, and rescanned for
 * further names, before the lexer is read again. Each lexer keeps its own stack of #ifdef
 * conditions, so every conditional must close in the file that opened it. The limits on a
 * replacement are counted per name written in the script. Every file read from disk, whether
 * opened, included or found by findFile, is added to dependencies_.
 */
#include "tools/kvrc/rcpreprocessor.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tools/kvrc/rclexer.h"

namespace kvrc {

namespace fs = std::filesystem;

namespace {

// Compared with files_.size(), which also counts the script itself: the script plus 31 nested
// includes can be open, and the next #include fails.
constexpr size_t maxIncludeDepth = 32;
// Names defined by names in many layers can grow a line beyond any use; a script stops there.
constexpr size_t maxExpanded = 100000;
// Names defined as nothing can multiply without growing the line; the replacements of one name
// of the script are bounded too (far above a long chain of names, each defined by the next).
constexpr size_t maxReplaced = 1000000;

// Binary mode hands the bytes on unchanged. The result is false only when the file cannot be
// opened or the read goes bad; an empty file gives empty text.
bool readFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// File-system questions that answer rather than throw (a name may be too long, or unreadable).
bool isFile(const fs::path& path) {
    // The error_code overload turns any file-system failure, such as a 5000-character name, into
    // false, so the caller reports "cannot find" rather than crashing.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// When the path cannot be made absolute, it is recorded as given.
fs::path absolutePath(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::absolute(path, error);
    return error ? path : full;
}

// Position is ignored, so the same definition met again, in another file or on another line,
// counts as equal; only kind and spelling must match.
bool sameTokens(const std::vector<Token>& a, const std::vector<Token>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Token& x, const Token& y) {
        return x.kind == y.kind && x.text == y.text;
    });
}

} // namespace

// KALVOR_RC has an empty body. Written as a value, it expands to nothing.
Preprocessor::Preprocessor(std::vector<fs::path> includeDirs)
    : includeDirs_(std::move(includeDirs)) {
    // Lets a header shared with C++ keep apart what only the compiler of C++ should read.
    macros_.emplace("KALVOR_RC", Macro{{}, "<built in>", 0});
}

Preprocessor::~Preprocessor() = default;

// The message names the token's own file and line.
void Preprocessor::fail(const Token& at, const std::string& message) const {
    throw RcError(at.fileName(), at.line, message);
}

void Preprocessor::openFile(const fs::path& path) {
    std::string text;
    if (!readFile(path, text)) throw RcError(path.string(), 0, "cannot read the file");
    dependencies_.push_back(absolutePath(path));
    push(path.string(), std::move(text));
}

// Nothing is read from disk here, so no dependency is recorded.
void Preprocessor::openText(const std::string& name, std::string text) {
    push(name, std::move(text));
}

// The new lexer goes on top and is read until its End. Popping it then resumes the includer after
// its #include line.
void Preprocessor::push(const std::string& name, std::string text) {
    files_.push_back(std::make_unique<Lexer>(name, std::move(text)));
}

// A token is read only when its own branch holds and every enclosing branch held. For example,
// inside an active #else, "#ifdef NEVER" pushes active false and parentActive true.
bool Preprocessor::active() const {
    if (files_.empty()) return true;
    const auto& conditions = files_.back()->conditions;
    return conditions.empty() || (conditions.back().active && conditions.back().parentActive);
}

// Each continue is a step with nothing to hand out: a finished expansion, a finished file, a
// handled directive, a skipped token, or a name just replaced. The loop ends only by returning a
// token or throwing.
Token Preprocessor::next() {
    for (;;) {
        Token t;
        if (!expansions_.empty()) {
            Expansion& inner = expansions_.back();
            // Clearing the flag when the body is used up lets the same name appear again later, as
            // in "A A".
            if (inner.read == inner.macro->body.size()) {
                inner.macro->expanding = false;
                expansions_.pop_back();
                continue;
            }
            t = inner.macro->body[inner.read++];
            // The replacement reads as if written where the script's name was used.
            t.file = use_.file;
            t.line = use_.line;
            // A '#' that comes from a replacement can never start a directive.
            t.lineStart = false;
        } else {
            if (files_.empty()) {
                Token end = last_;
                end.kind = TokenKind::End;
                end.text.clear();
                return end;
            }
            Lexer& lexer = *files_.back();
            // In a left-out part, the lexer is moved on to the next directive. Text there, such as
            // an unmatched quote, is never read as tokens.
            if (!active()) lexer.skipToDirective();
            t = lexer.next();
            if (t.kind == TokenKind::End) {
                // An #ifdef still open when its file ends is reported at the line of that #ifdef.
                if (!lexer.conditions.empty()) {
                    throw RcError(lexer.fileName(), lexer.conditions.back().line,
                                  "#ifdef or #ifndef without #endif");
                }
                last_ = t;
                files_.pop_back();
                continue;
            }
            // A '#' that is not first on its line is passed on as punctuation. Directives are
            // handled even in left-out parts, so that their nesting can be followed.
            if (t.isPunct("#") && t.lineStart) {
                directive(t);
                continue;
            }
            if (!active()) continue;
        }
        // This test also sees tokens taken from a replacement, so names inside bodies are replaced
        // in turn.
        if (t.kind == TokenKind::Identifier) {
            auto found = macros_.find(t.text);
            if (found != macros_.end()) {
                Macro& macro = found->second;
                // As in C, a name is not replaced within its own replacement; there it could only
                // stand for itself, which a resource script has no use for.
                if (macro.expanding) {
                    abandonExpansion();
                    fail(t, "'" + t.text + "' is defined in terms of itself");
                }
                // The counters restart only at a name written in the script. Every token of its
                // whole replacement then takes that name's place, and the bounds count against it.
                if (expansions_.empty()) {
                    use_ = t;
                    produced_ = 0;
                    replaced_ = 0;
                }
                // For example, E10 in the tests has four E9, and so on down to E0: that makes 4^10
                // = 1048576 replacements of E0 alone. This fails even though no token is ever
                // produced.
                if (++replaced_ > maxReplaced) {
                    abandonExpansion();
                    fail(use_, "'" + use_.text + "' takes more than " +
                                   std::to_string(maxReplaced) + " replacements to expand");
                }
                // The flag stays set until the body is popped or abandoned. Meeting the name while
                // it is set is what detects a cycle.
                macro.expanding = true;
                expansions_.push_back({&macro, 0});
                continue;
            }
        }
        // Only tokens handed out from inside a replacement count. A18 doubles A1's two tokens 17
        // times, giving 262144 tokens, far over 100000.
        if (!expansions_.empty() && ++produced_ > maxExpanded) {
            abandonExpansion();
            fail(use_, "'" + use_.text + "' expands to more than " + std::to_string(maxExpanded) +
                           " tokens");
        }
        last_ = t;
        return t;
    }
}

// Clears every expanding flag. Otherwise the macros would stay marked, and any later use of them
// would be taken for a cycle.
void Preprocessor::abandonExpansion() {
    for (const Expansion& expansion : expansions_) expansion.macro->expanding = false;
    expansions_.clear();
}

// The token that starts the next line is pushed back, so that the normal reading sees it with
// lineStart still set.
std::vector<Token> Preprocessor::restOfDirective(Lexer& lexer) {
    std::vector<Token> tokens;
    for (;;) {
        Token t = lexer.next();
        if (t.kind == TokenKind::End || t.lineStart) {
            lexer.unget();
            return tokens;
        }
        tokens.push_back(std::move(t));
    }
}

// Conditionals are handled first because they matter in left-out parts too. Any other directive
// there is skipped after that.
void Preprocessor::directive(const Token& hash) {
    Lexer& lexer = *files_.back();
    Token name = lexer.next();
    // A '#' alone on a line does nothing.
    if (name.kind == TokenKind::End || name.lineStart) { // a lone '#'
        lexer.unget();
        return;
    }
    if (name.kind != TokenKind::Identifier) fail(name, "expected a directive after '#'");
    const std::string& d = name.text;
    auto& conditions = lexer.conditions;

    if (d == "ifdef" || d == "ifndef") {
        auto args = restOfDirective(lexer);
        // The enclosing state is taken before the push. Arguments are checked only when it is
        // active, so a malformed #ifdef in a left-out part is no fault.
        bool parentActive = active();
        if (parentActive && (args.size() != 1 || args[0].kind != TokenKind::Identifier))
            fail(name, "#" + d + " needs one name");
        // With no argument, which is allowed only when inactive, the name counts as not defined.
        bool isDefined = !args.empty() && macros_.count(args[0].text) > 0;
        conditions.push_back(
            {d == "ifdef" ? isDefined : !isDefined, parentActive, false, name.line});
        return;
    }
    if (d == "else") {
        restOfDirective(lexer);
        if (conditions.empty()) fail(name, "#else without #ifdef or #ifndef");
        if (conditions.back().seenElse) fail(name, "a second #else for the same #ifdef");
        // Only active flips. Under an inactive parent, parentActive stays false, so both branches
        // stay left out.
        conditions.back().active = !conditions.back().active;
        conditions.back().seenElse = true;
        return;
    }
    if (d == "endif") {
        restOfDirective(lexer);
        if (conditions.empty()) fail(name, "#endif without #ifdef or #ifndef");
        conditions.pop_back();
        return;
    }
    if (!active()) {
        // A left-out #if pushes a branch that never holds, so its #endif closes it and not an
        // enclosing #ifdef.
        if (d == "if") {
            // Keep the nesting of a left-out part straight.
            restOfDirective(lexer);
            conditions.push_back({false, false, false, name.line});
        } else {
            lexer.restOfLine();
        }
        return;
    }

    if (d == "include") {
        // Taken as raw text, so names in the file name are not replaced.
        std::string target = lexer.restOfLine();
        bool quoted = target.size() >= 2 && target.front() == '"' && target.back() == '"';
        bool angled = target.size() >= 2 && target.front() == '<' && target.back() == '>';
        if (!quoted && !angled)
            fail(name, "#include needs a file name in quotes or angle brackets");
        std::string file = target.substr(1, target.size() - 2);
        // The depth is checked before any search. An include cycle therefore fails here, not by
        // running out of memory.
        if (files_.size() >= maxIncludeDepth) fail(name, "#include nested too deeply");
        std::vector<fs::path> places;
        // Quotes search the including file's directory first. For openText, this is the directory
        // of the name it was given. Angle brackets use only the include path.
        if (quoted) places.push_back(fs::path(lexer.fileName()).parent_path());
        places.insert(places.end(), includeDirs_.begin(), includeDirs_.end());
        for (const auto& dir : places) {
            fs::path candidate = dir / file;
            std::string text;
            if (isFile(candidate) && readFile(candidate, text)) {
                dependencies_.push_back(absolutePath(candidate));
                // The normalised candidate becomes the file's name, so later messages and nested
                // quoted includes use it.
                push(candidate.lexically_normal().string(), std::move(text));
                return;
            }
        }
        // Also reached when a candidate exists but cannot be read.
        fail(name, "cannot find the include file '" + file + "'");
    }
    if (d == "define") {
        Token macroName = lexer.next();
        if (macroName.kind != TokenKind::Identifier || macroName.lineStart)
            fail(name, "#define needs a name");
        // Only a '(' directly after the name means parameters. "#define B (A)" has a space, so
        // "(A)" is its body.
        if (lexer.nextCharIsParen()) fail(macroName, "#define with parameters is not supported");
        lexer.lenient = true;
        Macro macro{restOfDirective(lexer), macroName.fileName(), macroName.line};
        lexer.lenient = false;
        // emplace never overwrites. An identical repeat is accepted silently, and only a different
        // body fails.
        auto [it, inserted] = macros_.emplace(macroName.text, macro);
        if (!inserted && !sameTokens(it->second.body, macro.body)) {
            const Macro& first = it->second;
            // Within one file, the first definition is named by line alone; otherwise by
            // "file:line".
            std::string where = (first.file == macroName.fileName() ? "line " : first.file + ":") +
                                std::to_string(first.line);
            fail(macroName, "'" + macroName.text +
                                "' is defined again with another value (first at " + where + ")");
        }
        return;
    }
    if (d == "undef") {
        auto args = restOfDirective(lexer);
        if (args.size() != 1 || args[0].kind != TokenKind::Identifier)
            fail(name, "#undef needs one name");
        // Removing a name that was never defined is not a fault.
        macros_.erase(args[0].text);
        return;
    }
    if (d == "pragma") {
        lexer.restOfLine();
        return;
    }
    if (d == "error") fail(name, "#error " + lexer.restOfLine());
    // These are reached only in an active part, since a left-out #if was handled above.
    if (d == "if" || d == "elif") fail(name, "#" + d + " is not supported; use #ifdef or #ifndef");
    (void)hash;
    fail(name, "unknown directive '#" + d + "'");
}

// Unlike #include, this always starts in the directory of the file that names the image. A found
// file is recorded as a dependency even though it is not read here.
fs::path Preprocessor::findFile(const std::string& name, const Token& where) const {
    std::vector<fs::path> places{fs::path(where.fileName()).parent_path()};
    places.insert(places.end(), includeDirs_.begin(), includeDirs_.end());
    for (const auto& dir : places) {
        fs::path candidate = dir / name;
        if (isFile(candidate)) {
            dependencies_.push_back(absolutePath(candidate));
            return candidate;
        }
    }
    fail(where, "cannot find the file '" + name + "'");
}

} // namespace kvrc
