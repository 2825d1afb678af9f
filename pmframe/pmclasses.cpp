/*
 * Keeps the registration functions in a function-local static list, filled by
 * addPmClassRegistration and run in insertion order by registerPmClasses.
 */
#include "pmframe/pmclasses.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<PmClassRegistration>& registrations() {
    static std::vector<PmClassRegistration> list;
    return list;
}

} // namespace

void addPmClassRegistration(PmClassRegistration registration) {
    auto& list = registrations();
    // A linear search keeps duplicates out, so each function runs once per registerPmClasses.
    if (registration && std::find(list.begin(), list.end(), registration) == list.end())
        list.push_back(registration);
}

void clearPmClassRegistrations() {
    registrations().clear();
}

void registerPmClasses() {
    for (PmClassRegistration registration : registrations()) registration();
}
