// A whole fit of each NIST StRD non-linear regression problem by the Levenberg-Marquardt engine,
// beside GSL's gsl_multifit_nlinear (trust-region Levenberg-Marquardt, finite-difference Jacobian)
// on the same data from the same start, its model written as a C function over the points (as a
// user comparing the two would write it). The engine's column evaluates the model through the
// expression language where it can say the model (Roszman1 and Nelson use compiled C++). The
// table after the runs gives the times, their ratio and the digits each reached in the parameters,
// the residual sum of squares and the standard deviations. A third column fits each problem the
// language can state the way a user does: the model typed into an Equation on a dataset sorted by
// x, fitted by EqnNLR (the dataset and model are built inside the timed loop). Last comes the
// geometric mean of each column's time ratio to GSL (the goal for the typed model: 1.0 or less).
// Each row shows the page faults per fit beside its time.
#include <benchmark/benchmark.h>

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/pagefaults.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"
#include "foundation/typedarrays.h"

namespace {

constexpr double epsilon = 1e-14;
constexpr int maxCycles = 20000;

// Digits reached, and the work done, by one fit.
struct Outcome {
    double params = 0, rss = 0, sd = 0;
    long long iterations = 0;
    bool ran = false;
};

struct Row {
    std::string problem;
    int start = 0;
    Outcome ours, gsl, user;
    double oursTime = 0, gslTime = 0, userTime = 0; // microseconds per fit
};

std::vector<Row>& rows() {
    static std::vector<Row> table;
    return table;
}

std::unique_ptr<nist::ModelFunction> makeModel(const nist::Model& model) {
    if (*model.text) return std::make_unique<nist::ExpressionFunction>(model.text);
    return std::make_unique<nist::CompiledFunction>(model.compiled);
}

Outcome digitsOf(const nist::Problem& problem, const double* values, const double* sd, double rss) {
    Outcome out;
    out.params = out.sd = 15;
    for (int j = 0; j < problem.params(); ++j) {
        out.params = std::min(out.params, nist::digits(values[j], problem.certified[j]));
        out.sd = std::min(out.sd, nist::digits(sd[j], problem.certifiedSd[j]));
    }
    out.rss = nist::digits(rss, problem.certifiedRss);
    out.ran = true;
    return out;
}

Outcome fitWithEngine(const nist::Problem& problem, int start, nist::ModelFunction& model) {
    nist::ProblemFit fit(problem, start, model);
    fit.fit(epsilon, maxCycles);
    DoubleArray sd, cl;
    fit.confidenceLimits(sd, cl, 0.95);
    Outcome out = digitsOf(problem, fit.a().data(), sd.data(), fit.oldChiSquare());
    out.iterations = fit.cycles();
    return out;
}

Outcome fitUserPath(const nist::Problem& problem, int start, const char* text) {
    const nist::UserPathResult r = nist::fitUserPath(problem, text, start);
    if (!r.built) return {};
    Outcome out = digitsOf(problem, r.params.data(), r.sd.data(), r.rss);
    out.iterations = r.cycles;
    return out;
}

// --- GSL ---

// The points a GSL residual function reads: the predictors and the response.
struct GslData {
    int n = 0;
    const double* x1 = nullptr;
    const double* x2 = nullptr;
    const double* y = nullptr;
};

// f[i] := model(x[i]; b) - y[i] for every point, the model in C with b[0] the certificate's b1.
#define KV_GSL_MODEL(NAME, VALUE)                                                                  \
    int NAME(const gsl_vector* parameters, void* points, gsl_vector* f) {                          \
        const GslData& d = *static_cast<const GslData*>(points);                                   \
        double b[9] = {};                                                                          \
        for (std::size_t j = 0; j < parameters->size && j < 9; ++j)                                \
            b[j] = gsl_vector_get(parameters, j);                                                  \
        for (int i = 0; i < d.n; ++i) {                                                            \
            const double x = d.x1[i];                                                              \
            const double x2 = d.x2 ? d.x2[i] : 0.0;                                                \
            (void)x2;                                                                              \
            gsl_vector_set(f, i, (VALUE)-d.y[i]);                                                  \
        }                                                                                          \
        return GSL_SUCCESS;                                                                        \
    }

constexpr double pi = 3.14159265358979323846;

KV_GSL_MODEL(misra1a, b[0] * (1 - exp(-b[1] * x)))
KV_GSL_MODEL(chwirut, exp(-b[0] * x) / (b[1] + b[2] * x))
KV_GSL_MODEL(lanczos, b[0] * exp(-b[1] * x) + b[2] * exp(-b[3] * x) + b[4] * exp(-b[5] * x))
KV_GSL_MODEL(gauss, b[0] * exp(-b[1] * x) + b[2] * exp(-(x - b[3]) * (x - b[3]) / (b[4] * b[4])) +
                        b[5] * exp(-(x - b[6]) * (x - b[6]) / (b[7] * b[7])))
KV_GSL_MODEL(danWood, b[0] * pow(x, b[1]))
KV_GSL_MODEL(misra1b, b[0] * (1 - pow(1 + b[1] * x / 2, -2.0)))
KV_GSL_MODEL(kirby2, (b[0] + b[1] * x + b[2] * x * x) / (1 + b[3] * x + b[4] * x * x))
KV_GSL_MODEL(rational3, (b[0] + b[1] * x + b[2] * x * x + b[3] * x * x * x) /
                            (1 + b[4] * x + b[5] * x * x + b[6] * x * x * x))
KV_GSL_MODEL(nelson, b[0] - b[1] * x * exp(-b[2] * x2))
KV_GSL_MODEL(mgh17, b[0] + b[1] * exp(-x * b[3]) + b[2] * exp(-x * b[4]))
KV_GSL_MODEL(misra1c, b[0] * (1 - pow(1 + 2 * b[1] * x, -0.5)))
KV_GSL_MODEL(misra1d, b[0] * b[1] * x / (1 + b[1] * x))
KV_GSL_MODEL(roszman1, b[0] - b[1] * x - atan(b[2] / (x - b[3])) / pi)
KV_GSL_MODEL(enso, b[0] + b[1] * cos(2 * pi * x / 12) + b[2] * sin(2 * pi * x / 12) +
                       b[4] * cos(2 * pi * x / b[3]) + b[5] * sin(2 * pi * x / b[3]) +
                       b[7] * cos(2 * pi * x / b[6]) + b[8] * sin(2 * pi * x / b[6]))
KV_GSL_MODEL(mgh09, b[0] * (x * x + x * b[1]) / (x * x + x * b[2] + b[3]))
KV_GSL_MODEL(boxBod, b[0] * (1 - exp(-b[1] * x)))
KV_GSL_MODEL(rat42, b[0] / (1 + exp(b[1] - b[2] * x)))
KV_GSL_MODEL(mgh10, b[0] * exp(b[1] / (x + b[2])))
KV_GSL_MODEL(eckerle4, (b[0] / b[1]) * exp(-0.5 * ((x - b[2]) / b[1]) * ((x - b[2]) / b[1])))
KV_GSL_MODEL(rat43, b[0] / pow(1 + exp(b[1] - b[2] * x), 1 / b[3]))
KV_GSL_MODEL(bennett5, b[0] * pow(b[1] + x, -1 / b[2]))

using GslModel = int (*)(const gsl_vector*, void*, gsl_vector*);

// The C function of each problem's model.
GslModel gslModel(const std::string& name) {
    static const std::map<std::string, GslModel> table = {
        {"Misra1a", misra1a},   {"Chwirut2", chwirut}, {"Chwirut1", chwirut},
        {"Lanczos3", lanczos},  {"Gauss1", gauss},     {"Gauss2", gauss},
        {"DanWood", danWood},   {"Misra1b", misra1b},  {"Kirby2", kirby2},
        {"Hahn1", rational3},   {"Nelson", nelson},    {"MGH17", mgh17},
        {"Lanczos1", lanczos},  {"Lanczos2", lanczos}, {"Gauss3", gauss},
        {"Misra1c", misra1c},   {"Misra1d", misra1d},  {"Roszman1", roszman1},
        {"ENSO", enso},         {"MGH09", mgh09},      {"Thurber", rational3},
        {"BoxBOD", boxBod},     {"Rat42", rat42},      {"MGH10", mgh10},
        {"Eckerle4", eckerle4}, {"Rat43", rat43},      {"Bennett5", bennett5},
    };
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

Outcome fitWithGsl(const nist::Problem& problem, int start, GslModel model,
                   const std::vector<double>& y) {
    const int n = problem.points(), p = problem.params();
    GslData data{n, problem.x[0].data(), problem.predictors > 1 ? problem.x[1].data() : nullptr,
                 y.data()};
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = model;
    fdf.df = nullptr; // finite differences
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &data;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    gsl_multifit_nlinear_workspace* w =
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p);
    gsl_vector* b = gsl_vector_alloc(p);
    for (int j = 0; j < p; ++j) gsl_vector_set(b, j, problem.start(start)[j]);
    int info = 0;
    gsl_multifit_nlinear_init(b, &fdf, w);
    gsl_multifit_nlinear_driver(maxCycles, epsilon, epsilon, epsilon, nullptr, nullptr, &info, w);

    const gsl_vector* f = gsl_multifit_nlinear_residual(w);
    double rss = 0.0;
    gsl_blas_ddot(f, f, &rss);
    gsl_matrix* covar = gsl_matrix_alloc(p, p);
    gsl_multifit_nlinear_covar(gsl_multifit_nlinear_jac(w), 0.0, covar);
    std::vector<double> values(p), sd(p);
    for (int j = 0; j < p; ++j) {
        values[j] = gsl_vector_get(gsl_multifit_nlinear_position(w), j);
        sd[j] = std::sqrt(gsl_matrix_get(covar, j, j) * rss / (n - p));
    }
    Outcome out = digitsOf(problem, values.data(), sd.data(), rss);
    out.iterations = static_cast<long long>(gsl_multifit_nlinear_niter(w));
    gsl_matrix_free(covar);
    gsl_vector_free(b);
    gsl_multifit_nlinear_free(w);
    return out;
}

// One benchmark per problem, start and engine; the outcome of the last fit goes to the table.
void registerFits() {
    for (const nist::Model& model : nist::models()) {
        for (int start : {1, 2}) {
            auto problem = std::make_shared<nist::Problem>();
            std::string error;
            if (!nist::readProblem(model.name, *problem, error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                continue;
            }
            const std::size_t row = rows().size();
            rows().push_back({model.name, start, {}, {}, {}, 0, 0, 0});
            const std::string name = std::string(model.name) + "/start" + std::to_string(start);
            benchmark::RegisterBenchmark((name + "/kalvor").c_str(), [problem, start, row, &model](
                                                                         benchmark::State& state) {
                auto function = makeModel(model);
                Outcome out;
                const long faults = minorPageFaults();
                for (auto _ : state) out = fitWithEngine(*problem, start, *function);
                reportFaultsPerFit(state, faults);
                rows()[row].ours = out;
            })->Unit(benchmark::kMicrosecond);
            const GslModel gsl = gslModel(model.name);
            if (!gsl) {
                std::fprintf(stderr, "no C model for %s\n", model.name);
                continue;
            }
            // Nelson's model is of log y.
            std::vector<double> y = problem->y;
            if (problem->name == "Nelson")
                for (double& v : y) v = std::log(v);
            benchmark::RegisterBenchmark((name + "/gsl").c_str(), [problem, start, row, gsl,
                                                                   y](benchmark::State& state) {
                Outcome out;
                const long faults = minorPageFaults();
                for (auto _ : state) out = fitWithGsl(*problem, start, gsl, y);
                reportFaultsPerFit(state, faults);
                rows()[row].gsl = out;
            })->Unit(benchmark::kMicrosecond);
            if (!*model.text) continue;
            benchmark::RegisterBenchmark((name + "/user").c_str(), [problem, start, row, &model](
                                                                       benchmark::State& state) {
                Outcome out;
                const long faults = minorPageFaults();
                for (auto _ : state) out = fitUserPath(*problem, start, model.text);
                reportFaultsPerFit(state, faults);
                rows()[row].user = out;
            })->Unit(benchmark::kMicrosecond);
        }
    }
}

// Keeps each run's time per fit for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const double micros = run.GetAdjustedRealTime(); // in the run's unit: microseconds
            for (Row& row : rows()) {
                const std::string prefix = row.problem + "/start" + std::to_string(row.start) + "/";
                if (name == prefix + "kalvor") row.oursTime = micros;
                if (name == prefix + "gsl") row.gslTime = micros;
                if (name == prefix + "user") row.userTime = micros;
            }
        }
    }
};

void printTable() {
    std::printf("\n%-9s %5s | %10s %6s %5s %5s %5s | %10s %6s %5s %5s %5s | %10s %6s %5s %5s %5s "
                "| %6s %6s\n",
                "problem", "start", "kalvor us", "cycles", "par", "rss", "sd", "user us", "cycles",
                "par", "rss", "sd", "gsl us", "iters", "par", "rss", "sd", "ratio", "user");
    for (const Row& row : rows()) {
        if (!row.ours.ran && !row.gsl.ran) continue;
        std::printf("%-9s %5d | %10.1f %6lld %5.1f %5.1f %5.1f | ", row.problem.c_str(), row.start,
                    row.oursTime, row.ours.iterations, row.ours.params, row.ours.rss, row.ours.sd);
        if (row.user.ran)
            std::printf("%10.1f %6lld %5.1f %5.1f %5.1f | ", row.userTime, row.user.iterations,
                        row.user.params, row.user.rss, row.user.sd);
        else
            std::printf("%10s %6s %5s %5s %5s | ", "-", "-", "-", "-", "-");
        std::printf("%10.1f %6lld %5.1f %5.1f %5.1f | %6.2f %6.2f\n", row.gslTime,
                    row.gsl.iterations, row.gsl.params, row.gsl.rss, row.gsl.sd,
                    row.gslTime > 0 ? row.oursTime / row.gslTime : 0.0,
                    row.gslTime > 0 && row.user.ran ? row.userTime / row.gslTime : 0.0);
    }
    // The geometric means of the time ratios to GSL, over the fits both ran.
    double oursLog = 0, userLog = 0;
    int oursCount = 0, userCount = 0;
    for (const Row& row : rows()) {
        if (row.gslTime <= 0) continue;
        if (row.ours.ran && row.oursTime > 0) {
            oursLog += std::log(row.oursTime / row.gslTime);
            ++oursCount;
        }
        if (row.user.ran && row.userTime > 0) {
            userLog += std::log(row.userTime / row.gslTime);
            ++userCount;
        }
    }
    if (oursCount > 0)
        std::printf("geometric mean of time / gsl time: kalvor %.3f over %d fits",
                    std::exp(oursLog / oursCount), oursCount);
    if (userCount > 0)
        std::printf(", user %.3f over %d fits (goal <= 1.0, aim 0.7)",
                    std::exp(userLog / userCount), userCount);
    std::printf("\n");
    std::printf("kalvor: the engine with the model function; user: a model typed into an Equation "
                "and fitted by EqnNLR; gsl: gsl_multifit_nlinear with the model as a C function; "
                "ratio, user: their time / gsl time; par, rss, sd: correct "
                "significant digits (at most 15; par and sd the least over the parameters)\n");
}

} // namespace

int main(int argc, char** argv) {
    gsl_set_error_handler_off(); // a failed fit is a figure in the table, not the end
    ensureCoreStartup();
    registerFits();
    benchmark::Initialize(&argc, argv);
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printTable();
    return 0;
}
