/*
 * Pins Collection and SortedCollection: the stored record, how reading treats short, oversized,
 * unregistered or nested data, capacity growth, editing, item ownership and sorted insertion. Text
 * is a stored item with class id 21, and Num is an unstored one whose live count shows which items
 * a call deleted. Each test begins with a registry holding only Collection and Text, so no other
 * class id in a record can be built. The death test fixes the messages and exit code of index and
 * overflow faults.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/bitlist.h"
#include "foundation/classregistry.h"
#include "foundation/collection.h"
#include "foundation/objstream.h"
#include "foundation/sortedcollection.h"
#include "foundation/tests/bytes.h"

namespace {

// A text stored like the program's strings (class id 21): the capacity as int32, then the whole
// buffer with its terminating zero.
struct Text : BaseObj {
    std::string buffer{std::string(1, '\0')};
    Text() = default;
    explicit Text(const char* t) : buffer(t, std::strlen(t) + 1) {}
    const char* text() const { return buffer.c_str(); }
    int32_t classId() const override { return 21; }
    BaseObj* clone() const override { return new Text(*this); }
    // Reading stops at once when expectBytes says the n bytes are not there, and the buffer is
    // left untouched.
    ObjStream& read(ObjStream& s) override {
        int32_t n = 0;
        s.get(n);
        if (!s.expectBytes(n)) return s;
        buffer.assign(static_cast<std::size_t>(n), '\0');
        s.readBytes(buffer.data(), buffer.size());
        return s;
    }
    ObjStream& write(ObjStream& s) const override {
        // The size written includes the terminating zero, so a read sizes the buffer back to the
        // same length.
        s.put(static_cast<int32_t>(buffer.size()));
        s.writeBytes(buffer.data(), buffer.size());
        return s;
    }
};

// A numbered item for the sorted collections; alive counts live objects so that tests see what
// was deleted.
struct Num : BaseObj {
    // The count rises in each constructor, including the copy that clone makes, and falls in the
    // destructor; SetUp resets it.
    static inline int alive = 0;
    int value;
    explicit Num(int v = 0) : value(v) { ++alive; }
    Num(const Num& o) : BaseObj(o), value(o.value) { ++alive; }
    ~Num() override { --alive; }
    BaseObj* clone() const override { return new Num(*this); }
};

struct NumSorted : SortedCollection {
    using SortedCollection::SortedCollection;
    int compare(const void* stored, const void* key) const override {
        int a = static_cast<const Num*>(stored)->value;
        int b = static_cast<const Num*>(key)->value;
        // With EqualKeys, an equal key compares as if the stored item were greater, so a search
        // never reports a match and a new equal item goes before the earlier ones. Without
        // EqualKeys a match is found and insert refuses the duplicate.
        if (a == b) return (flags() & EqualKeys) ? 1 : 0;
        return a < b ? -1 : 1;
    }
};

// A collection that holds texts only.
struct TextCollection : Collection {
    // Any other item, including a nested collection, is refused while reading, and a null takes
    // its place.
    bool acceptsItem(const BaseObj& item) const override { return item.classId() == 21; }
};

// A default collection (limit 10, step 0, flags 0) holding null, "ab" and "c", tagged.
const std::string GoldenCollection =
    bytes({0x01, 0, 0, 0, 0x03, 0, 0, 0, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + bytes({0, 0, 0, 0}) +
    bytes({0x15, 0, 0, 0, 0x03, 0, 0, 0, 'a', 'b', 0}) +
    bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'c', 0});

// count, limit, delta (int32 each) and flags (uint16): a collection record without items.
std::string header(uint32_t count, uint32_t limit, int32_t delta, uint16_t flags) {
    // The fields are copied raw, in the order read expects; the caller appends any items.
    std::string s;
    s.append(reinterpret_cast<const char*>(&count), 4);
    s.append(reinterpret_cast<const char*>(&limit), 4);
    s.append(reinterpret_cast<const char*>(&delta), 4);
    s.append(reinterpret_cast<const char*>(&flags), 2);
    return s;
}

class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        freeClassRegistry();
        registerClass(Collection::ClassId, Collection::newFromStream);
        registerClass(21, streamFactory<Text>);
        Num::alive = 0;
    }
    void TearDown() override { freeClassRegistry(); }

    // Reads one object from the bytes; the stream's status goes to status.
    std::unique_ptr<BaseObj> readFrom(const std::string& data, int& status) {
        // The object, or null, is returned even when the stream failed, so tests can inspect what
        // was read before the failure.
        ObjMStream s(data);
        std::unique_ptr<BaseObj> obj(s.readObject());
        status = s.status;
        return obj;
    }
};

TEST_F(CollectionTest, GoldenRecordWithNullItemAndTwoTexts) {
    Collection c;
    // A null item is stored too, and it reads back as null.
    c.insert(nullptr);
    c.insert(new Text("ab"));
    c.insert(new Text("c"));
    ObjMStream out;
    out.writeObject(&c);
    EXPECT_EQ(out.bytes(), GoldenCollection);

    int status = 0;
    auto obj = readFrom(GoldenCollection, status);
    EXPECT_EQ(status, 0);
    auto* back = dynamic_cast<Collection*>(obj.get());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->count(), 3);
    EXPECT_EQ(back->at(0), nullptr);
    EXPECT_STREQ(static_cast<Text*>(back->at(1))->text(), "ab");
    EXPECT_STREQ(static_cast<Text*>(back->at(2))->text(), "c");
    // Writing the read collection again gives the same bytes, so a round trip loses and reorders
    // nothing.
    ObjMStream again;
    again.writeObject(back);
    EXPECT_EQ(again.bytes(), GoldenCollection);
}

TEST_F(CollectionTest, EveryTruncationOfTheRecordFailsWithoutCrashing) {
    for (std::size_t len = 1; len < GoldenCollection.size(); ++len) {
        int status = 0;
        auto obj = readFrom(GoldenCollection.substr(0, len), status);
        EXPECT_EQ(status, -2) << "length " << len;
    }
    int status = 0;
    // An empty stream yields no object but does not count as a failure.
    EXPECT_EQ(readFrom("", status), nullptr);
    EXPECT_EQ(status, 0);
}

TEST_F(CollectionTest, UnregisteredItemStopsReadingWithNullInItsPlace) {
    // The middle item names a class that SetUp did not register. Reading stops there with a null
    // in its place, and the third item is never read.
    std::string data = bytes({0x01, 0, 0, 0}) + header(3, 10, 0, 0) +
                       bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'x', 0}) + bytes({0x63, 0, 0, 0}) +
                       bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'y', 0});
    int status = 0;
    auto obj = readFrom(data, status);
    EXPECT_EQ(status, -2);
    auto* back = static_cast<Collection*>(obj.get());
    ASSERT_EQ(back->count(), 2);
    EXPECT_NE(back->at(0), nullptr);
    EXPECT_EQ(back->at(1), nullptr);
}

TEST_F(CollectionTest, StoredCountsAreCheckedAgainstTheDataLeft) {
    struct Case {
        const char* what;
        uint32_t count;
        int status;
        int items;
    };
    // Four zero bytes of data follow each record: room for one null item.
    for (const Case& c : {Case{"fits", 1, 0, 1}, Case{"two items in four bytes", 2, -2, 0},
                          Case{"huge", 0x7FFFFFFF, -2, 0}, Case{"negative", 0xFFFFFFFF, -2, 0}}) {
        Collection col;
        // The huge and negative counts must fail on the count alone, before any item is read, so
        // the collection stays empty.
        ObjMStream s(header(c.count, 10, 0, 0) + std::string(4, '\0'));
        col.read(s);
        EXPECT_EQ(s.status, c.status) << c.what;
        EXPECT_EQ(col.count(), c.items) << c.what;
    }
}

TEST_F(CollectionTest, StoredLimitIsACapacityKeptForWritingBack) {
    // Only the count is checked against the data: a limit near the top of uint32 is read and
    // written back unchanged.
    std::string record = header(1, 0xFFFFFFF0u, 0, 0) + std::string(4, '\0');
    Collection c;
    ObjMStream s(record);
    c.read(s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(c.limit(), 0xFFFFFFF0u);
    ObjMStream out;
    c.write(out);
    EXPECT_EQ(out.bytes(), record);
}

TEST_F(CollectionTest, MoreItemsThanTheStoredLimitAreAllRead) {
    // Written by a full collection that could not grow: every item is still read.
    Collection c;
    // Two null items fill the eight zero bytes. The four bytes after them stay unread and are not
    // an error, and the limit is raised to the count.
    ObjMStream s(header(2, 1, 0, 0) + std::string(8, '\0') + bytes({0x15, 0, 0, 0}));
    c.read(s);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.limit(), 2u);
}

TEST_F(CollectionTest, ZeroLimitFromAFileStillTakesInsertions) {
    Collection c;
    ObjMStream s(header(0, 0, 0, 0));
    c.read(s);
    EXPECT_EQ(c.limit(), 0u);
    // A zero limit read from a file still grows on insertion, here to 10. A zero limit set through
    // setLimit does not, as the death test shows.
    c.insert(new Text("a"));
    EXPECT_EQ(c.count(), 1);
    EXPECT_EQ(c.limit(), 10u);
}

TEST_F(CollectionTest, ReadCollectionOwnsWhatTheStreamBuilt) {
    // Stored as not owner; the texts read must still be deleted with the collection (the leak
    // checker of the sanitizer build sees it otherwise).
    Collection c;
    // The stored flags ask for a non-owner. Reading drops NotOwner but keeps CopiesShare and the
    // step, so the collection deletes the texts it built.
    ObjMStream s(header(1, 10, 5, Collection::NotOwner | Collection::CopiesShare) +
                 bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'x', 0}));
    c.read(s);
    EXPECT_EQ(c.count(), 1);
    EXPECT_EQ(c.flags(), Collection::CopiesShare);
    EXPECT_EQ(c.delta(), 5);
}

TEST_F(CollectionTest, NestedItemsOfTheWrongClassAreRefused) {
    std::string data = header(3, 10, 0, 0) + bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'x', 0}) +
                       bytes({0x01, 0, 0, 0}) + header(0, 10, 0, 0) +
                       bytes({0x15, 0, 0, 0, 0x02, 0, 0, 0, 'y', 0});
    TextCollection c;
    ObjMStream s(data);
    c.read(s);
    EXPECT_EQ(s.status, -2);
    ASSERT_EQ(c.count(), 2);
    EXPECT_EQ(c.at(1), nullptr);
}

TEST_F(CollectionTest, DeepNestingIsRefusedBeforeTheStackRunsOut) {
    // Each level is a collection record whose one item is the next level; the final four zero
    // bytes make the innermost item null.
    std::string level = bytes({0x01, 0, 0, 0}) + header(1, 10, 0, 0);
    std::string data;
    for (int i = 0; i < 20000; ++i) data += level;
    data += bytes({0, 0, 0, 0});
    int status = 0;
    auto obj = readFrom(data, status);
    // 20000 levels are refused with -2 rather than read to the end, while 50 levels still read.
    EXPECT_EQ(status, -2);

    std::string shallow;
    for (int i = 0; i < 50; ++i) shallow += level;
    shallow += bytes({0, 0, 0, 0});
    readFrom(shallow, status);
    EXPECT_EQ(status, 0);
}

TEST_F(CollectionTest, GrowthByStepAndByTheRuleForStepZero) {
    // A limit of 0 is raised to 1, and the second insertion adds the step of 5, giving 6.
    Collection stepped(0, 5);
    EXPECT_EQ(stepped.limit(), 1u);
    stepped.insert(new Num(1));
    stepped.insert(new Num(2));
    EXPECT_EQ(stepped.limit(), 6u);

    Collection plain;
    for (int i = 0; i < 25; ++i) plain.insert(new Num(i));
    // With step 0 the limit ends at 30 after 25 insertions, and the items keep their order.
    EXPECT_EQ(plain.limit(), 30u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(static_cast<Num*>(plain.at(i))->value, i);

    Collection backwards(2, -7);
    for (int i = 0; i < 3; ++i) backwards.insert(new Num(i));
    // A negative step still grows the collection: three items in a limit of 2 end at a limit of
    // 12.
    EXPECT_EQ(backwards.limit(), 12u);
}

TEST_F(CollectionTest, EditingOperations) {
    Collection c(4, 4);
    auto* a = new Num(1);
    auto* b = new Num(2);
    auto* d = new Num(3);
    c.insert(a);
    c.atInsert(0, b);
    // Inserting at count appends, so the order is b, a, d.
    c.atInsert(c.count(), d); // b a d
    EXPECT_EQ(c.indexOf(a), 1);
    EXPECT_EQ(c.indexOf(nullptr), -1);
    // Out-of-range removals do nothing, and atRemove takes an item out without deleting it.
    c.atRemove(7); // nothing
    c.atRemove(-1);
    c.atRemove(0); // a d; b is ours again
    EXPECT_EQ(c.count(), 2);
    // atPut replaces a without deleting it, so the test deletes a itself.
    c.atPut(0, b); // b d; a is ours again
    delete a;
    c.insert(nullptr);
    // pack drops the null item, leaving b and d.
    c.pack();
    EXPECT_EQ(c.count(), 2);
    // free and atFree delete what they remove, so no Num is left alive.
    c.free(b);
    c.atFree(0);
    EXPECT_EQ(c.count(), 0);
    EXPECT_EQ(Num::alive, 0);
}

TEST_F(CollectionTest, OwnershipAndCopies) {
    auto* kept = new Num(7);
    {
        Collection c;
        // A non-owner removes items on freeAll and on its own destruction without deleting them,
        // so kept survives both.
        c.setNotOwner(true);
        c.insert(kept);
        c.freeAll();
        EXPECT_EQ(c.count(), 0);
        c.insert(kept);
    }
    EXPECT_EQ(Num::alive, 1);
    {
        Collection owner;
        owner.insert(kept);
        owner.setFlags(Collection::CopiesShare);
        // A clone of a CopiesShare collection shares the same items and is marked NotOwner, so
        // only owner deletes kept.
        std::unique_ptr<BaseObj> shared(owner.clone());
        EXPECT_EQ(static_cast<Collection*>(shared.get())->at(0), kept);
        EXPECT_EQ(static_cast<Collection*>(shared.get())->flags(),
                  Collection::CopiesShare | Collection::NotOwner);
        owner.setFlags(0);
        // Without CopiesShare the copy clones each item, so two Nums live until both collections
        // end.
        Collection cloned(owner);
        EXPECT_NE(cloned.at(0), kept);
        EXPECT_EQ(Num::alive, 2);
    }
    EXPECT_EQ(Num::alive, 0);
}

TEST_F(CollectionTest, RemoveUnflaggedKeepsItemsFromTheListsHighestBitOn) {
    Collection c;
    for (int i = 0; i < 6; ++i) c.insert(new Num(i));
    // The unique_ptrs take the items that removeUnflagged drops without deleting; declared after
    // c, they are destroyed first.
    std::unique_ptr<BaseObj> removed[] = {std::unique_ptr<BaseObj>(c.at(0)),
                                          std::unique_ptr<BaseObj>(c.at(2))};
    Bitlist keep(4); // bits 0..4; items 4 and 5 are kept whatever the bits say
    keep.set(1);
    keep.set(3);
    // Items 1 and 3 are flagged and kept, while 0 and 2 are removed; a null list removes nothing.
    c.removeUnflagged(&keep);
    c.removeUnflagged(nullptr);
    ASSERT_EQ(c.count(), 4);
    int expected[] = {1, 3, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<Num*>(c.at(i))->value, expected[i]);
}

TEST_F(CollectionTest, FreeFlaggedDeletesTheChosenAndClosesTheGaps) {
    Collection c;
    for (int i = 0; i < 10; ++i) c.insert(new Num(i));
    c.insert(nullptr); // a null kept is no gap
    Bitlist gone(16);
    for (uint32_t i : {0u, 7u, 8u, 9u, 12u}) gone.set(i); // 12: past the items, ignored
    // Only items 0, 7, 8 and 9 are deleted and counted. The rest close up in order, the null
    // included.
    EXPECT_EQ(c.freeFlagged(gone), 4);
    EXPECT_EQ(Num::alive, 6);
    ASSERT_EQ(c.count(), 7);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<Num*>(c.at(i))->value, i + 1);
    EXPECT_EQ(c.at(6), nullptr);
    // A list with no bit set deletes nothing.
    EXPECT_EQ(c.freeFlagged(Bitlist(3)), 0);
    EXPECT_EQ(c.count(), 7);
}

TEST_F(CollectionTest, SortedInsertionWithAndWithoutEqualKeys) {
    NumSorted unique(4, 4);
    for (int v : {5, 1, 3}) unique.insert(new Num(v));
    Num dup(3);
    // dup lives on the stack, so the refused insertion must not take it.
    unique.insert(&dup);
    EXPECT_EQ(unique.count(), 3); // refused; still ours
    EXPECT_EQ(unique.indexOf(&dup), -1);
    int index = -1;
    // search reports the index of a match, or the place the key would go: 4 falls between 3 and 5,
    // at index 2.
    EXPECT_TRUE(unique.search(&dup, index));
    EXPECT_EQ(index, 1);
    Num four(4);
    EXPECT_FALSE(unique.search(&four, index));
    EXPECT_EQ(index, 2);

    NumSorted equal(4, 4);
    equal.setFlags(Collection::EqualKeys);
    auto* first = new Num(2);
    auto* second = new Num(2);
    equal.insert(new Num(9));
    equal.insert(first);
    equal.insert(second);
    // The later equal key lands before the earlier one.
    EXPECT_EQ(equal.at(0), second);
    EXPECT_EQ(equal.at(1), first);
}

TEST_F(CollectionTest, ReSortAndAddAllDeleteWhatTheyDrop) {
    {
        NumSorted s(4, 4);
        s.setFlags(Collection::EqualKeys);
        for (int v : {4, 2, 4, 1}) s.insert(new Num(v));
        // With EqualKeys off, reSort drops the second 4 and deletes it.
        s.setFlags(0);
        s.reSort();
        ASSERT_EQ(s.count(), 3);
        EXPECT_EQ(static_cast<Num*>(s.at(2))->value, 4);
        EXPECT_EQ(Num::alive, 3);

        auto* other = new Collection();
        for (int v : {2, 3}) other->insert(new Num(v));
        // The 2 already present is deleted rather than added, so one item is added and four Nums
        // are alive.
        EXPECT_EQ(s.addAll(other, true), 1);
        EXPECT_EQ(s.count(), 4);
        EXPECT_EQ(Num::alive, 4);
    }
    EXPECT_EQ(Num::alive, 0);
}

using CollectionDeathTest = CollectionTest;

TEST_F(CollectionDeathTest, InternalFaultsEndTheProcessWith255) {
    Collection c;
    c.insert(nullptr);
    auto code = ::testing::ExitedWithCode(255);
    // Faults in at print "Collection Index Error 1" alone on stderr and exit with 255.
    EXPECT_EXIT(c.at(1), code, "^Collection Index Error 1\n$");
    EXPECT_EXIT(c.at(-1), code, "Collection Index Error 1");
    // atPut, atFree and atInsert past the count report code 3, while atInsert at the count is no
    // fault.
    EXPECT_EXIT(c.atPut(1, nullptr), code, "^Collection Index Error 3\n$");
    EXPECT_EXIT(c.atFree(1), code, "Collection Index Error 3");
    EXPECT_EXIT(c.atInsert(2, nullptr), code, "Collection Index Error 3");
    c.atInsert(1, nullptr); // count appends
    Collection frozen;
    // After setLimit(0), insertion reports an overflow instead of growing.
    frozen.setLimit(0);
    EXPECT_EXIT(frozen.insert(nullptr), code, "^Collection Overflow Error1\n$");
}

} // namespace
