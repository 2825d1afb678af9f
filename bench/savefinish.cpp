// An open that finishes a save cut short: a save of 20 MB, and one of 100 MB, into a file of two
// names (written into the file through its unfinished copy) is killed just after its marker went
// in, outside the timing; then the file's open (readSavedFile, its reader reading nothing) finishes
// it from the copy. Beside it, its floor: the same bytes copied from one file into another and
// forced to the disk. The ratio of each open to its floor is printed. The processor time of the
// opens (counter cpu_ms, an open's mean) tells their own work apart from the disk's, whose syncs
// vary most on a shared machine.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "bench/ratioreporter.h"
#include "foundation/atomicfile.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/savetesting.h"

namespace {

std::filesystem::path benchDirectory() {
    return std::filesystem::temp_directory_path() /
           ("kalvor_bench_savefinish." + std::to_string(::getpid()));
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        std::filesystem::remove_all(benchDirectory(), ec);
    }
} removeAtExit;

std::string contentOf(std::size_t size) {
    std::string b(size, '\0');
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 2654435761u >> 24);
    return b;
}

// The file of two names, made once.
std::string fileOf(std::size_t size) {
    std::filesystem::create_directories(benchDirectory());
    const std::string path = (benchDirectory() / ("run" + std::to_string(size) + ".expm")).string();
    if (!std::filesystem::exists(path)) {
        writeFileAtomically(path.c_str(), [](ObjFStream&) { return true; });
        std::filesystem::create_hard_link(path, path + ".second");
    }
    return path;
}

double processorSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A save of the bytes into the file, killed in a child just after its marker and the first block
// of the new bytes went in: the file is left marked, its whole new version in the copy.
bool cutShort(const std::string& path, const std::string& bytes) {
    const pid_t child = ::fork();
    if (child == 0) {
        savetesting::hook = [](savetesting::Point point, long count) {
            if (point == savetesting::Point::BlockWritten && count == 1) ::raise(SIGKILL);
        };
        writeFileAtomically(path.c_str(), [&bytes](ObjFStream& file) {
            file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            return true;
        });
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFSIGNALED(status);
}

void openFinishingASave(benchmark::State& state, std::size_t megabytes) {
    const std::size_t size = megabytes << 20;
    const std::string bytes = contentOf(size);
    const std::string path = fileOf(size);
    double processor = 0;
    for (auto _ : state) {
        if (!cutShort(path, bytes)) {
            state.SkipWithError("the save was not cut short");
            break;
        }
        const double processorBefore = processorSeconds();
        const auto began = std::chrono::steady_clock::now();
        const SavedFileOpen opened = readSavedFile(path, [](int) { return true; });
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        processor += processorSeconds() - processorBefore;
        if (!opened.readable || std::filesystem::file_size(path) != size) {
            state.SkipWithError("the open did not finish the save");
            break;
        }
        state.SetIterationTime(took.count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
    state.counters["cpu_ms"] = 1000 * processor / static_cast<double>(state.iterations());
}
void BM_OpenFinishing20MB(benchmark::State& state) {
    openFinishingASave(state, 20);
}
BENCHMARK(BM_OpenFinishing20MB)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
void BM_OpenFinishing100MB(benchmark::State& state) {
    openFinishingASave(state, 100);
}
BENCHMARK(BM_OpenFinishing100MB)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

// The floor: the bytes of a file copied into another, block by block, and forced to the disk.
void copyAndSync(benchmark::State& state, std::size_t megabytes) {
    const std::size_t size = megabytes << 20;
    std::filesystem::create_directories(benchDirectory());
    const std::string from = (benchDirectory() / "from").string();
    const std::string to = (benchDirectory() / "to").string();
    {
        const std::string bytes = contentOf(size);
        const int fd = ::open(from.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(size) ||
            ::fsync(fd) != 0)
            state.SkipWithError("no file to copy");
        if (fd >= 0) ::close(fd);
    }
    std::string block(1 << 16, '\0');
    for (auto _ : state) {
        const auto began = std::chrono::steady_clock::now();
        const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (off_t at = 0; in >= 0 && out >= 0;) {
            const ssize_t got = ::pread(in, block.data(), block.size(), at);
            if (got <= 0 || ::pwrite(out, block.data(), static_cast<std::size_t>(got), at) != got)
                break;
            at += got;
        }
        if (out >= 0) (void)::fsync(out);
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        state.SetIterationTime(took.count());
    }
}
void BM_CopyAndSync20MB(benchmark::State& state) {
    copyAndSync(state, 20);
}
BENCHMARK(BM_CopyAndSync20MB)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();
void BM_CopyAndSync100MB(benchmark::State& state) {
    copyAndSync(state, 100);
}
BENCHMARK(BM_CopyAndSync100MB)->Unit(benchmark::kMillisecond)->Iterations(6)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("open finishing a save of 20 MB cut short / copy and sync of 20 MB",
                        "BM_OpenFinishing20MB", "BM_CopyAndSync20MB");
    reporter.printRatio("open finishing a save of 100 MB cut short / copy and sync of 100 MB",
                        "BM_OpenFinishing100MB", "BM_CopyAndSync100MB");
    return 0;
}
