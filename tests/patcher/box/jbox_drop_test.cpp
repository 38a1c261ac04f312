// What a box offers for things dragged onto it and what each drop does: a dragged attribute or message makes a
// message box above the box connected to it, a file the box takes by a message is read into it or connected as
// a message, a colour sets one of its colour attributes, a prototype is offered when one of that name exists;
// locked views ask only the box's own answer; each drop is one undo step; a box freed by its own drop is left
// alone. And the box's locked-mode context menu: the class's items, the choice handed back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "files/files.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/prototypes/prototypes.h"

namespace jbox_drop_test {

namespace {

/* A box class that takes files by "read", understands "stop", has three colour attributes (one hidden, one an
   alias) and a locked-mode context menu whose items a test sets. */
struct dropbox {
    t_jbox b;
    void *outlet;
    double bgcolor[4];
    double textcolor[4];
    double hidden[4];
};
plixclass *s_class = nullptr;
std::vector<std::string> s_log;
std::vector<t_jbox_menuitem> s_menu;
bool s_takesfiles = true;

void *db_new(symbol *, long argc, atom *argv)
{
    auto *x = (dropbox *)object_alloc(s_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->outlet = outlet_append((object *)x, nullptr, nullptr);
    if (argc >= 2)
        attr_dictionary_process(x, object_dictionaryarg(argc - 1, argv + 1));
    jbox_ready(&x->b);
    return x;
}
void db_free(dropbox *x)
{
    jbox_free(&x->b);
}
void db_read(dropbox *x, symbol *, long ac, atom *av)
{
    (void)x;
    s_log.push_back(std::string("read ") + (ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av)->s_name : "?"));
}
void db_stop(dropbox *)
{
    s_log.push_back("stop");
}
long db_accepts(dropbox *x, t_jdrag *d, object *)
{
    if (!s_takesfiles || !jdrag_matchdragrole(d, gensym("file")))
        return 0;
    jdrag_box_add(d, &x->b, gensym("read"));
    return 1;
}
void db_menu(dropbox *, long *count, t_jbox_menuitem *items, long room)
{
    if (*count == 0) {
        long n = 0;
        for (; n < (long)s_menu.size() && n < room; n++)
            items[n] = s_menu[(size_t)n];
        *count = n;
        return;
    }
    s_log.push_back("chose " + std::to_string(*count) + " " + items[*count - 1].name->s_name);
}
/* An action that takes the box away, as a prototype replacing it does. */
void db_vanish(dropbox *x, t_jdrag *, t_ptr_int, object *, symbol *)
{
    jpatcher_deleteobj(x->b.b_patcher, &x->b);
}

void colour_attr(plixclass *c, const char *name, long offset, const char *label)
{
    class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, offset));
    atom a;
    atom_setsym(&a, gensym("rgba"));
    class_attr_addattr_atoms(c, name, "style", gensym("symbol"), 0, 1, &a);
    atom_setsym(&a, gensym(label));
    class_attr_addattr_atoms(c, name, "label", gensym("symbol"), 0, 1, &a);
}

void setup_class()
{
    if (s_class)
        return;
    plixclass *c = class_new("droptestbox", PLIX_METHOD(db_new), PLIX_METHOD(db_free), (long)sizeof(dropbox), nullptr,
                             A_GIMME, 0);
    jbox_initclass(c, JBOX_COLOR);
    colour_attr(c, "bgcolor", (long)offsetof(dropbox, bgcolor), "Background Color");
    colour_attr(c, "textcolor", (long)offsetof(dropbox, textcolor), "Text Color");
    colour_attr(c, "hiddencolor", (long)offsetof(dropbox, hidden), "Hidden");
    atom one;
    atom_setlong(&one, 1);
    class_attr_addattr_atoms(c, "hiddencolor", "invisible", gensym("long"), 0, 1, &one);
    class_addmethod(c, PLIX_METHOD(db_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(db_stop), "stop", 0);
    class_addmethod(c, PLIX_METHOD(db_accepts), "acceptsdrag_unlocked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(db_accepts), "acceptsdrag_locked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(db_menu), "locked_contextmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(db_vanish), "drag_vanish", A_CANT, 0);
    class_register(gensym("box"), c);
    s_class = c;
}

std::vector<std::string> offered(t_jdrag *d)
{
    std::vector<std::string> out;
    for (long k = 0; k < jdrag_actioncount(d); k++)
        out.push_back(jdrag_getactionlabel(d, k));
    return out;
}

long s_choice = 0;
long choose(object *, long, const char **)
{
    return s_choice;
}

std::vector<std::string> s_shown;
long s_menuchoice = 0;
long show(t_jbox *, object *, long count, const t_jbox_menuitem *items, const t_jrgba *)
{
    for (long k = 0; k < count; k++)
        s_shown.push_back(std::string(items[k].name->s_name) + (items[k].checked ? " [x]" : "") +
                          (items[k].shortcut ? std::string(" ") + items[k].shortcut->s_name : ""));
    return s_menuchoice;
}

struct BoxDrop : ::testing::Test {
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    t_jbox *box = nullptr;
    t_jdrag *drag = nullptr;
    std::vector<object *> sources;
    void SetUp() override
    {
        setup_class();
        s_log.clear();
        s_menu.clear();
        s_shown.clear();
        s_takesfiles = true;
        p = files_loadtext(R"({"patcher": {"boxes": [
            {"box": {"plixclass": "droptestbox", "id": "t", "patching_rect": [100, 200, 60, 22]}}]}})");
        ASSERT_NE(p, nullptr);
        p->p_locked = 0;
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        box = jpatcher_getboxfromid(p, gensym("t"));
        ASSERT_NE(box, nullptr);
        g_jdrag_seams.choose_action = choose;
        g_jbox_menuseams.popup = show;
        s_choice = 0;
        s_menuchoice = 0;
    }
    void TearDown() override
    {
        g_jdrag_seams = g_jdrag_seams_defaults;
        g_jbox_menuseams = g_jbox_menuseams_defaults;
        if (drag)
            object_free(drag);
        for (object *o : sources)
            object_free(o);
        object_free(p);
    }
    t_jdrag *make(const char *role, std::initializer_list<const char *> items, object *source = nullptr)
    {
        if (drag)
            object_free(drag);
        drag = jdrag_new();
        symbol *r = gensym(role);
        for (const char *it : items)
            jdrag_additem(drag, it, source, 1, &r);
        jdrag_setlocation(drag, 300, 300);
        return drag;
    }
    /* The other boxes as "class text" (with their top-left when at), then one "cord to box:inlet" per cord. */
    std::vector<std::string> made(bool at = true)
    {
        std::vector<std::string> out;
        t_dictionary *top = files_savedict(p);
        t_dictionary *pd = files_patcherdict(top);
        object *arr = nullptr;
        if (pd && dictionary_getatomarray(pd, gensym("boxes"), &arr) == 0 && arr) {
            long n = 0;
            atom *av = nullptr;
            atomarray_getatoms((t_atomarray *)arr, &n, &av);
            for (long k = 0; k < n; k++) {
                t_dictionary *d = nullptr;
                dictionary_getdictionary((t_dictionary *)atom_getobj(av + k), gensym("box"), (object **)&d);
                symbol *cls = nullptr;
                if (!d || dictionary_getsym(d, gensym("plixclass"), &cls) != 0 || cls == gensym("droptestbox"))
                    continue;
                std::string s = cls ? cls->s_name : "?";
                long ac = 0;
                atom *tv = nullptr;
                if (dictionary_getatoms(d, gensym("text"), &ac, &tv) == 0 && ac > 0) {
                    char buf[512];
                    atoms_totext(buf, (short)ac, tv);
                    s += std::string(" ") + buf;
                }
                atom *r = nullptr;
                if (at && dictionary_getatoms(d, gensym("patching_rect"), &ac, &r) == 0 && ac >= 2)
                    s += " @" + std::to_string((int)atom_getfloat(r)) + "," + std::to_string((int)atom_getfloat(r + 1));
                out.push_back(s);
            }
        }
        object_free(top);
        for (long k = 0; k < (long)linklist_getsize(p->p_lines); k++) {
            auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, k);
            out.push_back(std::string("cord ") + (l->l_box2 == box ? "to box" : "elsewhere") + ":" +
                          std::to_string((long)l->l_inletnum));
        }
        return out;
    }
};

} // namespace

// Which drags the box offers actions for, in order, and which it leaves to the patcher (nothing offered).
TEST_F(BoxDrop, TheBoxOffersForAttributesMessagesFilesAndNothingElse)
{
    struct Row {
        const char *role;
        std::vector<const char *> items;
        bool locked;
        std::vector<std::string> labels;
    };
    const std::vector<Row> rows = {
        // every name an attribute of the box (its own target here)
        {"attribute", {"bgcolor", "patching_rect"}, false, {"Connect a message box to this object"}},
        // not an attribute, but a message the box understands
        {"message", {"stop"}, false, {"Connect a message box to this object"}},
        {"attribute", {"bgcolor", "stop"}, false, {"Connect a message box to this object"}},
        // neither an attribute nor understood: nothing
        {"attribute", {"nosuchthing"}, false, {}},
        {"message", {}, false, {}},
        // a file: the box's own offers; over a locked patcher only the reading one
        {"file", {"/tmp/a.txt"}, false,
         {"Read /tmp/a.txt into this object (using message read)",
          "Connect a message box containing read /tmp/a.txt to this object"}},
        {"file", {"/tmp/a.txt"}, true, {"Read /tmp/a.txt into this object (using message read)"}},
        // locked: the box's own answer only, never the attribute offers
        {"attribute", {"bgcolor"}, true, {}},
        {"patcher", {"x.plixpat"}, false, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.role) + (r.items.empty() ? "" : std::string(" ") + r.items[0]) +
                     (r.locked ? " locked" : ""));
        if (drag)
            object_free(drag);
        drag = jdrag_new();
        symbol *role = gensym(r.role);
        for (const char *it : r.items)
            jdrag_additem(drag, it, nullptr, 1, &role);
        p->p_locked = r.locked ? 1 : 0;
        EXPECT_EQ(jbox_acceptsdrag(box, drag, nullptr), r.labels.empty() ? 0 : 1);
        EXPECT_EQ(offered(drag), r.labels);
    }
    p->p_locked = 0;
    s_takesfiles = false;
    make("file", {"/tmp/a.txt"});
    EXPECT_EQ(jbox_acceptsdrag(box, drag, nullptr), 0) << "a box that does not take it offers nothing";
    EXPECT_EQ(jdrag_actioncount(drag), 0);
}

// A colour without a label forces the menu and offers each visible, unaliased colour attribute of the box in the
// box's attribute order; a colour dragged from one of them puts that one first and needs no menu. The chosen one
// is set as one undo step.
TEST_F(BoxDrop, AColourOffersTheBoxsColourAttributesAndSetsTheChosenOne)
{
    std::vector<std::string> expected;
    long ac = 0;
    symbol **names = nullptr;
    ASSERT_EQ(object_attr_getnames(box, &ac, &names), 0);
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"color", "Set Color"}, {"bgcolor", "Set Background Color"}, {"textcolor", "Set Text Color"}};
    for (long k = 0; k < ac; k++)
        for (const auto &[name, label] : shown)
            if (names[k]->s_name == name)
                expected.push_back(label);
    sysmem_freeptr(names);
    ASSERT_EQ(expected.size(), 3u);

    t_jrgba red{1, 0, 0, 1};
    object *swatch = jdrag_colorsource_new(&red);
    sources.push_back(swatch);
    make("color", {"red"}, swatch);
    EXPECT_EQ(jbox_acceptsdrag(box, drag, nullptr), 1);
    EXPECT_EQ(offered(drag), expected);
    EXPECT_EQ(jdrag_getforcemenu(drag), 1);

    object_attr_setsym(swatch, gensym("label"), gensym("textcolor"));
    make("color", {"red"}, swatch);
    jbox_acceptsdrag(box, drag, nullptr);
    ASSERT_EQ(jdrag_actioncount(drag), 3);
    EXPECT_STREQ(jdrag_getactionlabel(drag, 0), "Set Text Color");
    EXPECT_EQ(jdrag_getforcemenu(drag), 0);

    const std::string before = files_savetext(p);
    s_choice = 0;
    EXPECT_EQ(jbox_dragdrop(box, drag, nullptr), 1);
    double got[4] = {};
    EXPECT_EQ(object_attr_getdouble_array(box, gensym("textcolor"), 4, got), 4);
    EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(box->b_dragactive, 0);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(files_savetext(p), before);
    object_attr_getdouble_array(box, gensym("textcolor"), 4, got);
    EXPECT_EQ(std::vector<double>(got, got + 4), (std::vector<double>{0, 0, 0, 0})) << "undo restores it";
}

// Connecting drops: the message box goes 40 above the box (later items 25 further), is connected to its first
// inlet, and one undo takes box and cord back. A file read by a message reaches the box once per item.
TEST_F(BoxDrop, ConnectingDropsMakeAConnectedMessageBoxAboveTheBoxAsOneUndoStep)
{
    struct Row {
        const char *role;
        std::vector<const char *> items;
        long choice;
        std::vector<std::string> made;
        std::vector<std::string> log;
    };
    const std::vector<Row> rows = {
        {"message", {"stop"}, 0, {"message stop @100,160", "cord to box:0"}, {}},
        // the second goes 25 further, then right of the box it would overlap
        {"file",
         {"/tmp/a.txt", "/tmp/b.txt"},
         1,
         {"message read /tmp/a.txt", "message read /tmp/b.txt", "cord to box:0", "cord to box:0"},
         {}},
        {"file", {"/tmp/a.txt", "/tmp/b.txt"}, 0, {}, {"read /tmp/a.txt", "read /tmp/b.txt"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.role) + " #" + std::to_string(r.choice));
        s_log.clear();
        if (drag)
            object_free(drag);
        drag = jdrag_new();
        symbol *role = gensym(r.role);
        for (const char *it : r.items)
            jdrag_additem(drag, it, nullptr, 1, &role);
        jdrag_setlocation(drag, 300, 300);
        const std::string before = files_savetext(p);
        const long undos = jpatchercontroller_canundo(c);
        ASSERT_EQ(jbox_acceptsdrag(box, drag, nullptr), 1);
        s_choice = r.choice;
        jdrag_setforcemenu(drag, 1);   // the user chooses (Option held)
        EXPECT_EQ(jbox_dragdrop(box, drag, nullptr), 1);
        std::vector<std::string> got = made(r.items.size() == 1), want = r.made;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        EXPECT_EQ(s_log, r.log);
        if (!r.made.empty()) {
            ASSERT_TRUE(jpatchercontroller_canundo(c));
            EXPECT_EQ(jpatchercontroller_undo(c), 0);
            EXPECT_EQ(files_savetext(p), before) << "one undo takes the whole drop back";
        } else {
            EXPECT_EQ(jpatchercontroller_canundo(c), undos) << "reading into the box is no edit";
        }
    }
}

// A dragged prototype is offered only when the box's class has one of that name (a path names it by its file
// name without the suffix).
TEST_F(BoxDrop, APrototypeIsOfferedOnlyWhenTheClassHasOneOfThatName)
{
    char tmp[] = "/tmp/plix_boxdrop_XXXXXX";
    ASSERT_NE(mkdtemp(tmp), nullptr);
    const std::string root = tmp;
    std::filesystem::create_directories(root + "/droptestbox");
    std::ofstream(root + "/droptestbox/big.plixproto") << R"({"boxes": []})";
    short folder = 0;
    ASSERT_EQ(path_frompathname(root.c_str(), &folder, nullptr), 0);
    prototype_gatherfolders(&folder, 1);
    const struct {
        const char *item;
        std::vector<std::string> labels;
    } rows[] = {{"big", {"Apply the big prototype to this object"}},
                {"/somewhere/else/big.plixproto", {"Apply the big prototype to this object"}},
                {"small", {}}};
    for (const auto &r : rows) {
        make("prototype", {r.item});
        EXPECT_EQ(jbox_acceptsdrag(box, drag, nullptr), r.labels.empty() ? 0 : 1) << r.item;
        EXPECT_EQ(offered(drag), r.labels) << r.item;
    }
    prototype_forget();
    std::filesystem::remove_all(root);
}

// A drop whose action takes the box away leaves it alone afterwards (the sanitized build sees any touch).
TEST_F(BoxDrop, ADropThatRemovesTheBoxDoesNotTouchItAfterwards)
{
    make("file", {"/tmp/a.txt"});
    jdrag_add(drag, (object *)box, gensym("drag_vanish"), "Vanish", nullptr);
    jbox_dragenter(box);
    EXPECT_EQ(box->b_dragactive, 1);
    EXPECT_EQ(jbox_dragdrop(box, drag, nullptr), 1);
    EXPECT_EQ(jpatcher_getboxfromid(p, gensym("t")), nullptr);
}

// The locked-mode context menu shows the class's items with their marks and shortcuts and hands the chosen one
// back by its number; without items nothing is shown and the answer is 0.
TEST_F(BoxDrop, TheContextMenuShowsTheClasssItemsAndHandsBackTheChoice)
{
    EXPECT_EQ(jbox_boxcontextmenu(box, nullptr), 0);
    EXPECT_TRUE(s_shown.empty()) << "no items: nothing shown";

    s_menu = {{gensym("Open"), nullptr, 0}, {gensym("---"), nullptr, 0}, {gensym("Loop"), gensym("L"), 1}};
    s_menuchoice = 3;
    EXPECT_EQ(jbox_boxcontextmenu(box, nullptr), 3);
    EXPECT_EQ(s_shown, (std::vector<std::string>{"Open", "---", "Loop [x] L"}));
    EXPECT_EQ(s_log, std::vector<std::string>{"chose 3 Loop"});

    s_log.clear();
    s_menuchoice = 0;
    EXPECT_EQ(jbox_boxcontextmenu(box, nullptr), 3);
    EXPECT_TRUE(s_log.empty()) << "a dismissed menu chooses nothing";

    // Through the message, as the view sends it.
    s_shown.clear();
    s_menuchoice = 1;
    EXPECT_EQ((long)(t_ptr_int)object_method(box, gensym("boxcontextmenu"), nullptr), 3);
    EXPECT_EQ(s_log, std::vector<std::string>{"chose 1 Open"});
}

} // namespace jbox_drop_test
