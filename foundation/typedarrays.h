#pragma once

#include <cstdint>

#include "foundation/basearray.h"
#include "foundation/classregistry.h"

// The seven persistent array classes. Each is the array design over its element type with a class
// id of its own; the stream record is the same for all (a 4-byte count, then the raw elements).
// LongArray holds 32-bit elements whatever the size of the platform's long, and CharArray holds
// unsigned bytes, as the stored files have them.

// 64-bit IEEE 754 elements (class id 203).
class DoubleArray : public BaseArray<double> {
public:
    static constexpr int32_t ClassId = 203;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new DoubleArray(*this); }
    // A new array of n zero elements; the caller owns it.
    static DoubleArray* make(int n) { return new DoubleArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<DoubleArray>(s); }
};

// 32-bit IEEE 754 elements (class id 201).
class FloatArray : public BaseArray<float> {
public:
    static constexpr int32_t ClassId = 201;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new FloatArray(*this); }
    static FloatArray* make(int n) { return new FloatArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<FloatArray>(s); }
};

// Signed 32-bit elements (class id 202).
class IntArray : public BaseArray<int32_t> {
public:
    static constexpr int32_t ClassId = 202;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new IntArray(*this); }
    static IntArray* make(int n) { return new IntArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<IntArray>(s); }
};

// Signed 32-bit elements, the stored form of the old 'long' (class id 204). Has no stepFill.
class LongArray : public BaseArray<int32_t> {
public:
    static constexpr int32_t ClassId = 204;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new LongArray(*this); }
    static LongArray* make(int n) { return new LongArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<LongArray>(s); }
    void stepFill(int32_t from, int32_t to, int32_t step) = delete;
};

// Signed 16-bit elements (class id 205).
class ShortArray : public BaseArray<int16_t> {
public:
    static constexpr int32_t ClassId = 205;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new ShortArray(*this); }
    static ShortArray* make(int n) { return new ShortArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<ShortArray>(s); }
};

// Unsigned 8-bit elements: plain characters are unsigned in the stored data (class id 206).
class CharArray : public BaseArray<uint8_t> {
public:
    static constexpr int32_t ClassId = 206;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new CharArray(*this); }
    static CharArray* make(int n) { return new CharArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<CharArray>(s); }
};

// Unsigned 8-bit elements (class id 207).
class UCharArray : public BaseArray<uint8_t> {
public:
    static constexpr int32_t ClassId = 207;
    using BaseArray::BaseArray;
    using BaseArray::operator=;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new UCharArray(*this); }
    static UCharArray* make(int n) { return new UCharArray(n); }
    static BaseObj* newFromStream(ObjStream& s) { return streamFactory<UCharArray>(s); }
};

// Registers the seven array classes with their stream factories.
void registerArrayClasses();
