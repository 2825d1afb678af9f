// Feeds arbitrary bytes to the experiment readers: as an ".expm" file (the file header, then one
// tagged object) and as the record of an old ".EXP" file. Nothing may crash, and an experiment
// that was read whole must write, read back and write again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/coreclasses.h"
#include "core/dataobject.h"
#include "core/eqncollection.h"
#include "core/experiment.h"
#include "foundation/classregistry.h"
#include "foundation/fileheader.h"
#include "foundation/objstream.h"
#include "foundation/tabletext.h"
#include "pmframe/libraryclasses.h"

namespace {

// Answers every question with Cancel and keeps nothing.
class QuietUi : public ScriptedCoreUi {
public:
    void showError(const char*) override {}
};

std::string written(const Experiment& e) {
    ObjMStream out;
    out.version = currentFileVersion();
    out.writeObject(&e);
    return out.bytes();
}

// What the windows ask of a loaded experiment: copies, reports, tables and point ranges.
void exercise(Experiment& e) {
    std::unique_ptr<BaseObj> copy(e.clone());
    std::unique_ptr<TableText> report(e.report());
    std::unique_ptr<TableText> regressions(e.regressionTable());
    for (int i = 0; i < e.count() && i < 8; ++i) {
        DataObject& d = *e.datasetAt(i);
        for (int mode : {1, 2}) {
            const int first = d.firstIndex(mode);
            const int last = d.lastIndex(mode);
            for (int k = first; k <= last && k - first < 64; ++k) (void)d.isValid(k);
        }
        std::unique_ptr<FitData> curve(d.fitData());
        std::unique_ptr<DataObject> residuals(d.residuals(false));
    }
}

void checkRoundTrip(const Experiment& e) {
    const std::string first = written(e);
    ObjMStream in(first);
    in.version = currentFileVersion();
    std::unique_ptr<BaseObj> back(in.readObject());
    if (!back || in.status != 0 || back->classId() != Experiment::ClassId) std::abort();
    if (written(static_cast<const Experiment&>(*back)) != first) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietUi ui;
    static bool started = [] {
        registerLibraryClasses();
        registerCoreClasses();
        EqnCollection::loadDefaultModel("/nonexistent-kalvor-dir/kalvor");
        setCoreUi(&ui);
        return true;
    }();
    (void)started;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        ObjMStream s(bytes);
        readFileHeader(s);
        std::unique_ptr<BaseObj> object(s.readObject());
        if (object && s.status == 0 && object->classId() == Experiment::ClassId) {
            checkRoundTrip(static_cast<const Experiment&>(*object));
            exercise(static_cast<Experiment&>(*object));
        }
    }
    {
        ObjMStream s(bytes);
        Experiment imported;
        if (imported.readOld(s)) {
            checkRoundTrip(imported);
            exercise(imported);
        }
    }
    return 0;
}
