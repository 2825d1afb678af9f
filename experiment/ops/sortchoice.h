#pragma once

#include <cstdint>

// The keys of a dataset sort (the radio buttons "Dataset ~Name", "Variable", "Model ~Parameter").
enum SortKey { SortByName = 1, SortByVariable = 2, SortByParameter = 3 };

// The code an experiment keeps of its last sort: direction * (parameter * 256 + key), direction
// +1 ascending, -1 descending; parameter only for SortByParameter (0 otherwise).
int32_t sortCode(int key, int parameter, bool descending);

// What the dialog shows for a stored code: the key button's index (0 for a code of 0) and the
// direction.
struct SortPreset {
    int keyIndex = 0;
    bool descending = false;
    int parameter = 0;
};
SortPreset sortPresetOf(int32_t storedCode);

// The decision of OK.
struct SortRequest {
    enum Outcome { Sort, SameAsBefore, NoParameter } outcome = Sort;
    int mode = 0;      // FitCol::sort's mode: direction * key
    int parameter = 0; // FitCol::sort's parameter
    int32_t code = 0;
};
// key is 1 to 3; parameter the selected parameter row (-1 when none) of a model with
// parameterCount parameters. A parameter sort without a valid parameter is refused (NoParameter),
// and the order already in force gives SameAsBefore.
SortRequest sortRequest(int key, int parameter, int parameterCount, bool descending,
                        int32_t storedCode);
