// Filling a list box with 32,000 items and scrolling through it, beside filling a plain
// std::vector with the same strings; the time per item of each and their ratio.

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/pmlist.h"

namespace {

constexpr int kItems = LIT_MAXITEMS;

const std::vector<std::string>& texts() {
    static const std::vector<std::string> t = [] {
        std::vector<std::string> v;
        v.reserve(kItems);
        for (int i = 0; i < kItems; ++i) v.push_back("Experiment " + std::to_string(i) + ".dat");
        return v;
    }();
    return t;
}

// A shown window holding a list box of 20 or so visible lines.
struct Setup {
    HWND frame = 0;
    HWND list = 0;
    Setup() {
        setenv("KALVOR_HEADLESS", "1", 1);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchFrame", WinDefWindowProc, 0, 0);
        frame = WinCreateWindow(HWND_DESKTOP, "BenchFrame", "", WS_VISIBLE, 0, 0, 300, 400, 0,
                                HWND_TOP, 1, nullptr, nullptr);
        list = WinCreateWindow(frame, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 300, 400, frame, HWND_TOP,
                               2, nullptr, nullptr);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ListBoxFill(benchmark::State& state) {
    HWND lb = setup().list;
    const auto& t = texts();
    for (auto _ : state) {
        WinSendMsg(lb, LM_DELETEALL, nullptr, nullptr);
        for (const std::string& s : t)
            WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s.c_str()));
        WinUpdateWindow(lb);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_VectorFill(benchmark::State& state) {
    const auto& t = texts();
    for (auto _ : state) {
        std::vector<std::string> v;
        for (const std::string& s : t) v.push_back(s);
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Scrolling from the top to the bottom one page at a time, each page painted.
void BM_ListBoxScroll(benchmark::State& state) {
    HWND lb = setup().list;
    if (SHORT1FROMMR(WinSendMsg(lb, LM_QUERYITEMCOUNT, nullptr, nullptr)) != kItems) {
        WinSendMsg(lb, LM_DELETEALL, nullptr, nullptr);
        for (const std::string& s : texts())
            WinSendMsg(lb, LM_INSERTITEM, MPFROMSHORT(LIT_END), const_cast<char*>(s.c_str()));
    }
    int pages = 0;
    for (auto _ : state) {
        for (int top = 0; top < kItems; top += 20) {
            WinSendMsg(lb, LM_SETTOPINDEX, MPFROMSHORT(static_cast<SHORT>(top)), nullptr);
            WinUpdateWindow(lb);
            ++pages;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ListBoxFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListBoxScroll)->Unit(benchmark::kMillisecond);

void printPerItem(const RatioReporter& r) {
    auto perItem = [&](const char* name) {
        return r.mean(name) * 1e6 / kItems; // ms -> ns per item
    };
    double lb = perItem("BM_ListBoxFill");
    double vec = perItem("BM_VectorFill");
    double scroll = perItem("BM_ListBoxScroll");
    if (lb > 0) std::printf("List box fill: %.1f ns per item\n", lb);
    if (vec > 0) std::printf("std::vector fill: %.1f ns per item\n", vec);
    if (lb > 0 && vec > 0) std::printf("List box / vector: %.1f\n", lb / vec);
    if (scroll > 0) std::printf("List box scroll, painted by pages: %.1f ns per item\n", scroll);
}

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    printPerItem(reporter);
    return 0;
}
