// The framework's message loop (PmApp::run) fed keys, in a process of its own, for the tests that
// fail its allocations one at a time (tools/systemedge preloaded, KALVOR_FAIL_ALLOCATION):
// allocations count from the first message the loop hands the main window. Its frame has an
// accelerator table that makes the key k a command; the key a goes to an entry field (a control's
// procedure, outside the framework's window procedures), which takes it into its text.
//   kv_loopprobe keys    headless: Keys presses of each key at once, alternately, then a message
//                        that ends the loop
//   kv_loopprobe jobs    headless: Jobs jobs started on threads of their own by the main window,
//                        each of which does nothing and reports its end to the window; the loop
//                        ends once the window has none left
//   kv_loopprobe starve  as keys, with memory short on every thread (every allocation that counts
//                        fails, tools/systemedge) for a second from the start, after which a
//                        thread of the probe's own sends the message that ends the loop
//   kv_loopprobe xkeys   on the X display of DISPLAY: the window repainted every 20 ms, and once
//                        the server has put the focus on it, the same keys typed through the server
//                        (XTest), one a tick; the loop ends once every command came and the
//                        entry field holds every a, or after ten seconds
//   kv_loopprobe xstarve as xkeys, with memory short on the threads that count (every allocation
//                        fails there, tools/systemedge) from the first key typed to the tick after
//                        the last, while the pointer moves over the window as each key is typed
// Says on its standard error each box shown ("box: <text>"), the commands the k keys gave
// ("commands <n>"), the entry field's text ("typed <text>"), the jobs the window still holds
// ("jobs <n>"), the allocations counted ("counted <n>") and, with starve and xstarve, those tried
// while memory was short and for how long it was ("tried <n> in <ms> ms"), and ends 0; 1 when the
// window could not be made, 2 for arguments it does not take.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "core/tests/sweepprobe.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmdos.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmwindow.h"
#include "pmframe/thread.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr int Keys = 24; // of each
constexpr int Jobs = 24;
constexpr USHORT KeyCommand = 0x7101;
constexpr ULONG EntryId = 0x7102;
constexpr ULONG StartCount = WM_USER + 0x70;
constexpr ULONG EndLoop = WM_USER + 0x71;
constexpr ULONG TickMs = 20;
constexpr int LastTick = 10000 / TickMs;

// Ends the loop; asked again where memory refused the message, as the user would quit again.
void endLoop() {
    for (;;) {
        try {
            WinPostMsg(0, WM_QUIT, nullptr, nullptr);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
}

class KeyWindow : public PmWindow {
public:
    explicit KeyWindow(Display* display) : PmWindow("KvLoopProbe", "Loop probe"), x_(display) {}

    bool jobs = false;   // the window starts jobs where it starts counting
    bool starve = false; // memory is short while the keys are typed
    long tried = -1;     // the allocations tried while it was, and over how many milliseconds
    long starvedMs = 0;

    int commands = 0;
    HWND entry = 0;

    MRESULT onCommand(USHORT id, USHORT source) override {
        if (id != KeyCommand) return PmWindow::onCommand(id, source);
        ++commands;
        return nullptr;
    }

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override {
        if (msg == StartCount) {
            sweepprobe::countAllocations();
            if (starve) starveForASecond();
            for (int i = 0; jobs && i < Jobs; ++i)
                startThread(new Thread("job", 0, 0, nullptr, [](void*) { return int32_t{0}; }));
            return nullptr;
        }
        if (msg == EndLoop) {
            // After the jobs' ends, which come as messages.
            if (threads().count() > 0) {
                DosSleep(1);
                WinPostMsg(window(), EndLoop, nullptr, nullptr);
            } else {
                endLoop();
            }
            return nullptr;
        }
        return PmWindow::windowProc(msg, mp1, mp2);
    }

    // Typing through the server, once it has given the focus to a window (the probe's).
    MRESULT onTimer(USHORT) override {
        if (ticks_ == 0) sweepprobe::countAllocations();
        WinInvalidateRect(window(), nullptr, FALSE);
        if (starving_ && typed_ == 2 * Keys) endStarving();
        if (++ticks_ > LastTick || (commands == Keys && WinQueryWindowTextLength(entry) == Keys)) {
            if (starving_) endStarving();
            endLoop();
            return nullptr;
        }
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(x_, &focus, &revert);
        if (typed_ < 2 * Keys && focus > PointerRoot && focus != DefaultRootWindow(x_)) {
            if (starve && typed_ == 0) startStarving();
            const KeyCode k = XKeysymToKeycode(x_, typed_ % 2 ? XK_a : XK_k);
            XTestFakeKeyEvent(x_, k, True, CurrentTime);
            XTestFakeKeyEvent(x_, k, False, CurrentTime);
            if (starve)
                XWarpPointer(x_, 0, focus, 0, 0, 0, 0, 20 + typed_ * 5, 20 + typed_ % 2 * 30);
            XFlush(x_);
            ++typed_;
        }
        return nullptr;
    }

private:
    // Memory short from now on, for a second, after which a thread of its own ends the loop.
    // The thread is made while memory is there; it reads where the count started, noted before.
    void starveForASecond() {
        noteStart();
        const HWND self = window();
        std::thread([this, self] {
            DosSleep(1000);
            endStarving();
            WinPostMsg(self, EndLoop, nullptr, nullptr);
        }).detach();
        sweepprobe::starveAllocations(true);
        starving_ = true;
    }

    void startStarving() {
        noteStart();
        sweepprobe::starveAllocations(true);
        starving_ = true;
    }

    void noteStart() {
        starvedFrom_ = sweepprobe::allocationsCounted();
        starvedAt_ = std::chrono::steady_clock::now();
    }

    void endStarving() {
        sweepprobe::starveAllocations(false);
        starving_ = false;
        tried = sweepprobe::allocationsCounted() - starvedFrom_;
        starvedMs = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now() - starvedAt_)
                                          .count());
    }

    Display* x_;
    int ticks_ = 0;
    int typed_ = 0;
    std::atomic<bool> starving_{false};
    long starvedFrom_ = 0;
    std::chrono::steady_clock::time_point starvedAt_;
};

class KeysApp : public PmApp {
public:
    KeysApp(char** argv, Display* display, bool jobs, bool starve)
        : PmApp(1, argv), x_(display), jobs_(jobs), starve_(starve) {}

    KeyWindow* main = nullptr;

    PmWinBase* createMainWindow() override {
        for (int i = 0; i < 16; ++i) kvwin::scriptMessageBoxAnswer(MBID_OK);
        main = new KeyWindow(x_);
        main->jobs = jobs_;
        main->starve = starve_;
        if (!main->create(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, 0, 0)) return nullptr;
        WinSetWindowPos(main->frame(), HWND_TOP, 40, 40, 300, 200,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
        main->entry = WinCreateWindow(main->window(), WC_ENTRYFIELD, "", WS_VISIBLE, 10, 10, 200,
                                      30, main->window(), HWND_TOP, EntryId, nullptr, nullptr);
        WinSendMsg(main->entry, EM_SETTEXTLIMIT, MPFROMSHORT(200), nullptr);
        WinSetFocus(HWND_DESKTOP, main->entry);
        ACCELTABLE table{1, 437, {ACCEL{AF_CHAR, 'k', KeyCommand}}};
        WinSetAccelTable(hab(), WinCreateAccelTable(hab(), &table), main->frame());
        if (x_) {
            WinStartTimer(hab(), main->window(), 1, TickMs);
        } else {
            WinPostMsg(main->window(), StartCount, nullptr, nullptr);
            for (int i = 0; !jobs_ && i < 2 * Keys; ++i)
                kvwin::headlessDriver()->key(i % 2 ? 'a' : 'k');
            // Starving, the loop ends once memory is back.
            if (!starve_) WinPostMsg(main->window(), EndLoop, nullptr, nullptr);
        }
        return main;
    }

private:
    Display* x_;
    bool jobs_;
    bool starve_;
};

} // namespace

int main(int argc, char** argv) {
    const auto mode = [&](const char* name) {
        return argc == 2 && std::strcmp(argv[1], name) == 0;
    };
    const bool starve = mode("starve") || mode("xstarve");
    const bool onX = mode("xkeys") || mode("xstarve");
    const bool jobs = mode("jobs");
    if (!onX && !jobs && !mode("keys") && !mode("starve")) {
        std::fprintf(stderr, "usage: %s keys | jobs | starve | xkeys | xstarve\n", argv[0]);
        return 2;
    }
    Display* display = nullptr;
    if (onX) {
        display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "no display\n");
            return 1;
        }
    } else {
        setenv("KALVOR_HEADLESS", "1", 1);
    }
    char* program[] = {argv[0], nullptr};
    KeysApp app(program, display, jobs, starve);
    app.run();
    if (!app.main || !app.main->window()) return 1;
    const long counted = sweepprobe::allocationsCounted();
    for (const kvwin::MessageBoxRecord& box : kvwin::messageBoxesShown())
        std::fprintf(stderr, "box: %s\n", box.text.c_str());
    char typed[256] = {};
    WinQueryWindowText(app.main->entry, sizeof typed, typed);
    std::fprintf(stderr, "commands %d\ntyped %s\njobs %d\ncounted %ld\n", app.main->commands, typed,
                 app.main->threads().count(), counted);
    if (starve) std::fprintf(stderr, "tried %ld in %ld ms\n", app.main->tried, app.main->starvedMs);
    std::fflush(stderr);
    // Without the application's end, which is not the loop's.
    std::_Exit(0);
}
