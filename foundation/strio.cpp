// The text-stream members of Str.
#include <istream>
#include <ostream>
#include <string>

#include "foundation/str.h"

void Str::printLine(std::ostream& os) const {
    os << text() << '\n';
}

void Str::print(std::ostream& os) const {
    os << text();
}

void Str::readFrom(std::istream& is) {
    std::string line;
    bool atLineEnd = false;
    while (line.size() < 255) {
        const int c = is.peek();
        if (c == std::char_traits<char>::eof()) break;
        if (c == '\n') {
            atLineEnd = true;
            break;
        }
        line.push_back(static_cast<char>(is.get()));
    }
    // Text files of the old system end their lines with CR LF.
    if (atLineEnd && !line.empty() && line.back() == '\r') line.pop_back();
    assign(line.c_str());
}

bool Str::readLine(std::istream& is) {
    truncate(0);
    if (is.fail()) return false;
    constexpr int eof = std::char_traits<char>::eof();
    std::streambuf* in = is.rdbuf();
    const std::size_t room = capacity_ > 1 ? static_cast<std::size_t>(capacity_ - 1) : 0;
    std::string line;
    while (line.size() < room) {
        const int c = in->sgetc();
        if (c == eof || c == '\n') break;
        line.push_back(static_cast<char>(c));
        in->sbumpc();
    }
    // One more character is taken and dropped: normally the line end.
    const int dropped = in->sbumpc();
    if (dropped == eof) {
        is.setstate(std::ios::eofbit | std::ios::failbit);
    } else if (dropped == '\r' && in->sgetc() == '\n') {
        in->sbumpc(); // a CR LF line end behind a piece that filled the text
    }
    // Text files of the old system end their lines with CR LF.
    if ((dropped == '\n' || dropped == eof) && !line.empty() && line.back() == '\r')
        line.pop_back();
    store(line, 0);
    return is.good() || !line.empty();
}
