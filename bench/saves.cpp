// A save of 20 MB into a file of two names (written into the file through an unfinished copy, so
// that a save cut short loses no version) beside a save of the same bytes into a file of one name
// (a temporary renamed over it): goal within 2.2 times; the same of 100 MB, where the copy no
// longer fits the disk's cache as well. Both are timed in turn, pair by pair, so
// that the machine's load meets both sides. The memory a save into two names takes beyond the
// bytes it writes is measured in a child of its own, by the growth of its peak resident size
// (goal at most 16 MB), sampled while it runs.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <thread>
#include <vector>

#include "bench/pairtiming.h"
#include "bench/ratioreporter.h"
#include "foundation/atomicfile.h"
#include "foundation/objstream.h"

namespace {

constexpr std::size_t SaveBytes = 20u << 20;
constexpr std::size_t LargeSaveBytes = 100u << 20;

std::filesystem::path benchDirectory() {
    return std::filesystem::temp_directory_path() /
           ("kalvor_bench_saves." + std::to_string(::getpid()));
}

struct RemoveAtExit {
    ~RemoveAtExit() {
        std::error_code ec;
        std::filesystem::remove_all(benchDirectory(), ec);
    }
} removeAtExit;

// The bytes of a save of the size (one of the two above), made once.
const std::string& content(std::size_t size = SaveBytes) {
    const auto made = [](std::size_t bytes) {
        std::string b(bytes, '\0');
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 2654435761u >> 24);
        return b;
    };
    if (size == SaveBytes) {
        static const std::string bytes = made(SaveBytes);
        return bytes;
    }
    static const std::string large = made(LargeSaveBytes);
    return large;
}

// The file saved, of one name or of two (a second name beside it), made once; one for each size.
std::string fileOf(bool twoNames, std::size_t size = SaveBytes) {
    std::filesystem::create_directories(benchDirectory());
    const std::string name =
        std::string(twoNames ? "two" : "one") + (size == SaveBytes ? "" : "-large") + ".expm";
    const std::string path = (benchDirectory() / name).string();
    if (!std::filesystem::exists(path)) {
        writeFileAtomically(path.c_str(), [](ObjFStream&) { return true; });
        if (twoNames) std::filesystem::create_hard_link(path, path + ".second");
    }
    return path;
}

bool save(const std::string& path, std::size_t size = SaveBytes) {
    return writeFileAtomically(path.c_str(), [size](ObjFStream& file) {
        file.stream().write(content(size).data(), static_cast<std::streamsize>(size));
        return true;
    });
}

void saveRepeatedly(benchmark::State& state, bool twoNames, std::size_t size) {
    const std::string path = fileOf(twoNames, size);
    (void)content(size); // made before the clock runs
    for (auto _ : state)
        if (!save(path, size)) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_SaveOneName(benchmark::State& state) {
    saveRepeatedly(state, false, SaveBytes);
}
BENCHMARK(BM_SaveOneName)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_SaveTwoNames(benchmark::State& state) {
    saveRepeatedly(state, true, SaveBytes);
}
BENCHMARK(BM_SaveTwoNames)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_SaveOneName100MB(benchmark::State& state) {
    saveRepeatedly(state, false, LargeSaveBytes);
}
BENCHMARK(BM_SaveOneName100MB)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SaveTwoNames100MB(benchmark::State& state) {
    saveRepeatedly(state, true, LargeSaveBytes);
}
BENCHMARK(BM_SaveTwoNames100MB)->Unit(benchmark::kMillisecond)->Iterations(4);

std::vector<double> pairRatios;

void BM_SaveTwoNamesAndOneNameInTurn(benchmark::State& state) {
    const std::string one = fileOf(false), two = fileOf(true);
    pairRatios.clear();
    for (auto _ : state)
        timePair(
            state, pairRatios, [&] { save(one); }, [&] { save(two); });
}
BENCHMARK(BM_SaveTwoNamesAndOneNameInTurn)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

// The resident size of this process, in kB; -1 when it cannot be read.
long residentKb() {
    std::FILE* statm = std::fopen("/proc/self/statm", "re");
    if (!statm) return -1;
    long size = 0, resident = -1;
    if (std::fscanf(statm, "%ld %ld", &size, &resident) != 2) resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The growth of the resident size at its highest, in MB, of a child that saves the file once,
// its bytes in memory before it starts; -1 when it could not be measured. A thread samples the
// size every millisecond while the save runs (the system's own peak is not kept up to date for
// memory that is freed again, nor reset for a forked child).
double peakGrowthOfASave(bool twoNames) {
    // The file holds the bytes of a save already, as it does after the benchmarks.
    const std::string path = fileOf(twoNames);
    if (!save(path)) return -1;
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        // The heap's free memory goes back to the system first: memory that earlier saves of
        // the benchmark freed, still resident, would otherwise take a save's buffers unseen.
        ::malloc_trim(0);
        const long before = residentKb();
        std::atomic<bool> saving{true};
        std::atomic<long> highest{before};
        std::thread sampler([&] {
            while (saving) {
                highest = std::max(highest.load(), residentKb());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const bool saved = save(path);
        saving = false;
        sampler.join();
        const double growth = saved && before >= 0 ? (highest - before) / 1024.0 : -1;
        (void)!::write(fds[1], &growth, sizeof growth);
        ::_exit(0);
    }
    ::close(fds[1]);
    double growth = -1;
    if (::read(fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return growth;
}

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    reporter.printRatio("save of 20 MB into a file of two names / of one name", "BM_SaveTwoNames",
                        "BM_SaveOneName", "at most 2.2");
    reporter.printRatio("save of 100 MB into a file of two names / of one name",
                        "BM_SaveTwoNames100MB", "BM_SaveOneName100MB", "at most 2.2");
    printPairRatio("save into two names / one name", pairRatios, "at most 2.2");
    std::printf("peak memory growth of a save of 20 MB into a file of one name: %.1f MB\n",
                peakGrowthOfASave(false));
    std::printf("peak memory growth of a save of 20 MB into a file of two names: %.1f MB (goal at "
                "most 16 MB)\n",
                peakGrowthOfASave(true));
    return 0;
}
