#pragma once

#include <functional>
#include <vector>

#include "core/xybas.h"
#include "foundation/typedarrays.h"

// A dataset of n points with x = x0 + i * step and y = f(x), x stored unless it is regular.
inline XYData makeDataset(int n, const std::function<double(double)>& f, double x0 = 0.0,
                          double step = 1.0) {
    DoubleArray xs(n);
    DoubleArray ys(n);
    for (int i = 0; i < n; ++i) {
        xs[i] = x0 + i * step;
        ys[i] = f(xs[i]);
    }
    XYData d;
    d.name = Str("/data/run1.td");
    d.setData(&xs, &ys);
    return d;
}

// A dataset of the given points.
inline XYData makeDataset(const std::vector<double>& x, const std::vector<double>& y) {
    const DoubleArray xs(static_cast<int>(x.size()), x.data());
    const DoubleArray ys(static_cast<int>(y.size()), y.data());
    XYData d;
    d.name = Str("points");
    d.setData(&xs, &ys);
    return d;
}
