#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "core/tests/coretestsupport.h"
#include "foundation/bitlist.h"

// A dataset with x 0..n-1 (stored) and the given y values.
inline DataObject* rampDataset(const char* name, int n, double slope = 1.0, double offset = 0.0) {
    ensureCoreStartup();
    auto* d = new DataObject();
    d->name = name;
    DoubleArray x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = offset + slope * i;
    }
    d->xArray = x;
    d->yArray = y;
    d->updateRange();
    return d;
}

inline std::vector<double> xsOf(const XYBas& d) {
    std::vector<double> v;
    for (int i = 0; i < d.count(); ++i) v.push_back(d.x(i));
    return v;
}

inline std::vector<double> ysOf(const XYBas& d) {
    std::vector<double> v;
    for (int i = 0; i < d.count(); ++i) v.push_back(d.y(i));
    return v;
}

// A bit list with the given bits set, N large enough for them.
inline Bitlist bitsOf(std::initializer_list<int> bits, int n = 64) {
    Bitlist b(static_cast<uint32_t>(n));
    for (int i : bits) b.set(static_cast<uint32_t>(i));
    return b;
}

// Whether the file holds exactly the bytes; else where the two first part.
inline ::testing::AssertionResult holdsBytes(const std::string& path, const std::string& bytes) {
    const std::string now = readWholeFile(path);
    if (now == bytes) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < now.size() && at < bytes.size() && now[at] == bytes[at]) ++at;
    return ::testing::AssertionFailure()
           << "first difference at byte " << at << " of " << now.size() << " / " << bytes.size();
}
