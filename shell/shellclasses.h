#pragma once

// Registers the application's persistent classes with the class-id registry, in their fixed
// order: the settings record (2121), the analysis core's classes, the window record (2122) and the
// plate-template record (3101). The application calls it once at start-up, after the class
// library's classes and before the settings store is read; the graphics classes follow it.
void registerShellClasses();
