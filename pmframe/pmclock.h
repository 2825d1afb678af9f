#pragma once

#include <cstdint>

#include "pmframe/pmwinbase.h"

class FrameWindow;

// A clock at the right end of a frame's title bar (frame id FID_CLOCK): the current time in the
// title bar's colours, repainted every second by a timer of its window.
class PmClock : public PmWinBase {
public:
    // The timer the clock's window runs.
    static constexpr uint32_t TimerId = 1;

    explicit PmClock(FrameWindow* frameObject);
    // Stops the timer.
    ~PmClock() override;

    // Makes the static window in the frame, subclasses it and starts the one-second timer; false
    // when no window came back.
    bool createWindow() override;
    // Takes the title bar's height and 3.5 times that width at the right end of the title bar,
    // which gives up that width.
    void placeInFrame(SWP& swp) override;
    // The time text centred, in the active or inactive title colours of the title bar.
    MRESULT onPaint() override;
    // Repaints; 0.
    MRESULT onTimer(USHORT timerId) override;

    uint32_t timerId() const { return timerId_; }

private:
    uint32_t timerId_ = 0;
    FrameWindow* frameObject_;
};
