#pragma once

#include "experiment/expwinrec.h"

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
