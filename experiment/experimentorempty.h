#pragma once

#include "core/experiment.h"

// The experiment, or an empty one where there is none: a dialog opened without an experiment
// shows the defaults.
inline const Experiment& experimentOrEmpty(const Experiment* e) {
    static const Experiment empty;
    return e ? *e : empty;
}
