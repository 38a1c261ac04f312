// What a patcher gives the snapshot system (with and without a parameter hub: a fake hub stands in through the
// patcher's seam), its search data, and the one-line description of patchers in boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/editing/edits/boxes.h"
#include "kernel/ports/outlet.h"
#include "postcapture.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace jpatcher_snapshot_test {

namespace {

/* The fake hub: has parameters, fills the value dictionary with "gain" 3 and records what it was given. */
struct fakehub {
    // The object header has to come first, because the same pointer is used both as a fakehub and
    // as a plain object.
    object ob;
    // Points at the list inside WithHub; the hub does not own it.
    std::vector<std::string> *heard;
};
plixclass *s_hubclass;

// Only the non-null result matters: it says that there are parameters to store.
void *hub_hasparameters(fakehub *)
{
    return (void *)1;
}
void hub_getvaluedictionary(fakehub *x, t_dictionary *d)
{
    x->heard->push_back("getvaluedictionary");
    dictionary_appendlong(d, gensym("gain"), 3);
}
// gain starts at 0, so a dictionary that lost the value is recorded as "setvaluedictionary 0" and
// not as the expected 3.
void hub_setvaluedictionary(fakehub *x, t_dictionary *d)
{
    t_atom_long gain = 0;
    dictionary_getlong(d, gensym("gain"), &gain);
    x->heard->push_back("setvaluedictionary " + std::to_string(gain));
}

/* A box that records the snapshot messages it gets. */
struct snapbox {
    // Must be the first member, since the box functions and the class system treat a snapbox
    // pointer as a t_jbox or an object.
    t_jbox box;
    std::vector<std::string> *heard;
};
plixclass *s_boxclass;
// The constructor receives only atoms, so the list reaches a new box through this variable. It
// must be set before the box is made, because snapbox_new copies the pointer.
std::vector<std::string> *s_boxheard;

void *snapbox_new(symbol *, long argc, atom *argv)
{
    auto *x = (snapbox *)object_alloc(s_boxclass);
    if (!x)
        return nullptr;
    // jbox_new answers nonzero on failure; the half-made object is then freed here and the caller
    // gets null.
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = (object *)x;
    x->heard = s_boxheard;
    // Comes last, once the fields are filled in, because it announces the box as ready for use.
    jbox_ready(&x->box);
    return x;
}
// Must not touch x->heard: the list is a local that the test declares after its patcher, so it is
// destroyed before the patcher is.
void snapbox_free(snapbox *x)
{
    jbox_free(&x->box);
}
void snapbox_applysnapshot(snapbox *x, t_dictionary *)
{
    x->heard->push_back("applysnapshot");
}
void snapbox_after(snapbox *x)
{
    x->heard->push_back("aftersnapshotrestore");
}

// Classes last as long as the process, so the hub class pointer doubles as the "already done" mark
// and later calls return at once.
void classes()
{
    if (s_hubclass)
        return;
    s_hubclass = class_new("snapshottest_hub", nullptr, nullptr, (long)sizeof(fakehub), nullptr, 0);
    // A_CANT because these methods take raw pointers and not atoms.
    class_addmethod(s_hubclass, PLIX_METHOD(hub_hasparameters), "hasparameters", A_CANT, 0);
    class_addmethod(s_hubclass, PLIX_METHOD(hub_getvaluedictionary), "getvaluedictionary", A_CANT, 0);
    class_addmethod(s_hubclass, PLIX_METHOD(hub_setvaluedictionary), "setvaluedictionary", A_CANT, 0);
    s_boxclass = class_new("snapshottest_box", PLIX_METHOD(snapbox_new), PLIX_METHOD(snapbox_free),
                           (long)sizeof(snapbox), nullptr, A_GIMME, 0);
    jbox_initclass(s_boxclass, 0);
    class_addmethod(s_boxclass, PLIX_METHOD(snapbox_applysnapshot), "applysnapshot", A_CANT, 0);
    class_addmethod(s_boxclass, PLIX_METHOD(snapbox_after), "aftersnapshotrestore", A_CANT, 0);
    // Registered in the "box" name space, where object_new_typed looks for it below. The hub class
    // needs no registration, as it is allocated straight from its class pointer.
    class_register(gensym("box"), s_boxclass);
}

object *s_hub;
object *fake_gethub(t_jpatcher *, long)
{
    return s_hub;
}

/* The patcher's hub is the fake one while this lives. */
struct WithHub {
    std::vector<std::string> heard;
    // Member initialisers run before the constructor body, so this holds the previous function and
    // not the fake one.
    object *(*saved)(t_jpatcher *, long) = g_jpatcher_seams.parameter_gethub;
    WithHub()
    {
        classes();
        auto *h = (fakehub *)object_alloc(s_hubclass);
        h->heard = &heard;
        s_hub = (object *)h;
        g_jpatcher_seams.parameter_gethub = fake_gethub;
    }
    ~WithHub()
    {
        // The seam is put back before the hub is freed, so no lookup can hand out a freed object.
        g_jpatcher_seams.parameter_gethub = saved;
        object_free(s_hub);
        s_hub = nullptr;
    }
};

} // namespace

TEST(JpatcherSnapshot, WithoutAHubThereIsNothingToKeep)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    object_attr_setsym(P.p, gensym("name"), gensym("mixer"));
    EXPECT_EQ(jpatcher_cansnapshot(P.p), nullptr);
    // All three start with a marker symbol, which shows whether the call wrote to them: without a
    // hub kind and name must come back unchanged.
    symbol *kind = gensym("left"), *type = gensym("left"), *name = gensym("left");
    // A non-null marker that is never dereferenced. Unlike the symbols, the payload must be set to
    // null, so a caller can test it without having cleared it first.
    t_dictionary *payload = (t_dictionary *)1;
    jpatcher_createsnapshotpayload(P.p, &kind, &type, &name, &payload);
    EXPECT_EQ(payload, nullptr);
    EXPECT_EQ(kind, gensym("left"));
    EXPECT_EQ(name, gensym("left"));
    EXPECT_EQ(jpatcher_snapshotname(P.p), gensym("mixer"));
    symbol *data = nullptr;
    jpatcher_getsearchdata(P.p, nullptr, &data, &kind);
    EXPECT_EQ(data, gensym("mixer"));
    EXPECT_EQ(kind, gensym("patcher"));
}

TEST(JpatcherSnapshot, APayloadCarriesTheHubsValuesAndGoesBackToTheHubAndTheNamedChildren)
{
    // Declared before the patcher, so it is destroyed after it: the fake hub is still in place
    // while the patcher is torn down.
    WithHub hub;
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    object_attr_setsym(P.p, gensym("name"), gensym("mixer"));
    EXPECT_NE(jpatcher_cansnapshot(P.p), nullptr);

    symbol *kind = nullptr, *type = nullptr, *name = nullptr;
    t_dictionary *payload = nullptr;
    jpatcher_createsnapshotpayload(P.p, &kind, &type, &name, &payload);
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(kind, gensym("patcher"));
    EXPECT_EQ(type, gensym("Undefined"));
    EXPECT_EQ(name, gensym("mixer"));
    object *values = nullptr;
    // The dictionary getters answer 0 on success. The value 3 can only have come from the fake
    // hub's getvaluedictionary.
    ASSERT_EQ(dictionary_getdictionary(payload, gensym("valuedictionary"), &values), 0);
    t_atom_long gain = 0;
    EXPECT_EQ(dictionary_getlong((t_dictionary *)values, gensym("gain"), &gain), 0);
    EXPECT_EQ(gain, 3);

    // A child entry naming a box of the patcher, and one naming nothing.
    std::vector<std::string> boxheard;
    // Has to happen before the box is created a few lines below.
    s_boxheard = &boxheard;
    t_dictionary *bd = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("snapshottest_box"));
    atom av[2];
    atom_setobj(av, (object *)P.p);
    atom_setobj(av + 1, (object *)bd);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("snapshottest_box"), 2, av);
    // The dictionary only describes the box to be made; the test made it and frees it once the box
    // exists.
    object_free(bd);
    ASSERT_NE(b, nullptr);
    t_dictionary *children = dictionary_new();
    t_dictionary *known = dictionary_new(), *unknown = dictionary_new();
    // Children are matched by the box id stored under "boxpath"; the keys "a" and "b" play no part
    // in finding the box.
    dictionary_appendsym(known, gensym("boxpath"), jbox_get_id(b));
    dictionary_appendsym(unknown, gensym("boxpath"), gensym("obj-999"));
    dictionary_appenddictionary(children, gensym("a"), (object *)known);
    dictionary_appenddictionary(children, gensym("b"), (object *)unknown);
    dictionary_appenddictionary(payload, gensym("childsnapshots"), (object *)children);

    jpatcher_applysnapshotpayload(P.p, payload);
    // The first entry was recorded when the payload was created and the second when it was
    // applied, with the 3 making the round trip.
    EXPECT_EQ(hub.heard, (std::vector<std::string>{"getvaluedictionary", "setvaluedictionary 3"}));
    // One applysnapshot although there are two entries: the unknown path is skipped without
    // stopping the restore. The closing message comes after the values are applied.
    EXPECT_EQ(boxheard, (std::vector<std::string>{"applysnapshot", "aftersnapshotrestore"}));

    // Without a payload only the restore is announced.
    boxheard.clear();
    jpatcher_applysnapshotpayload(P.p, nullptr);
    EXPECT_EQ(boxheard, (std::vector<std::string>{"aftersnapshotrestore"}));
    run_main_queue();
    object_free(payload);
    // Cleared because it points to a local of this test; a box made later must not pick it up.
    s_boxheard = nullptr;
}

TEST(JpatcherSnapshot, DescriptionsNameWhatHoldsThePatcher)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    char buffer[64];
    // A patcher that sits in no box has nothing to describe, so the buffer holds an empty string.
    jpatcher_getdescription(P.p, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");

    struct Case {
        const char *boxtext;
        // The full buffer size, terminator included: size 8 leaves seven characters, "subpatc".
        // "subpatcher " takes 11 bytes and the accented letter 2, so with the terminator 14 bytes
        // just hold it; at 13 only one of its two bytes would fit, and the whole letter is
        // dropped.
        long size;
        const char *expected;
    } cases[] = {
        {"p mixer left", 64, "subpatcher mixer left"},
        {"p", 64, "subpatcher "},
        {"p abc", 8, "subpatc"},
        {"p \xc3\xa9t\xc3\xa9", 14, "subpatcher \xc3\xa9"},
        {"p \xc3\xa9t\xc3\xa9", 13, "subpatcher "},   // never half a character
    };
    for (const Case &c : cases) {
        t_jbox *b = object_box(P.p, c.boxtext);
        ASSERT_NE(b, nullptr) << c.boxtext;
        auto *sub = (t_jpatcher *)jbox_getobject(b);
        ASSERT_NE(sub, nullptr) << c.boxtext;
        ASSERT_EQ(object_classname(sub), gensym("jpatcher")) << c.boxtext;
        // Filled with x, so bytes the call did not write would show up in the comparison.
        std::vector<char> out((size_t)c.size, 'x');
        jpatcher_getdescription(sub, out.data(), c.size);
        EXPECT_STREQ(out.data(), c.expected) << c.boxtext;
    }
    EXPECT_EQ(jpatcher_is_kolvo_patcher(P.p), 0);
    EXPECT_EQ(jpatcher_is_zebbo_patcher(P.p), 0);
}

namespace {

/* The debugger's message stack as the tests set it: its depth and the one object it holds. */
long s_stackdepth;
object *s_onstack;

// Copies both seam tables whole before changing them and writes them back at the end of the scope,
// so each block below starts from the real functions.
struct Debugger {
    ports_seams ports = g_ports_seams;
    jpatchercontroller_boxes_seams boxes = g_jpatchercontroller_boxes_seams;
    Debugger(long depth, object *held)
    {
        s_stackdepth = depth;
        s_onstack = held;
        // Lambdas stored as plain function pointers cannot capture, which is why depth and object
        // live in file-level variables. The address returned here only has to be non-null; the
        // count function ignores it.
        g_ports_seams.msg_stack_current = []() -> void * { return &s_stackdepth; };
        g_ports_seams.msg_stack_count = [](void *) -> long { return s_stackdepth; };
        g_jpatchercontroller_boxes_seams.debugger_holds = [](object *o) -> long { return o && o == s_onstack; };
    }
    ~Debugger()
    {
        g_ports_seams = ports;
        g_jpatchercontroller_boxes_seams = boxes;
    }
};

} // namespace

TEST(JpatcherForbidClose, ClosingIsRefusedOnlyWhileTheDebuggerHoldsOneOfThePatchersObjects)
{
    Patcher P, other;
    ASSERT_TRUE(P.p && other.p) << "the test patchers could not be made";
    t_jbox *b = box_2x2(P.p);
    t_jbox *elsewhere = box_2x2(other.p);
    ASSERT_TRUE(b && elsewhere);
    object *mine = jbox_get_object((object *)b);
    ASSERT_NE(mine, nullptr);

    EXPECT_EQ(jpatcher_forbidclose(P.p), nullptr) << "nothing is debugged";
    {
        // The held object does belong to the patcher, so it is the depth of 0 alone that allows
        // closing.
        Debugger d(0, mine);
        EXPECT_EQ(jpatcher_forbidclose(P.p), nullptr) << "an empty message stack allows closing at once";
    }
    {
        // The reverse case: messages are on the stack, but the object held is in the other
        // patcher.
        Debugger d(2, jbox_get_object((object *)elsewhere));
        EXPECT_EQ(jpatcher_forbidclose(P.p), nullptr) << "the debugger holds another patcher's object";
    }
    {
        Debugger d(1, mine);
        PostCapture cap;
        // The refusal is the held object itself, so a caller learns what blocks the closing; null
        // means that closing is allowed.
        EXPECT_EQ(jpatcher_forbidclose(P.p), (void *)mine);
        EXPECT_NE(cap.text().find("patcher cannot be closed because objects are in use by debugger"), std::string::npos)
            << "without a window the obtrusive error is posted: " << cap.text();
    }
    EXPECT_EQ(jpatcher_forbidclose(nullptr), nullptr);
}

} // namespace jpatcher_snapshot_test
