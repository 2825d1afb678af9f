/*
 * Defines fixed-width integer names, the handle types, the POINTL, SIZEL and RECTL geometry
 * structs, and inline helpers that pack values into and unpack them from the pointer-sized MPARAM
 * and MRESULT message words. Packing goes through intptr_t or uintptr_t, so a LONG round-trips
 * through a message word whatever the pointer width. The two-short forms put the first value in
 * bits 0 to 15 and the second in bits 16 to 31. The MR helpers mirror the MP ones, several by
 * calling them directly, so a result packed on one side unpacks on the other.
 */
#pragma once

// The base types of the windowing and graphics layer, with the names and conventions the program
// was written for: 32-bit LONG and ULONG whatever the host's long is, pointer-sized message
// parameters and handles, and coordinates in pixels with the origin at the lower left, y up.

#include <cstdint>

using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using BOOL = uint32_t;
using APIRET = ULONG;
using PSZ = char*;
using PCSZ = const char*;
using PCHAR = char*;
using PVOID = void*;
using FIXED = int32_t; // 16.16 fixed point

#ifndef TRUE
// Guarded so that a definition already made by an earlier header is kept rather than redefined.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are pointer-sized and never reused soon, so a stale handle fails cleanly.
using LHANDLE = uintptr_t;
using HWND = LHANDLE;
using HAB = LHANDLE;
using HMQ = LHANDLE;
using HPS = LHANDLE;
using HDC = LHANDLE;
using HRGN = LHANDLE;
using HBITMAP = LHANDLE;
using HPOINTER = LHANDLE;
using HMODULE = LHANDLE;
using HACCEL = LHANDLE;
using HMTX = LHANDLE;
using HEV = LHANDLE;
using TID = ULONG;
// Every handle type above is LHANDLE, so all of them compare against this one zero constant.
constexpr LHANDLE NULLHANDLE = 0;

using MPARAM = void*;
using MRESULT = void*;
using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

struct POINTL {
    LONG x;
    LONG y;
};
struct SIZEL {
    LONG cx;
    LONG cy;
};
struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};
using PPOINTL = POINTL*;
using PRECTL = RECTL*;

// Message parameter packing.
inline MPARAM MPFROMP(const void* p) {
    return const_cast<void*>(p);
}
inline MPARAM MPFROMHWND(HWND h) {
    return reinterpret_cast<MPARAM>(h);
}
inline MPARAM MPFROMLONG(LONG l) {
    // Goes through intptr_t so a negative LONG is sign-extended and LONGFROMMP gives it back: -5
    // packs and returns as -5.
    return reinterpret_cast<MPARAM>(static_cast<intptr_t>(l));
}
inline MPARAM MPFROMSHORT(SHORT s) {
    // Casting through USHORT zero-extends: SHORT -1 packs as 0xFFFF, so LONGFROMMP reads 65535,
    // not -1.
    return MPFROMLONG(static_cast<USHORT>(s));
}
inline MPARAM MPFROM2SHORT(SHORT lo, SHORT hi) {
    // Each half is cut to 16 bits before the shift, so a negative lo cannot spill into hi: lo 3,
    // hi 2 packs as 0x00020003.
    return reinterpret_cast<MPARAM>(
        static_cast<uintptr_t>(static_cast<ULONG>(static_cast<USHORT>(lo)) |
                               (static_cast<ULONG>(static_cast<USHORT>(hi)) << 16)));
}
inline MPARAM MPFROMCHAR(UCHAR c) {
    return MPFROMLONG(c);
}
inline PVOID PVOIDFROMMP(MPARAM mp) {
    return mp;
}
inline HWND HWNDFROMMP(MPARAM mp) {
    return reinterpret_cast<HWND>(mp);
}
inline LONG LONGFROMMP(MPARAM mp) {
    // Keeps only the low 32 bits of the pointer-sized word.
    return static_cast<LONG>(reinterpret_cast<intptr_t>(mp));
}
inline ULONG ULONGFROMMP(MPARAM mp) {
    return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
    return static_cast<USHORT>(ULONGFROMMP(mp) & 0xFFFF);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
    // Shifts the 32-bit value, so bits above 31 of a wider pointer never reach the high short.
    return static_cast<USHORT>(ULONGFROMMP(mp) >> 16);
}
inline UCHAR CHAR1FROMMP(MPARAM mp) {
    return static_cast<UCHAR>(ULONGFROMMP(mp) & 0xFF);
}
inline UCHAR CHAR2FROMMP(MPARAM mp) {
    // Bits 8 to 15: 0x11223344 gives 0x33.
    return static_cast<UCHAR>((ULONGFROMMP(mp) >> 8) & 0xFF);
}
inline UCHAR CHAR3FROMMP(MPARAM mp) {
    return static_cast<UCHAR>((ULONGFROMMP(mp) >> 16) & 0xFF);
}
inline UCHAR CHAR4FROMMP(MPARAM mp) {
    return static_cast<UCHAR>((ULONGFROMMP(mp) >> 24) & 0xFF);
}

inline MRESULT MRFROMP(const void* p) {
    return const_cast<void*>(p);
}
inline MRESULT MRFROMLONG(LONG l) {
    return reinterpret_cast<MRESULT>(static_cast<intptr_t>(l));
}
inline MRESULT MRFROMSHORT(SHORT s) {
    return MRFROMLONG(static_cast<USHORT>(s));
}
inline MRESULT MRFROM2SHORT(SHORT lo, SHORT hi) {
    return MPFROM2SHORT(lo, hi);
}
inline LONG LONGFROMMR(MRESULT mr) {
    return static_cast<LONG>(reinterpret_cast<intptr_t>(mr));
}
inline USHORT SHORT1FROMMR(MRESULT mr) {
    return SHORT1FROMMP(mr);
}
inline USHORT SHORT2FROMMR(MRESULT mr) {
    return SHORT2FROMMP(mr);
}
inline PVOID PVOIDFROMMR(MRESULT mr) {
    return mr;
}

inline USHORT LOUSHORT(ULONG l) {
    return static_cast<USHORT>(l & 0xFFFF);
}
inline USHORT HIUSHORT(ULONG l) {
    return static_cast<USHORT>(l >> 16);
}
inline FIXED MAKEFIXED(SHORT whole, USHORT fraction) {
    // The whole part fills the high 16 bits and the fraction the low 16: whole 1, fraction 0x8000
    // makes 0x00018000, which is 1.5.
    return static_cast<FIXED>((static_cast<ULONG>(static_cast<USHORT>(whole)) << 16) | fraction);
}
