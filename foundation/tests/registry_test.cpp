#include <gtest/gtest.h>

#include <memory>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/str.h"

// Every library class comes back from a stream as an object of its own class.
TEST(LibraryClasses, EachRegisteredClassRoundTrips) {
    freeClassRegistry();
    registerLibraryClasses();
    for (int32_t id : {1, 20, 21, 25, 26, 28, 201, 202, 203, 204, 205, 206, 207}) {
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

#include "foundation/bitlist.h"
#include "foundation/typedarrays.h"

// The arrays' flag-driven operations take the library's own bit lists.
TEST(LibraryClasses, ArraysTakeBitlists) {
    DoubleArray a;
    for (double v : {1.0, 2.0, 3.0, 4.0}) a.appendValue(v);
    Bitlist flags(7);
    flags.set(1);
    flags.set(3);
    flags.set(6); // beyond the array: ignored
    ASSERT_TRUE(a.removeFlagged(flags));
    ASSERT_EQ(a.count(), 2);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], 3.0);
}
