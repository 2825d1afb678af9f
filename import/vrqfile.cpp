/*
 * Locates the sample data of raw Vrq files and turns it into values and datasets. The bytes come
 * either from a whole-file read or from the caller. vrqFindDataStart finds the marker, and
 * vrqSamplesFromBytes decodes each complete 3-byte group after it with vrqSampleValue. fillDataset
 * then turns the samples into a dataset with an implicit time axis; the path-based functions only
 * add the file read around the byte-based ones.
 */
#include "import/vrqfile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "core/xybas.h"
#include "foundation/filetests.h"
#include "foundation/typedarrays.h"

namespace {

// The whole file; false when it cannot be opened (directories included).
bool readWholeFile(const char* path, std::vector<unsigned char>& bytes) {
    if (!path || !fileExists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Fail and eof are normal at the end of input; only bad means the read itself failed.
    return !in.bad();
}

void fillDataset(const DoubleArray& samples, XYBas& dataset) {
    // Only y is passed; with xArray emptied, x follows from x0 and dx.
    dataset.setData(nullptr, &samples);
    dataset.xArray.setSize(0);
    dataset.x0 = 0.0;
    dataset.dx = VrqSampleInterval;
    dataset.xUnit.assign("seconds");
    dataset.yUnit.assign("fluorescence");
}

} // namespace

int32_t vrqFileSize(const char* path) {
    return path ? fileLength(path) : -1;
}

bool vrqFindDataStart(std::span<const unsigned char> bytes, int64_t& offset) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Only the first marker counts, even if the word appears again among the sample bytes.
    const size_t at = text.find(VrqMarker);
    if (at == std::string_view::npos) return false;
    // Example: a marker at byte 100 gives offset 115; nothing here checks that the offset lies
    // within the bytes.
    offset = static_cast<int64_t>(at) + VrqDataOffset;
    return true;
}

bool vrqDataStart(const char* path, int64_t& offset) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes) || bytes.empty()) return false;
    return vrqFindDataStart(bytes, offset);
}

double vrqSampleValue(unsigned char high, unsigned char middle, unsigned char low) {
    // The three bytes are the upper 24 bits of a signed 32-bit integer.
    const uint32_t word = (uint32_t{high} << 24) | (uint32_t{middle} << 16) | (uint32_t{low} << 8);
    // Example: the bytes FF FF FF form 0xFFFFFF00, which is -256 as int32, and -256 / 1024000 =
    // -0.00025; that equals the 24-bit value -1 divided by 4000, since 1024000 = 256 × 4000.
    return static_cast<int32_t>(word) / 1024000.0;
}

void vrqReadSampleStream(std::istream& in, std::vector<double>& values, int64_t offset,
                         int32_t& count) {
    // Clearing the state first lets the seek work after an earlier read has hit end of file.
    in.clear();
    in.seekg(offset);
    unsigned char group[3];
    // A trailing partial group fails the read and ends the loop; values and count are added to,
    // never reset.
    while (in.read(reinterpret_cast<char*>(group), 3)) {
        values.push_back(vrqSampleValue(group[0], group[1], group[2]));
        ++count;
    }
}

bool vrqSamplesFromBytes(std::span<const unsigned char> bytes, DoubleArray& values) {
    int64_t offset = 0;
    if (!vrqFindDataStart(bytes, offset)) return false;
    const int64_t available = static_cast<int64_t>(bytes.size()) - offset;
    // Example: with 100 bytes and offset 15, the 85 bytes left give 28 samples and the last byte
    // is ignored. An offset past the end gives 0 samples and still answers true.
    const int64_t n = std::min<int64_t>(available > 0 ? available / 3 : 0, INT32_MAX);
    // A false from setSize matters only when samples are expected; with n = 0 the empty array is
    // accepted.
    if (!values.setSize(static_cast<int>(n)) && n > 0) return false;
    const unsigned char* p = bytes.data() + offset;
    for (int64_t i = 0; i < n; ++i, p += 3)
        values[static_cast<int>(i)] = vrqSampleValue(p[0], p[1], p[2]);
    return true;
}

bool vrqReadSamples(const char* path, DoubleArray& values) {
    std::vector<unsigned char> bytes;
    if (!readWholeFile(path, bytes)) return false;
    return vrqSamplesFromBytes(bytes, values);
}

bool vrqDatasetFromBytes(std::span<const unsigned char> bytes, XYBas& dataset) {
    DoubleArray samples;
    if (!vrqSamplesFromBytes(bytes, samples)) return false;
    fillDataset(samples, dataset);
    return true;
}

bool vrqReadDataset(const char* path, XYBas& dataset) {
    DoubleArray samples;
    if (!vrqReadSamples(path, samples)) return false;
    fillDataset(samples, dataset);
    return true;
}
