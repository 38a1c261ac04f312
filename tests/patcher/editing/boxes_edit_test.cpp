// New, removed and replaced boxes through the editing controller: each is one named undo step; undo gives back
// the patcher's file text exactly (the box's dictionary, id and place in the box list) and redo the edited
// one; the recorded steps make boxes before their cords; automatic connection joins the new box to the one
// selected; a box the debugger holds is not removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace boxes_edit_test {

namespace {

/* A view the controller acts for: selections it can be asked for and given, and what it was told. */
struct editview {
    // Has to come first, so that a pointer to the view and a pointer to its object header are the
    // same address.
    object ob;
    // Pointers and not plain vectors, because object_alloc hands out raw object memory and runs no
    // C++ constructors. editview_new makes the three vectors and editview_free deletes them.
    std::vector<atom> *boxes;
    std::vector<atom> *lines;
    std::vector<std::string> *heard;
    t_atom_long presentation;
    t_atom_long locked;
    t_atom_long gridsnap;
};

// Answers a selection as a fresh copy in sysmem memory. The view keeps no pointer to the block, so
// it belongs to the caller, and later changes to the selection do not reach it.
t_plixerr ev_get(std::vector<atom> *sel, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    // An empty selection answers count 0 and a null pointer, with nothing allocated and so nothing
    // to free.
    if (sel->empty())
        return 0;
    *argv = (atom *)sysmem_newptr((t_ptr_size)(sel->size() * sizeof(atom)));
    for (size_t i = 0; i < sel->size(); i++)
        (*argv)[i] = (*sel)[i];
    *argc = (long)sel->size();
    return 0;
}
t_plixerr ev_getboxes(editview *v, void *, long *argc, atom **argv) { return ev_get(v->boxes, argc, argv); }
t_plixerr ev_getlines(editview *v, void *, long *argc, atom **argv) { return ev_get(v->lines, argc, argv); }
t_plixerr ev_setboxes(editview *v, void *, long argc, atom *argv)
{
    // Replaces the whole selection with copies of the atoms, so the caller's array need not
    // outlive the call; a count of 0 empties it.
    v->boxes->assign(argv, argv + argc);
    return 0;
}
t_plixerr ev_setlines(editview *v, void *, long argc, atom *argv)
{
    v->lines->assign(argv, argv + argc);
    return 0;
}
// Answers a fixed area that is large enough to hold the places used in these tests, such as 300,
// 300 and 400, 400.
void ev_visible(editview *, t_rect *r)
{
    *r = t_rect{0, 0, 1000, 1000};
}
void ev_scroll(editview *v, t_rect *, void *)
{
    v->heard->push_back("scrollviewtoshow");
}
void ev_edit(editview *v, symbol *, long argc, atom *argv)
{
    // Logs the request only when it names exactly one object. A malformed request leaves no trace,
    // and a test that counts "begineditbox" then fails.
    if (argc != 1 || atom_gettype(argv) != A_OBJ)
        return;
    v->heard->push_back("begineditbox");
}

plixclass *s_editview = nullptr;

editview *editview_new()
{
    // The class is built for the first view and shared by the later ones.
    if (!s_editview) {
        plixclass *c = class_new("boxedit_view", nullptr, nullptr, (long)sizeof(editview), nullptr, 0);
        // The two selections go through accessor functions because they live in vectors; the three
        // flags below are plain fields and are reached by offset.
        class_addattr(c, attribute_new("selectedboxes", csym_atom, 0, PLIX_METHOD(ev_getboxes),
                                       PLIX_METHOD(ev_setboxes)));
        class_addattr(c, attribute_new("selectedlines", csym_atom, 0, PLIX_METHOD(ev_getlines),
                                       PLIX_METHOD(ev_setlines)));
        class_addattr(c, attr_offset_new("presentation", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(editview, presentation)));
        class_addattr(c, attr_offset_new("locked", csym_long, 0, nullptr, nullptr, (long)offsetof(editview, locked)));
        class_addattr(c, attr_offset_new("gridsnap", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(editview, gridsnap)));
        // The A_CANT methods get their C arguments as they are, while the A_GIMME one gets a
        // selector, a count and atoms; the signatures of the ev_ functions above have to match.
        class_addmethod(c, PLIX_METHOD(ev_visible), "getvisiblecanvasrect", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(ev_scroll), "scrollviewtoshow", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(ev_edit), "begineditbox", A_GIMME, 0);
        s_editview = c;
    }
    auto *v = static_cast<editview *>(object_alloc(s_editview));
    v->boxes = new std::vector<atom>;
    v->lines = new std::vector<atom>;
    v->heard = new std::vector<std::string>;
    v->presentation = v->locked = v->gridsnap = 0;
    return v;
}

void editview_free(editview *v)
{
    // The vectors go first, because v's fields may no longer be read once object_free has run.
    delete v->boxes;
    delete v->lines;
    delete v->heard;
    object_free(v);
}

/* {"box": a test box at x, y with the inlets and outlets given}, for the caller to free. */
t_dictionary *box_entry(double x, double y, long inlets = 1, long outlets = 0)
{
    // The inner dictionary describes the box, 40 wide and 20 high.
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 40.);
    atom_setfloat(r + 3, 20.);
    dictionary_appendsym(d, gensym("plixclass"), gensym("testbox"));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    dictionary_appendlong(d, gensym("test_inlets"), inlets);
    dictionary_appendlong(d, gensym("test_outlets"), outlets);
    t_dictionary *outer = dictionary_new();
    // The inner dictionary now hangs in the outer one, so a caller frees just the outer.
    dictionary_appenddictionary(outer, gensym("box"), (object *)d);
    return outer;
}

std::vector<std::string> ids_of(t_jpatcher *p)
{
    // Ids from back to front, in the order of the box list. Comparing them shows both that a box
    // came back under its id and that it stands in its old place.
    std::vector<std::string> ids;
    for (t_jbox *b : files_boxes(p))
        ids.push_back(jbox_get_id(b)->s_name);
    return ids;
}

atom box_atom(t_jbox *b)
{
    // Stores nothing but the pointer, which is why callers can also pass an entry dictionary cast
    // to a box.
    atom a;
    atom_setobj(&a, b);
    return a;
}

// Gives each test a new patcher with three boxes. c belongs to p and is reached through it, so it
// is valid just as long as p is.
struct BoxEditTest : ::testing::Test {
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    // Boxes of the default form (one inlet, no outlet), which their saved dictionaries make again exactly.
    // Each enters behind the ones before it: d, b, a from back to front.
    t_jbox *a = nullptr, *b = nullptr, *d = nullptr;
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        a = &testbox_new(p, 10, 10, 1, 0)->tb_box;
        b = &testbox_new(p, 10, 100, 1, 0)->tb_box;
        d = &testbox_new(p, 200, 100, 1, 0)->tb_box;
        ASSERT_TRUE(a && b && d);
    }
    void TearDown() override
    {
        // The seams are shared by the whole program, so a test that replaces some need not put
        // them back itself.
        g_jpatchercontroller_boxes_seams = g_jpatchercontroller_boxes_seams_defaults;
        // Frees the patcher and its boxes; c is not freed separately.
        object_free(p);
    }
    t_atom_long steps() { return linklist_getsize(c->c_undomanager->m_undostack); }
    // The newest step is at index 0 of the undo stack.
    t_undoable_command *top() { return (t_undoable_command *)linklist_getindex(c->c_undomanager->m_undostack, 0); }
    // A fresh fixture for the next case of a table.
    void reset()
    {
        // After this p, c, a, b and d point to new objects, so a test must take its pointers, ids
        // and texts again.
        TearDown();
        SetUp();
    }
};

/* The selectors of a recorded list, in the order it runs. */
std::vector<std::string> selectors(t_linklist *list)
{
    // Follows the list from its head, the order in which the invocations run.
    std::vector<std::string> out;
    for (t_llelem *e = list->l_head; e; e = e->next)
        out.push_back(static_cast<t_invocation *>(e->thing)->i_selector->s_name);
    return out;
}

} // namespace

TEST_F(BoxEditTest, InsertingIsOneStepThatUndoAndRedoTakeBackAndForth)
{
    const std::string before = files_savetext(p);
    t_dictionary *entry = box_entry(300, 300);
    atom av = box_atom((t_jbox *)entry);
    ASSERT_EQ(jpatchercontroller_newobjects(c, NEWOBJ_FRONT, 1, &av), 0);
    // The entry is freed straight after the insertion, so the undo and redo below have to work
    // without it.
    object_free(entry);
    ASSERT_EQ(steps(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertobject");
    EXPECT_EQ(files_boxes(p).size(), 4u);
    const std::string after = files_savetext(p);
    const std::vector<std::string> ids = ids_of(p);
    EXPECT_EQ(jpatcher_getdirty(p), 1);

    // The second round shows that a step can be used again after it has been undone and redone
    // once.
    for (int round = 0; round < 2; round++) {
        jpatchercontroller_undo(c);
        EXPECT_EQ(files_savetext(p), before) << "round " << round;
        // Undoing the only edit also takes the patcher back to unchanged.
        EXPECT_EQ(jpatcher_getdirty(p), 0);
        jpatchercontroller_redo(c);
        EXPECT_EQ(files_savetext(p), after) << "round " << round;
        EXPECT_EQ(ids_of(p), ids) << "the box comes back under its id, in its place";
    }
}

TEST_F(BoxEditTest, UndoingARemovalGivesBackTheBoxInItsPlaceExactly)
{
    // The boxes to remove are given as indexes, because their pointers differ from row to row.
    struct Case {
        const char *what;
        std::vector<int> remove;   // indexes into a, b, d
        const char *name;
    } cases[] = {
        {"back-most", {0}, "removeobject"},
        {"middle", {1}, "removeobject"},
        {"front-most", {2}, "removeobject"},
        {"two apart, named front first", {2, 0}, "removeobjects"},
        {"all", {0, 1, 2}, "removeobjects"},
    };
    for (const Case &k : cases) {
        // The first row uses the patcher SetUp made; the later ones ask for a new one.
        if (&k != cases)
            reset();
        // Filled after the reset, since the earlier pointers are dead by then.
        t_jbox *boxes[] = {a, b, d};
        const std::string before = files_savetext(p);
        const std::vector<std::string> ids = ids_of(p);
        std::vector<atom> av;
        for (int i : k.remove)
            av.push_back(box_atom(boxes[i]));
        ASSERT_EQ(jpatchercontroller_removeobjects(c, (long)av.size(), av.data()), 0) << k.what;
        // Three boxes less the ones removed: 2, 2, 2, 1 and 0 over the five rows.
        EXPECT_EQ(files_boxes(p).size(), 3 - k.remove.size()) << k.what;
        // The step name follows the number of boxes: one gives "removeobject", more than one
        // "removeobjects".
        EXPECT_STREQ(jpatchercontroller_topundoname(c), k.name) << k.what;
        const std::string removed = files_savetext(p);

        for (int round = 0; round < 2; round++) {
            jpatchercontroller_undo(c);
            EXPECT_EQ(files_savetext(p), before) << k.what << ", round " << round;
            EXPECT_EQ(ids_of(p), ids) << k.what;
            jpatchercontroller_redo(c);
            EXPECT_EQ(files_savetext(p), removed) << k.what << ", round " << round;
        }
    }
}

/* "source:outlet>destination:inlet@place" of each recorded cord dictionary and the place in the cord list that
   follows it, in the recorded order. */
std::vector<std::string> recorded_ends(t_invocation *lines)
{
    std::vector<std::string> ends;
    // The atoms come in pairs, a cord dictionary and then its place in the cord list, so three
    // cords make six atoms.
    for (t_atom_long i = 0; i < lines->i_argc; i += 2) {
        object *pl = nullptr;
        if (atom_gettype(lines->i_argv + i) == A_OBJ)
            dictionary_getdictionary((t_dictionary *)atom_getobj(lines->i_argv + i), gensym("patchline"), &pl);
        // Answers a single telling string when a pair is not well formed, so the comparison fails
        // with a readable message and nothing below reads a missing dictionary.
        if (!pl || i + 1 >= lines->i_argc || atom_gettype(lines->i_argv + i + 1) != A_LONG)
            return {"not a cord with its place"};
        long n = 0;
        atom *src = nullptr, *dst = nullptr;
        // Each end is two atoms, the box id and the outlet or inlet number. Cord 0 of e to 0 of f
        // at place 2 reads as e's id, ":0>", f's id, ":0@2".
        dictionary_getatoms((t_dictionary *)pl, gensym("source"), &n, &src);
        dictionary_getatoms((t_dictionary *)pl, gensym("destination"), &n, &dst);
        ends.push_back(std::string(atom_getsym(src)->s_name) + ":" + std::to_string(atom_getlong(src + 1)) + ">" +
                       atom_getsym(dst)->s_name + ":" + std::to_string(atom_getlong(dst + 1)) + "@" +
                       std::to_string(atom_getlong(lines->i_argv + i + 1)));
    }
    return ends;
}

TEST_F(BoxEditTest, ARemovalRecordsTheBoxesBeforeEveryCordTouchingThem)
{
    struct Case {
        const char *what;
        std::vector<int> remove;                 // indexes into e, f, g
        // "e0f0@2": outlet 0 of e to inlet 0 of f, third in the cord list (the newest cord is first). Lowest
        // place first, so that cords made again, each put at its place, give back the list.
        std::vector<const char *> cords;
    } cases[] = {
        {"the middle box", {1}, {"f1g1@1", "e0f0@2"}},
        {"two boxes joined to each other and a third", {0, 1}, {"e1g0@0", "f1g1@1", "e0f0@2"}},
        {"the back-most box, joined to both others", {2}, {"e1g0@0", "f1g1@1"}},
    };
    for (const Case &k : cases) {
        if (&k != cases)
            reset();
        // Three further boxes with two inlets and two outlets each, so that a wrong inlet or
        // outlet number would be noticed. The fixture's a, b and d stay and have no cords.
        t_jbox *boxes[] = {&testbox_new(p, 10, 200, 2, 2)->tb_box, &testbox_new(p, 10, 300, 2, 2)->tb_box,
                           &testbox_new(p, 200, 300, 2, 2)->tb_box};
        const char names[] = "efg";
        // The newest cord goes to the head of the list, so these three, e0f0, f1g1 and e1g0, end
        // at places 2, 1 and 0. Removing f touches the first two of them, hence "f1g1@1" and
        // "e0f0@2".
        ASSERT_NE(test_connect(p, boxes[0], 0, boxes[1], 0), nullptr);
        ASSERT_NE(test_connect(p, boxes[1], 1, boxes[2], 1), nullptr);
        ASSERT_NE(test_connect(p, boxes[0], 1, boxes[2], 0), nullptr);
        std::vector<std::string> want;
        for (const char *cord : k.cords) {
            auto id = [&](char ch) { return std::string(jbox_get_id(boxes[std::string(names).find(ch)])->s_name); };
            // Turns the short form into the one recorded_ends gives: for "f1g1@1" the letters
            // become ids, characters 1 and 3 are the outlet and inlet, and the tail from character
            // 4 on is "@1".
            want.push_back(id(cord[0]) + ":" + cord[1] + ">" + id(cord[2]) + ":" + cord[3] + (cord + 4));
        }
        // Each removed box with the id of the box that stood in front of it (or none), front-most first.
        const std::vector<t_jbox *> order = files_boxes(p);
        // Collected before the removal, because the boxes and their order are gone afterwards.
        std::vector<std::pair<symbol *, symbol *>> places;
        // Counts down with an unsigned index: the test comes before the decrement, so i runs from
        // size - 1 to 0 and stops there without wrapping. An empty list gives no round at all.
        for (size_t i = order.size(); i-- > 0;)
            for (int r : k.remove)
                if (order[i] == boxes[r])
                    places.push_back(
                        {jbox_get_id(order[i]), i + 1 < order.size() ? jbox_get_id(order[i + 1]) : nullptr});
        std::vector<atom> av;
        for (int r : k.remove)
            av.push_back(box_atom(boxes[r]));
        ASSERT_EQ(jpatchercontroller_removeobjects(c, (long)av.size(), av.data()), 0) << k.what;
        ASSERT_EQ(steps(), 1) << k.what;
        t_undoable_command *cmd = top();
        // A cord needs both its boxes, so the boxes have to be made first. Were the order turned
        // round, the cords would have nothing to join.
        EXPECT_EQ(selectors(cmd->c_undo), (std::vector<std::string>{"newobjects", "newlines"})) << k.what;
        // The forward direction needs no record for the cords; removing a box takes its cords
        // along.
        EXPECT_EQ(selectors(cmd->c_do), (std::vector<std::string>{"removeobjects"})) << k.what;
        // The second invocation of the undo list, which the check above has shown to be
        // "newlines".
        EXPECT_EQ(recorded_ends(static_cast<t_invocation *>(cmd->c_undo->l_head->next->thing)), want) << k.what;

        auto *made = static_cast<t_invocation *>(cmd->c_undo->l_head->thing);
        // Atom 0 is the flags and one dictionary per box follows, so two removed boxes make three
        // atoms.
        ASSERT_EQ(made->i_argc, (t_atom_long)places.size() + 1) << k.what;
        // The dictionaries come front-most first. With e and f removed, f's place is given as
        // before e, and that works because e has been made by the time f is.
        for (size_t i = 0; i < places.size(); i++) {
            object *inner = nullptr;
            dictionary_getdictionary((t_dictionary *)atom_getobj(made->i_argv + 1 + i), gensym("box"), &inner);
            ASSERT_NE(inner, nullptr) << k.what;
            symbol *id = nullptr, *before = nullptr;
            t_atom_long front = 0;
            dictionary_getsym((t_dictionary *)inner, gensym("id"), &id);
            dictionary_getsym((t_dictionary *)inner, gensym("orderbefore"), &before);
            dictionary_getlong((t_dictionary *)inner, gensym("orderfront"), &front);
            EXPECT_EQ(id, places[i].first) << k.what;
            EXPECT_EQ(before, places[i].second) << k.what;
            // A box with a neighbour in front is placed by that neighbour's id; one without is
            // marked as front-most. Exactly one of the two is recorded.
            EXPECT_EQ(front, places[i].second ? 0 : 1) << k.what;
        }
    }
}

TEST_F(BoxEditTest, RedoMakesAnInsertedBoxAgainAsTheUndoFoundIt)
{
    t_dictionary *entry = box_entry(300, 300);
    atom av = box_atom((t_jbox *)entry);
    ASSERT_EQ(jpatchercontroller_newobjects(c, 0, 1, &av), 0);
    object_free(entry);
    auto *x = (t_jbox *)p->p_lastnewobject;
    // Kept as a symbol, because the undo removes the box and x must not be used after it.
    symbol *id = jbox_get_id(x);
    // Changed after the insertion without an edit of its own: the undo takes the box as it is now.
    jbox_setrect(x, gensym("patching_rect"), 333, 444, 55, 20);
    const std::string changed = files_savetext(p);
    jpatchercontroller_undo(c);
    EXPECT_EQ(jpatcher_getboxfromid(p, id), nullptr);
    jpatchercontroller_redo(c);
    // The box comes back at 333, 444, where it stood when it was undone, and not at the 300, 300
    // it was inserted with.
    EXPECT_EQ(files_savetext(p), changed);
}

TEST_F(BoxEditTest, ReplacingIsUndoneToTheOriginalBox)
{
    const std::string before = files_savetext(p);
    const std::vector<std::string> ids = ids_of(p);
    t_dictionary *frag = dictionary_new();
    // Three inlets and one outlet, unlike b's one and none, so the replacement shows in the file
    // text.
    t_dictionary *entry = box_entry(0, 0, 3, 1);
    atom e = box_atom((t_jbox *)entry);
    dictionary_appendatoms(frag, gensym("boxes"), 1, &e);
    // The test opens the transaction around the replacement, and the steps recorded inside it
    // close as one.
    jpatchercontroller_begintransaction(c, "swap");
    atom av = box_atom(b);
    EXPECT_EQ(jpatchercontroller_replaceboxes(c, frag, 1, &av, 0), 0);
    jpatchercontroller_endtransaction(c);
    // Frees the entry along with the fragment that holds it.
    object_free(frag);
    ASSERT_EQ(steps(), 1);
    // The same ids in the same order, although the box behind one of them is a new one.
    EXPECT_EQ(ids_of(p), ids) << "the replacement takes the id and the place";
    const std::string replaced = files_savetext(p);
    EXPECT_NE(replaced, before);
    for (int round = 0; round < 2; round++) {
        jpatchercontroller_undo(c);
        EXPECT_EQ(files_savetext(p), before) << "round " << round;
        jpatchercontroller_redo(c);
        EXPECT_EQ(files_savetext(p), replaced) << "round " << round;
    }
}

TEST_F(BoxEditTest, APrototypeReplacesTheBoxUnderItsOwnStepName)
{
    // Static, because the seam is a plain function pointer: the lambda that fills it cannot
    // capture, so it has to reach the dictionary this way.
    static t_dictionary *s_proto = nullptr;
    s_proto = dictionary_new();
    t_dictionary *entry = box_entry(0, 0, 4, 1);
    atom e = box_atom((t_jbox *)entry);
    dictionary_appendatoms(s_proto, gensym("boxes"), 1, &e);
    g_jpatchercontroller_boxes_seams.prototype_dictionary = [](symbol *cls, symbol *name, t_dictionary **out) {
        // Knows just one prototype, "wide" for class "testbox", and fails for other names.
        if (cls != gensym("testbox") || name != gensym("wide"))
            return (t_plixerr)-1;
        *out = s_proto;
        return (t_plixerr)0;
    };
    const std::string before = files_savetext(p);
    symbol *id = jbox_get_id(b);
    // An unknown prototype is refused and leaves no step behind.
    EXPECT_EQ(jpatchercontroller_applyboxprototype(c, b, gensym("none"), 0), -1);
    EXPECT_EQ(steps(), 0);
    jpatchercontroller_applyboxprototype(c, b, gensym("wide"), 0);
    ASSERT_EQ(steps(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "applyprototype (wide)");
    // Fetched by id because b itself was replaced and its pointer is no longer valid.
    t_jbox *nb = jpatcher_getboxfromid(p, id);
    ASSERT_NE(nb, nullptr);
    EXPECT_EQ(jbox_numinlets(nb), 4);
    jpatchercontroller_undo(c);
    EXPECT_EQ(files_savetext(p), before);
}

// A prototype in the older message text: built in a patcher of its own (never shown) and only when the text
// does nothing but build; its asides to "#XXX" are swallowed. A text that talks to anything else changes
// nothing and says what it refused.
TEST_F(BoxEditTest, AnOlderTextPrototypeIsBuiltOnlyWhenItDoesNothingButBuild)
{
    // The text for the row in hand, read by the lambda below, which cannot capture it.
    static const char *s_text = nullptr;
    // The second text also sends to a name outside the patcher. The third talks to the patcher,
    // but with "write", which is not building. Both are refused as a whole, although their first
    // message alone would be fine.
    const struct {
        const char *text;
        bool applied;
    } cases[] = {
        {"#XXX aside 1 2;\r#P newex 10 20 60 196617 thing;", true},
        {"#P newex 10 20 60 196617 thing;\rboxedit_outside hello;", false},
        {"#P newex 10 20 60 196617 thing;\r#P write /tmp/boxedit_proto_written.plixpat;", false},
    };
    for (const auto &k : cases) {
        reset(); // the seams go back to their defaults with it
        // Makes the dictionary form fail, so that the call turns to the older text.
        g_jpatchercontroller_boxes_seams.prototype_dictionary = [](symbol *, symbol *, t_dictionary **out) {
            *out = nullptr;
            return (t_plixerr)-1;
        };
        g_jpatchercontroller_boxes_seams.prototype_text = [](symbol *, symbol *, struct _binbuf **out) {
            t_binbuf *bb = binbuf_new();
            // A copy that may be written, since binbuf_text wants the address of a char pointer
            // and the table holds constant text.
            std::string text = s_text;
            char *cursor = text.data();
            binbuf_text(bb, &cursor, (long)text.size());
            *out = bb;
            return (t_plixerr)0;
        };
        // Has to be set before the call, because the text seam reads it from inside.
        s_text = k.text;
        const std::string before = files_savetext(p);
        // Made anew for each row, so that a refusal posted in one row cannot satisfy the check of
        // the next.
        PostCapture posts;
        const t_plixerr err = jpatchercontroller_applyboxprototype(c, b, gensym("old"), 0);
        EXPECT_EQ(err == 0, k.applied) << k.text << ": " << posts.text();
        EXPECT_EQ(steps(), k.applied ? 1 : 0) << k.text;
        if (!k.applied) {
            EXPECT_EQ(files_savetext(p), before) << k.text;
            EXPECT_NE(posts.text().find("apply prototype: refused"), std::string::npos) << posts.text();
        }
    }
    // The refused "write" must not have run at all. A file already there under this name would
    // fail the check too.
    EXPECT_FALSE(std::filesystem::exists("/tmp/boxedit_proto_written.plixpat"));
}

TEST_F(BoxEditTest, RefusedCallsChangeNothing)
{
    // Taken before the table, because the refused calls run while the table is being filled in;
    // the loop further down just looks at their results.
    const std::string before = files_savetext(p);
    atom flags, stranger;
    atom_setlong(&flags, 0);
    // An id that no box in this patcher has, to stand for a removal that finds nothing.
    atom_setsym(&stranger, gensym("obj-999"));
    atom bav = box_atom(b);
    struct Case {
        const char *what;
        t_plixerr result;
    } cases[] = {
        {"newobjects without arguments", jpatchercontroller_newobjects_imp(c, gensym("newobjects"), 0, nullptr)},
        {"removal without boxes", jpatchercontroller_removeobjects(c, 0, nullptr)},
        {"removal of a box that is not there", jpatchercontroller_removeobjects(c, 1, &stranger)},
        {"removal of only a flag", jpatchercontroller_removeobjects_imp(c, gensym("removeobjects"), 1, &flags)},
        {"replacement without arguments", jpatchercontroller_replaceboxes_imp(c, gensym("replace"), 0, nullptr)},
        {"replacement without a dictionary", jpatchercontroller_replaceboxes_imp(c, gensym("replace"), 1, &bav)},
        {"replacement by nothing", jpatchercontroller_replaceboxes(c, nullptr, 1, &bav, 0)},
    };
    for (const Case &k : cases)
        EXPECT_EQ(k.result, -1) << k.what;
    EXPECT_EQ(files_savetext(p), before);
    EXPECT_EQ(steps(), 0);
    // A refused call must close whatever it opened, or the next edit would join it.
    EXPECT_EQ(jpatchercontroller_insidetransaction(c), 0);
}

TEST_F(BoxEditTest, ABoxTheDebuggerHoldsBlocksTheWholeRemoval)
{
    static object *s_held = nullptr;
    // The seam is asked about the object inside the box, so that is what is compared and not the
    // box d.
    s_held = jbox_getobject(d);
    g_jpatchercontroller_boxes_seams.debugger_holds = [](object *o) { return (long)(o == s_held); };
    const std::string before = files_savetext(p);
    // b is not held and is named first, yet it has to stay as well: the check covers the whole
    // request before a box is taken out.
    atom av[2] = {box_atom(b), box_atom(d)};
    post_capture_begin();
    // The call answers 0 even though nothing is removed; the posted error and the unchanged text
    // tell what happened.
    EXPECT_EQ(jpatchercontroller_removeobjects(c, 2, av), 0);
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("error: removeobjects: object in use by debugger"), std::string::npos) << posted;
    EXPECT_EQ(files_savetext(p), before);
    EXPECT_EQ(steps(), 0);
}

TEST_F(BoxEditTest, NewObjectsRecordedMatchOnlyTheSameBoxes)
{
    atom one = box_atom(a), two[2] = {box_atom(a), box_atom(b)}, other = box_atom(d);
    // ia and ia2 describe the same box under different flags, 16 and 1; iab adds a second box, and
    // the last one has the same count as ia but another box.
    t_invocation *ia = jpatchercontroller_create_newobjects_invocation(c, 16, 1, &one, nullptr);
    t_invocation *ia2 = jpatchercontroller_create_newobjects_invocation(c, 1, 1, &one, nullptr);
    t_invocation *iab = jpatchercontroller_create_newobjects_invocation(c, 16, 2, two, nullptr);
    t_invocation *id = jpatchercontroller_create_newobjects_invocation(c, 16, 1, &other, nullptr);
    ASSERT_TRUE(ia && ia2 && iab && id);
    EXPECT_EQ(jpatchercontroller_match_newobjects(ia, ia2), 1) << "flags do not count";
    EXPECT_EQ(jpatchercontroller_match_newobjects(ia, iab), 0) << "another count";
    EXPECT_EQ(jpatchercontroller_match_newobjects(ia, id), 0) << "another box";
    // Front-most first.
    ASSERT_EQ(iab->i_argc, 3);
    object *inner = nullptr;
    symbol *first = nullptr;
    dictionary_getdictionary((t_dictionary *)atom_getobj(iab->i_argv + 1), gensym("box"), &inner);
    dictionary_getsym((t_dictionary *)inner, gensym("id"), &first);
    EXPECT_EQ(first, jbox_get_id(a));
    // Without boxes there is no invocation at all, rather than an empty one.
    EXPECT_EQ(jpatchercontroller_create_newobjects_invocation(c, 0, 0, nullptr, nullptr), nullptr);
    // These were not put into a command, so the test frees them itself.
    for (t_invocation *i : {ia, ia2, iab, id})
        object_free(i);
}

TEST_F(BoxEditTest, AutomaticConnectionJoinsTheSelectedBoxByHeight)
{
    // The height decides the direction: a new box at y 300 is below the selected one at 100 and
    // gets a cord from it, while one at y 20 is above and sends a cord down to it.
    struct Case {
        const char *what;
        double y;         // of the new box; the selected box is at y 100
        bool fromnew;     // the cord runs from the new box into b
    } cases[] = {{"below", 300, false}, {"above", 20, true}};
    for (const Case &k : cases) {
        if (&k != cases)
            reset();
        t_jbox *s = &testbox_new(p, 10, 100, 2, 2)->tb_box;
        editview *v = editview_new();
        // Selects s by hand, since the controller asks the view which box to connect to.
        v->boxes->push_back(box_atom(s));
        jpatchercontroller_setpatcherview(c, &v->ob);
        const std::string before = files_savetext(p);
        // One inlet and one outlet, so a cord is possible in either direction and the height alone
        // decides.
        t_dictionary *entry = box_entry(400, k.y, 1, 1);
        atom av = box_atom((t_jbox *)entry);
        ASSERT_EQ(jpatchercontroller_newobjects(c, NEWOBJ_AUTOCONNECT | NEWOBJ_SELECT, 1, &av), 0) << k.what;
        object_free(entry);
        auto *x = (t_jbox *)p->p_lastnewobject;
        t_rect r;
        jbox_getrect(x, gensym("patching_rect"), &r);
        EXPECT_EQ(r.y, k.y) << k.what << ": the box is not moved";
        // Both directions use outlet 0 and inlet 0; what changes is which of the two boxes is the
        // source.
        t_jpatchline *l = k.fromnew ? jpatcher_findpatchline(p, x, 0, s, 0) : jpatcher_findpatchline(p, s, 0, x, 0);
        EXPECT_NE(l, nullptr) << k.what;
        // The new box takes the place of s in the selection and is not added to it.
        ASSERT_EQ(v->boxes->size(), 1u) << k.what;
        EXPECT_EQ(atom_getobj(v->boxes->data()), (void *)x) << k.what << ": the new box is selected";
        EXPECT_EQ(c->c_savedboxcount, 0) << "the saved selection lives only as long as the operation";
        ASSERT_EQ(steps(), 1);
        // The box and its cord are one step, with the box made first because the cord needs it.
        EXPECT_EQ(selectors(top()->c_do), (std::vector<std::string>{"newobjects", "newlines"})) << k.what;
        jpatchercontroller_undo(c);
        EXPECT_EQ(files_savetext(p), before) << k.what;
        // The view is detached before it is freed, as the controller would otherwise keep its
        // pointer.
        jpatchercontroller_setpatcherview(c, nullptr);
        editview_free(v);
    }
}

TEST_F(BoxEditTest, WithTheMousePreferenceTheNewBoxGoesBelowTheNearestOutlet)
{
    g_jpatchercontroller_boxes_seams.autoconnect_usesmouse = [] { return 1L; };
    g_jpatchercontroller_boxes_seams.mouse_position = [](object *, t_pt *out) {
        *out = t_pt{48, 125};   // below the selected box's middle, at its right-hand outlet
        return (t_plixerr)0;
    };
    t_jbox *s = &testbox_new(p, 10, 100, 2, 2)->tb_box;
    editview *v = editview_new();
    v->boxes->push_back(box_atom(s));
    jpatchercontroller_setpatcherview(c, &v->ob);
    // Asks for 400, 400, far from where the box has to end up, so the checks below show that it
    // was moved.
    t_dictionary *entry = box_entry(400, 400, 1, 1);
    atom av = box_atom((t_jbox *)entry);
    ASSERT_EQ(jpatchercontroller_newobjects(c, NEWOBJ_AUTOCONNECT, 1, &av), 0);
    object_free(entry);
    auto *x = (t_jbox *)p->p_lastnewobject;
    t_rect r, br;
    jbox_getrect(x, gensym("patching_rect"), &r);
    jbox_getrect(s, gensym("patching_rect"), &br);
    double gx = 0, gy = 0;
    jpatcher_get_gridsize(p, &gx, &gy);
    // The gap under the selected box is the vertical grid size but at most 10: a grid of 5 gives
    // 5, a grid of 15 gives 10.
    EXPECT_EQ(r.y, br.y + br.height + std::min(gy, 10.));
    EXPECT_NE(jpatcher_findpatchline(p, s, 1, x, 0), nullptr) << "from the nearest outlet to inlet 0";
    t_rect out, in;
    double extra = 0;
    // The last argument asks for an outlet when 1 and an inlet when 0. The rectangles are relative
    // to their box, so the box's own x is added before the two are compared.
    jbox_ioplacement(s, nullptr, 1, &out, &extra, 1);
    jbox_ioplacement(x, nullptr, 0, &in, &extra, 0);
    EXPECT_DOUBLE_EQ(r.x + in.x, br.x + out.x) << "the inlet lines up under the outlet";
    jpatchercontroller_setpatcherview(c, nullptr);
    editview_free(v);
}

TEST_F(BoxEditTest, OnlyASingleNewTextBoxIsOpenedForTyping)
{
    struct Case {
        const char *what;
        std::vector<const char *> classes;
        bool edited;
    } cases[] = {
        {"one object box", {"newobj"}, true},
        {"one box of another class", {"testbox"}, false},
        {"two object boxes", {"newobj", "newobj"}, false},
    };
    for (const Case &k : cases) {
        if (&k != cases)
            reset();
        editview *v = editview_new();
        jpatchercontroller_setpatcherview(c, &v->ob);
        std::vector<atom> av;
        for (const char *cls : k.classes) {
            // Spaces the boxes 40 apart: the first is at y 300, a second at 340.
            t_dictionary *entry = box_entry(300, 300 + 40 * (double)av.size());
            object *inner = nullptr;
            dictionary_getdictionary(entry, gensym("box"), &inner);
            // Writes the row's class over the "testbox" that box_entry put there.
            dictionary_appendsym((t_dictionary *)inner, gensym("plixclass"), gensym(cls));
            av.push_back(box_atom((t_jbox *)entry));
        }
        // Asked for anew in each row, just ahead of the insertion it is meant for.
        jpatchercontroller_setautoeditnextbox(c);
        ASSERT_EQ(jpatchercontroller_newobjects(c, NEWOBJ_SELECT, (long)av.size(), av.data()), 0) << k.what;
        // Here a is an atom of the list and hides the fixture's box of that name.
        for (atom &a : av)
            object_free(atom_getobj(&a));
        const long edits = (long)std::count(v->heard->begin(), v->heard->end(), std::string("begineditbox"));
        EXPECT_EQ(edits, k.edited ? 1 : 0) << k.what;
        // Typing and selecting exclude each other. The single object box is opened and leaves the
        // selection empty, while the other rows keep one and two selected boxes.
        EXPECT_EQ(v->boxes->size(), k.edited ? 0u : k.classes.size())
            << k.what << ": a box being typed into is not selected";
        // The request is used up even in the rows where no box was opened, so it cannot carry over
        // to a later insertion.
        EXPECT_EQ(c->c_autoeditnextbox, 0) << k.what << ": the request serves one insertion only";
        jpatchercontroller_setpatcherview(c, nullptr);
        editview_free(v);
    }
}

TEST_F(BoxEditTest, RedoSelectsTheBoxesItMakesAndShowsThem)
{
    editview *v = editview_new();
    jpatchercontroller_setpatcherview(c, &v->ob);
    t_dictionary *entry = box_entry(300, 300);
    atom av = box_atom((t_jbox *)entry);
    ASSERT_EQ(jpatchercontroller_newobjects(c, NEWOBJ_SELECT, 1, &av), 0);
    object_free(entry);
    // The box will be a new object after the redo, so it is remembered by id.
    symbol *id = jbox_get_id((t_jbox *)p->p_lastnewobject);
    jpatchercontroller_undo(c);
    EXPECT_TRUE(v->boxes->empty());
    // Forgets the scrolling of the insertion itself, so the count below belongs to the redo.
    v->heard->clear();
    jpatchercontroller_redo(c);
    t_jbox *x = jpatcher_getboxfromid(p, id);
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(v->boxes->size(), 1u);
    // The selection has to hold the box made by the redo, not a stale pointer to the first one.
    EXPECT_EQ(atom_getobj(v->boxes->data()), (void *)x);
    EXPECT_EQ(std::count(v->heard->begin(), v->heard->end(), std::string("scrollviewtoshow")), 1);
    jpatchercontroller_setpatcherview(c, nullptr);
    editview_free(v);
}

TEST_F(BoxEditTest, ANewBoxOffsetInForceDoesNotMoveBoxesMadeAgain)
{
    p->p_newboxoffset = t_pt{15, 15};   // as while pasting
    t_dictionary *entry = box_entry(300, 300);
    atom av = box_atom((t_jbox *)entry);
    ASSERT_EQ(jpatchercontroller_newobjects(c, 0, 1, &av), 0);
    object_free(entry);
    // Taken after the insertion, so it already holds whatever the offset did to the new box;
    // making a box again must not add it a second time.
    const std::string made = files_savetext(p);
    atom rm = box_atom(a);
    ASSERT_EQ(jpatchercontroller_removeobjects(c, 1, &rm), 0);
    const std::string removed = files_savetext(p);
    for (int round = 0; round < 2; round++) {
        // Boxes are made again in two ways here: undoing the removal makes a, and redoing the
        // insertion makes the new box. If the offset were applied to either, a would come back at
        // 25, 25 instead of 10, 10, for instance.
        jpatchercontroller_undo(c);
        EXPECT_EQ(files_savetext(p), made) << "round " << round;
        // Takes back the insertion too, so that the redo below has to make that box again; the
        // state between the two is not compared.
        jpatchercontroller_undo(c);
        jpatchercontroller_redo(c);
        EXPECT_EQ(files_savetext(p), made) << "round " << round;
        jpatchercontroller_redo(c);
        EXPECT_EQ(files_savetext(p), removed) << "round " << round;
    }
    p->p_newboxoffset = t_pt{0, 0};
}

TEST_F(BoxEditTest, MakingOneObjectAnswersTheBoxAndClosesTheLog)
{
    const std::string before = files_savetext(p);
    t_dictionary *entry = box_entry(123, 45);
    object *inner = nullptr;
    dictionary_getdictionary(entry, gensym("box"), &inner);
    // The inner dictionary belongs to the entry, which is freed next, so the call gets a copy it
    // can own.
    t_dictionary *d = dictionary_clone((t_dictionary *)inner);   // taken over by the call
    object_free(entry);
    t_jbox *x = jpatchercontroller_createobject(c, d, NEWOBJ_FRONT);
    ASSERT_NE(x, nullptr);
    t_rect r;
    jbox_getrect(x, gensym("patching_rect"), &r);
    EXPECT_EQ(r.x, 123);
    EXPECT_EQ(r.y, 45);
    EXPECT_EQ(files_boxes(p).back(), x) << "brought to the front";
    // The patcher notes new boxes while the call runs, which is how it can answer the box it made;
    // both the log and the request to keep it have to be gone afterwards.
    EXPECT_EQ(jpatcher_getnewobjectssize(p), 0) << "the log is closed";
    EXPECT_EQ(c->c_keepnewobjects, 0);
    ASSERT_EQ(steps(), 1);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "insertobject");
    jpatchercontroller_undo(c);
    EXPECT_EQ(files_savetext(p), before);
}

TEST_F(BoxEditTest, AFrontMostBackgroundBoxComesBackAtTheVeryFront)
{
    // A background box may stand in front of the others (a restacking that is undone puts it back there);
    // bringing it to the front when it is made again would stop it at the end of the background layer.
    jbox_setbackground(d, 1);
    jbox_setbackground(a, 1);
    // Moves a in front of b in spite of its layer, which gives d, b, a from back to front.
    object_method(a, gensym("orderafter"), b);
    // The rest of the test means something only if the background box a really is front-most here.
    ASSERT_EQ(files_boxes(p), (std::vector<t_jbox *>{d, b, a}));
    const std::string before = files_savetext(p);
    const std::vector<std::string> ids = ids_of(p);
    atom av = box_atom(a);
    ASSERT_EQ(jpatchercontroller_removeobjects(c, 1, &av), 0);
    const std::string removed = files_savetext(p);
    for (int round = 0; round < 2; round++) {
        jpatchercontroller_undo(c);
        EXPECT_EQ(files_savetext(p), before) << "round " << round;
        // Compares the order by id, because the box that comes back is a new object and its
        // pointer would not match.
        EXPECT_EQ(ids_of(p), ids) << "round " << round;
        jpatchercontroller_redo(c);
        EXPECT_EQ(files_savetext(p), removed) << "round " << round;
    }
}

} // namespace boxes_edit_test
