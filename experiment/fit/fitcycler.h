#pragma once

// What the fit thread does with the current item: one cycle at a time until it is done.
class FitCycler {
public:
    virtual ~FitCycler() = default;
    // One cycle, with its log lines.
    virtual void cycle() = 0;
    // No further cycle is to be made.
    virtual bool isDone() const = 0;
};
