// Drag and drop onto a patcher: which drag offers which actions (in order, with their texts), what each chosen
// action makes at the drop point (classes not built yet come out as placeholders keeping the dropped data),
// that one undo takes a whole drop back, the lock inquiry, and the readers of dropped bytes.
#include <gtest/gtest.h>

#include "app/prefs/objectcollection.h"
#include "kernel/symbols/plixsyms.h"
#include "platform/platform_files.h"
#include "files/search/search.h"
#include "files/files.h"
#include "files/formats/fileformat.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "data/dictobj.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

namespace drop_test {

namespace {

std::vector<std::string> offered(t_jdrag *d)
{
    std::vector<std::string> out;
    for (long k = 0; k < jdrag_actioncount(d); k++)
        out.push_back(jdrag_getactionlabel(d, k));
    return out;
}

/* The saved boxes of p: "class text [key=value ...] @x,y", front-most first. */
std::vector<std::string> saved_boxes(t_jpatcher *p)
{
    const long first = 0;
    std::vector<std::string> out;
    t_dictionary *top = files_savedict(p);
    t_dictionary *pd = files_patcherdict(top);
    object *arr = nullptr;
    if (pd && dictionary_getatomarray(pd, gensym("boxes"), &arr) == 0 && arr) {
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms((t_atomarray *)arr, &n, &av);
        for (long k = first; k < n; k++) {
            t_dictionary *box = nullptr;
            dictionary_getdictionary((t_dictionary *)atom_getobj(av + k), gensym("box"), (object **)&box);
            if (!box)
                continue;
            std::string s;
            symbol *cls = nullptr;
            dictionary_getsym(box, gensym("plixclass"), &cls);
            s = cls ? cls->s_name : "?";
            for (const char *key : {"text", "pic", "name", "prefix", "embed", "extract", "autofit", "filename", "url"}) {
                long ac = 0;
                atom *kv = nullptr;
                if (dictionary_getatoms(box, gensym(key), &ac, &kv) != 0 || ac <= 0)
                    continue;
                char buf[2048];
                buf[0] = 0;
                atoms_totext(buf, (short)ac, kv);
                s += std::string(" ") + (std::string(key) == "text" ? "" : std::string(key) + "=") + buf;
            }
            long ac = 0;
            atom *r = nullptr;
            if (dictionary_getatoms(box, gensym("patching_rect"), &ac, &r) == 0 && ac >= 2)
                s += " @" + std::to_string((int)atom_getfloat(r)) + "," + std::to_string((int)atom_getfloat(r + 1));
            out.push_back(s);
        }
    }
    object_free(top);
    return out;
}

/* The saved boxes a drop added (those of after not in before), sorted. */
std::vector<std::string> added(const std::vector<std::string> &before, const std::vector<std::string> &after)
{
    std::vector<std::string> b = before, a = after, out;
    std::sort(b.begin(), b.end());
    std::sort(a.begin(), a.end());
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

long s_choice = 0;
long choose(object *, long, const char **)
{
    return s_choice;
}

/* A dragged attribute: answers its names, its format and its values as an inspector row would. */
struct attrsource {
    object ob;
};
plixclass *s_attrclass = nullptr;
void *as_getname(attrsource *)
{
    return gensym("size");
}
void as_getformat(attrsource *, long *ac, atom **av)
{
    *ac = 2;
    *av = (atom *)sysmem_newptr(2 * sizeof(atom));
    atom_setsym(*av, gensym("$1"));
    atom_setsym(*av + 1, gensym("$2"));
}
void as_getcurrentvalue(attrsource *, long *ac, atom **av)
{
    *ac = 2;
    *av = (atom *)sysmem_newptr(2 * sizeof(atom));
    atom_setlong(*av, 40);
    atom_setlong(*av + 1, 22);
}
object *attrsource_new(bool withformat)
{
    static plixclass *withfmt = nullptr;
    plixclass *&c = withformat ? withfmt : s_attrclass;
    if (!c) {
        c = class_new(withformat ? "droptest_attr_fmt" : "droptest_attr", nullptr, nullptr, (long)sizeof(attrsource),
                      nullptr, 0);
        class_addmethod(c, PLIX_METHOD(as_getname), "getname", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(as_getcurrentvalue), "getcurrentvalue", A_CANT, 0);
        if (withformat)
            class_addmethod(c, PLIX_METHOD(as_getformat), "getformat", A_CANT, 0);
    }
    return (object *)object_alloc(c);
}

struct DropTest : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    t_jdrag *drag = nullptr;
    std::vector<object *> sources;
    std::string dir;
    void SetUp() override
    {
        p = files_loadtext(R"({"patcher": {"boxes": [
            {"box": {"plixclass": "newobj", "id": "a", "text": "+ 1", "patching_rect": [10, 10, 40, 22]}}]}})");
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        p->p_locked = 0;
        g_jdrag_seams.choose_action = choose;
        s_choice = 0;
        char t[] = "/tmp/plixdropXXXXXX";
        ASSERT_NE(mkdtemp(t), nullptr);
        dir = t;
    }
    void TearDown() override
    {
        g_jdrag_seams = g_jdrag_seams_defaults;
        if (drag)
            object_free(drag);
        for (object *o : sources)
            object_free(o);
        object_free(p);
        std::string cmd = "rm -rf '" + dir + "'";
        (void)std::system(cmd.c_str());
    }
    t_jdrag *make(const char *role, std::initializer_list<const char *> items, object *source = nullptr)
    {
        if (drag)
            object_free(drag);
        drag = jdrag_new();
        symbol *r = gensym(role);
        for (const char *it : items)
            jdrag_additem(drag, it, source, 1, &r);
        jdrag_setlocation(drag, 100, 200);
        return drag;
    }
    long boxes() { return (long)linklist_getsize(p->p_boxes); }
    std::string write(const char *name, const std::string &text)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
};

} // namespace

// Each kind of drag offers its actions in order with the dragged name in their texts; drags the patcher cannot
// use offer nothing.
TEST_F(DropTest, EachKindOfDragOffersItsActionsInOrder)
{
    struct Row {
        const char *role;
        const char *item;
        std::vector<std::string> labels;
    };
    const std::vector<Row> rows = {
        {"message", "int", {"Create a message box with this message name"}},
        {"patcher", "x.plixpat",
         {"Create an instance of x.plixpat as an abstraction", "Create a subpatcher with the contents of x.plixpat",
          "Insert the contents of x.plixpat into the patcher", "Create a bpatcher with the contents of x.plixpat",
          "Open x.plixpat in a new window"}},
        {"helpfile", "h.plixhelp",
         {"Create an instance of h.plixhelp as an abstraction", "Create a subpatcher with the contents of h.plixhelp",
          "Insert the contents of h.plixhelp into the patcher", "Create a bpatcher with the contents of h.plixhelp",
          "Open h.plixhelp in a new window"}},
        {"patcherdictionary", "d", {"Insert the contents into the patcher"}},
        {"object", "metro", {"Create a new instance of metro"}},
        {"prototype", "big", {"Create a new instance of the big prototype"}},
        {"clipping", "c.plixclip", {"Insert the contents of c.plixclip into the patcher"}},
        {"imagefile", "a.png",
         {"Create an fpic object that loads a.png", "Create an embedded image from a.png",
          "Create a message box with 'read a.png'"}},
        {"vectorimagefile", "a.svg",
         {"Create an fpic object that loads a.svg", "Create an embedded image from a.svg",
          "Create a message box with 'read a.svg'"}},
        {"audiofile", "a.wav",
         {"Create a playlist~ object with a.wav", "Create an sfplay~ object with a.wav",
          "Create a buffer~ object with a.wav", "Create a message box with 'open a.wav'"}},
        {"moviefile", "m.mov",
         {"Create a gmr.playlist object with m.mov", "Create an gmr.movie object that loads m.mov",
          "Create an imovie object with m.mov", "Create a message box with 'read m.mov'"}},
        {"javascript", "s.js", {"Create a jsui object that loads s.js", "Create a js object that loads s.js"}},
        {"textfile", "t.txt", {"Create a text object that loads t.txt", "Create a message box with 'read t.txt'"}},
        {"shader", "s.jxs",
         {"Create a gmr.gl.slab object that loads s.jxs", "Create a gmr.gl.shader object that loads s.jxs"}},
        {"webpage", "w.html", {"Create a web browser object that loads w.html"}},
        {"folder", "/tmp/f",
         {"Create a umenu object populated with the contents of /tmp/f", "Create a folder object that loads /tmp/f"}},
        {"file", "z.bin", {"Create a message box with 'read z.bin'"}},
        {"color", "c", {"Set the background color", "Set the editing background color"}},
        // A snippet that fits no patcher falls through to the file tests.
        {"snippetfile", "s.plixsnip", {}},
        {"url", "http://example.org", {}},
        {"module", "m", {}},
        {"nonsense", "q", {}},
    };
    for (const Row &r : rows) {
        make(r.role, {r.item});
        EXPECT_EQ(jpatcher_acceptsdrag(p, drag, nullptr), r.labels.empty() ? 0 : 1) << r.role;
        EXPECT_EQ(offered(drag), r.labels) << r.role;
    }
    // Several roles: the first of the order wins (a patcher before a plain file).
    make("file", {"x.plixpat"});
    symbol *both[2] = {gensym("file"), gensym("patcher")};
    object_free(drag);
    drag = jdrag_new();
    jdrag_additem(drag, "x.plixpat", nullptr, 2, both);
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(jdrag_actioncount(drag), 5);
}

// A dragged attribute offers the message-box forms when it answers its format; a document attribute offers its
// name alone. A registered dictionary's name (after its first character) offers a playlist.
TEST_F(DropTest, AttributesAndRegisteredDictionariesChooseTheirKind)
{
    object *fmt = attrsource_new(true);
    object *plain = attrsource_new(false);
    sources = {fmt, plain};
    make("attribute", {"size"}, fmt);
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(offered(drag), (std::vector<std::string>{"Create an attrui object with this attribute",
                                                      "Create a message box with this attribute",
                                                      "Create a message box with this attribute's current values"}));
    make("attribute", {"size"}, plain);
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(offered(drag), (std::vector<std::string>{"Create an attrui object with this attribute",
                                                      "Create a message box with this attribute name"}));
    t_dictionary *dd = dictionary_new();
    symbol *name = gensym("droptest_named");
    dd = dictobj_register(dd, &name);
    ASSERT_NE(dd, nullptr);
    make("none", {"#droptest_named"});
    EXPECT_EQ(jpatcher_acceptsdrag(p, drag, nullptr), 1);
    EXPECT_EQ(offered(drag), std::vector<std::string>{"Create a playlist object with droptest_named"});
    make("none", {"#droptest_unknown"});
    EXPECT_EQ(jpatcher_acceptsdrag(p, drag, nullptr), 0);
    object_free(dd);
}

// The chosen action makes its boxes at the drop point (later items 25 further); a class not built yet becomes a
// placeholder that keeps the dropped data; the whole drop is one undo step.
TEST_F(DropTest, EachActionMakesItsBoxesAtTheDropPointAsOneUndoStep)
{
    struct Row {
        const char *role;
        std::vector<const char *> items;
        long choice;
        std::vector<std::string> made;
    };
    const std::vector<Row> rows = {
        {"audiofile", {"a.wav", "b.wav", "my c.wav"}, 0, {"newobj playlist~ @sources a.wav b.wav \"my c.wav\" @100,200"}},
        {"audiofile",
         {"a.wav", "b.wav"},
         1,
         {"newobj sfplay~ 2 @audiofile a.wav @100,200", "newobj sfplay~ 2 @audiofile b.wav @125,225"}},
        {"audiofile", {"a.wav"}, 2, {"newobj buffer~ a.wav a.wav -1 @100,200"}},
        {"audiofile", {"a.wav"}, 3, {"message open a.wav @100,200"}},
        {"message", {"int"}, 0, {"number @100,200"}},
        {"message", {"list"}, 0, {"message $1 $2 @100,200"}},
        {"message", {"stop"}, 0, {"message stop @100,200"}},
        {"imagefile", {"a.png"}, 0, {"fpic pic=a.png autofit=1 @100,200"}},
        {"imagefile", {"a.png"}, 1, {"fpic pic=a.png embed=1 autofit=1 @100,200"}},
        {"file", {"z.bin"}, 0, {"message read z.bin @100,200"}},
        {"textfile", {"t.txt"}, 0, {"newobj text t.txt @100,200"}},
        {"javascript", {"s.js"}, 0, {"jsui filename=s.js @100,200"}},
        {"folder", {"/tmp/f"}, 0, {"umenu prefix=/tmp/f @100,200"}},
        {"webpage", {"w.html"}, 0, {"jweb url=w.html @100,200"}},
        {"moviefile", {"m.mov"}, 1, {"newobj gmr.movie @moviefile m.mov @100,200"}},
        {"object", {"metro"}, 0, {"newobj metro @100,200"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.role) + " " + r.items[0] + " #" + std::to_string(r.choice));
        if (drag)
            object_free(drag);
        drag = jdrag_new();
        symbol *role = gensym(r.role);
        for (const char *it : r.items)
            jdrag_additem(drag, it, nullptr, 1, &role);
        jdrag_setlocation(drag, 100, 200);
        s_choice = r.choice;
        jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
        const std::vector<std::string> before = saved_boxes(p);
        const std::string file = files_savetext(p);
        ASSERT_EQ(jpatcher_acceptsdrag(p, drag, nullptr), 1);
        EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
        EXPECT_EQ(added(before, saved_boxes(p)), r.made);
        ASSERT_TRUE(jpatchercontroller_canundo(c));
        EXPECT_EQ(jpatchercontroller_undo(c), 0);
        EXPECT_EQ(files_savetext(p), file) << "one undo takes the whole drop back";
    }
}

// A dropped patcher file: inserted, its boxes and cord land with their top-left at the drop point; as a
// subpatcher, one box holds its contents; undo takes either back whole; a missing file makes nothing.
TEST_F(DropTest, APatcherFileIsInsertedOrWrappedInASubpatcher)
{
    const std::string path = write("two.plixpat", R"({"patcher": {"boxes": [
        {"box": {"plixclass": "newobj", "id": "x", "text": "+ 5", "patching_rect": [50, 60, 40, 22]}},
        {"box": {"plixclass": "newobj", "id": "y", "text": "+ 6", "patching_rect": [50, 160, 40, 22]}}],
        "lines": [{"patchline": {"source": ["x", 0], "destination": ["y", 0]}}]}})");
    const std::string before = files_savetext(p);
    const std::vector<std::string> boxesbefore = saved_boxes(p);
    make("patcher", {path.c_str()});
    s_choice = 2;
    jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
    EXPECT_EQ(added(boxesbefore, saved_boxes(p)), (std::vector<std::string>{"newobj + 5 @100,200", "newobj + 6 @100,300"}));
    EXPECT_EQ((long)linklist_getsize(p->p_lines), 1);
    jpatchercontroller_undo(c);
    EXPECT_EQ(files_savetext(p), before);

    make("patcher", {path.c_str()});
    s_choice = 1;
    jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
    ASSERT_EQ(boxes(), 2);
    t_jpatcher *sub = files_subpatcher(files_boxes(p).back());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ((long)linklist_getsize(sub->p_boxes), 2);
    EXPECT_EQ((long)linklist_getsize(sub->p_lines), 1);
    jpatchercontroller_undo(c);
    EXPECT_EQ(files_savetext(p), before);
    jpatchercontroller_redo(c);
    sub = files_subpatcher(files_boxes(p).back());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ((long)linklist_getsize(sub->p_boxes), 2) << "redo brings the contents back too";

    make("patcher", {(dir + "/missing.plixpat").c_str()});
    s_choice = 2;
    jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
    jpatcher_acceptsdrag(p, drag, nullptr);
    const long n = boxes();
    jpatcher_dragdrop(p, drag, nullptr);
    EXPECT_EQ(boxes(), n);
}

// A dropped colour sets the patcher's background colour as one undo step; a dragged attribute makes message boxes
// of its format or its values.
TEST_F(DropTest, ColoursAndAttributesChangeThePatcherOrMakeMessages)
{
    t_jrgba red{1, 0, 0, 1};
    object *swatch = jdrag_colorsource_new(&red);
    object *attr = attrsource_new(true);
    sources = {swatch, attr};
    auto colour = [&]() {
        long ac = 0;
        atom *av = nullptr;
        std::vector<double> out;
        if (object_attr_getvalueof(p, gensym("editing_bgcolor"), &ac, &av) == 0)
            for (long k = 0; k < ac; k++)
                out.push_back(atom_getfloat(av + k));
        if (av)
            sysmem_freeptr(av);
        return out;
    };
    const std::vector<double> old = colour();
    ASSERT_EQ(old.size(), 4u);
    ASSERT_NE(old, (std::vector<double>{1, 0, 0, 1}));
    make("color", {"c"}, swatch);
    s_choice = 1;
    jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
    jpatcher_acceptsdrag(p, drag, nullptr);
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
    EXPECT_EQ(colour(), (std::vector<double>{1, 0, 0, 1}));
    jpatchercontroller_undo(c);
    EXPECT_EQ(colour(), old);

    const std::vector<std::pair<long, std::string>> rows = {{0, "newobj attrui @100,200"},
                                                            {1, "message size $1 $2 @100,200"},
                                                            {2, "message size 40 22 @100,200"}};
    for (const auto &[choice, made] : rows) {
        make("attribute", {"size"}, attr);
        s_choice = choice;
        jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
        jpatcher_acceptsdrag(p, drag, nullptr);
        const std::vector<std::string> before = saved_boxes(p);
        EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
        EXPECT_EQ(added(before, saved_boxes(p)), std::vector<std::string>{made});
    }
}

// A locked patcher offers only module drags; "couldacceptdrag" answers for an unlocked one without offering
// anything, and refuses unlocked patchers and abstractions.
TEST_F(DropTest, TheLockInquiryOffersNothingAndLeavesTheLock)
{
    make("patcher", {"x.plixpat"});
    p->p_locked = 1;
    EXPECT_EQ(jpatcher_acceptsdrag(p, drag, nullptr), 0);
    EXPECT_EQ(jpatcher_couldacceptdrag(p, drag), 1);
    EXPECT_EQ(jdrag_actioncount(drag), 0);
    EXPECT_EQ(p->p_locked, 1);
    p->p_abstraction = 1;
    EXPECT_EQ(jpatcher_couldacceptdrag(p, drag), 0);
    p->p_abstraction = 0;
    p->p_locked = 0;
    EXPECT_EQ(jpatcher_couldacceptdrag(p, drag), 0);
}

namespace {
struct probe {
    object ob;
    t_jpatcher *p;
    long seen;
};
void probe_action(probe *x, t_jdrag *d, t_ptr_int, object *, symbol *)
{
    t_jdrag *inside = nullptr;
    x->seen = jpatcher_isindrop(x->p, &inside) && inside == d ? 1 : -1;
}
} // namespace

// "isindrop" names the drag only while its drop runs; a cancelled choice runs nothing.
TEST_F(DropTest, IsInDropHoldsOnlyDuringTheDrop)
{
    static plixclass *pc = nullptr;
    if (!pc) {
        pc = class_new("droptest_probe", nullptr, nullptr, (long)sizeof(probe), nullptr, 0);
        class_addmethod(pc, PLIX_METHOD(probe_action), "probe", A_CANT, 0);
    }
    auto *pr = (probe *)object_alloc(pc);
    pr->p = p;
    pr->seen = 0;
    make("x", {"a"});
    jdrag_add(drag, (object *)pr, gensym("probe"), "Probe", nullptr);
    EXPECT_EQ(jpatcher_isindrop(p, nullptr), 0);
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1);
    EXPECT_EQ(pr->seen, 1);
    EXPECT_EQ(jpatcher_isindrop(p, nullptr), 0);
    pr->seen = 0;
    jdrag_add(drag, (object *)pr, gensym("probe"), "Probe again", nullptr);
    jdrag_setforcemenu(drag, 1);
    s_choice = -1;
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 0);
    EXPECT_EQ(pr->seen, 0);
    object_free(pr);
}

// The readers of dropped bytes: file URIs decoded, other hosts, schemes and broken escapes skipped; colours as
// hex or as numbers from 0 to 1.
TEST(DropBytes, UriListsAndColoursAreReadStrictly)
{
    struct Row {
        const char *text;
        std::vector<std::string> paths;
    };
    const std::vector<Row> rows = {
        {"file:///tmp/a.wav\r\nfile:///tmp/my%20b.wav\r\n", {"/tmp/a.wav", "/tmp/my b.wav"}},
        {"# comment\nfile://localhost/x\nhttp://h/y\nfile://other/z\n", {"/x"}},
        {"file:/short\n", {"/short"}},
        {"file:///bad%2\nfile:///nul%00x\nfile:///ok", {"/ok"}},
        {"", {}},
        {"file://", {}},
    };
    for (const Row &r : rows) {
        std::vector<std::string> got;
        const long n = jdrag_parse_urilist(
            r.text, (long)std::strlen(r.text),
            [](void *ctx, const char *path, long len) {
                static_cast<std::vector<std::string> *>(ctx)->push_back(std::string(path, (size_t)len));
            },
            &got);
        EXPECT_EQ(got, r.paths) << r.text;
        EXPECT_EQ(n, (long)r.paths.size());
    }
    struct Col {
        const char *text;
        long ok;
        t_jrgba c;
    };
    const std::vector<Col> cols = {
        {"#ff0080", 1, {1, 0, 128 / 255., 1}}, {"#00000080", 1, {0, 0, 0, 128 / 255.}},
        {"0.5 0.25 1", 1, {0.5, 0.25, 1, 1}}, {" 0 0 0 0.5\n", 1, {0, 0, 0, 0.5}},
        {"#ff00", 0, {}},  {"#gg0000", 0, {}}, {"1 2 3", 0, {}}, {"0.1 0.2", 0, {}}, {"0 0 0 0 0", 0, {}},
        {"red", 0, {}},
    };
    for (const Col &k : cols) {
        t_jrgba got{-1, -1, -1, -1};
        EXPECT_EQ(jdrag_parse_color(k.text, &got), k.ok) << k.text;
        if (k.ok) {
            EXPECT_DOUBLE_EQ(got.red, k.c.red) << k.text;
            EXPECT_DOUBLE_EQ(got.blue, k.c.blue) << k.text;
            EXPECT_DOUBLE_EQ(got.alpha, k.c.alpha) << k.text;
        }
    }
    const std::vector<std::pair<std::string, std::string>> roles = {
        {"/a/b.plixpat", "patcher"}, {"/a/B.WAV", "audiofile"}, {"/a/c.png", "imagefile"},
        {"/a/d.js", "javascript"},   {"/a/e.unknown", "file"},  {"/a/noext", "file"}};
    for (const auto &[path, role] : roles)
        EXPECT_STREQ(jdrag_role_for_file(path.c_str(), 0)->s_name, role.c_str()) << path;
    EXPECT_STREQ(jdrag_role_for_file("/a/b.plixpat", 1)->s_name, "folder");
}

// The text form names the one drag description and nothing else: its own form reads back, for every drag it
// describes; a freed description's, another address and text of other kinds read as none, and nothing is read
// at the address.
TEST(DragTextForm, OnlyTheLiveDragsOwnFormReadsBack)
{
    t_jdrag *first = jdrag_new();
    ASSERT_NE(first, nullptr);
    const std::string firstForm = jdrag_tostring(first);
    EXPECT_EQ(jdrag_fromstring(firstForm.c_str()), first);
    t_jdrag *second = jdrag_new();
    ASSERT_EQ(second, first) << "a new drag is the same description, emptied";
    const std::string secondForm = jdrag_tostring(second);
    EXPECT_EQ(secondForm, firstForm);
    EXPECT_EQ(jdrag_fromstring(secondForm.c_str()), second);

    // Forged addresses: of live memory that is no drag, of the drag plus one, of nothing at all.
    int local = 0;
    char forged[64];
    const std::vector<std::string> refused = [&] {
        std::vector<std::string> v;
        std::snprintf(forged, sizeof forged, "%p", (void *)&local);
        v.push_back(forged);
        std::snprintf(forged, sizeof forged, "%p", (void *)((char *)second + 1));
        v.push_back(forged);
        v.push_back("0x10");
        v.push_back("0xdeadbeefdeadbeef");
        v.push_back(secondForm + " ");
        v.push_back(" " + secondForm);
        v.push_back(secondForm.substr(0, secondForm.size() - 1));
        v.push_back("");
        v.push_back("metro");
        v.push_back("file:///tmp/a.txt");
        return v;
    }();
    for (const std::string &t : refused)
        EXPECT_EQ(jdrag_fromstring(t.c_str()), nullptr) << "'" << t << "'";
    EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
    EXPECT_STREQ(jdrag_tostring(nullptr), "");

    // A caller that frees the description anyway leaves no stale form behind, and the next drag makes it again.
    object_free(second);
    EXPECT_EQ(jdrag_fromstring(secondForm.c_str()), nullptr) << "a freed drag read back";
    EXPECT_EQ(jdrag_getlive(), nullptr);
    t_jdrag *remade = jdrag_new();
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(jdrag_getlive(), remade);
    EXPECT_EQ(jdrag_fromstring(jdrag_tostring(remade)), remade);
}

// A drag started by content key is kept while the same key comes again, with its items and actions; another
// key empties the description for a new drag.
TEST(DragTextForm, TheSameContentKeyKeepsItsDrag)
{
    char isnew = -1;
    t_jdrag *d = jdrag_newhash(gensym("k-one"), &isnew);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(isnew, 1);
    symbol *role = gensym("file");
    jdrag_additem(d, "/tmp/a.txt", nullptr, 1, &role);
    jdrag_add(d, (object *)d, gensym("drag_file_message"), "Read %s", nullptr);
    EXPECT_EQ(jdrag_newhash(gensym("k-one"), &isnew), d);
    EXPECT_EQ(isnew, 0);
    EXPECT_EQ(jdrag_itemcount(d), 1);
    EXPECT_EQ(jdrag_actioncount(d), 1);
    EXPECT_EQ(jdrag_getkey(d), gensym("k-one"));

    t_jdrag *other = jdrag_newhash(gensym("k-two"), &isnew);
    ASSERT_EQ(other, d);
    EXPECT_EQ(isnew, 1);
    EXPECT_EQ(jdrag_itemcount(other), 0);
    EXPECT_EQ(jdrag_actioncount(other), 0);
    EXPECT_EQ(jdrag_getkey(other), gensym("k-two"));
    // An ordinary drag has no key, and its successor by key is new even for a key seen before.
    jdrag_additem(other, "/tmp/b.txt", nullptr, 1, &role);
    t_jdrag *plain = jdrag_new();
    EXPECT_EQ(jdrag_getkey(plain), nullptr);
    EXPECT_EQ(jdrag_itemcount(plain), 0);
    jdrag_additem(plain, "/tmp/c.txt", nullptr, 1, &role);
    t_jdrag *again = jdrag_newhash(gensym("k-two"), &isnew);
    EXPECT_EQ(isnew, 1);
    EXPECT_EQ(jdrag_itemcount(again), 0);
}

namespace {
// A dragged thing that counts its frees, answers "getname" and carries a "dragrole".
struct dragthing {
    object ob;
    symbol *name;
    symbol *dragrole;
};
long s_dragthing_freed = 0;
void dragthing_free(dragthing *)
{
    s_dragthing_freed++;
}
void dragthing_getname(dragthing *x, symbol **out)
{
    if (x->name)
        *out = x->name;
}
dragthing *dragthing_new(const char *name, const char *role)
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("droptest_dragthing", nullptr, PLIX_METHOD(dragthing_free), (long)sizeof(dragthing), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(dragthing_getname), "getname", A_CANT, 0);
        class_addattr(c, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         (long)offsetof(dragthing, dragrole)));
    }
    auto *x = (dragthing *)object_alloc(c);
    x->name = name ? gensym(name) : nullptr;
    x->dragrole = gensym(role ? role : "");
    return x;
}
} // namespace

// Each new drag empties the one description: the objects its items owned are freed, borrowed ones are not;
// its offers, placement box, forcemenu and content key go; the drop point and its screen point stay until set again.
TEST(DragDescription, ANewDragEmptiesTheOneDescription)
{
    char isnew = 0;
    t_jdrag *d = jdrag_newhash(gensym("k-reinit"), &isnew);
    ASSERT_NE(d, nullptr);
    dragthing *owned = dragthing_new("owned", "file");
    dragthing *borrowed = dragthing_new("borrowed", "object");
    symbol *role = gensym("file");
    jdrag_addowned(d, "owned", (object *)owned, 1, &role);
    jdrag_addsource(d, (object *)borrowed);
    jdrag_add(d, (object *)d, gensym("drag_message"), "Do", nullptr);
    // Targets set forcemenu by name, as an attribute of the drag.
    ASSERT_EQ(object_attr_setlong(d, gensym("forcemenu"), 1), 0);
    EXPECT_EQ(jdrag_getforcemenu(d), 1);
    EXPECT_EQ(object_attr_getlong(d, gensym("forcemenu")), 1);
    jdrag_setboxlocation(d, (t_jbox *)borrowed);
    jdrag_setlocation(d, 40, 50);
    // The screen point comes by the drag's own message, as a target sends it at the drop.
    object_method(d, gensym("setglobalcoords"), (void *)(t_ptr_int)612, (void *)(t_ptr_int)-34);
    s_dragthing_freed = 0;

    t_jdrag *next = jdrag_new();
    ASSERT_EQ(next, d);
    EXPECT_EQ(s_dragthing_freed, 1) << "the owned object is freed, the borrowed one kept";
    EXPECT_EQ(jdrag_itemcount(d), 0);
    EXPECT_EQ(jdrag_actioncount(d), 0);
    EXPECT_EQ(jdrag_getforcemenu(d), 0);
    EXPECT_EQ(object_attr_getlong(d, gensym("forcemenu")), 0);
    EXPECT_EQ(jdrag_takeboxlocation(d), nullptr);
    EXPECT_EQ(jdrag_getkey(d), nullptr);
    t_pt at{0, 0};
    jdrag_getlocation(d, 0, &at);
    EXPECT_EQ(at.x, 40);
    EXPECT_EQ(at.y, 50);
    long gx = 0, gy = 0;
    jdrag_getglobalcoords(d, &gx, &gy);
    EXPECT_EQ(gx, 612) << "the screen point of the drop is lost with the drag";
    EXPECT_EQ(gy, -34);
    object_free(borrowed);
    EXPECT_EQ(s_dragthing_freed, 2);
}

// A drag source adds itself: the item borrows it, takes its name from "getname" and its role from "dragrole";
// a source without a name or role gives an empty name and matches no role.
TEST(DragDescription, ASourceAddsItselfAsABorrowedItem)
{
    t_jdrag *d = jdrag_new();
    ASSERT_NE(d, nullptr);
    dragthing *box = dragthing_new("metro 100", "object");
    dragthing *plain = dragthing_new(nullptr, nullptr);
    jdrag_addsource(d, (object *)box);
    jdrag_addsource(d, (object *)plain);
    jdrag_addsource(d, nullptr);
    ASSERT_EQ(jdrag_itemcount(d), 2);
    EXPECT_EQ(jdrag_getobject(d, 0), (object *)box);
    EXPECT_EQ(jdrag_getobject(d, 1), (object *)plain);
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0), "metro 100");
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 1), "\"metro 100\"");
    EXPECT_STREQ(jdrag_getitemstring(d, 1, 0), "");
    EXPECT_EQ(jdrag_matchdragrole(d, gensym("object")), 1);
    EXPECT_EQ(jdrag_matchdragrole(d, gensym("patcher")), 0);
    // The source hands the description's text form to the GUI library; it reads back to the same drag.
    EXPECT_EQ(jdrag_fromstring(jdrag_tostring(d)), d);
    s_dragthing_freed = 0;
    jdrag_new();
    EXPECT_EQ(s_dragthing_freed, 0) << "a borrowed source was freed with the drag";
    object_free(box);
    object_free(plain);
}

// Role matching: "any" answers 1 when one item has the role, "all" only when every item has it; no items is 0
// in both. The drag's "matchdragrole" message takes the mode as its second argument.
TEST(DragDescription, RolesMatchInAnyOrAllMode)
{
    struct Row {
        std::vector<const char *> roles;   // one role per item; "" for an item without one
        long any, all;
    };
    const Row rows[] = {
        {{}, 0, 0},
        {{"object"}, 1, 1},
        {{"object", "object"}, 1, 1},
        {{"object", "patcher"}, 1, 0},
        {{"patcher", "object"}, 1, 0},
        {{"object", ""}, 1, 0},
        {{"patcher"}, 0, 0},
    };
    symbol *object_role = gensym("object");
    for (const Row &r : rows) {
        std::string what;
        for (const char *role : r.roles)
            what += std::string(role) + ",";
        SCOPED_TRACE(what);
        t_jdrag *d = jdrag_new();
        ASSERT_NE(d, nullptr);
        for (const char *role : r.roles) {
            symbol *sym = gensym(role);
            jdrag_additem(d, "x", nullptr, *role ? 1 : 0, &sym);
        }
        EXPECT_EQ(jdrag_matchdragrole_flags(d, object_role, JDRAG_MATCH_ANY), r.any);
        EXPECT_EQ(jdrag_matchdragrole(d, object_role), r.any);
        EXPECT_EQ(jdrag_matchdragrole_flags(d, object_role, 0), r.all);
        EXPECT_EQ((long)(t_ptr_int)object_method(d, gensym("matchdragrole"), object_role, (void *)1), r.any);
        EXPECT_EQ((long)(t_ptr_int)object_method(d, gensym("matchdragrole"), object_role, (void *)0), r.all);
    }
    EXPECT_EQ(jdrag_matchdragrole_flags(nullptr, object_role, 0), 0);
}

namespace {
struct dropcounter {
    object ob;
    std::vector<std::string> *ran;
};
void dropcounter_run(dropcounter *x, t_jdrag *, t_ptr_int i, object *, symbol *arg)
{
    x->ran->push_back(std::string(arg ? arg->s_name : "?") + ":" + std::to_string((long)i));
}
long s_menu_asked = 0;
long s_menu_count = 0;
long s_menu_pick = 0;
long menu_counting(object *, long count, const char **)
{
    s_menu_asked++;
    s_menu_count = count;
    return s_menu_pick;
}
} // namespace

// The drop menu opens only when asked for (Option held, or forcemenu): three offers without it run the first;
// with forcemenu the menu lists all three and the third chosen runs; one offer runs at once even with
// forcemenu; a dismissed menu runs nothing. (Run without the Option key held.)
TEST(DragDescription, TheDropMenuOpensOnlyWhenAskedFor)
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("droptest_dropcounter", nullptr, nullptr, (long)sizeof(dropcounter), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(dropcounter_run), "run", A_CANT, 0);
    }
    std::vector<std::string> ran;
    auto *rx = (dropcounter *)object_alloc(c);
    ASSERT_NE(rx, nullptr);
    rx->ran = &ran;
    g_jdrag_seams.choose_action = menu_counting;
    struct Row {
        long actions;
        long forcemenu;
        long pick;
        long menus;   // times the menu was asked for
        const char *ran;
    };
    const Row rows[] = {
        {3, 0, 2, 0, "a0:0"}, {3, 1, 2, 1, "a2:0"}, {1, 1, 2, 0, "a0:0"}, {3, 1, -1, 1, ""}, {0, 1, 0, 0, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.actions) + " actions, forcemenu " + std::to_string(r.forcemenu));
        t_jdrag *d = jdrag_new();
        ASSERT_NE(d, nullptr);
        jdrag_additem(d, "x", nullptr, 0, nullptr);
        for (long k = 0; k < r.actions; k++)
            jdrag_add(d, (object *)rx, gensym("run"), "Run", gensym(("a" + std::to_string(k)).c_str()));
        jdrag_setforcemenu(d, r.forcemenu);
        ran.clear();
        s_menu_asked = 0;
        s_menu_count = 0;
        s_menu_pick = r.pick;
        EXPECT_EQ(jdrag_process_drop(d, nullptr), std::string(r.ran).empty() ? -1 : 0);
        EXPECT_EQ(s_menu_asked, r.menus);
        if (r.menus) {
            EXPECT_EQ(s_menu_count, r.actions);
        }
        std::string got;
        for (const std::string &one : ran)
            got += one;
        EXPECT_EQ(got, r.ran);
    }
    g_jdrag_seams = g_jdrag_seams_defaults;
    jdrag_new();   // no offer names the receiver once it is gone
    object_free(rx);
}

// Item names and action labels keep at most 2,047 bytes, cut between characters.
TEST(DragTextForm, NamesAndLabelsAreBounded)
{
    t_jdrag *d = jdrag_new();
    std::string name(2046, 'a');
    name += "\xc3\xa9\xc3\xa9";   // two two-byte characters across the bound
    jdrag_additem(d, name.c_str(), nullptr, 0, nullptr);
    const std::string got = jdrag_getitemstring(d, 0, 0);
    EXPECT_EQ(got, std::string(2046, 'a'));
    const std::string label(5000, 'x');
    jdrag_add(d, (object *)d, gensym("drag_message"), label.c_str(), nullptr);
    EXPECT_EQ(std::strlen(jdrag_getactionlabel(d, 0)), 2047u);
    object_free(d);
}

// The drags the system makes itself: a colour text "color: AARRGGBB" is a colour drag with no label, and the
// same colour again keeps the drag and relabels it; "object:" and a name is an object item of that name, any
// other text a URL without a name, and the same text again keeps its drag; a set of files is one drag by its
// paths in order, each file an item whose role is its kind.
TEST(DragKinds, ColoursUrlsAndFilesMakeTheirItems)
{
    t_jdrag *c = jdrag_fromstring(jdrag_interpret_text("color: FF00FF00"));
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(jdrag_itemcount(c), 1);
    EXPECT_EQ(jdrag_matchdragrole(c, gensym("color")), 1);
    object *item = jdrag_getobject(c, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(object_classname(item), gensym("colordrag"));
    double rgba[4] = {-1, -1, -1, -1};
    ASSERT_EQ(object_attr_getdouble_array(item, gensym("color"), 4, rgba), 4);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 1);
    EXPECT_EQ(rgba[2], 0);
    EXPECT_EQ(rgba[3], 1);
    EXPECT_EQ(object_attr_getsym(item, gensym("label")), gensym(""));
    EXPECT_EQ(jdrag_fromstring(jdrag_color_tostring(gensym("bgcolor"), 0, 1, 0, 1)), c);
    EXPECT_EQ(object_attr_getsym(item, gensym("label")), gensym("bgcolor"));
    EXPECT_EQ(jdrag_itemcount(c), 1);
    // Another colour empties the one description for its own item.
    t_jdrag *red = jdrag_fromstring(jdrag_color_tostring(gensym(""), 1, 0, 0, 1));
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(jdrag_itemcount(red), 1);
    ASSERT_EQ(object_attr_getdouble_array(jdrag_getobject(red, 0), gensym("color"), 4, rgba), 4);
    EXPECT_EQ(rgba[0], 1);
    EXPECT_EQ(rgba[1], 0);
    // The colour is a painted colour attribute: set by name it takes the four components given.
    object *swatch = jdrag_getobject(red, 0);
    EXPECT_EQ(object_attr_attr_getlong(swatch, gensym("color"), gensym("paint")), 1);
    const double blue[4] = {0, 0, 1, 0.5};
    ASSERT_EQ(object_attr_setdouble_array(swatch, gensym("color"), 4, const_cast<double *>(blue)), 0);
    ASSERT_EQ(object_attr_getdouble_array(swatch, gensym("color"), 4, rgba), 4);
    EXPECT_EQ(rgba[2], 1);
    EXPECT_EQ(rgba[3], 0.5);
    // A URL item's whole text is its "url" attribute, a string object.
    t_jdrag *u = jdrag_fromstring(jdrag_url_tostring("https://example.org/x y"));
    ASSERT_NE(u, nullptr);
    object *url = object_attr_getobj(jdrag_getobject(u, 0), gensym("url"));
    ASSERT_NE(url, nullptr);
    EXPECT_STREQ(string_getptr((t_string *)url), "https://example.org/x y");

    struct Row {
        const char *text;
        const char *role;
        const char *name;
    };
    const Row rows[] = {{"object:metro", "object", "metro"},
                        {"https://example.org/a", "url", ""},
                        {"object:", "object", ""},
                        {"color", "url", ""},
                        {"", "url", ""}};
    for (const Row &r : rows) {
        t_jdrag *u = jdrag_fromstring(jdrag_interpret_text(r.text));
        ASSERT_NE(u, nullptr) << r.text;
        EXPECT_EQ(jdrag_matchdragrole(u, gensym(r.role)), 1) << r.text;
        EXPECT_STREQ(jdrag_getitemstring(u, 0, 0), r.name) << r.text;
        EXPECT_STREQ(jdrag_urldrag_geturl(jdrag_getobject(u, 0)), r.text);
        EXPECT_EQ(jdrag_fromstring(jdrag_url_tostring(r.text)), u) << "the same text started again: " << r.text;
    }
    EXPECT_EQ(jdrag_urldrag_geturl(nullptr), nullptr);

    const char *paths[] = {"/tmp/a.plixpat", "/tmp/b.wav"};
    char isnew = 0;
    symbol *key = nullptr;
    t_jdrag *f = jdrag_getfiledrag(2, paths, nullptr, &key, &isnew);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(isnew, 1);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(std::strlen(key->s_name), 32u);
    ASSERT_EQ(jdrag_itemcount(f), 2);
    EXPECT_STREQ(jdrag_getitemstring(f, 1, 0), "/tmp/b.wav");
    EXPECT_EQ(object_attr_getsym(jdrag_getobject(f, 0), gensym("dragrole")), gensym("patcher"));
    EXPECT_EQ(object_attr_getsym(jdrag_getobject(f, 1), gensym("dragrole")), gensym("audiofile"));
    jdrag_add(f, (object *)f, gensym("drag_file_message"), "offer", nullptr);
    EXPECT_EQ(jdrag_getfiledrag(2, paths, nullptr, nullptr, &isnew), f);
    EXPECT_EQ(isnew, 0);
    EXPECT_EQ(jdrag_actioncount(f), 1);
    const char *swapped[] = {"/tmp/b.wav", "/tmp/a.plixpat"};
    t_jdrag *g = jdrag_getfiledrag(2, swapped, nullptr, nullptr, &isnew);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(isnew, 1);
    EXPECT_EQ(jdrag_actioncount(g), 0) << "the files in another order are another drag";
    EXPECT_STREQ(jdrag_getitemstring(g, 0, 0), "/tmp/b.wav");
    EXPECT_EQ(jdrag_getfiledrag(0, paths, nullptr, nullptr, &isnew), nullptr);
}

// The first item's object is asked before each run of an action whether what it makes is selected, and each
// item's object hears of the box made for it.
struct droptest_watcher {
    object ob;
};
long s_watch_clear = 0;
long s_watch_asked = 0;
std::vector<t_jbox *> s_watch_made;
void watcher_selectdropped(droptest_watcher *, long *flag)
{
    s_watch_asked++;
    EXPECT_EQ(*flag, 1);
    if (s_watch_clear)
        *flag = 0;
}
void watcher_dragobjectcreated(droptest_watcher *, t_jbox *b)
{
    s_watch_made.push_back(b);
}

TEST_F(DropTest, TheFirstItemChoosesSelectionAndHearsOfTheBoxesMade)
{
    static plixclass *cls = nullptr;
    if (!cls) {
        cls = class_new("droptest_watcher", nullptr, nullptr, (long)sizeof(droptest_watcher), nullptr, 0);
        class_addmethod(cls, PLIX_METHOD(watcher_selectdropped), "selectdropped", A_CANT, 0);
        class_addmethod(cls, PLIX_METHOD(watcher_dragobjectcreated), "dragobjectcreated", A_CANT, 0);
    }
    object *w = (object *)object_alloc(cls);
    ASSERT_NE(w, nullptr);
    sources.push_back(w);
    // The recently used objects of the patcher's namespace, another name put first: the cleared drop (first)
    // leaves them, the kept one puts the class of its boxes' objects first.
    objectcollection_addtext(p->p_classnamespace, gensym("newobj"), psym_recent, gensym("droptest_other"));
    const auto recentFirst = [this] {
        long ac = 0;
        atom *av = nullptr;
        objectcollection_getlist(p->p_classnamespace, gensym("newobj"), psym_recent, &ac, &av);
        return ac > 0 ? std::string(atom_getsym(av)->s_name) : std::string();
    };
    ASSERT_EQ(recentFirst(), "droptest_other");
    for (const long clear : {1L, 0L}) {
        SCOPED_TRACE(clear ? "cleared" : "kept");
        s_watch_clear = clear;
        s_watch_asked = 0;
        s_watch_made.clear();
        t_jdrag *d = make("file", {"/tmp/one.dat", "/tmp/two.dat"}, w);
        const long before = boxes();
        ASSERT_EQ(jpatcher_acceptsdrag(p, d, nullptr), 1);
        // The first action reads each file into a message box: it runs once per item.
        ASSERT_EQ(jdrag_process_drop(d, nullptr), 0);
        EXPECT_EQ(boxes(), before + 2);
        EXPECT_EQ(s_watch_asked, 2);
        EXPECT_EQ(jdrag_getselect(d), clear ? 0 : 1);
        ASSERT_EQ(s_watch_made.size(), 2u);
        EXPECT_NE(s_watch_made[0], s_watch_made[1]);
        if (clear)
            EXPECT_EQ(recentFirst(), "droptest_other") << "boxes a drop did not select were recorded as recently used";
        else
            EXPECT_EQ(recentFirst(), object_classname(jbox_get_object((object *)s_watch_made[1]))->s_name)
                << "the boxes a drop selected are not recorded as recently used";
    }
}

// At a drop of files, a file the search path finds in the very folder it was dragged from goes by its bare
// name, its item's object too; a file outside the search path, and one of the same name in another folder,
// keep their full paths.
TEST_F(DropTest, AFileOnTheSearchPathDropsByItsBareName)
{
    const std::string onPath = write("onpath.txt", "x");
    ASSERT_EQ(platform_files_makefolder((dir + "/off").c_str(), 0755), 0);
    const std::string offPath = write("off/offpath.txt", "x");
    const std::string sameName = write("off/onpath.txt", "x");
    short folder = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(onPath.c_str(), &folder, file), 0);
    path_build(path_searchlist(), folder, 0);
    if (path_getcache())
        pathcache_fast_addfolder(path_getcache(), folder);
    else
        path_buildcache();
    const char *paths[3] = {onPath.c_str(), offPath.c_str(), sameName.c_str()};
    char isnew = 0;
    t_jdrag *d = jdrag_getfiledrag(3, paths, nullptr, nullptr, &isnew);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jdrag_itemcount(d), 3);
    jdrag_path_process(d);
    path_removepath(folder);
    pathcache_fast_removefolder(path_getcache(), folder);
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0), "onpath.txt");
    EXPECT_EQ(jdrag_getitemstring(d, 1, 0), offPath) << "a file outside the search path lost its folder";
    EXPECT_EQ(jdrag_getitemstring(d, 2, 0), sameName) << "a file was taken for another of the same name";
    symbol *name = nullptr;
    object_method(jdrag_getobject(d, 0), gensym("getname"), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->s_name, "onpath.txt") << "the item's object still gives the full path";
}

// The drop menu shows the labels as their makers formatted them, a file name's percent signs included (never
// formatted again), and at most 255 bytes of a label.
std::vector<std::string> s_menu_seen;
long menu_seen(object *, long count, const char **labels)
{
    s_menu_seen.assign(labels, labels + count);
    return -1;
}

TEST_F(DropTest, TheDropMenuShowsLabelsAsMadeAndCutsLongOnes)
{
    t_jdrag *d = make("patcher", {"/tmp/50%s off %d.plixpat"});
    ASSERT_EQ(jpatcher_acceptsdrag(p, d, nullptr), 1);
    const long offered = jdrag_actioncount(d);
    ASSERT_GT(offered, 1);
    const std::string longer(300, 'x');
    jdrag_add(d, (object *)p, gensym("drag_file_message"), longer.c_str(), nullptr);
    g_jdrag_seams.choose_action = menu_seen;
    jdrag_setforcemenu(d, 1);
    s_menu_seen.clear();
    EXPECT_EQ(jdrag_process_drop(d, nullptr), -1) << "a dismissed menu runs nothing";
    ASSERT_EQ((long)s_menu_seen.size(), offered + 1);
    EXPECT_EQ(s_menu_seen[0], "Create an instance of /tmp/50%s off %d.plixpat as an abstraction");
    EXPECT_EQ(s_menu_seen.back(), std::string(255, 'x'));
}

// A "%s" in an offer's description shows the first item's name in the drop menu (the first "%s" only); a label
// its maker formatted itself is shown as made, a "%s" of a file name in it included.
TEST_F(DropTest, TheDropMenuFillsTheItemNameIntoDescriptions)
{
    struct Row {
        std::vector<const char *> items;
        const char *description;
        bool filled;
        std::string shown;
    };
    const std::string longname = "/tmp/" + std::string(300, 'n');
    const Row rows[] = {
        {{"/tmp/my file.txt", "/tmp/other"}, "Open %s here", false, "Open /tmp/my file.txt here"},
        {{"a%sb"}, "%s and %s", false, "a%sb and %s"},
        {{"x"}, "No name at all", false, "No name at all"},
        {{}, "Open %s here", false, "Open  here"},
        {{"x"}, "Read /tmp/50%s off", true, "Read /tmp/50%s off"},
        {{longname.c_str()}, "Open %s", false, ("Open " + longname).substr(0, 255)},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.description);
        t_jdrag *d = make("file", {});
        for (const char *it : r.items) {
            symbol *role = gensym("file");
            jdrag_additem(d, it, nullptr, 1, &role);
        }
        if (r.filled)
            jdrag_add_filled(d, (object *)p, gensym("drag_file_message"), r.description, nullptr, 0);
        else
            jdrag_add(d, (object *)p, gensym("drag_file_message"), r.description, nullptr);
        jdrag_add(d, (object *)p, gensym("drag_file_message"), "second", nullptr);
        g_jdrag_seams.choose_action = menu_seen;
        jdrag_setforcemenu(d, 1);
        s_menu_seen.clear();
        EXPECT_EQ(jdrag_process_drop(d, nullptr), -1);
        ASSERT_EQ(s_menu_seen.size(), 2u);
        EXPECT_EQ(s_menu_seen[0], r.shown);
        EXPECT_EQ(s_menu_seen[1], "second");
        EXPECT_STREQ(jdrag_getactionlabel(d, 0), r.description) << "the description itself changed";
    }
}

// The item symbol is the file name a path reduces to, without a patcher document's suffix; a name that does
// not split into a folder that is there stays whole.
TEST_F(DropTest, TheItemSymbolIsTheFileNameWithoutAPatcherSuffix)
{
    const std::string patcher = write("abs.plixpat", "{}");
    const std::string sound = write("sound.wav", "x");
    const std::string missing = dir + "/gone/x.plixpat";
    struct Row {
        std::string item;
        const char *symbol;
    };
    const Row rows[] = {
        {patcher, "abs"},
        {sound, "sound.wav"},
        {"metro", "metro"},
        {"thing.plixpat", "thing"},
        {"notes.txt", "notes"}, // text is a patcher document type too
        {missing, nullptr},     // the folder is not there: the whole name, without the suffix
        {"", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.item);
        t_jdrag *d = make("file", {r.item.c_str()});
        const std::string want = r.symbol ? r.symbol : dir + "/gone/x";
        EXPECT_STREQ(jdrag_getitemsymbol(d, 0)->s_name, want.c_str());
        EXPECT_EQ(jdrag_getitemstring(d, 0, 0), r.item) << "the item's own name changed";
        EXPECT_STREQ(jdrag_getitemsymbol(d, 1)->s_name, "");
        EXPECT_STREQ(jdrag_getitemsymbol(d, -1)->s_name, "");
    }
    EXPECT_STREQ(jdrag_getitemsymbol(nullptr, 0)->s_name, "");
}

// The names of all items, one atom each in an array the caller frees; none for a drag without items.
TEST_F(DropTest, AttributeNamesAreTheItemsOwnNames)
{
    t_jdrag *d = make("attribute", {"size", "", "bg color"});
    long n = -1;
    atom *av = nullptr;
    jdrag_attribute_getnames(d, &n, &av);
    ASSERT_EQ(n, 3);
    ASSERT_NE(av, nullptr);
    const char *want[] = {"size", "", "bg color"};
    for (long k = 0; k < n; k++) {
        ASSERT_EQ(atom_gettype(av + k), A_SYM) << k;
        EXPECT_STREQ(atom_getsym(av + k)->s_name, want[k]) << k;
    }
    sysmem_freeptr(av);
    d = make("attribute", {});
    n = -1;
    av = reinterpret_cast<atom *>(&n);
    jdrag_attribute_getnames(d, &n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    jdrag_attribute_getnames(nullptr, &n, &av);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

// Dragged paths become names in composed Unicode form (a decomposed accent is the same name as a composed one),
// in the system's path form, cut to fit a full name.
TEST_F(DropTest, FileNamesOfADragAreComposedAndBounded)
{
    const std::string decomposed = dir + "/cafe\xCC\x81.txt"; // e + combining acute
    const std::string composed = dir + "/caf\xC3\xA9.txt";
    const std::string plain = dir + "/plain.txt";
    const std::string huge = "/" + std::string(3000, 'h');
    const std::string hugeAccents = "/" + [] {
        std::string s;
        for (int k = 0; k < 1500; k++)
            s += "e\xCC\x81";
        return s;
    }();
    const char *paths[] = {decomposed.c_str(), composed.c_str(), plain.c_str(), huge.c_str(), hugeAccents.c_str()};
    long n = 0;
    atom *names = nullptr;
    makeFilenames(5, paths, &n, &names);
    ASSERT_EQ(n, 5);
    ASSERT_NE(names, nullptr);
    EXPECT_STREQ(atom_getsym(names + 0)->s_name, composed.c_str());
    EXPECT_STREQ(atom_getsym(names + 1)->s_name, composed.c_str());
    EXPECT_STREQ(atom_getsym(names + 2)->s_name, plain.c_str());
    EXPECT_LE(std::strlen(atom_getsym(names + 3)->s_name), 2047u);
    const std::string cut = atom_getsym(names + 4)->s_name;
    EXPECT_LE(cut.size(), 2047u);
    EXPECT_GT(cut.size(), 2000u) << "an over-long name lost more than its end";
    for (size_t k = 1; k < cut.size(); k += 2)
        ASSERT_EQ(cut.substr(k, 2), "\xC3\xA9") << "cut inside a character or left decomposed at " << k;
    sysmem_freeptr(names);

    names = reinterpret_cast<atom *>(&n);
    makeFilenames(0, paths, &n, &names);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(names, nullptr);

    // A file drag names its items so; its content key is made of the paths as they came.
    char isnew = 0;
    symbol *keyDecomposed = nullptr, *keyComposed = nullptr;
    t_jdrag *d = jdrag_getfiledrag(1, paths, nullptr, &keyDecomposed, &isnew);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0), composed.c_str());
    symbol *name = nullptr;
    object_method(jdrag_getobject(d, 0), gensym("getname"), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->s_name, composed.c_str()) << "the item's object holds another name";
    ASSERT_NE(jdrag_getfiledrag(1, paths + 1, nullptr, &keyComposed, &isnew), nullptr);
    EXPECT_NE(keyDecomposed, keyComposed);
}

// A dragged file's role is its file kind: a registered kind (one the system itself does not know included), a
// folder, and for a file of no registered kind the kind its suffix names.
TEST_F(DropTest, FileRolesAreTheirFileKinds)
{
    ASSERT_EQ(fileformat_add(gensym(".droptestkind"), gensym("TEXT"), 0, gensym(""), gensym("droptestkind")), 0);
    const std::string own = write("a.droptestkind", "x");
    const std::string patcher = write("b.plixpat", R"({"patcher": {"boxes": []}})");
    const std::string help = write("c.plixhelp", R"({"patcher": {"boxes": []}})");
    const std::string sound = write("d.wav", "x");
    const std::string other = write("e.nothing", "x");
    ASSERT_EQ(platform_files_makefolder((dir + "/sub").c_str(), 0755), 0);
    const std::string folder = dir + "/sub";
    struct Row {
        std::string path;
        const char *role;
    };
    const Row rows[] = {
        {own, "droptestkind"},
        {patcher, "patcher"},
        {help, "helpfile"},
        {sound, "audiofile"},
        {other, "file"},
        {folder, "folder"},
        {dir + "/missing.plixpat", "patcher"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_STREQ(jdrag_filekind(r.path.c_str(), 0)->s_name, r.role);
        const char *one[] = {r.path.c_str()};
        char isnew = 0;
        t_jdrag *d = jdrag_getfiledrag(1, one, nullptr, nullptr, &isnew);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(object_attr_getsym(jdrag_getobject(d, 0), gensym("dragrole")), gensym(r.role));
        EXPECT_EQ(jdrag_matchdragrole(d, gensym(r.role)), 1);
    }
}

} // namespace drop_test
