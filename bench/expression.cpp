// Evaluating a four-parameter model over 100,000 points: through the expression path (parsed
// once, then one evaluation per point as a model curve or a fit does it) beside the same formula
// compiled as C++. The figure of interest is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "core/evaluator.h"
#include "core/expressiontree.h"
#include "core/exprnode.h"
#include "foundation/typedarrays.h"

namespace {

constexpr int pointCount = 100000;
constexpr const char* modelText = "a*exp(-k*x) + m*x + b";

struct Data {
    DoubleArray x{pointCount};
    DoubleArray out{pointCount};
    double params[4] = {2.5, 0.37, 0.01, 0.5}; // a, k, m, b
    int index = 0;
    Data() {
        for (int i = 0; i < pointCount; ++i) x.at(i) = i * 1e-4;
    }
};

// x as a dataset reads it: a foreign node kind behind a virtual call, like the dataset parser's.
class DatasetXNode : public ExprNode {
public:
    DatasetXNode(const DoubleArray& x, const int& index) : ExprNode(0), x_(x), index_(index) {}
    double evaluate() override { return x_.at(index_); }
    bool validityMayChange() const override { return false; }

private:
    const DoubleArray& x_;
    const int& index_;
};

// Binds x to the data and a, k, m, b to the parameters.
class ModelEvaluator : public Evaluator {
public:
    ModelEvaluator(Data& data, bool foreignX) : data_(data), foreignX_(foreignX) {}
    bool lookupSymbol(const char* name, ExprNode*& out) override {
        if (std::strcmp(name, "x") == 0) {
            out = foreignX_ ? static_cast<ExprNode*>(new DatasetXNode(data_.x, data_.index))
                            : new ArrNode(&data_.x, &data_.index);
            return true;
        }
        if (Evaluator::lookupSymbol(name, out)) return true;
        static constexpr const char* names[] = {"a", "k", "m", "b"};
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(name, names[i]) == 0) {
                out = new ValRefNode(&data_.params[i]);
                return true;
            }
        return false;
    }

private:
    Data& data_;
    bool foreignX_;
};

class ModelTree : public ExpressionTree {
public:
    ModelTree(Data& data, bool foreignX) : data_(data), foreignX_(foreignX) {}

protected:
    void parse() override {
        if (root()) return;
        ModelEvaluator evaluator(data_, foreignX_);
        adoptParse(evaluator.parse(text().text()), evaluator);
    }

private:
    Data& data_;
    bool foreignX_;
};

void expressionPath(benchmark::State& state, bool foreignX) {
    Data data;
    ModelTree tree(data, foreignX);
    if (!tree.setText(modelText)) state.SkipWithError("model does not parse");
    for (auto _ : state) {
        for (data.index = 0; data.index < pointCount; ++data.index)
            data.out.at(data.index) = tree.value();
        benchmark::DoNotOptimize(data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_ExpressionArrayX(benchmark::State& state) {
    expressionPath(state, false);
}
void BM_ExpressionDatasetX(benchmark::State& state) {
    expressionPath(state, true);
}

// The same through evaluateRange, a block of points at a time.
void expressionRange(benchmark::State& state, bool foreignX) {
    Data data;
    ModelTree tree(data, foreignX);
    if (!tree.setText(modelText)) state.SkipWithError("model does not parse");
    for (auto _ : state) {
        tree.evaluateRange(&data.index, 0, pointCount - 1, data.out.data());
        benchmark::DoNotOptimize(data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

void BM_ExpressionRangeArrayX(benchmark::State& state) {
    expressionRange(state, false);
}
void BM_ExpressionRangeDatasetX(benchmark::State& state) {
    expressionRange(state, true);
}

void BM_CompiledCpp(benchmark::State& state) {
    Data data;
    for (auto _ : state) {
        benchmark::DoNotOptimize(data.params);
        const double a = data.params[0], k = data.params[1], m = data.params[2], b = data.params[3];
        for (int i = 0; i < pointCount; ++i) {
            const double x = data.x.at(i);
            data.out.at(i) = a * std::exp(-k * x) + m * x + b;
        }
        benchmark::DoNotOptimize(data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

// The walk over the node tree without the compiled form, for comparison.
void BM_TreeWalk(benchmark::State& state) {
    Data data;
    ModelTree tree(data, false);
    if (!tree.setText(modelText)) state.SkipWithError("model does not parse");
    ExprNode* body = tree.root()->child(0);
    for (auto _ : state) {
        for (data.index = 0; data.index < pointCount; ++data.index)
            data.out.at(data.index) = body->evaluate();
        benchmark::DoNotOptimize(data.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pointCount);
}

BENCHMARK(BM_CompiledCpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpressionArrayX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpressionDatasetX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpressionRangeArrayX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExpressionRangeDatasetX)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalk)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
