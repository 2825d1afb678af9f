// The window manager's costs: cross-thread WinSendMsg round trips beside a plain condition-variable
// ping-pong, and creating, painting and destroying a window with 30 children.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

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

MRESULT echoProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_USER) return MRFROMLONG(LONGFROMMP(mp1) + 1);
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

} // namespace

BENCHMARK_MAIN();
