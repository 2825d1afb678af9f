#pragma once

// The persistent classes of the window layers (the rectangle class, 27, first) are registered by
// registerPmClasses when the application object is made. The framework cannot name those classes
// itself (the graphics library builds on the framework), so each library that owns such classes
// hands in a registration function: the program entry adds them before it builds the application.

using PmClassRegistration = void (*)();

// Adds a registration run by every later registerPmClasses, in the order added; null and a
// function already added are ignored.
void addPmClassRegistration(PmClassRegistration registration);
// Forgets every added registration (for tests).
void clearPmClassRegistrations();
// Runs the added registrations.
void registerPmClasses();
