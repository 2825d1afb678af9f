// A save or an open as the program makes them, in a process of its own, for the tests that fail
// its allocations one at a time (tools/systemedge preloaded, KALVOR_FAIL_ALLOCATION): allocations
// count from the start of the work.
//   kv_memprobe save <file> <bytes>   saves that many bytes 'n' into the file
//   kv_memprobe open <file>           opens the experiment on a framework thread of its own, as the
//                                     program's loader opens it
// Ends 0 when the save landed or the experiment was opened, 1 when it failed or was refused
// (saying why on its standard error: the save's reason, its refusal and the copy it names, the
// open's box), 3 when the open's thread reported its work failed, 2 for arguments it does not
// take.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/coreclasses.h"
#include "core/coreui.h"
#include "core/experiment.h"
#include "core/tests/sweepprobe.h"
#include "foundation/atomicfile.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "pmframe/thread.h"

namespace {

using sweepprobe::countAllocations;
using sweepprobe::TellingUi;

struct Open {
    const char* path = nullptr;
    Experiment* opened = nullptr;
};

} // namespace

int main(int argc, char** argv) {
    TellingUi ui;
    setCoreUi(&ui);
    registerFoundationClasses();
    registerCoreClasses();
    if (argc == 4 && std::strcmp(argv[1], "save") == 0) {
        const std::size_t bytes = std::strtoul(argv[3], nullptr, 10);
        std::string copy;
        std::string refusal;
        countAllocations();
        const bool saved = writeFileAtomically(
            argv[2],
            [bytes](ObjFStream& out) {
                const std::string block(std::size_t{1} << 16, 'n');
                for (std::size_t done = 0; done < bytes; done += block.size())
                    out.stream().write(block.data(), static_cast<std::streamsize>(
                                                         std::min(block.size(), bytes - done)));
                return true;
            },
            &copy, &refusal);
        if (saved) return 0;
        std::fprintf(stderr, "The file %s could not be saved: %s\n", argv[2], std::strerror(errno));
        if (!refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
        if (!copy.empty()) std::fprintf(stderr, "kept in %s\n", copy.c_str());
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        Open open{argv[2]};
        Thread loader("loader", 0, 0, &open, [](void* data) {
            auto* asked = static_cast<Open*>(data);
            asked->opened = Experiment::open(asked->path, false);
            return int32_t{0};
        });
        countAllocations();
        loader.start();
        if (loader.threadId() <= 0) {
            std::fprintf(stderr, "not enough memory to start the loader's thread\n");
            return 1;
        }
        loader.join();
        const std::unique_ptr<Experiment> opened(open.opened);
        if (loader.failed()) return 3;
        return opened ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s save <file> <bytes> | open <file>\n", argv[0]);
    return 2;
}
