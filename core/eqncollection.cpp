#include "core/eqncollection.h"

#include <unistd.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/coreui.h"
#include "core/eqnparam.h"
#include "core/eqnparser.h"
#include "core/equation.h"
#include "core/spreadsums.h"
#include "core/xybas.h"
#include "foundation/basearray.h"
#include "foundation/filetests.h"
#include "foundation/objstream.h"
#include "foundation/oldformat.h"
#include "foundation/savedfileopen.h"
#include "foundation/typedarrays.h"

namespace {

bool sameText(const char* a, const char* b) {
    return std::strcmp(a ? a : "", b ? b : "") == 0;
}

bool sameModel(const Equation& a, const char* name, const char* text) {
    return sameText(a.name.text(), name) && sameText(a.text.text(), text);
}

bool partiallyFitted(const Equation& m) {
    return m.iterations != 0 && m.relativeChange < 1.0;
}

// The program path that libraryPath works from; set by loadDefaultModel.
Str& programPathSetting() {
    static Str path;
    return path;
}

// Equation texts that old files stored wrongly for three library models.
struct OldModelText {
    const char* name;
    const char* text;
};
constexpr OldModelText OldModelTexts[] = {
    {"Slow Inhibition", "F0 + Vf*x + (Vi-Vf)*(1-exp(-k*x))/k"},
    {"Exponential Loss", "F0 + Vi*(1-exp(-k*x))/k"},
    {"Biphasic Loss", "F0 + Vi1*(1-exp(-k1*x))/k1 + Vi2*(1-exp(-k2*x))/k2"},
};

} // namespace

Str runningProgramPath() {
    std::vector<char> buffer(4096);
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return Str("");
    return Str::fromText(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

EqnCollection::EqnCollection() : SortedCollection(3, 3) {
    insert(defaultModel().clone());
}

EqnCollection::EqnCollection(Unfilled) : SortedCollection(3, 3) {}

EqnCollection::EqnCollection(Equation* model, XYBas* owner)
    : SortedCollection(3, 3), owner_(owner) {
    insert(model ? model : static_cast<Equation*>(defaultModel().clone()));
}

EqnCollection::EqnCollection(const EqnCollection& other)
    : SortedCollection(other), owner_(other.owner_), current_(other.current_) {}

ObjStream& EqnCollection::read(ObjStream& s) {
    freeAll();
    owner_ = nullptr;
    SortedCollection::read(s);
    // The models belong to this collection, and no two may have the same name and text, whatever
    // flags a damaged file carries.
    setFlags(0);
    s.get(current_);
    pack();
    repairCurrent();
    return s;
}

ObjStream& EqnCollection::write(ObjStream& s) const {
    SortedCollection::write(s);
    s.put(current_);
    return s;
}

bool EqnCollection::acceptsItem(const BaseObj& item) const {
    return item.classId() == Equation::ClassId;
}

BaseObj* EqnCollection::newFromStream(ObjStream& s) {
    auto* models = new EqnCollection(Unfilled{});
    models->read(s);
    return models;
}

void EqnCollection::repairCurrent() {
    if (count() == 0) {
        // Every dataset needs a model to fit and draw with.
        insert(defaultModel().clone());
        current_ = 0;
        return;
    }
    if (current_ < 0) current_ = 0;
    if (current_ >= count()) current_ = count() - 1;
}

void EqnCollection::insert(BaseObj* item) {
    auto* model = static_cast<Equation*>(item);
    if (!model) return;
    model->bindTo(owner_);
    model->isValid(true, nullptr);
    SortedCollection::insert(model);
    if (current_ < 0 && indexOf(model) >= 0) current_ = 0;
}

int EqnCollection::compare(const void* key1, const void* key2) const {
    const auto* a = static_cast<const Equation*>(key1);
    const auto* b = static_cast<const Equation*>(key2);
    int byName = std::strcmp(a->name.text(), b->name.text());
    if (byName != 0) return byName;
    return std::strcmp(a->text.text(), b->text.text());
}

void EqnCollection::setOwner(XYBas* dataset) {
    owner_ = dataset;
    for (int i = 0; i < count(); ++i) {
        Equation* m = model(i);
        m->dataset = dataset;
    }
}

void EqnCollection::unsetWholeWindows() {
    for (int i = 0; i < count(); ++i) {
        Equation* m = model(i);
        if (m->dataset && m->hasWholeWindow()) m->xFrom = m->xTo = 0.0f;
    }
}

Equation* EqnCollection::current() const {
    if (current_ < 0 || current_ >= count()) fatalError(InvalidCurrentText);
    return model(current_);
}

Equation* EqnCollection::model(int i) const {
    return static_cast<Equation*>(at(i));
}

Equation* EqnCollection::findByName(const char* name, int& index) const {
    if (!name) return nullptr;
    for (int i = 0; i < count(); ++i)
        if (sameText(model(i)->name.text(), name)) {
            index = i;
            return model(i);
        }
    index = -1;
    return nullptr;
}

Equation* EqnCollection::findByText(const char* text, int& index) const {
    if (!text) return nullptr;
    for (int i = 0; i < count(); ++i)
        if (sameText(model(i)->text.text(), text)) {
            index = i;
            return model(i);
        }
    index = -1;
    return nullptr;
}

Equation* EqnCollection::find(const char* name, const char* text, int& index) const {
    if (!name && !text) return nullptr;
    for (int i = 0; i < count(); ++i)
        if (sameModel(*model(i), name, text)) {
            index = i;
            return model(i);
        }
    index = -1;
    return nullptr;
}

int EqnCollection::selectOrAdd(const char* name, const char* text) {
    int index = -1;
    Equation* found = nullptr;
    if (name && text)
        found = find(name, text, index);
    else if (name)
        found = findByName(name, index);
    else if (text)
        found = findByText(text, index);
    if (found) {
        current_ = index;
        return current_;
    }
    auto* added = new Equation(name ? name : "", text ? text : "");
    insert(added);
    int at = indexOf(added);
    if (at < 0) {
        delete added;
        return current_;
    }
    current_ = at;
    return current_;
}

int EqnCollection::selectModel(const Equation* wanted) {
    if (!wanted) return current_;
    int index = -1;
    if (find(wanted->name.text(), wanted->text.text(), index)) {
        current_ = index;
        return current_;
    }
    if (Equation* added = addClone(*wanted)) current_ = indexOf(added);
    return current_;
}

bool EqnCollection::addModel(Equation* m, bool makeCurrent) {
    if (!m) return false;
    int index = -1;
    bool stored = false;
    if (!find(m->name.text(), m->text.text(), index)) {
        insert(m);
        stored = indexOf(m) >= 0;
    }
    if (makeCurrent) selectModel(m);
    return stored;
}

Equation* EqnCollection::addClone(const Equation& m) {
    auto* copy = static_cast<Equation*>(m.clone());
    insert(copy);
    if (indexOf(copy) < 0) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void EqnCollection::addOrUpdate(const Equation& m) {
    int index = -1;
    if (Equation* stored = find(m.name.text(), m.text.text(), index))
        stored->assign(m);
    else
        addClone(m);
}

bool EqnCollection::removeModel(const Equation& m) {
    if (count() < 2) return false;
    int index = -1;
    if (!find(m.name.text(), m.text.text(), index)) return false;
    atFree(index);
    if (current_ >= index) current_ -= 1;
    return true;
}

int EqnCollection::merge(const EqnCollection& other, bool all, bool update) {
    int added = 0;
    auto walk = [&](const Equation& m) {
        int index = -1;
        if (Equation* stored = find(m.name.text(), m.text.text(), index)) {
            if (update) {
                stored->assign(m);
                // Bound here as a clone of m would be: m's whole range becomes this dataset's.
                stored->dataset = m.dataset;
                stored->bindTo(owner_);
            }
        } else if (addClone(m)) {
            ++added;
        }
    };
    if (all) {
        for (int i = 0; i < other.count(); ++i) walk(*other.model(i));
    } else if (other.current_ >= 0 && other.current_ < other.count()) {
        walk(*other.model(other.current_));
    }
    if (other.current_ >= 0 && other.current_ < other.count())
        selectModel(other.model(other.current_));
    return added;
}

bool EqnCollection::entryTexts(int i, Str& name, Str& text) const {
    if (i < 0 || i >= count()) return false;
    name = model(i)->name;
    text = model(i)->text;
    return true;
}

void EqnCollection::parameterRow(Str& out, bool withFit, bool withErrors) const {
    current()->parameterRow(out, withFit, withErrors);
}

void EqnCollection::parameterHeader(Str& names, Str& dashes, bool withFit, bool withErrors) const {
    current()->parameterHeader(names, dashes, withFit, withErrors);
}

int EqnCollection::fixedCount() const {
    return current()->fixedCount();
}

bool EqnCollection::isFitted(bool fully) const {
    const Equation& m = *current();
    return fully ? m.isFitted() : partiallyFitted(m);
}

void EqnCollection::setFitted(bool fitted, bool all) {
    if (!all) {
        current()->setFitted(fitted);
        return;
    }
    for (int i = 0; i < count(); ++i) model(i)->setFitted(fitted);
}

void EqnCollection::shiftWindows(double offset, const std::function<void()>& moveX) {
    // Which reads each narrowed window holds, before the x move.
    std::vector<std::vector<char>> held(static_cast<size_t>(count()));
    for (int k = 0; k < count(); ++k) {
        const Equation& m = *model(k);
        if (m.isWindowUnset() || !owner_) continue;
        const XWindow w = m.windowEnds();
        auto& h = held[static_cast<size_t>(k)];
        h.resize(static_cast<size_t>(owner_->count()));
        for (int i = 0; i < owner_->count(); ++i)
            h[static_cast<size_t>(i)] = w.holds(owner_->x(i)) ? 1 : 0;
    }
    moveX();
    for (int k = 0; k < count(); ++k)
        if (!model(k)->isWindowUnset()) model(k)->followShift(offset, held[static_cast<size_t>(k)]);
}

int EqnCollection::averageModels(const Collection& others) {
    int pooled = 0;
    for (int k = 0; k < count(); ++k) {
        Equation& here = *model(k);
        if (!partiallyFitted(here)) continue;
        const int params = here.paramCount();
        // The models pooled with this one, this one first.
        std::vector<const Equation*> pool{&here};
        for (int o = 0; o < others.count(); ++o) {
            const BaseObj* item = others.at(o);
            if (!item || item->classId() != ClassId) continue;
            const auto& models = static_cast<const EqnCollection&>(*item);
            int index = -1;
            const Equation* there = models.find(here.name.text(), here.text.text(), index);
            // A model of the same name and text with another parameter list cannot be pooled.
            if (!there || !partiallyFitted(*there) || there->paramCount() != params) continue;
            pool.push_back(there);
        }
        const int n = static_cast<int>(pool.size());
        if (n <= 1) continue;
        DoubleArray values(params);
        DoubleArray sds(params);
        DoubleArray limits(params);
        for (int j = 0; j < params; ++j) {
            double sum = 0;
            for (const Equation* m : pool) sum += m->param(j)->value;
            values[j] = sum / n;
            // The spread about the first value, not from sums of squares, which a level far above
            // it swamps (equal values got a spread from rounding).
            SpreadSums spread;
            spread.start(here.param(j)->value);
            sumsAbout(spread, [&pool, j](auto& s) {
                for (const Equation* m : pool) s.add(m->param(j)->value);
            });
            sds[j] = spread.sd();
            limits[j] = 0.0;
        }
        here.setParamResults(values, sds, limits, false);
        ++pooled;
    }
    return pooled;
}

bool EqnCollection::readOld(ObjStream& s) {
    if (!readOldTag(s, OldTag::ModelList, true)) return false;
    int16_t storedCurrent = readOldShort(s);
    uint16_t storedCount = readOldWord(s);
    uint16_t storedLimit = readOldWord(s);
    uint16_t storedDelta = readOldWord(s);
    if (s.status != ObjStream::Good) return false;
    setLimit(std::max<uint32_t>(storedLimit, static_cast<uint32_t>(count())));
    delta_ = storedDelta;
    for (uint16_t i = 0; i < storedCount; ++i) {
        auto m = std::make_unique<Equation>();
        if (!m->readOld(s)) {
            repairCurrent();
            return false;
        }
        if (sameText(m->name.text(), "not defined")) continue;
        for (const OldModelText& fix : OldModelTexts)
            if (sameText(m->name.text(), fix.name)) m->text = fix.text;
        Equation* raw = m.release();
        insert(raw);
        if (indexOf(raw) < 0) delete raw;
    }
    current_ += storedCurrent;
    if (static_cast<uint32_t>(current_) >= static_cast<uint32_t>(count())) current_ = count() - 1;
    repairCurrent();
    return s.status == ObjStream::Good;
}

Equation& EqnCollection::defaultModel() {
    static Equation model;
    return model;
}

Str EqnCollection::loadDefaultModel(const char* programPath) {
    programPathSetting() = programPath ? Str(programPath) : runningProgramPath();
    std::string tooLarge;
    std::unique_ptr<Equation> taken(loadLibraryModel(programPathSetting().text(), &tooLarge));
    if (!taken) taken.reset(builtinLinearModel());
    defaultModel().assign(*taken);
    // Every new dataset takes the default model: the user learns why it is not the library's
    // first. A missing library is no news, and one left unfinished is told by the Model
    // Builder's list, which reads it whole.
    if (tooLarge.empty()) return Str("");
    const std::string report = tooLarge + "  The program starts with the built-in model \"" +
                               taken->name.text() +
                               "\" as its default model and leaves the file as it is.";
    return Str::fromText(report);
}

Str EqnCollection::libraryPath() {
    if (programPathSetting().isEmpty()) programPathSetting() = runningProgramPath();
    return libraryFilePath(programPathSetting().text());
}

void EqnCollection::readLibrary(const char* path) {
    if (!path || !fileExists(path)) return;
    // A library that an add cut short left unfinished is finished before it is read; one that
    // cannot be is not read, and the user is told why (the file stays as it is).
    SavedFileOpen opened = openSavedFile(path, ModelLibraryKind);
    if (!opened.readable) {
        coreUi().showError(opened.refusal.c_str());
        return;
    }
    if (!opened.read) return;
    std::istringstream file(std::move(opened.bytes));
    insertModelsOf(file);
}

void EqnCollection::insertModelsOf(std::istream& file) {
    while (file) {
        std::streampos before = file.tellg();
        Equation* m = parseModelBlock(file);
        if (m) {
            insert(m);
            if (indexOf(m) < 0) delete m;
        } else if (!file || file.tellg() == before) {
            break;
        }
    }
}

EqnCollection* EqnCollection::libraryFilledBy(const std::function<void(EqnCollection&)>& fill) {
    std::unique_ptr<EqnCollection> library(new EqnCollection());
    std::unique_ptr<BaseObj> taken(library->at(0));
    library->atRemove(0);
    library->current_ = -1;
    fill(*library);
    if (library->count() == 0) library->insert(taken.release());
    library->current_ = 0;
    return library.release();
}

EqnCollection* EqnCollection::loadLibrary(const char* path) {
    Str where = path ? Str(path) : libraryPath();
    return libraryFilledBy([&where](EqnCollection& library) { library.readLibrary(where.text()); });
}

EqnCollection* EqnCollection::libraryOf(const std::string& bytes) {
    return libraryFilledBy([&bytes](EqnCollection& library) {
        std::istringstream file(bytes);
        library.insertModelsOf(file);
    });
}

Str EqnCollection::libraryNameOf(const char* text) {
    if (!text || !*text) return Str("");
    std::unique_ptr<EqnCollection> library(loadLibrary(nullptr));
    int index = -1;
    const Equation* m = library->findByText(text, index);
    return m ? m->name : Str("");
}
