#!/usr/bin/python3
"""The whole delimited import of a 1,000,000-line, 3-column file through Kalvor's import run
(DataLoader::run, timed by bench_import_text) beside numpy.loadtxt on the same file.

Run from a build tree or name the benchmark program:
    bench/import_numpy.py [build/release/bench/bench_import_text]
Prints the ratio Kalvor / numpy (goal <= 0.5). Without numpy (Debian: python3-numpy) it says so
and ends without a figure.
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

LINES = 1_000_000
REPEATS = 5


def write_file(path):
    # The format of bench_import_text's own file: x, two values, CR LF line ends.
    rng = random.Random(7)
    with open(path, "w", newline="") as out:
        out.writelines(
            "%.6f,%.9f,%.9f\r\n" % (i * 0.001, rng.uniform(-1000, 1000), rng.uniform(-1000, 1000))
            for i in range(LINES))


def numpy_seconds(np, path):
    best = []
    for _ in range(REPEATS):
        begin = time.perf_counter()
        data = np.loadtxt(path, delimiter=",")
        best.append(time.perf_counter() - begin)
        assert data.shape == (LINES, 3)
    return sum(best) / len(best)


def kalvor_seconds(program, path):
    env = dict(os.environ, KALVOR_IMPORT_FILE=path)
    report_path = path + ".json"
    subprocess.run([program, "--benchmark_filter=BM_DataLoaderRun",
                    "--benchmark_out=" + report_path, "--benchmark_out_format=json"],
                   env=env, check=True, stdout=subprocess.DEVNULL)
    with open(report_path) as f:
        run = json.load(f)["benchmarks"][0]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    return run["real_time"] * scale


def main():
    try:
        import numpy as np
    except ImportError:
        print("numpy is not installed (Debian: apt-get install python3-numpy): no comparison")
        return 0
    here = os.path.dirname(os.path.abspath(__file__))
    program = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        here, "..", "build", "release", "bench", "bench_import_text")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "million.csv")
        write_file(path)
        numpy_time = numpy_seconds(np, path)
        kalvor_time = kalvor_seconds(program, path)
    print("numpy.loadtxt: %.0f ms, Kalvor DataLoader::run: %.0f ms" %
          (numpy_time * 1e3, kalvor_time * 1e3))
    print("Kalvor import / numpy.loadtxt (1,000,000 lines, 3 columns): %.2f (goal <= 0.5)" %
          (kalvor_time / numpy_time))
    return 0


if __name__ == "__main__":
    sys.exit(main())
