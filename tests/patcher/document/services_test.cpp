// The patcher's services around the document: a new untitled patcher, toolbar lists, edit locks through the
// tree, the signal chain, projects, the overridden prototypes, the defined latency, the bpatcher transform,
// file paths, containment, and connections with their queries and cord dictionaries.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "patcher/document/views_helper.h"
#include "patcher/document/walks_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_services.h"

namespace services_test {

namespace {

/* An object that records the messages a chain, project or defaults object receives. */
struct recorder {
    // The object header comes first, so a recorder pointer and a pointer to ob are the same
    // address; the tests rely on this when they pass &chain->ob as a plain object.
    object ob;
    // Borrowed from the test, which must keep the vector alive for as long as messages can arrive.
    // The handlers append without a null check, so a recorder made with nullptr may serve only as
    // an identity and must not be sent refpatcher, derefpatcher or settqxdtype.
    std::vector<std::string> *heard;
    t_atom_long pluginvol;
    long made;
};
// Registered by the first recorder_new call and then shared by the tests that follow.
plixclass *s_recorder;

void rec_refpatcher(recorder *r, void *)
{
    r->heard->push_back("refpatcher");
}
void rec_derefpatcher(recorder *r, void *)
{
    r->heard->push_back("derefpatcher");
}
// Writes the code as four characters, highest byte first, so a byte-swapped code can be read
// directly in the expected string. The fifth element is the terminator that the string
// concatenation needs.
void rec_settqxdtype(recorder *r, t_atom_long code)
{
    char text[5] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code, 0};
    r->heard->push_back(std::string("settqxdtype:") + text);
}
void *rec_create(recorder *r, symbol *name)
{
    // Counts real creations, which lets a test tell a cached prototype from one made again.
    r->made++;
    // A fresh dictionary per call, so prototypes for different names can be told apart by pointer.
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), name);
    return d;
}

recorder *recorder_new(std::vector<std::string> *heard)
{
    if (!s_recorder) {
        s_recorder = class_new("svc_recorder", nullptr, nullptr, (long)sizeof(recorder), nullptr, 0);
        class_addmethod(s_recorder, PLIX_METHOD(rec_refpatcher), "refpatcher", A_CANT, 0);
        class_addmethod(s_recorder, PLIX_METHOD(rec_derefpatcher), "derefpatcher", A_CANT, 0);
        class_addmethod(s_recorder, PLIX_METHOD(rec_settqxdtype), "settqxdtype", A_CANT, 0);
        class_addmethod(s_recorder, PLIX_METHOD(rec_create), "createoverriddenprototype", A_CANT, 0);
        // The attribute maps straight onto the struct field, so a value set through the attribute
        // interface can be read back as project->pluginvol.
        class_addattr(s_recorder, attr_offset_new("pluginvol", csym_long, 0, nullptr, nullptr,
                                                  (long)offsetof(recorder, pluginvol)));
    }
    auto *r = (recorder *)object_alloc(s_recorder);
    // Only heard is filled in here. made is left as object_alloc delivers it, and the prototype
    // test depends on it starting at 0.
    r->heard = heard;
    return r;
}

// Takes the place of the window_nextuntitled seam and returns one fixed name, so a test can see
// that the name of a new patcher comes from the seam.
symbol *seam_untitled()
{
    return gensym("Fresh Patcher");
}

std::vector<t_jpatcher *> tree_patchers(t_jpatcher *top, t_jpatcher *sub, t_jpatcher *subsub)
{
    return {top, sub, subsub};
}

} // namespace

// Gives each test fake views, an empty main queue and its own copy of the seams to change. Tests
// may overwrite g_jpatcher_seams freely, because TearDown puts back the table that SetUp saved.
class ServicesTest : public ::testing::Test {
protected:
    jpatcher_seams savedcore = g_jpatcher_seams_defaults;
    // Patchers that TearDown frees, last entry first, so one registered later goes before one
    // registered earlier. A patcher listed here must not also be freed by the test or by another
    // owner.
    std::vector<t_jpatcher *> patchers;
    void SetUp() override
    {
        // Saved before the next line changes the table; saving afterwards would make TearDown
        // restore the changed loadbang entry.
        savedcore = g_jpatcher_seams;
        g_jpatcher_seams.loadbang_enqueue = g_jpatcher_seams_defaults.loadbang_enqueue;
        // Runs whatever is still queued before the fake views are switched on, so work left by an
        // earlier test is not heard in this one.
        run_main_queue();
        views_on();
    }
    void TearDown() override
    {
        // Queued work may still refer to the patchers, so it has to run before any of them is
        // freed.
        run_main_queue();
        views_off();
        for (auto it = patchers.rbegin(); it != patchers.rend(); ++it)
            object_free(*it);
        // Restored last, so freeing the patchers still runs with the seams that the test
        // installed.
        g_jpatcher_seams = savedcore;
    }
    // Makes a patcher and registers it for TearDown. Tests that hand a patcher to another holder
    // call test_patcher_new directly instead, which keeps it out of this list.
    t_jpatcher *patcher()
    {
        t_jpatcher *p = test_patcher_new();
        patchers.push_back(p);
        return p;
    }
};

/* ---------------------------------------------------------------- a new patcher */

TEST_F(ServicesTest, ANewDefaultPatcherIsShownUntitledAndHasHadItsLoadbang)
{
    t_jpatcher *a = jpatcher_newdefault();
    t_jpatcher *b = jpatcher_newdefault();
    ASSERT_TRUE(a && b);
    patchers.push_back(a);
    patchers.push_back(b);
    std::string na = a->p_name->s_name, nb = b->p_name->s_name;
    // Searching backwards from position 0 can match only at position 0, so this is a test for the
    // prefix.
    EXPECT_EQ(na.rfind("Untitled", 0), 0u) << na;
    EXPECT_EQ(nb.rfind("Untitled", 0), 0u) << nb;
    EXPECT_NE(na, nb) << "each new patcher gets a name of its own";
    EXPECT_NE(na, "Untitled") << "a usable name carries its number";
    EXPECT_NE(a->p_loadbangserial, 0u);
    // One view per new patcher, in the order in which the patchers were made.
    ASSERT_EQ(fakeviews().size(), 2u);
    EXPECT_EQ(fakeviews()[0]->patcher, a);
    EXPECT_NE(heard_text(fakeviews()[0]).find("patchernotify:vis"), std::string::npos);

    // Replaced only after the first two patchers, which needed the default naming. TearDown
    // restores the entry.
    g_jpatcher_seams.window_nextuntitled = seam_untitled;
    t_jpatcher *c = jpatcher_newdefault();
    ASSERT_NE(c, nullptr);
    patchers.push_back(c);
    EXPECT_EQ(c->p_name, gensym("Fresh Patcher"));
}

/* ---------------------------------------------------------------- toolbar lists */

TEST_F(ServicesTest, ExcludingAnIncludedToolbarItemOnlyTakesItOut)
{
    t_jpatcher *p = patcher();
    symbol *zoom = gensym("zoom"), *grid = gensym("grid");
    jpatcher_includetoolbaritem(p, zoom);
    jpatcher_excludetoolbaritem(p, grid);
    // Both lists are tested before use because the checks below hand them straight to the linklist
    // calls.
    ASSERT_TRUE(p->p_toolbarinclusions && p->p_toolbarexclusions);
    EXPECT_EQ(linklist_objptr2index(p->p_toolbarinclusions, zoom), 0);
    EXPECT_EQ(linklist_objptr2index(p->p_toolbarexclusions, grid), 0);

    // zoom is on the inclusion list, so this call only removes it: inclusions go from 1 to 0,
    // while exclusions stay at 1, which is grid. The include call for grid below mirrors this,
    // leaving both lists empty.
    jpatcher_excludetoolbaritem(p, zoom);
    EXPECT_EQ(linklist_getsize(p->p_toolbarinclusions), 0);
    EXPECT_EQ(linklist_getsize(p->p_toolbarexclusions), 1) << "not also excluded";
    jpatcher_includetoolbaritem(p, grid);
    EXPECT_EQ(linklist_getsize(p->p_toolbarexclusions), 0);
    EXPECT_EQ(linklist_getsize(p->p_toolbarinclusions), 0);
}

/* ---------------------------------------------------------------- the tree */

TEST_F(ServicesTest, LocksAndClassMarksReachEveryPatcherOfTheTree)
{
    t_jpatcher *top = patcher();
    // The two lower patchers are not registered with the fixture; they are handed to the holders
    // below, and TearDown frees only top directly.
    t_jpatcher *sub = test_patcher_new();
    t_jpatcher *subsub = test_patcher_new();
    walkbox_new(sub, "inner", walkholder_new("h2", {subsub}));
    walkbox_new(top, "outer", walkholder_new("h1", {sub}));
    std::vector<t_jpatcher *> all = tree_patchers(top, sub, subsub);

    jpatcher_lockdown(top);
    for (t_jpatcher *p : all)
        EXPECT_EQ(p->p_noedit, 1);
    jpatcher_setclass(top);
    for (t_jpatcher *p : all)
        EXPECT_EQ(p->p_abstraction, 1);
    // Told to the middle patcher, so the checks can show both directions: sub and subsub below
    // lose the mark, top above keeps it.
    jpatcher_clearclass(sub);
    EXPECT_EQ(top->p_abstraction, 1) << "only the tree below the one told";
    EXPECT_EQ(sub->p_abstraction, 0);
    EXPECT_EQ(subsub->p_abstraction, 0);
}

TEST_F(ServicesTest, TheSignalChainIsFoundUpTheTreeAndChangesAreAnnounced)
{
    std::vector<std::string> heard;
    // Both recorders write to the same vector, so the order of messages across the old and the new
    // chain can be compared as one list.
    recorder *chain = recorder_new(&heard), *other = recorder_new(&heard);
    t_jpatcher *top = patcher();
    t_jpatcher *sub = patcher();
    t_jbox *holder = box_2x2(top);
    // The link is set by hand: sub now sits in a box of top, and a search starting at sub has to
    // climb through that box to reach the chain.
    sub->p_box = holder;
    jpatcher_setdspchain(top, &chain->ob);
    EXPECT_EQ(heard, std::vector<std::string>{"refpatcher"});
    jpatcher_setdspchain(top, &chain->ob);
    EXPECT_EQ(heard.size(), 1u) << "the same chain again says nothing";

    object *out = nullptr;
    jpatcher_getdspchain(sub, &out);
    EXPECT_EQ(out, &chain->ob);

    // Without a box the creator's chain is borrowed, unless a poly or pfft host is being built.
    sub->p_box = nullptr;
    // With the box link gone, the creator is the remaining way from sub to top.
    sub->p_creator = top;
    jpatcher_getdspchain(sub, &out);
    EXPECT_EQ(out, &chain->ob);
    symbol *poly = gensym("__poly~__");
    // The symbol is shared by the whole process, so its value is kept and put back; a leftover
    // value would stop later lookups from borrowing the creator's chain.
    object *savedpoly = poly->s_thing;
    poly->s_thing = &other->ob;
    jpatcher_getdspchain(sub, &out);
    EXPECT_EQ(out, nullptr);
    poly->s_thing = savedpoly;
    sub->p_creator = nullptr;

    // Replacing a chain tells the old one to let go before the new one is told of the patcher,
    // which gives derefpatcher and then refpatcher after the first entry.
    jpatcher_setdspchain(top, &other->ob);
    EXPECT_EQ(heard, (std::vector<std::string>{"refpatcher", "derefpatcher", "refpatcher"}));
    // The patcher must drop the chain before the recorder is freed, otherwise top would keep a
    // pointer to a dead object.
    jpatcher_setdspchain(top, nullptr);
    object_free(chain);
    object_free(other);
}

TEST_F(ServicesTest, AnEmbeddedProjectGetsTheDeviceValuesOfThePatcher)
{
    std::vector<std::string> heard;
    recorder *project = recorder_new(&heard);
    t_jpatcher *p = patcher();
    // The slot holds a number cast to a pointer. OBJ_FLAG_DATA marks it as plain data, so it is
    // not treated as an object to be freed.
    object_obex_storeflags(p, gensym("###pluginvol###"), (object *)(t_ptr_int)-7, OBJ_FLAG_DATA);
    object_obex_storeflags(p, gensym("###tqxdtype###"), (object *)(t_ptr_int)PLIX_FOURCC('a', 'u', 'd', 'o'),
                           OBJ_FLAG_DATA);
    jpatcher_embedproject(p, &project->ob);
    EXPECT_EQ(p->p_project, &project->ob);
    EXPECT_EQ(p->p_ownsproject, 1);
    // A negative value is used so that a sign lost on the way through the pointer-sized slot would
    // show.
    EXPECT_EQ(project->pluginvol, -7);
    // The stored code reads 'audo' from its highest byte down; with its four bytes reversed, the
    // recorder prints odua.
    EXPECT_EQ(heard, std::vector<std::string>{"settqxdtype:odua"}) << "the code goes byte-swapped";

    t_jpatcher *child = patcher();
    // The child has no project and no box; it reaches the project through its creator.
    child->p_creator = p;
    EXPECT_EQ(jpatcher_getproject(child), &project->ob) << "the top-level patcher's project";
    child->p_creator = nullptr;
    // The patcher frees the project it owns.
}

/* ---------------------------------------------------------------- prototypes and attributes */

TEST_F(ServicesTest, OverriddenPrototypesAreMadeOnceByTheLocalDefaults)
{
    std::vector<std::string> heard;
    t_jpatcher *p = patcher();
    EXPECT_EQ(jpatcher_getoverriddenprototype(p, gensym("knob")), nullptr) << "no local defaults";
    recorder *defaults = recorder_new(&heard);
    // Stored as a reference only, so the patcher does not free the recorder. The test therefore
    // removes the entry at the end and frees the recorder itself.
    object_obex_storeflags(p, gensym("defaults"), &defaults->ob, OBJ_FLAG_REF);

    auto *d = (t_dictionary *)jpatcher_getoverriddenprototype(p, gensym("knob"));
    ASSERT_NE(d, nullptr);
    // The same pointer comes back and made stays at 1, so the second request was answered without
    // asking the defaults object again.
    EXPECT_EQ(jpatcher_getoverriddenprototype(p, gensym("knob")), (object *)d);
    EXPECT_EQ(defaults->made, 1) << "cached";
    object *who = nullptr;
    // rec_create stores only the name, so the #P entry was added on the patcher's side; it points
    // to the patcher that asked.
    EXPECT_EQ(dictionary_getobject(d, gensym("#P"), &who), 0);
    EXPECT_EQ(who, (object *)p);
    EXPECT_NE(jpatcher_getoverriddenprototype(p, gensym("slider")), (object *)d);
    EXPECT_EQ(defaults->made, 2);
    // Removed before the free, so the patcher is not left with an entry that points to a freed
    // object.
    object_obex_chuck(p, gensym("defaults"));
    object_free(defaults);
}

TEST_F(ServicesTest, TheDefinedLatencyAlwaysReadsZero)
{
    t_jpatcher *p = patcher();
    // The patcher stands both as the patcher and as the object that receives the attributes.
    jpatcher_defineattributes(p, (object *)p, nullptr);
    ASSERT_NE(object_attr_get(p, gensym("latency")), nullptr);
    EXPECT_EQ(object_attr_getlong(p, gensym("latency")), 0);
    object_attr_setlong(p, gensym("latency"), 512);
    EXPECT_EQ(object_attr_getlong(p, gensym("latency")), 0) << "values set are ignored";

    t_dictionary *d = dictionary_new();
    jpatcher_saveattributes(p, p, d);
    // Starts at a value other than 0, so a lookup that wrote nothing could not pass the check
    // below.
    t_atom_long v = 9;
    EXPECT_EQ(dictionary_getlong(d, gensym("latency"), &v), 0);
    EXPECT_EQ(v, 0);
    object_free(d);
}

TEST_F(ServicesTest, ThePatcherDescribesItselfAsABpatcherByNameOrEmbedded)
{
    t_jpatcher *p = patcher();
    box_2x2(p);
    struct Case {
        t_atom_long path;
        bool embedded;
    };
    // A path of 0 stands for a patcher without a file, which has to carry its whole content along.
    // The other case is negative to show that any nonzero path id counts as a file, not just
    // positive ones.
    for (const Case &k : {Case{0, true}, Case{-3, false}}) {
        p->p_path = k.path;
        p->p_name = gensym("synth");
        t_dictionary *d = nullptr;
        // The transform takes a box pointer but is given the patcher itself, hence the cast. The
        // dictionary it returns belongs to the caller, who frees it on each pass.
        ASSERT_EQ(jpatcher_transform_tobpatcher((t_jbox *)p, gensym("transform_tobpatcher"), &d), 0);
        ASSERT_NE(d, nullptr);
        symbol *cls = nullptr;
        dictionary_getsym(d, gensym("plixclass"), &cls);
        EXPECT_EQ(cls, gensym("bpatcher"));
        EXPECT_EQ(dictionary_hasentry(d, gensym("patcher")) != 0, k.embedded);
        EXPECT_EQ(dictionary_hasentry(d, gensym("embed")) != 0, k.embedded);
        symbol *name = nullptr;
        // True on the left only when the entry exists and reads synth. This is required for the
        // file case and must fail for the embedded one, whose content is in the dictionary
        // instead.
        EXPECT_EQ(dictionary_getsym(d, gensym("name"), &name) == 0 && name == gensym("synth"), !k.embedded);
        object_free(d);
    }
    p->p_path = 0;
}

/* ---------------------------------------------------------------- files and containment */

TEST_F(ServicesTest, TheFilePathJoinsTheFolderOfAPathIdWithTheFileName)
{
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/plix_views_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::vector<char> name(MAX_PATH_CHARS, 0);
    short path = 0;
    ASSERT_EQ(path_frompathname(folder, &path, name.data()), 0);
    std::vector<char> foldername(MAX_PATH_CHARS, 0);
    // The expected folder text is read back from the path id, since the path functions may spell
    // the folder differently from the string given to mkdtemp.
    ASSERT_EQ(path_topathname(path, "", foldername.data()), 0);

    t_jpatcher *p = patcher();
    EXPECT_EQ(jpatcher_getfilepath(p), gensym("")) << "unsaved";
    EXPECT_EQ(jpatcher_getpathname(p), gensym(""));
    p->p_filename = gensym("song.plixpat");
    EXPECT_EQ(jpatcher_getfilepath(p), gensym("song.plixpat")) << "no folder: the file name";
    p->p_path = path;
    std::string expected = std::string(foldername.data());
    // A separator is added only when the folder text does not already end in one, so the expected
    // path holds exactly one.
    if (expected.empty() || expected.back() != '/')
        expected += "/";
    EXPECT_EQ(std::string(jpatcher_getfilepath(p)->s_name), expected + "song.plixpat");
    EXPECT_EQ(jpatcher_getpathname(p), gensym(foldername.data()));
    p->p_path = 0;
    // rmdir removes only an empty folder, which is enough here because song.plixpat is just a name
    // and no file is written.
    rmdir(folder);
}

TEST_F(ServicesTest, ContainmentLooksAtTheHoldingBoxAndOptionallyThoseAbove)
{
    t_jpatcher *top = patcher(), *mid = patcher(), *inner = patcher();
    // The nesting is inner in a testbox of mid, and mid in a walkbox of top. The two boxes have
    // different classes, so a match tells which level was looked at.
    t_jbox *outer = walkbox_new(top, "outer", nullptr);
    t_jbox *holder = box_2x2(mid);
    mid->p_box = outer;
    inner->p_box = holder;
    symbol *walkclass = object_classname(outer);
    struct Case {
        t_jpatcher *p;
        symbol *cls;
        long direct;
        long expected;
    };
    // With direct set, only the box that holds the patcher counts: inner finds testbox but not the
    // walk class. Without it the search climbs, so inner also finds the walkbox around mid. top
    // sits in no box and finds nothing, and mid sees the walkbox alone, because the testbox is
    // below it.
    const Case cases[] = {
        {inner, gensym("testbox"), 1, 1}, {inner, walkclass, 1, 0}, {inner, walkclass, 0, 1},
        {top, gensym("testbox"), 0, 0},   {mid, gensym("testbox"), 0, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(jpatcher_containedwithin(k.p, k.cls, k.direct), k.expected) << k.cls->s_name << " " << k.direct;
    // These links were set by hand and are taken back by hand, so no patcher points to a box of
    // another one while they are freed.
    inner->p_box = nullptr;
    mid->p_box = nullptr;
}

TEST_F(ServicesTest, TheHelpNameFallsBackToTheHoldingBoxClass)
{
    t_jpatcher *p = patcher();
    char name[512];
    jpatcher_helpname(p, name);
    EXPECT_STREQ(name, "patcher") << "neither name nor title";
    p->p_title = gensym("Mixer");
    jpatcher_helpname(p, name);
    EXPECT_STREQ(name, "Mixer");
    // The title is still set, so this also shows that the name goes before the title. The name
    // must be one for which no help file exists, or the last case below would not fall back.
    p->p_name = gensym("nohelpforthis_xyz");
    jpatcher_helpname(p, name);
    EXPECT_STREQ(name, "nohelpforthis_xyz") << "a patcher in no box keeps its name";
    t_jpatcher *parent = patcher();
    p->p_box = box_2x2(parent);
    jpatcher_helpname(p, name);
    EXPECT_STREQ(name, "testbox") << "no help file: the class of the holding box";
    p->p_box = nullptr;
}

/* ---------------------------------------------------------------- progress and pasting */

TEST_F(ServicesTest, ProgressReachesEveryView)
{
    t_jpatcher *p = patcher();
    fakeview *a = fakeview_new(p), *b = fakeview_new(p);
    // The progress value travels as an integer cast to a pointer; the fake view prints it back as
    // 5.
    jpatcher_startprogress(p, nullptr, (void *)(t_ptr_int)5);
    jpatcher_stopprogress(p, nullptr);
    EXPECT_EQ(heard_text(a), "startprogress:5, stopprogress");
    EXPECT_EQ(heard_text(b), "startprogress:5, stopprogress");
}

// (The test box class does not save its port counts, so the copies have no ports a cord could join.)
TEST_F(ServicesTest, PastingAnotherPatcherCopiesItsBoxes)
{
    t_jpatcher *from = patcher(), *to = patcher();
    box_2x2(from, 10, 10);
    box_2x2(from, 10, 100);
    box_2x2(to, 300, 10);
    // The target had one box and receives copies of two, which makes three.
    EXPECT_EQ(jpatcher_pastefrompatcher(to, from), 0);
    EXPECT_EQ(linklist_getsize(to->p_boxes), 3);
    EXPECT_EQ(linklist_getsize(from->p_boxes), 2) << "the source keeps its own";
    EXPECT_EQ(jpatcher_pastefrompatcher(to, nullptr), -1);
}

/* ---------------------------------------------------------------- connections */

TEST_F(ServicesTest, AConnectionIsMadeOnceAndOptionsApply)
{
    t_jpatcher *p = patcher();
    t_jbox *a = box_2x2(p, 10, 10), *b = box_2x2(p, 10, 100);
    t_jpatchline *l = jpatcher_doconnectobj(p, a, 0, b, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(p->p_lastline, l);
    // A duplicate gives null and adds no cord, so the line count stays at 1.
    EXPECT_EQ(jpatcher_doconnectobj(p, a, 0, b, 1), nullptr) << "the same four again";
    EXPECT_EQ(linklist_getsize(p->p_lines), 1);
    EXPECT_EQ(jpatcher_doconnectobj(p, a, 0, nullptr, 1), nullptr);

    // The last argument is the hidden option, which arrives in l_hidden of the new cord.
    EXPECT_EQ(jpatcher_connectobj(p, a, 1, b, 0, nullptr, 0, 1), 0);
    EXPECT_EQ(p->p_lastline->l_hidden, 1);
    // Duplicates are judged by the two boxes and their ports alone: asking for the same ends with
    // another hidden option is still refused, and so is the variant that takes a line format.
    EXPECT_EQ(jpatcher_connectobj(p, a, 1, b, 0, nullptr, 0, 0), -1);
    EXPECT_EQ(jpatcher_connectobj_withlineformat(p, a, 1, b, 0, nullptr), -1);

    // The order is source box, outlet, destination box, inlet, the same as in the connect calls.
    atom four[4];
    atom_setobj(four, a);
    atom_setlong(four + 1, 0);
    atom_setobj(four + 2, b);
    atom_setlong(four + 3, 1);
    EXPECT_EQ(jpatcher_findline(l, four), 1);
    // Only the inlet changes, so one differing field out of four is enough to reject the cord.
    atom_setlong(four + 3, 0);
    EXPECT_EQ(jpatcher_findline(l, four), 0);
    EXPECT_EQ(jpatcher_findline(nullptr, four), 0);
}

TEST_F(ServicesTest, SemiconnectedCordsTouchAMarkedBoxAndLeaveOtherMarksAlone)
{
    t_jpatcher *p = patcher();
    t_jbox *a = box_2x2(p, 10, 10), *b = box_2x2(p, 10, 100), *c = box_2x2(p, 10, 200), *d = box_2x2(p, 10, 300);
    t_jpatchline *ab = test_connect(p, a, 0, b, 0);
    t_jpatchline *bc = test_connect(p, b, 0, c, 0);
    t_jpatchline *cd = test_connect(p, c, 0, d, 0);
    ASSERT_TRUE(ab && bc && cd);

    // An outer marking of d stays as it was.
    jpatcher_beginbulkupdate(p);
    jpatcher_box_settemp(p, d, 1);
    // The query needs marks of its own for the boxes it is given. The bit in use now is kept, so
    // the end of the test can show that the query returned to it.
    const t_atom_long bit = p->p_tempmarkbit;

    struct Case {
        std::vector<t_jbox *> marked;
        std::vector<t_jpatchline *> expected;   // in cord-list order (newest first)
    };
    // A cord counts when either end is marked: b touches ab and bc, and d touches cd. With a and b
    // marked, ab is touched at both ends but is listed once. An empty set gives no cords.
    const Case cases[] = {
        {{b}, {bc, ab}}, {{a, b}, {bc, ab}}, {{d}, {cd}}, {{}, {}},
    };
    for (const Case &k : cases) {
        std::vector<atom> av(k.marked.size());
        // The boxes are named by their id symbols, not by object pointers.
        for (size_t i = 0; i < k.marked.size(); i++)
            atom_setsym(&av[i], k.marked[i]->b_id);
        // Starts at -1, so a query that never wrote the count would not look like one that found
        // nothing.
        long n = -1;
        atom *out = nullptr;
        ASSERT_EQ(jpatcher_getsemiconnectedlines(p, (long)av.size(), av.data(), &n, &out), 0);
        std::vector<t_jpatchline *> got;
        for (long i = 0; i < n; i++)
            got.push_back((t_jpatchline *)atom_getobj(out + i));
        EXPECT_EQ(got, k.expected);
        // The caller owns the array of atoms, which may stay null when no cord was found.
        if (out)
            sysmem_freeptr(out);
    }
    EXPECT_EQ(p->p_tempmarkbit, bit);
    EXPECT_EQ(jpatcher_box_checktemp(p, d), 1);
    jpatcher_finishbulkupdate(p);
    EXPECT_EQ(jpatcher_getsemiconnectedlines(p, 0, nullptr, nullptr, nullptr), -1);
}

TEST_F(ServicesTest, CordDictionariesComeOnlyForAtomsThatNameCords)
{
    t_jpatcher *p = patcher();
    t_jbox *a = box_2x2(p, 10, 10), *b = box_2x2(p, 10, 100);
    t_jpatchline *l = test_connect(p, a, 0, b, 1);
    ASSERT_NE(l, nullptr);
    t_dictionary *moniker = jpatcher_monikerforobject(p, (object *)l);
    ASSERT_NE(moniker, nullptr);
    // The first two atoms name the same cord, once as an object and once by its moniker; the other
    // two, a box object and an id symbol, do not name a cord.
    atom av[4];
    atom_setobj(av, l);
    atom_setobj(av + 1, moniker);
    atom_setobj(av + 2, a);
    atom_setsym(av + 3, gensym("obj-1"));
    // Receives an array with one slot per atom, at the same index, with null where the atom names
    // no cord.
    t_dictionary **dicts = nullptr;
    ASSERT_EQ(jpatcher_linestodictionaries(p, 4, av, &dicts), 0);
    ASSERT_NE(dicts, nullptr);
    for (int i = 0; i < 2; i++) {
        ASSERT_NE(dicts[i], nullptr) << i;
        object *cord = nullptr;
        ASSERT_EQ(dictionary_getdictionary(dicts[i], gensym("patchline"), &cord), 0);
        EXPECT_TRUE(dictionary_hasentry((t_dictionary *)cord, gensym("source")));
        EXPECT_TRUE(dictionary_hasentry((t_dictionary *)cord, gensym("destination")));
        // Each dictionary is freed by itself; the array that held them is a separate block and is
        // freed after the checks on the null slots.
        object_free(dicts[i]);
    }
    EXPECT_EQ(dicts[2], nullptr);
    EXPECT_EQ(dicts[3], nullptr);
    sysmem_freeptr(dicts);
    object_free(moniker);
    EXPECT_EQ(jpatcher_linestodictionaries(p, 1, av, nullptr), -1);
}

/* ---------------------------------------------------------------- the context menu and class updates */

namespace {
// Used as the box_displaysview seam and says yes for whatever box it is given.
long shows_view(t_jbox *)
{
    return 1;
}
} // namespace

TEST_F(ServicesTest, TheContextMenuOffersTheOriginalOfAnAbstractionElseNewPatcherAndView)
{
    t_jpatcher *parent = patcher();
    t_jpatcher *p = patcher();
    p->p_box = box_2x2(parent);
    // The brackets are part of the name, and the label below has to appear without them.
    p->p_name = gensym("[mix]");
    p->p_abstraction = 1;
    symbol *labels[2] = {nullptr, nullptr};
    // item works in both directions: 0 on entry asks for the entries and returns how many there
    // are, while a nonzero value on entry chooses the entry with that number.
    long item = 0;
    jpatcher_contextmenu(p, &item, labels);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(labels[0], gensym("Open Original \"mix\""));

    // Edited in place, or not an abstraction: the entries exist only while the box shows the view.
    p->p_editedabstraction = 1;
    // Must go back to 0; the 1 left by the previous call would be taken as a choice of the first
    // entry.
    item = 0;
    jpatcher_contextmenu(p, &item, labels);
    EXPECT_EQ(item, 0);
    g_jpatcher_seams.box_displaysview = shows_view;
    p->p_name = gensym("mix");
    jpatcher_contextmenu(p, &item, labels);
    EXPECT_EQ(item, 2);
    EXPECT_EQ(labels[0], gensym("New Patcher With Contents of mix"));
    EXPECT_EQ(labels[1], gensym("New View of mix"));

    item = 2;
    jpatcher_contextmenu(p, &item, labels);
    ASSERT_EQ(fakeviews().size(), 1u);
    EXPECT_EQ(fakeviews()[0]->patcher, p);
    item = 1;
    jpatcher_contextmenu(p, &item, labels);
    ASSERT_EQ(fakeviews().size(), 2u) << "a new patcher, shown";
    t_jpatcher *fresh = fakeviews()[1]->patcher;
    EXPECT_NE(fresh, p);
    patchers.insert(patchers.begin(), fresh);   // freed after the others, with its view gone first
    p->p_box = nullptr;
}

namespace {
struct updholder {
    object ob;
};
plixclass *s_updholder;
// Kept outside the holder because the object has no room for it; updholder_subpatcher reads this
// list by index.
std::vector<t_jpatcher *> s_held;
std::vector<std::string> s_updates;

// Lets a caller walk the held patchers by index from 0 upwards; null marks the end of the list.
void *updholder_subpatcher(updholder *, t_ptr_int index, void *)
{
    return index >= 0 && (size_t)index < s_held.size() ? s_held[(size_t)index] : nullptr;
}
// Notes in the text when no box came with the update, so the expected plain names also prove that
// the box was passed.
void updholder_pupdate(updholder *, void *box, t_jpatcher *sub)
{
    s_updates.push_back(std::string(sub->p_name->s_name) + (box ? "" : " (no box)"));
}
object *updholder_new()
{
    if (!s_updholder) {
        s_updholder = class_new("svc_updholder", nullptr, nullptr, (long)sizeof(updholder), nullptr, 0);
        class_addmethod(s_updholder, PLIX_METHOD(updholder_subpatcher), "subpatcher", A_CANT, 0);
        class_addmethod(s_updholder, PLIX_METHOD(updholder_pupdate), "pupdate", A_CANT, 0);
    }
    return (object *)object_alloc(s_updholder);
}
} // namespace

TEST_F(ServicesTest, AClassUpdateReachesTheSubpatchersLoadedFromThatFileUnlessEditedInPlace)
{
    t_jpatcher *p = patcher();
    t_jpatcher *a = patcher(), *b = patcher(), *edited = patcher(), *legacy = patcher();
    a->p_name = gensym("a");
    a->p_filename = gensym("synth.plixpat");
    b->p_name = gensym("b");
    b->p_filename = gensym("other.plixpat");
    edited->p_name = gensym("edited");
    edited->p_filename = gensym("synth.plixpat");
    edited->p_editedabstraction = 1;
    legacy->p_name = gensym("legacy");
    // This one has no p_filename, only the name it was opened under, and still has to match the
    // updated file.
    legacy->p_openedfilename = gensym("synth.plixpat");
    s_held = {a, b, edited, legacy};
    s_updates.clear();
    walkbox_new(p, "holder", updholder_new());

    jpatcher_classupdate(p, gensym("synth.plixpat"));
    // b comes from another file and edited was changed in place, so only a and legacy remain, in
    // the order in which the holder lists them.
    EXPECT_EQ(s_updates, (std::vector<std::string>{"a", "legacy"}));

    s_updates.clear();
    // Any object will do, since p_collective only has to be set. The recorder has no vector
    // because no message is expected.
    object *coll = &recorder_new(nullptr)->ob;
    p->p_collective = coll;
    jpatcher_classupdate(p, gensym("synth.plixpat"));
    EXPECT_TRUE(s_updates.empty()) << "a patcher of a collective is never updated";
    p->p_collective = nullptr;
    object_free(coll);
    // Emptied before TearDown, which frees these patchers before p. The holder in p can then no
    // longer hand out pointers to freed ones.
    s_held.clear();
}

} // namespace services_test
