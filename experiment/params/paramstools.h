#pragma once

// Installs the maker of the model parameters tool into the experiment windows' table, so that
// Set Parameters opens it.
void installParamsTools();
