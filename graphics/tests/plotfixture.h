#pragma once

// A graph whose plot reports a given data range, laid out over a fixed data area.

#include "graphics/graph.h"
#include "graphics/plot.h"

class RangePlot : public Plot {
public:
    bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi) override {
        xLo = x1, xHi = x2, yLo = y1, yHi = y2;
        return true;
    }
    double x1 = 0, x2 = 1, y1 = 0, y2 = 1;
};

class RangeGraph : public Graph {
public:
    using Graph::Graph;
    Plot* newPlot() override { return new RangePlot(); }
    RangePlot* plot() const { return static_cast<RangePlot*>(currentPlot); }

    // The data area (100, 100)-(500, 400), then the plot's layout.
    bool layoutArea(double xlo, double xhi, double ylo, double yhi) {
        plot()->x1 = xlo, plot()->x2 = xhi, plot()->y1 = ylo, plot()->y2 = yhi;
        GrRect::assign(GrRect::fromCorners(100, 100, 500, 400));
        return plot()->layout();
    }
};
