#pragma once

#include <cstdint>
#include <memory>

#include "foundation/baseobj.h"

// One node of the settings store's chain, persistent with class id 2: a key, the object stored
// under it and the rest of the chain. A node whose key is 0 (or negative) is an end node: it holds
// no object and no next node, and every chain ends with exactly one.
//
// Stored record: key (int32); when key > 0, the object as a tagged object (0 for none), then the
// next node as a tagged object (class id 2 and its own record). Keys keep the order of their first
// put, in memory and in the file.
//
// Every operation walks the chain from the node it is called on. The chain is walked, copied,
// read and destroyed in loops, so a long chain costs no stack.
class SysObj : public BaseObj {
public:
    static constexpr int32_t ClassId = 2;

    // An end node (key 0).
    SysObj() = default;
    // A node that takes the object under key, followed by a new end node (a key of 0 or below
    // gives an end node and the object is deleted).
    SysObj(int32_t key, BaseObj* object);
    // A deep copy: clones of the objects and of the rest of the chain.
    SysObj(const SysObj& other);
    SysObj& operator=(const SysObj&) = delete;
    // Deletes the objects and the rest of the chain.
    ~SysObj() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new SysObj(*this); }
    // Reads the chain into this end node. When the stream fails (an object of an unregistered
    // class, a node tagged with another class, data that end inside the chain, nesting deeper
    // than any store holds) the status is -2 and this node is left an empty end node.
    ObjStream& read(ObjStream& s) override;
    // Writes the chain. An object of an unregistered class sets status -1.
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 2: an end node, then read.
    static BaseObj* newFromStream(ObjStream& s);

    // A new copy of the object stored under key; null when the key is absent, holds no object, or
    // is 0 or below.
    std::unique_ptr<BaseObj> get(int32_t key) const;
    // Copies the stored object's fields into an existing object through a memory stream (the
    // stored object's write, then into's read). False, with into untouched, when the key is absent,
    // holds no object, or holds an object of another class id; otherwise true when the read
    // succeeded.
    bool load(int32_t key, BaseObj& into) const;
    // Stores a clone of object under key: a present key keeps its place and its old object is
    // deleted; a new key is appended. False, with nothing stored, for a key of 0 or below (such a
    // node would end the chain in the file and lose the nodes behind it).
    bool put(int32_t key, const BaseObj& object);
    // put with a new StructObj holding a copy of size bytes from data.
    bool putBytes(int32_t key, const void* data, int32_t size);
    // The byte block stored under key by putBytes (owned by the chain); null when the key is
    // absent, holds no byte block, or the block is empty.
    const uint8_t* bytes(int32_t key) const;
    // The size of that byte block; -1 when the key holds none.
    int32_t byteCount(int32_t key) const;

    int32_t key() const { return key_; }
    bool isEnd() const { return key_ <= 0; }
    // The object of this node (null in an end node).
    const BaseObj* object() const { return object_.get(); }
    // The next node (null in an end node).
    const SysObj* next() const { return next_.get(); }
    // The number of keyed nodes from this one to the end.
    int count() const;

private:
    // The node holding key, or null.
    const SysObj* find(int32_t key) const;
    // Stores the object under key (taking it), appending a node when the key is new.
    bool store(int32_t key, std::unique_ptr<BaseObj> object);
    // Deletes the object and the rest of the chain; the node becomes an end node with key 0.
    void clear();

    int32_t key_ = 0;
    std::unique_ptr<BaseObj> object_;
    std::unique_ptr<SysObj> next_;
};
