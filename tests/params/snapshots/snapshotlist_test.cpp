// The snapshot list of a patcher of dial boxes, driven by the patcher's own messages: taking (replacing and
// adding at positions), restoring, deleting and moving with the current snapshot following, renaming, name
// proposals, a value change of either kind making the current snapshot invalid, applying a dictionary,
// restoring a file that holds a whole list, the autosave snapshot of a save, undo through the editing
// controller, file snapshots kept in step with their files and the file database, and an untitled patcher that
// leaves only its own snapshot files behind it deleted.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"
#include "params/snapshots/snapshot_helper.h"

#include "browser/db/plixdb.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/object/object_params.h"
#include "params/params_seams.h"
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshotlist.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <string>
#include <vector>

namespace snapshotlist_test {
namespace {

/* A patcher of dials "a" and "b" in the range 0..100, with its list. */
struct DialPatcher {
    HubPatcher hp;
    t_param_object *a = nullptr, *b = nullptr;
    t_snapshotlist *list = nullptr;
    DialPatcher()
    {
        a = record_of(named_dial(hp.p, "a"));
        b = record_of(named_dial(hp.p, "b"));
        for (t_param_object *r : {a, b}) {
            if (r) {
                EXPECT_EQ(hub_param_set(r, "parameter_range 0 100"), 0);
            }
        }
        list = list_of_patcher(hp.p);
        EXPECT_NE(list, nullptr);
    }
    void set(double va, double vb)
    {
        for (auto [r, v] : {std::pair<t_param_object *, double>{a, va}, {b, vb}}) {
            ((HubDial *)r->owner)->value = v;
            object_notify(r->owner, gensym("modified"), nullptr);
        }
    }
    std::pair<double, double> values() const
    {
        return {((HubDial *)a->owner)->value, ((HubDial *)b->owner)->value};
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (long i = 0; i < snapshotlist_count(list); ++i)
            out.push_back(snapshot_getname(snapshotlist_snapshotat(list, i))->s_name);
        return out;
    }
};

/* Snapshots named s0, s1, ... holding a = 10 i. */
void take_named(DialPatcher &d, int n)
{
    for (int i = 0; i < n; ++i) {
        d.set(10.0 * i, 0);
        send_text(d.hp.p, ("addsnapshot " + std::to_string(i) + " s" + std::to_string(i)).c_str());
    }
}

/* Opens the owner's own edit context, in which snapshot edits are undoable. */
struct EditContext {
    explicit EditContext(object *owner) { eventcontext_begin(EVENTCONTEXT_KIND_UI, 772, (t_ptr_int)owner, nullptr); }
    ~EditContext() { eventcontext_end(); }
};

} // namespace

TEST(SnapshotList, ASnapshotWithoutArgumentsAddsTheFirstAndARestoreBringsItsValuesBack)
{
    DialPatcher d;
    ASSERT_TRUE(d.a && d.b && d.list);
    EXPECT_EQ(d.list->current, -1);
    d.set(25, 75);
    send_text(d.hp.p, "snapshot");
    ASSERT_EQ(snapshotlist_count(d.list), 1);
    EXPECT_EQ(d.list->current, 0);
    EXPECT_EQ(d.names(), (std::vector<std::string>{""})) << "named after the patcher, which has no name";
    d.set(1, 2);
    send_text(d.hp.p, "restore");
    EXPECT_EQ(d.values(), (std::pair<double, double>{25, 75}));
    drain_main_queue();   // the restore's own changes are heard, then the patcher marks the snapshot valid
    EXPECT_EQ(object_attr_getlong(d.hp.p, gensym("snapshotvalid")), 1);
    // A value change makes the current snapshot no longer valid.
    d.set(3, 4);
    drain_main_queue();
    EXPECT_EQ(object_attr_getlong(d.hp.p, gensym("snapshotvalid")), 0);
    // So does a value a box sets through its parameter, as a box under the mouse does.
    send_text(d.hp.p, "restore");
    drain_main_queue();
    ASSERT_EQ(object_attr_getlong(d.hp.p, gensym("snapshotvalid")), 1);
    double real = 60;
    ASSERT_EQ(object_parameter_value_set(d.a->owner, PARAM_VALUE_REAL, nullptr, &real, 1), 0);
    EXPECT_EQ(d.values().first, 60);
    drain_main_queue();
    EXPECT_EQ(object_attr_getlong(d.hp.p, gensym("snapshotvalid")), 0);
}

TEST(SnapshotList, PositionsOfSnapshotAndAddsnapshotReplaceInsertAndAppend)
{
    struct Case {
        const char *message;
        std::vector<std::string> after;
        long current;
    } cases[] = {
        {"snapshot 7", {"s0", "s1", "s2", ""}, 3},        // past the end: a fourth at the end, made current
        {"addsnapshot 7", {"s0", "s1", "s2", ""}, 3},
        {"addsnapshot 0 top", {"top", "s0", "s1", "s2"}, 0},
        {"snapshot 2", {"s0", "s1", "s2"}, 2},             // overwrites the third, keeping its name
        {"snapshot 1 renamed", {"s0", "renamed", "s2"}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DialPatcher d;
        take_named(d, 3);
        ASSERT_EQ(d.list->current, 2);
        d.set(99, 99);
        send_text(d.hp.p, c.message);
        EXPECT_EQ(d.names(), c.after);
        EXPECT_EQ(d.list->current, c.current);
    }
}

TEST(SnapshotList, DeletingAndMovingKeepTheCurrentSnapshotWherePossible)
{
    struct Case {
        const char *message;
        long current_before;
        std::vector<std::string> after;
        long current;
    } cases[] = {
        {"deletesnapshot 0 2", 3, {"s1", "s2", "s3"}, 2},
        {"deletesnapshot 1", 1, {"s0", "s2", "s3"}, 0},    // the current one: index 0 becomes current
        {"deletesnapshot 3", 1, {"s0", "s1", "s2"}, 1},    // another: the same snapshot stays current
        {"deletesnapshot 9", 1, {"s0", "s1", "s2", "s3"}, 1},
        {"movesnapshot 1 1", 1, {"s0", "s1", "s2", "s3"}, 1},
        {"movesnapshot 0 4", 0, {"s1", "s2", "s3", "s0"}, 3},   // the first to the end, still current
        {"movesnapshot 3 0", 1, {"s3", "s0", "s1", "s2"}, 2},
        {"movesnapshot 0 5", 1, {"s0", "s1", "s2", "s3"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        DialPatcher d;
        take_named(d, 4);
        d.list->current = c.current_before;
        send_text(d.hp.p, c.message);
        EXPECT_EQ(d.names(), c.after);
        EXPECT_EQ(d.list->current, c.current);
    }
    DialPatcher d;
    take_named(d, 2);
    send_text(d.hp.p, "setsnapshotname 1 Verse");
    send_text(d.hp.p, "setsnapshotname 5 Nothing");
    EXPECT_EQ(d.names(), (std::vector<std::string>{"s0", "Verse"}));
}

TEST(SnapshotList, NameProposalsCountOnFromABracketedNumber)
{
    struct Case {
        std::vector<const char *> names;
        long index;
        const char *proposed;
    } cases[] = {
        {{}, -1, "Verse"},
        {{"Verse"}, -1, "Verse[1]"},
        {{"Verse", "Verse[1]"}, 0, "Verse[2]"},
        {{"Verse[3]"}, 0, "Verse[4]"},
        {{"x[2a]"}, 0, "x[2a][1]"},
        {{""}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.proposed);
        DialPatcher d;
        object_attr_setsym(d.hp.p, gensym("name"), gensym("Verse"));
        for (const char *n : c.names)
            send_text(d.hp.p, n[0] ? (std::string("addsnapshot 99 ") + n).c_str() : "addsnapshot");
        if (!c.names.empty() && !c.names[0][0])
            snapshot_setname(snapshotlist_snapshotat(d.list, 0), gensym(""));
        auto *got = (symbol *)object_method(d.hp.p, gensym("proposename"), (void *)(t_ptr_int)c.index);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got->s_name, c.proposed);
    }
}

TEST(SnapshotList, AppliedDictionariesAndAListFileRestoreWhatTheyHold)
{
    SnapshotFolder folder;
    DialPatcher d;
    take_named(d, 3);
    d.list->current = 1;
    // A whole list written to a file, then read back by "restore": the list is replaced, its current restored.
    t_dictionary *saved = dictionary_new();
    snapshotlist_appendtodictionary(d.list, saved);
    object *snap = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("snapshot"), &snap), 0);
    ASSERT_EQ(dictionary_write((t_dictionary *)snap, "whole.plixsnap", folder.path()), 0);
    object_free(saved);

    DialPatcher e;
    take_named(e, 1);
    e.set(0, 0);
    send_text(e.hp.p, ("restore " + folder.full("whole.plixsnap")).c_str());
    EXPECT_EQ(e.names(), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(e.list->current, 1);
    EXPECT_EQ(e.values().first, 10);

    // A single snapshot applied: its values, and no current snapshot.
    t_dictionary *one = dictionary_clone(snapshotlist_snapshotat(e.list, 2));
    e.set(0, 0);
    object_method(e.hp.p, gensym("applysnapshot"), one);
    EXPECT_EQ(e.values().first, 20);
    EXPECT_EQ(e.list->current, -1);
    object_free(one);
    send_text(e.hp.p, ("restore " + folder.full("missing.plixsnap")).c_str());
    EXPECT_EQ(e.list->current, -1) << "a file that cannot be read changes nothing";
}

TEST(SnapshotList, ASaveWithAutosaveOnTakesTheSnapshotOnlyInsideASaveContext)
{
    DialPatcher d;
    object_attr_setsym(d.hp.p, gensym("name"), gensym("song"));
    object_attr_setlong(d.hp.p, gensym("autosave"), 1);
    d.set(40, 60);
    t_dictionary *plain = dictionary_new();
    snapshotlist_appendtodictionary(d.list, plain);
    EXPECT_EQ(snapshotlist_count(d.list), 0) << "a save the user did not ask for takes none";
    t_atom_long autosave = 0;
    EXPECT_EQ(dictionary_getlong(plain, gensym("autosave"), &autosave), 0);
    EXPECT_EQ(autosave, 1);
    object_free(plain);

    eventcontext_begin(13, 0, 0, nullptr);
    t_dictionary *saved = dictionary_new();
    snapshotlist_appendtodictionary(d.list, saved);
    eventcontext_end();
    ASSERT_EQ(snapshotlist_count(d.list), 1);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"song"}));
    object *snap = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("snapshot"), &snap), 0);
    symbol *type = nullptr;
    dictionary_getsym((t_dictionary *)snap, gensym("type"), &type);
    EXPECT_STREQ(type->s_name, "list");
    object_free(saved);
}

TEST(SnapshotList, EditsInsideTheOwnersEditContextAreUndoable)
{
    DialPatcher d;
    auto *c = (t_jpatchercontroller *)jpatcher_get_controller(d.hp.p);
    ASSERT_NE(c, nullptr);
    take_named(d, 2);
    {
        // Neighbouring edits of one name would be one step when quick: the order keeps them apart.
        EditContext edit((object *)d.hp.p);
        send_text(d.hp.p, "addsnapshot 99 undoable");
        send_text(d.hp.p, "setsnapshotname 0 first");
        send_text(d.hp.p, "addsnapshot 99 more");
        send_text(d.hp.p, "movesnapshot 1 0");
    }
    using names = std::vector<std::string>;
    EXPECT_EQ(d.names(), (names{"s1", "first", "undoable", "more"}));
    const names steps[] = {
        {"first", "s1", "undoable", "more"},
        {"first", "s1", "undoable"},
        {"s0", "s1", "undoable"},
        {"s0", "s1"},
    };
    for (const names &after : steps) {
        ASSERT_EQ(jpatchercontroller_undo(c), 0);
        EXPECT_EQ(d.names(), after);
    }
    ASSERT_EQ(jpatchercontroller_redo(c), 0);
    EXPECT_EQ(d.names(), (names{"s0", "s1", "undoable"}));
    // Outside the context nothing is recorded: the next undo takes the redone add back, not this rename.
    send_text(d.hp.p, "setsnapshotname 0 plain");
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(d.names(), (names{"plain", "s1"}));
}

TEST(SnapshotList, FileSnapshotsFollowTheirFilesAndTheDatabase)
{
    SnapshotFolder folder;
    DialPatcher d;
    object_attr_setsym(d.hp.p, gensym("name"), gensym("song"));
    take_named(d, 1);   // embedded
    d.set(5, 5);
    send_text(d.hp.p, ("snapshot " + folder.full("take.plixsnap")).c_str());
    ASSERT_EQ(d.names(), (std::vector<std::string>{"take", "s0"})) << "a file snapshot is added at the current position";
    ASSERT_TRUE(folder.exists("take.plixsnap"));
    EXPECT_EQ(snapshot_getembed(snapshotlist_snapshotat(d.list, 0)), 0);

    // A second container of the same identity goes at the next update; an embedded one would stay.
    snapshotlist_appendcontainer(d.list, snapshotlist_newcontainer(dictionary_clone(snapshotlist_snapshotat(d.list, 0))), 0);
    d.list->filesnapshots_current = 0;
    EXPECT_EQ((long)(t_ptr_int)object_method(d.hp.p, gensym("getnumsnapshots")), 2);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"take", "s0"}));

    // Its file gone, the file snapshot goes too; the embedded one stays.
    std::remove(folder.full("take.plixsnap").c_str());
    snapshotlist_forceupdatefilesnapshots(d.list);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"s0"}));

    // A file of this patcher the database knows is added at the next update, under the name it declares.
    t_snapshotwriter *w = snapshotwriter_new(gensym("found"), gensym("song"), "patcher", "Undefined", 0);
    t_dictionary *payload = dictionary_new();
    snapshotwriter_addpayload(w, payload);
    object_free(payload);
    ASSERT_EQ(snapshotwriter_saveto(w, "found.plixsnap", folder.path()), 0);
    object_free(w);
    ASSERT_EQ(plixdb_addfile(folder.full("found.plixsnap").c_str()), 0);
    plixdb_waitidle();
    snapshotlist_forceupdatefilesnapshots(d.list);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"s0", "found"}));
    EXPECT_TRUE(snapshot_fileexists(snapshotlist_snapshotat(d.list, 1)));
    snapshotlist_forceupdatefilesnapshots(d.list);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"s0", "found"})) << "a file already held is not added again";
    // Another patcher's file is not added.
    DialPatcher other;
    object_attr_setsym(other.hp.p, gensym("name"), gensym("other"));
    snapshotlist_forceupdatefilesnapshots(other.list);
    EXPECT_EQ(snapshotlist_count(other.list), 0);
    plixdb_removefile(folder.full("found.plixsnap").c_str());
    plixdb_waitidle();
}

TEST(SnapshotList, AnUntitledPatcherLeavesNoSnapshotFilesButTouchesNoOthers)
{
    symbol *prefix = g_jpatcher_notify_seams.untitledprefix();
    ASSERT_TRUE(prefix && prefix->s_name[0]) << "the windows' untitled prefix";
    SnapshotFolder folder;
    folder.write("victim.plixsnap", "{\"filetype\":\"x\",\"version\":2,\"name\":\"v\",\"type\":\"patcher\",\"snapshot\":{}}");
    {
        DialPatcher d;
        const std::string untitled = std::string(prefix->s_name) + "7";
        object_attr_setsym(d.hp.p, gensym("name"), gensym(untitled.c_str()));
        d.set(1, 1);
        send_text(d.hp.p, ("snapshot " + folder.full("mine.plixsnap")).c_str());
        ASSERT_TRUE(folder.exists("mine.plixsnap"));
        // A container whose reference names another file, as a crafted file could hold.
        t_dictionary *forged = dictionary_clone(snapshotlist_snapshotat(d.list, 0));
        object *ref = nullptr;
        ASSERT_EQ(dictionary_getdictionary(forged, gensym("fileref"), &ref), 0);
        dictionary_appendsym((t_dictionary *)ref, gensym("filename"), gensym("victim.plixsnap"));
        snapshotlist_appendcontainer(d.list, snapshotlist_newcontainer(forged), 0);
    }
    drain_main_queue();
    EXPECT_FALSE(folder.exists("mine.plixsnap")) << "its own file goes with it";
    EXPECT_TRUE(folder.exists("victim.plixsnap")) << "a file its reference only names stays";
}

} // namespace snapshotlist_test

namespace snapshotlist_test {
namespace {

short g_chosen_folder = 0;
long g_folder_asks = 0;
short choose_folder(short *path)
{
    g_folder_asks++;
    if (!g_chosen_folder)
        return 1;
    *path = g_chosen_folder;
    return 0;
}

/* The folder dialog answers the folder given (0: cancelled) while it lives. */
struct FolderDialog {
    explicit FolderDialog(short folder)
    {
        g_chosen_folder = folder;
        g_folder_asks = 0;
        g_params_dialogseams.getfolder = choose_folder;
    }
    ~FolderDialog() { g_params_dialogseams.getfolder = g_params_dialogseams_defaults.getfolder; }
};

} // namespace
} // namespace snapshotlist_test

using namespace snapshotlist_test;

TEST(SnapshotList, ExportAllWritesEverySnapshotToTheChosenFolderUnderDistinctNames)
{
    SnapshotFolder folder;
    DialPatcher d;
    take_named(d, 2);
    send_text(d.hp.p, "setsnapshotname 1 s0");   // two of one name
    send_text(d.hp.p, "addsnapshot 2 a/b");      // a name no file may carry as it is
    ASSERT_EQ(d.names(), (std::vector<std::string>{"s0", "s0", "a/b"}));
    {
        FolderDialog cancelled(0);
        send_text(d.hp.p, "exportallsnapshots");
        EXPECT_EQ(g_folder_asks, 1);
    }
    EXPECT_FALSE(folder.exists("s0.plixsnap")) << "a cancelled dialog writes nothing";
    {
        FolderDialog chosen(folder.path());
        send_text(d.hp.p, "exportallsnapshots");
    }
    for (const char *f : {"s0.plixsnap", "s0 2.plixsnap", "a-b.plixsnap"})
        EXPECT_TRUE(folder.exists(f)) << f;
    // A folder named in the message needs no dialog; the snapshots stay embedded in the list.
    SnapshotFolder other;
    {
        FolderDialog never(0);
        send_text(d.hp.p, ("exportallsnapshots " + other.dir()).c_str());
        EXPECT_EQ(g_folder_asks, 0);
    }
    EXPECT_TRUE(other.exists("s0 2.plixsnap"));
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(snapshot_getembed(snapshotlist_snapshotat(d.list, i)), 1) << i;

    // Every exported file comes back, in name order, through a folder import into another patcher.
    DialPatcher e;
    {
        FolderDialog chosen(folder.path());
        send_text(e.hp.p, "importsnapshots");
        EXPECT_EQ(g_folder_asks, 1);
    }
    // "a-b", "s0 2", "s0": the renamed second snapshot (a = 10) before the first (a = 0).
    ASSERT_EQ(e.names(), (std::vector<std::string>{"a/b", "s0", "s0"}));
    for (auto [position, a] : {std::pair<int, double>{2, 0}, {1, 10}}) {
        e.set(77, 77);
        send_text(e.hp.p, ("restore " + std::to_string(position)).c_str());
        EXPECT_EQ(e.values().first, a) << "the values came along with snapshot " << position;
    }
}

TEST(SnapshotList, ImportSnapshotsReadsEachFileNamedAndRefusesWhatIsNoSnapshot)
{
    SnapshotFolder folder;
    DialPatcher d;
    take_named(d, 2);
    {
        FolderDialog chosen(folder.path());
        send_text(d.hp.p, "exportallsnapshots");
    }
    folder.write("junk.plixsnap", "not a snapshot at all");
    DialPatcher e;
    const std::string text = "importsnapshots " + folder.full("s1.plixsnap") + " " + folder.full("junk.plixsnap") +
                             " " + folder.full("s0.plixsnap");
    send_text(e.hp.p, text.c_str());
    EXPECT_EQ(e.names(), (std::vector<std::string>{"s1", "s0"})) << "the unreadable file is skipped, the others kept";
    // A folder with no snapshot file in it adds nothing.
    SnapshotFolder empty;
    send_text(e.hp.p, ("importsnapshots " + empty.dir()).c_str());
    EXPECT_EQ(snapshotlist_count(e.list), 2);
}
