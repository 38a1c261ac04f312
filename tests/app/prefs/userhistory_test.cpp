// The typed-name history: most recent first with one entry per text, the file's round trip (order kept,
// dates renumbered n down to 1), case-sensitive substring search, the bound on a key's entries, and a
// damaged file that leaves the history empty. Each test has its own preferences folder.
#include <gtest/gtest.h>

#include "app/prefs/prefs.h"
#include "app/prefs/userhistory.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/symbol.h"
#include "prefs_helper.h"

#include <string>
#include <vector>

namespace {

// Drives the typed-name history through its add, search, save and reset calls and compares plain
// copies of what comes back. Entries go in through add_entry under the key "newobj"; search copies
// the returned array into Found values and texts cuts those down to names, so a test can compare a
// whole list in order. The history lives in memory shared by the whole process, so the fixture
// resets it on both sides of a test. What a test says about the file depends on restart, which
// saves and then forgets.
struct Found {
    std::string text, kind, other;
    long date;
};

// An empty text matches every entry, which is how the tests list a key. The strings are copied out
// before the array is freed, so the result outlives it; v starts null because a search that finds
// nothing may leave it unset.
std::vector<Found> search(const char *key, const char *text)
{
    long n = 0;
    t_historyentry *v = nullptr;
    userhistory_search(gensym(key), text, &n, &v);
    std::vector<Found> out;
    for (long i = 0; i < n; i++)
        out.push_back({v[i].h_text->s_name, v[i].h_kind->s_name, v[i].h_othertext->s_name, (long)v[i].h_date});
    if (v)
        sysmem_freeptr(v);
    return out;
}

std::vector<std::string> texts(const std::vector<Found> &f)
{
    std::vector<std::string> out;
    for (const auto &e : f)
        out.push_back(e.text);
    return out;
}

// Without an other text a null symbol is passed, not an empty one; such an entry still reads back
// with "" as its other text.
void add_entry(const char *text, const char *other = nullptr)
{
    userhistory_add(gensym("newobj"), gensym(text), gensym("object"), other ? gensym(other) : nullptr);
}

class UserHistory : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        userhistory_reset_for_tests();
    }
    void TearDown() override
    {
        userhistory_reset_for_tests();
        PrefsTest::TearDown();
    }
    // A new run: what is in memory goes, the file is read again at the next use.
    void restart()
    {
        // The save has to come first: the reset drops what is in memory, and entries not yet
        // written would be lost with it.
        userhistory_save();
        userhistory_reset_for_tests();
    }
};

TEST_F(UserHistory, RetypedNamesMoveToTheFrontWithANewDate)
{
    add_entry("metro");
    add_entry("metro");
    add_entry("metro");
    add_entry("line");
    // Four adds make two entries, because the repeated "metro" replaces its earlier self instead
    // of standing three times.
    const auto all = search("newobj", "");
    ASSERT_EQ(texts(all), (std::vector<std::string>{"line", "metro"}));
    EXPECT_GT(all[0].date, all[1].date);
    add_entry("metro");
    EXPECT_EQ(texts(search("newobj", "")), (std::vector<std::string>{"metro", "line"}));
}

TEST_F(UserHistory, SearchIsACaseSensitiveSubstringMatchInListOrder)
{
    add_entry("metronome");
    add_entry("gnome");
    add_entry("nomad");
    // "gnome" was added after "metronome" and so comes first; "nomad" has no "ome" in it.
    EXPECT_EQ(texts(search("newobj", "ome")), (std::vector<std::string>{"gnome", "metronome"}));
    EXPECT_TRUE(search("newobj", "Ome").empty());
    EXPECT_EQ(texts(search("newobj", "nom")), (std::vector<std::string>{"nomad", "gnome", "metronome"}));
}

TEST_F(UserHistory, AKeyNeverUsedWritesNothing)
{
    add_entry("metro");
    long n = 0;
    // The fixture's own address serves as a marker that no allocated result could equal, so even a
    // null written to v would show.
    t_historyentry *v = reinterpret_cast<t_historyentry *>(this);   // must stay untouched
    userhistory_search(gensym("message"), "", &n, &v);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(v, reinterpret_cast<t_historyentry *>(this));
}

TEST_F(UserHistory, ARestartKeepsTheOrderAndRenumbersTheDates)
{
    // Six adds with "b" given twice leave five entries: the second "b" moves in front of "c", and
    // "e" ends up first.
    for (const char *t : {"a", "b", "c", "b", "d"})
        add_entry(t);
    add_entry("e", "second");
    restart();
    const auto back = search("newobj", "");
    ASSERT_EQ(texts(back), (std::vector<std::string>{"e", "d", "b", "c", "a"}));
    // With five entries the dates run 5, 4, 3, 2, 1 from the front.
    for (size_t i = 0; i < back.size(); i++)
        EXPECT_EQ(back[i].date, (long)(back.size() - i)) << back[i].text;
    EXPECT_EQ(back[0].other, "second");
    EXPECT_EQ(back[1].other, "");
    EXPECT_EQ(back[1].kind, "object");
    const std::string file = read("userhistory.plixpref");
    // The first and last occurrence coincide when the word stands in the file once.
    EXPECT_EQ(file.find("othertext"), file.rfind("othertext")) << "only the entry that has one saves it";
    add_entry("f");
    // Numbering goes on from the highest date read back: 5 is followed by 6.
    EXPECT_EQ(search("newobj", "f").at(0).date, 6);
}

TEST_F(UserHistory, AKeyKeepsAtMostTheBoundDroppingTheOldest)
{
    // The names run from name0 to name(bound + 19), so the twenty oldest, name0 to name19, have to
    // go.
    for (int i = 0; i < USERHISTORY_MAXENTRIES + 20; i++)
        add_entry(("name" + std::to_string(i)).c_str());
    const auto all = search("newobj", "");
    ASSERT_EQ((long)all.size(), (long)USERHISTORY_MAXENTRIES);
    EXPECT_EQ(all.front().text, "name" + std::to_string(USERHISTORY_MAXENTRIES + 19));
    EXPECT_EQ(all.back().text, "name20");
    // The search also matches longer names such as name10 or name100, so the loop looks for the
    // exact text name19.
    for (const auto &e : search("newobj", "name1"))
        EXPECT_NE(e.text, "name19") << "the oldest entries went";
    restart();
    EXPECT_EQ((long)search("newobj", "").size(), (long)USERHISTORY_MAXENTRIES);
}

TEST_F(UserHistory, ADamagedFileLeavesTheHistoryEmptyAndIsReplacedAtTheNextSave)
{
    folder();
    // The text breaks off where a value should follow, so it cannot be parsed as JSON.
    write("userhistory.plixpref", "{ \"newobj\" : [ { \"text\" : ");
    EXPECT_TRUE(search("newobj", "").empty());
    add_entry("metro");
    // Had the damaged text stayed on disk, the read after this restart would again give an empty
    // list.
    restart();
    EXPECT_EQ(texts(search("newobj", "")), (std::vector<std::string>{"metro"}));
}

TEST_F(UserHistory, EntriesWithoutATextAreSkippedAndWithoutAKindAreObjects)
{
    folder();
    // The first entry has no text and is dropped; the second has no kind and gets "object".
    write("userhistory.plixpref",
          "{ \"newobj\" : [ { \"kind\" : \"object\", \"date\" : 9 }, { \"date\" : 4, \"text\" : \"line\" } ] }");
    const auto back = search("newobj", "");
    ASSERT_EQ(texts(back), (std::vector<std::string>{"line"}));
    EXPECT_EQ(back[0].kind, "object");
}

TEST_F(UserHistory, AFileLongerThanTheBoundReadsBackItsMostRecentEntriesOnly)
{
    // Every entry in this file carries the date 1, so the order can come from the position alone.
    const int n = USERHISTORY_MAXENTRIES + 20;
    std::string json = "{ \"newobj\" : [";
    for (int i = 0; i < n; i++)
        json += std::string(i ? "," : "") + "{ \"kind\" : \"object\", \"date\" : 1, \"text\" : \"t" +
                std::to_string(i) + "\" }";
    json += "] }";
    folder();
    write("userhistory.plixpref", json.c_str());
    const auto back = search("newobj", "");
    ASSERT_EQ((long)back.size(), (long)USERHISTORY_MAXENTRIES);
    EXPECT_EQ(back.front().text, "t0");
    // The first date counts all entries of the file, the twenty beyond the bound included, not
    // just those kept.
    EXPECT_EQ(back.front().date, n);
    EXPECT_EQ(back.back().text, "t" + std::to_string(USERHISTORY_MAXENTRIES - 1));
    // The list is already full, so this add pushes out its last entry, t(bound - 1), and t(bound -
    // 2) becomes the last.
    add_entry("fresh");
    const auto after = search("newobj", "");
    ASSERT_EQ((long)after.size(), (long)USERHISTORY_MAXENTRIES);
    EXPECT_EQ(after.front().text, "fresh");
    EXPECT_EQ(after.front().date, n + 1) << "later than every entry of the file";
    EXPECT_EQ(after.back().text, "t" + std::to_string(USERHISTORY_MAXENTRIES - 2)) << "the oldest went";
}

} // namespace
