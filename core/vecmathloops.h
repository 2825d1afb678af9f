#pragma once

// The array loops of vecmath, one set per instruction set. The vectors of 256 and 512 bits go to
// the library in registers only when the calling file is compiled for their instruction set: a
// function's target attribute does not change how clang passes them (it passes them in memory,
// which the library never reads), so each of those sets lives in a file compiled with its flag
// (core/CMakeLists.txt). This header includes nothing: a file compiled for a wider set must
// not define inline functions that another file could end up calling on a processor without it.

namespace vecmath::loops {

// out[j] := f(v[j]) for j < n; out may be v itself.
using Unary = void (*)(const double*, double*, int);
// out[j] := f(a[j * aStep], b[j * bStep]) for j < n; out may be an operand whose step is 1.
using Binary = void (*)(const double*, int, const double*, int, double*, int);

#define KV_VECMATH_DECLARE(SUFFIX)                                                                 \
    void exp##SUFFIX(const double* v, double* out, int n);                                         \
    void log##SUFFIX(const double* v, double* out, int n);                                         \
    void sin##SUFFIX(const double* v, double* out, int n);                                         \
    void cos##SUFFIX(const double* v, double* out, int n);                                         \
    void pow##SUFFIX(const double* a, int aStep, const double* b, int bStep, double* out, int n);

// The Avx set only on a processor that runs AVX, the Avx512 set only on one that runs AVX-512F.
KV_VECMATH_DECLARE(Avx)
KV_VECMATH_DECLARE(Avx512)

#undef KV_VECMATH_DECLARE

} // namespace vecmath::loops

// A function over an array, W values at a time; the last few go through a full vector of which
// the unused lanes hold 1.0 (a value every function takes without trouble).
#define KV_VECMATH_UNARY(NAME, ATTR, VEC, W, LOAD, STORE, FN)                                      \
    ATTR void NAME(const double* v, double* out, int n) {                                          \
        int j = 0;                                                                                 \
        for (; j + W <= n; j += W) STORE(out + j, FN(LOAD(v + j)));                                \
        if (j < n) {                                                                               \
            alignas(64) double tail[W];                                                            \
            for (int k = 0; k < W; ++k) tail[k] = j + k < n ? v[j + k] : 1.0;                      \
            STORE(tail, FN(LOAD(tail)));                                                           \
            for (int k = 0; j + k < n; ++k) out[j + k] = tail[k];                                  \
        }                                                                                          \
    }

#define KV_VECMATH_BINARY(NAME, ATTR, VEC, W, LOAD, STORE, SET1, FN)                               \
    ATTR void NAME(const double* a, int aStep, const double* b, int bStep, double* out, int n) {   \
        int j = 0;                                                                                 \
        const VEC aAll = SET1(*a), bAll = SET1(*b);                                                \
        for (; j + W <= n; j += W)                                                                 \
            STORE(out + j, FN(aStep ? LOAD(a + j) : aAll, bStep ? LOAD(b + j) : bAll));            \
        if (j < n) {                                                                               \
            alignas(64) double ta[W], tb[W];                                                       \
            for (int k = 0; k < W; ++k) {                                                          \
                ta[k] = j + k < n ? a[(j + k) * aStep] : 1.0;                                      \
                tb[k] = j + k < n ? b[(j + k) * bStep] : 1.0;                                      \
            }                                                                                      \
            STORE(ta, FN(LOAD(ta), LOAD(tb)));                                                     \
            for (int k = 0; j + k < n; ++k) out[j + k] = ta[k];                                    \
        }                                                                                          \
    }

// The five array forms of one instruction set, named <function><SUFFIX>.
#define KV_VECMATH_VARIANT(SUFFIX, ATTR, VEC, W, LOAD, STORE, SET1, LIB)                           \
    KV_VECMATH_UNARY(exp##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_exp##LIB)                       \
    KV_VECMATH_UNARY(log##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_log##LIB)                       \
    KV_VECMATH_UNARY(sin##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_sin##LIB)                       \
    KV_VECMATH_UNARY(cos##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_cos##LIB)                       \
    KV_VECMATH_BINARY(pow##SUFFIX, ATTR, VEC, W, LOAD, STORE, SET1, Sleef_pow##LIB)
