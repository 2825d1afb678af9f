#pragma once

#include "platform/pmdef.h"

// The last resort of the framework's window procedures (pmClassWindowProc, pmWindowProc) against
// memory that ran out: a message whose work threw std::bad_alloc, which no call on its way
// answered, ends there instead of ending the program. The user is told NotEnoughMemory
// (unfinishedsave.h) in a "Kalvor Error" box over the active window; a failure while such a box
// is up on the thread (its own paints, a timer) only sounds the error alarm, and so does a box
// that cannot be shown. The answer is what the procedure answers for msg in place of the work:
// TRUE for WM_CREATE (the window is not made: its object never finished its start), 0 for
// anything else; a WM_PAINT that failed has the window's update region validated, so that the
// paint is not asked for again and again.
MRESULT answerOutOfMemory(HWND hwnd, ULONG msg);
