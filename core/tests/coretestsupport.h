#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>

#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/equation.h"
#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "foundation/tests/tempdir.h"
#include "foundation/typedarrays.h"

// The start-up the application performs: the class library's and the core's classes registered,
// and the built-in default model (no library beside a program in a directory that does not exist).
// Other tests may empty the registry, so every call checks it again.
inline void ensureCoreStartup() {
    const int32_t needed[] = {1, 20, 21, 203, 2002, 2103, 2205, 2310, 2311, 2350, 2351, 2352};
    for (int32_t id : needed)
        if (!findClass(id)) {
            registerFoundationClasses();
            registerCoreClasses();
            break;
        }
    if (EqnCollection::defaultModel().name.isEmpty())
        EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
}

// A directory of its own under the system's temporary directory, removed with its contents.
class ScratchDir : public ScratchDirectory {
public:
    explicit ScratchDir(const std::string& tag, Reach reach = OwnerOnly)
        : ScratchDirectory("kalvor-" + tag, reach) {}

    std::string file(const std::string& name) const { return (directory() / name).string(); }
    const std::filesystem::path& path() const { return directory(); }
};

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A new experiment dataset with the given x and y values (stored x).
inline DataObject* makeDataset(const char* name, std::initializer_list<double> xs,
                               std::initializer_list<double> ys) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray x(static_cast<int>(xs.size()), xs.begin());
    DoubleArray y(static_cast<int>(ys.size()), ys.begin());
    // Keep x stored even when evenly spaced, as imported data usually are not.
    d->xArray = x;
    d->yArray = y;
    d->updateRange();
    return d;
}

// Frees the dataset and makes a new, empty one at the very address it had, as an allocator may
// when another tool frees a dataset and makes one soon after. The caller holds where it stood.
inline DataObject* remakeAtSameAddress(DataObject* freed) {
    freed->~DataObject();
    return new (freed) DataObject();
}
