/*
 * Drives one compile. A Preprocessor is opened on a file or on text, and finish parses it, emits
 * the tables and then collects the dependencies the preprocessor recorded. The dependencies are
 * read only after parsing, once the parser has drawn all the text through the preprocessor.
 * dependencyFile turns a target and that list into a make rule.
 */
#include "tools/kvrc/rccompiler.h"

#include <algorithm>

#include "tools/kvrc/rcemitter.h"
#include "tools/kvrc/rcparser.h"
#include "tools/kvrc/rcpreprocessor.h"

namespace kvrc {

namespace {

CompileResult finish(Preprocessor& source, const std::string& name, const CompileOptions& options) {
    CompileResult result;
    result.script = Parser(source).parse();
    result.source = emitTables(result.script, {name, options.module, options.symbol});
    result.dependencies = source.dependencies();
    return result;
}

} // namespace

CompileResult compileFile(const std::filesystem::path& script, const CompileOptions& options) {
    Preprocessor source(options.includeDirs);
    source.openFile(script);
    return finish(source, script.string(), options);
}

CompileResult compileText(const std::string& name, const std::string& text,
                          const CompileOptions& options) {
    Preprocessor source(options.includeDirs);
    source.openText(name, text);
    return finish(source, name, options);
}

std::string dependencyFile(const std::string& target,
                           const std::vector<std::filesystem::path>& deps) {
    auto escape = [](const std::string& path) {
        std::string s;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\') s += '\\';
            if (c == '$') s += '$';
            s += c;
        }
        return s;
    };
    std::string text = escape(target) + ":";
    std::vector<std::string> seen;
    for (const auto& dep : deps) {
        std::string path = dep.string();
        // A path listed twice is written once, at its first place. The search through seen is
        // linear.
        if (std::find(seen.begin(), seen.end(), path) != seen.end()) continue;
        seen.push_back(path);
        // Each dependency goes on its own continued line, so the rule reads as one logical line.
        text += " \\\n  " + escape(path);
    }
    return text + "\n";
}

} // namespace kvrc
