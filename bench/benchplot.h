#pragma once

// The plot the graphics benchmarks draw: a fixed data range, titled axes (a linear one and a
// logarithmic one, with minor marks) and two two-line notes beside the three titles.

#include "graphics/graph.h"
#include "graphics/grtext.h"
#include "graphics/plot.h"

class BenchDataPlot : public Plot {
public:
    bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi) override {
        xLo = 0, xHi = 60, yLo = 2, yHi = 800;
        return true;
    }
};

class BenchDataGraph : public Graph {
public:
    using Graph::Graph;
    Plot* newPlot() override { return new BenchDataPlot(); }
};

inline void decorateBenchPlot(Plot& plot) {
    plot.setTitle("Absorbance against time");
    plot.xAxis->setTitle("Time (s)");
    plot.yAxis->setTitle("Absorbance");
    plot.xAxis->flags |= Axis::MinorOnAxis;
    plot.yAxis->flags |= Axis::Logarithmic | Axis::MinorOnAxis;
    for (int i = 0; i < 2; ++i) {
        auto* note = new GrText("k = 0.25 per s", 15.0f * i, 0);
        note->lineAt(1)->setText("second line");
        plot.add(note);
        note->dragBy(Point(300 + 40 * i, 200 + 50 * i));
    }
}
