// The conflict-resolver's rows without a window: which entries are the n-th conflict, the information text's
// size units, the action cell's texts, the menu's newer and older copies, and the values of the action menu.
#include <gtest/gtest.h>

#include "files/collectives/collectives.h"
#include "files/collectives/collmerge.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/conflicts/conflictrows.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test feeds a small table of inputs to the resolveconflicts functions and compares the
// entry, text or number that comes back, so neither a window nor a message loop is needed. The
// tests that look at entries build their record with Entries and hand out pointers into it, which
// lets a result be checked by address. Dates in the texts are matched only around their edges,
// while sizes and labels are matched word for word.
const t_fourcc k_text = PLIX_FOURCC('T', 'E', 'X', 'T');
const t_fourcc k_bundle = PLIX_FOURCC('i', 'L', 'a', 'X');

bool endsWith(const std::string &s, const std::string &tail)
{
    // The length test must come first: for an s shorter than tail the unsigned subtraction would
    // wrap round and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

/* A collective record holding the entries, linked in order; only their merge fields are read. */
struct Entries {
    // The vector gets its full size here and must not grow later, because c_entries and the e_next
    // links point into its storage. A copied Entries would still point into the one it was copied
    // from.
    explicit Entries(size_t n) : entries(n)
    {
        std::memset(&coll, 0, sizeof coll);
        for (size_t i = 0; i < n; i++) {
            std::memset(&entries[i], 0, sizeof entries[i]);
            entries[i].e_coll = &coll;
            entries[i].e_type = k_text;
            // The last entry gets a null link, which ends a walk along the list.
            entries[i].e_next = i + 1 < n ? &entries[i + 1] : nullptr;
        }
        // With n of 0 there is no element to take the address of, so an empty collective has a
        // null head.
        coll.c_entries = n ? &entries[0] : nullptr;
    }
    t_xpcoll coll;
    std::vector<t_xpcentry> entries;
};

TEST(ConflictRows, RowsCountOnlyConflictsInEntryOrder)
{
    Entries es(5);
    const struct {
        uint32_t date, diskdate;
        int32_t size;
        long disksize;
        t_fourcc type;
        bool conflict;
    } cases[] = {
        {1000, 1000, 10, 10, k_text, false},   // identical
        {1000, 2000, 10, 10, k_text, true},    // another date
        {1000, 0, 10, 0, k_text, false},       // no disk copy
        {1000, 1000, 10, 11, k_text, true},    // another size
        {1000, 1000, 10, 11, k_bundle, false}, // a bundle's size does not count
    };
    for (size_t i = 0; i < 5; i++) {
        t_xpcentry &e = es.entries[i];
        e.e_moddate = cases[i].date;
        e.e_diskmoddate = cases[i].diskdate;
        e.e_size = cases[i].size;
        e.e_disksize = cases[i].disksize;
        e.e_type = cases[i].type;
        EXPECT_EQ(xpcentry_isconflict(&e) != 0, cases[i].conflict) << i;
    }
    // Conflicts are numbered from 1 and other entries take no number: indexes 1 and 3 conflict, so
    // they are the first and the second.
    EXPECT_EQ(resolveconflicts_getnthconflict(&es.coll, 1), &es.entries[1]);
    EXPECT_EQ(resolveconflicts_getnthconflict(&es.coll, 2), &es.entries[3]);
    EXPECT_EQ(resolveconflicts_getnthconflict(&es.coll, 3), nullptr);
    // Number 0, a number past the last conflict, a null collective and an empty one all give null.
    EXPECT_EQ(resolveconflicts_getnthconflict(&es.coll, 0), nullptr);
    EXPECT_EQ(resolveconflicts_getnthconflict(nullptr, 1), nullptr);
    Entries none(0);
    EXPECT_EQ(resolveconflicts_getnthconflict(&none.coll, 1), nullptr);
}

TEST(ConflictRows, InformationTextsGiveTheSizeInItsUnit)
{
    // The sizes sit on both sides of each change of unit, and the division drops the remainder:
    // 1048575 / 1024 is just under 1024 and reads 1023 KB, one byte more reads 1 MB.
    const struct {
        t_fourcc type;
        long size;
        const char *tail;
    } cases[] = {
        {k_text, 0, " - 0 bytes"},          {k_text, 1023, " - 1023 bytes"},
        {k_text, 1024, " - 1 KB"},          {k_text, 1048575, " - 1023 KB"},
        {k_text, 1048576, " - 1 MB"},       {k_text, 5 * 1048576 + 3, " - 5 MB"},
    };
    // The value is above the largest signed 32-bit number, hence the unsigned suffix and type.
    const uint32_t date = 3786825600u; // 2023 in seconds since 1904
    for (const auto &c : cases) {
        const std::string s = resolveconflicts_infostr(c.type, date, c.size);
        EXPECT_TRUE(endsWith(s, c.tail)) << c.size << ": " << s;
        EXPECT_GT(s.size(), std::strlen(c.tail)) << "the date comes first: " << s;
    }
    // A bundle's text has the date alone: the 4096 passed in must leave no " - " behind.
    const std::string bundle = resolveconflicts_infostr(k_bundle, date, 4096);
    EXPECT_EQ(bundle.find(" - "), std::string::npos) << bundle;
    EXPECT_FALSE(bundle.empty());
}

TEST(ConflictRows, ActionCellsMenusAndValues)
{
    const struct {
        long action;
        const char *text;
        long value;
        bool undecided;
    } cases[] = {
        {XPCENTRY_MERGE_UNDECIDED, "Choose...", 0, true},
        {XPCENTRY_MERGE_NOTHING, "Choose...", 0, true},
        {XPCENTRY_MERGE_USECOLLECTIVE, "\xE2\x86\x90 Use Device Version", 1, false},
        {XPCENTRY_MERGE_USEDISK, "Use Disk Version \xE2\x86\x92", 2, false},
    };
    // Undecided and nothing share a text and the value 0, so neither can be told from the other by
    // what the cell shows.
    for (const auto &c : cases) {
        EXPECT_EQ(resolveconflicts_actiontext(c.action), c.text) << c.action;
        EXPECT_EQ(resolveconflicts_actionvalue(c.action), c.value) << c.action;
        EXPECT_EQ(resolveconflicts_actionundecided(c.action), c.undecided) << c.action;
    }
    // The way back from menu value to action: 0 gives undecided, never nothing, and values outside
    // the menu, such as 3 and -1, give undecided too.
    const long items[][2] = {{0, XPCENTRY_MERGE_UNDECIDED}, {1, XPCENTRY_MERGE_USECOLLECTIVE},
                             {2, XPCENTRY_MERGE_USEDISK}, {3, XPCENTRY_MERGE_UNDECIDED},
                             {-1, XPCENTRY_MERGE_UNDECIDED}};
    for (const auto &i : items)
        EXPECT_EQ(resolveconflicts_itemaction(i[0]), i[1]) << i[0];

    // A copy is called newer only when its date is strictly greater, so with 1000 on both sides
    // both are labelled older.
    const struct {
        uint32_t date, diskdate;
        const char *device, *disk;
    } menus[] = {
        {2000, 1000, "\xE2\x86\x90 Use (Newer) Device Version", "Use (Older) Disk Version \xE2\x86\x92"},
        {1000, 2000, "\xE2\x86\x90 Use (Older) Device Version", "Use (Newer) Disk Version \xE2\x86\x92"},
        {1000, 1000, "\xE2\x86\x90 Use (Older) Device Version", "Use (Older) Disk Version \xE2\x86\x92"},
    };
    Entries es(1);
    for (const auto &m : menus) {
        es.entries[0].e_moddate = m.date;
        es.entries[0].e_diskmoddate = m.diskdate;
        std::string texts[3];
        // The slots of texts follow the menu values checked above: 0 no action, 1 the device's
        // copy, 2 the disk's.
        resolveconflicts_menuitems(&es.entries[0], texts);
        EXPECT_EQ(texts[0], "No Action");
        EXPECT_EQ(texts[1], m.device) << m.date;
        EXPECT_EQ(texts[2], m.disk) << m.date;
    }
}

TEST(ConflictRows, ListLinesNameTheFileAndBothCopies)
{
    Entries es(1);
    t_xpcentry &e = es.entries[0];
    e.e_filename = gensym("a.txt");
    e.e_moddate = 3786825600u;
    e.e_size = 2048;
    e.e_diskmoddate = 3786825600u + 86400;
    e.e_disksize = 10;
    const std::string line = resolveconflicts_listline(3, &e);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(line.rfind("conflict 3: a.txt: device (", 0), 0u) << line;
    // 2048 bytes read as 2 KB and end the device's part; the dates inside the brackets are left
    // unchecked.
    EXPECT_NE(line.find(" - 2 KB), disk ("), std::string::npos) << line;
    EXPECT_TRUE(endsWith(line, " - 10 bytes)")) << line;
}

} // namespace
