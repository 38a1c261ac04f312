// The user's search-path slots between runs: a slot given a folder, a name and flags is written to the
// preferences folder at the next queue run and comes back, folder searched, after the slots are emptied and
// the file read again (a restart); a damaged entry of the file is refused by its key and the reason, the
// other entries come back, and the damaged one is written back as it was unless its slot was given something
// new; a file that is no dictionary is set aside, not written over; a folder missing today keeps its slot.
#include "app/prefs/prefs_helper.h"
#include "postcapture.h"

#include <filesystem>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "files/files.h"
#include "files/search/pathslot.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

namespace fs = std::filesystem;

namespace {

symbol *none() { return gensym("<none>"); }

class SearchPathsTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        searchpaths_reset_for_tests();
        clear();
        here_ = fs::canonical(fs::path(config_)).string() + "/folders";
        fs::create_directories(here_ + "/A/sub");
        fs::create_directories(here_ + "/B");
        fs::create_directories(here_ + "/C");
        searchpaths_restore();   // no file yet: takes the slots' changes from now on
        run_queue();
    }
    void TearDown() override
    {
        clear();
        searchpaths_reset_for_tests();
        PrefsTest::TearDown();
    }
    /* A restart as the slots see it: every user slot emptied and its folder gone from the search path. */
    void clear()
    {
        searchpaths_reset_for_tests();   // nothing written for the emptying
        for (long s = 40; s >= PATHSLOT_FIRSTUSERSLOT; --s) {
            symbol *p = none();
            path_getprefstring(1, s, &p);
            if (p && p != none())
                path_removenamed(p->s_name);
            path_setprefstring(1, s, none(), 0, none());
        }
        searchpaths_reset_for_tests();
    }
    std::string dir(const char *name) const { return here_ + "/" + name; }
    struct Slot {
        std::string path, name;
        long flags;
        bool operator==(const Slot &o) const { return path == o.path && name == o.name && flags == o.flags; }
        friend void PrintTo(const Slot &s, std::ostream *o) { *o << "{" << s.path << ", " << s.name << ", " << s.flags << "}"; }
    };
    static Slot slot(long n)
    {
        symbol *p = none(), *l = none();
        long f = -1;
        path_getprefstring(1, n, &p);
        path_getpreflabel(0, n, &l);
        path_getprefflags(0, n, &f);
        char native[MAX_PATH_CHARS] = "<none>";
        if (p != none())
            path_nameconform(p->s_name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
        return {native, l->s_name, f};
    }
    /* The search list's folders under the test's folders, relative to them. */
    std::vector<std::string> searched() const
    {
        std::vector<std::string> out;
        char full[MAX_PATH_CHARS];
        for (t_pathlink *n = *path_searchlist(); n; n = n->l_next)
            if (path_toabsolutesystempath(n->l_path, "", full) == 0) {
                std::string s = full;
                while (s.size() > 1 && s.back() == '/')
                    s.pop_back();
                if (s.compare(0, here_.size() + 1, here_ + "/") == 0)
                    out.push_back(s.substr(here_.size() + 1));
            }
        return out;
    }
    /* Reads the file as the next start does. */
    void restart()
    {
        clear();
        ASSERT_TRUE(searched().empty());
        searchpaths_restore();
    }
    std::string here_;
};

std::string json(t_dictionary *d)
{
    t_handle h = nullptr;
    if (dictionary_serializeblob(d, &h) != 0 || !h)
        return "!";
    std::string s = *h;
    sysmem_freehandle(h);
    return s;
}

TEST_F(SearchPathsTest, SlotsAddedNamedAndTickedAreWrittenOnceAtTheNextQueueRunAndComeBackAfterARestart)
{
    const long first = PATHSLOT_FIRSTUSERSLOT;
    ASSERT_EQ(pathslot_addslot(nullptr, first, gensym(dir("A").c_str()), PATHSLOT_RECURSIVE, gensym("mine"), 0), 0);
    ASSERT_EQ(pathslot_addslot(nullptr, first + 1, gensym(dir("B").c_str()), PATHSLOT_RECURSIVE, nullptr, 0), 0);
    ASSERT_EQ(pathslot_setflags(nullptr, first + 1, 0), 0);
    // a slot before the last whose path was removed keeps its place by its name
    ASSERT_EQ(pathslot_addslot(nullptr, first + 2, nullptr, 0, gensym("gone"), 0), 0);
    ASSERT_EQ(pathslot_addslot(nullptr, first + 3, gensym(dir("C").c_str()), 0, gensym("sea"), 0), 0);
    EXPECT_FALSE(exists(SEARCHPATHS_FILENAME)) << "written at the queue run, not at each change";
    run_queue();
    ASSERT_TRUE(exists(SEARCHPATHS_FILENAME));
    const std::string written = read(SEARCHPATHS_FILENAME);
    EXPECT_EQ(written.find("\"1\""), std::string::npos) << "the system's own slots are not the user's";

    restart();
    EXPECT_EQ(slot(first), (Slot{dir("A"), "mine", PATHSLOT_RECURSIVE}));
    EXPECT_EQ(slot(first + 1), (Slot{dir("B"), "userpath_6", 0}));
    EXPECT_EQ(slot(first + 2), (Slot{"<none>", "gone", 0}));
    EXPECT_EQ(slot(first + 3), (Slot{dir("C"), "sea", 0}));
    EXPECT_EQ(searched(), (std::vector<std::string>{"A", "A/sub", "B", "C"}));
    run_queue();
    EXPECT_EQ(read(SEARCHPATHS_FILENAME), written) << "reading writes nothing new";

    // A change after the restart is kept too; at quit a change still waiting is written at once.
    ASSERT_EQ(pathslot_setname(nullptr, first, gensym("renamed")), 0);
    searchpaths_save();
    restart();
    EXPECT_EQ(slot(first).name, "renamed");
}

TEST_F(SearchPathsTest, ADamagedEntryIsRefusedByItsKeyTheOthersComeBackAndItIsWrittenBackAsItWas)
{
    struct Case {
        std::string key, value, why;   // why: a word of the refusal
    };
    const std::string ok = "{\"path\": \"" + dir("B") + "\", \"name\": \"bee\", \"flags\": 1}";
    const Case cases[] = {
        {"abc", ok, "slot number"},
        {"3", ok, "slot number"},        // a system slot
        {"07", ok, "slot number"},       // not the plain decimal form
        {"40000", ok, "slot number"},
        {"8", "\"just text\"", "dictionary"},
        {"9", "{\"name\": \"x\"}", "path"},
        {"10", "{\"path\": 12}", "path"},
        {"11", "{\"path\": \"relative/folder\"}", "absolute"},
        {"12", "{\"path\": \"" + dir("A") + "/../B\"}", "absolute"},
        {"13", "{\"path\": \"" + dir("B") + "\", \"flags\": 2}", "flags"},
        {"14", "{\"path\": \"" + dir("B") + "\", \"flags\": 1.5}", "flags"},
        {"15", "{\"path\": \"" + dir("B") + "\", \"name\": [1, 2]}", "name"},
        {"16", "{\"path\": \"<none>\"}", "neither"},
    };
    std::string text = "{\"searchpaths\": {\"5\": {\"path\": \"" + dir("A") + "\", \"name\": \"good\", \"flags\": 0}";
    for (const Case &c : cases)
        text += ", \"" + c.key + "\": " + c.value;
    text += ", \"20\": {\"path\": \"" + dir("C") + "\", \"name\": \"also good\", \"flags\": 257}}}";
    write(SEARCHPATHS_FILENAME, text);
    clear();
    PostCapture cap;
    searchpaths_restore();
    const std::string posted = cap.text();
    for (const Case &c : cases) {
        const size_t at = posted.find("entry \"" + c.key + "\" refused");
        ASSERT_NE(at, std::string::npos) << c.key << " in " << posted;
        const std::string line = posted.substr(at, posted.find('\n', at) - at);
        EXPECT_NE(line.find(c.why), std::string::npos) << line;
    }
    EXPECT_EQ(slot(5), (Slot{dir("A"), "good", 0}));
    EXPECT_EQ(slot(20), (Slot{dir("C"), "also good", 257}));
    for (long s : {8, 9, 10, 11, 12, 13, 14, 15, 16})
        EXPECT_EQ(slot(s), (Slot{"<none>", "<none>", 0})) << s;
    EXPECT_EQ(searched(), (std::vector<std::string>{"A", "C"}));

    // Slot 9 is given something new: its damaged entry goes; every other one is written back as it was.
    ASSERT_EQ(pathslot_addslot(nullptr, 9, gensym(dir("B").c_str()), 0, gensym("new"), 0), 0);
    run_queue();
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read(SEARCHPATHS_FILENAME, folder(), &d), 0);
    ASSERT_NE(d, nullptr);
    object *o = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("searchpaths"), &o), 0);
    auto *all = reinterpret_cast<t_dictionary *>(o);
    for (const Case &c : cases) {
        symbol *k[2] = {gensym(c.key.c_str()), nullptr};
        // Slot 9's damaged entry gives way to what the slot holds now.
        const std::string value = c.key == "9" ? "{\"path\": \"" + dir("B") + "\", \"name\": \"new\", \"flags\": 0}" : c.value;
        t_dictionary *was = dictionary_fromjson(("{\"" + c.key + "\": " + value + "}").c_str());
        t_dictionary *now = dictionary_new();
        ASSERT_NE(was, nullptr) << c.value;
        dictionary_copyentries(all, now, k);
        EXPECT_EQ(json(now), json(was)) << c.key;
        object_free(was);
        object_free(now);
    }
    object_free(d);
    restart();
    EXPECT_EQ(slot(9), (Slot{dir("B"), "new", 0}));
}

TEST_F(SearchPathsTest, AFileThatHoldsNoSlotDictionaryIsSetAsideAndAFolderMissingTodayKeepsItsSlot)
{
    for (const std::string text : {"{\"searchpaths\": {\"5\": ", "{\"slots\": {}}", "{\"searchpaths\": \"5\"}", ""}) {
        fs::remove(folder_native() + "/" + SEARCHPATHS_FILENAME + ".bad");
        write(SEARCHPATHS_FILENAME, text);
        {
            PostCapture cap;
            restart();
            EXPECT_NE(cap.text().find(SEARCHPATHS_FILENAME), std::string::npos) << text << ": " << cap.text();
        }
        EXPECT_FALSE(exists(SEARCHPATHS_FILENAME)) << text;
        EXPECT_EQ(read(std::string(SEARCHPATHS_FILENAME) + ".bad"), text);
        EXPECT_EQ(slot(5), (Slot{"<none>", "<none>", 0})) << text;
    }

    const std::string gone = here_ + "/unmounted";
    write(SEARCHPATHS_FILENAME, "{\"searchpaths\": {\"5\": {\"path\": \"" + gone + "\", \"name\": \"disk\", \"flags\": 1}}}");
    {
        PostCapture cap;
        restart();
        EXPECT_NE(cap.text().find(gone), std::string::npos) << cap.text();
    }
    EXPECT_EQ(slot(5), (Slot{gone, "disk", 1}));
    EXPECT_TRUE(searched().empty());
    // Written back with its folder whatever else changes.
    ASSERT_EQ(pathslot_addslot(nullptr, 6, gensym(dir("B").c_str()), 0, nullptr, 0), 0);
    run_queue();
    restart();
    EXPECT_EQ(slot(5), (Slot{gone, "disk", 1}));
    EXPECT_EQ(slot(6), (Slot{dir("B"), "userpath_6", 0}));
}

TEST_F(SearchPathsTest, WhatAFileHoldsIsTheSameAfterARestart)
{
    // A refused entry keyed past the slot table's end is written back: the table answers a slot past its end
    // with its last one, which holds a folder here (the table has 40 slots).
    // A folder named in another form is searched as the name it is kept and written under names it, from the
    // first read on, not only after the restart that reads its written form.
    write(SEARCHPATHS_FILENAME, "{\"searchpaths\": {\"5\": {\"path\": \"" + dir("B") + ":\", \"flags\": 0}, "
                                "\"40\": {\"path\": \"" + dir("C") + "\", \"flags\": 0}, "
                                "\"300\": {\"name\": \"only a name\"}}}");
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE(run ? "after a restart" : "first read");
        PostCapture cap;
        restart();
        EXPECT_NE(cap.text().find("entry \"300\" refused"), std::string::npos) << cap.text();
        EXPECT_EQ(searched(), (std::vector<std::string>{"B", "C"}));
        EXPECT_EQ(slot(40).path, dir("C"));
        // A change of another slot: the file is written whole.
        ASSERT_EQ(pathslot_setname(nullptr, 40, gensym(run ? "sea" : "lake")), 0);
        searchpaths_save();
        const std::string text = read(SEARCHPATHS_FILENAME);
        EXPECT_NE(text.find(run ? "sea" : "lake"), std::string::npos) << text;
        EXPECT_NE(text.find("only a name"), std::string::npos) << text;
    }
}

} // namespace
