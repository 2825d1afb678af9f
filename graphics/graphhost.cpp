/*
 * Keeps a process-wide set of the living hosts under one mutex. Each constructor adds its host and
 * each destructor removes it, so isLive can answer by looking up the pointer.
 */
#include "graphics/graphhost.h"

#include <mutex>
#include <unordered_set>

namespace {

// Hosts may live on the threads of their windows.
std::mutex& hostsMutex() {
    static std::mutex m;
    return m;
}

std::unordered_set<const GraphHost*>& liveHosts() {
    static std::unordered_set<const GraphHost*> hosts;
    return hosts;
}

} // namespace

GraphHost::GraphHost() {
    const std::lock_guard lock(hostsMutex());
    liveHosts().insert(this);
}

GraphHost::~GraphHost() {
    const std::lock_guard lock(hostsMutex());
    liveHosts().erase(this);
}

bool GraphHost::isLive(const GraphHost* host) {
    // A null pointer is answered without taking the lock.
    if (!host) return false;
    const std::lock_guard lock(hostsMutex());
    return liveHosts().contains(host);
}
