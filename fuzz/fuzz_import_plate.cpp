// Feeds arbitrary bytes to the plate reader loader: its analysis, then reading in the analysed
// layout and in layouts that the first byte chooses, and every dataset it offers.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/xybas.h"
#include "fuzz/memoryfile.h"
#include "import/ascentloader.h"

namespace {

void readEverything(AscentLdr& loader) {
    if (!loader.readFile()) return;
    for (int j = 0; j < 100 && loader.hasDataset(j); ++j) {
        XYData dataset;
        if (loader.readDataset(dataset, j)) (void)plateWellOf(dataset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = memoryFileWith(data, size);
    AscentLdr loader;
    loader.setFile(path.c_str());
    loader.analyse();
    readEverything(loader);

    const uint8_t choice = size > 0 ? data[0] : 0;
    loader.layout.columnsLayout = choice & 1;
    loader.layout.headings = choice & 2;
    loader.layout.deleteZeros = choice & 4;
    loader.layout.rowWise = choice & 8;
    loader.layout.kinetic = choice & 16;
    loader.setLinesSkipped((choice >> 5) & 1);
    loader.options.columns = loader.layout.kinetic ? PlateWells : 1;
    readEverything(loader);
    return 0;
}
