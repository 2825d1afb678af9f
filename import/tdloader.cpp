/*
 * Reads a time-drive instrument file into an XYBas: numbered text header lines, then packed binary
 * Y values. readFile walks the header with readLine, copying labelled lines into the dataset,
 * checking marker lines and converting the number lines; readValues then unpacks the values. Every
 * failure goes through showError, which marks the loader failed, keeps the first code and shows
 * one message naming the file.
 */
#include "import/tdloader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/xybas.h"
#include "foundation/clocale.h"
#include "foundation/filetests.h"
#include "import/readererrors.h"

namespace {

// The labelled header entries by line number; the other lines are checks or ignored.
struct HeaderEntry {
    // The header line number, counted from 1.
    int line;
    const char* label;
};
// Searched linearly for each header line. Numbers absent here, such as 2, 14 or 40, add no header
// entry.
constexpr HeaderEntry headerEntries[] = {
    {1, "Header"},
    {3, "File Name"},
    {4, "Created date"},
    {5, "Created time"},
    {6, "Changed date"},
    {7, "Changed time"},
    {8, "Analyst"},
    {9, "Comment"},
    {10, "Last X value"},
    {11, "# Scans"},
    {12, "Arithmetic operations"},
    {13, "Diff Factor"},
    {15, "Smoothing Factor"},
    {17, "Derivative Order"},
    {18, "Normal Factor and offset"},
    {19, "Misc operations"},
    {21, "Instrument model"},
    {22, "Fixed wavelength"},
    {23, "Excitation slit"},
    {24, "Emission slit"},
    {25, "Method"},
    {26, "Phosphorescence flash rate"},
    {27, "Phosphorescence cycle time"},
    {28, "Phosphorescence delay time"},
    {29, "Smoothing filter width"},
    {30, "Scan speed"},
    {31, "Instrument mode"},
    {32, "Scanned monochromators"},
    {34, "Filter type"},
    {35, "Filter wheel position"},
    {37, "Flash lamp on/off"},
    {38, "Emission/Excitation mode"},
    {44, "X Units"},
    {45, "Y Units"},
};

const char* labelOfLine(int line) {
    for (const HeaderEntry& e : headerEntries) {
        if (e.line == line) return e.label;
    }
    return nullptr;
}

// The raw value of width bytes, sign-extended from its top bit, from bytes in file order.
int32_t rawValue(const unsigned char* bytes, int width, bool bigEndian) {
    // Bytes are gathered most significant first: in file order when big-endian, and from the last
    // byte backwards otherwise.
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        const unsigned char b = bigEndian ? bytes[k] : bytes[width - 1 - k];
        v = (v << 8) | b;
    }
    // Example: width 2 with big-endian bytes FF FE gives 0xFFFE. Its top bit is set, so the upper
    // bits are filled and the value is -2. Width 4 needs no sign extension.
    if (width < 4 && (v & (1u << (8 * width - 1)))) v |= ~0u << (8 * width);
    return static_cast<int32_t>(v);
}

} // namespace

TDLoader::TDLoader(std::istream& in, XYBas& dataset, const char* path)
    : in_(in), path_(path), dataset_(dataset) {}

bool TDLoader::load(const char* path, XYBas& dataset) {
    std::ifstream file;
    // When path is null or fileExists says no, the stream stays unopened; the fail bit then makes
    // readFile's first check report FileNotFound through the usual error path.
    if (path && fileExists(path)) file.open(path, std::ios::binary);
    if (!file.is_open()) file.setstate(std::ios::failbit);
    TDLoader loader(file, dataset, path);
    const bool ok = loader.readFile();
    file.close();
    return ok;
}

const char* TDLoader::errorText(int code) {
    switch (code) {
    case FileNotFound:
        return "File not found.";
    case BadDateTime:
        return "Bad character in date/time.";
    case BadDuration:
        return "Bad parse in duration.";
    case NoTimeDrive:
        return "TIMEDR marker not found.";
    case BadExcitation:
        return "Bad parse in Excitation/Emission.";
    case NoHdr:
        return "HDR marker not found.";
    case NoGr:
        return "GR marker not found.";
    case BadXStart:
        return "Parse error in XStart.";
    case BadXDelta:
        return "Parse error in XDelta.";
    case BadNData:
        return "Parse error in NData.";
    case BadMaxY:
        return "Parse error in MaxY.";
    case BadMinY:
        return "Parse error in MinY.";
    case NoData:
        return "DATA marker not found.";
    case UnknownCompression:
        return "Unknown compression technique.";
    case DataIncomplete:
        return "File end before data complete.";
    default:
        return "Undefined TD error.";
    }
}

void TDLoader::showError(int code) {
    // The flag makes every later lineTo conversion fail. errorCode_ keeps the first code when
    // several errors are shown.
    errorFlag_ = true;
    if (errorCode_ == 0) errorCode_ = code;
    showReaderError(errorMessage(path_.text(), code).c_str());
}

std::string TDLoader::errorMessage(const char* path, int code) {
    // An import of many files shows one box per bad file: each says which file it means.
    if (!path || !*path) return errorText(code);
    // Example: "File <full path>:  HDR marker not found.", with two blanks after the colon; an
    // empty or null path gives the bare text.
    return std::string("File ") + Str::fullPath(path).text() + ":  " + errorText(code);
}

void TDLoader::readLine() {
    int n = 0;
    while (true) {
        const int c = in_.get();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\n') break;
        if (c == '\r') {
            // The character after a carriage return belongs to the line end, whatever it is.
            in_.get();
            break;
        }
        line_[n++] = static_cast<char>(c);
        if (n == MaxLineLength) {
            // A line end right behind a full line still ends it; anything else starts the next.
            const int next = in_.peek();
            if (next == '\n') {
                in_.get();
            } else if (next == '\r') {
                in_.get();
                in_.get();
            }
            break;
        }
    }
    // A stream that ran out stays so: later lines are empty and the checks report it.
    line_[n] = '\0';
}

void TDLoader::addHeaderLine(const char* label) {
    std::string entry(line_);
    // Short values are padded with blanks to HeaderEntryWidth so the labels line up; longer values
    // are kept whole and push their label to the right.
    if (entry.size() < HeaderEntryWidth) entry.resize(HeaderEntryWidth, ' ');
    entry += "; ";
    entry += label;
    dataset_.headerLines.add(entry.c_str());
}

bool TDLoader::lineToDouble(double& out) {
    // errno is cleared first because the conversion sets it only on error. Text without a number
    // converts to 0 and still succeeds.
    errno = 0;
    out = parseDoubleC(line_);
    // errorFlag_ is sticky: after any earlier failure this conversion fails too, which is how a
    // bad scale line makes the XStart conversion fail.
    if (errorFlag_ || errno == ERANGE) {
        errorFlag_ = true;
        return false;
    }
    return true;
}

bool TDLoader::lineToFloat(float& out) {
    errno = 0;
    out = strtof_l(line_, nullptr, cLocale());
    if (errorFlag_ || errno == ERANGE) {
        errorFlag_ = true;
        return false;
    }
    return true;
}

bool TDLoader::lineToInt(int32_t& out) {
    errno = 0;
    const long long v = std::strtoll(line_, nullptr, 10);
    // The count is a 32-bit integer: a wider value is out of range like an overflow.
    const bool outOfRange = errno == ERANGE || v < INT32_MIN || v > INT32_MAX;
    // Example: "3000000000" is above INT32_MAX, so out is 0 and the conversion fails.
    out = outOfRange ? 0 : static_cast<int32_t>(v);
    if (errorFlag_ || outOfRange) {
        errorFlag_ = true;
        return false;
    }
    return true;
}

bool TDLoader::lineIs(const char* text) const {
    return std::strcmp(line_, text) == 0;
}

bool TDLoader::readFile() {
    // A stream that never opened, or one that has already failed, is reported as a missing file
    // before any header line is read.
    if (!in_.good()) {
        showError(FileNotFound);
        return false;
    }
    float scale = 1.0f;
    double xStart = 0.0, xDelta = 0.0, maxY = 0.0, minY = 0.0;
    int32_t nData = 0;
    char dataType = 0;
    // Every header line is read in order, whether or not it is used, so after the loop the stream
    // stands right behind the last header line.
    for (int number = 1; number <= HeaderLineCount; ++number) {
        readLine();
        // The labelled entry is added before the line's check, so a line that fails its check is
        // still in the header.
        if (const char* label = labelOfLine(number)) addHeaderLine(label);
        switch (number) {
        case 25:
            if (!lineIs("TIMEDR")) return showError(NoTimeDrive), false;
            break;
        case 40:
            if (!lineIs("#HDR")) return showError(NoHdr), false;
            break;
        case 43:
            if (!lineIs("#GR")) return showError(NoGr), false;
            break;
        case 44:
            dataset_.xUnit.assign(line_);
            break;
        case 45:
            dataset_.yUnit.assign(line_);
            break;
        case 46:
            // Reports nothing itself; a failure makes the XStart conversion fail.
            lineToFloat(scale);
            break;
        case 48:
            if (!lineToDouble(xStart)) return showError(BadXStart), false;
            break;
        case 49:
            if (!lineToDouble(xDelta)) return showError(BadXDelta), false;
            break;
        case 50:
            // A count that is not positive is no count of points.
            if (!lineToInt(nData) || nData <= 0) return showError(BadNData), false;
            break;
        case 51:
            // Only the first character of this line matters: it selects the width and byte order
            // below. An empty line gives 0, which is rejected there.
            dataType = line_[0];
            break;
        case 52:
            if (!lineToDouble(maxY)) return showError(BadMaxY), false;
            break;
        case 53:
            if (!lineToDouble(minY)) return showError(BadMinY), false;
            break;
        case 54:
            if (!lineIs("#DATA")) return showError(NoData), false;
            break;
        default:
            break;
        }
    }

    // '1' to '4' mean big-endian values of that many bytes. '6', '7' and '8' mean little-endian
    // values of 2, 3 and 4 bytes; for example, '7' gives 7 - 4 = 3.
    int width = 0;
    bool bigEndian = true;
    switch (dataType) {
    case '1':
    case '2':
    case '3':
    case '4':
        width = dataType - '0';
        break;
    case '6':
    case '7':
    case '8':
        width = dataType - '4';
        bigEndian = false;
        break;
    default:
        showError(UnknownCompression);
        return false;
    }
    // Every failure of readValues is reported as DataIncomplete: too few bytes, a stream that has
    // already failed, or no room for the values.
    if (!readValues(nData, width, bigEndian, scale)) {
        showError(DataIncomplete);
        return false;
    }
    dataset_.xArray.setSize(0);
    dataset_.x0 = xStart;
    dataset_.dx = xDelta;
    dataset_.yMax = maxY;
    dataset_.yMin = minY;
    return true;
}

bool TDLoader::readValues(int32_t count, int width, bool bigEndian, float scale) {
    const int64_t needed = static_cast<int64_t>(count) * width;
    // The count comes from the file: it must be covered by the bytes that are really there before
    // any room is made for it.
    const std::streampos here = in_.tellg();
    // tellg answers -1 on a failed stream, such as one that ran out within the header.
    if (here == std::streampos(-1)) return false;
    in_.seekg(0, std::ios::end);
    const std::streampos end = in_.tellg();
    in_.seekg(here);
    if (end == std::streampos(-1) || static_cast<int64_t>(end - here) < needed) return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(needed));
    in_.read(reinterpret_cast<char*>(bytes.data()), needed);
    if (in_.gcount() != needed) return false;
    // A failing setSize (no room) fails the read just as missing bytes do. The Y array is resized
    // only after all its bytes have been read.
    if (!dataset_.yArray.setSize(count)) return false;
    double* y = dataset_.yArray.data();
    for (int32_t i = 0; i < count; ++i) {
        y[i] = static_cast<double>(
                   rawValue(&bytes[static_cast<size_t>(i) * width], width, bigEndian)) *
               scale;
    }
    return true;
}
