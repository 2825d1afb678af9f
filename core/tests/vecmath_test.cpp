/*
 * Checks vecmath's exp, log, sin, cos and pow against long double references from the C library,
 * to within one unit in the last place. It also checks that the array forms give the scalar
 * results bit for bit, in place or not, for each instruction set the processor can be switched to.
 * The inputs are random values over each function's range, the same values scaled by 1e-3 and
 * 1e-9, and edges: signed zeros, infinities, NaN and the smallest subnormal. The variant in use is
 * saved before each sweep and put back after it.
 */
#include "core/vecmath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Units in the last place between a double and a more precise reference.
double ulps(double value, long double reference) {
    // NaN on both sides counts 0; on one side only it counts 1e9, so any check of at most 1 fails.
    if (std::isnan(value) || std::isnan(static_cast<double>(reference)))
        return std::isnan(value) == std::isnan(static_cast<double>(reference)) ? 0 : 1e9;
    const double nearest = static_cast<double>(reference);
    if (std::isinf(nearest)) return value == nearest ? 0 : 1e9;
    // The unit is the gap above |nearest|; for 1.0 it is 2^-52 ≈ 2.2e-16. The difference is taken
    // in long double so that an error under one unit is not rounded away.
    const double unit = std::nextafter(std::fabs(nearest), inf) - std::fabs(nearest);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - reference) / unit);
}

// Arguments over the ranges the functions meet: wide and narrow random values and the edges.
std::vector<double> arguments(double low, double high) {
    // The fixed seed gives every call the same draws. In the power test, base j and exponent j
    // therefore come from the same draw, mapped to their two ranges.
    std::mt19937_64 random(25);
    std::uniform_real_distribution<double> wide(low, high);
    std::vector<double> out;
    for (int k = 0; k < 3000; ++k) {
        const double v = wide(random);
        out.push_back(v);
        // The scaled copies reach small arguments near zero that a uniform draw over a wide range
        // almost never gives; for sin, 1e6 × 1e-9 = 1e-3.
        out.push_back(v * 1e-3);
        out.push_back(v * 1e-9);
    }
    // 3000 × 3 draws plus these 10 edges make 9010 arguments; 5e-324 is the smallest subnormal.
    for (double edge : {0.0, -0.0, 1.0, -1.0, 0.5, 1e-300, 5e-324, inf, -inf, nan})
        out.push_back(edge);
    return out;
}

using Scalar = double (*)(double);
using Array = void (*)(const double*, double*, int);

struct Function {
    const char* name;
    Scalar scalar;
    Array array;
    long double (*reference)(long double);
    double low, high;
};

// e^709 ≈ 8.2e307 is still finite, and e^-745 lies at the bottom of the subnormals, so exp's range
// ends where its results stop being finite or nonzero.
const Function functions[] = {
    {"exp", vecmath::exp, vecmath::exp, [](long double v) { return expl(v); }, -745, 709},
    {"log", vecmath::log, vecmath::log, [](long double v) { return logl(v); }, 1e-300, 1e300},
    {"sin", vecmath::sin, vecmath::sin, [](long double v) { return sinl(v); }, -1e6, 1e6},
    {"cos", vecmath::cos, vecmath::cos, [](long double v) { return cosl(v); }, -1e6, 1e6},
};

bool sameBits(double a, double b) {
    // a != a holds only for NaN, so any two NaNs match, whatever their bits.
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b) || (a != a && b != b);
}

// Every function within 1 ulp over its range, and the same bits for a value alone and in an
// array of any length (the last values of which go through a part-filled vector), in place or
// not, with each instruction set the processor runs.
TEST(VecMath, OneUlpAndTheSameBitsAloneInArraysAndInEveryInstructionSet) {
    const vecmath::Variant used = vecmath::variant();
    for (const Function& f : functions) {
        std::vector<double> in = arguments(f.low, f.high);
        // Only log starts with 'l'. Its arguments are made non-negative, and ±0 is skipped below,
        // since log 0 = -inf is checked in the edge test.
        if (f.name[0] == 'l')
            for (double& v : in) v = std::fabs(v);
        for (double v : in) {
            if (v == 0.0 && f.name[0] == 'l') continue;
            EXPECT_LE(ulps(f.scalar(v), f.reference(v)), 1.0) << f.name << "(" << v << ")";
        }
        for (vecmath::Variant v : {vecmath::Variant::Sse2, vecmath::Variant::Sse41,
                                   vecmath::Variant::Avx, vecmath::Variant::Avx512}) {
            // useVariant answers false for a set this processor cannot run, and that set is
            // skipped.
            if (!vecmath::useVariant(v)) continue;
            // Besides the whole array, lengths 1, 3, 7 and 13 leave a part-filled last vector for
            // widths of 2, 4 or 8 doubles.
            for (int n : {static_cast<int>(in.size()), 1, 3, 7, 13}) {
                std::vector<double> out(n, 0.0);
                f.array(in.data(), out.data(), n);
                std::vector<double> inPlace(in.begin(), in.begin() + n);
                f.array(inPlace.data(), inPlace.data(), n);
                for (int j = 0; j < n; ++j) {
                    ASSERT_TRUE(sameBits(out[j], f.scalar(in[j])))
                        << f.name << "(" << in[j] << ") with " << vecmath::variantName(v);
                    ASSERT_TRUE(sameBits(inPlace[j], out[j]));
                }
            }
        }
        // Puts back the variant found at the start, for the next function and the later tests.
        vecmath::useVariant(used);
    }
}

TEST(VecMath, PowerOfArraysAndOfOneValue) {
    const std::vector<double> bases = arguments(0, 50);
    std::vector<double> exponents = arguments(-20, 20);
    const int n = static_cast<int>(bases.size());
    for (int j = 0; j < n; ++j) {
        const double b = bases[j], e = exponents[j];
        if (!std::isfinite(b) || !std::isfinite(e) || b == 0.0) continue;
        const long double reference = powl(b, e);
        // Results beyond 1e300 or below 1e-300 are left out, where overflow or subnormal rounding
        // would make one unit meaningless.
        if (std::fabs(reference) > 1e300L || std::fabs(reference) < 1e-300L) continue;
        EXPECT_LE(ulps(vecmath::pow(b, e), reference), 1.0) << b << "^" << e;
    }
    // Per point, or one base or one exponent for all, the same bits as one at a time, with each
    // instruction set the processor runs.
    const vecmath::Variant used = vecmath::variant();
    for (vecmath::Variant v : {vecmath::Variant::Sse2, vecmath::Variant::Sse41,
                               vecmath::Variant::Avx, vecmath::Variant::Avx512}) {
        if (!vecmath::useVariant(v)) continue;
        SCOPED_TRACE(vecmath::variantName(v));
        std::vector<double> out(n), uniformBase(n), uniformExponent(n);
        // A stride of 1 walks an array; a stride of 0 repeats its one value for all n points.
        vecmath::pow(bases.data(), 1, exponents.data(), 1, out.data(), n);
        const double base = 1.7, exponent = -2.5;
        vecmath::pow(&base, 0, exponents.data(), 1, uniformBase.data(), n);
        vecmath::pow(bases.data(), 1, &exponent, 0, uniformExponent.data(), n);
        for (int j = 0; j < n; ++j) {
            ASSERT_TRUE(sameBits(out[j], vecmath::pow(bases[j], exponents[j])));
            ASSERT_TRUE(sameBits(uniformBase[j], vecmath::pow(base, exponents[j])));
            ASSERT_TRUE(sameBits(uniformExponent[j], vecmath::pow(bases[j], exponent)));
        }
    }
    vecmath::useVariant(used);
}

// The values at the edges are the C library's.
TEST(VecMath, EdgesAsTheCLibraryGivesThem) {
    // denorm_min is 2^-1074, which pow(2, -1074) must give exactly.
    const double tiny = std::numeric_limits<double>::denorm_min();
    // 710 overflows to inf, -746 underflows to 0 and -740 gives a subnormal; each must match the C
    // library's bits or lie within one unit of expl.
    for (double v : {-inf, inf, 710.0, -746.0, -740.0, 0.0, -0.0, nan})
        EXPECT_TRUE(sameBits(vecmath::exp(v), std::exp(v)) || ulps(vecmath::exp(v), expl(v)) <= 1.0)
            << "exp(" << v << ")";
    EXPECT_EQ(vecmath::log(0.0), -inf);
    EXPECT_EQ(vecmath::log(inf), inf);
    EXPECT_LE(ulps(vecmath::log(tiny), logl(tiny)), 1.0);
    EXPECT_TRUE(std::isnan(vecmath::log(-1.0)));
    // A negative base with a whole exponent keeps its sign by the exponent's parity: (-2)^3 = -8,
    // (-2)^2 = 4.
    EXPECT_EQ(vecmath::pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(vecmath::pow(-2.0, 2.0), 4.0);
    EXPECT_EQ(vecmath::pow(0.0, 2.0), 0.0);
    // As in C's pow, an exponent of 0 or a base of 1 gives 1, even with NaN.
    EXPECT_EQ(vecmath::pow(nan, 0.0), 1.0);
    EXPECT_EQ(vecmath::pow(1.0, nan), 1.0);
    EXPECT_EQ(vecmath::pow(2.0, -1074.0), tiny);
    // 2^1024 is just past the largest double, so the result is inf.
    EXPECT_EQ(vecmath::pow(2.0, 1024.0), inf);
    EXPECT_EQ(vecmath::pow(inf, -1.0), 0.0);
    EXPECT_EQ(vecmath::sin(0.0), 0.0);
    EXPECT_EQ(vecmath::cos(0.0), 1.0);
    EXPECT_TRUE(std::isnan(vecmath::sin(inf)));
}

} // namespace
