#!/usr/bin/env python3
"""SciPy's side of bench/fit_exponential.cpp: the same four-parameter exponential with a linear
term, A*exp(-k*x) + B*x + C, fitted to the same 100,000 points from the same start by
scipy.optimize.curve_fit with method "lm" (MINPACK's Levenberg-Marquardt, forward differences).

Usage: fit_exponential_scipy.py [DATA]
DATA holds the points as raw little-endian doubles, every x and then every y (the benchmark writes
it); without it the points are made here by the benchmark's formula. Prints one line:
    scipy ms <median milliseconds per fit> fits <count> nfev <model evaluations> params <A k B C>
or "scipy missing" when SciPy or NumPy cannot be imported.
"""
import sys
import time

try:
    import numpy as np
    from scipy.optimize import curve_fit
except ImportError:
    print("scipy missing")
    sys.exit(0)

POINTS = 100000
START = (2.0, 0.5, 0.1, 1.0)


def model(x, a, k, b, c):
    return a * np.exp(-k * x) + b * x + c


def points(path):
    if path:
        values = np.fromfile(path, dtype="<f8")
        n = values.size // 2
        return values[:n].copy(), values[n:].copy()
    i = np.arange(POINTS, dtype=float)
    x = 10.0 * i / POINTS
    return x, 3.0 * np.exp(-0.9 * x) + 0.25 * x + 1.5 + 0.01 * np.sin(0.37 * i)


def main():
    x, y = points(sys.argv[1] if len(sys.argv) > 1 else None)
    fit = lambda: curve_fit(model, x, y, p0=START, method="lm", full_output=True)
    fit()  # warm-up
    times = []
    began = time.perf_counter()
    while len(times) < 5 or (len(times) < 50 and time.perf_counter() - began < 2.0):
        t0 = time.perf_counter()
        params, _, info, _, _ = fit()
        times.append(time.perf_counter() - t0)
    times.sort()
    median = times[len(times) // 2]
    print("scipy ms %.4f fits %d nfev %d params %s"
          % (1e3 * median, len(times), info["nfev"], " ".join(repr(float(p)) for p in params)))


if __name__ == "__main__":
    main()
