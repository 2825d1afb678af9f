#pragma once

class Bitlist;
class Experiment;
class DatasetLock;
class Str;

// Shows only the datasets at the given positions: the shown flag cleared on every dataset and set
// on those. With none given: false, nothing changed, and status "No datasets have been selected."
// (the caller beeps).
bool plotSelected(Experiment& experiment, const Bitlist& positions, DatasetLock* lock, Str& status);
