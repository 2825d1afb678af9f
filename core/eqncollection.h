#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "foundation/sortedcollection.h"
#include "foundation/str.h"

class Equation;
class XYBas;

// The models of one dataset, kept in order of name and then equation text (byte-wise), one of
// them current. Two models of the same name and text are never both stored. The collection owns
// its models; copies clone them and keep owner and current. Class id 2352.
//
// Stored record: the Collection record (tagged Equation objects), then current (int32). Reading
// replaces the models and clears the owner; a stored current index outside the models is brought
// into range (and a record without models receives a copy of the default model), so that a damaged
// file never ends the program later.
class EqnCollection : public SortedCollection {
public:
    static constexpr int32_t ClassId = 2352;
    static constexpr const char* InvalidCurrentText =
        "Error:  Current model index is invalid.  Qutting.";

    // Room for 3, step 3, holding a copy of the global default model, current 0.
    EqnCollection();
    // The tag of the constructor below.
    struct Unfilled {};
    // Room for 3, step 3, no model and no current one: only for a collection whose record is read
    // next. Reading brings in the stored models, or the default model when there are none, so a
    // copy of it made beforehand would only be thrown away.
    explicit EqnCollection(Unfilled);
    // Inserts the model (taken over) with its dataset set to owner; a null model stands for a copy
    // of the global default model.
    EqnCollection(Equation* model, XYBas* owner);
    EqnCollection(const EqnCollection& other);
    EqnCollection& operator=(const EqnCollection&) = delete;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new EqnCollection(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // Only models belong here.
    bool acceptsItem(const BaseObj& item) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // The model is bound to the owner (Equation::bindTo: a model that covered the whole x range
    // of another dataset covers the owner's whole range; a window narrowed by hand is kept; an
    // unset window stays so, every read of the owner) and re-parsed, then inserted in order. A
    // model with the name and text of a stored one is refused and stays the caller's.
    void insert(BaseObj* item) override;
    // Name, then text.
    int compare(const void* key1, const void* key2) const override;

    XYBas* owner() const { return owner_; }
    // Binds every model to the dataset; their windows are kept as they are.
    void setOwner(XYBas* dataset);
    // After a read: a window stored at the ends that hold every read of the owner (as earlier
    // versions stored the window nobody narrowed) becomes the window not set, which goes on
    // holding every read when the x change.
    void unsetWholeWindows();

    int currentIndex() const { return current_; }
    void setCurrentIndex(int index) { current_ = index; }
    // The current model. An index outside the models shows the error box with InvalidCurrentText
    // and ends the program (status 255).
    Equation* current() const;
    Equation* model(int i) const;

    // The first model of that name (text, both); index receives its index, -1 when none. A null
    // name (text; both) answers null and leaves index alone.
    Equation* findByName(const char* name, int& index) const;
    Equation* findByText(const char* text, int& index) const;
    Equation* find(const char* name, const char* text, int& index) const;

    // Finds by name and text, by name, or by text (whichever are given) and makes the model found
    // current; otherwise inserts a new model of that name and text and makes it current. Answers
    // the current index.
    int selectOrAdd(const char* name, const char* text);
    // The stored model of the same name and text becomes current, or a clone is inserted and
    // becomes current; null changes nothing. Answers the current index.
    int selectModel(const Equation* model);
    // Inserts the model itself (true) unless one of its name and text is stored (false: the
    // caller keeps it); with makeCurrent then selectModel.
    bool addModel(Equation* model, bool makeCurrent);
    // Inserts a clone; answers it (null when refused).
    Equation* addClone(const Equation& model);
    // The stored model of the same name and text takes over model's content; otherwise a clone
    // is inserted.
    void addOrUpdate(const Equation& model);
    // Deletes the model of the same name and text, never the last model. A current index at or
    // after the removed one moves down by one (removing the current model at 0 leaves -1, and the
    // caller selects a model right after).
    bool removeModel(const Equation& model);
    // Merges other's models (all, or only its current one): missing ones are cloned in and
    // counted; with update, present ones take over the content (the window as insert binds it).
    // other's current model then becomes current here. Answers the number added.
    int merge(const EqnCollection& other, bool all, bool update);
    // Name and text of model i; false outside the models.
    bool entryTexts(int i, Str& name, Str& text) const;

    // The current model's table texts and fixed count.
    void parameterRow(Str& out, bool withFit, bool withErrors) const;
    void parameterHeader(Str& names, Str& dashes, bool withFit, bool withErrors) const;
    int fixedCount() const;
    // fully: the current model's fitted mark; otherwise partially fitted (iterations not 0 and a
    // relative chi-square change below 1.0).
    bool isFitted(bool fully) const;
    void setFitted(bool fitted, bool all);
    // Moves the owner's x by one offset through moveX (each x' = x - offset): every narrowed
    // window moves with them and keeps the reads it held (Equation::followShift); a window not
    // set stays so.
    void shiftWindows(double offset, const std::function<void()>& moveX);
    // Pools the partially fitted models here with the same models (by name and text) of the other
    // EqnCollections in others: mean values, sample standard deviations (SpreadSums: equal values
    // give 0 at any level) and confidence limits 0. Answers the number of models pooled.
    int averageModels(const Collection& others);
    // The old record (tag 1020). A wrong tag sets status -2. True when the status is 0.
    bool readOld(ObjStream& s);

    // --- the model library and the default model

    // The global default model: built empty, filled by loadDefaultModel.
    static Equation& defaultModel();
    // The default model becomes the first model of "kalvor.eqns" beside the program (the running
    // executable when programPath is null), else the built-in "Linear Regression" "m*x + b". The
    // program path is kept for libraryPath. Answers, for a library refused as too large to be
    // one, the message for the user that names it and the built-in model taken instead (the
    // start shows it); empty otherwise.
    static Str loadDefaultModel(const char* programPath = nullptr);
    // The program's directory and "kalvor.eqns".
    static Str libraryPath();
    // Inserts every model of the library file at path; a missing file adds nothing. A library
    // that a save cut short left unfinished is finished first (openSavedFile); one that cannot
    // be adds nothing, and the refusal is shown (CoreUi::showError).
    void readLibrary(const char* path);
    // A new collection of the library's models (libraryPath when path is null), never empty: the
    // default model when none was read. The caller owns it.
    static EqnCollection* loadLibrary(const char* path);
    // The same of the bytes of a library file read already (a caller that holds the library's
    // lock and writes those bytes back): reads no file and shows nothing. Memory that runs out
    // throws std::bad_alloc, the collection made so far freed.
    static EqnCollection* libraryOf(const std::string& bytes);
    // The name of the library model whose equation text is text; empty when none.
    static Str libraryNameOf(const char* text);

private:
    // Keeps current within the models after a read.
    void repairCurrent();
    // Inserts every model of a library's text.
    void insertModelsOf(std::istream& file);
    // A new collection that fill inserts models into; the default model when it inserts none.
    static EqnCollection* libraryFilledBy(const std::function<void(EqnCollection&)>& fill);

    XYBas* owner_ = nullptr;
    int32_t current_ = -1;
};

// The path of the running executable (empty when it cannot be had).
Str runningProgramPath();
