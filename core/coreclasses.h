#pragma once

// Registers the persistent classes of the analysis core with the class-id registry, in their fixed
// order: header lines (2002), experiment datasets (2103), model collections (2352), models (2351),
// model parameters (2350), omitted-range lists (2310), omitted ranges (2311), experiments (2205).
// The application calls it once at start-up, after the class library's own classes.
void registerCoreClasses();
