#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Builds expected stored records field by field, as raw little-endian images.
class RecordBytes {
public:
    template <class T>
    RecordBytes& field(T value) {
        char raw[sizeof value];
        std::memcpy(raw, &value, sizeof value);
        bytes_.append(raw, sizeof value);
        return *this;
    }
    // A Str record: the capacity, then the text, its zero and zeros up to the capacity.
    RecordBytes& str(const char* text, int32_t capacity) {
        field(capacity);
        std::string buffer(static_cast<size_t>(capacity), '\0');
        buffer.replace(0, std::strlen(text), text);
        bytes_ += buffer;
        return *this;
    }
    // An old-format text: a length byte and the characters.
    RecordBytes& oldText(const char* text) {
        field(static_cast<uint8_t>(std::strlen(text)));
        bytes_ += text;
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};
