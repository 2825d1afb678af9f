#include "import/arrobj.h"

#include <algorithm>

#include "foundation/typedarrays.h"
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

bool ArrObj::addValue(std::string_view& line) {
    const std::string_view field = cutField(line, delimiter_);
    if (field.empty()) {
        addMissing();
        return false;
    }
    values_.push_back(fieldValue(field));
    return true;
}

void ArrObj::addMissing() {
    missing_.push_back(static_cast<int32_t>(values_.size()));
    values_.push_back(0.0);
}

void ArrObj::addValues(const DoubleArray& values) {
    values_.insert(values_.end(), values.begin(), values.end());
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
    if (!checkSpacing || !missing_.empty() || values_.empty()) return;
    DoubleArray probe(static_cast<int>(values_.size()), values_.data());
    double first = 0.0;
    double step = 0.0;
    if (probe.isRegular(first, step)) {
        evenlySpaced_ = true;
        first_ = first;
        step_ = step;
        values_.clear();
        values_.shrink_to_fit();
    }
}

bool ArrObj::takeValues(DoubleArray& target) const {
    if (!finished_ || evenlySpaced_) return false;
    if (missing_.empty()) {
        target.assign(values_.data(), rows());
        return true;
    }
    std::vector<double> present;
    present.reserve(values_.size() - missing_.size());
    auto gap = missing_.begin();
    for (int r = 0; r < rows(); ++r) {
        if (gap != missing_.end() && *gap == r) {
            ++gap;
            continue;
        }
        present.push_back(values_[static_cast<std::size_t>(r)]);
    }
    target.assign(present.data(), static_cast<int>(present.size()));
    return true;
}

bool ArrObj::isAllZero() const {
    if (!finished_ || evenlySpaced_) return false;
    return std::all_of(values_.begin(), values_.end(), [](double v) { return v == 0.0; });
}
