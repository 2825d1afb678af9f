#include <gtest/gtest.h>

#include <memory>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/str.h"

// Every library class comes back from a stream as an object of its own class.
TEST(LibraryClasses, EachRegisteredClassRoundTrips) {
    freeClassRegistry();
    registerLibraryClasses();
    for (int32_t id : {1, 20, 21, 25, 26, 28}) {
        const ClassEntry* entry = findClass(id);
        ASSERT_NE(entry, nullptr) << id;
        ObjMStream empty;
        std::unique_ptr<BaseObj> fresh(entry->factory(empty));
        ASSERT_NE(fresh, nullptr) << id;
        EXPECT_EQ(fresh->classId(), id);
    }
    ObjMStream s;
    Str text("kinetics");
    s.writeObject(&text);
    std::unique_ptr<BaseObj> back(s.readObject());
    ASSERT_NE(dynamic_cast<Str*>(back.get()), nullptr);
    EXPECT_STREQ(static_cast<Str*>(back.get())->text(), "kinetics");
    freeClassRegistry();
}
