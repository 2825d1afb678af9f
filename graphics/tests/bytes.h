#pragma once

// Builds stored records field by field, little-endian, for golden-record tests.

#include <cstdint>
#include <cstring>
#include <string>

class Bytes {
public:
    template <class T>
    Bytes& put(T v) {
        char b[sizeof v];
        std::memcpy(b, &v, sizeof v);
        data.append(b, sizeof v);
        return *this;
    }
    Bytes& i16(int16_t v) { return put(v); }
    Bytes& i32(int32_t v) { return put(v); }
    Bytes& u16(uint16_t v) { return put(v); }
    Bytes& f32(float v) { return put(v); }
    Bytes& f64(double v) { return put(v); }
    // The string class's form: capacity, then the buffer with its terminating zero.
    Bytes& str(const char* text) {
        const auto n = static_cast<int32_t>(std::strlen(text) + 1);
        i32(n);
        data.append(text, static_cast<std::size_t>(n));
        return *this;
    }
    Bytes& graphic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t layout, int32_t state) {
        return i32(x1).i32(y1).i32(x2).i32(y2).i32(1).i32(-1).i32(-1).i32(layout).i32(state);
    }
    // The collection header of a list of graphics.
    Bytes& list(int32_t count) { return i32(count).i32(5).i32(5).u16(4); }

    std::string data;
};
