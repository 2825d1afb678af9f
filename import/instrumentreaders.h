#pragma once

// Installs the readers of instrument files into the import run: the time-drive reader for the
// base loader (type code 11), the raw Vrq reader for RawLoader (15) and the plate reader loader
// for type code 17. The application calls it once at start-up; calling it again changes nothing.
void registerInstrumentReaders();
