#pragma once

class DataObject;
class XYBas;

// Makes target a copy of source in place: every stored field, the texts, header lines, arrays,
// style and flags, and for experiment datasets the models (bound to target, their x windows and
// fit results as they were), the omitted ranges and the variable value. Windows that hold target
// keep a valid object. target and source must be different objects.
void copyDatasetInto(XYBas& target, const XYBas& source);
