// Feeds arbitrary bytes to the readers of the graphics classes (texts, axes, plots, lists of
// graphics, colour tables, window rectangles). A record that reads must lay out, draw into a space
// that keeps nothing, and write back; a write that succeeds must read back. Nothing may crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/foundationclasses.h"
#include "foundation/objstream.h"
#include "graphics/graph.h"
#include "graphics/graphicsclasses.h"
#include "graphics/plot.h"
#include "graphics/rect.h"
#include "platform/pmdos.h"
#include "platform/pmgpi.h"
#include "platform/pssurface.h"

namespace {

void exercise(BaseObj& object, HPS hps) {
    if (auto* g = dynamic_cast<Graphic*>(&object)) {
        g->layout();
        g->calcBounds();
        g->draw(hps);
        g->endDraw(hps);
        if (auto* axis = dynamic_cast<Axis*>(g)) {
            int pixel = 0;
            axis->toPixel(axis->from, pixel);
            axis->toValue(pixel);
        }
    }
    ObjMStream out;
    out.writeObject(&object);
    if (out.status != ObjStream::Good) return;
    ObjMStream again(out.bytes());
    std::unique_ptr<BaseObj> back(again.readObject());
    if (again.status != ObjStream::Good || !back) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        registerFoundationClasses();
        registerRectClass();
        registerGraphicsClasses();
        return true;
    }();
    (void)registered;
    // A space without a surface measures text and draws nothing.
    static const HPS nowhere = psCreateOnSurface(PsTarget{});
    Graph graph;
    graph.GrRect::assign(GrRect::fromCorners(0, 0, 640, 480));
    ObjMStream s(std::string(reinterpret_cast<const char*>(data), size));
    std::unique_ptr<BaseObj> object(s.readObject());
    if (object && s.status == ObjStream::Good) exercise(*object, nowhere);
    clearBeepLog(); // layouts of bad axes beep
    return 0;
}
