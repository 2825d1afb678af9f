// Every NIST fit, step by step, against a recorded table: the cycle count, the accepted parameters
// and chi-square as bit patterns, a hash of the state after every step (lambda, both chi-squares,
// the parameters) and a hash of the log the fit dialog writes for the same fit. Any change to the
// engine or the expression path that moves one bit of one step shows here (a deliberate change of
// the arithmetic records the table again, after the NIST tests have checked the certified digits).
//
// KALVOR_RECORD_NIST_TRACE=1 writes the table into the working directory instead of comparing.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqnnlr.h"
#include "core/tests/coretestsupport.h"
#include "core/tests/nistproblem.h"
#include "core/tests/nistuserpath.h"

namespace {

constexpr double epsilon = 1e-14;
constexpr int maxCycles = 20000;
const char* const tableName = "nist_fit_trace.txt";

// FNV-1a over 64-bit words.
class Hash {
public:
    void add(uint64_t word) {
        for (int k = 0; k < 8; ++k) {
            value_ ^= (word >> (8 * k)) & 0xff;
            value_ *= 0x100000001b3ULL;
        }
    }
    void add(double v) { add(std::bit_cast<uint64_t>(v)); }
    void add(const std::string& text) {
        for (char c : text) {
            value_ ^= static_cast<unsigned char>(c);
            value_ *= 0x100000001b3ULL;
        }
    }
    uint64_t value() const { return value_; }

private:
    uint64_t value_ = 0xcbf29ce484222325ULL;
};

std::string hex(uint64_t v) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string hex(double v) {
    return hex(std::bit_cast<uint64_t>(v));
}

// The engine's state after a step, added to a hash.
void addState(Hash& hash, const NLRBase& fit) {
    hash.add(static_cast<uint64_t>(fit.cycles()));
    hash.add(fit.lambda());
    hash.add(fit.chiSquare());
    hash.add(fit.oldChiSquare());
    for (int j = 0; j < fit.nParams(); ++j) hash.add(fit.a()[j]);
}

// An engine that hashes its state at the start of every cycle of fit().
template <class Base>
class Traced : public Base {
public:
    using Base::Base;
    Hash trace;

protected:
    void onCycle() override { addState(trace, *this); }
};

// The fit dialog's cycle, driven through the engine's public interface, writing the dialog's log.
// Returns the log.
std::string dialogLog(NLRBase& fit, int limit) {
    std::ostringstream log;
    double previous = -1.0;
    double current = 0.0;
    int failures = 0;
    auto cycle = [&] {
        if (previous < 0.0) {
            fit.step(previous);
            fit.setCycles(0);
        }
        const bool improved = fit.step(current);
        if (improved) {
            fit.setRelChange((previous - current) / previous);
            bool converged = (0.0 < fit.relChange() && fit.relChange() < epsilon) ||
                             current < NLRBase::ChiSquareFloor;
            if (converged && !fit.atMinimum(epsilon, current)) {
                converged = false;
                fit.setRelChange((previous - current) / previous);
            }
            fit.setError(converged);
            log << "Cycle " << fit.cycles() << ":  chisq = " << current
                << ";  deltachi = " << fit.relChange() << '\n';
            fit.setConverged(converged);
            failures = 0;
        } else {
            ++failures;
            if (fit.error()) {
                log << "Error in data.  Quitting.\n";
            } else {
                fit.setError(failures >= NLRBase::MaxFailures);
                log << "Minimization cycle  failed.   (try " << failures << ")";
                if (fit.error()) log << "  Quitting.";
                log << '\n';
            }
        }
        if (fit.converged()) {
            fit.setLambda(0.0);
            log << "Last pass @ lambda=0.\n";
            fit.step(current);
        }
        previous = current;
    };
    do cycle();
    while (!fit.converged() && !fit.error() && fit.cycles() <= limit);
    return log.str();
}

struct Record {
    int cycles = 0;
    bool converged = false;
    std::string chiSquare, trace, log;
    int logLines = 0;
    std::vector<std::string> params;

    std::string line(const std::string& key) const {
        std::string out = key + " " + std::to_string(cycles) + " " + (converged ? "1" : "0") + " " +
                          chiSquare + " " + trace + " " + log + " " + std::to_string(logLines);
        for (const std::string& p : params) out += " " + p;
        return out;
    }
};

std::string logOf(NLRBase& fit, Record& r) {
    const std::string text = dialogLog(fit, maxCycles);
    Hash hash;
    hash.add(text);
    for (int j = 0; j < fit.nParams(); ++j) hash.add(fit.a()[j]);
    r.log = hex(hash.value());
    r.logLines = 0;
    for (char c : text) r.logLines += c == '\n';
    return text;
}

template <class Fit>
void finish(Fit& fit, Record& r) {
    r.cycles = fit.cycles();
    r.converged = fit.converged();
    r.chiSquare = hex(fit.oldChiSquare());
    addState(fit.trace, fit);
    r.trace = hex(fit.trace.value());
    for (int j = 0; j < fit.nParams(); ++j) r.params.push_back(hex(fit.a()[j]));
}

// The typed model on a dataset, fitted by EqnNLR: by fit(), then in a fresh engine by the
// dialog's cycle.
Record recordUserPath(const nist::Problem& problem, const char* text, int start) {
    Record r;
    {
        std::unique_ptr<DataObject> d = nist::userDataset(problem, text);
        Equation& model = *d->currentModel();
        if (!model.isValid(false, nullptr) || !nist::setStart(model, problem, start)) return r;
        Traced<EqnNLR> fit(&model, 0.95);
        fit.fit(epsilon, maxCycles);
        finish(fit, r);
    }
    std::unique_ptr<DataObject> d = nist::userDataset(problem, text);
    Equation& model = *d->currentModel();
    nist::setStart(model, problem, start);
    EqnNLR fit(&model, 0.95);
    logOf(fit, r);
    return r;
}

// The model function fitted by the engine, the same two ways.
Record recordEngine(const nist::Problem& problem, const nist::Model& source, int start) {
    auto makeModel = [&]() -> std::unique_ptr<nist::ModelFunction> {
        if (*source.text) return std::make_unique<nist::ExpressionFunction>(source.text);
        return std::make_unique<nist::CompiledFunction>(source.compiled);
    };
    Record r;
    {
        auto model = makeModel();
        Traced<nist::ProblemFit> fit(problem, start, *model);
        fit.fit(epsilon, maxCycles);
        finish(fit, r);
    }
    auto model = makeModel();
    nist::ProblemFit fit(problem, start, *model);
    logOf(fit, r);
    return r;
}

TEST(NistTrace, EveryStepOfEveryFitIsAsRecorded) {
    ensureCoreStartup();
    std::map<std::string, std::string> now;
    std::vector<std::string> order;
    for (const nist::Model& model : nist::models()) {
        nist::Problem problem;
        std::string error;
        ASSERT_TRUE(nist::readProblem(model.name, problem, error)) << error;
        for (int start : {1, 2}) {
            const std::string suffix = std::string(model.name) + " " + std::to_string(start);
            const std::string engineKey = "engine " + suffix;
            now[engineKey] = recordEngine(problem, model, start).line(engineKey);
            order.push_back(engineKey);
            if (!*model.text) continue;
            const std::string userKey = "user " + suffix;
            now[userKey] = recordUserPath(problem, model.text, start).line(userKey);
            order.push_back(userKey);
        }
    }

    if (std::getenv("KALVOR_RECORD_NIST_TRACE")) {
        std::ofstream out(tableName);
        out << "# path problem start cycles converged chi2 trace log loglines params...\n";
        for (const std::string& key : order) out << now[key] << '\n';
        GTEST_SKIP() << "recorded into " << tableName;
    }

    std::ifstream in(std::string(KALVOR_TEST_DATA_DIR) + "/" + tableName);
    ASSERT_TRUE(in) << "no recorded table";
    std::map<std::string, std::string> recorded;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string path, problem, start;
        words >> path >> problem >> start;
        recorded[path + " " + problem + " " + start] = line;
    }
    for (const std::string& key : order) {
        ASSERT_TRUE(recorded.count(key)) << key << " is not recorded";
        EXPECT_EQ(now[key], recorded[key]);
    }
}

} // namespace
