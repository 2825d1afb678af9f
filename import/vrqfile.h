#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <vector>

class DoubleArray;
class XYBas;

// Raw "Vrq" files: a fluorescence trace sampled 300 times per second. A text header of any length
// ends with the first "Boundary" of the file; the samples begin 15 bytes after the first byte of
// that word and run to the end of the file, 3 bytes each, most significant first: a signed 24-bit
// value divided by 4000.0. A trailing group of fewer than 3 bytes is no sample.

// The stored sample interval of a raw trace in seconds.
inline constexpr double VrqSampleInterval = 0.003333333333333;
// The marker that ends the header, and the distance from its first byte to the first sample.
inline constexpr char VrqMarker[] = "Boundary";
inline constexpr int VrqDataOffset = 15;

// The file's length in bytes; -1 when it cannot be opened (or is a directory).
int32_t vrqFileSize(const char* path);
// The offset of the first sample in the bytes of a file: the first "Boundary" + 15; false when
// the word is missing. The offset may lie beyond the end (no samples).
bool vrqFindDataStart(std::span<const unsigned char> bytes, int64_t& offset);
// The same for a file, read whole; false when the file is empty, cannot be opened, or has no
// marker.
bool vrqDataStart(const char* path, int64_t& offset);
// The value of one sample's 3 bytes.
double vrqSampleValue(unsigned char high, unsigned char middle, unsigned char low);
// From offset on, appends the value of every complete 3-byte group of the stream to values and
// adds their number to count.
void vrqReadSampleStream(std::istream& in, std::vector<double>& values, int64_t offset,
                         int32_t& count);
// The samples of a file's bytes: false without the marker; otherwise values holds every sample
// (possibly none).
bool vrqSamplesFromBytes(std::span<const unsigned char> bytes, DoubleArray& values);
// The samples of a file: false when it does not exist or has no marker.
bool vrqReadSamples(const char* path, DoubleArray& values);
// Fills dataset from the samples of a file: y the samples, x implicit from 0.0 in steps of the
// sample interval, x unit "seconds", y unit "fluorescence", y range computed. False (dataset
// untouched) when the samples cannot be read.
bool vrqReadDataset(const char* path, XYBas& dataset);
// The same from a file's bytes (for readers that already hold them).
bool vrqDatasetFromBytes(std::span<const unsigned char> bytes, XYBas& dataset);
