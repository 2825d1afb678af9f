/*
 * Keeps a byte block as an int32 size followed by that many bytes; read fills a new block aside
 * and swaps it in only after the whole record arrived, so a failed stream leaves the old block.
 */
#include "pmframe/structobj.h"

#include <cstring>

#include "foundation/objstream.h"

StructObj::StructObj(const void* data, int32_t size) {
    // Null data or a size of 0 or below keeps the defaults: nothing is allocated and the size
    // stays 0.
    if (!data || size <= 0) return;
    bytes_ = std::make_unique<uint8_t[]>(static_cast<std::size_t>(size));
    std::memcpy(bytes_.get(), data, static_cast<std::size_t>(size));
    size_ = size;
}

StructObj::StructObj(const StructObj& other) : StructObj(other.data(), other.size()) {}

ObjStream& StructObj::read(ObjStream& s) {
    int32_t n = 0;
    s.get(n);
    if (s.status != ObjStream::Good) return s;
    // The size comes from the file: nothing is allocated for data that cannot be there.
    if (!s.expectBytes(n)) return s;
    std::unique_ptr<uint8_t[]> block;
    if (n > 0) {
        block = std::make_unique<uint8_t[]>(static_cast<std::size_t>(n));
        s.readBytes(block.get(), static_cast<std::size_t>(n));
        if (s.status != ObjStream::Good) return s;
    }
    // A record of size 0 leaves bytes_ null, so data() gives null for it.
    bytes_ = std::move(block);
    size_ = n;
    return s;
}

ObjStream& StructObj::write(ObjStream& s) const {
    s.put(size_);
    if (size_ > 0) s.writeBytes(bytes_.get(), static_cast<std::size_t>(size_));
    return s;
}

BaseObj* StructObj::newFromStream(ObjStream& s) {
    auto* block = new StructObj();
    block->read(s);
    return block;
}
