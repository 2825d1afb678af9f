#include "pmframe/programtextfile.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "foundation/stringcol.h"
#include "pmframe/os2app.h"
#include "pmframe/programfiles.h"

namespace {

std::string& textDirectory() {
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
    if (dir.empty()) dir = Str::currentDirectory().text();
    return Str((filesDirectoryFor(dir) + file).c_str());
}

void setProgramTextDirectory(const char* directory) {
    std::string dir = directory ? directory : "";
    if (!dir.empty() && dir.back() != '/') dir += '/';
    textDirectory() = dir;
}

bool rewriteTextFile(const char* fileName, const Stringcol& lines) {
    if (!fileName || !*fileName) return false;
    const std::string target = fileName;
    const std::string temporary = target + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        for (int i = 0; i < lines.count(); ++i) {
            if (const char* text = lines.textAt(i)) out << text;
            out << '\n';
        }
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
