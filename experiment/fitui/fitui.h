#pragma once

// Installs the fit dialog's maker into the experiment windows' table, so that Non-Linear
// Regressions opens it.
void installFitTools();
