// Inlet and outlet boxes: a subpatcher whose inlet and outlet boxes move, come and go while cords are attached
// in the parent (each cord keeps its port, its number follows, and messages still reach the box they were
// meant for), the index shown and saved, the assistance texts and the comment of the old text form.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "postcapture.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The log, sorted: one message fans out to several cords whose order is not what is tested here. */
std::string take_sorted()
{
    std::vector<std::string> got = rec_log();
    rec_clear();
    std::sort(got.begin(), got.end());
    std::string out;
    for (const std::string &s : got)
        out += (out.empty() ? "" : " | ") + s;
    return out;
}

t_jpatchline *cord_from(t_jpatcher *p, t_jbox *src, t_jbox *dst)
{
    for (long i = 0; i < linklist_getsize(p->p_lines); i++) {
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, i);
        if (l->l_box1 == src && l->l_box2 == dst)
            return l;
    }
    return nullptr;
}

void move_to(t_jbox *b, double x)
{
    const t_rect r = b->b_patching_rect;
    jbox_setrect(b, gensym("patching_rect"), x, r.y, r.width, r.height);
}

struct Sub {
    t_jpatcher *top = nullptr;
    t_jbox *sp = nullptr;
    t_jpatcher *inner = nullptr;
    t_jbox *box(const char *id) { return jpatcher_getboxfromid(inner, gensym(id)); }
    long index(const char *id) { return (long)inoutlet_getindex((object *)box(id)); }
};

class InOutlet : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.top = fixture_patcher("inoutlets.plixpat");
        ASSERT_NE(s.top, nullptr);
        s.sp = box_of(s.top, "sp");
        ASSERT_NE(s.sp, nullptr);
        s.inner = (t_jpatcher *)jbox_getobject(s.sp);
        ASSERT_TRUE(s.inner && object_classname(s.inner) == gensym("jpatcher"));
        ASSERT_NE(s.box("in-a"), nullptr);
        rec_clear();
    }
    void TearDown() override
    {
        if (s.top)
            object_free(s.top);
        rec_clear();
    }
    std::string bang(const char *id)
    {
        send_text(object_of(s.top, id), 0, "bang");
        return take_sorted();
    }
    Sub s;
};

TEST_F(InOutlet, LoadedSubpatcherBoxTakesItsPortsInXOrder)
{
    EXPECT_EQ(jbox_numinlets(s.sp), 2);
    EXPECT_EQ(jbox_numoutlets(s.sp), 2);
    EXPECT_EQ(s.index("in-a"), 1);
    EXPECT_EQ(s.index("in-b"), 2);
    EXPECT_EQ(s.index("out-x"), 1);
    EXPECT_EQ(s.index("out-y"), 2);
    EXPECT_EQ((long)(t_atom_long)object_method(s.box("in-b"), gensym("getindex")), 2);
    EXPECT_EQ(bang("i1"), "a int 1 | x int 1");
    EXPECT_EQ(bang("i2"), "b int 2 | y int 2");
}

// Each row moves one box; afterwards the indexes, the parent's cord numbers and the routes must agree.
TEST_F(InOutlet, MovingBoxesRenumbersPortsAndParentCordsFollow)
{
    struct Row {
        const char *box;
        double x;
        long a, b, x_, y;       // indexes after the move
        long cord_i1, cord_i2;  // inlet numbers of the parent's cords into the subpatcher box
        long cord_rx, cord_ry;  // outlet numbers of the parent's cords out of it
    };
    const Row rows[] = {
        {"in-a", 300, 2, 1, 1, 2, 1, 0, 0, 1},
        {"out-x", 300, 2, 1, 2, 1, 1, 0, 1, 0},
        {"in-a", 10, 1, 2, 2, 1, 0, 1, 1, 0},
        {"in-b", 10, 2, 1, 2, 1, 1, 0, 1, 0},   // same x as in-a: the moved box goes first
        {"out-y", 400, 2, 1, 1, 2, 1, 0, 0, 1},
    };
    t_jbox *i1 = box_of(s.top, "i1"), *i2 = box_of(s.top, "i2");
    t_jbox *rx = box_of(s.top, "rx"), *ry = box_of(s.top, "ry");
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.box) + " to " + std::to_string(r.x));
        move_to(s.box(r.box), r.x);
        EXPECT_EQ(s.index("in-a"), r.a);
        EXPECT_EQ(s.index("in-b"), r.b);
        EXPECT_EQ(s.index("out-x"), r.x_);
        EXPECT_EQ(s.index("out-y"), r.y);
        t_jpatchline *c1 = cord_from(s.top, i1, s.sp), *c2 = cord_from(s.top, i2, s.sp);
        t_jpatchline *cx = cord_from(s.top, s.sp, rx), *cy = cord_from(s.top, s.sp, ry);
        ASSERT_TRUE(c1 && c2 && cx && cy);
        EXPECT_EQ(c1->l_inletnum, r.cord_i1);
        EXPECT_EQ(c2->l_inletnum, r.cord_i2);
        EXPECT_EQ(cx->l_outletnum, r.cord_rx);
        EXPECT_EQ(cy->l_outletnum, r.cord_ry);
        EXPECT_EQ(jbox_getinlet(s.sp, c1->l_inletnum), (void *)c1->l_inlet);
        EXPECT_EQ(jbox_getoutlet(s.sp, cx->l_outletnum), cx->l_outlet);
        EXPECT_EQ(bang("i1"), "a int 1 | x int 1");
        EXPECT_EQ(bang("i2"), "b int 2 | y int 2");
    }
}

TEST_F(InOutlet, AddingAndRemovingBoxesKeepsCordsOnTheirPorts)
{
    t_jbox *i1 = box_of(s.top, "i1"), *i2 = box_of(s.top, "i2");
    t_jbox *rx = box_of(s.top, "rx"), *ry = box_of(s.top, "ry");
    // A new inlet and a new outlet at the far left take number 1; the others shift right.
    atom av[3];
    atom_setlong(av, 0);
    atom_setlong(av + 1, 20);
    atom_setlong(av + 2, 15);
    object_method_typed(s.inner, gensym("inlet"), 3, av, nullptr);
    atom_setlong(av + 1, 200);
    object_method_typed(s.inner, gensym("outlet"), 3, av, nullptr);
    EXPECT_EQ(jbox_numinlets(s.sp), 3);
    EXPECT_EQ(jbox_numoutlets(s.sp), 3);
    EXPECT_EQ(s.index("in-a"), 2);
    EXPECT_EQ(s.index("out-y"), 3);
    EXPECT_EQ(cord_from(s.top, i1, s.sp)->l_inletnum, 1);
    EXPECT_EQ(cord_from(s.top, i2, s.sp)->l_inletnum, 2);
    EXPECT_EQ(cord_from(s.top, s.sp, rx)->l_outletnum, 1);
    EXPECT_EQ(cord_from(s.top, s.sp, ry)->l_outletnum, 2);
    EXPECT_EQ(bang("i1"), "a int 1 | x int 1");
    EXPECT_EQ(bang("i2"), "b int 2 | y int 2");

    // Removing an inlet box removes the parent box's inlet with the cords that entered it.
    const long cords = linklist_getsize(s.top->p_lines);
    jpatcher_deleteobj(s.inner, s.box("in-a"));
    EXPECT_EQ(jbox_numinlets(s.sp), 2);
    EXPECT_EQ(cord_from(s.top, i1, s.sp), nullptr);
    EXPECT_EQ(linklist_getsize(s.top->p_lines), cords - 1);
    EXPECT_EQ(cord_from(s.top, i2, s.sp)->l_inletnum, 1);
    EXPECT_EQ(s.index("in-b"), 2);
    EXPECT_EQ(bang("i2"), "b int 2 | y int 2");
    // And an outlet box its outlet with the cords that left it.
    jpatcher_deleteobj(s.inner, s.box("out-x"));
    EXPECT_EQ(jbox_numoutlets(s.sp), 2);
    EXPECT_EQ(cord_from(s.top, s.sp, rx), nullptr);
    EXPECT_EQ(cord_from(s.top, s.sp, ry)->l_outletnum, 1);
    EXPECT_EQ(bang("i2"), "b int 2 | y int 2");
}

TEST_F(InOutlet, SavesItsIndexAndComment)
{
    struct Row {
        const char *box;
        const char *comment;
        long index;
    };
    const Row rows[] = {{"in-a", "left", 1}, {"in-b", "", 2}, {"out-y", "", 2}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.box);
        t_dictionary *d = dictionary_new();
        object_method(s.box(r.box), gensym("jsave"), d);
        symbol *c = nullptr;
        t_atom_long index = -1;
        EXPECT_EQ(dictionary_getsym(d, gensym("comment"), &c), 0);
        EXPECT_STREQ(c ? c->s_name : "(none)", r.comment);
        EXPECT_EQ(dictionary_getlong(d, gensym("index"), &index), 0);
        EXPECT_EQ(index, r.index);
        object_free(d);
    }
}

TEST_F(InOutlet, AssistanceShowsTheCommentOrTheDefault)
{
    struct Row {
        const char *box;
        const char *comment;   // null: left as loaded
        const char *expect;
    };
    const Row rows[] = {
        {"in-a", nullptr, "\"left\""},
        {"in-b", nullptr, "Outputs Incoming Messages to Patcher"},
        {"out-x", nullptr, "Sends Messages Out Patcher's Outlet"},
        {"in-b", "freq", "\"freq\""},
        {"in-a", "", "Outputs Incoming Messages to Patcher"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.box);
        object *b = (object *)s.box(r.box);
        if (r.comment) {
            atom a;
            atom_setsym(&a, gensym(r.comment));
            object_attr_setvalueof(b, gensym("comment"), 1, &a);
        }
        char text[512] = "?";
        object_method(b, gensym("assist"), b, (void *)1, (void *)0, text);
        EXPECT_STREQ(text, r.expect);
    }
}

TEST_F(InOutlet, BoxMarkedNoImbedTakesNoNewPorts)
{
    object_obex_storeflags(s.sp, gensym("##noimbedinoutlets##"), (object *)s.sp, OBJ_FLAG_REF);
    atom av[3];
    atom_setlong(av, 0);
    atom_setlong(av + 1, 20);
    atom_setlong(av + 2, 15);
    object_method_typed(s.inner, gensym("inlet"), 3, av, nullptr);
    EXPECT_EQ(jbox_numinlets(s.sp), 2);
    EXPECT_EQ(bang("i1"), "a int 1 | x int 1");
}

/* A stand-in for the parent's view: it owns a window (so showing the patcher makes no other view) and takes
   the patcher's notices without doing anything. */
struct fakeview {
    object ob;
    char owns;
};
void fv_notice(fakeview *, symbol *, void *) {}

plixclass *fakeview_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("inoutlettestview", nullptr, nullptr, (long)sizeof(fakeview), nullptr, 0);
        class_addattr(k, attr_offset_new("viewownswindow", gensym("char"), 0, nullptr, nullptr,
                                         (long)offsetof(fakeview, owns)));
        for (const char *m : {"patchernotify", "boxnotify", "linenotify"})
            class_addmethod(k, PLIX_METHOD(fv_notice), m, A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::vector<std::pair<object *, std::vector<object *>>> s_tinged;
void record_tinge(object *view, long count, object **boxes)
{
    s_tinged.push_back({view, std::vector<object *>(boxes, boxes + count)});
}

using inoutlet_dblclick_fn = void (*)(object *);

void double_click(t_jbox *b, const char *selector)
{
    auto f = reinterpret_cast<inoutlet_dblclick_fn>(reinterpret_cast<void (*)(void)>(zgetfn((object *)b, gensym(selector))));
    ASSERT_NE(f, nullptr) << selector;
    f((object *)b);
}

// A double click on an inlet or outlet box inside a subpatcher highlights the box holding that subpatcher in
// the parent's first view; in a top-level patcher there is no parent and nothing is highlighted.
TEST_F(InOutlet, DoubleClickHighlightsTheSubpatcherBoxInTheParent)
{
    auto *view = (fakeview *)object_alloc(fakeview_class());
    ASSERT_NE(view, nullptr);
    view->owns = 1;
    jpatcher_linkview(s.top, (object *)view);
    const auto saved = g_inoutlet_seams.tinge;
    g_inoutlet_seams.tinge = record_tinge;
    s_tinged.clear();
    struct Row {
        const char *id, *selector;
    };
    for (const Row &r : {Row{"in-a", "dblclick"}, Row{"out-y", "mousedoubleclick"}}) {
        double_click(s.box(r.id), r.selector);
        ASSERT_EQ(s_tinged.size(), 1u) << r.id;
        EXPECT_EQ(s_tinged[0].first, (object *)view) << r.id;
        EXPECT_EQ(s_tinged[0].second, (std::vector<object *>{(object *)s.sp})) << r.id;
        s_tinged.clear();
    }
    // An inlet box of the top-level patcher: no box shows its patcher.
    atom av[3];
    atom_setlong(av, 400), atom_setlong(av + 1, 0), atom_setlong(av + 2, 15);
    object_method_typed(s.top, gensym("inlet"), 3, av, nullptr);
    t_jbox *top = nullptr;
    for (long i = 0; i < linklist_getsize(s.top->p_boxes); i++) {
        auto *x = (t_jbox *)linklist_getindex(s.top->p_boxes, i);
        if (object_classname(x) == gensym("inlet"))
            top = x;
    }
    ASSERT_NE(top, nullptr);
    double_click(top, "dblclick");
    EXPECT_TRUE(s_tinged.empty());
    g_inoutlet_seams.tinge = saved;
    jpatcher_unlinkview(s.top, (object *)view);
    object_free(view);
}

TEST(InOutletTop, InTopLevelPatcherIndexIsZero)
{
    rec_clear();
    t_jpatcher *p = fixture_patcher("inoutlets.plixpat");
    ASSERT_NE(p, nullptr);
    atom av[3];
    atom_setlong(av, 0);
    atom_setlong(av + 1, 0);
    atom_setlong(av + 2, 15);
    auto *b = (t_jbox *)object_method_typed(p, gensym("inlet"), 3, av, nullptr);
    (void)b;
    t_jbox *made = nullptr;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *x = (t_jbox *)linklist_getindex(p->p_boxes, i);
        if (object_classname(x) == gensym("inlet"))
            made = x;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(inoutlet_getindex((object *)made), 0);
    t_dictionary *d = dictionary_new();
    object_method(made, gensym("jsave"), d);
    t_atom_long index = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym("index"), &index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(made->b_patching_rect.width, 15);
    object_free(d);
    object_free(p);
}

// The old text form: a "comlet" line gives the next inlet line its comment, and only that one.
TEST(InOutletTop, PendingCommentGoesToTheNextBoxOnly)
{
    rec_clear();
    t_jpatcher *p = fixture_patcher("inoutlets.plixpat");
    ASSERT_NE(p, nullptr);
    object *maker = csym_pound_N->s_thing;
    ASSERT_NE(maker, nullptr);
    atom c[2];
    atom_setsym(c, gensym("freq"));
    atom_setlong(c + 1, 3);
    typedmess(maker, gensym("comlet"), 2, c);
    std::vector<t_jbox *> made;
    for (int k = 0; k < 2; k++) {
        atom av[3];
        atom_setlong(av, 40 * k);
        atom_setlong(av + 1, 300);
        atom_setlong(av + 2, 15);
        object_method_typed(p, gensym("outlet"), 3, av, nullptr);
    }
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *x = (t_jbox *)linklist_getindex(p->p_boxes, i);
        if (object_classname(x) == gensym("outlet"))
            made.push_back(x);
    }
    ASSERT_EQ(made.size(), 2u);
    std::sort(made.begin(), made.end(),
              [](t_jbox *a, t_jbox *b) { return a->b_patching_rect.x < b->b_patching_rect.x; });
    EXPECT_EQ(object_attr_getsym(made[0], gensym("comment")), gensym("freq 3"));
    EXPECT_EQ(object_attr_getsym(made[1], gensym("comment")), gensym(""));
    object_free(p);
}

} // namespace
