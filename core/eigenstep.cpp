#include "core/eigenstep.h"

#include <algorithm>
#include <cmath>

namespace {

// Cyclic Jacobi rotations: s (n x n, row-major, symmetric) becomes diagonal, its eigenvalues on
// the diagonal, and v (starting as the identity) holds the eigenvectors as columns. Accurate to the
// rounding of s, which is what the floor of the step compares with.
void jacobiEigen(std::vector<double>& s, std::vector<double>& v, int n) {
    v.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) v[i * n + i] = 1.0;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) off += s[p * n + q] * s[p * n + q];
        if (off == 0.0) return;
        for (int p = 0; p < n; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const double apq = s[p * n + q];
                if (apq == 0.0) continue;
                const double app = s[p * n + p];
                const double aqq = s[q * n + q];
                const double theta = (aqq - app) / (2.0 * apq);
                const double t =
                    (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double sn = t * c;
                for (int k = 0; k < n; ++k) {
                    const double skp = s[k * n + p];
                    const double skq = s[k * n + q];
                    s[k * n + p] = c * skp - sn * skq;
                    s[k * n + q] = sn * skp + c * skq;
                }
                for (int k = 0; k < n; ++k) {
                    const double spk = s[p * n + k];
                    const double sqk = s[q * n + k];
                    s[p * n + k] = c * spk - sn * sqk;
                    s[q * n + k] = sn * spk + c * sqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[k * n + p];
                    const double vkq = v[k * n + q];
                    v[k * n + p] = c * vkp - sn * vkq;
                    v[k * n + q] = sn * vkp + c * vkq;
                }
            }
        }
    }
}

} // namespace

bool SpectralStep::solve(const DoubleMatrix& A, const DoubleArray& b,
                         const std::vector<bool>& taking, double floor) {
    const int m = A.rows();
    increment.assign(static_cast<std::size_t>(m), 0.0);
    predicted = 0.0;
    kept = dropped = 0;
    droppedDirections.clear();
    std::vector<int> index;
    std::vector<double> scale;
    for (int j = 0; j < m; ++j) {
        const double diagonal = A.at(j, j);
        if (!taking[j] || !(diagonal > 0.0)) continue;
        if (!std::isfinite(diagonal) || !std::isfinite(b[j])) return false;
        index.push_back(j);
        scale.push_back(1.0 / std::sqrt(diagonal));
    }
    const int n = static_cast<int>(index.size());
    if (n == 0) return true;
    std::vector<double> s(static_cast<std::size_t>(n) * n);
    std::vector<double> g(n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const double value = A.at(index[r], index[c]) * scale[r] * scale[c];
            if (!std::isfinite(value)) return false;
            s[r * n + c] = value;
        }
        g[r] = b[index[r]] * scale[r];
    }
    std::vector<double> v;
    jacobiEigen(s, v, n);
    double largest = 0.0;
    for (int k = 0; k < n; ++k) largest = std::max(largest, s[k * n + k]);
    std::vector<double> y(n, 0.0);
    for (int k = 0; k < n; ++k) {
        const double lambda = s[k * n + k];
        if (!(lambda > floor * largest)) {
            ++dropped;
            std::vector<double> direction(static_cast<std::size_t>(m), 0.0);
            for (int r = 0; r < n; ++r) direction[index[r]] = v[r * n + k] * scale[r];
            droppedDirections.push_back(std::move(direction));
            continue;
        }
        ++kept;
        double along = 0.0;
        for (int r = 0; r < n; ++r) along += v[r * n + k] * g[r];
        predicted += along * along / lambda;
        for (int r = 0; r < n; ++r) y[r] += v[r * n + k] * along / lambda;
    }
    for (int r = 0; r < n; ++r) increment[index[r]] = y[r] * scale[r];
    return true;
}
