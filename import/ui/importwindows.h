#pragma once

class AscentLdr;

// The readers' questions and error boxes go to the program's windows: the plate options to
// "Load Microplate Arrays", and a reader's error text to a "Kalvor Error" box shown by the
// user-interface thread. A reader running on a Data-Loader's thread hands its text to that
// dialog, which shows the box while the thread waits; the route is chosen per thread, so two
// runs at once (one per window) each reach their own dialog.
void installImportWindows();
// Restores the readers' defaults.
void removeImportWindows();
// The error route: on a loader thread its dialog shows the text (the thread waits); elsewhere the
// box is shown at once, over the active window.
void showImportError(const char* text);
// "Load Microplate Arrays" over the loader, run modally; true on OK.
bool askPlateOptions(AscentLdr& loader);
