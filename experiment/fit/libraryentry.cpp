#include "experiment/fit/libraryentry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iomanip>
#include <locale>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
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

// Reads the whole library into bytes. Only a library that is not there counts as missing (exists
// false, and true answered); a library that cannot be read answers false with reason, the
// system's words for why (empty where it has none). A library that is no regular file (a
// directory, a FIFO) is not one, and is not opened: an open of a FIFO would wait for a writer.
bool readBytes(const char* path, std::string& bytes, bool& exists, std::string& reason) {
    exists = false;
    struct stat info {};
    if (::stat(path, &info) != 0) {
        if (errno == ENOENT) return true;
        reason = std::strerror(errno);
        return false;
    }
    exists = true;
    if (!S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) reason = std::strerror(EISDIR);
        return false;
    }
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char block[65536];
    for (ssize_t got = 0; read && (got = ::read(fd, block, sizeof block)) != 0;) {
        if (got > 0) {
            bytes.append(block, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            reason = std::strerror(errno);
            read = false;
        }
    }
    ::close(fd);
    return read;
}

// A writer of a file that holds the bytes as they are.
std::function<bool(ObjFStream&)> holding(const std::string& bytes) {
    return [&bytes](ObjFStream& file) {
        file.stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return true;
    };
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

    // The library is read before the reader parses it: one that cannot be read is not taken
    // for one that is missing, which would be made anew with the entry alone.
    std::string bytes;
    bool exists = false;
    std::string reason;
    if (!readBytes(path, bytes, exists, reason)) {
        message = "Error:  Cannot read the model library " + std::string(path) + "." +
                  (reason.empty() ? "" : "  " + reason + ".");
        return LibraryAdd::Failed;
    }
    std::unique_ptr<EqnCollection> library(EqnCollection::loadLibrary(path));
    int index = 0;
    if (library->find(fields.name.c_str(), fields.function.c_str(), index)) {
        message = "Model " + fields.name + " already found in library.  Cannot overwrite.";
        return LibraryAdd::AlreadyFound;
    }

    // A library the user may not replace is known before its copy is made. Through a link, the
    // copy goes beside the library the link leads to, where the library itself is replaced.
    const std::string cannotWrite =
        "Error:  Cannot write the model library " + std::string(path) + ".";
    removeLeftTemporaries(path);
    FileReplacement replacement(path);
    if (!replacement.ready()) {
        message = cannotWrite;
        return LibraryAdd::Failed;
    }
    const std::string backup = fileBehindLinks(path) + ".bak";
    if (exists && !writeFileAtomically(backup.c_str(), holding(bytes))) {
        message = "Error:  Cannot make the backup copy " + backup + ".";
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
    if (!replacement.write(holding(bytes)) || !replacement.commit()) {
        message = cannotWrite;
        return LibraryAdd::Failed;
    }
    message.clear();
    return LibraryAdd::Added;
}
