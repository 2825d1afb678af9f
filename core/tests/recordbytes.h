#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/header.h"
#include "core/ranger.h"
#include "core/transformer.h"
#include "foundation/classregistry.h"

// Builds stored records byte by byte, little-endian, the way the files hold them.
class RecordBytes {
public:
    template <class T>
    RecordBytes& put(T value) {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        bytes_.append(raw, sizeof(T));
        return *this;
    }
    RecordBytes& i16(int16_t v) { return put(v); }
    RecordBytes& u16(uint16_t v) { return put(v); }
    RecordBytes& i32(int32_t v) { return put(v); }
    RecordBytes& u32(uint32_t v) { return put(v); }
    RecordBytes& f32(float v) { return put(v); }
    RecordBytes& f64(double v) { return put(v); }
    RecordBytes& byte(uint8_t v) { return put(v); }
    // A Str record: capacity, then the text, its zero and zeros up to the capacity.
    RecordBytes& str(const std::string& text, int32_t capacity) {
        i32(capacity);
        std::string buffer(static_cast<size_t>(capacity), '\0');
        buffer.replace(0, text.size(), text);
        bytes_ += buffer;
        return *this;
    }
    // An old-format text: a length byte, then the characters.
    RecordBytes& oldText(const std::string& text) {
        byte(static_cast<uint8_t>(text.size()));
        bytes_ += text;
        return *this;
    }
    RecordBytes& doubles(std::initializer_list<double> values) {
        i32(static_cast<int32_t>(values.size()));
        for (double v : values) f64(v);
        return *this;
    }
    // The record of an empty string collection made with limit 10 and step 10.
    RecordBytes& emptyLines() { return i16(0).i32(0).i32(10).i32(10).u16(0); }
    RecordBytes& raw(const std::string& more) {
        bytes_ += more;
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// The registry the dataset records need: the library classes and those of the datasets.
inline void registerDatasetTestClasses() {
    freeClassRegistry();
    registerLibraryClasses();
    registerClass(Header::ClassId, Header::newFromStream);
    registerClass(Transformer::ClassId, Transformer::newFromStream);
    registerClass(Ranger::ClassId, Ranger::newFromStream);
    registerClass(RangeRecord::ClassId, RangeRecord::newFromStream);
}
