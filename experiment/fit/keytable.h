#pragma once

#include <cstdint>

class Bitlist;
class DColBase;
class TableText;

// What each row of a plot key shows (bits of the key's contents word).
namespace KeyContents {
constexpr uint16_t Name = 0x01;
constexpr uint16_t Symbol = 0x02;
constexpr uint16_t Parameters = 0x04;
constexpr uint16_t Limits = 0x08;
constexpr uint16_t ChiSquare = 0x10;
} // namespace KeyContents

// Fills table (emptied first) with the rows of a plot key over the included datasets,
// tab-separated, one row per dataset in collection order. An experiment dataset gives, as contents
// asks, a blank symbol field, its file name, then with Parameters and a current model the value of
// every parameter in parameterMask (bit k: parameter k), each followed with Limits by its
// confidence limit, and with ChiSquare the model's chi-square (numbers as appendTabNumber writes
// them). A parameter the dataset's model lacks gives empty fields. Any other dataset (a fitted
// curve) gives the symbol and its file name. With header, the first two lines are the header built
// from the first row ("Symbol", "Dataset" or "Fit", the parameter names, "Error", "ChiSq") and the
// dashes under each column. The columns are then measured, two blanks apart. The caller holds the
// data lock.
void buildKeyTable(TableText& table, const DColBase& datasets, const Bitlist& included,
                   uint16_t contents, uint32_t parameterMask, bool header);
