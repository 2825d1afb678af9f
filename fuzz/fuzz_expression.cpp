// Feeds arbitrary text to the expression parser and evaluates what parses at a few points, one
// at a time and a block at a time; the two must agree, and nothing may crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/evaluator.h"
#include "core/exprnode.h"
#include "foundation/typedarrays.h"

namespace {

class FuzzEvaluator : public Evaluator {
public:
    DoubleArray xs{90};
    int index = 0;
    double params[2] = {0.75, -2.0};

    FuzzEvaluator() {
        for (int i = 0; i < xs.count(); ++i) xs.at(i) = (i - 40) * 0.25;
    }
    bool lookupSymbol(const char* name, ExprNode*& out) override {
        if (std::strcmp(name, "x") == 0)
            out = new ArrNode(&xs, &index);
        else if (std::strcmp(name, "i") == 0)
            out = new IndexNode(&index);
        else if (std::strcmp(name, "a") == 0)
            out = new ValRefNode(&params[0]);
        else if (std::strcmp(name, "b") == 0)
            out = new ValRefNode(&params[1]);
        else
            return Evaluator::lookupSymbol(name, out);
        return true;
    }
};

bool same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FuzzEvaluator ranged;
    FuzzEvaluator single;
    std::unique_ptr<TopNode> rangedTop(ranged.parse(text.c_str()));
    std::unique_ptr<TopNode> singleTop(single.parse(text.c_str()));
    if (!rangedTop || !singleTop) return 0;
    if (std::strstr(text.c_str(), "rand")) return 0; // draws differ between the two trees

    // Points 0 to 99, the last ten beyond the array.
    double fromRange[100];
    double fromPoints[100];
    for (double& v : fromRange) v = 12345.0;
    for (double& v : fromPoints) v = 12345.0;
    rangedTop->evaluateRange(&ranged.index, 0, 99, fromRange);
    for (single.index = 0; single.index < 100 && singleTop->errorCode() == 0; ++single.index)
        fromPoints[single.index] = singleTop->evaluate();
    if (rangedTop->errorCode() != singleTop->errorCode()) std::abort();
    for (int k = 0; k < 100; ++k)
        if (!same(fromRange[k], fromPoints[k])) std::abort();
    return 0;
}
