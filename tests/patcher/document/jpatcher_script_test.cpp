// "script" sent to a patcher: making boxes and naming them, cords made, refused and removed, the layout
// sub-commands, replace, duplicate and delete, argument checks that make a sub-command do nothing, and the
// queueing of a script that comes from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

namespace jpatcher_script_test {

namespace {

// Goes through typedmess rather than calling a script function directly, so each test also covers
// the message lookup and whatever the patcher does about the calling thread. The atoms live in a
// local vector that is gone when this returns. The count is narrowed to short, so an argument list
// must stay below 32768 atoms.
void script(t_jpatcher *p, std::initializer_list<AtomArg> args)
{
    std::vector<atom> av = atoms(args);
    typedmess((object *)p, gensym("script"), (short)av.size(), av.data());
}

// Null when no box carries the name; the tests read that as "not made" or "deleted".
t_jbox *named(t_jpatcher *p, const char *name)
{
    return jpatcher_getnamedbox(p, gensym(name));
}

// A null box or a box without an object gives an empty string, so a failed lookup shows up as a
// failed comparison with the expected class and not as a crash.
std::string class_of(t_jbox *b)
{
    object *o = b ? jbox_getobject(b) : nullptr;
    return o ? object_classname(o)->s_name : "";
}

// Starts from zeros, so the result is defined even if the call leaves the rectangle untouched.
t_rect rect_of(t_jbox *b)
{
    t_rect r = {0, 0, 0, 0};
    jbox_get_patching_rect(b, &r);
    return r;
}

// Read straight from the patcher's own list, so hidden cords count as well as visible ones.
long cords(t_jpatcher *p)
{
    return (long)linklist_getsize(p->p_lines);
}

long boxes(t_jpatcher *p)
{
    return (long)linklist_getsize(p->p_boxes);
}

} // namespace

// Each row checks the same three atoms, a symbol, a long and a float, against a required count and
// up to three type codes. In these rows 3 matches the symbol, 1 the long and 2 the float.
TEST(JpatcherScript, TheArgumentCheckWantsTheLeadingTypesAndAllowsMore)
{
    atom av[3];
    atom_setsym(av, gensym("a"));
    atom_setlong(av + 1, 4);
    atom_setfloat(av + 2, 1.5);
    // Required types are compared position by position, and atoms past the required count are
    // ignored: {3, 2, 3, 1, 0, 1} passes with its third atom unchecked. {1, 2, 3, 1, 0, 0} fails
    // for having one atom where two are required, and {3, 3, 3, 1, 1, 0} because the third atom is
    // a float where a long is wanted. Nothing required passes even with no atoms.
    struct Row {
        long argc, required;
        int t0, t1, t2;
        long want;
    } rows[] = {
        {3, 3, 3, 1, 2, 1}, {3, 2, 3, 1, 0, 1}, {1, 2, 3, 1, 0, 0}, {3, 2, 3, 2, 0, 0},
        {3, 1, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 1}, {3, 3, 3, 1, 1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.argc) + " atoms, " + std::to_string(r.required) + " required");
        EXPECT_EQ(jpatcher_script_validate_args(r.argc, av, r.required, r.t0, r.t1, r.t2), r.want);
    }
    // The count claims two atoms but the pointer is null; the answer must be 0 without reading
    // through it.
    EXPECT_EQ(jpatcher_script_validate_args(2, nullptr, 1, 3), 0) << "no atoms to read";
}

TEST(JpatcherScript, NewdefaultMakesANamedBoxAtItsPositionHiddenOnlyWhenAsked)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The numbers after the name are the position; everything from the class name on is the
    // object's text, so 100 is an argument of pack and not a coordinate.
    script(P.p, {"newdefault", "n", 10, 20, "pack", 100});
    t_jbox *n = named(P.p, "n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(class_of(n), "pack");
    EXPECT_EQ(rect_of(n).x, 10);
    EXPECT_EQ(rect_of(n).y, 20);
    EXPECT_EQ(jbox_get_hidden(n), 0);

    // The word "hidden" comes before the sub-command and shifts the other arguments by one. This
    // form also leaves out the position, so the class follows the name directly.
    script(P.p, {"hidden", "newdefault", "h", "pack"});
    t_jbox *h = named(P.p, "h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(class_of(h), "pack");
    EXPECT_EQ(jbox_get_hidden(h), 1);

    // The float form, and a class text with a double quote and a long name: nothing is cut.
    const std::string longname(600, 'x');
    script(P.p, {"newdefault", longname.c_str(), 1.5, 2.5, "message", "say \"hi\""});
    // Looking the box up by all 600 characters fails if the name was shortened anywhere on its way
    // to the box.
    t_jbox *m = named(P.p, longname.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(rect_of(m).x, 1.5);
}

TEST(JpatcherScript, NewobjectAndNewNameTheirBoxes)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // Here the name comes from the @varname attribute and not from a script argument, and the
    // class comes from the first word of @text.
    script(P.p, {"newobject", "newobj", "@text", "pack 50", "@varname", "tick"});
    EXPECT_EQ(class_of(named(P.p, "tick")), "pack");

    // What follows the name is itself a message to the patcher, here newex with its own arguments;
    // the box which that message makes receives the name "leg".
    script(P.p, {"new", "leg", "newex", 20, 30, 80, 196617, "pack", 100});
    t_jbox *leg = named(P.p, "leg");
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(class_of(leg), "pack");
    EXPECT_EQ(P.p->p_hidenewboxes, 0);

    // The hidden form works through the patcher's p_hidenewboxes flag. If the flag stayed set
    // after the message, later boxes would come out hidden too, so it is checked after both the
    // plain and the hidden form.
    script(P.p, {"hidden", "new", "hid", "newex", 20, 60, 80, 196617, "pack", 100});
    ASSERT_NE(named(P.p, "hid"), nullptr);
    EXPECT_EQ(jbox_get_hidden(named(P.p, "hid")), 1);
    EXPECT_EQ(P.p->p_hidenewboxes, 0) << "the hidden-new flag is put back";

    // Messages that make nothing and answer nothing (one of the class's table, one every styled class adds):
    // no name, no report.
    for (const char *message : {"dirty", "dumpstyle"}) {
        // A fresh capture for each message, so text posted for the first cannot be mistaken for
        // text posted for the second.
        PostCapture cap;
        const long before = boxes(P.p);
        script(P.p, {"new", "none", message});
        EXPECT_EQ(named(P.p, "none"), nullptr) << message;
        EXPECT_EQ(boxes(P.p), before) << message;
        EXPECT_EQ(cap.text().find("instantiating"), std::string::npos) << message << ": " << cap.text();
    }
}

TEST(JpatcherScript, ConnectMakesOneCordAndReportsWhatItCannotMake)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // Box a has two outlets and box b only one, which gives valid outlets 0 and 1 on a and makes
    // the larger number in the cases below out of range.
    script(P.p, {"newdefault", "a", 10, 10, "t", "b", "b"});
    script(P.p, {"newdefault", "b", 10, 80, "t", "b"});
    ASSERT_NE(named(P.p, "a"), nullptr);
    ASSERT_NE(named(P.p, "b"), nullptr);
    {
        // The same connection is asked for twice. The second request must neither add a second
        // cord nor post anything, unlike a connection that cannot be made.
        PostCapture cap;
        script(P.p, {"connect", "a", 0, "b", 0});
        script(P.p, {"connect", "a", 0, "b", 0});
        EXPECT_EQ(cords(P.p), 1);
        EXPECT_EQ(cap.text(), "");
    }
    t_jpatchline *first = jpatcher_findpatchline(P.p, named(P.p, "a"), 0, named(P.p, "b"), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->l_hidden, 0);

    // Uses a's other outlet, so this is a new cord beside the visible one and not a change to it.
    script(P.p, {"hidden", "connect", "a", 1, "b", 0});
    t_jpatchline *hidden = jpatcher_findpatchline(P.p, named(P.p, "a"), 1, named(P.p, "b"), 0);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->l_hidden, 1);

    struct Case {
        std::vector<atom> args;
        const char *post;
    };
    // Three refused connections (outlet too high, outlet negative, unknown box name) and one
    // disconnect for an inlet that has no cord. The posted text repeats the names and numbers as
    // given, so a wrong script can be recognised from the message.
    const Case cases[] = {
        {atoms({"connect", "a", 5, "b", 0}), "script connect: can't make connection (a 5 -> b 0)"},
        {atoms({"connect", "a", -1, "b", 0}), "script connect: can't make connection (a -1 -> b 0)"},
        {atoms({"connect", "a", 0, "nobody", 0}), "script connect: can't make connection (a 0 -> nobody 0)"},
        {atoms({"disconnect", "a", 0, "b", 3}), "error: script disconnect: connection not found"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        // A working copy, because the cases are const and typedmess takes a pointer to modifiable
        // atoms.
        std::vector<atom> av = c.args;
        typedmess((object *)P.p, gensym("script"), (short)av.size(), av.data());
        EXPECT_NE(cap.text().find(c.post), std::string::npos) << c.post;
        // Two cords exist at this point, the visible 0 to 0 and the hidden 1 to 0; no failed
        // command may add or remove one.
        EXPECT_EQ(cords(P.p), 2);
    }
    // Takes only the cord whose outlet and inlet both match; the hidden one from outlet 1 stays,
    // hence a count of one.
    script(P.p, {"disconnect", "a", 0, "b", 0});
    EXPECT_EQ(cords(P.p), 1);
    EXPECT_EQ(jpatcher_findpatchline(P.p, named(P.p, "a"), 0, named(P.p, "b"), 0), nullptr);
}

TEST(JpatcherScript, LayoutSubcommandsChangeTheNamedBoxOnly)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    script(P.p, {"newdefault", "r", 100, 100, "pack", 5});
    script(P.p, {"newdefault", "m", 10, 10, "pack", 5});
    t_jbox *m = named(P.p, "m"), *r = named(P.p, "r");
    ASSERT_NE(m, nullptr);
    ASSERT_NE(r, nullptr);
    // Gives r a known size, since offsetfrom can measure from r's far corner as well as from its
    // origin.
    script(P.p, {"size", "r", 60, 30});
    const t_rect rr = rect_of(r);
    ASSERT_EQ(rr.width, 60);

    // The rows are cumulative: each expected rectangle starts from where the row before it left m,
    // so rows cannot be reordered or removed on their own.
    struct Case {
        std::vector<atom> args;
        double x, y, w, h;   // m's rectangle after it; w, h < 0: unchanged
    };
    const t_rect m0 = rect_of(m);
    // offset adds to the position: 40 + 5 = 45 and 50 - 10 = 40. offsetfrom replaces it, measuring
    // from r at (100, 100) sized 60 by 30. With 0 it counts from the top left, 100 + 3 = 103 and
    // 100 + 4 = 104; with 1 from the bottom right, 100 + 60 + 3 = 163 and 100 + 30 + 4 = 134. Rows
    // with an unknown name repeat the values before them.
    const Case cases[] = {
        {atoms({"move", "m", 40, 50}), 40, 50, -1, -1},
        {atoms({"move", "m", 7.5, 50}), 40, 50, -1, -1},       // a float coordinate: nothing
        {atoms({"move", "nobody", 1, 1}), 40, 50, -1, -1},
        {atoms({"offset", "m", 5, -10}), 45, 40, -1, -1},
        {atoms({"size", "m", 90, 40}), 45, 40, 90, 40},
        {atoms({"size", "nobody", 1, 1}), 45, 40, 90, 40},
        {atoms({"offsetfrom", "m", "r", 0, 3, 4}), 103, 104, 90, 40},
        {atoms({"offsetfrom", "m", "r", 1, 3, 4}), 163, 134, 90, 40},
    };
    for (const Case &c : cases) {
        std::vector<atom> av = c.args;
        typedmess((object *)P.p, gensym("script"), (short)av.size(), av.data());
        const t_rect now = rect_of(m);
        // The first atom is the sub-command, so a failure says which one gave the wrong position.
        EXPECT_EQ(now.x, c.x) << atom_getsym(av.data())->s_name;
        EXPECT_EQ(now.y, c.y) << atom_getsym(av.data())->s_name;
        EXPECT_EQ(now.width, c.w < 0 ? m0.width : c.w);
        EXPECT_EQ(now.height, c.h < 0 ? m0.height : c.h);
    }
    // r served as the reference box in two rows and must not have been moved itself.
    EXPECT_EQ(rect_of(r).x, rr.x);

    script(P.p, {"hide", "m"});
    EXPECT_EQ(jbox_get_hidden(m), 1);
    script(P.p, {"show", "m"});
    EXPECT_EQ(jbox_get_hidden(m), 0);
    script(P.p, {"ignoreclick", "m"});
    EXPECT_EQ(object_attr_getlong(m, gensym("ignoreclick")), 1);
    script(P.p, {"respondtoclick", "m"});
    EXPECT_EQ(object_attr_getlong(m, gensym("ignoreclick")), 0);
    // The argument is taken as a truth value: 7 is stored as 1.
    script(P.p, {"background", "m", 7});
    EXPECT_EQ(object_attr_getlong(m, gensym("background")), 1);
    script(P.p, {"background", "m", 0});
    EXPECT_EQ(object_attr_getlong(m, gensym("background")), 0);
    // Stacking order is the order of p_boxes: index 0 is the back and the last index is the front.
    script(P.p, {"sendtoback", "m"});
    EXPECT_EQ(linklist_getindex(P.p->p_boxes, 0), (void *)m);
    script(P.p, {"bringtofront", "m"});
    EXPECT_EQ(linklist_getindex(P.p->p_boxes, boxes(P.p) - 1), (void *)m);
}

TEST(JpatcherScript, ClassAndNthNameExistingBoxes)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *one = object_box(P.p, "pack 10");
    t_jbox *two = object_box(P.p, "pack 20");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    // Both boxes are of class pack, so the argument 20 has to take part in the match for the right
    // one to be named.
    script(P.p, {"class", "second", "pack", 20});
    EXPECT_EQ(named(P.p, "second"), two);
    // Counted in box-list order.
    t_jbox *listfirst = (t_jbox *)linklist_getindex(P.p->p_boxes, 0);
    // The test does not assume which end of the list new boxes go to; it reads the first entry and
    // derives the expected second from it.
    ASSERT_TRUE(listfirst == one || listfirst == two);
    // nth counts from 1 and matches by class alone, so "pack 10" and "pack 20" both count. Index 3
    // is past the last match and names nothing.
    script(P.p, {"nth", "first", "pack", 1});
    EXPECT_EQ(named(P.p, "first"), listfirst);
    script(P.p, {"nth", "later", "pack", 2});
    EXPECT_EQ(named(P.p, "later"), listfirst == one ? two : one);
    script(P.p, {"nth", "none", "pack", 3});
    EXPECT_EQ(named(P.p, "none"), nullptr);
}

TEST(JpatcherScript, DeleteFreesTheBoxItsCordsAndItsName)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    script(P.p, {"newdefault", "a", 10, 10, "t", "b"});
    script(P.p, {"newdefault", "b", 10, 80, "t", "b"});
    script(P.p, {"connect", "a", 0, "b", 0});
    ASSERT_EQ(cords(P.p), 1);
    // Only the box is named in the message; its cord to b must go with it, or the list would hold
    // a cord with a missing end.
    script(P.p, {"delete", "a"});
    EXPECT_EQ(named(P.p, "a"), nullptr);
    EXPECT_EQ(boxes(P.p), 1);
    EXPECT_EQ(cords(P.p), 0);
    // The reused name gets a different class from the deleted box, so a lookup that still found
    // the old entry would be noticed.
    script(P.p, {"newdefault", "a", 10, 10, "pack", 1});
    EXPECT_EQ(class_of(named(P.p, "a")), "pack") << "the name is free again";
}

TEST(JpatcherScript, ReplacePutsTheNewBoxInTheNamedBoxsPlace)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    script(P.p, {"newdefault", "a", 10, 10, "t", "b"});
    script(P.p, {"newdefault", "b", 10, 80, "t", "b"});
    script(P.p, {"connect", "a", 0, "b", 0});
    // Kept to compare addresses only. It must not be dereferenced after the real replace below,
    // which removes that box.
    t_jbox *old = named(P.p, "b");

    // A message that makes nothing: the box and its name stay, and no log is left open.
    script(P.p, {"replace", "b", "dirty"});
    EXPECT_EQ(named(P.p, "b"), old);
    EXPECT_EQ(P.p->p_newobjlog, nullptr);

    // The new text has two outlets where the old box had one, so the outlet count proves that the
    // name now leads to the new box. The box count stays at two because the old one is gone.
    script(P.p, {"replace", "b", "newex", 10, 80, 50, 196617, "t", "b", "b"});
    t_jbox *now = named(P.p, "b");
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, old);
    EXPECT_EQ(jbox_numoutlets(now), 2);
    EXPECT_EQ(boxes(P.p), 2);
    // The cord was made to the old box. Finding it between a and the new box shows that replace
    // carries connections over.
    EXPECT_NE(jpatcher_findpatchline(P.p, named(P.p, "a"), 0, now, 0), nullptr) << "cords move to the new box";
    EXPECT_EQ(P.p->p_newobjlog, nullptr);
}

TEST(JpatcherScript, DuplicateCopiesNamedBoxesWithoutAnUndoStep)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    script(P.p, {"newdefault", "a", 10, 10, "pack", 1});
    script(P.p, {"newdefault", "b", 10, 80, "pack", 2});
    auto *ctl = (t_jpatchercontroller *)P.p->p_controller;
    ASSERT_NE(ctl, nullptr);
    // Taken after the boxes are made and compared for equality later, so the test holds whether or
    // not making them left something to undo.
    const long canundo = jpatchercontroller_canundo(ctl);
    // The number 5 and the unknown name are skipped without ending the command: a and b are each
    // copied once, 2 + 2 = 4 boxes.
    script(P.p, {"duplicate", "a", 5, "nobody", "b"});
    EXPECT_EQ(boxes(P.p), 4);
    EXPECT_EQ(jpatchercontroller_canundo(ctl), canundo);
    script(P.p, {"duplicate", "nobody"});
    EXPECT_EQ(boxes(P.p), 4);
}

TEST(JpatcherScript, SendReachesTheObjectAndSendboxTheBox)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    t_testbox *t = testbox_new(P.p, 10, 10, 1, 1);
    ASSERT_NE(t, nullptr);
    // This box was not made by a script, so it has to be given its name directly before script
    // messages can find it.
    jbox_setname(&t->tb_box, gensym("tb"));
    script(P.p, {"send", "tb", 42});
    EXPECT_EQ(t->tb_lastint, 42);
    // 43 differs from the value already stored, so an unchanged 42 shows that the message reached
    // no object.
    script(P.p, {"send", "nobody", 43});
    EXPECT_EQ(t->tb_lastint, 42);
    // The same name, but the message goes to the box and sets its rectangle attribute; the third
    // number is the width.
    script(P.p, {"sendbox", "tb", "patching_rect", 1, 2, 30, 40});
    EXPECT_EQ(rect_of(&t->tb_box).width, 30);
}

// Unlike a refused connect, which posts a message, these must stay silent as well as change
// nothing.
TEST(JpatcherScript, MalformedMessagesDoNothing)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    PostCapture cap;
    // In order: no arguments, a number in place of the sub-command, "hidden" with nothing or a
    // number after it, an unknown sub-command, a number as the box name, only one coordinate,
    // symbols where connect wants outlet and inlet numbers, delete without a name, and new without
    // a message to send.
    const std::vector<std::vector<atom>> bad = {
        {},
        atoms({5, "newdefault", "n", "pack"}),
        atoms({"hidden"}),
        atoms({"hidden", 3}),
        atoms({"nosuchcommand", "n"}),
        atoms({"newdefault", 1, 2}),
        atoms({"newdefault", "n", 1, "pack"}),
        atoms({"connect", "a", "b", "c", "d"}),
        atoms({"delete"}),
        atoms({"new", "n"}),
    };
    for (const std::vector<atom> &c : bad) {
        std::vector<atom> av = c;
        typedmess((object *)P.p, gensym("script"), (short)av.size(), av.data());
    }
    EXPECT_EQ(boxes(P.p), 0);
    EXPECT_EQ(cap.text(), "");
}

TEST(JpatcherScript, FromAnotherThreadEditsWaitForTheMainThreadInOrder)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The four commands depend on each other: connect needs both boxes and move needs b. They only
    // succeed if the queue keeps the order in which they were sent.
    std::thread other([&] {
        script(P.p, {"newdefault", "a", 10, 10, "t", "b"});
        script(P.p, {"newdefault", "b", 10, 80, "t", "b"});
        script(P.p, {"connect", "a", 0, "b", 0});
        script(P.p, {"move", "b", 200, 210});
    });
    // Joining before the queue is served proves that the work was deferred: all four calls have
    // returned, yet the patcher is still empty.
    other.join();
    EXPECT_EQ(boxes(P.p), 0) << "nothing changed outside the main thread";
    run_main_queue();
    ASSERT_NE(named(P.p, "b"), nullptr);
    EXPECT_EQ(cords(P.p), 1) << "the connection ran after both boxes were made";
    EXPECT_EQ(rect_of(named(P.p, "b")).x, 200);
}

TEST(JpatcherScript, ScriptsFromAnotherThreadWhileTheMainThreadEdits)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    testbox_setup();
    t_testbox *t = testbox_new(P.p, 10, 10, 1, 1);
    ASSERT_NE(t, nullptr);
    jbox_setname(&t->tb_box, gensym("tb"));
    // Each round sends four messages, so 800 are queued while the main thread is editing.
    const int rounds = 200;
    std::atomic<bool> done{false};
    std::thread other([&] {
        for (int i = 0; i < rounds; i++) {
            const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
            script(P.p, {"newdefault", a.c_str(), 10, 10, "t", "b"});
            script(P.p, {"newdefault", b.c_str(), 10, 80, "t", "b"});
            script(P.p, {"connect", a.c_str(), 0, b.c_str(), 0});
            // Sends the round number after the edits of that round, so the last value received
            // tells whether the sends kept their order.
            script(P.p, {"send", "tb", i});
        }
        done = true;
    });
    // The main thread keeps editing the same patcher and serving the queue meanwhile.
    std::vector<t_jbox *> mine;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done && std::chrono::steady_clock::now() < limit) {
        // Grows to 100 boxes, then alternates: at 100 one is deleted, at 99 one is added. The box
        // list therefore keeps changing in both directions while scripts arrive.
        if (mine.size() < 100)
            mine.push_back(object_box(P.p, "pack 1 2"));
        else if (t_jbox *b = mine.back()) {
            mine.pop_back();
            jpatcher_deleteobj(P.p, b);
        }
        run_main_queue();
    }
    other.join();
    ASSERT_TRUE(done.load()) << "the other thread did not finish in time";
    // Picks up what was queued after the loop's last pass; without it the final rounds could be
    // missing from the checks.
    run_main_queue();
    // The rounds run from 0 to 199, so the last send carries 199.
    EXPECT_EQ(t->tb_lastint, rounds - 1);
    long made = 0;
    for (int i = 0; i < rounds; i++) {
        const std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
        t_jbox *ba = named(P.p, a.c_str()), *bb = named(P.p, b.c_str());
        // A round counts only if both boxes and the cord between them exist, so one lost or
        // misplaced message lowers the total.
        if (ba && bb && jpatcher_findpatchline(P.p, ba, 0, bb, 0))
            made++;
    }
    EXPECT_EQ(made, rounds);
}

} // namespace jpatcher_script_test
