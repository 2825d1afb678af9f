#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "foundation/arraystats.h"
#include "foundation/tests/childprocess.h"
#include "foundation/typedarrays.h"

namespace {

// A bit list with what the flag-driven operations use: the set-bit count and a bit test that
// answers false past the end.
struct Flags {
    std::vector<bool> bits;
    Flags(std::size_t n, std::initializer_list<unsigned> set) : bits(n) {
        for (unsigned i : set) bits[i] = true;
    }
    int count() const {
        int k = 0;
        for (bool b : bits) k += b;
        return k;
    }
    bool test(unsigned i) const { return i < bits.size() && bits[i]; }
};

template <class A>
std::vector<typename A::value_type> values(const A& a) {
    return {a.begin(), a.end()};
}

template <class A>
A make(std::initializer_list<typename A::value_type> v) {
    return A(static_cast<int>(v.size()), v.begin());
}

// --- The shared design, over all seven classes ---

template <class A>
class EveryArray : public ::testing::Test {};
using ArrayTypes = ::testing::Types<DoubleArray, FloatArray, IntArray, LongArray, ShortArray,
                                    CharArray, UCharArray>;
TYPED_TEST_SUITE(EveryArray, ArrayTypes);

TYPED_TEST(EveryArray, SizeChangesKeepOrClearAsDocumented) {
    using T = typename TypeParam::value_type;
    auto a = make<TypeParam>({1, 2, 3});
    EXPECT_TRUE(a.setSize(3));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2, 3}));
    EXPECT_TRUE(a.setSize(4));
    EXPECT_EQ(values(a), (std::vector<T>{0, 0, 0, 0}));

    a = make<TypeParam>({1, 2, 3});
    EXPECT_TRUE(a.resize(5));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2, 3, 0, 0}));
    EXPECT_TRUE(a.resize(2));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2}));
    // The block shrinks and grows where it lies: what the cut elements held never comes back.
    EXPECT_TRUE(a.resize(5));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2, 0, 0, 0}));
    EXPECT_TRUE(a.resizeUnset(1 << 16));
    EXPECT_EQ(a[1], T(2));
    EXPECT_TRUE(a.resizeUnset(2));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2}));
    EXPECT_FALSE(a.resizeUnset(-1));
    EXPECT_FALSE(a.resize(-1));
    EXPECT_EQ(a.count(), 2);
    EXPECT_TRUE(a.resize(0));
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_FALSE(a.setSize(-3));
    EXPECT_EQ(a.count(), 0);

    TypeParam zeros(3);
    EXPECT_EQ(values(zeros), (std::vector<T>{0, 0, 0}));
    std::unique_ptr<TypeParam> made(TypeParam::make(2));
    EXPECT_EQ(made->count(), 2);
}

TYPED_TEST(EveryArray, CopiesAreDeepAndCloneKeepsTheClass) {
    auto a = make<TypeParam>({4, 5});
    TypeParam b(a);
    b[0] = 9;
    EXPECT_EQ(a[0], 4);
    std::unique_ptr<BaseObj> c(a.clone());
    ASSERT_NE(dynamic_cast<TypeParam*>(c.get()), nullptr);
    EXPECT_EQ(c->classId(), a.classId());
    EXPECT_TRUE(*static_cast<TypeParam*>(c.get()) == a);
    b = a;
    EXPECT_TRUE(b == a);
    a.append(a); // appending an array to itself reads its own old elements
    EXPECT_EQ(values(a), (std::vector<typename TypeParam::value_type>{4, 5, 4, 5}));
}

TYPED_TEST(EveryArray, AppendAndFill) {
    using T = typename TypeParam::value_type;
    auto a = make<TypeParam>({1, 2});
    a.append(make<TypeParam>({3, 4, 5}));
    EXPECT_EQ(values(a), (std::vector<T>{1, 2, 3, 4, 5}));
    a.append(TypeParam());
    a.appendValue(7, 2);
    a.appendValue(8, 0);
    EXPECT_EQ(values(a), (std::vector<T>{1, 2, 3, 4, 5, 7, 7}));
    a.fill(6);
    EXPECT_TRUE(a.allEqual(6));
    a.fill(0);
    EXPECT_TRUE(a.allEqual(0));
    EXPECT_FALSE(TypeParam().allEqual(0));

    auto b = make<TypeParam>({1, 2, 3, 4});
    b.assign(b.data() + 1, 2); // from its own block
    EXPECT_EQ(values(b), (std::vector<T>{2, 3}));
    const T three[] = {7, 8, 9};
    b.assign(three, 3);
    EXPECT_EQ(values(b), (std::vector<T>{7, 8, 9}));
    b.copy(b);
    EXPECT_EQ(values(b), (std::vector<T>{7, 8, 9}));
}

TYPED_TEST(EveryArray, Rearranging) {
    using T = typename TypeParam::value_type;
    auto a = make<TypeParam>({1, 2, 3, 4, 5});
    a.reverse();
    EXPECT_EQ(values(a), (std::vector<T>{5, 4, 3, 2, 1}));
    auto two = make<TypeParam>({1, 2});
    two.reverse();
    EXPECT_EQ(values(two), (std::vector<T>{2, 1}));

    TypeParam ten(10);
    for (int i = 0; i < 10; ++i) ten[i] = static_cast<T>(i);
    TypeParam copy(ten);
    copy.decimate(10);
    copy.decimate(1);
    EXPECT_TRUE(copy == ten);
    ten.decimate(3);
    EXPECT_EQ(values(ten), (std::vector<T>{0, 3, 6}));
}

// remove and duplicate: the documented cases, and the ranges that used to read or write outside
// the block (a negative start, copies from before element 0, a range past the end).
TYPED_TEST(EveryArray, RemoveAndDuplicate) {
    using T = typename TypeParam::value_type;
    struct Case {
        int start, n;
        bool result;
        std::vector<T> after;
    };
    const std::vector<Case> cases = {
        {1, 2, true, {1, 4}},
        {4, 1, false, {1, 2, 3, 4}},
        {0, 4, true, {}},
        {1, 0, false, {1, 2, 3, 4}},
        {2, 5, true, {1, 2}}, // cut at the end
        {-1, 2, false, {1, 2, 3, 4}},
        {2, -1, true, {1, 2, 2, 3, 4}}, // duplicate(2, 1)
        {4, -2, true, {1, 2, 3, 4, 3, 4}},
        {1, -2, false, {1, 2, 3, 4}}, // two copies from before element 1
        {5, -1, false, {1, 2, 3, 4}},
        {0, std::numeric_limits<int>::min(), false, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        auto a = make<TypeParam>({1, 2, 3, 4});
        EXPECT_EQ(a.remove(c.start, c.n), c.result) << c.start << "," << c.n;
        EXPECT_EQ(values(a), c.after) << c.start << "," << c.n;
    }
    auto b = make<TypeParam>({1, 2, 3});
    EXPECT_TRUE(b.duplicate(2, 1));
    EXPECT_EQ(values(b), (std::vector<T>{1, 2, 2, 3}));
    EXPECT_FALSE(b.duplicate(1, 2));
    EXPECT_FALSE(b.duplicate(0, std::numeric_limits<int>::min()));
    EXPECT_EQ(b.count(), 4);
}

TYPED_TEST(EveryArray, FlaggedRemovalAndZeroInsertion) {
    using T = typename TypeParam::value_type;
    auto a = make<TypeParam>({1, 2, 3, 4, 5});
    EXPECT_TRUE(a.removeFlagged(Flags(8, {1, 3})));
    EXPECT_EQ(values(a), (std::vector<T>{1, 3, 5}));
    // Bits at or past the count are ignored instead of shrinking the block below its contents.
    EXPECT_TRUE(a.removeFlagged(Flags(40, {0, 3, 7, 39})));
    EXPECT_EQ(values(a), (std::vector<T>{3, 5}));
    EXPECT_FALSE(a.removeFlagged(Flags(40, {2, 30})));
    EXPECT_FALSE(a.removeFlagged(Flags(8, {})));
    // A list shorter than the array keeps the elements it does not reach.
    auto b = make<TypeParam>({1, 2, 3});
    EXPECT_TRUE(b.removeFlagged(Flags(1, {0})));
    EXPECT_EQ(values(b), (std::vector<T>{2, 3}));
    EXPECT_TRUE(b.removeFlagged(Flags(2, {0, 1})));
    EXPECT_TRUE(b.empty());

    auto c = make<TypeParam>({1, 2});
    EXPECT_TRUE(c.insertZeros(Flags(4, {0, 2})));
    EXPECT_EQ(values(c), (std::vector<T>{0, 1, 0, 2}));
    EXPECT_FALSE(c.insertZeros(Flags(4, {})));
    auto d = make<TypeParam>({1, 2});
    EXPECT_TRUE(d.insertZeros(Flags(20, {10})));
    EXPECT_EQ(values(d), (std::vector<T>{1, 2, 0}));
}

TYPED_TEST(EveryArray, QueriesAndElementwiseArithmetic) {
    using T = typename TypeParam::value_type;
    auto a = make<TypeParam>({3, 1, 2});
    T lo, hi;
    a.minMax(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    TypeParam().minMax(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(a.sum(), 6);
    EXPECT_EQ(a.intSum(), 6);
    EXPECT_FALSE(a.hasZero());
    T mean, variance;
    EXPECT_TRUE(a.meanVariance(mean, variance));
    EXPECT_EQ(mean, 2);
    EXPECT_EQ(variance, 1);
    EXPECT_FALSE(TypeParam().meanVariance(mean, variance));
    EXPECT_EQ(mean, 0);

    a.add(make<TypeParam>({1, 1}));
    EXPECT_EQ(values(a), (std::vector<T>{4, 2, 2}));
    a.multiply(make<TypeParam>({2, 2, 2, 2, 2}));
    EXPECT_EQ(values(a), (std::vector<T>{8, 4, 4}));
    a.subtract(make<TypeParam>({4}));
    EXPECT_EQ(values(a), (std::vector<T>{4, 4, 4}));
    EXPECT_TRUE(a.hasZero() == false && a.allEqual(4));
    EXPECT_TRUE(TypeParam() == TypeParam());
    EXPECT_FALSE(a == make<TypeParam>({4, 4}));
}

TYPED_TEST(EveryArray, LinearFillNeedsTwoElementsWithoutIntervals) {
    using T = typename TypeParam::value_type;
    TypeParam a(1);
    a[0] = 5;
    a.linearFill(0, 10, 0); // used to divide by zero intervals
    EXPECT_EQ(values(a), (std::vector<T>{5}));
    TypeParam empty;
    empty.linearFill(0, 10, 0);
    EXPECT_TRUE(empty.empty());
    TypeParam three(3);
    three.linearFill(0, 10, 0);
    EXPECT_EQ(values(three), (std::vector<T>{0, 5, 10}));
    three.linearFill(0, 10, -2);
    EXPECT_EQ(three.count(), 3);
}

// isRegular follows the stored test: the spread of the differences is taken over count values,
// so evenly spaced arrays of ordinary length do not pass.
TYPED_TEST(EveryArray, IsRegularPassesNoOrdinaryArray) {
    using T = typename TypeParam::value_type;
    T first = 9, step = 9;
    EXPECT_FALSE(make<TypeParam>({0, 1, 2, 3}).isRegular(first, step));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(step, 0);
    EXPECT_FALSE(make<TypeParam>({0, 1}).isRegular(first, step));
    EXPECT_FALSE(make<TypeParam>({4, 4, 4, 4}).isRegular(first, step));
}

// --- Element-type specific results ---

// The test of even spacing holds at any magnitude: differences whose squares are lost to 0 (below
// about 1e-154) or to infinity are not taken as evenly spaced, and ordinary arrays get what they
// got. {1e-300, 5e-300, ...} passed, with first 1e-300 and step -2e-301.
TEST(ArrayArithmetic, IsRegularHoldsAtAnyMagnitude) {
    const std::vector<std::vector<double>> doubles = {
        {1e-300, 5e-300, 2e-300, 7e-300, 0},
        {0, 1e-160, 3e-160, 2e-160},
        {5e-324, 0, 1e-323, 5e-324, 2e-323},
        {1e200, 3e200, 2e200, 4e200},
        {1, 5, 2, 7, 0},
        {0, 1, 2, 3},
    };
    for (const auto& v : doubles) {
        double first = 9, step = 9;
        EXPECT_FALSE(DoubleArray(static_cast<int>(v.size()), v.data()).isRegular(first, step))
            << v[1];
        EXPECT_EQ(first, 0);
        EXPECT_EQ(step, 0);
    }
}

// A copy that cannot have its block (the process held to little more address space than it
// uses, in a child of its own): the copy constructor, the copying assignment and clone throw
// std::bad_alloc, the assigned array left as it was, so that nobody takes an empty array for the
// copy; copy and assign, whose callers see their answer, answer false and leave the array empty;
// an assignment between arrays of one count needs no block and copies.
TEST(ArrayCopies, ACopyThatCannotBeMadeIsNeverTakenForTheData) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than a limit can hold";
#else
    const childprocess::Told told = childprocess::runTelling([](std::string& said) {
        constexpr int Large = 8 << 20; // 64 MB of doubles
        DoubleArray source(Large);
        source.fill(7.0);
        DoubleArray sameCount(Large);
        DoubleArray target = make<DoubleArray>({1, 2, 3});
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t room =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16 << 20);
        const rlimit limit{room, room};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) return 9;
        const auto fails = [&](const char* what, const auto& copying) {
            try {
                copying();
                said += std::string(what) + " made a copy; ";
            } catch (const std::bad_alloc&) {
            }
        };
        fails("the copy constructor", [&] { DoubleArray copy(source); });
        fails("clone", [&] { delete source.clone(); });
        fails("the assignment", [&] { target = source; });
        if (values(target) != std::vector<double>{1, 2, 3}) said += "the assigned array changed; ";
        sameCount = source;
        if (!(sameCount == source)) said += "an array of the same count was not copied into; ";
        DoubleArray copied = make<DoubleArray>({1, 2});
        if (copied.copy(source) || !copied.empty()) said += "copy answered true; ";
        DoubleArray assigned = make<DoubleArray>({1, 2});
        if (assigned.assign(source.data(), source.count()) || !assigned.empty())
            said += "assign answered true; ";
        return 0;
    });
    EXPECT_EQ(told.ending.signal, 0);
    EXPECT_EQ(told.ending.status, 0);
    EXPECT_EQ(told.text, "");
#endif
}

TEST(ArrayArithmetic, FloatingFills) {
    DoubleArray d;
    d.linearFill(0, 1, 4);
    EXPECT_EQ(values(d), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    DoubleArray s = make<DoubleArray>({3, 1});
    s.spread();
    EXPECT_EQ(values(s), (std::vector<double>{1, 2, 3}));
    d.stepFill(1, 2, 0.5);
    EXPECT_EQ(values(d), (std::vector<double>{1, 1.5, 2}));
    d.stepFill(1, 2, 0);
    EXPECT_EQ(d.count(), 3);
    d.stepFill(2, 1, 0.5); // a descending range gives no elements
    EXPECT_TRUE(d.empty());
    d.stepFill(0, 1, 1e-300); // far too many elements: refused
    EXPECT_TRUE(d.empty());
}

TEST(ArrayArithmetic, IntegerFillsTruncate) {
    IntArray a;
    a.linearFill(0, 10, 4);
    EXPECT_EQ(values(a), (std::vector<int32_t>{0, 2, 4, 6, 8}));
    a.stepFill(0, 10, 3);
    EXPECT_EQ(values(a), (std::vector<int32_t>{0, 3, 6, 9}));
    ShortArray s;
    s.stepFill(-5, 5, 5);
    EXPECT_EQ(values(s), (std::vector<int16_t>{-5, 0, 5}));
    a.linearFill(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), 1);
    EXPECT_EQ(values(a), (std::vector<int32_t>{std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()}));
}

TEST(ArrayArithmetic, SumsWrapInTheElementTypeAndBytesAreUnsigned) {
    auto u = make<UCharArray>({200, 100});
    EXPECT_EQ(u.sum(), 44);
    EXPECT_EQ(u.intSum(), 300);
    auto c = make<CharArray>({0xFF, 0x01});
    EXPECT_EQ(c.intSum(), 256);
    uint8_t lo, hi;
    c.minMax(lo, hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 0xFF);
    auto s = make<ShortArray>({30000, 30000, -1});
    EXPECT_EQ(s.sum(), static_cast<int16_t>(59999));
    EXPECT_EQ(s.intSum(), 59999);
    auto i = make<IntArray>({std::numeric_limits<int32_t>::max(), 1});
    EXPECT_EQ(i.sum(), std::numeric_limits<int32_t>::min());
    // Floating totals are truncated after every addition.
    auto d = make<DoubleArray>({1.7, 1.7, -0.5});
    EXPECT_EQ(d.intSum(), 1);
    EXPECT_EQ(make<DoubleArray>({1e300, 1e300}).intSum(), std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(make<DoubleArray>({1, -0.0}).hasZero());
    // Equality is byte-wise: +0 and -0 differ, as two NaNs with the same bits do not.
    EXPECT_FALSE(make<DoubleArray>({0.0}) == make<DoubleArray>({-0.0}));
    double nan = std::nan("");
    EXPECT_TRUE(make<DoubleArray>({nan}) == make<DoubleArray>({nan}));
}

// --- Statistics routines ---

TEST(ArrayStatistics, StdDevFromSums) {
    EXPECT_DOUBLE_EQ(stdDevFromSums(14, 6, 3), 1.0);
    EXPECT_EQ(stdDevFromSums(14, 6, 1), -1.0);
    EXPECT_EQ(stdDevFromSums(1, 10, 2), -2.0);
}

TEST(ArrayStatistics, SortWithIndexIsStableAndReorders) {
    auto v = make<DoubleArray>({3, 1, 2});
    LongArray index;
    sortWithIndex(v, index, true);
    EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(index), (std::vector<int32_t>{1, 2, 0}));
    v = make<DoubleArray>({3, 1, 2});
    sortWithIndex(v, index, false);
    EXPECT_EQ(values(v), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(values(index), (std::vector<int32_t>{0, 2, 1}));

    auto ties = make<DoubleArray>({2, 1, 2, 1});
    sortWithIndex(ties, index, true);
    EXPECT_EQ(values(index), (std::vector<int32_t>{1, 3, 0, 2}));
    auto companion = make<DoubleArray>({20, 10, 21, 11});
    reorderByIndex(index, companion);
    EXPECT_EQ(values(companion), (std::vector<double>{10, 11, 20, 21}));

    // Entries outside the values leave their position alone.
    auto bad = make<LongArray>({1, 7, -1, 0, 0});
    auto target = make<DoubleArray>({5, 6, 7});
    reorderByIndex(bad, target);
    EXPECT_EQ(values(target), (std::vector<double>{6, 6, 7}));
}

} // namespace
