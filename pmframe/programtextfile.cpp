/*
 * Resolves the full path of the program's text files. In order of precedence it uses a directory
 * set for tests, then the running application's files directory, then the directory chosen by
 * filesDirectoryFor for the executable. It also rewrites such a file through writeFileAtomically.
 */
#include "pmframe/programtextfile.h"

#include <string>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/stringcol.h"
#include "pmframe/os2app.h"
#include "pmframe/programfiles.h"

namespace {

std::string& textDirectory() {
    // A function-local static, so it exists on first use whatever the order of static
    // initialisation.
    static std::string directory;
    return directory;
}

} // namespace

Str programTextFile(const char* name) {
    const char* file = name ? name : "";
    if (!textDirectory().empty()) return Str((textDirectory() + file).c_str());
    if (OS2App* app = OS2App::app()) return app->programFile(file);
    const Str program(executablePath("").c_str());
    std::string dir = program.directory().text();
    // When the executable path cannot be read, the fallback "" gives no directory, and the current
    // directory is used instead.
    if (dir.empty()) dir = Str::currentDirectory().text();
    return Str((filesDirectoryFor(dir) + file).c_str());
}

void setProgramTextDirectory(const char* directory) {
    std::string dir = directory ? directory : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    textDirectory() = dir;
}

bool rewriteTextFile(const char* fileName, const Stringcol& lines) {
    return writeFileAtomically(fileName, [&lines](ObjFStream& file) {
        lines.writeLines(file.stream());
        return true;
    });
}
