#include "experiment/fit/libraryentry.h"

#include <fstream>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include "core/eqncollection.h"
#include "core/eqnparser.h"
#include "core/equation.h"
#include "foundation/atomicfile.h"
#include "foundation/objstream.h"

namespace {

// The entry's lines, without line ends.
std::vector<std::string> entryLines(const ModelEntryFields& fields) {
    std::vector<std::string> lines;
    lines.push_back("name:    " + fields.name);
    lines.push_back("equation:    " + fields.function);
    const auto each = [&](const char* keyword, const std::string& text) {
        std::istringstream in(text);
        for (std::string piece; std::getline(in, piece);) {
            if (!piece.empty() && piece.back() == '\r') piece.pop_back();
            if (!piece.empty()) lines.push_back(keyword + piece);
        }
    };
    each("ini:    ", fields.initializations);
    each("constrain:    ", fields.constraints);
    each("estimate:    ", fields.rules);
    lines.push_back("END");
    return lines;
}

bool readBytes(const char* path, std::string& bytes, bool& exists) {
    std::ifstream in(path, std::ios::binary);
    exists = static_cast<bool>(in);
    if (!exists) return true;
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return !in.bad();
}

// Replaces the file whole with the bytes: a write failing or killed midway leaves the old file.
bool replaceWith(const std::string& path, const std::string& bytes) {
    return writeFileAtomically(path.c_str(), [&bytes](ObjFStream& file) {
        file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return true;
    });
}

} // namespace

void writeModelEntry(std::ostream& out, const ModelEntryFields& fields) {
    for (const std::string& line : entryLines(fields)) out << line << '\n';
}

std::string modelEntryLineError(const ModelEntryFields& fields) {
    for (const std::string& line : entryLines(fields))
        if (line.size() > static_cast<size_t>(EqnParser::MaxLine))
            return "Line too long for the model library (" + std::to_string(line.size()) +
                   " characters, " + std::to_string(EqnParser::MaxLine) +
                   " at most):  " + line.substr(0, 40) + "...";
    return {};
}

std::string modelEntryComment(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << "; Function added by Kalvor " << std::put_time(&local, "%m/%d/%y  %r");
    return s.str();
}

LibraryAdd addModelToLibrary(const char* path, const ModelEntryFields& fields, std::time_t when,
                             std::string& message) {
    message = modelEntryLineError(fields);
    if (!message.empty()) return LibraryAdd::Refused;

    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path));
    int index = 0;
    if (library->find(fields.name.c_str(), fields.function.c_str(), index)) {
        message = "Model " + fields.name + " already found in library.  Cannot overwrite.";
        return LibraryAdd::AlreadyFound;
    }

    std::string bytes;
    bool exists = false;
    if (!readBytes(path, bytes, exists)) {
        message = "Error:  Cannot read the model library " + std::string(path) + ".";
        return LibraryAdd::Failed;
    }
    if (exists && !replaceWith(std::string(path) + ".bak", bytes)) {
        message = "Error:  Cannot make the backup copy " + std::string(path) + ".bak.";
        return LibraryAdd::Failed;
    }
    // The new library: the old bytes, then the entry. Follow the file's line ends; finish its last
    // line first.
    const char* end = bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    if (!bytes.empty() && bytes.back() != '\n') bytes += end;
    std::vector<std::string> lines{";", ";", modelEntryComment(when)};
    const std::vector<std::string> entry = entryLines(fields);
    lines.insert(lines.end(), entry.begin(), entry.end());
    for (const std::string& line : lines) bytes += line + end;
    if (!replaceWith(path, bytes)) {
        message = "Error:  Cannot write the model library " + std::string(path) + ".";
        return LibraryAdd::Failed;
    }
    message.clear();
    return LibraryAdd::Added;
}
