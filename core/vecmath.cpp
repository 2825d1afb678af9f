#include "core/vecmath.h"

#include <sleef.h>

#include <atomic>

#include "core/vecmathloops.h"

namespace {

using namespace vecmath::loops;

// The SSE variants are compiled here, each loop asking for its own instruction set: vectors of
// 128 bits go to the library in registers whatever the calling file is compiled for. The wider
// ones live in files of their own (core/vecmathloops.h says why). The variants without fused
// multiply-add compute the same bits as each other.
KV_VECMATH_VARIANT(Sse2, , __m128d, 2, _mm_loadu_pd, _mm_storeu_pd, _mm_set1_pd, d2_u10sse2)
KV_VECMATH_VARIANT(Sse41, __attribute__((target("sse4.1"))), __m128d, 2, _mm_loadu_pd,
                   _mm_storeu_pd, _mm_set1_pd, d2_u10sse4)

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

} // namespace

namespace vecmath {

// One value goes through the SSE2 variant, which every x86-64 processor runs and which computes the
// same bits as the others.
double exp(double v) {
    return _mm_cvtsd_f64(Sleef_expd2_u10sse2(_mm_set1_pd(v)));
}

double log(double v) {
    return _mm_cvtsd_f64(Sleef_logd2_u10sse2(_mm_set1_pd(v)));
}

double sin(double v) {
    return _mm_cvtsd_f64(Sleef_sind2_u10sse2(_mm_set1_pd(v)));
}

double cos(double v) {
    return _mm_cvtsd_f64(Sleef_cosd2_u10sse2(_mm_set1_pd(v)));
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
