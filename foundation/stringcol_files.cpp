// The text-file and directory members of Stringcol.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/pathtext.h"
#include "foundation/savedfileopen.h"
#include "foundation/stringcol.h"
#include "platform/dirsearch.h"

namespace {

// The lists the program reads back (units, names) hold a few hundred short lines.
constexpr SavedFileKind TextListKind{std::size_t{16} << 20, "a text list"};

constexpr int eof = std::char_traits<char>::eof();

// Reads up to maxLength characters of a line and drops the character behind them (normally the
// line end). A CR LF line end counts as one line end. atEnd becomes true once a read met the end
// of the data.
std::string readLinePiece(std::streambuf& in, std::size_t maxLength, bool& atEnd) {
    std::string line;
    while (line.size() < maxLength) {
        const int c = in.sgetc();
        if (c == eof || c == '\n') break;
        line.push_back(static_cast<char>(c));
        in.sbumpc();
    }
    const int dropped = in.sbumpc();
    if (dropped == eof) {
        atEnd = true;
    } else if (dropped == '\r' && in.sgetc() == '\n') {
        in.sbumpc(); // a CR LF line end just behind a piece cut at its full length
    }
    if ((dropped == '\n' || dropped == eof) && !line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

} // namespace

bool Stringcol::loadFile(const char* file, int maxLines) {
    // A directory would open here and read as one empty line. A file that a save cut short left
    // unfinished is finished first, or not read at all.
    if (!fileExists(file)) return false;
    SavedFileOpen opened = openSavedFile(file, TextListKind);
    if (!opened.readable || !opened.read) return false;
    std::istringstream in(std::move(opened.bytes));
    std::streambuf& buffer = *in.rdbuf();
    bool atEnd = false;
    int read = 0;
    bool added = false;
    while (!atEnd && !(maxLines > 0 && read >= maxLines)) {
        const std::string line = readLinePiece(buffer, LoadLineLength, atEnd);
        ++read;
        const int before = count();
        add(line.c_str());
        added = added || count() != before;
    }
    return added;
}

void Stringcol::readLines(std::istream& is) {
    Str line = Str::ofCapacity(ReadLineCapacity);
    while (line.readLine(is)) add(line.text());
}

bool Stringcol::saveAs(const char* file) const {
    return writeFileAtomically(file, [this](ObjFStream& out) {
        writeLines(out.stream());
        return true;
    });
}

void Stringcol::writeLines(std::ostream& os) const {
    if (!os.good()) return;
    for (int i = 0; i < count(); ++i) {
        const char* text = textAt(i);
        os << (text ? text : "") << '\n';
    }
}

bool Stringcol::appendTo(const char* file, int blankLines) const {
    if (!file) return false;
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (!out.is_open()) return false;
    for (int i = 0; i < blankLines; ++i) out << '\n';
    writeLines(out);
    out.flush();
    return out.good();
}

void Stringcol::print() const {
    writeLines(std::cout);
}

bool Stringcol::addFiles(const char* pattern, bool withDirectory) {
    if (!pattern) return false;
    const std::string directory = directoryOf(pattern);
    bool found = false;
    for (const DirEntry& entry : searchDirectory(pattern, 0)) {
        const std::string name = withDirectory ? directory + entry.name : entry.name;
        add(name.c_str());
        found = true;
    }
    return found;
}

Stringcol* Stringcol::newFromTextFile(const char* file, bool sorted) {
    Stringcol* lines = sorted ? new SortedStringcol() : new Stringcol();
    if (!fileExists(file)) return lines;
    SavedFileOpen opened = openSavedFile(file, TextListKind);
    if (!opened.readable || !opened.read) return lines;
    std::istringstream in(std::move(opened.bytes));
    lines->readLines(in);
    return lines;
}

Stringcol* Stringcol::newFileList(const char* pattern, bool withDirectory) {
    Stringcol* lines = new SortedStringcol();
    lines->addFiles(pattern, withDirectory);
    return lines;
}
