#include "import/dataloader.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "core/dataobject.h"
#include "foundation/filetests.h"
#include "foundation/stringcol.h"
#include "foundation/unfinishedsave.h"
#include "import/ab2loader.h"
#include "import/asciiloader.h"
#include "import/filetypes.h"
#include "import/loadtypes.h"
#include "import/tutsimloader.h"
#include "import/xyloader.h"

namespace {

std::mutex factoriesMutex;
std::map<int32_t, LoaderFactory>& factories() {
    static std::map<int32_t, LoaderFactory> table;
    return table;
}

// The dataset name of dataset j of a file: the path without its extension, "_j" for j > 0, then
// the extension with its dot.
Str datasetName(const Str& path, int j) {
    Str name = path.withoutExtension();
    if (j > 0) {
        name.appendChar('_');
        name.appendInt(j);
    }
    name.append(path.extension(true).text());
    return name;
}

// The log's line for a file, or its dataset, that memory could not hold: the dataset's name and
// the program's memory message.
Str outOfMemoryLine(const Str& path, int j) {
    Str line("Unable to load dataset:  ");
    line.append(datasetName(path, j).fileName().text());
    line.append(".  ");
    line.append(NotEnoughMemory);
    return line;
}

} // namespace

void setLoaderFactory(int32_t typeCode, LoaderFactory factory) {
    const std::lock_guard lock(factoriesMutex);
    if (factory)
        factories()[typeCode] = factory;
    else
        factories().erase(typeCode);
}

XYLoader* makeLoader(int32_t typeCode) {
    {
        const std::lock_guard lock(factoriesMutex);
        const auto found = factories().find(typeCode);
        if (found != factories().end()) return found->second(typeCode);
    }
    switch (typeCode) {
    case FT_TIME_DRIVE:
        return new XYLoader(FT_TIME_DRIVE);
    case FT_TUTSIM:
        return TutsimLdr::make();
    case FT_RAW_VRQ:
        return RawLoader::make();
    case FT_AB2:
        return Ab2::make();
    default:
        return AsciiLoader::make(typeCode);
    }
}

LoaderObj::~LoaderObj() {
    if (ownsLoader) delete loader;
}

DataLoader::DataLoader(const Stringcol& files, Collection& target, std::ostream* log,
                       const LoadTypes* types)
    : Collection(2, 2), target_(target), files_(files), types_(types), log_(log) {
    const int n = files.count();
    if (!typeCodes_.setSize(n)) throw std::bad_alloc();
    std::vector<std::string> unread(static_cast<std::size_t>(n));
    if (types_) {
        for (int i = 0; i < n; ++i)
            typeCodes_[i] =
                types_->fileTypeOf(files.textAt(i), &unread[static_cast<std::size_t>(i)]);
        allOfOneType_ = n > 0;
        for (int i = 1; i < n; ++i)
            if (typeCodes_[i] != typeCodes_[0]) allOfOneType_ = false;
    }
    for (int i = 0; i < n; ++i) {
        const int32_t code = typeCodes_[i];
        std::string& why = unread[static_cast<std::size_t>(i)];
        if (!why.empty()) {
            // No reader is guessed for it: the base loader does nothing until its file is read,
            // which loadFile does not do. A table that memory could not hold is told as a file
            // that memory could not hold.
            auto obj = std::make_unique<LoaderObj>(new XYLoader(code), true, files.strAt(i));
            const std::string table = Str::fullPath(types_->typeTablePath().text()).text();
            obj->unread = why == notEnoughMemoryToRead(table) ? NotEnoughMemory : std::move(why);
            insert(obj.release());
            continue;
        }
        const BaseObj* sharing = firstThat([code](BaseObj* item) {
            const auto* other = static_cast<LoaderObj*>(item);
            return other->unread.empty() && other->loader->typeCode() == code;
        });
        if (sharing) {
            insert(new LoaderObj(static_cast<const LoaderObj*>(sharing)->loader, false,
                                 files.strAt(i)));
            continue;
        }
        XYLoader* loader = makeLoader(code);
        loader->setAllFilesSame(allOfOneType_);
        loader->setFileCount(n);
        insert(new LoaderObj(loader, true, files.strAt(i)));
    }
}

bool DataLoader::run() {
    const int before = target_.count();
    for (int i = 0; i < count(); ++i) {
        LoaderObj& obj = *file(i);
        // A file whose analysis memory cannot hold is not read: the log says so, and the run goes
        // on with the next file.
        try {
            if (!obj.ownsLoader && !obj.loader->allFilesSame()) {
                std::unique_ptr<XYLoader> own(makeLoader(obj.loader->typeCode()));
                own->setAllFilesSame(false);
                own->setFileCount(obj.loader->fileCount());
                obj.loader = own.release();
                obj.ownsLoader = true;
            }
            XYLoader& loader = *obj.loader;
            loader.setFile(obj.file ? obj.file->text() : "");
            if (!(loader.ready() && loader.allFilesSame())) loader.analyse();
            if (!loader.configure()) obj.cancelled = true;
        } catch (const std::bad_alloc&) {
            logOutOfMemory(i);
            continue;
        }
        // A declined file reads nothing but says so in the log.
        loadFile(i);
    }
    return target_.count() > before;
}

bool DataLoader::loadFile(int index) {
    if (index < 0 || index >= count()) return false;
    LoaderObj& obj = *file(index);
    XYLoader& loader = *obj.loader;
    const Str path(obj.file ? obj.file->text() : "");
    current_.store(&loader);
    loader.setFile(path.text());
    bool added = false;
    auto writeLog = [this](const Str& line) {
        if (log_) *log_ << line.text() << '\n';
    };
    bool offered = false;
    if (!obj.unread.empty()) {
        Str line = "Unable to load dataset:  " + datasetName(path, 0).fileName() + ".  ";
        line.append(obj.unread.c_str());
        writeLog(line);
        current_.store(nullptr);
        return false;
    }
    if (obj.cancelled) {
        writeLog("Import of " + path.fileName() + " cancelled.");
    } else {
        // Memory that runs out while the file is read ends its reading: the datasets read whole
        // before stay, the one being read is dropped and the log says so.
        int j = 0;
        try {
            if (loader.readFile()) {
                for (; loader.hasDataset(j); ++j) {
                    offered = true;
                    auto dataset = std::make_unique<DataObject>();
                    const Str name = datasetName(path, j);
                    // A dataset of no points (a raw trace that ends at its marker) is no dataset,
                    // whichever reader filled it: it is reported as one that cannot be filled.
                    if (loader.readDataset(*dataset, j) && dataset->count() > 0) {
                        dataset->name = name;
                        Str line = name.fileName();
                        line.append(" loaded (");
                        line.appendInt(dataset->count());
                        line.append(" data pairs).");
                        target_.insert(dataset.get());
                        dataset.release();
                        added = true;
                        writeLog(line);
                    } else {
                        writeLog("Unable to load dataset:  " + name.fileName() + ".");
                    }
                }
            }
        } catch (const std::bad_alloc&) {
            offered = true;
            current_.store(nullptr);
            // The file the reading left open goes now, with the memory its reading held.
            loader.close();
            loader.freeAll();
            writeLog(outOfMemoryLine(path, j));
        }
    }
    // A file its reader refuses, or reads without finding a dataset in it (a lone column), is
    // reported like a dataset that cannot be filled: a run that loads nothing is never silent.
    if (!obj.cancelled && !offered)
        writeLog("Unable to load dataset:  " + datasetName(path, 0).fileName() + ".");
    current_.store(nullptr);
    return added;
}

void DataLoader::logOutOfMemory(int index) {
    if (index < 0 || index >= count() || !log_) return;
    const LoaderObj& obj = *file(index);
    *log_ << outOfMemoryLine(Str(obj.file ? obj.file->text() : ""), 0).text() << '\n';
}

bool DataLoader::progress(int32_t& size, int32_t& position, uint16_t& percent) const {
    const XYLoader* loader = current_.load();
    if (!loader) return false;
    loader->progress(size, position, percent);
    return true;
}

int DataLoader::activeCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (!file(i)->cancelled) ++n;
    return n;
}

int64_t totalFileSize(const Stringcol& files) {
    int64_t total = 0;
    for (int i = 0; i < files.count(); ++i) total += fileLength(files.textAt(i));
    return total;
}
