#include "core/nlrworkarrays.h"

#include <deque>
#include <mutex>
#include <utility>

namespace nlrwork {
namespace {

struct Keep {
    std::mutex mutex;
    std::deque<DoubleArray> arrays; // oldest first
    long long bytes = 0;
};

Keep& keep() {
    // Never destroyed: a fit ending during the program's exit may still give its arrays back.
    static Keep* const instance = new Keep;
    return *instance;
}

long long bytesOf(const DoubleArray& array) {
    return static_cast<long long>(array.count()) * static_cast<long long>(sizeof(double));
}

} // namespace

DoubleArray takeArray(int n) {
    if (n > 0) {
        Keep& k = keep();
        DoubleArray found;
        {
            std::lock_guard lock(k.mutex);
            // The most recently kept first: a fit's four arrays are all the same size.
            for (auto it = k.arrays.rbegin(); it != k.arrays.rend(); ++it) {
                if (it->count() != n) continue;
                found = std::move(*it);
                k.bytes -= bytesOf(found);
                k.arrays.erase(std::next(it).base());
                break;
            }
        }
        if (found.count() == n) {
            found.fill(0.0);
            return found;
        }
    }
    return DoubleArray(n);
}

void giveBack(DoubleArray& array) {
    DoubleArray given = std::move(array);
    const long long bytes = bytesOf(given);
    if (bytes == 0 || bytes > MaxKeptBytes) return;
    Keep& k = keep();
    std::deque<DoubleArray> released; // freed outside the lock
    std::lock_guard lock(k.mutex);
    while (!k.arrays.empty() &&
           (static_cast<int>(k.arrays.size()) >= MaxKeptArrays || k.bytes + bytes > MaxKeptBytes)) {
        k.bytes -= bytesOf(k.arrays.front());
        released.push_back(std::move(k.arrays.front()));
        k.arrays.pop_front();
    }
    k.bytes += bytes;
    k.arrays.push_back(std::move(given));
}

int keptArrays() {
    Keep& k = keep();
    std::lock_guard lock(k.mutex);
    return static_cast<int>(k.arrays.size());
}

} // namespace nlrwork
