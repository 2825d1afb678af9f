#pragma once

#include <string_view>

#include "foundation/stringcol.h"
#include "import/asciiloader.h"

// The loader of "Tutsim" files (type code 13): a block of lines beginning with "=", among them
// the column titles ("=Horz:" and "=  Y" lines, the title after the first ";"), one more line that
// goes into the header, then delimited numbers. Read as analysed, without an options dialog.
class TutsimLdr : public AsciiLoader {
public:
    TutsimLdr();

    void analyse() override;
    // Read as analysed: true without a dialog.
    bool optionsDialog() override { return true; }
    // The delimited-text finish, then column i takes title i as its name.
    bool finishRead() override;
    // Appends the title of a title line: the text after its first ";" (when that is not the
    // first character), blanks removed; "X0" for an empty first title, "Yn" for a later one.
    void addTitle(std::string_view line, int n);

    const Stringcol& titles() const { return titles_; }
    static XYLoader* make() { return new TutsimLdr(); }

private:
    Stringcol titles_{6, 0};
};
