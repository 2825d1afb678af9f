#pragma once

// The resource compiler as a library: a script in, the C++ source of its tables out.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/kvrc/rcmodel.h"

namespace kvrc {

struct CompileOptions {
    std::vector<std::filesystem::path> includeDirs; // searched after the including file's folder
    unsigned long module = 0;                       // module handle of the tables
    std::string symbol;                             // accessor name; from the script name if empty
};

struct CompileResult {
    Script script;
    std::string source;                              // the generated C++
    std::vector<std::filesystem::path> dependencies; // the script, its headers and image files
};

// Compiles a script file; throws RcError (file, line, message) at the first fault.
CompileResult compileFile(const std::filesystem::path& script, const CompileOptions& options);
// Compiles a script held in memory under the given name (includes are found beside that name).
CompileResult compileText(const std::string& name, const std::string& text,
                          const CompileOptions& options);

// A make-style dependency file: "target: dep dep ...".
std::string dependencyFile(const std::string& target,
                           const std::vector<std::filesystem::path>& deps);

} // namespace kvrc
