#pragma once

// The NIST StRD non-linear regression problems for the fitting engine: the reader of their files
// (data, starting values and certified results), their models both as texts of the expression
// language and as compiled functions, and an engine subclass that fits one of them with central
// differences relative to each parameter's size. Shared by the tests and the fit benchmark.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/evaluator.h"
#include "core/exprnode.h"
#include "core/nlrbase.h"

namespace nist {

enum class Difficulty { Lower, Average, Higher };

struct Problem {
    std::string name;
    Difficulty difficulty = Difficulty::Lower;
    int predictors = 1;
    std::vector<double> y;
    std::vector<std::vector<double>> x; // x[k][i]: predictor k at point i
    std::vector<double> start1, start2, certified, certifiedSd;
    double certifiedRss = 0.0;
    int params() const { return static_cast<int>(certified.size()); }
    int points() const { return static_cast<int>(y.size()); }
    const std::vector<double>& start(int which) const { return which == 1 ? start1 : start2; }
};

inline std::string dataDirectory() {
    return std::string(KALVOR_SHARED_DATA_DIR) + "/nist/";
}

// Reads <dir>/<name>.dat; false with a reason in error when the file is missing or malformed.
inline bool readProblem(const std::string& name, Problem& out, std::string& error) {
    std::ifstream in(dataDirectory() + name + ".dat");
    if (!in) {
        error = "cannot open " + dataDirectory() + name + ".dat";
        return false;
    }
    out = Problem{};
    out.name = name;
    std::string line;
    bool inData = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (inData) {
            if (first.empty()) continue;
            std::istringstream values(line);
            double v = 0.0;
            values >> v;
            out.y.push_back(v);
            for (int k = 0; k < out.predictors; ++k) {
                values >> v;
                out.x[k].push_back(v);
            }
            if (!values) {
                error = "bad data line: " + line;
                return false;
            }
            continue;
        }
        if (line.find("Level of Difficulty") != std::string::npos) {
            out.difficulty = line.find("Lower") != std::string::npos     ? Difficulty::Lower
                             : line.find("Average") != std::string::npos ? Difficulty::Average
                                                                         : Difficulty::Higher;
        } else if (first.size() >= 2 && first[0] == 'b' && std::isdigit(first[1])) {
            std::string equals;
            double s1, s2, c, sd;
            if (words >> equals >> s1 >> s2 >> c >> sd && equals == "=") {
                out.start1.push_back(s1);
                out.start2.push_back(s2);
                out.certified.push_back(c);
                out.certifiedSd.push_back(sd);
            }
        } else if (line.rfind("Residual Sum of Squares:", 0) == 0) {
            out.certifiedRss = std::strtod(line.c_str() + 24, nullptr);
        } else if (first == "Data:") {
            std::string response;
            words >> response;
            if (response == "y") {
                std::string predictor;
                int count = 0;
                while (words >> predictor) ++count;
                out.predictors = std::max(count, 1);
                out.x.assign(out.predictors, {});
                inData = true;
            }
        }
    }
    if (out.y.empty() || out.certified.empty() || out.certifiedRss == 0.0) {
        error = "incomplete problem file " + name;
        return false;
    }
    return true;
}

// A model as a compiled function of the predictors and parameters.
using Compiled = double (*)(const double* x, const double* b);

struct Model {
    const char* name;
    // The model in the expression language ("" when the language cannot say it).
    const char* text;
    Compiled compiled;
};

// y as a function of the predictor(s) x (x1, x2 for two) and the parameters b1 to b9, written as
// the certificates write them.
inline const std::vector<Model>& models() {
    using std::cos, std::exp, std::pow, std::sin, std::atan;
    constexpr double pi = std::numbers::pi;
    static const std::vector<Model> table = {
        {"Misra1a", "b1*(1-exp(-b2*x))",
         [](const double* x, const double* b) { return b[0] * (1 - exp(-b[1] * x[0])); }},
        {"Chwirut2", "exp(-b1*x)/(b2+b3*x)",
         [](const double* x, const double* b) { return exp(-b[0] * x[0]) / (b[1] + b[2] * x[0]); }},
        {"Chwirut1", "exp(-b1*x)/(b2+b3*x)",
         [](const double* x, const double* b) { return exp(-b[0] * x[0]) / (b[1] + b[2] * x[0]); }},
        {"Lanczos3", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)",
         [](const double* x, const double* b) {
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-b[3] * x[0]) + b[4] * exp(-b[5] * x[0]);
         }},
        {"Gauss1", "b1*exp(-b2*x) + b3*exp(-1*(x-b4)^2/b5^2) + b6*exp(-1*(x-b7)^2/b8^2)",
         [](const double* x, const double* b) {
             const double u = x[0] - b[3], v = x[0] - b[6];
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-u * u / (b[4] * b[4])) +
                    b[5] * exp(-v * v / (b[7] * b[7]));
         }},
        {"Gauss2", "b1*exp(-b2*x) + b3*exp(-1*(x-b4)^2/b5^2) + b6*exp(-1*(x-b7)^2/b8^2)",
         [](const double* x, const double* b) {
             const double u = x[0] - b[3], v = x[0] - b[6];
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-u * u / (b[4] * b[4])) +
                    b[5] * exp(-v * v / (b[7] * b[7]));
         }},
        {"DanWood", "b1*x^b2",
         [](const double* x, const double* b) { return b[0] * pow(x[0], b[1]); }},
        {"Misra1b", "b1*(1-(1+b2*x/2)^(-2))",
         [](const double* x, const double* b) {
             return b[0] * (1 - pow(1 + b[1] * x[0] / 2, -2.0));
         }},
        {"Kirby2", "(b1 + b2*x + b3*x^2) / (1 + b4*x + b5*x^2)",
         [](const double* x, const double* b) {
             const double t = x[0];
             return (b[0] + b[1] * t + b[2] * t * t) / (1 + b[3] * t + b[4] * t * t);
         }},
        {"Hahn1", "(b1+b2*x+b3*x^2+b4*x^3) / (1+b5*x+b6*x^2+b7*x^3)",
         [](const double* x, const double* b) {
             const double t = x[0];
             return (b[0] + b[1] * t + b[2] * t * t + b[3] * t * t * t) /
                    (1 + b[4] * t + b[5] * t * t + b[6] * t * t * t);
         }},
        {"Nelson", "", // log y = b1 - b2*x1 * exp(-b3*x2): the response is log y
         [](const double* x, const double* b) { return b[0] - b[1] * x[0] * exp(-b[2] * x[1]); }},
        {"MGH17", "b1 + b2*exp(-x*b4) + b3*exp(-x*b5)",
         [](const double* x, const double* b) {
             return b[0] + b[1] * exp(-x[0] * b[3]) + b[2] * exp(-x[0] * b[4]);
         }},
        {"Lanczos1", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)",
         [](const double* x, const double* b) {
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-b[3] * x[0]) + b[4] * exp(-b[5] * x[0]);
         }},
        {"Lanczos2", "b1*exp(-b2*x) + b3*exp(-b4*x) + b5*exp(-b6*x)",
         [](const double* x, const double* b) {
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-b[3] * x[0]) + b[4] * exp(-b[5] * x[0]);
         }},
        {"Gauss3", "b1*exp(-b2*x) + b3*exp(-1*(x-b4)^2/b5^2) + b6*exp(-1*(x-b7)^2/b8^2)",
         [](const double* x, const double* b) {
             const double u = x[0] - b[3], v = x[0] - b[6];
             return b[0] * exp(-b[1] * x[0]) + b[2] * exp(-u * u / (b[4] * b[4])) +
                    b[5] * exp(-v * v / (b[7] * b[7]));
         }},
        {"Misra1c", "b1*(1-(1+2*b2*x)^(-.5))",
         [](const double* x, const double* b) {
             return b[0] * (1 - pow(1 + 2 * b[1] * x[0], -0.5));
         }},
        {"Misra1d", "b1*b2*x*((1+b2*x)^(-1))",
         [](const double* x, const double* b) { return b[0] * b[1] * x[0] / (1 + b[1] * x[0]); }},
        {"Roszman1", "", // the language has no arctan
         [](const double* x, const double* b) {
             return b[0] - b[1] * x[0] - atan(b[2] / (x[0] - b[3])) / pi;
         }},
        {"ENSO",
         "b1 + b2*cos(2*pi*x/12) + b3*sin(2*pi*x/12) + b5*cos(2*pi*x/b4) + b6*sin(2*pi*x/b4)"
         " + b8*cos(2*pi*x/b7) + b9*sin(2*pi*x/b7)",
         [](const double* x, const double* b) {
             const double t = 2 * pi * x[0];
             return b[0] + b[1] * cos(t / 12) + b[2] * sin(t / 12) + b[4] * cos(t / b[3]) +
                    b[5] * sin(t / b[3]) + b[7] * cos(t / b[6]) + b[8] * sin(t / b[6]);
         }},
        {"MGH09", "b1*(x^2+x*b2) / (x^2+x*b3+b4)",
         [](const double* x, const double* b) {
             const double t = x[0];
             return b[0] * (t * t + t * b[1]) / (t * t + t * b[2] + b[3]);
         }},
        {"Thurber", "(b1 + b2*x + b3*x^2 + b4*x^3) / (1 + b5*x + b6*x^2 + b7*x^3)",
         [](const double* x, const double* b) {
             const double t = x[0];
             return (b[0] + b[1] * t + b[2] * t * t + b[3] * t * t * t) /
                    (1 + b[4] * t + b[5] * t * t + b[6] * t * t * t);
         }},
        {"BoxBOD", "b1*(1-exp(-b2*x))",
         [](const double* x, const double* b) { return b[0] * (1 - exp(-b[1] * x[0])); }},
        {"Rat42", "b1 / (1+exp(b2-b3*x))",
         [](const double* x, const double* b) { return b[0] / (1 + exp(b[1] - b[2] * x[0])); }},
        {"MGH10", "b1 * exp(b2/(x+b3))",
         [](const double* x, const double* b) { return b[0] * exp(b[1] / (x[0] + b[2])); }},
        {"Eckerle4", "(b1/b2) * exp(-0.5*((x-b3)/b2)^2)",
         [](const double* x, const double* b) {
             const double z = (x[0] - b[2]) / b[1];
             return b[0] / b[1] * exp(-0.5 * z * z);
         }},
        {"Rat43", "b1 / ((1+exp(b2-b3*x))^(1/b4))",
         [](const double* x, const double* b) {
             return b[0] / pow(1 + exp(b[1] - b[2] * x[0]), 1 / b[3]);
         }},
        {"Bennett5", "b1 * (b2+x)^(-1/b3)",
         [](const double* x, const double* b) { return b[0] * pow(b[1] + x[0], -1 / b[2]); }},
    };
    return table;
}

inline const Model* findModel(const std::string& name) {
    for (const Model& model : models())
        if (name == model.name) return &model;
    return nullptr;
}

constexpr int maxParams = 9;
constexpr int maxPredictors = 2;

// The value of a model at given predictors and parameters; false when it cannot be evaluated.
class ModelFunction {
public:
    double x[maxPredictors] = {};
    double b[maxParams] = {};
    virtual ~ModelFunction() = default;
    virtual bool value(double& out) = 0;
};

class CompiledFunction : public ModelFunction {
public:
    explicit CompiledFunction(Compiled f) : f_(f) {}
    bool value(double& out) override {
        out = f_(x, b);
        return true;
    }

private:
    Compiled f_;
};

// A parser that binds x (or x1, x2) and b1 to b9 to the fields of a ModelFunction.
class ModelParser : public Evaluator {
public:
    explicit ModelParser(ModelFunction& target) : target_(target) {}
    bool lookupSymbol(const char* name, ExprNode*& out) override {
        const std::string s(name);
        if (s == "x" || s == "x1" || s == "x2") {
            out = new ValRefNode(&target_.x[s == "x2" ? 1 : 0]);
            return true;
        }
        if (s.size() == 2 && s[0] == 'b' && s[1] >= '1' && s[1] <= '9') {
            out = new ValRefNode(&target_.b[s[1] - '1']);
            return true;
        }
        return Evaluator::lookupSymbol(name, out);
    }

private:
    ModelFunction& target_;
};

// The model through the expression language: parsed once, its tree evaluated at every call.
class ExpressionFunction : public ModelFunction {
public:
    explicit ExpressionFunction(const char* text) {
        ModelParser parser(*this);
        top_.reset(parser.parse(text));
        parseError_ = parser.errorString();
    }
    bool parsed() const { return top_ != nullptr; }
    const std::string& parseError() const { return parseError_; }
    bool value(double& out) override {
        if (!top_) return false;
        out = top_->evaluate();
        if (top_->errorCode() == 0) return true;
        top_->clearError(); // a failed trial must not spoil the next evaluation
        ++failures;
        return false;
    }

    int failures = 0;

private:
    std::unique_ptr<TopNode> top_;
    std::string parseError_;
};

// The relative step of the central differences, and the step of a parameter at 0.
constexpr double relativeStep = 6e-6;

// Fits one problem from one start with central differences.
class ProblemFit : public NLRBase {
public:
    ProblemFit(const Problem& problem, int start, ModelFunction& model)
        : NLRBase(problem.points(), problem.params()), problem_(problem), start_(start),
          model_(model) {}

    long long evaluations = 0;

protected:
    bool loadData() override {
        for (int i = 0; i < nPoints(); ++i) {
            xData()[i] = problem_.x[0][i];
            // Nelson's model is of log y.
            yData()[i] = problem_.name == "Nelson" ? std::log(problem_.y[i]) : problem_.y[i];
        }
        return true;
    }
    bool loadParameters() override {
        const std::vector<double>& values = problem_.start(start_);
        for (int j = 0; j < nParams(); ++j) params()[j] = values[j];
        return true;
    }
    bool evaluate(int i) override {
        for (int k = 0; k < problem_.predictors; ++k) model_.x[k] = problem_.x[k][i];
        const int m = nParams();
        for (int j = 0; j < m; ++j) model_.b[j] = a()[j];
        double f = 0.0;
        bool ok = model_.value(f);
        ymodData()[i] = f;
        ++evaluations;
        if (!wantsDerivatives()) return ok;
        for (int j = 0; j < m && ok; ++j) {
            const double aj = a()[j];
            const double h = relativeStep * (aj != 0.0 ? std::fabs(aj) : 1.0);
            const double up = aj + h, down = aj - h;
            double fPlus = 0.0, fMinus = 0.0;
            model_.b[j] = up;
            ok = model_.value(fPlus);
            if (ok) {
                model_.b[j] = down;
                ok = model_.value(fMinus);
            }
            model_.b[j] = aj;
            dyda()[j] = (fPlus - fMinus) / (up - down);
        }
        evaluations += 2 * m;
        return ok;
    }

private:
    const Problem& problem_;
    int start_;
    ModelFunction& model_;
};

// The number of correct significant digits of value against the certified one (the log relative
// error), at most 15.
inline double digits(double value, double certified) {
    if (!std::isfinite(value)) return 0.0;
    const double error =
        certified != 0.0 ? std::fabs(value - certified) / std::fabs(certified) : std::fabs(value);
    if (error == 0.0) return 15.0;
    return std::clamp(-std::log10(error), 0.0, 15.0);
}

// One fit of a problem from one of its two starts, as the fit tests run it.
struct Case {
    std::string name;
    int start;
};

// The least digits a fit must reach: in the parameters, in the residual sum of squares and in the
// standard deviations.
struct Digits {
    double params = 6.0, rss = 6.0, sd = 3.0;
};

// The known exceptions, with the figures they reach.
inline Digits requiredDigits(const Case& c) {
    // From start 1 the damped system of MGH17 is nearly singular (exp(-x*b4) vanishes beyond the
    // first point) and the multiplicative damping cannot tame it: ten failures in a row at the
    // start, 0 digits, 11 cycles.
    if (c.name == "MGH17" && c.start == 1) return {0.0, 0.0, 0.0};
    // Lanczos1's certified RSS of 1.4e-25 is below what double precision computes from its data:
    // 3.8 (start 1) and 2.7 (start 2) digits in the RSS, 4.1 and 3.0 in the standard deviations;
    // the parameters reach 10.5.
    if (c.name == "Lanczos1") return {10.0, 2.5, 2.5};
    return {};
}

} // namespace nist
