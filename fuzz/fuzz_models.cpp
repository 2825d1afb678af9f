// Feeds arbitrary bytes to the model readers: as model-library text (every block read, written
// back and read again, which must give the same values), and as a stored model record in the
// current and the old format. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "core/eqnparam.h"
#include "core/eqnparser.h"
#include "core/equation.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"

namespace {

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void libraryRoundTrip(const std::string& text) {
    std::istringstream in(text);
    for (int blocks = 0; blocks < 64 && in.good(); ++blocks) {
        std::unique_ptr<Equation> model(parseModelBlock(in));
        if (!model) continue;
        std::ostringstream out;
        writeModelBlock(out, *model);
        std::istringstream again(out.str());
        std::unique_ptr<Equation> back(parseModelBlock(again));
        // A name or text with leading or trailing blanks, or a parameter that the text names
        // only after the first parse, may legitimately differ; the values of the common
        // parameters must not.
        if (!back) continue;
        for (int i = 0; i < model->paramCount(); ++i) {
            const EqnParam& p = *model->param(i);
            const EqnParam* q = back->findParam(p.name.text());
            if (q && !sameBits(p.value, q->value) && !(p.value != p.value && q->value != q->value))
                std::abort();
        }
    }
}

void storedRecords(const std::string& bytes) {
    {
        ObjMStream s(bytes);
        s.version = 10;
        std::unique_ptr<BaseObj> object(s.readObject());
    }
    {
        ObjMStream s(bytes);
        s.version = 9;
        Equation model;
        model.read(s);
    }
    {
        ObjMStream s(bytes);
        Equation model;
        model.readOld(s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        registerLibraryClasses();
        registerClass(EqnParam::ClassId, EqnParam::newFromStream);
        registerClass(Equation::ClassId, Equation::newFromStream);
        return true;
    }();
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    libraryRoundTrip(bytes);
    storedRecords(bytes);
    return 0;
}
