#include "core/vecmath.h"

#include <immintrin.h>

#include <atomic>

// The library's functions used here, declared as the library exports them, each with the
// instruction set its vectors need (the library's header declares an instruction set's functions
// only when the whole file is compiled for it, which this one is not: each loop below asks for its
// own). The variants without fused multiply-add compute the same bits as each other.
extern "C" {
__m128d Sleef_expd2_u10sse2(__m128d);
__m128d Sleef_logd2_u10sse2(__m128d);
__m128d Sleef_sind2_u10sse2(__m128d);
__m128d Sleef_cosd2_u10sse2(__m128d);
__m128d Sleef_powd2_u10sse2(__m128d, __m128d);
__attribute__((target("sse4.1"))) __m128d Sleef_expd2_u10sse4(__m128d);
__attribute__((target("sse4.1"))) __m128d Sleef_logd2_u10sse4(__m128d);
__attribute__((target("sse4.1"))) __m128d Sleef_sind2_u10sse4(__m128d);
__attribute__((target("sse4.1"))) __m128d Sleef_cosd2_u10sse4(__m128d);
__attribute__((target("sse4.1"))) __m128d Sleef_powd2_u10sse4(__m128d, __m128d);
__attribute__((target("avx"))) __m256d Sleef_expd4_u10avx(__m256d);
__attribute__((target("avx"))) __m256d Sleef_logd4_u10avx(__m256d);
__attribute__((target("avx"))) __m256d Sleef_sind4_u10avx(__m256d);
__attribute__((target("avx"))) __m256d Sleef_cosd4_u10avx(__m256d);
__attribute__((target("avx"))) __m256d Sleef_powd4_u10avx(__m256d, __m256d);
__attribute__((target("avx512f"))) __m512d Sleef_expd8_u10avx512fnofma(__m512d);
__attribute__((target("avx512f"))) __m512d Sleef_logd8_u10avx512fnofma(__m512d);
__attribute__((target("avx512f"))) __m512d Sleef_sind8_u10avx512fnofma(__m512d);
__attribute__((target("avx512f"))) __m512d Sleef_cosd8_u10avx512fnofma(__m512d);
__attribute__((target("avx512f"))) __m512d Sleef_powd8_u10avx512fnofma(__m512d, __m512d);
}

namespace {

using Unary = void (*)(const double*, double*, int);
using Binary = void (*)(const double*, int, const double*, int, double*, int);

// A function over an array, W values at a time; the last few go through a full vector of which
// the unused lanes hold 1.0 (a value every function takes without trouble).
#define KV_UNARY(NAME, ATTR, VEC, W, LOAD, STORE, FN)                                              \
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

#define KV_BINARY(NAME, ATTR, VEC, W, LOAD, STORE, SET1, FN)                                       \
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

#define KV_VARIANT(SUFFIX, ATTR, VEC, W, LOAD, STORE, SET1, LIB)                                   \
    KV_UNARY(exp##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_exp##LIB)                               \
    KV_UNARY(log##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_log##LIB)                               \
    KV_UNARY(sin##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_sin##LIB)                               \
    KV_UNARY(cos##SUFFIX, ATTR, VEC, W, LOAD, STORE, Sleef_cos##LIB)                               \
    KV_BINARY(pow##SUFFIX, ATTR, VEC, W, LOAD, STORE, SET1, Sleef_pow##LIB)

KV_VARIANT(Sse2, , __m128d, 2, _mm_loadu_pd, _mm_storeu_pd, _mm_set1_pd, d2_u10sse2)
KV_VARIANT(Sse41, __attribute__((target("sse4.1"))), __m128d, 2, _mm_loadu_pd, _mm_storeu_pd,
           _mm_set1_pd, d2_u10sse4)
KV_VARIANT(Avx, __attribute__((target("avx"))), __m256d, 4, _mm256_loadu_pd, _mm256_storeu_pd,
           _mm256_set1_pd, d4_u10avx)
KV_VARIANT(Avx512, __attribute__((target("avx512f"))), __m512d, 8, _mm512_loadu_pd,
           _mm512_storeu_pd, _mm512_set1_pd, d8_u10avx512fnofma)

struct Table {
    vecmath::Variant variant;
    Unary exp, log, sin, cos;
    Binary pow;
};

const Table tables[] = {
    {vecmath::Variant::Sse2, expSse2, logSse2, sinSse2, cosSse2, powSse2},
    {vecmath::Variant::Sse41, expSse41, logSse41, sinSse41, cosSse41, powSse41},
    {vecmath::Variant::Avx, expAvx, logAvx, sinAvx, cosAvx, powAvx},
    {vecmath::Variant::Avx512, expAvx512, logAvx512, sinAvx512, cosAvx512, powAvx512},
};

bool supported(vecmath::Variant v) {
    __builtin_cpu_init();
    switch (v) {
    case vecmath::Variant::Sse2:
        return true;
    case vecmath::Variant::Sse41:
        return __builtin_cpu_supports("sse4.1");
    case vecmath::Variant::Avx:
        return __builtin_cpu_supports("avx");
    case vecmath::Variant::Avx512:
        return __builtin_cpu_supports("avx512f");
    }
    return false;
}

const Table* widest() {
    for (int k = 3; k > 0; --k)
        if (supported(tables[k].variant)) return &tables[k];
    return &tables[0];
}

// The table in use: the widest, chosen at the first call, unless useVariant chose another.
std::atomic<const Table*> chosen{nullptr};

const Table& current() {
    const Table* table = chosen.load(std::memory_order_relaxed);
    if (!table) {
        table = widest();
        chosen.store(table, std::memory_order_relaxed);
    }
    return *table;
}

// One value through the SSE2 variant, which every x86-64 processor runs and which computes the
// same bits as the others.
template <__m128d (*F)(__m128d)>
double one(double v) {
    return _mm_cvtsd_f64(F(_mm_set1_pd(v)));
}

} // namespace

namespace vecmath {

double exp(double v) {
    return one<Sleef_expd2_u10sse2>(v);
}

double log(double v) {
    return one<Sleef_logd2_u10sse2>(v);
}

double sin(double v) {
    return one<Sleef_sind2_u10sse2>(v);
}

double cos(double v) {
    return one<Sleef_cosd2_u10sse2>(v);
}

double pow(double base, double exponent) {
    return _mm_cvtsd_f64(Sleef_powd2_u10sse2(_mm_set1_pd(base), _mm_set1_pd(exponent)));
}

void exp(const double* v, double* out, int n) {
    current().exp(v, out, n);
}

void log(const double* v, double* out, int n) {
    current().log(v, out, n);
}

void sin(const double* v, double* out, int n) {
    current().sin(v, out, n);
}

void cos(const double* v, double* out, int n) {
    current().cos(v, out, n);
}

void pow(const double* base, int baseStep, const double* exponent, int exponentStep, double* out,
         int n) {
    current().pow(base, baseStep, exponent, exponentStep, out, n);
}

Variant variant() {
    return current().variant;
}

const char* variantName(Variant v) {
    static const char* const names[] = {"SSE2", "SSE4.1", "AVX", "AVX-512"};
    return names[static_cast<int>(v)];
}

bool useVariant(Variant v) {
    if (!supported(v)) return false;
    chosen.store(&tables[static_cast<int>(v)], std::memory_order_relaxed);
    return true;
}

} // namespace vecmath
