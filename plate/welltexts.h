#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PlateModel;

// What a well shows, without a window.

// The text lines of a well in data view under the plate's well-contents flags: its identifier
// (Well ID); with a dataset "Y: " / "X: " / "Slp: " with the mean or slope, each followed by its
// "SD: " line when that SD flag is on; "V: " with the value (Well Value). Numbers are written
// with the plate's digits, in scientific form when the plate says so.
std::vector<std::string> wellDataLines(const PlateModel& plate, int index);

// The status text of a well: in template view "Well A1:   Experiment: 1  Sample: 3"; in data
// view "Well A1", the first of Mean Y, Mean X and Slope that is on with its SD (with a dataset),
// then "    ||     " and the markup part.
std::string wellStatusText(const PlateModel& plate, int index);

// The fill of a well in template view, 0x00RRGGBB: the template's base colour (0 white, 1 blue,
// 2 green, 3 red, 4 yellow, 5 magenta, 6 cyan, 7 and above black) darkened by 1 - sample / 12
// for samples up to 12 (black above). The text colour: per component 255 where the fill's is at
// most 170, else 0.
uint32_t templateFill(int templateNumber, int sampleNumber);
uint32_t templateTextColour(uint32_t fill);
