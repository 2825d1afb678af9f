// The window manager's costs: cross-thread WinSendMsg round trips beside a plain condition-variable
// ping-pong, creating, painting and destroying a window with 30 children, and keys through a
// frame's accelerator table.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/headless.h"
#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"

namespace {

HAB ensureQueue() {
    static HAB hab = [] {
        setenv("KALVOR_HEADLESS", "1", 1);
        HAB h = WinInitialize(0);
        WinCreateMsgQueue(h, 0);
        return h;
    }();
    return hab;
}

// The commands the echo windows received.
long commandsReceived = 0;

MRESULT echoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
    if (msg == WM_COMMAND) ++commandsReceived;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT paintProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS ps = WinBeginPaint(hwnd, NULLHANDLE, &r);
        WinFillRect(ps, &r, CLR_PALEGRAY);
        WinEndPaint(ps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void registerClasses(HAB hab) {
    static bool done = [hab] {
        WinRegisterClass(hab, "BenchEcho", echoProc, 0, 8);
        WinRegisterClass(hab, "BenchPaint", paintProc, 0, 8);
        return true;
    }();
    (void)done;
}

// A window on a thread of its own that answers WM_USER.
void BM_CrossThreadSend(benchmark::State& state) {
    HAB hab = ensureQueue();
    registerClasses(hab);
    std::mutex m;
    std::condition_variable cv;
    HWND target = 0;
    HMQ queue = 0;
    std::thread server([&] {
        HAB h = WinInitialize(0);
        HMQ q = WinCreateMsgQueue(h, 0);
        HWND w = WinCreateWindow(HWND_OBJECT, "BenchEcho", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 1,
                                 nullptr, nullptr);
        {
            std::lock_guard<std::mutex> g(m);
            target = w;
            queue = q;
            cv.notify_all();
        }
        QMSG msg{};
        while (WinGetMsg(h, &msg, 0, 0, 0)) WinDispatchMsg(h, &msg);
        WinDestroyWindow(w);
        WinDestroyMsgQueue(q);
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return target != 0; });
    }
    LONG n = 0;
    for (auto _ : state) n = LONGFROMMR(WinSendMsg(target, WM_USER, MPFROMLONG(n), nullptr));
    benchmark::DoNotOptimize(n);
    WinPostQueueMsg(queue, WM_QUIT, nullptr, nullptr);
    server.join();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

// The same round trip with a mutex and a condition variable.
void BM_ConditionVariablePingPong(benchmark::State& state) {
    std::mutex m;
    std::condition_variable cv;
    bool request = false, answer = false, quit = false;
    long value = 0;
    std::thread server([&] {
        std::unique_lock<std::mutex> lk(m);
        for (;;) {
            cv.wait(lk, [&] { return request || quit; });
            if (quit) return;
            request = false;
            ++value;
            answer = true;
            cv.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock<std::mutex> lk(m);
        request = true;
        cv.notify_all();
        cv.wait(lk, [&] { return answer; });
        answer = false;
    }
    {
        std::lock_guard<std::mutex> g(m);
        quit = true;
        cv.notify_all();
    }
    server.join();
    benchmark::DoNotOptimize(value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConditionVariablePingPong)->UseRealTime();

// A top-level window with 30 children: created, shown, painted and destroyed.
void BM_WindowWithThirtyChildren(benchmark::State& state) {
    HAB hab = ensureQueue();
    registerClasses(hab);
    for (auto _ : state) {
        HWND top = WinCreateWindow(HWND_DESKTOP, "BenchPaint", "", WS_CLIPCHILDREN, 10, 10, 600,
                                   400, 0, HWND_TOP, 1, nullptr, nullptr);
        for (int i = 0; i < 30; ++i)
            WinCreateWindow(top, "BenchPaint", "", WS_VISIBLE, 10 + (i % 6) * 95, 10 + (i / 6) * 75,
                            90, 70, top, HWND_TOP, 100 + i, nullptr, nullptr);
        WinShowWindow(top, TRUE);
        WinUpdateWindow(top);
        QMSG msg{};
        while (WinPeekMsg(hab, &msg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &msg);
        WinDestroyWindow(top);
    }
}
BENCHMARK(BM_WindowWithThirtyChildren);

// Two keys typed into a frame's client, with the frame's table of 24 Ctrl+letter commands (a main
// window's menus have as many): Ctrl+X, its last entry, becomes a command, and Z, which none
// names, goes to the client; each key down and up, retrieved and dispatched. A fixed number of
// iterations, so that the instructions of two builds compare.
void BM_KeysThroughAFramesAccelerators(benchmark::State& state) {
    HAB hab = ensureQueue();
    registerClasses(hab);
    ULONG flags = FCF_TITLEBAR;
    HWND client = 0;
    HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "BenchEcho", "", 0, 0, 1, &client);
    constexpr USHORT Entries = 24;
    std::vector<char> bytes(sizeof(ACCELTABLE) + Entries * sizeof(ACCEL));
    auto* table = reinterpret_cast<ACCELTABLE*>(bytes.data());
    table->cAccel = Entries;
    table->codepage = 437;
    for (USHORT i = 0; i < Entries; ++i)
        table->aaccel[i] = ACCEL{static_cast<USHORT>(AF_CHAR | AF_CONTROL),
                                 static_cast<USHORT>('a' + i), static_cast<USHORT>(100 + i)};
    WinSetAccelTable(hab, WinCreateAccelTable(hab, table), frame);
    WinSetActiveWindow(HWND_DESKTOP, frame);
    WinSetFocus(HWND_DESKTOP, client);
    kvwin::HeadlessDriver& keys = *kvwin::headlessDriver();
    commandsReceived = 0;
    for (auto _ : state) {
        keys.key('x', KC_CTRL);
        keys.key('z');
        QMSG msg{};
        while (WinPeekMsg(hab, &msg, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &msg);
    }
    state.counters["commands"] = static_cast<double>(commandsReceived);
    WinDestroyWindow(frame);
}
BENCHMARK(BM_KeysThroughAFramesAccelerators)->Iterations(20000);

} // namespace

BENCHMARK_MAIN();
