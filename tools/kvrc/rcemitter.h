#pragma once

// Writes what a script held as a C++ source file of constant tables in the layout of
// platform/resource.h, which registers them under a module handle when the program starts.

#include <string>

#include "tools/kvrc/rcmodel.h"

namespace kvrc {

struct EmitOptions {
    std::string scriptName;   // shown in the tables and the header comment
    unsigned long module = 0; // module handle the tables register under (0: the program's own)
    std::string symbol;       // name of the accessor function; made from scriptName when empty
};

// The generated C++ source.
std::string emitTables(const Script& script, const EmitOptions& options);

// A C++ string literal holding exactly these bytes.
std::string cppStringLiteral(const std::string& bytes);

} // namespace kvrc
