// A save or an open of a file as the program makes them, in a process of its own, for the tests
// that watch a save at the system's edge (tools/systemedge, preloaded into it):
//   kv_saveprobe save <file> <bytes>   saves that many bytes 'n' into the file
//   kv_saveprobe open <file>           opens the file as its readers open it, and reads it
// Ends 0 when the save landed or the file was read, 1 when it failed or was refused (saying why on
// its standard error), 2 for arguments it does not take.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "save") == 0) {
        const std::size_t bytes = std::strtoul(argv[3], nullptr, 10);
        const bool saved = writeFileAtomically(argv[2], [bytes](ObjFStream& out) {
            const std::string block(std::size_t{1} << 16, 'n');
            for (std::size_t done = 0; done < bytes; done += block.size())
                out.stream().write(block.data(), static_cast<std::streamsize>(
                                                     std::min(block.size(), bytes - done)));
            return true;
        });
        if (saved) return 0;
        std::fprintf(stderr, "The file %s could not be saved: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        const SavedFileOpen opened = openSavedFile(argv[2], {std::size_t{1} << 30, "a file"});
        if (opened.readable && opened.read) return 0;
        std::fprintf(stderr, "%s\n",
                     opened.readable ? std::strerror(opened.error) : opened.refusal.c_str());
        return 1;
    }
    std::fprintf(stderr, "usage: %s save <file> <bytes> | open <file>\n", argv[0]);
    return 2;
}
