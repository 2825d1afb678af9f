#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <type_traits>

#include "foundation/baseobj.h"
#include "foundation/objstream.h"

// Arithmetic in an array's element type: integer results wrap at the type's width and integer
// quotients truncate toward zero, as the stored data expect; nothing here is undefined behaviour.
namespace elementmath {

template <class T>
T add(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
    else
        return a + b;
}

template <class T>
T sub(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    else
        return a - b;
}

template <class T>
T mul(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
    else
        return a * b;
}

// Integer division by 0 answers 0 (callers guard against it); the most negative value divided by
// -1 wraps instead of trapping.
template <class T>
T div(T a, T b) {
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) return 0;
        if constexpr (std::is_signed_v<T>)
            if (b == -1) return sub<T>(0, a);
        return static_cast<T>(a / b);
    } else {
        return a / b;
    }
}

// A value of the element type divided by a positive count: integer quotients truncate toward zero
// (the count is not narrowed to the element type first).
template <class T>
T divByCount(T v, int n) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<int64_t>(v) / n);
    else
        return v / static_cast<T>(n);
}

// The element type's value of an element index (wrapping for the narrow integer types).
template <class T>
T fromIndex(int i) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<T>(static_cast<uint64_t>(static_cast<int64_t>(i)));
    else
        return static_cast<T>(i);
}

// A floating-point value truncated toward zero into a signed 32-bit integer, saturating at its
// limits (NaN gives 0).
inline int32_t truncToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace elementmath

// What the flag-driven operations need of a bit list: the number of set bits and a test of one
// bit that answers false beyond the list's end.
template <class F>
concept BitFlags = requires(const F& flags, unsigned i) {
    { flags.count() } -> std::convertible_to<int>;
    { flags.test(i) } -> std::convertible_to<bool>;
};

// Asks the system to back a block of at least LargeBlockBytes with large pages where it can: a
// large array is then written with one page fault per 2 MB instead of one per 4 KB, which on a
// virtual machine is most of the cost of filling fresh memory. Nothing for a smaller block.
void adviseLargeBlock(void* block, std::size_t bytes);
inline constexpr std::size_t LargeBlockBytes = std::size_t{2} << 20;
// An uninitialised block of at least LargeBlockBytes from the C allocator (std::free releases it),
// starting on a large-page boundary and advised as adviseLargeBlock does, so that every page of it
// can be a large one: an unaligned block is written with small pages at both of its ends, up to
// 4 MB at one page fault per 4 KB. Null when it cannot be had.
void* allocateLargeBlock(std::size_t bytes);

// One array design over the element type T: a count and a heap block of exactly count elements.
// New elements are 0, element access is not checked, and operations report failure by their
// boolean result; none throws but the copy constructor and the copying assignment, whose callers
// have no answer to look at (std::bad_alloc when the copy's block cannot be had). The block comes
// from the C allocator, so that a large array is zeroed by the system's fresh pages rather than
// written twice, and grows or shrinks in place.
template <class T>
class BaseArray : public BaseObj {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

public:
    using value_type = T;

    BaseArray() = default;
    // n elements, copied from data when it is given and n > 0, otherwise all 0.
    explicit BaseArray(int n, const T* data = nullptr) {
        if (setSize(n) && data && n > 0) std::memcpy(data_.get(), data, bytesOf(n));
    }
    // A copy whose caller cannot be answered: when its block cannot be had it throws
    // std::bad_alloc, so that a copy that could not be made never passes for the data (an empty
    // array the caller would take for the copy).
    BaseArray(const BaseArray& other) : BaseObj(other) { copyOrThrow(other); }
    BaseArray(BaseArray&& other) noexcept
        : BaseObj(other), count_(other.count_), data_(std::move(other.data_)) {
        other.count_ = 0;
    }
    // other's count and elements; throws std::bad_alloc, the array left as it was, when the
    // block cannot be had (as the copy constructor does).
    BaseArray& operator=(const BaseArray& other) {
        copyOrThrow(other);
        return *this;
    }
    BaseArray& operator=(BaseArray&& other) noexcept {
        if (this != &other) {
            count_ = other.count_;
            data_ = std::move(other.data_);
            other.count_ = 0;
        }
        return *this;
    }
    ~BaseArray() override = default;

    // The number of elements, and the block (null when empty).
    int count() const { return count_; }
    T* data() { return data_.get(); }
    const T* data() const { return data_.get(); }
    bool empty() const { return count_ == 0; }

    // Element i, unchecked.
    T& at(int i) { return data_[i]; }
    const T& at(int i) const { return data_[i]; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + count_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + count_; }

    // --- Size and contents ---

    // Keeps everything when n equals the count; otherwise n zero elements (false, and empty, when
    // they cannot be allocated or n is negative).
    bool setSize(int n);
    // Keeps the first min(count, n) elements, new ones 0; false with the array unchanged when the
    // block cannot be allocated or n is negative.
    bool resize(int n);
    // As resize, but the new elements are left unset: for a buffer whose room is written before it
    // is read, so that growing it touches no memory twice.
    bool resizeUnset(int n);
    // n copies of value behind the elements; nothing for n <= 0.
    void appendValue(T value, int n = 1);
    // All of other's elements behind the elements (other may be this array).
    void append(const BaseArray& other);
    // The same count and elements as other; false, and empty, after a failed allocation.
    bool copy(const BaseArray& other);
    // n elements copied from data; false, and empty, after a failed allocation.
    bool assign(const T* data, int n);

    // --- Filling ---

    // Every element set to value.
    void fill(T value);
    // intervals + 1 elements from 'from' in steps of (to - from) / intervals; with intervals 0 the
    // count is kept and count - 1 intervals are used (nothing for fewer than 2 elements, or for a
    // negative number of intervals).
    void linearFill(T from, T to, int intervals);
    // (to - from) / step + 1 elements from 'from' in steps of step; nothing for step <= 0.
    void stepFill(T from, T to, T step);
    // count + 1 evenly spaced values from the old minimum to the old maximum (arrays of fewer than
    // 2 elements are left alone).
    void spread();

    // --- Rearranging ---

    // Keeps every n-th element from element 0 on, count / n of them; only when 1 < n < count.
    void decimate(int n);
    // The elements in reverse order.
    void reverse();
    // n > 0: removes the n elements from start on (a range past the end is cut at the end).
    // n < 0: inserts copies of the -n elements before start at start. False, with nothing changed,
    // for n = 0, a start outside the array, more copies than elements before start, or a failed
    // allocation.
    bool remove(int start, int n);
    // Copies of the n elements before index inserted at index: remove(index, -n).
    bool duplicate(int index, int n) {
        if (n == std::numeric_limits<int>::min()) return false;
        return remove(index, -n);
    }
    // Drops the elements whose flag is set (flags at or past the count are ignored); false when no
    // flag below the count is set.
    template <BitFlags Flags>
    bool removeFlagged(const Flags& flags);
    // count + (number of set flags) elements: a position whose flag is set gets 0, the others the
    // old elements in order (0 once they are used up); false when no flag is set.
    template <BitFlags Flags>
    bool insertZeros(const Flags& flags);

    // Element-wise with other's element i, for i < min(count, other's count).
    void add(const BaseArray& other);
    void subtract(const BaseArray& other);
    void multiply(const BaseArray& other);

    // --- Queries ---

    // The elements added in the element type.
    T sum() const;
    // The elements added in a signed 32-bit total (floating values truncated after each addition).
    int intSum() const;
    bool hasZero() const;
    // False for an empty array; else whether every element equals value.
    bool allEqual(T value) const;
    // Equal counts and byte-for-byte equal blocks.
    bool operator==(const BaseArray& other) const {
        return count_ == other.count_ &&
               (count_ == 0 || std::memcmp(data_.get(), other.data_.get(), bytesOf(count_)) == 0);
    }
    // The smallest and the greatest element (both 0 for an empty array).
    void minMax(T& min, T& max) const;
    // Mean and sample variance, accumulated in the element type; true when there are elements.
    bool meanVariance(T& mean, T& variance) const;
    // Whether the elements are evenly spaced by the program's test: the standard deviation of the
    // successive differences, taken over count values, must be below 1e-4 of their sum / count.
    // That test only passes for very long arrays, so callers keep their explicit values. It holds
    // at any magnitude: differences too small or too large to square are tested scaled.
    bool isRegular(T& first, T& step) const;

private:
    // isRegular's test of differences whose squares the element type cannot hold: on the
    // differences scaled by a power of two.
    bool isRegularScaled(T& first, T& step) const;

public:
    // --- Streams ---

    // The record: a 4-byte count, then the elements raw. A count that cannot be backed by the data
    // left (negative, or more than the stream holds) sets the stream's status to -2 and leaves the
    // array empty.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The elements alone, as many as the array holds; true when the stream is still good.
    virtual bool readRaw(std::istream& in);
    virtual bool writeRaw(std::ostream& out) const;

protected:
    static std::size_t bytesOf(int n) { return static_cast<std::size_t>(n) * sizeof(T); }
    struct FreeBlock {
        void operator()(T* block) const { std::free(block); }
    };
    using Block = std::unique_ptr<T[], FreeBlock>;

    // A zero-filled block of n > 0 elements, or null when it cannot be had.
    static Block newBlock(int n) {
        if (n <= 0) return nullptr;
        Block block(static_cast<T*>(std::calloc(static_cast<std::size_t>(n), sizeof(T))));
        if (block) adviseLargeBlock(block.get(), bytesOf(n));
        return block;
    }
    // A block of n > 0 elements left unset, for elements that are written at once; a large one
    // starts on a large-page boundary. Null when it cannot be had.
    static Block newBlockUnset(int n) {
        if (n <= 0) return nullptr;
        const std::size_t bytes = bytesOf(n);
        return Block(static_cast<T*>(bytes >= LargeBlockBytes ? allocateLargeBlock(bytes)
                                                              : std::malloc(bytes)));
    }
    // Takes over a block of n elements (null when n is 0).
    void adopt(Block block, int n) {
        data_ = std::move(block);
        count_ = data_ ? n : 0;
    }

private:
    int32_t count_ = 0;
    Block data_;

    // What the copy constructor and the copying assignment do: other's count and elements, or
    // std::bad_alloc with the array unchanged. A block of the same count is written over.
    void copyOrThrow(const BaseArray& other);
};

// --- Implementation ---

template <class T>
bool BaseArray<T>::setSize(int n) {
    if (n == count_) return true;
    adopt(nullptr, 0);
    if (n == 0) return true;
    auto block = newBlock(n);
    if (!block) return false;
    adopt(std::move(block), n);
    return true;
}

template <class T>
bool BaseArray<T>::resize(int n) {
    const int old = count_;
    if (!resizeUnset(n)) return false;
    if (n > old) std::memset(data_.get() + old, 0, bytesOf(n - old));
    return true;
}

template <class T>
bool BaseArray<T>::resizeUnset(int n) {
    const int old = count_;
    if (n == old) return true;
    if (n < 0) return false;
    if (n == 0) {
        adopt(nullptr, 0);
        return true;
    }
    if (n > old && bytesOf(n) >= LargeBlockBytes && bytesOf(old) < LargeBlockBytes) {
        // Growing into a large block: a fresh aligned one, the few old elements copied over.
        auto large = newBlockUnset(n);
        if (!large) return false;
        if (old > 0) std::memcpy(large.get(), data_.get(), bytesOf(old));
        adopt(std::move(large), n);
        return true;
    }
    // realloc keeps the elements; a large block is remapped rather than copied.
    void* grown = std::realloc(data_.get(), bytesOf(n));
    if (!grown) return false;
    (void)data_.release();
    adopt(Block(static_cast<T*>(grown)), n);
    if (n > old) adviseLargeBlock(grown, bytesOf(n));
    return true;
}

template <class T>
void BaseArray<T>::appendValue(T value, int n) {
    if (n <= 0 || n > std::numeric_limits<int>::max() - count_) return;
    int old = count_;
    if (!resize(count_ + n)) return;
    std::fill(data_.get() + old, data_.get() + count_, value);
}

template <class T>
void BaseArray<T>::append(const BaseArray& other) {
    int extra = other.count_;
    if (extra <= 0 || !other.data_ || extra > std::numeric_limits<int>::max() - count_) return;
    int old = count_;
    if (&other == this) {
        if (!resize(old + extra)) return;
        std::memcpy(data_.get() + old, data_.get(), bytesOf(extra));
        return;
    }
    if (!resize(old + extra)) return;
    std::memcpy(data_.get() + old, other.data_.get(), bytesOf(extra));
}

template <class T>
void BaseArray<T>::copyOrThrow(const BaseArray& other) {
    if (&other == this) return;
    if (other.count_ != count_) {
        // A small block is written at once and needs no zeros; a large one is had as fresh pages
        // of the system (calloc), which cost less than an aligned block's trimming.
        Block block = bytesOf(other.count_) < LargeBlockBytes ? newBlockUnset(other.count_)
                                                              : newBlock(other.count_);
        if (other.count_ > 0 && !block) throw std::bad_alloc();
        adopt(std::move(block), other.count_);
    }
    if (count_ > 0) std::memcpy(data_.get(), other.data_.get(), bytesOf(count_));
}

template <class T>
bool BaseArray<T>::copy(const BaseArray& other) {
    if (&other == this) return true;
    if (!setSize(other.count_)) return false;
    if (count_ > 0) std::memcpy(data_.get(), other.data_.get(), bytesOf(count_));
    return true;
}

template <class T>
bool BaseArray<T>::assign(const T* data, int n) {
    std::less<const T*> before;
    if (n > 0 && data && data_ && !before(data, data_.get()) &&
        before(data, data_.get() + count_)) {
        // The source lies in this array's own block, which setSize may free.
        auto copied = newBlockUnset(n);
        if (copied) std::memcpy(copied.get(), data, bytesOf(n));
        const bool had = copied != nullptr;
        adopt(std::move(copied), n); // empty after a failed allocation
        return had;
    }
    if (!setSize(n)) return false;
    if (count_ > 0 && data) std::memmove(data_.get(), data, bytesOf(count_));
    return true;
}

template <class T>
void BaseArray<T>::fill(T value) {
    if (count_ <= 0) return;
    if (value == T(0))
        std::memset(data_.get(), 0, bytesOf(count_));
    else
        std::fill(data_.get(), data_.get() + count_, value);
}

template <class T>
void BaseArray<T>::linearFill(T from, T to, int intervals) {
    if (intervals < 0) return;
    if (intervals != 0) {
        if (intervals == std::numeric_limits<int>::max() || !setSize(intervals + 1)) return;
    } else {
        // Without a count to fill there is no interval to divide by.
        if (count_ < 2) return;
        intervals = count_ - 1;
    }
    T step;
    if constexpr (std::is_integral_v<T>)
        // Divided in a wide type, as the language's promotions do, then kept in the element type.
        step = static_cast<T>((static_cast<int64_t>(to) - static_cast<int64_t>(from)) / intervals);
    else
        step = (to - from) / static_cast<T>(intervals);
    for (int i = 0; i < count_; ++i)
        data_[i] =
            elementmath::add<T>(from, elementmath::mul<T>(elementmath::fromIndex<T>(i), step));
}

template <class T>
void BaseArray<T>::stepFill(T from, T to, T step) {
    if (!(step > T(0))) return;
    // A negative or oversized count fails in setSize and leaves the array empty.
    double wide;
    if constexpr (std::is_integral_v<T>)
        wide =
            static_cast<double>((static_cast<int64_t>(to) - static_cast<int64_t>(from)) / step + 1);
    else
        wide = std::trunc(static_cast<double>((to - from) / step)) + 1.0;
    int n = (wide >= 0.0 && wide <= std::numeric_limits<int>::max()) ? static_cast<int>(wide) : -1;
    if (!setSize(n)) return;
    for (int i = 0; i < count_; ++i)
        data_[i] =
            elementmath::add<T>(from, elementmath::mul<T>(step, elementmath::fromIndex<T>(i)));
}

template <class T>
void BaseArray<T>::spread() {
    if (count_ < 2) return;
    T lo, hi;
    minMax(lo, hi);
    linearFill(lo, hi, count_);
}

template <class T>
void BaseArray<T>::decimate(int n) {
    if (!(n > 1 && n < count_)) return;
    int kept = count_ / n;
    auto block = newBlock(kept);
    if (!block) return;
    for (int j = 0; j < kept; ++j) block[j] = data_[j * n];
    adopt(std::move(block), kept);
}

template <class T>
void BaseArray<T>::reverse() {
    if (count_ < 2) return;
    std::reverse(data_.get(), data_.get() + count_);
}

template <class T>
bool BaseArray<T>::remove(int start, int n) {
    if (n == 0 || start < 0) return false;
    if (n > 0) {
        if (start >= count_) return false;
        n = std::min(n, count_ - start);
        int left = count_ - n;
        if (left == 0) {
            adopt(nullptr, 0);
            return true;
        }
        auto block = newBlock(left);
        if (!block) return false;
        std::copy(data_.get(), data_.get() + start, block.get());
        std::copy(data_.get() + start + n, data_.get() + count_, block.get() + start);
        adopt(std::move(block), left);
        return true;
    }
    if (n == std::numeric_limits<int>::min()) return false;
    int m = -n;
    // The copies come from the m elements just before start, which must exist.
    if (start > count_ || m > start || m > std::numeric_limits<int>::max() - count_) return false;
    auto block = newBlock(count_ + m);
    if (!block) return false;
    std::copy(data_.get(), data_.get() + start, block.get());
    std::copy(data_.get() + start - m, data_.get() + count_, block.get() + start);
    adopt(std::move(block), count_ + m);
    return true;
}

template <class T>
template <BitFlags Flags>
bool BaseArray<T>::removeFlagged(const Flags& flags) {
    int flagged = 0;
    for (int i = 0; i < count_; ++i)
        if (flags.test(static_cast<unsigned>(i))) ++flagged;
    if (flagged < 1) return false;
    int left = count_ - flagged;
    auto block = newBlock(left);
    if (left > 0 && !block) return false;
    for (int i = 0, j = 0; i < count_; ++i)
        if (!flags.test(static_cast<unsigned>(i))) block[j++] = data_[i];
    adopt(std::move(block), left);
    return true;
}

template <class T>
template <BitFlags Flags>
bool BaseArray<T>::insertZeros(const Flags& flags) {
    int flagged = static_cast<int>(flags.count());
    if (flagged <= 0 || flagged > std::numeric_limits<int>::max() - count_) return false;
    int total = count_ + flagged;
    auto block = newBlock(total);
    if (!block) return false;
    for (int j = 0, next = 0; j < total; ++j) {
        if (flags.test(static_cast<unsigned>(j))) continue; // stays 0
        if (next < count_) block[j] = data_[next++];
    }
    adopt(std::move(block), total);
    return true;
}

template <class T>
void BaseArray<T>::add(const BaseArray& other) {
    int n = std::min(count_, other.count_);
    for (int i = 0; i < n; ++i) data_[i] = elementmath::add<T>(data_[i], other.data_[i]);
}

template <class T>
void BaseArray<T>::subtract(const BaseArray& other) {
    int n = std::min(count_, other.count_);
    for (int i = 0; i < n; ++i) data_[i] = elementmath::sub<T>(data_[i], other.data_[i]);
}

template <class T>
void BaseArray<T>::multiply(const BaseArray& other) {
    int n = std::min(count_, other.count_);
    for (int i = 0; i < n; ++i) data_[i] = elementmath::mul<T>(data_[i], other.data_[i]);
}

template <class T>
T BaseArray<T>::sum() const {
    T total = 0;
    for (int i = 0; i < count_; ++i) total = elementmath::add<T>(total, data_[i]);
    return total;
}

template <class T>
int BaseArray<T>::intSum() const {
    int32_t total = 0;
    for (int i = 0; i < count_; ++i) {
        if constexpr (std::is_floating_point_v<T>)
            total = elementmath::truncToInt32(static_cast<double>(total) + data_[i]);
        else
            total = elementmath::add<int32_t>(total, static_cast<int32_t>(data_[i]));
    }
    return total;
}

template <class T>
bool BaseArray<T>::hasZero() const {
    for (int i = 0; i < count_; ++i)
        if (data_[i] == T(0)) return true;
    return false;
}

template <class T>
bool BaseArray<T>::allEqual(T value) const {
    if (count_ == 0) return false;
    for (int i = 0; i < count_; ++i)
        if (!(data_[i] == value)) return false;
    return true;
}

template <class T>
void BaseArray<T>::minMax(T& min, T& max) const {
    if (count_ == 0) {
        min = max = 0;
        return;
    }
    min = max = data_[0];
    for (int i = 1; i < count_; ++i) {
        if (data_[i] < min) min = data_[i];
        if (data_[i] > max) max = data_[i];
    }
}

template <class T>
bool BaseArray<T>::meanVariance(T& mean, T& variance) const {
    T total = 0, squares = 0;
    for (int i = 0; i < count_; ++i) {
        total = elementmath::add<T>(total, data_[i]);
        squares = elementmath::add<T>(squares, elementmath::mul<T>(data_[i], data_[i]));
    }
    mean = count_ > 0 ? elementmath::divByCount<T>(total, count_) : T(0);
    if (count_ >= 2) {
        T spread = elementmath::sub<T>(
            squares, elementmath::divByCount<T>(elementmath::mul<T>(total, total), count_));
        variance = elementmath::divByCount<T>(spread, count_ - 1);
    } else {
        variance = 0;
    }
    return count_ > 0;
}

double stdDevFromSums(double sumOfSquares, double sum, int n);

template <class T>
bool BaseArray<T>::isRegular(T& first, T& step) const {
    first = step = 0;
    if (count_ <= 2) return false;
    T total = 0, squares = 0;
    for (int i = 1; i < count_; ++i) {
        T d = elementmath::sub<T>(data_[i], data_[i - 1]);
        total = elementmath::add<T>(total, d);
        squares = elementmath::add<T>(squares, elementmath::mul<T>(d, d));
    }
    // The element count, not the number of differences, as the stored test has always done.
    int n = count_;
    if constexpr (std::is_floating_point_v<T>) {
        // Squares of differences far below 1 (about 1e-154 for a double) are lost to 0, far above
        // to infinity, and the spread with them: x 1e-300 apart read as evenly spaced whatever
        // their order. Such differences are tested again scaled by a power of two, which keeps
        // every bit of them; a sum of squares within the bounds lost nothing that counts, and
        // its result is the one ordinary arrays always got.
        constexpr int bound = std::numeric_limits<T>::max_exponent / 2;
        if (!(squares >= std::ldexp(T(1), -bound) && squares <= std::ldexp(T(1), bound)))
            return isRegularScaled(first, step);
    }
    double sd = stdDevFromSums(static_cast<double>(squares), static_cast<double>(total), n);
    T meanStep = elementmath::divByCount<T>(total, n);
    if (sd < 0) return false;
    if (std::fabs(0.0001 * static_cast<double>(meanStep)) > sd) {
        first = data_[0];
        step = meanStep;
        return true;
    }
    return false;
}

template <class T>
bool BaseArray<T>::isRegularScaled(T& first, T& step) const {
    if constexpr (!std::is_floating_point_v<T>) {
        return false;
    } else {
        T largest = 0;
        for (int i = 1; i < count_; ++i)
            largest = std::max(largest, std::fabs(data_[i] - data_[i - 1]));
        // Equal elements are never evenly spaced, nor infinitely far apart ones.
        if (largest == 0 || !std::isfinite(largest)) return false;
        // The largest difference brought near 1, by a scale the element type holds.
        constexpr int limit = std::numeric_limits<T>::max_exponent - 24;
        const int shift = std::clamp(-std::ilogb(largest), -limit, limit);
        const T scale = std::ldexp(T(1), shift);
        T total = 0, squares = 0;
        for (int i = 1; i < count_; ++i) {
            const T d = (data_[i] - data_[i - 1]) * scale;
            total += d;
            squares += d * d;
        }
        const int n = count_;
        const double sd =
            stdDevFromSums(static_cast<double>(squares), static_cast<double>(total), n);
        const T meanStep = total / static_cast<T>(n);
        if (sd < 0 || !(std::fabs(0.0001 * static_cast<double>(meanStep)) > sd)) return false;
        first = data_[0];
        step = std::ldexp(meanStep, -shift);
        return true;
    }
}

template <class T>
ObjStream& BaseArray<T>::read(ObjStream& s) {
    setSize(0);
    if (s.status != ObjStream::Good) return s;
    int32_t n = 0;
    s.get(n);
    if (s.status != ObjStream::Good) return s;
    // Nothing is allocated for a count that the data left cannot back.
    if (n < 0 || !s.expectBytes(static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(T)))) {
        s.status = ObjStream::ReadFailed;
        return s;
    }
    if (!setSize(n)) {
        s.status = ObjStream::ReadFailed;
        return s;
    }
    if (n > 0) s.readBytes(data_.get(), bytesOf(n));
    return s;
}

template <class T>
ObjStream& BaseArray<T>::write(ObjStream& s) const {
    s.put(count_);
    if (count_ > 0) s.writeBytes(data_.get(), bytesOf(count_));
    return s;
}

template <class T>
bool BaseArray<T>::readRaw(std::istream& in) {
    if (count_ <= 0) return true;
    in.read(reinterpret_cast<char*>(data_.get()), static_cast<std::streamsize>(bytesOf(count_)));
    return in.good();
}

template <class T>
bool BaseArray<T>::writeRaw(std::ostream& out) const {
    if (count_ <= 0) return true;
    out.write(reinterpret_cast<const char*>(data_.get()),
              static_cast<std::streamsize>(bytesOf(count_)));
    return out.good();
}

extern template class BaseArray<double>;
extern template class BaseArray<float>;
extern template class BaseArray<int32_t>;
extern template class BaseArray<int16_t>;
extern template class BaseArray<uint8_t>;
