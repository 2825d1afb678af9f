#include "experiment/params/paramedits.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "core/eqnparam.h"
#include "core/equation.h"

bool parseWholeNumber(const std::string& text, double& out) {
    const char* start = text.c_str();
    while (*start == ' ' || *start == '\t') ++start;
    if (*start == 0) return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    if (end == start || errno == ERANGE || !std::isfinite(value)) return false;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != 0) return false;
    out = value;
    return true;
}

void ShownNumber::shown(double exact, const std::string& text) {
    exact_ = exact;
    text_ = text;
    set_ = true;
}

bool ShownNumber::read(const std::string& text, double& out) const {
    if (set_ && text == text_) {
        out = exact_;
        return true;
    }
    return parseWholeNumber(text, out);
}

bool storeParamEdits(EqnParam& p, double value, bool fixed) {
    bool changed = false;
    if (value != p.value) {
        p.value = value;
        changed = true;
    }
    if ((p.fixed != 0) != fixed) {
        p.fixed = fixed ? 1 : 0;
        changed = true;
    }
    return changed;
}

void forgetFitFigures(Equation& m) {
    m.chiSquare = 0.0;
    m.iterations = 0;
    for (int i = 0; i < m.paramCount(); ++i) {
        m.param(i)->sd = 0.0;
        m.param(i)->cl = 0.0;
    }
}

bool storeWindowEdits(Equation& m, double xFrom, double xTo) {
    const float from = static_cast<float>(xFrom);
    const float to = static_cast<float>(xTo);
    float shownFrom = 0.0f, shownTo = 0.0f;
    m.shownWindow(shownFrom, shownTo);
    // The ends as shown: a window nobody narrowed is not narrowed to the reads' x of today.
    if (from == shownFrom && to == shownTo) return false;
    const float oldFrom = m.xFrom;
    const float oldTo = m.xTo;
    m.xFrom = from;
    m.xTo = to;
    return m.xFrom != oldFrom || m.xTo != oldTo;
}

bool hasEstimationRule(const Equation& m) {
    for (int i = 0; i < m.paramCount(); ++i)
        if (!m.param(i)->rule.isEmpty()) return true;
    return false;
}

bool copyParams(const Equation& source, const std::vector<int>& selected, int mask,
                Equation& target) {
    if (mask == 0 || selected.empty()) return false;
    for (int i : selected) {
        if (i < 0 || i >= source.paramCount() || i >= target.paramCount()) continue;
        const EqnParam& from = *source.param(i);
        EqnParam& to = *target.param(i);
        if (mask & CopyValues) to.value = from.value;
        if (mask & CopyFixes) to.fixed = from.fixed;
        if (mask & CopyConstraints) {
            to.constraintType = from.constraintType;
            to.limit1 = from.limit1;
            to.limit2 = from.limit2;
        }
        if (mask & CopyGrids) {
            to.gridFrom = from.gridFrom;
            to.gridTo = from.gridTo;
            to.gridDivisions = from.gridDivisions;
            to.gridLogarithmic = from.gridLogarithmic;
        }
    }
    return true;
}

const char* secondLimitLabel(int type) {
    switch (type) {
    case EqnParam::Greater:
    case EqnParam::Less:
        return "Delta:";
    case EqnParam::Between:
    case EqnParam::Outside:
        return "Limit 2:";
    default:
        return nullptr;
    }
}

bool storeConstraint(EqnParam& p, int type, double limit1, double limit2, std::string& refusal) {
    if ((type == EqnParam::Between || type == EqnParam::Outside) && limit1 > limit2)
        std::swap(limit1, limit2);
    if ((type == EqnParam::Greater || type == EqnParam::Less) && limit2 == 0.0) {
        refusal = ZeroDeltaText;
        return false;
    }
    p.setConstraint(type, limit1, limit2);
    return true;
}

bool storeGrid(EqnParam& p, double from, double to, int divisions, bool logarithmic,
               std::string& refusal) {
    if (to < from) std::swap(from, to);
    // Compared as kept: a range that single precision closes is empty too.
    if (static_cast<float>(from) == static_cast<float>(to)) {
        refusal = EmptyGridText;
        return false;
    }
    p.gridDivisions = divisions;
    p.gridLogarithmic = logarithmic ? 1 : 0;
    p.gridFrom = static_cast<float>(from);
    p.gridTo = static_cast<float>(to);
    return true;
}
