#pragma once

#include <cstdint>

class XYBas;

// What a plate knows of one of its 96 wells: the markup that templates write into it, the
// dataset it is bound to and the statistics of that dataset.
struct PlateWell {
    uint8_t templateNumber = 0;     // 0: in no template
    uint8_t sampleNumber = 0;       // 0 none, 1 to 99 a sample, 100 the Control
    bool deleted = false;           // left out of ranges, tables and generated data
    const XYBas* dataset = nullptr; // not owned; null for an empty well
    double meanX = 0.0;
    double meanY = 0.0;
    double slope = 0.0;
    double intercept = 0.0;
    double sdX = 0.0;
    double sdY = 0.0;
    double sdSlope = 0.0;
    double sdIntercept = 0.0;
    // Whether each statistic is a figure: a mean of no point (xPoints or yPoints 0; a dataset
    // that computes its points tells only 0 or 1) or a line through fewer than two points or
    // through points all at one x (linePoints 0) is none: its values above stay 0, and are
    // neither shown nor averaged.
    int32_t xPoints = 0;
    int32_t yPoints = 0;
    int32_t linePoints = 0;
    float value = 0.0f; // the sample value, from the template record covering the well
};

// The wells of a microtitre plate as template records see them. The plate model implements it;
// records reach the wells only through it, so that they need no window.
class TemplatePlate {
public:
    virtual ~TemplatePlate() = default;
    // The well of index 0 to 95; null for any other index.
    virtual PlateWell* well(int index) = 0;
    virtual const PlateWell* well(int index) const = 0;
};
