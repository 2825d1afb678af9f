#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "foundation/str.h"

class XYBas;

// The reader of one fluorescence spectrometer time-drive file: 54 lines of text header whose
// meaning is fixed by line number, then the data as raw integers of 1 to 4 bytes. Fills one
// dataset with implicit x (start and step from the header), the scaled y values, both units, the
// stored y range and 34 labelled header lines. Every failure shows one error box (through
// showReaderError) naming the check that failed.
//
// A header line ends at a carriage return, a line feed, or a carriage return followed by any one
// character (normally the line feed); a line longer than 255 characters is cut and its rest read as
// the next line. The binary data start right after the end of line 54.
class TDLoader {
public:
    // Error codes of showError; the texts are those of errorText.
    enum Error : int {
        FileNotFound = 1,
        BadDateTime = 2,
        BadDuration = 3,
        NoTimeDrive = 4,
        BadExcitation = 5,
        NoHdr = 6,
        NoGr = 7,
        BadXStart = 8,
        BadXDelta = 9,
        BadNData = 10,
        BadMaxY = 11,
        BadMinY = 12,
        NoData = 13,
        UnknownCompression = 14,
        DataIncomplete = 15,
    };
    static constexpr int MaxLineLength = 255;
    static constexpr int HeaderLineCount = 54;
    // Width to which a header line is padded before "; " and its label.
    static constexpr int HeaderEntryWidth = 60;

    // A reader of the file open on in (binary, positioned at its start) into dataset. Neither is
    // owned; both must outlive the reader.
    TDLoader(std::istream& in, XYBas& dataset, const char* path = "");
    TDLoader(const TDLoader&) = delete;
    TDLoader& operator=(const TDLoader&) = delete;

    // Reads the file at path into dataset; true when the whole file was read. A file that cannot
    // be opened (or is a directory) shows "File not found.".
    static bool load(const char* path, XYBas& dataset);

    // Reads the header and the data (see the class comment); true on success. A failure shows its
    // error box; header lines and units set before it stay in the dataset.
    bool readFile();
    // Sets the sticky error flag and shows the message of code for this file (errorMessage).
    void showError(int code);
    // The message of an error code ("Undefined TD error." for an unknown one).
    static const char* errorText(int code);
    // The error box's text: "File " + the file's full path + ":  " + errorText (only the text
    // when there is no path).
    static std::string errorMessage(const char* path, int code);

    // The code of the first error shown, 0 when none.
    int errorCode() const { return errorCode_; }

private:
    // Reads the next header line into line_; an exhausted stream gives an empty line.
    void readLine();
    // Appends line_ padded to HeaderEntryWidth, "; " and label to the dataset's header lines.
    void addHeaderLine(const char* label);
    // The current line as a number. Each fails (false) when the error flag is already set or the
    // value lies outside the type's range, and then sets the flag; a text that is no number gives
    // 0 without failing.
    bool lineToDouble(double& out);
    bool lineToFloat(float& out);
    bool lineToInt(int32_t& out);
    // Whether the current line equals text exactly.
    bool lineIs(const char* text) const;
    // Reads the NData values of width bytes (most significant first when bigEndian).
    bool readValues(int32_t count, int width, bool bigEndian, float scale);

    bool errorFlag_ = false;
    int errorCode_ = 0;
    std::istream& in_;
    Str path_;
    XYBas& dataset_;
    char line_[MaxLineLength + 1] = {};
};
