#include "import/arrobj.h"

#include <algorithm>
#include <limits>
#include <new>

#include "import/numberfield.h"
#include "import/textlinereader.h"

std::string_view cutField(std::string_view& line, char delimiter) {
    const std::size_t at = line.find(delimiter);
    if (at == std::string_view::npos) {
        const std::string_view field = line;
        line = std::string_view();
        return field;
    }
    const std::string_view field = line.substr(0, at);
    line = trimBlanks(line.substr(at + 1));
    return field;
}

ArrObj::ArrObj(int32_t column, char delimiter) : column_(column), delimiter_(delimiter) {}

void ArrObj::append(double value) {
    if (count_ == store_.count()) {
        // Rows beyond the 32-bit range are not kept.
        if (count_ == std::numeric_limits<int32_t>::max()) return;
        // Doubling: a large block is remapped as it grows, a small one copied now and then.
        const int64_t grown = std::max<int64_t>(1024, int64_t{count_} * 2);
        // Memory that runs out ends the reading: a value dropped unseen would load a dataset
        // with rows missing.
        if (!store_.resizeUnset(static_cast<int32_t>(
                std::min<int64_t>(grown, std::numeric_limits<int32_t>::max()))))
            throw std::bad_alloc();
    }
    store_[count_++] = value;
    ++rows_;
}

bool ArrObj::addValue(std::string_view& line, std::string_view& notWhole,
                      std::string_view& noNumber) {
    const std::string_view field = cutField(line, delimiter_);
    if (field.empty()) {
        addMissing();
        return false;
    }
    std::size_t used = 0;
    double value = fieldValue(field, used);
    if (used < field.size() && !onlySpaceAfter(field, used)) [[unlikely]] {
        // The field holds no comma when the comma is the delimiter, so a decimal comma is only
        // ever read in a file delimited otherwise.
        if (!decimalCommaValue(field, value)) {
            if (used > 0) {
                notWhole = field;
            } else {
                value = std::numeric_limits<double>::quiet_NaN();
                noNumber = field;
            }
        }
    } else if (used == 0) [[unlikely]] {
        // White space alone: a field left blank, which no one need be told of.
        value = std::numeric_limits<double>::quiet_NaN();
    }
    const int32_t before = count_;
    append(value);
    return count_ > before;
}

void ArrObj::addMissing() {
    if (rows_ == std::numeric_limits<int32_t>::max()) return;
    if (!missing_.empty() && missing_.back().first + missing_.back().length == rows_)
        ++missing_.back().length;
    else
        missing_.push_back({rows_, 1});
    ++rows_;
}

void ArrObj::reserveValues(int32_t more) {
    if (more <= 0) return;
    const int64_t wanted = int64_t{count_} + more;
    if (wanted > store_.count() && wanted <= std::numeric_limits<int32_t>::max())
        store_.resizeUnset(static_cast<int32_t>(wanted));
}

void ArrObj::addValues(const DoubleArray& values) {
    reserveValues(values.count());
    for (double v : values) append(v);
}

void ArrObj::takeLabel(std::string_view& line) {
    const std::size_t at = line.find(delimiter_);
    if (at == std::string_view::npos || at == 0) {
        setName(Str::fromText(line).text());
        line = std::string_view();
        return;
    }
    setName(Str::fromText(line.substr(0, at)).text());
    line = trimBlanks(line.substr(at + 1));
}

void ArrObj::setName(const char* text) {
    if (text)
        name_ = std::make_unique<Str>(text);
    else
        name_.reset();
}

void ArrObj::finish(bool checkSpacing) {
    finished_ = true;
    evenlySpaced_ = false;
    first_ = step_ = 0.0;
    // The room left over is given back: the block shrinks where it lies, so the values are not
    // copied again.
    // A block that cannot be cut would hand its unset room over as values.
    if (store_.count() != count_ && !store_.resizeUnset(count_)) throw std::bad_alloc();
    if (!checkSpacing || hasGaps() || count_ == 0) return;
    double first = 0.0;
    double step = 0.0;
    if (store_.isRegular(first, step)) {
        evenlySpaced_ = true;
        first_ = first;
        step_ = step;
        store_.setSize(0);
        count_ = 0;
    }
}

bool ArrObj::takeValues(DoubleArray& target) const {
    if (!finished_ || evenlySpaced_ || handedOver_) return false;
    target.assign(store_.data(), count_);
    // A copy that memory could not hold is no copy of the values.
    if (target.count() != count_) throw std::bad_alloc();
    return true;
}

bool ArrObj::handOver(DoubleArray& target) {
    if (!finished_ || evenlySpaced_ || handedOver_) return false;
    target = std::move(store_);
    count_ = 0;
    handedOver_ = true;
    return true;
}

bool ArrObj::isAllZero() const {
    if (!finished_ || evenlySpaced_) return false;
    const double* v = store_.data();
    return std::all_of(v, v + count_, [](double x) { return x == 0.0; });
}
