#pragma once

#include "experiment/expwinrec.h"

class ExpWindow;

// The makers of the tools that live in libraries above the experiment windows: the Data menu's
// dataset tools, the fit and model dialogs, residuals, replots and the plate window. The program
// installs them at startup; a command whose maker is not installed does nothing.
struct DataToolMaker {
    ExpWinRec::Maker maker = nullptr;
    int key = 0; // the tool's key in the experiment window
};

// Installs (or, with a null maker, removes) the maker of the menu command's tool.
void setDataToolMaker(unsigned command, ExpWinRec::Maker maker, int key);
// The command's maker; one with a null maker when none is installed.
DataToolMaker dataToolMaker(unsigned command);

// The runner of a command whose dialog is modal rather than a keyed tool: it runs the dialog on
// the window and answers whether the experiment changed, which the window then notes without
// recomputing its plot.
using DataCommandRunner = bool (*)(ExpWindow& window);

// Installs (or, with null, removes) the runner of the menu command. A command with a runner is
// run by it rather than opened as a tool.
void setDataCommandRunner(unsigned command, DataCommandRunner runner);
// The command's runner; null when none is installed.
DataCommandRunner dataCommandRunner(unsigned command);
