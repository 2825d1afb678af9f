#include "experiment/fit/libraryentry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iomanip>
#include <locale>
#include <memory>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/eqncollection.h"
#include "core/eqnparser.h"
#include "core/equation.h"
#include "foundation/atomicfile.h"
#include "foundation/filelock.h"
#include "foundation/keptcopy.h"
#include "foundation/objstream.h"
#include "foundation/savedfileopen.h"
#include "foundation/sidename.h"
#include "foundation/unfinishednote.h"
#include "foundation/unfinishedsave.h"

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
        // A stream takes memory that ran out for the end of its text: the lines left would be
        // lost unseen.
        if (in.bad()) throw std::bad_alloc();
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

// The system's words for errno, as the library's messages append them: two spaces, the words and
// a full stop; empty when errno holds no reason.
// Memory that ran out is told in the program's words.
std::string reasonOfErrno() {
    if (errno == ENOMEM) return "  " + std::string(NotEnoughMemory);
    return errno == 0 ? "" : "  " + std::string(std::strerror(errno)) + ".";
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
    // A stream that ran out of memory stops writing without a word: the line would be cut short.
    if (s.bad()) throw std::bad_alloc();
    return s.str();
}

LibraryAdd addModelToLibrary(const char* path, const ModelEntryFields& fields, std::time_t when,
                             std::string& message, std::chrono::milliseconds lockWait) try {
    message = modelEntryLineError(fields);
    if (!message.empty()) return LibraryAdd::Refused;

    // Another program may add to the same library meanwhile: the read, the copy and the write
    // take their turn with its, so that each add reads what the one before it wrote and neither
    // entry is lost. The lock goes with the library a link leads to, where it is replaced.
    const std::string behindLinks = fileBehindLinks(path);
    const FileLock lock(behindLinks.empty() ? std::string(path) : behindLinks, lockWait);
    if (lock.busy()) {
        message = "Error:  The model library " + std::string(path) +
                  " is in use by another program.  The model was not added; try again later.";
        return LibraryAdd::InUse;
    }

    // An add cut short left the library unfinished: it is finished before its bytes are read,
    // so that what that add wrote is kept; one that cannot be finished is left as it is.
    const SavedFileOpen opened = openSavedFile(path, ModelLibraryKind);
    if (!opened.readable) {
        message = "Error:  " + opened.refusal + "  The model was not added.";
        return LibraryAdd::Failed;
    }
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
    // The models are those of the bytes read, which the new library holds: a second read could
    // fail where the first did not (memory), and a library taken for empty would let a model
    // in twice.
    std::unique_ptr<EqnCollection> library(EqnCollection::libraryOf(bytes));
    int index = 0;
    if (library->find(fields.name.c_str(), fields.function.c_str(), index)) {
        message = "Model " + fields.name + " already found in library.  Cannot overwrite.";
        return LibraryAdd::AlreadyFound;
    }

    // A library the user may not replace is known before its copy is made. Through a link, the
    // copy goes beside the library the link leads to, where the library itself is replaced; a
    // library whose name is too long to take ".bak" gets a shorter copy name of its own.
    const std::string cannotWrite =
        "Error:  Cannot write the model library " + std::string(path) + ".";
    errno = 0;
    FileReplacement replacement(path);
    if (!replacement.ready()) {
        message = cannotWrite + reasonOfErrno();
        return LibraryAdd::Failed;
    }
    // Another user's entry at the copy's name in a sticky directory (a file, a link, a FIFO) is
    // none of this library's, and the directory lets neither remove nor replace it: the add goes
    // on without a copy, as it goes on unguarded where no lock can be had. Nothing of it changes.
    std::string backup;
    if (exists &&
        !keepCopy(behindLinks.empty() ? std::string(path) : behindLinks, ".bak", bytes, &backup) &&
        !keptFromUserBySticky(backup)) {
        message = "Error:  Cannot make the backup copy " + backup + "." + reasonOfErrno();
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
    errno = 0;
    if (!replacement.write(holding(bytes)) || !replacement.commit()) {
        message = cannotWrite + reasonOfErrno() + unfinishedSaveNote(replacement.unfinishedCopy());
        return LibraryAdd::Failed;
    }
    message.clear();
    return LibraryAdd::Added;
} catch (const std::bad_alloc&) {
    // Nothing after the library was replaced allocates: it is the old one, whole, and the
    // replacement's temporary went with it.
    message = "Error:  The model was not added to the library " + std::string(path) + ".  " +
              NotEnoughMemory;
    return LibraryAdd::Failed;
}
