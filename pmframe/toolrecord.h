#pragma once

#include "platform/pmdef.h"

class Experiment;
class DataGraph;

// What a tool dialog of an experiment window needs of the record through which that window owns
// it. The experiment windows keep one record per open tool and implement this interface; the
// framework only reads the record and reports the tool's end through it.
class ToolRecord {
public:
    virtual ~ToolRecord() = default;

    // The client window of the experiment window that owns the tool; 0 when the record has none.
    virtual HWND ownerWindow() const = 0;
    // That window's experiment and graph; null when the record has no window.
    virtual Experiment* experiment() const = 0;
    virtual DataGraph* graph() const = 0;
    // Reports the end of the tool: when the record has a window and a tool, posts the window the
    // message that makes it remove the record and delete the tool. Posted, never sent, so the
    // tool is deleted after its own handler has returned.
    virtual void postClosed() = 0;
};
