/*
 * Shares one function between the caller and pool threads. run publishes it with a new round
 * number under mutex_, each serve thread takes one of wanted_ places per round, and run waits for
 * running_ to reach zero.
 */
#include "core/sharepool.h"

#include <algorithm>

SharePool& SharePool::instance() {
    static SharePool pool;
    return pool;
}

SharePool::~SharePool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void SharePool::run(int helpers, const std::function<void()>& work) {
    // A caller that finds callers_ held, or that asks for no helpers, runs its work alone at once.
    std::unique_lock caller(callers_, std::try_to_lock);
    if (!caller.owns_lock() || helpers <= 0) {
        work();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        while (static_cast<int>(threads_.size()) < helpers)
            threads_.emplace_back([this] { serve(); });
        work_ = &work;
        wanted_ = helpers;
        ++round_;
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    // Helpers that have not started yet are not waited for: the work is shared out already.
    wanted_ = 0;
    // work lives in the caller's frame, so run must not return while a helper is still running it.
    finished_.wait(lock, [this] { return running_ == 0; });
    work_ = nullptr;
}

void SharePool::serve() {
    uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || (round_ != seen && wanted_ > 0); });
        if (stopping_) return;
        // Recording the round keeps a helper from joining the same round twice.
        seen = round_;
        --wanted_;
        ++running_;
        const std::function<void()>* work = work_;
        lock.unlock();
        (*work)();
        lock.lock();
        if (--running_ == 0) finished_.notify_all();
    }
}
