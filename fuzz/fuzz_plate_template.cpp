// Feeds arbitrary bytes to the plate template file reader: a file is either taken whole or leaves
// the set and the plate as they were; a taken file writes back and reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/tabletext.h"
#include "plate/microtemplate.h"
#include "plate/mptemplates.h"
#include "plate/platemodel.h"
#include "shell/shellclasses.h"

namespace {

std::string written(const MPTemplates& set) {
    ObjMStream s;
    set.writeFile(s);
    return s.bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        if (!findClass(3101)) registerShellClasses();
        return true;
    }();
    (void)registered;
    PlateModel plate;
    MPTemplates set(plate);
    const std::string before = written(set);
    ObjMStream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!set.readFile(in)) {
        // Nothing of a refused file may reach the set or the plate.
        if (written(set) != before) std::abort();
        return 0;
    }
    const std::string again = written(set);
    PlateModel other;
    MPTemplates back(other);
    ObjMStream second(again);
    if (!back.readFile(second) || written(back) != again) std::abort();
    // What the rest of the plate does with a taken file.
    set.applyAll();
    for (int i = 0; i < set.count(); ++i) (void)set.templateAt(i)->count();
    delete set.resultTable();
    return 0;
}
