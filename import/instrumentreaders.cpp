/*
 * Hands the time-drive, raw Vrq and plate reader functions to the import's registration calls; a
 * second call installs the same functions again.
 */
#include "import/instrumentreaders.h"

#include "import/ascentloader.h"
#include "import/dataloader.h"
#include "import/tdloader.h"
#include "import/vrqfile.h"
#include "import/xyloader.h"

void registerInstrumentReaders() {
    setTimeDriveReader(&TDLoader::load);
    setRawFileReader(&vrqReadDataset);
    setLoaderFactory(AscentLdr::TypeCode, &AscentLdr::makeFor);
}
