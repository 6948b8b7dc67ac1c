/*
 * Tests two uint32-keyed containers (TNumHashList, THashList) and the text-keyed TStrHash. Most
 * tests use a small bucket count so keys are forced to share buckets. TNumHashList and TStrHash
 * keep duplicate keys, with the newest one shadowing the older ones. THashList also keeps its
 * entries on a doubly linked list in insertion order, and Walk checks that chain's links on every
 * use. TStrHash is subclassed twice: once to call its protected HashOf directly, and once to force
 * every key into a single bucket.
 */
#include "net/HashList.h"
#include "net/NumHashList.h"
#include "net/StrHash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vlk {
namespace {

using Pairs = std::vector<std::pair<uint32_t, int>>;

// Forwards along next, checking every prev link and First/Last on the way.
Pairs Walk(const THashList<int>& list)
{
    Pairs pairs;
    // Starts as null because First's prev must be null; after that it holds the entry just
    // visited, so each entry's prev link is checked against it.
    const THashList<int>::Entry* previous = nullptr;
    for (auto* entry = list.First(); entry; entry = entry->next) {
        EXPECT_EQ(entry->prev, previous) << "key " << entry->key;
        pairs.emplace_back(entry->key, entry->value);
        previous = entry;
    }
    // After the loop, previous is the final entry, or null for an empty list, so Last must equal
    // it.
    EXPECT_EQ(list.Last(), previous);
    // An entry that is unlinked from the chain but still counted makes this check fail.
    EXPECT_EQ(list.Count(), pairs.size());
    return pairs;
}

TEST(NumHashListTest, KeysSharingABucketStaySeparate)
{
    constexpr uint32_t kBuckets = 7;
    // 3, 10, 17 and 0xFFFFFFFF share bucket 3 (the key is taken unsigned).
    const uint32_t keys[] = {3, 10, 17, 0xFFFFFFFFu};
    // Each key is removed in turn on a fresh table, so every position the colliding keys can take
    // in their shared bucket gets a removal.
    for (uint32_t removed : keys) {
        TNumHashList<int> table(kBuckets);
        for (uint32_t key : keys)
            table.Add(key, static_cast<int>(key % 1000));
        ASSERT_TRUE(table.Remove(removed));
        // A second Remove of the same key must fail, which shows the first Remove took out exactly
        // one entry.
        EXPECT_FALSE(table.Remove(removed));
        EXPECT_EQ(table.Count(), 3u);
        for (uint32_t key : keys) {
            int value = -1;
            EXPECT_EQ(table.Get(key, value), key != removed) << "key " << key << " after " << removed;
            if (key != removed) {
                EXPECT_EQ(value, static_cast<int>(key % 1000));
            }
        }
    }
}

TEST(NumHashListTest, NewestDuplicateHidesOlderUntilRemoved)
{
    TNumHashList<int> table(16);
    table.Add(5, 1);
    // Adding an existing key stacks a second entry rather than replacing the first, so Count
    // becomes 2.
    table.Add(5, 2);
    EXPECT_EQ(table.Count(), 2u);
    int value = 0;
    ASSERT_TRUE(table.Get(5, value));
    EXPECT_EQ(value, 2);
    // Remove takes only the newest entry for the key, which uncovers the older value 1.
    ASSERT_TRUE(table.Remove(5));
    ASSERT_TRUE(table.Get(5, value));
    EXPECT_EQ(value, 1);
    ASSERT_TRUE(table.Remove(5));
    EXPECT_FALSE(table.Get(5, value));
    EXPECT_EQ(table.Count(), 0u);
}

TEST(NumHashListTest, OnDeleteSeesEveryRemovedValueOnce)
{
    TNumHashList<int> table(4);
    std::vector<int> deleted;
    // With three entries stored, the first call expects Count to be 2, so the value must already
    // be unlinked when the handler runs.
    table.OnDelete = [&](int value) {
        deleted.push_back(value);
        EXPECT_EQ(table.Count(), 3u - deleted.size()); // already gone when the event runs
    };
    table.Add(1, 10);
    table.Add(5, 50);
    table.Add(2, 20);

    // A failed Remove must not fire OnDelete.
    EXPECT_FALSE(table.Remove(9));
    EXPECT_TRUE(deleted.empty());
    ASSERT_TRUE(table.Remove(5));
    EXPECT_EQ(deleted, std::vector<int>{50});

    table.Add(6, 60);
    deleted.clear();
    // The handler is replaced with a plain recorder so the test assumes nothing about Count while
    // Clear is running.
    table.OnDelete = [&](int value) { deleted.push_back(value); };
    table.Clear();
    // Sorting means only the set of deleted values is checked, not the order in which Clear visits
    // them.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<int>{10, 20, 60}));
    EXPECT_EQ(table.Count(), 0u);
    int value = 0;
    EXPECT_FALSE(table.Get(1, value));

    table.Add(1, 11); // usable again after Clear
    ASSERT_TRUE(table.Get(1, value));
    EXPECT_EQ(value, 11);
}

TEST(HashContainersTest, NeedAtLeastOneBucket)
{
    // All three constructors reject zero buckets with std::invalid_argument.
    EXPECT_THROW(TNumHashList<int>(0), std::invalid_argument);
    EXPECT_THROW(THashList<int>(0), std::invalid_argument);
    EXPECT_THROW(TStrHash(0), std::invalid_argument);
}

TEST(HashListTest, WalksInInsertionOrderNotKeyOrBucketOrder)
{
    THashList<int> list(4);
    // The keys are out of numeric order and several share a bucket, so a walk in bucket or key
    // order would produce a different sequence.
    const Pairs added = {{9, 0}, {2, 1}, {4, 2}, {13, 3}, {1, 4}, {0xFFFFFFFFu, 5}};
    for (const auto& [key, value] : added)
        list.Add(key, value);
    EXPECT_EQ(Walk(list), added);
    for (const auto& [key, value] : added) {
        int found = -1;
        ASSERT_TRUE(list.Get(key, found));
        EXPECT_EQ(found, value);
    }
    int found = 0;
    EXPECT_FALSE(list.Get(5, found)); // same bucket as 9, 13 and 1
}

TEST(HashListTest, AddWithAnExistingKeyKeepsItsPlace)
{
    THashList<int> list(8);
    list.Add(1, 10);
    list.Add(2, 20);
    list.Add(3, 30);
    list.Add(2, 21);
    // Unlike TNumHashList, Add on an existing key replaces its value in place, so 2 stays between
    // 1 and 3.
    EXPECT_EQ(Walk(list), (Pairs{{1, 10}, {2, 21}, {3, 30}}));

    EXPECT_TRUE(list.SetValue(3, 31));
    EXPECT_FALSE(list.SetValue(4, 40)); // SetValue never adds
    EXPECT_EQ(Walk(list), (Pairs{{1, 10}, {2, 21}, {3, 31}}));

    // A removed key added again goes to the end.
    ASSERT_TRUE(list.Remove(1));
    // Re-adding a removed key appends it after 3 instead of restoring its old first place.
    list.Add(1, 12);
    EXPECT_EQ(Walk(list), (Pairs{{2, 21}, {3, 31}, {1, 12}}));
}

TEST(HashListTest, RemoveRelinksNeighboursAndEnds)
{
    const struct {
        const char* name;
        std::vector<uint32_t> keys;
        uint32_t removed;
        bool found;
        std::vector<uint32_t> left;
    } cases[] = {
        {"only entry", {7}, 7, true, {}},
        {"first", {7, 8, 9}, 7, true, {8, 9}},
        {"middle", {7, 8, 9}, 8, true, {7, 9}},
        {"last", {7, 8, 9}, 9, true, {7, 8}},
        {"missing, same bucket as 7", {7, 8}, 15, false, {7, 8}},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE also tags failures that Walk reports, so each failure names its case.
        SCOPED_TRACE(c.name);
        THashList<int> list(8);
        for (uint32_t key : c.keys)
            list.Add(key, static_cast<int>(key));
        EXPECT_EQ(list.Remove(c.removed), c.found);
        Pairs expected;
        for (uint32_t key : c.left)
            expected.emplace_back(key, static_cast<int>(key));
        EXPECT_EQ(Walk(list), expected);
        int value = 0;
        // The removed key must not be found, including in the case where it was never present.
        EXPECT_FALSE(list.Get(c.removed, value));

        list.Add(100, 100); // appending still works from the fixed-up end
        expected.emplace_back(100, 100);
        // Walking again checks the appended entry's prev link against the survivors, including the
        // case where the list was emptied.
        EXPECT_EQ(Walk(list), expected);
    }
}

TEST(HashListTest, WalkerMayRemoveTheCurrentEntry)
{
    THashList<int> list(3);
    for (uint32_t key = 0; key < 10; ++key)
        list.Add(key, static_cast<int>(key));
    for (auto* entry = list.First(); entry;) {
        // next is saved before Remove, because the current entry no longer belongs to the list
        // once it is removed.
        auto* next = entry->next;
        // Keeps the values divisible by 3 (0, 3, 6, 9) and removes the other six while walking.
        if (entry->value % 3 != 0)
            list.Remove(entry->key);
        entry = next;
    }
    EXPECT_EQ(Walk(list), (Pairs{{0, 0}, {3, 3}, {6, 6}, {9, 9}}));

    // Clear must reset First, Last, Count and lookups, and the list must accept new entries
    // afterwards.
    list.Clear();
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Count(), 0u);
    int value = 0;
    EXPECT_FALSE(list.Get(3, value));
    list.Add(3, 33);
    EXPECT_EQ(Walk(list), (Pairs{{3, 33}}));
}

// Exposes the protected HashOf and inherits the constructors, so hash values can be checked
// without a lookup.
class ExposedStrHash : public TStrHash {
public:
    using TStrHash::HashOf;
    using TStrHash::TStrHash;
};

// Every key in one bucket, so lookups rely on comparing the key text.
class OneBucketStrHash : public TStrHash {
public:
    using TStrHash::TStrHash;
protected:
    uint32_t HashOf(std::string_view) const override { return 0; }
};

TEST(StrHashTest, HashRotatesLeftByTwoAndXorsUnsignedBytes)
{
    // One bucket is enough because the test only calls HashOf.
    const ExposedStrHash hash(1);
    const struct {
        std::string key;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {"a", 0x61},
        {"ab", 0x1E6},
        {"\xB0", 0xB0},      // bytes above 0x7F are not sign-extended
        {"\xC4\xE3", 0x3F3}, // a GBK character
        {std::string("\x03") + std::string(15, '\0'), 0xC0000000u},
        {std::string("\x03") + std::string(16, '\0'), 0x3}, // rotated, not shifted out
    };
    // Worked values: "ab" gives rotl(0x61,2)=0x184 ^ 0x62 = 0x1E6. 0xC4,0xE3 gives 0x310 ^ 0xE3 =
    // 0x3F3. Fifteen rotations of 3 by 2 bits give 3<<30 = 0xC0000000, and a sixteenth brings the
    // bits back around to 3.
    for (const auto& c : cases)
        EXPECT_EQ(hash.HashOf(c.key), c.expected) << "key of " << c.key.size() << " bytes";
}

TEST(StrHashTest, LooksUpExactKeyText)
{
    TStrHash plain(256);
    OneBucketStrHash crowded(16);
    // The same checks run on an ordinary table and on a single-bucket one, where only a
    // byte-for-byte key comparison can tell entries apart.
    for (TStrHash* hash : {static_cast<TStrHash*>(&plain), static_cast<TStrHash*>(&crowded)}) {
        hash->Add("room", 1);
        hash->Add("Room", 2);
        // The explicit length keeps the embedded NUL; built from the plain literal, the key would
        // stop at "ro".
        hash->Add(std::string("ro\0m", 4), 3);
        hash->Add("", 4);
        EXPECT_EQ(hash->Count(), 4u);
        EXPECT_EQ(hash->ValueOf("room"), 1);
        EXPECT_EQ(hash->ValueOf("Room"), 2);
        // Lookup is case-sensitive, and ValueOf reports a missing key as -1.
        EXPECT_EQ(hash->ValueOf("ROOM"), -1);
        EXPECT_EQ(hash->ValueOf(std::string_view("ro\0m", 4)), 3);
        EXPECT_EQ(hash->ValueOf(""), 4);
        // A prefix and an extension of a stored key both miss, so key length is part of the
        // comparison.
        EXPECT_EQ(hash->ValueOf("roo"), -1);
        EXPECT_EQ(hash->ValueOf("rooms"), -1);

        hash->Remove("Room");
        // Removing a key that is not present changes nothing; Count stays at 3.
        hash->Remove("absent");
        EXPECT_EQ(hash->Count(), 3u);
        EXPECT_EQ(hash->ValueOf("Room"), -1);
        EXPECT_EQ(hash->ValueOf("room"), 1);
        EXPECT_EQ(hash->ValueOf(""), 4);
    }
}

TEST(StrHashTest, DuplicatesStackUpAndClearEmpties)
{
    OneBucketStrHash hash(4);
    hash.Add("seq", 1);
    // "other" sits between the two "seq" entries in the same bucket, so removing "seq" must leave
    // it untouched.
    hash.Add("other", 9);
    hash.Add("seq", 2);
    EXPECT_EQ(hash.Count(), 3u);
    EXPECT_EQ(hash.ValueOf("seq"), 2);
    hash.Remove("seq");
    EXPECT_EQ(hash.ValueOf("seq"), 1);
    hash.Remove("seq");
    EXPECT_EQ(hash.ValueOf("seq"), -1);
    EXPECT_EQ(hash.ValueOf("other"), 9);

    // After Clear the table is empty and can be used again.
    hash.Clear();
    EXPECT_EQ(hash.Count(), 0u);
    EXPECT_EQ(hash.ValueOf("other"), -1);
    hash.Add("other", 10);
    EXPECT_EQ(hash.ValueOf("other"), 10);
}

} // namespace
} // namespace vlk
