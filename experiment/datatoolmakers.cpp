#include "experiment/datatoolmakers.h"

#include <map>
#include <mutex>

namespace {

std::mutex& makersMutex() {
    static std::mutex m;
    return m;
}

std::map<unsigned, DataToolMaker>& makers() {
    static std::map<unsigned, DataToolMaker> table;
    return table;
}

std::map<unsigned, DataCommandRunner>& runners() {
    static std::map<unsigned, DataCommandRunner> table;
    return table;
}

} // namespace

void setDataToolMaker(unsigned command, ExpWinRec::Maker maker, int key) {
    std::lock_guard<std::mutex> hold(makersMutex());
    if (maker)
        makers()[command] = DataToolMaker{maker, key};
    else
        makers().erase(command);
}

DataToolMaker dataToolMaker(unsigned command) {
    std::lock_guard<std::mutex> hold(makersMutex());
    const auto found = makers().find(command);
    return found == makers().end() ? DataToolMaker{} : found->second;
}

void setDataCommandRunner(unsigned command, DataCommandRunner runner) {
    std::lock_guard<std::mutex> hold(makersMutex());
    if (runner)
        runners()[command] = runner;
    else
        runners().erase(command);
}

DataCommandRunner dataCommandRunner(unsigned command) {
    std::lock_guard<std::mutex> hold(makersMutex());
    const auto found = runners().find(command);
    return found == runners().end() ? nullptr : found->second;
}
