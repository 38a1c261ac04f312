// Attribute and text edits: each is one named undo step whose undo gives back the patcher's file text exactly
// (style inheritance included) and whose redo gives back the edited one; "setattr" keeps one undo and one do
// invocation per target, the first value and the last; patcher, global and parameter attributes; typing.
#include <gtest/gtest.h>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "patcher/editing/edits_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace attributes_edit_test {

namespace {

/* The values of the "setattr" invocations of a list, in list order, as their first value atom. */
std::vector<double> first_values(t_linklist *list)
{
    // Walks the list from its head, so the values come out in the order the invocations were
    // recorded in.
    std::vector<double> v;
    for (t_llelem *e = list->l_head; e; e = e->next) {
        // A "setattr" invocation holds the attribute name, an index, the value count, the values
        // and then the targets. So atom 2 is the count and atom 3 the first value; a count of zero
        // means there is no value to read, and the invocation is passed over.
        auto *inv = static_cast<t_invocation *>(e->thing);
        if (inv->i_selector == sym("setattr") && atom_getlong(inv->i_argv + 2) > 0)
            v.push_back(atom_getfloat(inv->i_argv + 3));
    }
    return v;
}

// Adds three boxes to the patcher p and controller c of EditsFixture. Most tests compare the whole
// file text before the edit, after it, after undo and after redo, so a stray change to a box that
// was not a target shows up too.
struct AttrEdits : ::testing::Test, EditsFixture {
    t_jbox *a = nullptr, *b = nullptr, *k = nullptr;
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so the tests can
        // use c and the boxes without checking them again.
        ASSERT_NE(c, nullptr);
        a = &testbox_new(p, 10, 10, 1, 1)->tb_box;
        b = &testbox_new(p, 100, 10, 1, 1)->tb_box;
        k = &testbox_new(p, 200, 10, 1, 1)->tb_box;
        ASSERT_TRUE(a && b && k);
    }
    std::vector<atom> id_atoms(std::initializer_list<t_jbox *> boxes)
    {
        // Names the targets by id symbol and not by object pointer, the form in which a message
        // can carry them.
        std::vector<atom> v;
        for (t_jbox *x : boxes) {
            atom at;
            atom_setsym(&at, x->b_id);
            v.push_back(at);
        }
        return v;
    }
};

} // namespace

TEST_F(AttrEdits, FixedValueCommandsAreOneNamedStepThatUndoAndRedoExactly)
{
    // One row per command. The rows come in pairs that set the same attribute in opposite
    // directions, so before is the value the command has to change: "hide" starts from hidden 0,
    // "show" from hidden 1.
    struct Case {
        t_plixerr (*fn)(t_jpatchercontroller *, symbol *, long, atom *);
        const char *name, *attr;
        long before, after;
    };
    const Case cases[] = {
        {jpatchercontroller_hideobjects_imp, "hide", "hidden", 0, 1},
        {jpatchercontroller_showobjects_imp, "show", "hidden", 1, 0},
        {jpatchercontroller_ignoreclick_imp, "ignoreclick", "ignoreclick", 0, 1},
        {jpatchercontroller_respondtoclick_imp, "respondtoclick", "ignoreclick", 1, 0},
        {jpatchercontroller_addtopresentation_imp, "addtopresentation", "presentation", 0, 1},
        {jpatchercontroller_removefrompresentation_imp, "removefrompresentation", "presentation", 1, 0},
    };
    for (const Case &t : cases) {
        // Sets the starting value straight on the boxes, past the controller, so the preparation
        // adds no undo step of its own.
        for (t_jbox *x : {a, b, k})
            object_attr_setlong(x, sym(t.attr), t.before);
        // Puts a second between the rows, so that an edit cannot be taken for a continuation of
        // the row before; edits close together in time may merge into one step.
        clock.advance(1000);
        const std::string original = text();
        // Counted afresh for each row, because a row ends with a redo and leaves its step on the
        // stack: the first row goes from 0 to 1, the second from 1 to 2.
        const t_atom_long steps = undosteps();
        // Box b is left out on purpose; it is the control that must keep its old value.
        std::vector<atom> targets = id_atoms({a, k});
        ASSERT_EQ(t.fn(c, sym(t.name), (long)targets.size(), targets.data()), 0) << t.name;
        EXPECT_EQ(object_attr_getlong(a, sym(t.attr)), t.after) << t.name;
        EXPECT_EQ(object_attr_getlong(k, sym(t.attr)), t.after) << t.name;
        EXPECT_EQ(object_attr_getlong(b, sym(t.attr)), t.before) << t.name << ": not a target";
        EXPECT_EQ(undosteps(), steps + 1) << t.name;
        EXPECT_STREQ(jpatchercontroller_topundoname(c), t.name);
        const std::string edited = text();
        // Shows that the edit reaches the file text. Without this the comparison after the undo
        // would also hold for a command that did nothing.
        EXPECT_NE(edited, original) << t.name;
        undo();
        EXPECT_EQ(text(), original) << t.name;
        EXPECT_EQ(object_attr_getlong(a, sym(t.attr)), t.before) << t.name;
        redo();
        EXPECT_EQ(text(), edited) << t.name;
    }
}

TEST_F(AttrEdits, OneInvocationPerTargetKeepsTheFirstOldAndTheLastNewValue)
{
    // Gives the boxes a known old colour. The first components used here are 0.5 (grey), 1 (red)
    // and 0.25 (blue), all different and exact in binary, so one number tells which colour was
    // recorded and can be compared with ==.
    atom grey[4];
    for (atom &g : grey)
        atom_setfloat(&g, 0.5);
    for (t_jbox *x : {a, b, k})
        object_attr_setvalueof(x, sym("color"), 4, grey);
    const std::string original = text();
    std::vector<atom> targets = id_atoms({a, b, k});
    // The outer transaction keeps the command open across both colour calls, so that they land in
    // the same command and its lists can be looked at before it is closed.
    ASSERT_EQ(jpatchercontroller_begintransaction(c, "colour"), 0);
    const t_jrgba red = {1, 0, 0, 1}, blue = {0.25, 0, 1, 1};
    ASSERT_EQ(jpatchercontroller_setcolorattr(c, 3, targets.data(), sym("color"), -1, &red), 0);
    ASSERT_EQ(jpatchercontroller_setcolorattr(c, 3, targets.data(), sym("color"), -1, &blue), 0);
    t_undoable_command *cmd = c->c_opencommand;
    ASSERT_NE(cmd, nullptr);
    // The second call must neither add invocations nor replace the old values. Undo keeps the 0.5
    // from before red, do keeps the 0.25 of blue, and the 1 of red, which lay between them, is in
    // neither list.
    EXPECT_EQ(first_values(cmd->c_undo), (std::vector<double>{0.5, 0.5, 0.5}));
    EXPECT_EQ(first_values(cmd->c_do), (std::vector<double>{0.25, 0.25, 0.25}));
    ASSERT_EQ(jpatchercontroller_endtransaction(c), 0);
    EXPECT_EQ(numbers((object *)b, "color"), (std::vector<double>{0.25, 0, 1, 1}));
    // A single undo goes back past both colours to grey.
    undo();
    EXPECT_EQ(text(), original);
    EXPECT_EQ(numbers((object *)b, "color"), (std::vector<double>{0.5, 0.5, 0.5, 0.5}));
}

TEST_F(AttrEdits, UndoingAStyleColourMakesItFollowTheStyleAgain)
{
    objbox_test_classes();
    t_jbox *o = objbox_new(p, "obt.rec", 10, 100);
    ASSERT_NE(o, nullptr);
    // The starting point the test depends on: the colour comes from the style and is not stored on
    // the box. Otherwise there would be no inheritance for the undo to bring back.
    ASSERT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 1);
    // Read from the box and not written out here, so the test does not depend on which colour the
    // style holds.
    const std::vector<double> styled = numbers((object *)o, "bgcolor");
    const std::string original = text();
    atom target = obj_atom(o);
    const t_jrgba green = {0, 1, 0, 1};
    ASSERT_EQ(jpatchercontroller_setcolorattr(c, 1, &target, sym("bgcolor"), 0, &green), 0);
    EXPECT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 0);
    EXPECT_EQ(numbers((object *)o, "bgcolor"), (std::vector<double>{0, 1, 0, 1}));
    const std::string edited = text();
    ASSERT_NE(edited, original);
    undo();
    // The flag is checked besides the colour, because an undo that stored the style's colour as a
    // local value would give the same four numbers but leave the flag at 0.
    EXPECT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 1);
    EXPECT_EQ(numbers((object *)o, "bgcolor"), styled);
    EXPECT_EQ(text(), original);
    redo();
    EXPECT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 0);
    EXPECT_EQ(text(), edited);
}

TEST_F(AttrEdits, UndoingHideSelectsTheBoxesAgainInTheView)
{
    selview *v = selview_new();
    jpatchercontroller_setpatcherview(c, &v->ob);
    std::vector<atom> targets = id_atoms({a, k});
    ASSERT_EQ(jpatchercontroller_hideobjects_imp(c, sym("hide"), 2, targets.data()), 0);
    // The selection is still empty after the edit, so whatever is selected below was put there by
    // the undo.
    EXPECT_TRUE(selview_boxes(v).empty()) << "the edit itself does not select";
    undo();
    std::vector<object *> selected = selview_boxes(v);
    // Both lists are sorted by pointer, because the test asks which boxes are selected and not in
    // what order.
    std::sort(selected.begin(), selected.end());
    std::vector<object *> hidden = {(object *)a, (object *)k};
    std::sort(hidden.begin(), hidden.end());
    EXPECT_EQ(selected, hidden);
    EXPECT_EQ(object_attr_getlong(a, sym("hidden")), 0);
    // The controller lets go of the view before it is freed; otherwise it would keep a pointer to
    // freed memory.
    jpatchercontroller_setpatcherview(c, nullptr);
    selview_free(v);
}

TEST_F(AttrEdits, MalformedSetattrMessagesChangeNothing)
{
    struct Case {
        const char *what;
        std::vector<atom> args;
    };
    auto S = [](const char *s) { atom x; atom_setsym(&x, gensym(s)); return x; };
    auto L = [](t_atom_long n) { atom x; atom_setlong(&x, n); return x; };
    atom target = S(a->b_id->s_name);
    // A well-formed message is name, index, count, that many values and at least one target. With
    // count 2 the values fill atoms 3 and 4 of five and no target is left; with count 7 the values
    // alone would need ten atoms.
    const Case cases[] = {
        {"three atoms", {S("hidden"), L(-1), L(1)}},
        {"a number for the name", {L(3), L(-1), L(1), L(1), target}},
        {"a negative count", {S("hidden"), L(-1), L(-1), L(1), target}},
        {"no target after the values", {S("hidden"), L(-1), L(2), L(1), L(1)}},
        {"a count beyond the message", {S("hidden"), L(-1), L(7), L(1), target}},
    };
    const std::string original = text();
    for (const Case &t : cases) {
        // A copy, because the call takes a pointer to atoms it may write and the table is const.
        std::vector<atom> args = t.args;
        EXPECT_EQ(jpatchercontroller_setattr_imp(c, sym("setattr"), (long)args.size(), args.data()), -1) << t.what;
        EXPECT_EQ(text(), original) << t.what;
        EXPECT_EQ(undosteps(), 0) << t.what;
        // A refusal must not leave a transaction open, or later edits would be gathered into it.
        EXPECT_FALSE(jpatchercontroller_insidetransaction(c)) << t.what;
    }
}

TEST_F(AttrEdits, PatcherAttributeEditsCoalesceAndUndoToTheFirstValue)
{
    const std::string original = text();
    atom g[2];
    atom_setfloat(g, 8);
    atom_setfloat(g + 1, 8);
    ASSERT_EQ(jpatchercontroller_setpatcherattr(c, sym("gridsize"), 2, g), 0);
    clock.advance(50);
    atom_setfloat(g, 31);
    atom_setfloat(g + 1, 29);
    ASSERT_EQ(jpatchercontroller_setpatcherattr(c, sym("gridsize"), 2, g), 0);
    EXPECT_EQ(undosteps(), 1) << "the second edit, 50 ms later, extends the first";
    EXPECT_EQ(numbers((object *)p, "gridsize"), (std::vector<double>{31, 29}));
    const std::string edited = text();
    ASSERT_NE(edited, original);
    // One undo leads to the grid size from before the first edit, not to the 8 by 8 between the
    // two.
    undo();
    EXPECT_EQ(text(), original);
    redo();
    EXPECT_EQ(text(), edited);
    // The message form given just one atom, the number 31: there is no attribute name and no
    // value, so it is refused.
    EXPECT_EQ(jpatchercontroller_setpatcherattr_imp(c, sym("setpatcherattr"), 1, g), -1);
}

TEST_F(AttrEdits, GlobalAttributeChangesWithoutAnUndoStep)
{
    symbol *name = sym("edits_test_global");
    // Binds b to the name directly through the symbol, which is how a global object is found here.
    name->s_thing = (object *)b;
    std::vector<atom> msg(4);
    atom_setsym(&msg[0], name);
    atom_setsym(&msg[1], sym("hidden"));
    atom_setlong(&msg[2], 1);
    atom_setlong(&msg[3], 1);
    EXPECT_EQ(jpatchercontroller_setglobalattr_imp(c, sym("setglobalattr"), 4, msg.data()), 0);
    EXPECT_EQ(object_attr_getlong(b, sym("hidden")), 1);
    EXPECT_EQ(undosteps(), 0);
    EXPECT_EQ(redosteps(), 0);
    // Takes the binding away for the next check, and also because the symbol outlives the test
    // while b does not.
    name->s_thing = nullptr;
    EXPECT_EQ(jpatchercontroller_setglobalattr_imp(c, sym("setglobalattr"), 4, msg.data()), -1)
        << "no object bound to the name";
    atom_setsym(&msg[0], sym(""));
    EXPECT_EQ(jpatchercontroller_setglobalattr_imp(c, sym("setglobalattr"), 4, msg.data()), -1);
}

namespace {

/* A parameter object: its long name and one more attribute. */
struct fakeparam {
    // Has to stay the first member: find_param hands out its address as the object, and
    // object_alloc's result is cast to the whole struct.
    object ob;
    symbol *longname;
    t_atom_long steps;
};
// The one parameter find_param can answer; null except while the renaming test runs.
fakeparam *s_param = nullptr;

object *find_param(t_jpatcher *, symbol *name)
{
    // Compares with the long name the object has now, so after a rename the old name finds
    // nothing. Symbols are unique per string, which makes the pointer comparison enough.
    return s_param && s_param->longname == name ? &s_param->ob : nullptr;
}

fakeparam *fakeparam_new(const char *longname)
{
    static plixclass *cls = nullptr;
    // The class is made and registered on the first call and used again after that.
    if (!cls) {
        cls = class_new("edits_fakeparam", nullptr, nullptr, (long)sizeof(fakeparam), nullptr, 0);
        // With no getter or setter given, the attribute reads and writes the struct field at this
        // offset.
        class_addattr(cls, attr_offset_new("parameter_longname", csym_symbol, 0, nullptr, nullptr,
                                           (long)offsetof(fakeparam, longname)));
        class_addattr(cls, attr_offset_new("parameter_steps", csym_long, 0, nullptr, nullptr,
                                           (long)offsetof(fakeparam, steps)));
        class_register(csym_nobox, cls);
    }
    auto *x = static_cast<fakeparam *>(object_alloc(cls));
    x->longname = gensym(longname);
    x->steps = 0;
    return x;
}

} // namespace

TEST_F(AttrEdits, RenamingAParameterThroughItsLongNameUndoesAndRedoes)
{
    s_param = fakeparam_new("volume");
    // Must be in place before the edit, since undo and redo look the parameter up through it as
    // well.
    g_jpatchercontroller_attr_seams.parameter_get_param_object = find_param;
    atom v;
    atom_setsym(&v, sym("gain"));
    ASSERT_EQ(jpatchercontroller_setparameterattr(c, sym("volume"), sym("parameter_longname"), 1, &v), 0);
    EXPECT_EQ(s_param->longname, sym("gain"));
    // The edit changes the very name its target is found by. The parameter is now "gain", so the
    // undo has to ask for "gain" to set "volume" back, and the redo for "volume" again.
    undo();
    EXPECT_EQ(s_param->longname, sym("volume"));
    redo();
    EXPECT_EQ(s_param->longname, sym("gain"));
    EXPECT_EQ(jpatchercontroller_setparameterattr(c, sym("nosuch"), sym("parameter_steps"), 1, &v), -1);
    // The seam table is shared by the whole program, so the default goes back before the object it
    // could answer is freed.
    g_jpatchercontroller_attr_seams.parameter_get_param_object = g_jpatchercontroller_attr_seams_defaults.parameter_get_param_object;
    object_free(s_param);
    s_param = nullptr;
}

TEST_F(AttrEdits, TypingInPlaceUndoesToTheOldText)
{
    objbox_test_classes();
    t_jbox *o = objbox_new(p, "obt.newtext one", 10, 100);
    ASSERT_NE(o, nullptr);
    const std::string original = text();
    atom box = obj_atom(o);
    jpatchercontroller_beginentertext(c, &box);
    ASSERT_EQ(jpatchercontroller_entertext(c, &box, 0, "obt.newtext two three"), 0);
    EXPECT_EQ(objbox_text(o), "obt.newtext two three");
    // Opening the box for typing and entering the text together make one step.
    EXPECT_EQ(undosteps(), 1);
    const std::string edited = text();
    ASSERT_NE(edited, original);
    undo();
    EXPECT_EQ(objbox_text(jpatcher_getboxfromid(p, o->b_id)), "obt.newtext one");
    EXPECT_EQ(text(), original);
    redo();
    EXPECT_EQ(text(), edited);
}

TEST_F(AttrEdits, DefaultAppearanceFollowsTheStyleAgainAndUndoesToTheLocalValues)
{
    objbox_test_classes();
    t_jbox *o = objbox_new(p, "obt.rec", 10, 100);
    ASSERT_NE(o, nullptr);
    atom target = obj_atom(o);
    const std::vector<double> styled = numbers((object *)o, "bgcolor");
    const t_jrgba green = {0, 1, 0, 1};
    ASSERT_EQ(jpatchercontroller_setcolorattr(c, 1, &target, sym("bgcolor"), -1, &green), 0);
    ASSERT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 0);
    // Keeps the return to the defaults apart in time from the colour edit, so that there are two
    // steps and the first undo takes back just the second.
    clock.advance(1000);
    const std::string local = text();
    ASSERT_EQ(jpatchercontroller_setdefaults(c, 1, &target, 1), 0);
    EXPECT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 1);
    EXPECT_EQ(numbers((object *)o, "bgcolor"), styled);
    EXPECT_EQ(undosteps(), 2);
    const std::string reset = text();
    EXPECT_NE(reset, local);
    // Goes back to the green set on the box and not to the style: the colour edit is the older
    // step and still stands.
    undo();
    EXPECT_EQ(object_attr_getinherited((object *)o, sym("bgcolor")), 0);
    EXPECT_EQ(text(), local);
    redo();
    EXPECT_EQ(text(), reset);
}

TEST_F(AttrEdits, DictionaryValuesSetTheirPrefixedAttributesInOrder)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, sym("hidden"), 1);   // "edits_hidden" is no attribute: skipped
    atom r[4] = {};
    // Makes 40, 50, 60 and 70, four different numbers, so that values put in the wrong order would
    // be noticed.
    for (int i = 0; i < 4; i++)
        atom_setfloat(r + i, 40 + 10 * i);
    dictionary_appendatoms(d, sym("rect"), 4, r);
    const std::string original = text();
    atom target = obj_atom(a);
    // The prefix and the key are joined with an underscore: "patching" and "rect" set
    // "patching_rect".
    EXPECT_EQ(jpatchercontroller_dictionary_setattr(c, sym("patching"), d, -1, 1, &target), 0);
    EXPECT_EQ(numbers((object *)a, "patching_rect"), (std::vector<double>{40, 50, 60, 70}));
    undo();
    EXPECT_EQ(text(), original);
    object_free(d);
}

TEST_F(AttrEdits, FontEditsThatResizeABoxUndoToItsRectangles)
{
    objbox_test_classes();
    t_jbox *o = objbox_new(p, "obt.rec some longer text", 10, 100);
    ASSERT_NE(o, nullptr);
    atom target = obj_atom(o);
    struct Case {
        const char *attr;
        atom value;
    };
    atom big, font;
    atom_setfloat(&big, 31);
    atom_setsym(&font, sym("Courier"));
    const Case cases[] = {{"fontsize", big}, {"fontname", font}};
    for (const Case &t : cases) {
        clock.advance(1000);
        const std::string original = text();
        atom v = t.value;
        ASSERT_EQ(jpatchercontroller_setattr(c, 1, &target, sym(t.attr), -1, 1, &v), 0) << t.attr;
        const std::string edited = text();
        EXPECT_NE(edited, original) << t.attr;
        undo();
        EXPECT_EQ(text(), original) << t.attr;
        redo();
        EXPECT_EQ(text(), edited) << t.attr;
        // Leaves the box as it was, so the font name row starts from the old size and not from the
        // 31 of the row before.
        undo();
    }
}

TEST_F(AttrEdits, TypingThatRemakesABoxUndoesToItsPresentationRectangleOutsidePresentation)
{
    // A box outside presentation keeps a presentation rectangle its file does not list, or a cleared one; its
    // text is laid out in it all the same. Undoing a typing that remade the box gives back that rectangle.
    objbox_test_classes();
    // Three kinds of kept rectangle: a cleared one, a narrow and tall one (24 by 60) and a wide
    // one (300 by 22). Text laid out in them can need quite different heights.
    const t_rect kept[] = {{0, 0, 0, 0}, {30, 40, 24, 60}, {5, 6, 300, 22}};
    // The boxes of earlier rows stay in the patcher; each row compares with a text taken after its
    // own box was made.
    for (const t_rect &r : kept) {
        SCOPED_TRACE(r.width);
        t_jbox *o = objbox_new(p, "obt.io 2 3", 10, 100);
        ASSERT_NE(o, nullptr);
        jbox_setrect(o, sym("presentation_rect"), r.x, r.y, r.width, r.height);
        // Read back from the box and not taken from r, so that the comparison is with what the box
        // really held before the typing.
        const t_rect had = o->b_presentation_rect;
        symbol *id = o->b_id;   // the box is remade: o is gone after the typing
        const std::string original = text();
        atom box = obj_atom(o);
        jpatchercontroller_beginentertext(c, &box);
        ASSERT_EQ(jpatchercontroller_entertext(c, &box, 0, "obt.io 1 1"), 0);
        const std::string edited = text();
        ASSERT_NE(edited, original);
        undo();
        EXPECT_EQ(text(), original);
        t_jbox *back = jpatcher_getboxfromid(p, id);
        ASSERT_NE(back, nullptr);
        // Looked up on the box itself, since the file text need not list this rectangle and could
        // be equal while it differs.
        EXPECT_EQ(back->b_presentation_rect.width, had.width);
        EXPECT_EQ(back->b_presentation_rect.height, had.height);
        redo();
        EXPECT_EQ(text(), edited);
        clock.advance(1000);
    }
}

} // namespace attributes_edit_test
