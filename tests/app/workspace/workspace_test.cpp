// The workspace store: stored dictionaries come back as they were stored and stay the store's, removal and
// replacement free them, quit notices keep only the newest snapshot, restore nesting counts up and down, and
// the clients' entries go to the file the next start takes back.
#include <gtest/gtest.h>

#include "app/workspace/workspace.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/symbols/atom.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

// Exercises the global workspace store through its data, quit, restore and client calls. A
// dictionary accepted by plixworkspace_adddata belongs to the store, while a refused one stays
// with the caller; dict_with makes such dictionaries, and changes in dictionary_instancecount show
// who freed what. The fixture works on the one global store, so it empties the data and drops any
// snapshot around a test. The client tests use a small class that answers the store's request for
// data, with the file redirected to a temporary folder. The last test frees the store itself and
// fetches a new one.
t_dictionary *dict_with(long v)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("x"), v);
    return d;
}

class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ws = plixworkspace_getglobal();
        ASSERT_NE(ws, nullptr);
        // The store outlives a single test, so whatever an earlier one left is cleared before
        // counts are taken.
        dictionary_clear(ws->w_data);
    }
    void TearDown() override
    {
        // Cancelling the quit frees a snapshot the test may have left; clearing the data would
        // not, because a snapshot holds its own copies.
        plixworkspace_notifyquitcancelled(ws);
        dictionary_clear(ws->w_data);
    }
    t_plixworkspace *ws = nullptr;
};

TEST_F(WorkspaceTest, OneGlobalInstance)
{
    EXPECT_EQ(plixworkspace_getglobal(), ws);
    EXPECT_EQ(object_classname(ws)->s_name, std::string("plixworkspace"));
    // The class cannot be made by a typed message.
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("plixworkspace"), 0, nullptr), nullptr);
}

TEST_F(WorkspaceTest, StoredDictionaryComesBackAndRemovalForgetsIt)
{
    t_dictionary *d = dict_with(7);
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("mypatch"), d), 0);
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("mypatch"), &got), 0);
    EXPECT_EQ(got, d);
    // Names are stored under a prefix: "mypatch" becomes "plixworkspacedata-mypatch" in w_data.
    EXPECT_TRUE(dictionary_hasentry(ws->w_data, gensym("plixworkspacedata-mypatch")));

    const long before = dictionary_instancecount();
    EXPECT_EQ(plixworkspace_removedata(ws, gensym("mypatch")), 0);
    EXPECT_EQ(dictionary_instancecount(), before - 1); // the store owned it
    // The dictionary is gone by now; its old address merely gives got a non-null value, so the
    // next call is seen to reset it to null.
    got = d;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("mypatch"), &got), -1);
    EXPECT_EQ(got, nullptr);
}

TEST_F(WorkspaceTest, NamesKeepTheirOwnDictionaries)
{
    t_dictionary *a = dict_with(1);
    t_dictionary *b = dict_with(2);
    // Names far longer than any fixed key buffer, differing only at the end.
    std::string longname(300, 'p');
    // The two names are 301 characters long and differ in the last one. Were the key cut short,
    // both would share it, and storing b would free a.
    ASSERT_EQ(plixworkspace_adddata(ws, gensym((longname + "A").c_str()), a), 0);
    ASSERT_EQ(plixworkspace_adddata(ws, gensym((longname + "B").c_str()), b), 0);
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym((longname + "A").c_str()), &got), 0);
    EXPECT_EQ(got, a);
    EXPECT_EQ(plixworkspace_getdata(ws, gensym((longname + "B").c_str()), &got), 0);
    EXPECT_EQ(got, b);
}

TEST_F(WorkspaceTest, ReplacingFreesTheOldDictionaryButStoringTheSameOneAgainKeepsIt)
{
    t_dictionary *a = dict_with(1);
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("w"), a), 0);
    // Taken with a already in the store, so it is the level that both kinds of replacement below
    // have to return to.
    const long count = dictionary_instancecount();
    // The same dictionary again: it must stay alive and readable.
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("w"), a), 0);
    // Freeing the old entry without comparing pointers would destroy the very dictionary being
    // stored; the read of "x" below checks that its content survived.
    EXPECT_EQ(dictionary_instancecount(), count);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(a, gensym("x"), &v), 0);
    EXPECT_EQ(v, 1);

    t_dictionary *b = dict_with(2);
    // Making b raised the count by one, and replacing a brings it back down by one.
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("w"), b), 0);
    EXPECT_EQ(dictionary_instancecount(), count); // b came in, a went out
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("w"), &got), 0);
    EXPECT_EQ(got, b);
}

TEST_F(WorkspaceTest, BadArgumentsAreRefused)
{
    // got starts out non-null so that the reset to null on failure can be seen, while keep holds
    // the pointer that is freed at the end.
    t_dictionary *got = dict_with(0);
    t_dictionary *keep = got;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("absent"), nullptr), -1);
    // Even with a null store the output is set to null, so a caller never goes on with a stale
    // pointer.
    EXPECT_EQ(plixworkspace_getdata(nullptr, gensym("absent"), &got), -1);
    EXPECT_EQ(got, nullptr);
    // Both refusals leave keep with the test, which is why it can be freed once at the end.
    EXPECT_EQ(plixworkspace_adddata(ws, nullptr, keep), -1);
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("n"), nullptr), -1);
    // Not a dictionary: refused, and the caller keeps its object.
    object *notdict = (object *)atomarray_new(0, nullptr);
    ASSERT_NE(notdict, nullptr);
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("n"), (t_dictionary *)notdict), -1);
    object_free(notdict);
    EXPECT_EQ(plixworkspace_removedata(ws, gensym("never")), -1);
    object_free(keep);
}

TEST_F(WorkspaceTest, TwoMightQuitNoticesKeepOnlyTheNewerSnapshot)
{
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("one"), dict_with(1)), 0);
    plixworkspace_notifymightquit(ws);
    EXPECT_EQ(ws->w_mightquit, 1);
    ASSERT_NE(ws->w_snapshot, nullptr);
    // At this point the count already includes the first snapshot and its copy of "one".
    const long count = dictionary_instancecount();

    ASSERT_EQ(plixworkspace_adddata(ws, gensym("two"), dict_with(2)), 0);
    plixworkspace_notifymightquit(ws);
    ASSERT_NE(ws->w_snapshot, nullptr);
    // The newer snapshot has both names; the older one (and its copy of "one") is gone.
    EXPECT_EQ(dictionary_getentrycount(ws->w_snapshot), 2);
    // Traced: "two" adds one, the old snapshot and its single copy take two away, and the new
    // snapshot with two copies brings three, which makes a net gain of two.
    EXPECT_EQ(dictionary_instancecount(), count + 1 /* "two" */ + 2 /* new snapshot and its copies */ - 1);

    // A deep copy: changing stored data leaves the snapshot as it was.
    plixworkspace_removedata(ws, gensym("one"));
    EXPECT_TRUE(dictionary_hasentry(ws->w_snapshot, gensym("plixworkspacedata-one")));
}

TEST_F(WorkspaceTest, WillQuitAndCancelDropTheSnapshot)
{
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("one"), dict_with(1)), 0);
    // The first pass ends in a quit, the second in a cancel. The stored "one" stays through both,
    // so each pass must come back to its own starting count.
    for (int cancel = 0; cancel < 2; cancel++) {
        const long count = dictionary_instancecount();
        plixworkspace_notifymightquit(ws);
        EXPECT_GT(dictionary_instancecount(), count);
        if (cancel)
            plixworkspace_notifyquitcancelled(ws);
        else
            plixworkspace_notifywillquit(ws);
        EXPECT_EQ(ws->w_mightquit, 0);
        EXPECT_EQ(ws->w_snapshot, nullptr);
        EXPECT_EQ(dictionary_instancecount(), count);
    }
    // With no snapshot left there is nothing to write, and the call answers -1.
    EXPECT_EQ(plixworkspace_writetodisk(ws), -1);
}

TEST_F(WorkspaceTest, RestoreNestingCountsUpAndDown)
{
    // The odd starting value shows that the flag is really written, not just left alone.
    char flag = 5;
    EXPECT_EQ(plixworkspace_inside_restore(ws, &flag), 0);
    EXPECT_EQ(flag, 0);
    plixworkspace_set_inside_restore(ws, 1);
    // Any non-zero value opens one level: 7 counts the same as 1, and two ends bring the nesting
    // back to zero. The query answers 1 or 0, not the depth.
    plixworkspace_set_inside_restore(ws, 7);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, &flag), 0);
    EXPECT_EQ(flag, 0);
    // An extra end of a restore does not hide the next one.
    plixworkspace_set_inside_restore(ws, 0);
    // If the extra end had taken the count to -1, this start would bring it to 0 and the query
    // would deny a running restore.
    plixworkspace_set_inside_restore(ws, 1);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 0);
}

namespace {

/* A client that answers "getplixworkspacedata" with {"filepath": its name}, or nothing for an empty name. */
struct wsclient {
    // The object header has to come first, since the client is passed around as a plain object
    // pointer.
    object ob;
    // Borrowed, not copied: the string must outlive the client, which the literals used here do.
    // It must not be null, because its first character is read.
    const char *name;
};

void wsclient_getdata(wsclient *x, t_dictionary *d)
{
    if (x->name[0])
        dictionary_appendsym(d, gensym("filepath"), gensym(x->name));
}

wsclient *wsclient_new(const char *name)
{
    // The class is made at the first call and shared by the later ones, so its name is registered
    // once.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("wstestclient", nullptr, nullptr, (long)sizeof(wsclient), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(wsclient_getdata), "getplixworkspacedata", A_CANT, 0);
    }
    auto *x = static_cast<wsclient *>(object_alloc(c));
    x->name = name;
    return x;
}

// Lists the file paths in the "clients" array of a dictionary taken back from disk. A null
// dictionary or a missing array gives an empty list, and an entry without a path shows as "?" so
// that it still counts.
std::vector<std::string> paths_in(t_dictionary *d)
{
    std::vector<std::string> out;
    object *arr = nullptr;
    if (!d || dictionary_getatomarray(d, gensym("clients"), &arr) != 0)
        return out;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        symbol *s = nullptr;
        dictionary_getsym((t_dictionary *)atom_getobj(av + i), gensym("filepath"), &s);
        out.push_back(s ? s->s_name : "?");
    }
    return out;
}

} // namespace

TEST_F(WorkspaceTest, ClientsAreRecordedOnceAndTheirEntriesKeptOnDiskUntilTakenBack)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    const fs::path home = fs::temp_directory_path() / ("plix-ws-" + std::to_string(::getpid()));
    fs::create_directories(home);
    const char *oldhome = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the string that getenv returned; afterwards
    // oldhome only tells whether the variable was set.
    const std::string kept = oldhome ? oldhome : "";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    const fs::path file = home / "Norvane" / "Plix" / "workspace.json";

    wsclient *a = wsclient_new("/a.plixpat"), *b = wsclient_new("/b.plixpat"), *silent = wsclient_new("");
    // Without the application's say-so nothing is written.
    EXPECT_EQ(plixworkspace_addclient(ws, (object *)a), 0);
    // The client is recorded even while writing is off; the switch governs the file, not the list.
    EXPECT_EQ(plixworkspace_hasclient(ws, (object *)a), 1);
    EXPECT_FALSE(fs::exists(file));
    plixworkspace_setfileenabled(1);
    // Adding a known client again succeeds without a second record.
    EXPECT_EQ(plixworkspace_addclient(ws, (object *)a), 0);   // once only
    EXPECT_EQ(plixworkspace_addclient(ws, (object *)b), 0);
    EXPECT_EQ(plixworkspace_addclient(ws, (object *)silent), 0);
    ASSERT_TRUE(fs::exists(file));
    // From here a is out of the list, so its path must not turn up in what is read back.
    plixworkspace_removeclient_sync(ws, (object *)a);
    EXPECT_EQ(plixworkspace_hasclient(ws, (object *)a), 0);
    plixworkspace_notifychange(ws, (object *)b);
    // Taking the file back deletes it and hands the dictionary to the caller, who frees it; a
    // second take finds nothing and answers null.
    t_dictionary *d = plixworkspace_takefromdisk();
    EXPECT_EQ(paths_in(d), (std::vector<std::string>{"/b.plixpat"})) << "a client with no entry is left out";
    if (d)
        object_free(d);
    EXPECT_FALSE(fs::exists(file)) << "taken back, the file is gone";
    EXPECT_EQ(plixworkspace_takefromdisk(), nullptr);

    // The clients leave the store before they are freed, so it keeps no pointer to a dead object.
    plixworkspace_removeclient_sync(ws, (object *)b);
    plixworkspace_removeclient(ws, (object *)silent);
    EXPECT_EQ(plixworkspace_hasclient(ws, (object *)silent), 0);
    // Writing goes off before the data folder is restored, so later tests do not write into the
    // usual one.
    plixworkspace_setfileenabled(0);
    object_free(a);
    object_free(b);
    object_free(silent);
    // A variable that was unset is removed again, since set to empty is not the same as unset.
    if (oldhome)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::remove_all(home, ec);
}

// Leaves a fresh global store behind for whatever runs next.
TEST_F(WorkspaceTest, ShutdownFreesTheStoreAndItsDataAndForgetsIt)
{
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("one"), dict_with(1)), 0);
    plixworkspace_notifymightquit(ws);
    const long count = dictionary_instancecount();
    plixworkspace_shutdown();
    // The data dictionary, the stored one, the snapshot and its copy.
    EXPECT_EQ(dictionary_instancecount(), count - 4);
    // The application object hangs on its name's symbol and may not exist in a test run; if it
    // does, it must no longer hold the store.
    object *app = gensym("plix")->s_thing;
    if (app) {
        object *held = nullptr;
        object_obex_lookup(app, gensym("workspace"), &held);
        EXPECT_EQ(held, nullptr);
    }
    // The old pointer is dead after the shutdown, and TearDown uses ws, so it has to be fetched
    // anew.
    ws = plixworkspace_getglobal();
    ASSERT_NE(ws, nullptr);
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("one"), &got), -1);
}

} // namespace
