// Typing into a multi-line field of 5,000 lines of 100 characters under word wrap, headless: a
// character typed in the middle of the text and taken back with Backspace, each keystroke with
// the field painted after it. The time of a keystroke beside a frame's budget of 16 ms: a field
// that keeps up with the typist stays well under it.

#include <benchmark/benchmark.h>

#include "bench/ratioreporter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pmlist.h"

namespace {

constexpr int kLines = 5000;
constexpr int kLineChars = 100;
constexpr double kFrameBudgetMs = 16.0;

// A shown window holding a word-wrapped field of about 60 characters' width, filled with the
// lines of words.
struct Setup {
    HWND frame = 0;
    HWND mle = 0;
    Setup() {
        setenv("KALVOR_HEADLESS", "1", 1);
        HAB hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchFrame", WinDefWindowProc, 0, 0);
        frame = WinCreateWindow(HWND_DESKTOP, "BenchFrame", "", WS_VISIBLE, 0, 0, 400, 300, 0,
                                HWND_TOP, 1, nullptr, nullptr);
        mle = WinCreateWindow(frame, WC_MLE, "", WS_VISIBLE | MLS_WORDWRAP | MLS_VSCROLL, 0, 0, 400,
                              300, frame, HWND_TOP, 2, nullptr, nullptr);
        WinSendMsg(mle, MLM_SETTEXTLIMIT, MPFROMLONG(-1), nullptr);
        std::string text;
        text.reserve(static_cast<size_t>(kLines) * (kLineChars + 1));
        const std::string words = "rate constant k1 fitted with amplitude and offset at 25 C ";
        for (int i = 0; i < kLines; ++i) {
            std::string line = std::to_string(i) + " ";
            while (line.size() < kLineChars) line += words;
            line.resize(kLineChars);
            text += line + "\n";
        }
        WinSetWindowText(mle, text.c_str());
        const LONG middle = static_cast<LONG>(text.size() / 2);
        WinSendMsg(mle, MLM_SETSEL, MPFROMLONG(middle), MPFROMLONG(middle));
        WinSetFocus(HWND_DESKTOP, mle);
        WinUpdateWindow(mle);
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void keystroke(HWND mle, USHORT fl, USHORT ch, USHORT vk) {
    WinSendMsg(mle, WM_CHAR, MPFROM2SHORT(fl, 0), MPFROM2SHORT(ch, vk));
    WinUpdateWindow(mle);
}

// One iteration: two keystrokes, a character and Backspace, so that the text stays as it was.
void BM_MleTypeWrapped(benchmark::State& state) {
    HWND mle = setup().mle;
    for (auto _ : state) {
        keystroke(mle, KC_CHAR, 'x', 0);
        keystroke(mle, KC_VIRTUALKEY, 0, VK_BACKSPACE);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_MleTypeWrapped)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    if (!reporter.run(argc, argv)) return 1;
    const double perKey = reporter.mean("BM_MleTypeWrapped") / 2;
    if (perKey > 0) {
        std::printf("Keystroke in %d wrapped lines: %.3f ms\n", kLines, perKey);
        std::printf("Keystroke / frame budget (16 ms): %.4f (goal below 1)\n",
                    perKey / kFrameBudgetMs);
    }
    return 0;
}
