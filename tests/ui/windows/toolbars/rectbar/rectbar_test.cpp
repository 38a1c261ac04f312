// The rectangle bar off the desktop: its rectangles' rules (one per name, 49 at most, removal keeping the
// order), the hit test (strict edges, the expanded rectangle below the normal height), the drawn heights and
// colours, and the box's messages and notifications (a click toggles only with "toggle" on, and the owner hears
// of it), driven without a view.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/windows/toolbars/rectbar/RectBarRects.h"
#include "ui/windows/toolbars/rectbar/rectbar.h"

#include <string>
#include <vector>

namespace rectbar_tests {
namespace {

namespace th = toolbaritems_helper;

// The RectBarRects tests call the rectangle store directly, while the RectBarBox ones load a
// patcher from JSON, take its one box and send it messages and mouse calls by hand. A rectangle is
// addressed in two ways: by its name symbol to add, set, read or remove it, and by its index in
// the hit test, the heights and the box's r_mouseover. A removal shifts the indices, so a
// highlight has to shift with them. The owner object is handed the fixture's string vector, and
// the mouse tests compare that vector with the exact sequence of notifications expected.
symbol *s(const char *name)
{
    return gensym(name);
}

TEST(RectBarRects, OneRectanglePerNameAtMostFortyNine)
{
    RectBarRects r;
    EXPECT_TRUE(r.add(s("a"), 0, 10, 3));
    EXPECT_TRUE(r.add(s("a"), 5, 15, 0));   // again with no state: new edges, state 0
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.lefts[0], 5);
    EXPECT_EQ(r.get(s("a")), 0);
    r.set(s("a"), 4);
    EXPECT_TRUE(r.add(s("a"), 6, 16, -1));  // state -1 keeps the state
    EXPECT_EQ(r.get(s("a")), 4);
    EXPECT_FALSE(r.set(s("nobody"), 2));
    // An unknown name reads as 0, just like a rectangle stored with state 0. Only the result of
    // set, false above, tells the two apart.
    EXPECT_EQ(r.get(s("nobody")), 0);
    // Starts at 1 because "a" already takes a place: 1 + 48 new names make 49.
    for (int i = 1; i < 49; ++i)
        ASSERT_TRUE(r.add(s(("r" + std::to_string(i)).c_str()), i, i + 1, 1));
    EXPECT_EQ(r.count, 49);
    EXPECT_FALSE(r.add(s("the fiftieth"), 0, 1, 1)) << "the 50th distinct name is ignored";
    EXPECT_EQ(r.count, 49);
    // The search for the name has to come before the check for a full store, or "r3" would be
    // refused here too.
    EXPECT_TRUE(r.add(s("r3"), 30, 40, -1)) << "a name already there still takes new edges";
}

TEST(RectBarRects, RemovingOneMovesThoseAfterItDown)
{
    RectBarRects r;
    r.add(s("first"), 0, 10, 1);
    r.add(s("second"), 10, 20, 2);
    r.add(s("third"), 20, 30, 3);
    EXPECT_FALSE(r.remove(s("nobody")));
    EXPECT_TRUE(r.remove(s("first")));
    // Fatal on a wrong count, since the lines below read index 1 as a live rectangle.
    ASSERT_EQ(r.count, 2);
    // Names, edges and states sit in parallel arrays that must shift together. Each rectangle has
    // its own values, so an array left behind would show.
    EXPECT_EQ(r.names[0], s("second"));
    EXPECT_EQ(r.lefts[0], 10);
    EXPECT_EQ(r.rights[0], 20);
    EXPECT_EQ(r.states[0], 2);
    EXPECT_EQ(r.names[1], s("third"));
    EXPECT_EQ(r.lefts[1], 20);
    EXPECT_EQ(r.states[1], 3);
}

TEST(RectBarRects, TheHitTestIsStrictAndBelowTheNormalHeightOnlyTheHighlightedOneHits)
{
    RectBarRects r;
    r.add(s("a"), 10, 20, 1);
    r.add(s("b"), 20, 30, 1);
    // Lies across the edge at 20 that a and b share, so x = 20 is outside both and gives index 2.
    // Its own right edge is strict too: x = 25 falls to b alone, index 1.
    r.add(s("overlap"), 15, 25, 1);
    struct Case {
        double x, y;
        bool expand;
        int mouseover, hit;
    } cases[] = {
        {15, 2, true, -1, 0},    // inside a: the first in order wins over the overlap
        {10, 2, true, -1, -1},   // on a's left edge: nothing
        {20, 2, true, -1, 2},    // a's right and b's left edge: only the overlap holds it inside
        {30, 2, true, -1, -1},
        {25, 2, true, -1, 1},
        {15, 9, true, -1, -1},   // below the normal height (5), a not highlighted: nothing
        {15, 9, true, 0, 0},     // a highlighted: it hits
        {16, 9, true, 2, 2},     // the overlap highlighted: a is passed over, the overlap hits
        {15, 9, false, -1, 0},   // without expand the height does not count
        {15, 5, true, -1, 0},    // exactly at the normal height is still inside
    };
    // In the row with x 16 and y 9 the point is within both a and the overlap. As y is past 5 and
    // the highlighted index is 2, index 0 does not end the search, and 2 is the answer.
    for (const auto &k : cases)
        EXPECT_EQ(r.hit(k.x, k.y, k.expand, 5, k.mouseover), k.hit) << k.x << "," << k.y << " over " << k.mouseover;
}

TEST(RectBarRects, HeightsAndColoursFollowTheStateAndTheMouse)
{
    RectBarRects r;
    r.add(s("off"), 0, 10, 0);
    r.add(s("on"), 10, 20, 1);
    struct Case {
        int i, mouseover;
        bool expand;
        double height;
    } cases[] = {{0, -1, true, 0}, {1, -1, true, 5}, {0, 0, true, 20}, {1, 1, false, 5}, {0, 0, false, 0}};
    // 20 is the full height and 5 the normal one. State 0 has height 0 at rest, yet grows to 20
    // when highlighted with expand on, so a rectangle that is off can still show under the mouse.
    // With expand off the highlight changes no height.
    for (const auto &k : cases)
        EXPECT_EQ(r.height(k.i, k.mouseover, k.expand, 20, 5), k.height) << k.i << " over " << k.mouseover;
    for (long state : {0L, 1L, 6L, 7L})
        EXPECT_EQ(RectBarRects::colourIndex(state), (int)state);
    // Tries both borders, -1 just below 0 and 8 just past 7. The result -1 stands for no colour
    // and must not be used as an index.
    for (long state : {-1L, 8L, 255L})
        EXPECT_EQ(RectBarRects::colourIndex(state), -1) << state;
}

// Keeps one rectbar box in a patcher that has no view. The tests use x but never free it; what
// they release is the patcher and the separate owner object.
class RectBarBox : public th::HeadlessGui {
protected:
    void SetUp() override
    {
        const std::string text = R"({"patcher": {"rect": [0, 0, 300, 200], "boxes": [{"box": {"plixclass": )"
                                 R"("rectbar", "id": "obj-1", "patching_rect": [10, 10, 100, 20]}}]}})";
        patcher = (t_jpatcher *)lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
        ASSERT_NE(patcher, nullptr);
        long count = 0;
        atom *boxes = nullptr;
        ASSERT_EQ(jpatcher_getboxes(patcher, &count, &boxes), 0);
        ASSERT_EQ(count, 1);
        // The box pointer has to be read before the atom array goes. The array is the caller's to
        // free, the box is not.
        x = (t_rectbar *)atom_getobj(boxes);
        sysmem_freeptr(boxes);
        // Confirms the class before any test reads r_ fields through the cast pointer.
        ASSERT_EQ(object_classname(x), gensym("rectbar"));
        owner = th::rectbarowner_new((object *)x, &heard);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override
    {
        // TearDown runs even when an assertion stopped SetUp half way, so either pointer may still
        // be null.
        if (patcher)
            object_free(patcher);
        if (owner)
            object_free(owner);
    }
    void send(const char *message, std::vector<atom> args)
    {
        // An empty args, as for "clear", sends a count of 0, and the data pointer then has nothing
        // behind it to read.
        object_method_typed(x, gensym(message), (long)args.size(), args.data(), nullptr);
    }
    static atom sym(const char *t)
    {
        atom a;
        atom_setsym(&a, gensym(t));
        return a;
    }
    static atom num(double v)
    {
        atom a;
        atom_setfloat(&a, v);
        return a;
    }
    static atom lng(long v)
    {
        atom a;
        atom_setlong(&a, v);
        return a;
    }
    long value(const char *name)
    {
        // Starts at -1 so that a getvalue which wrote no answer cannot pass for state 0.
        long v = -1;
        object_method(x, gensym("getvalue"), gensym(name), &v);
        return v;
    }

    t_jpatcher *patcher = nullptr;
    t_rectbar *x = nullptr;
    object *owner = nullptr;
    std::vector<std::string> heard;
};

TEST_F(RectBarBox, ItsDefaultsAndMessagesKeepTheRectangles)
{
    EXPECT_EQ(x->r_mouseover, -1);
    EXPECT_EQ(x->r_expand, 1);
    EXPECT_EQ(x->r_toggle, 1);
    EXPECT_EQ(x->r_playbutton, 0);
    EXPECT_EQ(x->r_showcaption, 1);
    EXPECT_EQ((long)x->r_normalheight, 5);
    // The state is optional: "one" has none and reads 0 below, "two" reads 3. An edge may be a
    // float or an integer, but a symbol in its place refuses the whole message, which leaves the
    // count at 2.
    send("addrect", {sym("one"), num(0), num(20)});
    send("addrect", {sym("two"), num(20), lng(40), lng(3)});
    send("addrect", {sym("bad"), sym("left"), num(40)});   // refused, with an error naming the message
    EXPECT_EQ(x->r_rects->count, 2);
    EXPECT_EQ(value("one"), 0);
    EXPECT_EQ(value("two"), 3);
    EXPECT_EQ(value("nobody"), 0);
    send("set", {sym("one"), lng(7)});
    EXPECT_EQ(value("one"), 7);
    send("removerect", {sym("one")});
    EXPECT_EQ(x->r_rects->count, 1);
    EXPECT_EQ(x->r_rects->names[0], gensym("two"));
    send("clear", {});
    EXPECT_EQ(x->r_rects->count, 0);
}

TEST_F(RectBarBox, TheMouseTracksHighlightsAndAClickTogglesWhichTheOwnerHears)
{
    send("addrect", {sym("one"), num(0), num(20)});
    send("addrect", {sym("two"), num(20), num(40), lng(1)});
    // x = 10 lies in "one" and x = 30 in "two", so the highlight goes from -1 to 0 and then to 1.
    rectbar_mouseenter(x, nullptr, {10, 2}, 0);
    EXPECT_EQ(x->r_mouseover, 0);
    rectbar_mousemove(x, nullptr, {12, 3}, 0);   // the same rectangle: nothing new
    rectbar_mousemove(x, nullptr, {30, 3}, 0);
    EXPECT_EQ(x->r_mouseover, 1);
    rectbar_mousedown(x, nullptr, {30, 3}, 0);
    rectbar_mouseup(x, nullptr, {30, 3}, 0);
    EXPECT_EQ(value("two"), 0) << "a click flips 1 to 0";
    rectbar_mouseleave(x, nullptr, {200, 3}, 0);
    EXPECT_EQ(x->r_mouseover, -1);
    rectbar_mouseleave(x, nullptr, {200, 3}, 0);   // nothing was highlighted: nothing more
    // Two tracks for the highlights 0 and 1, the click ahead of the change it causes, and one
    // track for the first leave. The press adds no entry of its own.
    EXPECT_EQ(heard, (std::vector<std::string>{"rectbar_track", "rectbar_track", "rectbar_click",
                                               "rectbar_modified two", "rectbar_track"}));
    // With toggle off a click only says it happened.
    heard.clear();
    object_attr_setlong(x, gensym("toggle"), 0);
    // No enter or move comes first: the highlight is still -1 from the leave, so the press and
    // release at x = 5 must find "one" themselves. That is why a track precedes the click below.
    rectbar_mousedown(x, nullptr, {5, 2}, 0);
    rectbar_mouseup(x, nullptr, {5, 2}, 0);
    EXPECT_EQ(value("one"), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"rectbar_track", "rectbar_click"}));
    // A release over no rectangle clicks nothing.
    heard.clear();
    // x = 90 is past both rectangles, which end at 40.
    rectbar_mouseup(x, nullptr, {90, 2}, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{}));
    EXPECT_EQ(x->r_mouseover, -1);
}

TEST_F(RectBarBox, AHighlightNeverOutlivesItsRectangle)
{
    send("addrect", {sym("one"), num(0), num(20)});
    send("addrect", {sym("two"), num(20), num(40)});
    rectbar_mouseenter(x, nullptr, {30, 2}, 0);
    ASSERT_EQ(x->r_mouseover, 1);
    // The highlight is an index, so once "one" is gone a kept 1 would point past the only
    // rectangle left.
    send("removerect", {sym("one")});
    EXPECT_EQ(x->r_mouseover, 0) << "the highlight moves down with its rectangle";
    send("removerect", {sym("two")});
    EXPECT_EQ(x->r_mouseover, -1);
    // The bar is empty by now, so the attribute's setter has to turn 12 into -1 rather than store
    // it.
    object_attr_setlong(x, gensym("mouseover"), 12);
    EXPECT_EQ(x->r_mouseover, -1) << "an index naming no rectangle is none";
}

/* A state supplier: rectangle i of bar id has state id + i. */
struct Supplier {
    object ob;
};
plixclass *s_supplier_class;
// The state travels as the value of the returned pointer, not as an address; the cast through
// t_ptr_int makes the integer pointer-sized first.
void *supplier_getstate(Supplier *, long id, long index)
{
    return (void *)(t_ptr_int)(id + index);
}

TEST_F(RectBarBox, TheColourToDrawIsTheStatesOrTheSuppliers)
{
    send("addrect", {sym("one"), num(0), num(20), lng(1)});
    send("addrect", {sym("two"), num(20), num(40), lng(9)});
    t_jrgba c{};
    ASSERT_TRUE(rectbar_statecolour(x, 0, &c));
    EXPECT_TRUE(jrgba_compare(&c, &x->r_colors[1]));
    EXPECT_FALSE(rectbar_statecolour(x, 1, &c)) << "a state past 7 is not drawn";
    // The class pointer outlives the fixture, so a repeated run in the same process reuses the
    // class instead of registering its name again.
    if (!s_supplier_class) {
        s_supplier_class = class_new("toolbartest_statesupplier", nullptr, nullptr, (long)sizeof(Supplier), nullptr, 0);
        class_addmethod(s_supplier_class, PLIX_METHOD(supplier_getstate), "getstate", A_CANT, 0);
        class_register(csym_nobox, s_supplier_class);
    }
    auto *supplier = (object *)object_alloc(s_supplier_class);
    // From here the stored states 1 and 9 no longer count. With id 6 the supplier answers 6 for
    // index 0 and 7 for index 1, both within the colours.
    object_attr_setobj(x, gensym("statesupplier"), supplier);
    object_attr_setlong(x, gensym("id"), 6);
    ASSERT_TRUE(rectbar_statecolour(x, 0, &c));
    EXPECT_TRUE(jrgba_compare(&c, &x->r_colors[6])) << "the supplier's state 6 + 0";
    ASSERT_TRUE(rectbar_statecolour(x, 1, &c));
    EXPECT_TRUE(jrgba_compare(&c, &x->r_colors[7])) << "the supplier's 7 in place of the stored 9";
    // Detached before it is freed, since the box lives on until TearDown and would otherwise keep
    // a pointer to a dead object.
    object_attr_setobj(x, gensym("statesupplier"), nullptr);
    object_free(supplier);
}

} // namespace
} // namespace rectbar_tests
