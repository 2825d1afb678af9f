#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept waiting for work that a caller shares out: the caller and up to helpers pool threads
// each run the same function, which takes its shares from a counter of its own. The threads are
// made when first needed and end with the program. One caller at a time uses the threads; another
// that finds them busy runs its work alone, on its own thread.
class SharePool {
public:
    // The program's pool.
    static SharePool& instance();

    SharePool() = default;
    SharePool(const SharePool&) = delete;
    SharePool& operator=(const SharePool&) = delete;
    // Stops and joins the threads.
    ~SharePool();

    // Runs work on the caller's thread and on up to helpers pool threads at once; returns when
    // every one of them has returned. work must not throw.
    void run(int helpers, const std::function<void()>& work);

private:
    void serve();

    std::mutex callers_; // held by the caller whose work the threads run
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    const std::function<void()>* work_ = nullptr;
    uint64_t round_ = 0; // counts the calls of run
    int wanted_ = 0;     // helpers still to join the present round
    int running_ = 0;    // helpers inside the present round's work
    bool stopping_ = false;
};
