// Recent object collections: the insertion rules of a list (first, moved, bounded), the coalesced save into
// the simple preferences, the round trip through them, separate namespaces, and saved entries of the wrong
// shape that are skipped without losing the good ones. Each test has its own preferences folder.
#include <gtest/gtest.h>

#include "app/prefs/objectcollection.h"
#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"
#include "prefs_helper.h"

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

Names list(const char *ns, const char *listname = "recent", const char *kind = "newobj")
{
    long argc = 0;
    atom *argv = nullptr;
    objectcollection_getlist(gensym(ns), gensym(kind), gensym(listname), &argc, &argv);
    Names out;
    for (long i = 0; i < argc; i++)
        out.push_back(atom_getsym(argv + i)->s_name);
    return out;
}

void add_text(const char *ns, const char *name, const char *listname = "recent")
{
    objectcollection_addtext(gensym(ns), csym_newobj, gensym(listname), gensym(name));
}

Names numbered(int from, int to)   // "n<to>" first, down to "n<from>"
{
    Names out;
    for (int i = to; i >= from; i--)
        out.push_back("n" + std::to_string(i));
    return out;
}

class ObjectCollection : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        objectcollection_reset_for_tests();
        simpleprefs_init();
    }
    void TearDown() override
    {
        objectcollection_reset_for_tests();
        PrefsTest::TearDown();
    }
    bool saved() { return dictionary_hasentry(simpleprefs_dictionary(), psym_objectcollection) != 0; }
    void forgetSaved() { dictionary_deleteentry(simpleprefs_dictionary(), psym_objectcollection); }
    // A new run: the collections go and come back from the simple preferences.
    void restart()
    {
        run_queue();
        objectcollection_reset_for_tests();
        objectcollection_initclass();
    }
};

TEST_F(ObjectCollection, InsertionRules)
{
    struct Case {
        const char *what;
        int before;          // names n1..n<before> added first (n<before> ends up first)
        const char *added;
        Names expected;
        bool changed;
    };
    Names movedTenth = numbered(1, 20);
    movedTenth.erase(movedTenth.begin() + 10);   // "n10" leaves its place ...
    movedTenth.insert(movedTenth.begin(), "n10"); // ... and goes first
    Names droppedOldest = numbered(2, 20);
    droppedOldest.insert(droppedOldest.begin(), "new");
    const Case cases[] = {
        {"a first name makes the list", 0, "metro", {"metro"}, true},
        {"the name already first changes nothing", 3, "n3", numbered(1, 3), false},
        {"an earlier name moves to the front", 3, "n1", {"n1", "n3", "n2"}, true},
        {"the empty name is never inserted", 2, "", numbered(1, 2), false},
        {"a full list drops its oldest", 20, "new", droppedOldest, true},
        {"a full list moves a name it holds", 20, "n10", movedTenth, true},
    };
    for (const Case &c : cases) {
        objectcollection_reset_for_tests();
        t_objectcollection *col = objectcollection_lookup(gensym("box"), csym_newobj);
        ASSERT_NE(col, nullptr);
        for (int i = 1; i <= c.before; i++)
            objectcollection_insert_limited(col, psym_recent, gensym(("n" + std::to_string(i)).c_str()));
        EXPECT_EQ(objectcollection_insert_limited(col, psym_recent, gensym(c.added)) != 0, c.changed) << c.what;
        EXPECT_EQ(list("box"), c.expected) << c.what;
    }
}

TEST_F(ObjectCollection, RecentKeepsTwentyOtherListsTheirOwnBound)
{
    for (int i = 1; i <= OBJECTCOLLECTION_LIST_MAX + 5; i++) {
        add_text("box", ("n" + std::to_string(i)).c_str());
        add_text("box", ("n" + std::to_string(i)).c_str(), "favorite");
    }
    EXPECT_EQ(list("box"), numbered(OBJECTCOLLECTION_LIST_MAX - 14, OBJECTCOLLECTION_LIST_MAX + 5));
    EXPECT_EQ(list("box", "favorite"), numbered(6, OBJECTCOLLECTION_LIST_MAX + 5));
}

TEST_F(ObjectCollection, SavesOnceAfterAChangeAndNotAfterARepeat)
{
    add_text("box", "metro");
    add_text("box", "line");
    EXPECT_FALSE(saved());   // the save waits for the main queue
    run_queue();
    ASSERT_TRUE(saved());
    forgetSaved();
    add_text("box", "line");   // already first: no change, no save
    run_queue();
    EXPECT_FALSE(saved());
}

TEST_F(ObjectCollection, ListsComeBackInOrderAfterARestartAndNamespacesStaySeparate)
{
    for (const char *n : {"metro", "line", "toggle", "metro"})
        add_text("box", n);
    add_text("domain", "osc");
    add_text("box", "print", "favorite");
    restart();
    EXPECT_EQ(list("box"), (Names{"metro", "toggle", "line"}));
    EXPECT_EQ(list("box", "favorite"), (Names{"print"}));
    EXPECT_EQ(list("domain"), (Names{"osc"}));
    EXPECT_EQ(list("other"), Names{});
}

TEST_F(ObjectCollection, SavedEntriesOfTheWrongShapeAreSkipped)
{
    // A hand-edited preferences entry: a key without "|", a list of numbers, repeats and empty names, a
    // "recent" list longer than its bound. The usable names survive in order; the rest is refused.
    std::string many;
    for (int i = 1; i <= 25; i++)
        many += std::string(i > 1 ? "," : "") + "\"m" + std::to_string(i) + "\"";
    const std::string json = "{\"nobar\":{\"recent\":[\"x\"]},"
                             "\"box|newobj\":{\"recent\":[\"a\",1,\"\",\"b\",\"a\"],\"favorite\":[" + many + "]},"
                             "\"long|newobj\":{\"recent\":[" + many + "]},"
                             "\"flat|newobj\":7}";
    t_jsonreader *r = jsonreader_new();
    atom a;
    ASSERT_EQ(jsonreader_parse(r, json.c_str(), &a), 0);
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&a));
    objectcollection_restorefrom(d);
    object_free(d);
    object_free(r);
    EXPECT_EQ(list("box"), (Names{"a", "b"}));
    EXPECT_EQ(list("box", "favorite").size(), 25u);
    Names first20;
    for (int i = 1; i <= 20; i++)
        first20.push_back("m" + std::to_string(i));
    EXPECT_EQ(list("long"), first20);
    EXPECT_EQ(list("flat"), Names{});
}

} // namespace
