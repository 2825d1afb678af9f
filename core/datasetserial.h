#pragma once

#include <atomic>
#include <cstdint>

// A number no other dataset of this run of the program has had: a dataset freed and another made
// later at the same address differ in it, so holdings keyed by it cannot be taken for the new one.
// A copy takes a number of its own; assignment keeps the number. Never stored.
class DatasetSerial {
public:
    DatasetSerial() : value_(next()) {}
    DatasetSerial(const DatasetSerial&) : value_(next()) {}
    DatasetSerial& operator=(const DatasetSerial&) { return *this; }
    uint64_t value() const { return value_; }

private:
    static uint64_t next() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    uint64_t value_;
};
