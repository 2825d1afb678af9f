#pragma once

// Installs the makers of the Data menu's dataset tools built so far into the experiment windows'
// table, so that their commands open them.
void installDataTools();
