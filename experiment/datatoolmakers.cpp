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
