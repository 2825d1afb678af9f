#pragma once

// Registers the foundation's own persistent classes (collections, bit lists, strings, string
// collections, geometry, arrays) in the order of the library table. The program registers the
// whole library table through the framework; code below the framework (the analysis core's tests
// and fuzz targets) registers these.
void registerFoundationClasses();
