#pragma once

// Installs the plate windows in the program: the experiment window's "Microtitre Plate" command
// opens a plate window on a thread of its own, and the plate model asks its questions on screen.
void installPlateWindows();
