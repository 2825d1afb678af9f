// Feeds arbitrary bytes to the dataset readers: the stored dataset record at the format versions
// of old and current files, the omitted-range list, and the old-format records of ranges, header
// lines and transforms.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/header.h"
#include "core/ranger.h"
#include "core/transformer.h"
#include "core/xybas.h"
#include "foundation/classregistry.h"
#include "foundation/objstream.h"

namespace {

// Walks every point the way plots and exports do.
void touchPoints(const XYBas& d) {
    double sum = 0;
    for (int i = d.firstIndex(0); i <= d.lastIndex(0); ++i)
        sum += d.x(i) + d.y(i) + d.xError(i) + d.yError(i);
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool registered = [] {
        registerLibraryClasses();
        registerClass(Header::ClassId, Header::newFromStream);
        registerClass(Ranger::ClassId, Ranger::newFromStream);
        registerClass(RangeRecord::ClassId, RangeRecord::newFromStream);
        return true;
    }();
    (void)registered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (int32_t version : {0, 10}) {
        ObjMStream s(bytes);
        s.version = version;
        XYData d;
        d.read(s);
        touchPoints(d);
        std::unique_ptr<BaseObj> copy(d.clone());
        touchPoints(*static_cast<XYData*>(copy.get()));
        Ranger ranges;
        ranges.read(s);
        ranges.contains(0.0f);
    }
    {
        ObjMStream s(bytes);
        Ranger ranges;
        ranges.readOld(s);
        Ranger copy(ranges);
        copy.addRange(1.0f, 2.0f);
        Header lines;
        lines.readOld(s);
        Transformer().readOld(s);
    }
    return 0;
}
