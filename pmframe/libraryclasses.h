#pragma once

// Registers the persistent classes of the class library, in their fixed order: the foundation's
// collections, strings, bit lists, geometry and arrays, and the framework's file records and
// settings-store records. Called once at start-up, before anything is read.
void registerLibraryClasses();
