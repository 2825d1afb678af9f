/*
 * Packs a dataset sort into one signed number and unpacks it for the dialog. It also decides what
 * OK does by comparing the new code with the one stored from the last sort.
 */
#include "experiment/ops/sortchoice.h"

#include <cstdlib>

int32_t sortCode(int key, int parameter, bool descending) {
    // Example: descending by parameter 2 gives -(2 * 256 + 3) = -515; ascending by name gives 1.
    const int32_t magnitude = (key == SortByParameter ? parameter : 0) * 256 + key;
    return descending ? -magnitude : magnitude;
}

SortPreset sortPresetOf(int32_t storedCode) {
    SortPreset preset;
    if (storedCode == 0) return preset;
    const int32_t magnitude = std::abs(storedCode);
    const int key = magnitude % 256;
    // A stored key outside 1 to 3 shows the first button; for known keys the button index is key -
    // 1.
    preset.keyIndex = key >= SortByName && key <= SortByParameter ? key - 1 : 0;
    preset.descending = storedCode < 0;
    // Example: -515 gives key 3, button index 2, parameter 2 and descending.
    preset.parameter = magnitude / 256;
    return preset;
}

SortRequest sortRequest(int key, int parameter, int parameterCount, bool descending,
                        int32_t storedCode) {
    SortRequest request;
    // An unknown key falls back to sorting by name.
    if (key < SortByName || key > SortByParameter) key = SortByName;
    if (key == SortByParameter && (parameter < 0 || parameter >= parameterCount)) {
        request.outcome = SortRequest::NoParameter;
        return request;
    }
    request.parameter = key == SortByParameter ? parameter : 0;
    request.mode = descending ? -key : key;
    request.code = sortCode(key, request.parameter, descending);
    // Example: an ascending name sort with 1 stored gives SameAsBefore; mode and code are still
    // filled in.
    if (request.code == storedCode) request.outcome = SortRequest::SameAsBefore;
    return request;
}
