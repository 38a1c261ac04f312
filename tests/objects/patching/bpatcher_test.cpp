// The embedded patcher box: an embedded patcher loaded with its parent takes its inlets and outlets from the
// inlet and outlet boxes inside, saves itself with the box, is replaced through its patcher dictionary keeping
// the parent's cords whose ports remain, and a name that cannot be found leaves an empty placeholder. A file
// box reloads when its file changes on disk.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "files/load/load.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonwriter.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "patcher/patcher_services.h"

namespace {

class Bpatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        p = fixture_patcher("bpatcher.plixpat");
        ASSERT_NE(p, nullptr);
        bp = box_of(p, "bp");
        ASSERT_NE(bp, nullptr);
        rec_clear();
    }
    void TearDown() override
    {
        if (p)
            object_free(p);
        rec_clear();
    }
    t_jpatcher *shown() { return (t_jpatcher *)jbox_getobject(bp); }
    std::string bang(const char *id)
    {
        send_text(object_of(p, id), 0, "bang");
        return rec_take();
    }
    long cords() { return (long)linklist_getsize(p->p_lines); }
    t_jpatcher *p = nullptr;
    t_jbox *bp = nullptr;
};

TEST_F(Bpatcher, EmbeddedPatcherGivesTheBoxItsPortsAndRunsInside)
{
    ASSERT_EQ(object_classname(shown()), gensym("jpatcher"));
    EXPECT_EQ(shown()->p_box, bp);
    EXPECT_FALSE(bp->b_bogus);
    EXPECT_EQ(jbox_numinlets(bp), 2);
    EXPECT_EQ(jbox_numoutlets(bp), 1);
    EXPECT_EQ(cords(), 3);
    EXPECT_EQ(bang("i1"), "a int 1");
    EXPECT_EQ(bang("i2"), "x int 2");
}

TEST_F(Bpatcher, SavesTheEmbeddedPatcherWithTheBox)
{
    t_dictionary *d = dictionary_new();
    object_method(bp, gensym("jsave"), d);
    object *pd = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("patcher"), &pd), 0);
    object *boxes = nullptr;
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)pd, gensym("boxes"), &ac, &av), 0);
    (void)boxes;
    EXPECT_EQ(ac, 4);
    object_free(d);
}

TEST_F(Bpatcher, ReplacingThroughItsDictionaryKeepsCordsWhosePortsRemain)
{
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(bp, gensym("patcherdictionary"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    auto *saved = (t_dictionary *)atom_getobj(av);
    sysmem_freeptr(av);
    t_jpatcher *before = shown();

    // A patcher with one inlet box only: the cords to the second inlet and from the outlet cannot come back.
    t_dictionary *one = dictionary_new(), *pd = dictionary_new(), *bd = dictionary_new(), *entry = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("inlet"));
    dictionary_appenddictionary(entry, gensym("box"), (object *)bd);
    atom e;
    atom_setobj(&e, entry);
    dictionary_appendatoms(pd, gensym("boxes"), 1, &e);
    dictionary_appenddictionary(one, gensym("patcher"), (object *)pd);
    atom a;
    atom_setobj(&a, one);
    ASSERT_EQ(object_attr_setvalueof(bp, gensym("patcherdictionary"), 1, &a), 0);
    object_free(one);
    EXPECT_NE(shown(), before);
    EXPECT_EQ(jbox_numinlets(bp), 1);
    EXPECT_EQ(jbox_numoutlets(bp), 0);
    EXPECT_EQ(cords(), 1);

    // Back to what it was: the cords whose ports exist again come back.
    atom_setobj(&a, saved);
    ASSERT_EQ(object_attr_setvalueof(bp, gensym("patcherdictionary"), 1, &a), 0);
    object_free(saved);
    EXPECT_EQ(jbox_numinlets(bp), 2);
    EXPECT_EQ(bang("i1"), "a int 1");

    atom bad;
    atom_setlong(&bad, 3);
    EXPECT_NE(object_attr_setvalueof(bp, gensym("patcherdictionary"), 1, &bad), 0);
    EXPECT_EQ(jbox_numinlets(bp), 2);
}

// A file beside the parent: loaded by name, its inlet and outlet boxes give the box its ports, and turning
// embedding on keeps the patcher while it forgets the file.
TEST_F(Bpatcher, LoadsAPatcherFileByName)
{
    object_attr_setlong(bp, gensym("embed"), 0);
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    atom a;
    atom_setsym(&a, gensym("inoutlets.plixpat"));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    path_setdefault(savedpath, 0);
    ASSERT_EQ(object_classname(jbox_getobject(bp)), gensym("jpatcher"));
    EXPECT_FALSE(bp->b_bogus);
    // The file's top patcher has no inlet or outlet boxes of its own.
    EXPECT_EQ(jbox_numinlets(bp), 0);
    EXPECT_EQ(object_attr_getsym(bp, gensym("name")), gensym("inoutlets.plixpat"));
    t_jpatcher *loaded = shown();
    object_attr_setlong(bp, gensym("embed"), 1);
    EXPECT_EQ(shown(), loaded);
    t_dictionary *d = dictionary_new();
    object_method(bp, gensym("jsave"), d);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher")));
    object_free(d);
}

TEST_F(Bpatcher, NameNotFoundLeavesAnEmptyPlaceholder)
{
    PostCapture cap;
    atom a;
    atom_setsym(&a, gensym("no_such_patcher_anywhere.plixpat"));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    const std::string out = cap.text();
    EXPECT_NE(out.find("bpatcher: error loading patcher no_such_patcher_anywhere.plixpat"), std::string::npos)
        << out;
    EXPECT_TRUE(bp->b_bogus);
    EXPECT_EQ(jbox_getobject(bp), (object *)bp);
    EXPECT_EQ(jbox_numinlets(bp), 0);
    EXPECT_EQ(cords(), 0) << "the cords went with the ports";
}

// The old text form: x y w h, the offset, the file name, the flags (border, embed, no scroll) and arguments.
TEST(BpatcherOldForm, StdargsReadsGeometryNameFlagsAndArguments)
{
    struct Row {
        const char *text;
        const char *name;        // null: no entry
        long embed;              // -1: no entry
        long args;               // atoms under "args", -1: no entry
    };
    const Row rows[] = {
        {"10 20 100 50 3 4 inner.plixpat 3 7 foo", "inner.plixpat", 1, 2},
        {"10 20 100 50 3 4 inner.plixpat", "inner.plixpat", -1, -1},
        {"10 20 100 50 3 4", nullptr, -1, -1},
        {"10 20 100 50 3", nullptr, -1, -1},   // too short: nothing read
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.text);
        t_dictionary *d = dictionary_new();
        atom av[16];
        short ac = 16;
        ASSERT_EQ(text_toatoms(r.text, &ac, av), 0);
        plixclass *c = class_findbyname(gensym("box"), gensym("bpatcher"));
        ASSERT_NE(c, nullptr);
        method sa = class_method(c, gensym("stdargs"));
        sa(d, gensym("bpatcher"), (void *)(t_ptr_int)ac, av);
        symbol *name = nullptr;
        if (r.name) {
            EXPECT_EQ(dictionary_getsym(d, gensym("name"), &name), 0);
            EXPECT_EQ(name, gensym(r.name));
        } else {
            EXPECT_FALSE(dictionary_hasentry(d, gensym("name")));
        }
        t_atom_long embed = -1;
        dictionary_getlong(d, gensym("embed"), &embed);
        EXPECT_EQ(embed, r.embed);
        long n = -1;
        atom *args = nullptr;
        if (dictionary_getatoms(d, gensym("args"), &n, &args) != 0)
            n = -1;
        EXPECT_EQ(n, r.args);
        const bool rect = dictionary_hasentry(d, gensym("patching_rect"));
        EXPECT_EQ(rect, ac >= 6);
        object_free(d);
    }
}

} // namespace

namespace {

/* A marker on a patcher: a patcher made again by a reload has none. */
void mark(t_jpatcher *q)
{
    object_obex_storeflags(q, gensym("bpatcher_test_marker"), (object *)q, OBJ_FLAG_DATA);
}

bool marked(t_jpatcher *q)
{
    object *o = nullptr;
    return q && object_obex_lookup(q, gensym("bpatcher_test_marker"), &o) == 0 && o == (object *)q;
}

/* Loads the named file into the box with the parent's folder as the default folder. */
void replace_with(t_jpatcher *p, t_jbox *bp, const char *name)
{
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    atom a;
    atom_setsym(&a, gensym(name));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    path_setdefault(savedpath, 0);
}

} // namespace

TEST_F(Bpatcher, AFileOfAnotherTypeGivesWayToItsPlixpatSibling)
{
    object_attr_setlong(bp, gensym("embed"), 0);
    replace_with(p, bp, "bpsibling.txt");
    ASSERT_EQ(object_classname(jbox_getobject(bp)), gensym("jpatcher"));
    EXPECT_EQ(jbox_numinlets(bp), 2);
    EXPECT_EQ(jbox_numoutlets(bp), 1);
    EXPECT_EQ(object_attr_getsym(bp, gensym("name")), gensym("bpsibling.txt"));
}

// Arguments of a file box reload its patcher; those of an embedded box, or of a patcher with unsaved edits,
// only say that they wait for the next reload.
TEST_F(Bpatcher, ArgumentsReloadAFileBoxAndWaitOnAnEmbeddedOne)
{
    atom one;
    atom_setlong(&one, 1);
    {
        PostCapture cap;
        mark(shown());
        object_attr_setvalueof(bp, gensym("args"), 1, &one);
        EXPECT_NE(cap.text().find("args will be updated when patcher is reloaded"), std::string::npos) << cap.text();
        EXPECT_TRUE(marked(shown())) << "an embedded patcher is not reloaded";
    }
    object_attr_setlong(bp, gensym("embed"), 0);
    replace_with(p, bp, "bpsibling.plixpat");
    ASSERT_EQ(jbox_numinlets(bp), 2);
    mark(shown());
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    {
        PostCapture cap;
        atom two[2];
        atom_setlong(two, 1);
        atom_setlong(two + 1, 2);
        object_attr_setvalueof(bp, gensym("args"), 2, two);
        EXPECT_EQ(cap.text().find("args will be updated"), std::string::npos) << cap.text();
    }
    path_setdefault(savedpath, 0);
    ASSERT_EQ(object_classname(jbox_getobject(bp)), gensym("jpatcher"));
    EXPECT_FALSE(marked(shown())) << "a file box reloads";
    EXPECT_EQ(jbox_numinlets(bp), 2);
    // A change of the file on disk reloads it too.
    mark(shown());
    object_method(bp, gensym("pupdate"), bp, shown());
    EXPECT_FALSE(marked(shown()));
    EXPECT_EQ(jbox_numinlets(bp), 2);
}

// The file a file box shows changed on disk: its watch tells the shown patcher, which the box reloads, and the
// box takes the new contents' ports.
TEST_F(Bpatcher, AFileBoxReloadsWhenItsFileChanges)
{
    char t[] = "/tmp/plix_bpwatch_XXXXXX";
    ASSERT_NE(mkdtemp(t), nullptr);
    const std::string dir = t;
    auto write = [&](int inlets) {
        std::string boxes;
        for (int i = 0; i < inlets; i++)
            boxes += std::string(i ? "," : "") + "{\"box\":{\"plixclass\":\"inlet\",\"id\":\"obj-" +
                     std::to_string(i + 1) + "\",\"patching_rect\":[" + std::to_string(10 + 40 * i) + ",10,30,30]}}";
        std::ofstream(dir + "/.watched.plixpat") << "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + boxes +
                                                          "],\"lines\":[]}}";
        std::filesystem::rename(dir + "/.watched.plixpat", dir + "/watched.plixpat");
    };
    write(1);
    object_attr_setlong(bp, gensym("embed"), 0);
    atom a;
    atom_setsym(&a, gensym((dir + "/watched.plixpat").c_str()));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    ASSERT_EQ(object_classname(jbox_getobject(bp)), gensym("jpatcher"));
    ASSERT_EQ(jbox_numinlets(bp), 1);
    ASSERT_NE(shown()->p_filewatcher, nullptr) << "the shown patcher watches its file";
    mark(shown());
    write(3);
    filewatchermanager_notify(filewatcherclient_manager(shown()->p_filewatcher));
    EXPECT_FALSE(marked(shown())) << "the box did not reload";
    EXPECT_EQ(jbox_numinlets(bp), 3);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// The embedded patcher's inlet and outlet boxes number the box's ports as a subpatcher's do: moving, adding
// and removing them while the parent's cords are attached keeps each cord on the port it was made to, with its
// number following, and messages still reach the box they were meant for.
TEST_F(Bpatcher, PortsFollowTheInletBoxesWhileCordsAreAttached)
{
    t_jpatcher *inner = shown();
    ASSERT_NE(inner, nullptr);
    t_jbox *ina = jpatcher_getboxfromid(inner, gensym("in-a")), *inb = jpatcher_getboxfromid(inner, gensym("in-b"));
    ASSERT_TRUE(ina && inb);
    t_jbox *i1 = box_of(p, "i1"), *i2 = box_of(p, "i2");
    auto cord_into = [&](t_jbox *from) -> t_jpatchline * {
        for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
            auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
            if (l->l_box1 == from && l->l_box2 == bp)
                return l;
        }
        return nullptr;
    };
    const auto check = [&](long n1, long n2, const char *where) {
        SCOPED_TRACE(where);
        t_jpatchline *c1 = cord_into(i1), *c2 = cord_into(i2);
        ASSERT_TRUE(c1 && c2);
        EXPECT_EQ(c1->l_inletnum, n1);
        EXPECT_EQ(c2->l_inletnum, n2);
        EXPECT_EQ(jbox_getinlet(bp, (long)c1->l_inletnum), (void *)c1->l_inlet);
        EXPECT_EQ(jbox_getinlet(bp, (long)c2->l_inletnum), (void *)c2->l_inlet);
        EXPECT_EQ(bang("i1"), "a int 1");
        EXPECT_EQ(bang("i2"), "x int 2");
    };
    const t_rect r = ina->b_patching_rect;
    jbox_setrect(ina, gensym("patching_rect"), 300., r.y, r.width, r.height);
    check(1, 0, "in-a moved right of in-b");
    atom av[3];
    atom_setlong(av, 0);
    atom_setlong(av + 1, 10);
    atom_setlong(av + 2, 15);
    object_method_typed(inner, gensym("inlet"), 3, av, nullptr);
    EXPECT_EQ(jbox_numinlets(bp), 3);
    check(2, 1, "a new inlet at the left");
    jbox_setrect(ina, gensym("patching_rect"), 0., r.y, r.width, r.height);
    check(0, 2, "in-a moved to the far left");
}

#include "data/boxtext/boxtext.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/newest.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "kernel/attributes/attrattr.h"

#include <utility>
#include <vector>

namespace {

/* A drag under way: items are file names of one role; offered actions are logged "selector label". */
struct testdrag {
    object ob;
    symbol *role;
    const char *item;
    std::vector<std::string> *actions;
};
plixclass *s_drag = nullptr;

void *td_matchdragrole(testdrag *d, symbol *role, void *)
{
    return (void *)(t_ptr_int)(role == d->role);
}
void td_add(testdrag *d, object *, symbol *sel, const char *label, void *)
{
    d->actions->push_back(std::string(sel->s_name) + " " + label);
}
void *td_getitemstring(testdrag *d, t_ptr_int index, void *)
{
    return (void *)(index == 0 ? d->item : "");
}

testdrag *drag_new(const char *role, const char *item, std::vector<std::string> *actions)
{
    if (!s_drag) {
        s_drag = class_new("bpatcher_test_drag", nullptr, nullptr, (long)sizeof(testdrag), nullptr, 0);
        class_addmethod(s_drag, PLIX_METHOD(td_matchdragrole), "matchdragrole", A_CANT, 0);
        class_addmethod(s_drag, PLIX_METHOD(td_add), "add", A_CANT, 0);
        class_addmethod(s_drag, PLIX_METHOD(td_getitemstring), "getitemstring", A_CANT, 0);
    }
    auto *d = (testdrag *)object_alloc(s_drag);
    d->role = gensym(role);
    d->item = item;
    d->actions = actions;
    return d;
}

} // namespace

// A dragged patcher file is offered as "Set Patcher"; other drags are not. Dropping it names the box's file as
// one undo step, whose undo brings the old file back.
TEST_F(Bpatcher, ADroppedPatcherFileReplacesThePatcherAsOneUndoStep)
{
    object_attr_setlong(bp, gensym("embed"), 0);
    replace_with(p, bp, "bpsibling.plixpat");
    ASSERT_EQ(jbox_numinlets(bp), 2);
    std::vector<std::string> actions;
    struct Row {
        const char *role;
        long accepted;
    };
    for (const Row &r : {Row{"patcher", 1}, Row{"helpfile", 1}, Row{"audiofile", 0}}) {
        actions.clear();
        testdrag *d = drag_new(r.role, "inoutlets.plixpat", &actions);
        EXPECT_EQ((long)(t_ptr_int)object_method(bp, gensym("acceptsdrag_unlocked"), d, nullptr), r.accepted) << r.role;
        EXPECT_EQ(actions, r.accepted ? std::vector<std::string>{"drag_replace Set Patcher"} : std::vector<std::string>{})
            << r.role;
        object_free(d);
    }
    auto *c = (t_jpatchercontroller *)p->p_controller;
    ASSERT_NE(c, nullptr);
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    testdrag *d = drag_new("patcher", "inoutlets.plixpat", &actions);
    object_method(bp, gensym("drag_replace"), d, (void *)0);
    object_free(d);
    EXPECT_EQ(object_attr_getsym(bp, gensym("name")), gensym("inoutlets.plixpat"));
    EXPECT_EQ(jbox_numinlets(bp), 0) << "the dropped file is loaded";
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "dragpatcher");
    jpatchercontroller_undo(c);
    path_setdefault(savedpath, 0);
    EXPECT_EQ(object_attr_getsym(bp, gensym("name")), gensym("bpsibling.plixpat"));
    EXPECT_EQ(jbox_numinlets(bp), 2);
    EXPECT_EQ(object_method(bp, gensym("dragtarget"), (void *)1), (void *)shown());
    EXPECT_EQ(object_method(bp, gensym("dragtarget"), (void *)0), (void *)bp);
}

// The context menu names what the box shows: an embedded patcher, a file, or nothing at all.
TEST_F(Bpatcher, TheContextMenuNamesWhatTheBoxShows)
{
    auto items = [&]() {
        long n = 0;
        symbol *labels[2] = {nullptr, nullptr};
        object_method(bp, gensym("contextmenu"), &n, labels);
        std::vector<std::string> out;
        for (long i = 0; i < n; i++)
            out.push_back(labels[i] ? labels[i]->s_name : "?");
        return out;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(items(), (V{"New Patcher With Contents of Embedded Patcher", "New View of Embedded Patcher"}));
    object_attr_setlong(bp, gensym("embed"), 0);
    replace_with(p, bp, "bpsibling.plixpat");
    EXPECT_EQ(items(), (V{"Open Original bpsibling.plixpat", "New View of bpsibling.plixpat"}));
    {
        PostCapture cap;
        replace_with(p, bp, "no_such_patcher_anywhere.plixpat");
    }
    EXPECT_EQ(items(), V{});
}

// The old text form of an embedded box: the box holds "#BP" until "pop", which shows the patcher read last and
// gives the link back; a box freed before its "pop" gives it back too.
TEST_F(Bpatcher, PopShowsThePatcherReadLastAndGivesBackTheLink)
{
    symbol *link = gensym("#BP");
    object *before = link->s_thing;
    auto *old = (t_jbox *)newobject_sprintf((object *)p, "@plixclass bpatcher @embed 1 @patching_rect 0 0 80 80");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(link->s_thing, (object *)old);
    auto *contents = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(contents, nullptr);
    newest_set((object *)contents);
    object_method(link->s_thing, gensym("pop"), (void *)0);
    EXPECT_EQ(jbox_getobject(old), (object *)contents);
    EXPECT_EQ(contents->p_box, old);
    EXPECT_EQ(link->s_thing, before);

    auto *unread = (t_jbox *)newobject_sprintf((object *)p, "@plixclass bpatcher @embed 1 @patching_rect 0 0 80 80");
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(link->s_thing, (object *)unread);
    jpatcher_deleteobj(p, unread);
    EXPECT_EQ(link->s_thing, before) << "no link to a freed box is left";
}

// Read as old text, the patcher the text makes for an embedded box is the box's once its "pop" shows it: the
// reading frees what no box of it took, but not that patcher.
TEST_F(Bpatcher, OldTextKeepsThePatcherItsEmbeddedBoxShows)
{
    auto *old = (t_jbox *)newobject_sprintf((object *)p, "@plixclass bpatcher @embed 1 @patching_rect 0 0 80 80");
    ASSERT_NE(old, nullptr);
    t_binbuf *b = binbuf_new();
    std::string text = "#N vpatcher 10 10 200 200; #P newex 10 10 50 196617 bpcontent58; #P pop; #BP pop 0;";
    char *cursor = text.data();
    ASSERT_EQ(binbuf_text(b, &cursor, (long)text.size()), 0);
    {
        PostCapture cap;
        jpatcher_pastefrombinbuf(p, b, 0);
    }
    object_free(b);
    auto *shown = (t_jpatcher *)jbox_getobject(old);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE((object *)shown, (object *)old);
    EXPECT_EQ(object_classname(shown), gensym("jpatcher"));
    EXPECT_EQ(shown->p_box, old);
    ASSERT_EQ(linklist_getsize(shown->p_boxes), 1) << "the contents the text read into it";
    jpatcher_deleteobj(p, old);
}

// The box as an ordinary patcher box: its contents when embedded, its file when loaded, an empty patcher else.
TEST_F(Bpatcher, TransformToPatcherKeepsContentsOrFile)
{
    auto transform = [&]() {
        t_dictionary *d = nullptr;
        object_method(bp, gensym("transform_topatcher"), gensym("transform_topatcher"), &d);
        return d;
    };
    t_dictionary *d = transform();
    ASSERT_NE(d, nullptr);
    symbol *cls = nullptr;
    dictionary_getsym(d, gensym("plixclass"), &cls);
    EXPECT_EQ(cls, gensym("newobj"));
    EXPECT_TRUE(dictionary_hasentry(d, gensym("patcher")));
    object_free(d);
    object_attr_setlong(bp, gensym("embed"), 0);
    replace_with(p, bp, "bpsibling.plixpat");
    d = transform();
    ASSERT_NE(d, nullptr);
    symbol *text = nullptr;
    dictionary_getsym(d, gensym("text"), &text);
    EXPECT_EQ(text, gensym("bpsibling.plixpat"));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("patcher")));
    object_free(d);
    // The file database offers this box patchers to replace its own.
    auto *l = (t_linklist *)object_method(bp, gensym("getfilesquery"));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(linklist_getsize(l), 1);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)linklist_getindex(l, 0), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(av), gensym("bpatchers"));
    EXPECT_EQ(atom_getsym(av + 1), gensym("replace"));
    object_free(l);
}

namespace {

/* A listener in the parent's view list: records the box notices the patcher passes to its views. */
struct noticeview {
    object ob;
    std::vector<std::string> *heard;
    t_jbox *about;
};

void nv_boxnotify(noticeview *v, symbol *s, void *item)
{
    if (item == v->about)
        v->heard->push_back(s->s_name);
}

noticeview *noticeview_new(t_jpatcher *p, t_jbox *about, std::vector<std::string> *heard)
{
    static plixclass *c = [] {
        plixclass *k = class_new("bpnoticeview", nullptr, nullptr, (long)sizeof(noticeview), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(nv_boxnotify), "boxnotify", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *v = (noticeview *)object_alloc(c);
    v->heard = heard;
    v->about = about;
    linklist_append(p->p_views, v);
    return v;
}

void noticeview_free(t_jpatcher *p, noticeview *v)
{
    linklist_chuckobject(p->p_views, v);
    object_free(v);
}

bool has(const std::vector<std::string> &v, const char *s)
{
    for (const std::string &x : v)
        if (x == s)
            return true;
    return false;
}

} // namespace

// Replacing the shown patcher tells the parent's views (through the box header) to drop the contained view and
// to build it anew.
TEST_F(Bpatcher, TheBoxHeaderPassesItsNoticesToThePatcher)
{
    std::vector<std::string> heard;
    noticeview *v = noticeview_new(p, bp, &heard);
    object_attr_setlong(bp, gensym("embed"), 0);
    EXPECT_TRUE(has(heard, "freecontainedview"));
    heard.clear();
    replace_with(p, bp, "bpsibling.plixpat");
    EXPECT_TRUE(has(heard, "rebuildcontainedview"));
    EXPECT_FALSE(has(heard, "freecontainedview")) << "nothing was shown before";
    heard.clear();
    replace_with(p, bp, "inoutlets.plixpat");
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard.front(), "freecontainedview");
    EXPECT_TRUE(has(heard, "rebuildcontainedview"));
    noticeview_free(p, v);
}

// A file loaded from the box's name knows its own name and folder and is an abstraction; an embedded one has no
// folder, and the name cannot be set while the box embeds its patcher.
TEST_F(Bpatcher, AShownFileKnowsItsNameAndEmbeddingForgetsIt)
{
    EXPECT_NE(object_attr_getdisabled(bp, gensym("name")), 0) << "embedded";
    object_attr_setlong(bp, gensym("embed"), 0);
    EXPECT_EQ(object_attr_getdisabled(bp, gensym("name")), 0);
    replace_with(p, bp, "bpsibling.plixpat");
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->p_filename, gensym("bpsibling.plixpat"));
    EXPECT_NE(shown()->p_path, 0);
    EXPECT_NE(shown()->p_abstraction, 0);
    object_attr_setlong(bp, gensym("embed"), 1);
    EXPECT_EQ(shown()->p_path, 0);
    EXPECT_EQ(shown()->p_abstraction, 0);
    EXPECT_NE(object_attr_getdisabled(bp, gensym("name")), 0);
}

// Edits that replace what an embedded box shows keep it for undo: a patcher file dropped on the box, and
// switching embedding off (which reloads the named file, here none).
TEST_F(Bpatcher, UndoBringsBackTheEmbeddedPatcherAFileOrEmbedSwitchReplaced)
{
    auto *c = (t_jpatchercontroller *)p->p_controller;
    ASSERT_NE(c, nullptr);
    auto inner_has_ra = [&]() {
        return object_classname(shown()) == gensym("jpatcher") && jpatcher_getboxfromid(shown(), gensym("ra"));
    };
    ASSERT_TRUE(inner_has_ra());
    std::vector<std::string> actions;
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    testdrag *d = drag_new("patcher", "inoutlets.plixpat", &actions);
    object_method(bp, gensym("drag_replace"), d, (void *)0);
    object_free(d);
    path_setdefault(savedpath, 0);
    EXPECT_FALSE(inner_has_ra()) << "the dropped file replaces the embedded patcher";
    EXPECT_EQ(jbox_numinlets(bp), 0);
    jpatchercontroller_undo(c);
    EXPECT_TRUE(inner_has_ra());
    EXPECT_EQ(jbox_numinlets(bp), 2);
    EXPECT_NE(object_attr_getlong(bp, gensym("embed")), 0);

    atom target, off;
    atom_setobj(&target, bp);
    atom_setlong(&off, 0);
    {
        PostCapture cap;
        jpatchercontroller_setattr(c, 1, &target, gensym("embed"), -1, 1, &off);
    }
    EXPECT_EQ(object_attr_getlong(bp, gensym("embed")), 0);
    EXPECT_TRUE(bp->b_bogus) << "no file is named";
    jpatchercontroller_undo(c);
    EXPECT_NE(object_attr_getlong(bp, gensym("embed")), 0);
    EXPECT_TRUE(inner_has_ra());
    EXPECT_EQ(jbox_numinlets(bp), 2);
}

// The transform is declared as one: the box offers it under its label.
TEST(BpatcherClass, OffersItsTransformUnderItsLabel)
{
    plixclass *c = class_findbyname(gensym("box"), gensym("bpatcher"));
    ASSERT_NE(c, nullptr);
    object *mo = class_getmethod_object(c, gensym("transform_topatcher"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Bpatcher to Patcher"));
}

namespace {

long s_displayed = 0;
long displayed(t_jbox *)
{
    return s_displayed;
}

/* A stand-in for the patcher view ("patcherview"): made only while a test has switched it on, it records the
   patcher it was made for; the test frees what it made. */
struct standinview {
    object ob;
};
bool s_views_on = false;
std::vector<std::pair<standinview *, object *>> s_views;

void *sv_new(symbol *, long argc, atom *argv);
void sv_vis(standinview *) {}

plixclass *standin_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("patcherview", PLIX_METHOD(sv_new), nullptr, (long)sizeof(standinview), nullptr,
                                 A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(sv_vis), "vis", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

void *sv_new(symbol *, long argc, atom *argv)
{
    if (!s_views_on)
        return nullptr;
    auto *v = (standinview *)object_alloc(standin_class());
    s_views.push_back({v, argc > 0 && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr});
    return v;
}

long views_made_for(t_jpatcher *q)
{
    long n = 0;
    for (auto &v : s_views)
        n += v.second == (object *)q;
    return n;
}

using bpatcher_dblclick_fn = void (*)(object *, object *, t_pt, long);

} // namespace

// A double click inside a shown embedded view opens the patcher in a window of its own where it hits nothing;
// on a box inside it, or without a contained view, it does nothing.
TEST_F(Bpatcher, DoubleClickOnAnEmptySpotOfTheContainedViewOpensThePatcher)
{
    standin_class();
    const auto saved = g_jbox_view_seams.boxview_displayed;
    g_jbox_view_seams.boxview_displayed = displayed;
    s_views_on = true;
    auto f = reinterpret_cast<bpatcher_dblclick_fn>(
        reinterpret_cast<void (*)(void)>(zgetfn((object *)bp, gensym("mousedoubleclick"))));
    ASSERT_NE(f, nullptr);
    object *parentview = (object *)object_alloc(standin_class());
    struct Row {
        long displayed;
        double x, y;
        long opened;
    };
    // "ra" lies at 50..130 x 100..122 of the inner patcher.
    for (const Row &r : {Row{1, 5, 5, 1}, Row{1, 60, 110, 0}, Row{0, 5, 5, 0}}) {
        s_displayed = r.displayed;
        const long before = views_made_for(shown());
        f((object *)bp, parentview, t_pt{r.x, r.y}, 0);
        EXPECT_EQ(views_made_for(shown()) - before, r.opened) << r.x << "," << r.y << " displayed " << r.displayed;
    }
    s_views_on = false;
    g_jbox_view_seams.boxview_displayed = saved;
    for (auto &v : s_views)
        object_free(v.first);
    s_views.clear();
    object_free(parentview);
}

namespace {

/* A patcher holding one embedded patcher box "bp" (an empty patcher inside) whose entry ends with extra. */
t_jpatcher *view_patcher(const std::string &extra)
{
    const std::string text = "{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"bpatcher\",\"id\":\"bp\",\"embed\":1,"
                             "\"patching_rect\":[10,10,120,90],\"patcher\":{\"boxes\":[],\"lines\":[]}" +
                             extra + "}}],\"lines\":[]}}";
    return (t_jpatcher *)jpatcher_load_frombuffer("view.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
}

const char *const k_viewkeys[8] = {"viewvisibility", "offset", "lockeddragscroll", "clickthrough",
                                   "enablehscroll", "enablevscroll", "bgmode", "border"};

/* The values the box entry holds under the eight keys, in order ("offset" gives two); NaN for a key missing. */
std::vector<double> view_values(t_dictionary *d)
{
    std::vector<double> v;
    for (const char *k : k_viewkeys) {
        long ac = 0;
        atom *av = nullptr;
        const long want = std::string(k) == "offset" ? 2 : 1;
        if (dictionary_getatoms(d, gensym(k), &ac, &av) != 0 || ac != want) {
            for (long i = 0; i < want; i++)
                v.push_back(std::nan(""));
            continue;
        }
        for (long i = 0; i < ac; i++)
            v.push_back(atom_getfloat(av + i));
    }
    return v;
}

std::vector<double> saved_view_values(t_jbox *b)
{
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(b, d);
    std::vector<double> v = view_values(d);
    object_free(d);
    return v;
}

std::string saved_text(t_jpatcher *p)
{
    t_dictionary *top = dictionary_new();
    jpatcher_appendtodictionary(p, top);
    t_handle h = nullptr;
    std::string text;
    if (jsonblob_write((object *)top, &h) == 0 && h)
        text = *h;
    if (h)
        sysmem_freehandle(h);
    object_free(top);
    return text;
}

} // namespace

// The embedded view's eight settings: what the box entry gives is kept, written back with the box and read
// again from the written file; what it leaves out has its default (the view shown, nothing else on).
TEST(BpatcherView, TheEntrysViewSettingsAreKeptAndWrittenBack)
{
    struct Row {
        const char *extra;
        std::vector<double> want;   // viewvisibility, offset x, y, lockeddragscroll, clickthrough, h, v, bgmode, border
    };
    const Row rows[] = {
        {"", {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {",\"offset\":[10.5,-20],\"border\":1,\"bgmode\":2", {1, 10.5, -20, 0, 0, 0, 0, 2, 1}},
        {",\"viewvisibility\":0,\"clickthrough\":1,\"enablehscroll\":1,\"enablevscroll\":1,\"lockeddragscroll\":1",
         {0, 0, 0, 1, 1, 1, 1, 0, 0}},
    };
    for (const Row &r : rows) {
        t_jpatcher *p = view_patcher(r.extra);
        ASSERT_NE(p, nullptr) << r.extra;
        t_jbox *b = box_of(p, "bp");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(saved_view_values(b), r.want) << r.extra;
        // Through the file's text and back.
        const std::string text = saved_text(p);
        object_free(p);
        auto *again =
            (t_jpatcher *)jpatcher_load_frombuffer("again.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(again, nullptr) << text;
        t_jbox *b2 = box_of(again, "bp");
        ASSERT_NE(b2, nullptr) << text;
        EXPECT_EQ(saved_view_values(b2), r.want) << text;
        object_free(again);
    }
}

// The offset takes exactly two numbers; anything else is refused and the offset stays.
TEST(BpatcherView, TheOffsetTakesExactlyTwoNumbers)
{
    t_jpatcher *p = view_patcher(",\"offset\":[10,20]");
    ASSERT_NE(p, nullptr);
    t_jbox *b = box_of(p, "bp");
    ASSERT_NE(b, nullptr);
    auto offset = [&] {
        long ac = 0;
        atom *av = nullptr;
        std::vector<double> v;
        if (object_attr_getvalueof(b, gensym("offset"), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                v.push_back(atom_getfloat(av + i));
        if (av)
            sysmem_freeptr(av);
        return v;
    };
    ASSERT_EQ(offset(), (std::vector<double>{10, 20}));
    atom one[1], three[3], mixed[2];
    atom_setfloat(one, 5);
    atom_setfloat(three, 1), atom_setfloat(three + 1, 2), atom_setfloat(three + 2, 3);
    atom_setsym(mixed, gensym("left")), atom_setlong(mixed + 1, 4);
    struct Row {
        long ac;
        atom *av;
    };
    for (const Row &r : {Row{1, one}, Row{3, three}, Row{2, mixed}}) {
        EXPECT_NE(object_attr_setvalueof(b, gensym("offset"), r.ac, r.av), 0) << r.ac;
        EXPECT_EQ(offset(), (std::vector<double>{10, 20})) << r.ac;
    }
    atom two[2];
    atom_setlong(two, -3), atom_setfloat(two + 1, 7.5);
    EXPECT_EQ(object_attr_setvalueof(b, gensym("offset"), 2, two), 0);
    EXPECT_EQ(offset(), (std::vector<double>{-3, 7.5}));
    object_free(p);
}

// Hiding the view greys the seven other settings and showing it brings them back; the override colour is
// offered only in the override background mode.
TEST(BpatcherView, HidingTheViewGreysItsSettings)
{
    t_jpatcher *p = view_patcher("");
    ASSERT_NE(p, nullptr);
    t_jbox *b = box_of(p, "bp");
    ASSERT_NE(b, nullptr);
    auto greyed = [&] {
        std::vector<long> v;
        for (const char *k : k_viewkeys)
            v.push_back(object_attr_getdisabled(b, gensym(k)) ? 1 : 0);
        return v;
    };
    EXPECT_EQ(greyed(), (std::vector<long>{0, 0, 0, 0, 0, 0, 0, 0}));
    object_attr_setlong(b, gensym("viewvisibility"), 0);
    EXPECT_EQ(greyed(), (std::vector<long>{0, 1, 1, 1, 1, 1, 1, 1}));
    object_attr_setlong(b, gensym("viewvisibility"), 1);
    EXPECT_EQ(greyed(), (std::vector<long>{0, 0, 0, 0, 0, 0, 0, 0}));
    for (long mode : {2L, 0L, 1L, 2L}) {
        object_attr_setlong(b, gensym("bgmode"), mode);
        EXPECT_EQ(object_attr_getdisabled(b, gensym("bgcolor")) ? 1 : 0, mode == 2 ? 0 : 1) << mode;
    }
    object_free(p);
}

// An empty box lets a click through only with "clickthrough" on; a box showing a patcher always takes it.
TEST(BpatcherView, OnlyAnEmptyBoxWithClickThroughLetsTheClickPass)
{
    const std::string empty = "{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"bpatcher\",\"id\":\"bp\","
                              "\"patching_rect\":[10,10,120,90]}}],\"lines\":[]}}";
    auto *e = (t_jpatcher *)jpatcher_load_frombuffer("empty.plixpat", 0, empty.c_str(), (long)empty.size(), 0, nullptr);
    ASSERT_NE(e, nullptr);
    t_jpatcher *s = view_patcher("");
    ASSERT_NE(s, nullptr);
    struct Row {
        t_jpatcher *p;
        long clickthrough, takes;
    };
    for (const Row &r : {Row{e, 0, 1}, Row{e, 1, 0}, Row{s, 0, 1}, Row{s, 1, 1}}) {
        t_jbox *b = box_of(r.p, "bp");
        ASSERT_NE(b, nullptr);
        object_attr_setlong(b, gensym("clickthrough"), r.clickthrough);
        EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("hittest")), r.takes)
            << (r.p == e ? "empty" : "shown") << " clickthrough " << r.clickthrough;
    }
    object_free(e);
    object_free(s);
}

namespace {

/* An embedded patcher box made in patcher q through its "newobject" message, showing an empty patcher. */
t_jbox *embedded_box_in(t_jpatcher *q)
{
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, 10), atom_setfloat(r + 1, 10), atom_setfloat(r + 2, 80), atom_setfloat(r + 3, 60);
    dictionary_appendsym(d, gensym("plixclass"), gensym("bpatcher"));
    dictionary_appendlong(d, gensym("embed"), 1);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom a, rv;
    atom_setobj(&a, d);
    atom_setlong(&rv, 0);
    const t_plixerr err = jpatcher_newobject(q, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return err == 0 && atom_gettype(&rv) == A_OBJ ? (t_jbox *)atom_getobj(&rv) : nullptr;
}

} // namespace

// A patcher is never shown inside itself: an embedded patcher box told to show the patcher it is in, or one
// holding that, refuses with a message and keeps what it showed (the patcher offered stays where it is).
TEST_F(Bpatcher, APatcherHoldingTheBoxIsRefusedAndKept)
{
    t_jpatcher *inner = shown();
    ASSERT_NE(inner, nullptr);
    t_jbox *deeper = embedded_box_in(inner);
    ASSERT_NE(deeper, nullptr);
    t_jpatcher *deepest = (t_jpatcher *)jbox_getobject(deeper);
    ASSERT_EQ(object_classname(deepest), gensym("jpatcher"));
    struct Row {
        t_jbox *box;
        t_jpatcher *offered;
        t_jpatcher *kept;
    };
    for (const Row &r : {Row{bp, p, inner}, Row{deeper, p, deepest}, Row{deeper, inner, deepest}}) {
        PostCapture cap;
        object_method(r.box, gensym("setpatcher"), r.offered);
        const std::string out = cap.text();
        EXPECT_NE(out.find("a patcher can't be shown inside itself"), std::string::npos) << out;
        EXPECT_EQ((t_jpatcher *)jbox_getobject(r.box), r.kept);
        EXPECT_EQ(r.kept->p_box, r.box);
    }
    // The patchers offered are whole: messages still run through the parent and the box.
    EXPECT_EQ(shown(), inner);
    EXPECT_EQ(bang("i1"), "a int 1");
    EXPECT_EQ(bang("i2"), "x int 2");
}

// Nor is the file of the patcher the box is in: naming it is refused with a message, not loaded a level deeper.
TEST_F(Bpatcher, TheFileOfAPatcherHoldingTheBoxIsNotLoaded)
{
    ASSERT_EQ(p->p_filename, gensym("bpatcher.plixpat"));
    object_attr_setlong(bp, gensym("embed"), 0);
    const short savedpath = path_getdefault();
    path_setdefault((short)p->p_path, 0);
    PostCapture cap;
    atom a;
    atom_setsym(&a, gensym("bpatcher.plixpat"));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    path_setdefault(savedpath, 0);
    const std::string out = cap.text();
    EXPECT_NE(out.find("bpatcher: bpatcher.plixpat holds this box: a patcher can't be shown inside itself"),
              std::string::npos)
        << out;
    EXPECT_TRUE(bp->b_bogus);
    EXPECT_EQ(jbox_getobject(bp), (object *)bp);
    // Another file still loads.
    path_setdefault((short)p->p_path, 0);
    atom_setsym(&a, gensym("inoutlets.plixpat"));
    typedmess((object *)bp, gensym("replace"), 1, &a);
    path_setdefault(savedpath, 0);
    EXPECT_EQ(object_classname(jbox_getobject(bp)), gensym("jpatcher"));
}
