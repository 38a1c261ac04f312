// The workspace store: stored dictionaries come back as they were stored and stay the store's, removal and
// replacement free them, quit notices keep only the newest snapshot, and restore nesting counts up and down.
#include <gtest/gtest.h>

#include "app/workspace/workspace.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

namespace {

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
        dictionary_clear(ws->w_data);
    }
    void TearDown() override
    {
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
    EXPECT_TRUE(dictionary_hasentry(ws->w_data, gensym("plixworkspacedata-mypatch")));

    const long before = dictionary_instancecount();
    EXPECT_EQ(plixworkspace_removedata(ws, gensym("mypatch")), 0);
    EXPECT_EQ(dictionary_instancecount(), before - 1); // the store owned it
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
    const long count = dictionary_instancecount();
    // The same dictionary again: it must stay alive and readable.
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("w"), a), 0);
    EXPECT_EQ(dictionary_instancecount(), count);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(a, gensym("x"), &v), 0);
    EXPECT_EQ(v, 1);

    t_dictionary *b = dict_with(2);
    EXPECT_EQ(plixworkspace_adddata(ws, gensym("w"), b), 0);
    EXPECT_EQ(dictionary_instancecount(), count); // b came in, a went out
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("w"), &got), 0);
    EXPECT_EQ(got, b);
}

TEST_F(WorkspaceTest, BadArgumentsAreRefused)
{
    t_dictionary *got = dict_with(0);
    t_dictionary *keep = got;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("absent"), nullptr), -1);
    EXPECT_EQ(plixworkspace_getdata(nullptr, gensym("absent"), &got), -1);
    EXPECT_EQ(got, nullptr);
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
    const long count = dictionary_instancecount();

    ASSERT_EQ(plixworkspace_adddata(ws, gensym("two"), dict_with(2)), 0);
    plixworkspace_notifymightquit(ws);
    ASSERT_NE(ws->w_snapshot, nullptr);
    // The newer snapshot has both names; the older one (and its copy of "one") is gone.
    EXPECT_EQ(dictionary_getentrycount(ws->w_snapshot), 2);
    EXPECT_EQ(dictionary_instancecount(), count + 1 /* "two" */ + 2 /* new snapshot and its copies */ - 1);

    // A deep copy: changing stored data leaves the snapshot as it was.
    plixworkspace_removedata(ws, gensym("one"));
    EXPECT_TRUE(dictionary_hasentry(ws->w_snapshot, gensym("plixworkspacedata-one")));
}

TEST_F(WorkspaceTest, WillQuitAndCancelDropTheSnapshot)
{
    ASSERT_EQ(plixworkspace_adddata(ws, gensym("one"), dict_with(1)), 0);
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
    EXPECT_EQ(plixworkspace_writetodisk(ws), -1);
}

TEST_F(WorkspaceTest, RestoreNestingCountsUpAndDown)
{
    char flag = 5;
    EXPECT_EQ(plixworkspace_inside_restore(ws, &flag), 0);
    EXPECT_EQ(flag, 0);
    plixworkspace_set_inside_restore(ws, 1);
    plixworkspace_set_inside_restore(ws, 7);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, &flag), 0);
    EXPECT_EQ(flag, 0);
    // An extra end of a restore does not hide the next one.
    plixworkspace_set_inside_restore(ws, 0);
    plixworkspace_set_inside_restore(ws, 1);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 1);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(plixworkspace_inside_restore(ws, nullptr), 0);
}

TEST_F(WorkspaceTest, ClientsAreNeverRecorded)
{
    object *client = (object *)ws;
    EXPECT_EQ(plixworkspace_addclient(ws, client), 0);
    EXPECT_EQ(plixworkspace_hasclient(ws, client), 0);
    plixworkspace_notifychange(ws, client);
    plixworkspace_removeclient(ws, client);
    plixworkspace_removeclient_sync(ws, client);
    EXPECT_EQ(plixworkspace_hasclient(ws, client), 0);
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
    object *app = gensym("plix")->s_thing;
    if (app) {
        object *held = nullptr;
        object_obex_lookup(app, gensym("workspace"), &held);
        EXPECT_EQ(held, nullptr);
    }
    ws = plixworkspace_getglobal();
    ASSERT_NE(ws, nullptr);
    t_dictionary *got = nullptr;
    EXPECT_EQ(plixworkspace_getdata(ws, gensym("one"), &got), -1);
}

} // namespace
