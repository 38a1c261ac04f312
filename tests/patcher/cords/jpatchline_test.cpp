// Patch cords: making them from atoms and from their saved dictionary, what they save, the kernel connection
// they keep (messages, disabling, the code-export switch-off, freeing), completing pending cords, the data
// type found through pass-through links and the paint-method table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

namespace jpatchline_test {

namespace {

// The cast holds only for boxes made by the test helper box_at; a box of another class does not
// have tb_outlets, tb_received and tb_lastint where this type looks for them.
t_testbox *tb(t_jbox *b) { return reinterpret_cast<t_testbox *>(b); }

// Sends from the box's own kernel outlet, so the value takes the path of a real message and the
// receivers' counters can be read straight after the call. Nothing checks the index: it must be
// below the outlet count, the last argument of box_at.
void send_int(t_jbox *b, long outlet, t_atom_long v)
{
    outlet_int(static_cast<t_outlet *>(tb(b)->tb_outlets[outlet]), v);
}

/* The cord's saved dictionary. */
struct Saved {
    // The member initializer runs before the constructor's body, so the dictionary already exists
    // when the cord writes into it.
    t_dictionary *d = dictionary_new();
    explicit Saved(t_jpatchline *l) { jpatchline_appendtodictionary(l, d); }
    // The dictionary belongs to this object. Use it as a local or a temporary and do not copy it:
    // the implicit copy would share d, and both destructors would free it.
    ~Saved() { object_free(d); }
    // Keys come back in the dictionary's own order, so a comparison with this list checks the
    // order in which the cord writes them as well as which ones it writes.
    std::vector<std::string> keys() const
    {
        std::vector<std::string> out;
        for (t_atom_long i = 0; i < dictionary_getentrycount(d); i++)
            out.push_back(dictionary_getorderedkey(d, static_cast<long>(i))->s_name);
        return out;
    }
    bool has(const char *key) const { return dictionary_hasentry(d, gensym(key)) != 0; }
    // Every value is read as a double, so a saved integer 7 compares equal to {7}. A missing key
    // gives an empty vector, which makes the comparison fail instead of reading through a null
    // pointer. The values are copied out, so the result outlives a temporary such as Saved(l).
    std::vector<double> numbers(const char *key) const
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<double> out;
        if (dictionary_getatoms(d, gensym(key), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                out.push_back(atom_getfloat(av + i));
        return out;
    }
};

/* A cord dictionary: "source" [src, outlet], "destination" [dst, inlet] (an empty name leaves it out). */
t_dictionary *cord_dict(const char *src, long outlet, const char *dst, long inlet)
{
    // The caller owns the returned dictionary. The tests free it as soon as the cord is made, so a
    // cord must not depend on it after construction.
    t_dictionary *d = dictionary_new();
    atom a[2];
    if (*src) {
        atom_setsym(a, gensym(src));
        atom_setlong(a + 1, outlet);
        dictionary_appendatoms(d, gensym("source"), 2, a);
    }
    // An omitted destination and an unknown one are different cases: without the key the cord is
    // made and stays pending, while a name that matches no box makes construction fail. The same
    // array is filled again here, which relies on the dictionary having copied the source atoms.
    if (*dst) {
        atom_setsym(a, gensym(dst));
        atom_setlong(a + 1, inlet);
        dictionary_appendatoms(d, gensym("destination"), 2, a);
    }
    return d;
}

// Makes the cord by class name with the patcher first and the dictionary second. The result is
// null when the cord is refused, so callers check it before use.
t_jpatchline *cord_from(t_jpatcher *p, t_dictionary *d)
{
    atom av[2];
    atom_setobj(av, p);
    atom_setobj(av + 1, d);
    return static_cast<t_jpatchline *>(object_new_typed(gensym("nobox"), gensym("jpatchline"), 2, av));
}

// The characters belong to the id's symbol and are not to be freed. The box must already have an
// id.
const char *id_chars(t_jbox *b) { return b->b_id->s_name; }

// A patcher may have no cord list at all, which counts as zero cords here.
t_atom_long linecount(t_jpatcher *p) { return p->p_lines ? linklist_getsize(p->p_lines) : 0; }

} // namespace

// ---------------------------------------------------------------------------------------------- construction

TEST(Jpatchline, NoPatcherNoCord)
{
    // The capture starts before the first attempt so that it covers all three. The search at the
    // end needs just one match, so it shows that the error is posted, not that each attempt posts
    // it.
    PostCapture cap;
    atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatchline"), 1, &a), nullptr);
    // an object that is not a patcher is refused the same way, never read as one
    t_dictionary *d = dictionary_new();
    // The atom does hold a valid object here, so a check for "is it an object" would let it
    // through; the constructor has to find out that it is not a patcher.
    atom_setobj(&a, d);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatchline"), 1, &a), nullptr);
    object_free(d);
    // With no arguments there is not even a first atom to look at, so the count must be tested
    // before the array is read.
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("jpatchline"), 0, nullptr), nullptr);
    std::string text = cap.text();
    EXPECT_NE(text.find("error: jpatchline_new: missing patcher"), std::string::npos) << text;
}

TEST(Jpatchline, ConnectsAndCarriesMessages)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The last two numbers of box_at are the inlet and outlet counts: a has one of each, b has two
    // inlets and no outlet, so inlet 1 below is b's last one.
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 2, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->l_connected);
    EXPECT_EQ(l->l_outlet, tb(a)->tb_outlets[0]);
    // These values are read through the attributes by name, which checks the registered getters as
    // well as the fields behind them.
    EXPECT_EQ(object_attr_getobj(l, gensym("box1")), reinterpret_cast<object *>(a));
    EXPECT_EQ(object_attr_getlong(l, gensym("inletnum")), 1);
    EXPECT_EQ(object_attr_getchar(l, gensym("pending")), 0);
    EXPECT_EQ(object_attr_getfloat(l, gensym("straightthresh")), 6.0);
    // -1 means that no order has been reported yet; the first jpatchline_patchlineupdate replaces
    // it, as OrderReportedOnlyWhenItChanges shows.
    EXPECT_EQ(l->l_lastorder, -1);
    EXPECT_EQ(linecount(P.p), 1);
    send_int(a, 0, 41);
    EXPECT_EQ(tb(b)->tb_received, 1);
    EXPECT_EQ(tb(b)->tb_lastint, 41);
}

TEST(Jpatchline, FanOutDeliversRightmostFirst)
{
    // a feeds b (right) and c (left); b reaches d through e (adding 2), c directly (adding 1), so d's last
    // value tells which branch ran last
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The second argument is the horizontal position, which decides the order: b at 300 lies to
    // the right of c at 20.
    t_jbox *a = box_at(P.p, 100, 1, 1), *b = box_at(P.p, 300, 1, 1), *c = box_at(P.p, 20, 1, 1),
           *d = box_at(P.p, 100, 1, 0), *e = box_at(P.p, 300, 1, 1);
    ASSERT_TRUE(a && b && c && d && e);
    ASSERT_NE(test_connect(P.p, a, 0, c, 0), nullptr);
    ASSERT_NE(test_connect(P.p, a, 0, b, 0), nullptr);
    ASSERT_NE(test_connect(P.p, b, 0, e, 0), nullptr);
    ASSERT_NE(test_connect(P.p, e, 0, d, 0), nullptr);
    ASSERT_NE(test_connect(P.p, c, 0, d, 0), nullptr);
    // Each box on the way adds 1. Through b and e the 10 arrives as 12, through c as 11. The right
    // branch goes first, so d gets 12 and then 11, and keeps 11.
    send_int(a, 0, 10);
    EXPECT_EQ(tb(d)->tb_received, 2);
    EXPECT_EQ(tb(d)->tb_lastint, 11) << "the left branch (through c) runs last";
    // moving c to the right of b turns the order round
    t_rect r = {400, 100, 40, 20};
    jbox_set_patching_rect(c, &r);
    // The outlet's connections are sorted again explicitly after the move. With c at 400 and b at
    // 300, the branch through c now runs first and d is left with 12.
    jbox_sort_outlet(a, static_cast<t_outlet *>(tb(a)->tb_outlets[0]));
    send_int(a, 0, 10);
    EXPECT_EQ(tb(d)->tb_lastint, 12);
}

// This case covers the direct route, where both names in the dictionary are box ids of the
// patcher. The two tests that follow cover recorded name changes and scripting names.
TEST(Jpatchline, DictionaryFormResolvesIdsNameChangesAndScriptingNames)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b && a->b_id && b->b_id);
    t_dictionary *d = cord_dict(id_chars(a), 0, id_chars(b), 0);
    t_jpatchline *l = cord_from(P.p, d);
    // Freed before any check on the cord, so a failing assertion does not leak it and the checks
    // also show that the cord works without it.
    object_free(d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_box1, a);
    EXPECT_EQ(l->l_box2, b);
    EXPECT_TRUE(l->l_connected);
}

TEST(Jpatchline, SourceThroughRecordedNameChange)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b && a->b_id);
    // a paste that had to give a the id it has instead of "obj-999"
    t_dictionary *changes = dictionary_new();
    dictionary_appendsym(changes, gensym("obj-999"), a->b_id);
    // The patcher's own table is set aside while the test's dictionary takes its place. It has to
    // be put back on every path, so nothing between here and the restore may return early.
    t_dictionary *saved = P.p->p_namechanges;
    P.p->p_namechanges = changes;
    // The lookup result is kept in a bool because ASSERT_TRUE returns from the test at once, which
    // would leave the patcher holding the test's dictionary. The assertion follows after the
    // restore.
    bool recorded = jpatcher_getnamechange(P.p, gensym("obj-999")) == a->b_id;
    t_jpatchline *l = nullptr;
    if (recorded) {
        t_dictionary *d = cord_dict("obj-999", 0, id_chars(b), 0);
        l = cord_from(P.p, d);
        object_free(d);
    }
    // The patcher gets its own table back before the temporary one is freed, so it never points at
    // freed memory.
    P.p->p_namechanges = saved;
    object_free(changes);
    ASSERT_TRUE(recorded);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_box1, a);
}

TEST(Jpatchline, SourceThroughScriptingName)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // The name is set through the attribute, and the next line confirms that the patcher can find
    // the box by it. A failure further down then concerns the cord, not the naming.
    object_attr_setsym(a, gensym("varname"), gensym("cordtest_named"));
    ASSERT_TRUE(jpatcher_getnamedbox(P.p, gensym("cordtest_named")) == a);
    t_dictionary *d = cord_dict("cordtest_named", 0, id_chars(b), 0);
    t_jpatchline *l = cord_from(P.p, d);
    object_free(d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_box1, a);
}

TEST(Jpatchline, OutletOutOfRangeYieldsNoCord)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 2), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    PostCapture cap;
    // Box a has outlets 0 and 1, so 3 lies above the range and the -1 tried below lies under it.
    // One attempt goes through a dictionary, the other through test_connect.
    t_dictionary *d = cord_dict(id_chars(a), 3, id_chars(b), 0);
    EXPECT_EQ(cord_from(P.p, d), nullptr);
    object_free(d);
    EXPECT_EQ(test_connect(P.p, a, -1, b, 0), nullptr);
    std::string text = cap.text();
    EXPECT_NE(text.find("patchcord outlet out of range: deleting patchcord"), std::string::npos) << text;
    // A refused cord must not stay behind in the patcher's list, where drawing and saving would
    // meet it.
    EXPECT_EQ(linecount(P.p), 0);
}

// A saved cord that names a box the patcher does not have is refused aloud, naming the box, like the cords
// whose outlet or inlet is out of range; nothing is left pending.
TEST(Jpatchline, SavedCordNamingAMissingBoxYieldsNoCordAndSaysWhich)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // The names are kept as strings of their own, so the table mixes literals and box ids freely.
    // In the last case both ends are missing, and the source is the one expected in the message.
    const struct {
        const char *what;
        std::string src, dst, expected;
    } cases[] = {
        {"source missing", "cordtest-gone-1", id_chars(b), "patchcord source box cordtest-gone-1 not found"},
        {"destination missing", id_chars(a), "cordtest-gone-2", "patchcord destination box cordtest-gone-2 not found"},
        {"both missing", "cordtest-gone-3", "cordtest-gone-4", "patchcord source box cordtest-gone-3 not found"},
    };
    for (const auto &c : cases) {
        // A new capture for each case keeps the text of an earlier one from satisfying a later
        // search.
        PostCapture cap;
        t_dictionary *d = cord_dict(c.src.c_str(), 0, c.dst.c_str(), 0);
        EXPECT_EQ(cord_from(P.p, d), nullptr) << c.what;
        object_free(d);
        const std::string text = cap.text();
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(linecount(P.p), 0) << c.what;
    }
}

TEST(Jpatchline, InletOutOfRangeYieldsNoCord)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 2, 0);
    ASSERT_TRUE(a && b);
    PostCapture cap;
    // Inlets 0 and 1 exist, so 2 is the first index past the end.
    EXPECT_EQ(test_connect(P.p, a, 0, b, 2), nullptr);
    std::string text = cap.text();
    EXPECT_NE(text.find("patchcord inlet out of range: deleting patchcord"), std::string::npos) << text;
    EXPECT_EQ(linecount(P.p), 0);
    // The refusal must leave nothing in the kernel either: the outlet still has no connection, so
    // a later send from a reaches nobody.
    EXPECT_EQ(outlet_get(static_cast<t_outlet *>(tb(a)->tb_outlets[0])), nullptr);
}

TEST(Jpatchline, BoxOfAnotherPatcherIsNotUsed)
{
    Patcher P, Q;
    ASSERT_TRUE(P.p && Q.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(Q.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // A destination in another patcher is treated as if none had been given. Unlike an index out
    // of range, it does not refuse the cord, which exists with an open end.
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr) << "a cord pending at its end, not one across patchers";
    EXPECT_EQ(l->l_box2, nullptr);
    EXPECT_FALSE(l->l_connected);
}

// ---------------------------------------------------------------------------------------------- completing

TEST(Jpatchline, CompletingTwiceFailsTheSecondTime)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    PostCapture cap;
    atom av[2];
    atom_setobj(av, b);
    atom_setlong(av + 1, 0);
    // The message is sent without asking for its result, so its refusal shows only in the console.
    // The direct call after it can be checked by its return value too.
    object_method_typed(l, gensym("completeconnection"), 2, av, nullptr);
    EXPECT_EQ(jpatchline_completeconnection(l, b, 0), -1);
    std::string text = cap.text();
    const std::string line = "error: jpatchline_completeconnection: connection already completed.";
    size_t first = text.find(line);
    ASSERT_NE(first, std::string::npos) << text;
    // The search starts one character past the first match, so it succeeds only if the same line
    // was posted a second time.
    EXPECT_NE(text.find(line, first + 1), std::string::npos) << "the message and the call both refuse";
    // The refused attempts must leave the existing connection as it was.
    EXPECT_EQ(l->l_box2, b);
    EXPECT_TRUE(l->l_connected);
}

TEST(Jpatchline, PendingCordIsCompletedByItsDestination)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // The empty name leaves the "destination" key out, which gives a cord with a source and an
    // open end.
    t_dictionary *d = cord_dict(id_chars(a), 0, "", 0);
    t_jpatchline *l = cord_from(P.p, d);
    object_free(d);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(object_attr_getchar(l, gensym("pending")), 1);
    EXPECT_FALSE(l->l_connected);
    {
        // only a box of the cord's own patcher completes it
        Patcher Q;
        t_jbox *foreign = Q.p ? box_at(Q.p, 50, 1, 0) : nullptr;
        // A dictionary passed as a box checks that the pointer is recognised as something else
        // before any box field is read from it.
        t_dictionary *notbox = dictionary_new();
        PostCapture cap;
        if (foreign) {
            EXPECT_EQ(jpatchline_completeconnection(l, foreign, 0), -1);
        }
        EXPECT_EQ(jpatchline_completeconnection(l, reinterpret_cast<t_jbox *>(notbox), 0), -1);
        object_free(notbox);
        EXPECT_NE(cap.text().find("is not a box of the cord's patcher"), std::string::npos);
        // Each failed attempt leaves the destination empty. That is what allows the completion
        // further down to succeed.
        EXPECT_EQ(l->l_box2, nullptr);
    }
    {
        PostCapture cap;
        // A null box has a message of its own, apart from the one for a box of the wrong patcher.
        // The text is matched to the letter, so the message and this line have to change together.
        EXPECT_EQ(jpatchline_completeconnection(l, nullptr, 0), -1);
        std::string text = cap.text();
        EXPECT_NE(text.find("error: jpatchline_completeeconnection: not enough information."), std::string::npos)
            << text;
    }
    // the dangling end is the last midpoint; completing drops it
    ASSERT_EQ(jpatchline_alloctrail(l, 1), PLIX_ERR_NONE);
    l->l_midpoints->count = 1;
    l->l_midpoints->xy[0] = 70;
    l->l_midpoints->xy[1] = 200;
    EXPECT_EQ(jpatchline_completeconnection(l, b, 0), 0);
    // The count falls from 1 to 0: the single point marked the loose end, and the inlet now takes
    // its place.
    EXPECT_EQ(l->l_midpoints->count, 0);
    EXPECT_TRUE(l->l_connected);
    send_int(a, 0, 1);
    EXPECT_EQ(tb(b)->tb_received, 1);
}

// ---------------------------------------------------------------------------------------------- disabling

TEST(Jpatchline, DisabledStopsMessagesAndKeepsItsPorts)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // Both ports are remembered now so that they can be compared after disabling. Disabling cuts
    // the flow of messages, but the cord must still know its ports in order to connect them again.
    object *o = object_attr_getobj(l, gensym("outlet")), *i = object_attr_getobj(l, gensym("inlet"));
    ASSERT_NE(o, nullptr);
    ASSERT_NE(i, nullptr);
    PostCapture cap;
    object_attr_setchar(l, gensym("disabled"), 1);
    object_attr_setchar(l, gensym("disabled"), 1);   // no second disconnection
    send_int(a, 0, 5);
    EXPECT_EQ(tb(b)->tb_received, 0);
    EXPECT_EQ(object_attr_getobj(l, gensym("outlet")), o);
    EXPECT_EQ(object_attr_getobj(l, gensym("inlet")), i);
    EXPECT_TRUE(l->l_connected);
    {
        // Saved while disabled, in a scope of its own; the second Saved at the end shows that the
        // key disappears once the cord is enabled again.
        Saved s(l);
        EXPECT_EQ(s.numbers("disabled"), std::vector<double>{1});
    }
    object_attr_setchar(l, gensym("disabled"), 0);
    object_attr_setchar(l, gensym("disabled"), 0);   // no duplicate connection
    send_int(a, 0, 5);
    // A count of 1 rules out two errors at once: a connection that was not restored would give 0,
    // and one made twice would give 2 or a complaint from the kernel, which the next line looks
    // for.
    EXPECT_EQ(tb(b)->tb_received, 1);
    EXPECT_EQ(cap.text().find("bug:"), std::string::npos);
    Saved s(l);
    EXPECT_FALSE(s.has("disabled"));
}

TEST(Jpatchline, LoadedDisabledCordCarriesNothingUntilEnabled)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_dictionary *d = cord_dict(id_chars(a), 0, id_chars(b), 0);
    // The flag is in the dictionary from the start, so the cord has to come up disabled instead of
    // being connected first and switched off by the test.
    dictionary_appendlong(d, gensym("disabled"), 1);
    t_jpatchline *l = cord_from(P.p, d);
    object_free(d);
    ASSERT_NE(l, nullptr);
    send_int(a, 0, 5);
    EXPECT_EQ(tb(b)->tb_received, 0);
    // Unplugging goes further than disabling: the cord gives up its outlet and no longer counts as
    // connected, whereas a disabled cord keeps both.
    jpatchline_unplug(l);
    EXPECT_EQ(l->l_outlet, nullptr);
    EXPECT_FALSE(l->l_connected);
    // enabling an unplugged cord plugs it in again
    object_attr_setchar(l, gensym("disabled"), 0);
    EXPECT_TRUE(l->l_connected);
    send_int(a, 0, 5);
    EXPECT_EQ(tb(b)->tb_received, 1);
}

TEST(Jpatchline, CodeExportPatcherSendsNothing)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    // The namespace is set before the boxes and the cord are made, so that it is already in force
    // when the cord connects.
    P.p->p_classnamespace = gensym("zebbo");
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // The cord counts as connected although nothing passes through it, so l_connected alone does
    // not tell whether messages flow. Saving must not depend on the flow either, hence the check
    // for both ends below.
    EXPECT_TRUE(l->l_connected);
    send_int(a, 0, 5);
    EXPECT_EQ(tb(b)->tb_received, 0);
    Saved s(l);
    EXPECT_TRUE(s.has("source"));
    EXPECT_TRUE(s.has("destination"));
}

// ---------------------------------------------------------------------------------------------- saving

TEST(Jpatchline, SavesSourceAndDestinationOnly)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 3, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 2);
    ASSERT_NE(l, nullptr);
    Saved s(l);
    // The whole list is compared, so any key written for a default value makes this fail. "order"
    // is missing because the outlet has just this one connection.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"source", "destination"}));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(s.d, gensym("destination"), &ac, &av), 0);
    ASSERT_EQ(ac, 2);
    // Equal names share one symbol, so comparing the pointers is enough to compare the ids.
    EXPECT_EQ(atom_getsym(av), b->b_id);
    EXPECT_EQ(atom_getlong(av + 1), 2);
    jpatchline_appendtodictionary(l, nullptr);   // nothing for no dictionary
}

TEST(Jpatchline, ColorIsSavedOnlyWhenCustomOrImprinted)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // The cord starts from a dictionary without a colour, so it takes the patcher's colour and has
    // nothing of its own to save.
    t_dictionary *d = cord_dict(id_chars(a), 0, id_chars(b), 0);
    t_jpatchline *l = cord_from(P.p, d);
    object_free(d);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(Saved(l).has("color"));
    t_jrgba red = {1, 0, 0, 1};
    jpatchline_setcolor(l, &red);
    EXPECT_EQ(Saved(l).numbers("color"), (std::vector<double>{1, 0, 0, 1}));
    double pc[4] = {0, 0, 0, 0};
    ASSERT_EQ(object_attr_getdouble_array(l, gensym("patchlinecolor"), 4, pc), 4);
    EXPECT_EQ(pc[0], 1);
    // back to the patcher's cord colour (it holds no patchlinecolor of its own: the one it was made with): not
    // custom any more
    t_jrgba pcol = P.p->p_default_plcolor;
    // Whether a colour is custom depends on its value, not on the call: setting the same colour
    // that the patcher gives clears the mark, and the key goes away.
    jpatchline_setcolor(l, &pcol);
    EXPECT_FALSE(Saved(l).has("color"));
    // three numbers are enough, alpha defaults to 1; fewer are refused
    atom two[2];
    atom_setfloat(two, 0.5);
    atom_setfloat(two + 1, 0.5);
    // The cord is not custom at this point, so an unchanged l_customcolor shows that two numbers
    // were ignored.
    object_attr_setvalueof(l, gensym("patchlinecolor"), 2, two);
    EXPECT_FALSE(l->l_customcolor);
    atom three[3];
    atom_setfloat(three, 0.25);
    atom_setfloat(three + 1, 0.5);
    atom_setfloat(three + 2, 0.75);
    // The missing fourth number becomes 1, giving {0.25, 0.5, 0.75, 1}. These fractions are exact
    // in binary, so comparing them with == does not fail on rounding.
    object_attr_setvalueof(l, gensym("patchlinecolor"), 3, three);
    EXPECT_EQ(Saved(l).numbers("color"), (std::vector<double>{0.25, 0.5, 0.75, 1}));
}

TEST(Jpatchline, ImprintedPatcherSavesEveryColor)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // The patcher class has no "imprint" of its own: a patcher carries it as an attribute of its own, as
    // one read from a file that has the key does.
    ASSERT_EQ(object_addattr_parse(P.p, "imprint", gensym("long"), 0, "0"), 0);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(Saved(l).has("color")) << "imprint off: a cord of the patcher's colour saves none";
    ASSERT_EQ(object_attr_setlong(P.p, gensym("imprint"), 1), 0);
    ASSERT_EQ(object_attr_getlong(P.p, gensym("imprint")), 1);
    // The colour itself does not matter here, just that all four components are written although
    // the cord has no colour of its own.
    EXPECT_EQ(Saved(l).numbers("color").size(), 4u);
}

TEST(Jpatchline, OrderOnlyWithSeveralConnections)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 300, 1, 0), *c = box_at(P.p, 20, 1, 0);
    ASSERT_TRUE(a && b && c);
    t_jpatchline *lb = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(lb, nullptr);
    // With a single connection there is nothing to order, so no key is written.
    EXPECT_FALSE(Saved(lb).has("order"));
    t_jpatchline *lc = test_connect(P.p, a, 0, c, 0);
    ASSERT_NE(lc, nullptr);
    // Both cords are saved again after the second one is made. The key depends on the outlet's
    // other connections, so lb gains it although lb itself was not touched.
    std::vector<double> ob = Saved(lb).numbers("order"), oc = Saved(lc).numbers("order");
    ASSERT_EQ(ob.size(), 1u);
    ASSERT_EQ(oc.size(), 1u);
    // The sum fits 0 and 1 either way round, so this test does not fix which cord comes first.
    EXPECT_EQ(ob[0] + oc[0], 1) << "the two connections are 0 and 1";
    EXPECT_EQ(Saved(lb).keys().back(), "order");
}

TEST(Jpatchline, MidpointsAndWatchpointKeysInOrder)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(Saved(l).has("midpoints"));
    EXPECT_EQ(object_attr_getlong(l, gensym("nummidpoints")), 0);
    // Room for two points means four numbers in xy. The count is set by hand because writing to xy
    // does not change it.
    ASSERT_EQ(jpatchline_alloctrail(l, 2), PLIX_ERR_NONE);
    l->l_midpoints->count = 2;
    double pts[4] = {10, 20, 30, 40};
    for (int i = 0; i < 4; i++)
        l->l_midpoints->xy[i] = pts[i];
    // a wiretap as the wiretap code leaves it: the object, its id and flags
    l->l_wiretap = reinterpret_cast<object *>(dictionary_new());
    l->l_wiretapid = 7;
    l->l_wiretapflags = 3;
    // Written straight into the field, without the setter, so the test concerns saving alone.
    l->l_hidden = 1;
    object_attr_setchar(l, gensym("disabled"), 1);
    Saved s(l);
    // The sequence is part of the check. "color" and "order" are absent because the cord has the
    // patcher's colour and its outlet has one connection.
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"source", "destination", "hidden", "midpoints", "watchpoint_id",
                                                  "watchpoint_flags", "disabled"}));
    EXPECT_EQ(s.numbers("midpoints"), (std::vector<double>{10, 20, 30, 40}));
    EXPECT_EQ(s.numbers("watchpoint_id"), std::vector<double>{7});
    EXPECT_EQ(s.numbers("watchpoint_flags"), std::vector<double>{3});
    EXPECT_EQ(s.numbers("hidden"), std::vector<double>{1});
    EXPECT_EQ(object_attr_getlong(l, gensym("nummidpoints")), 2);
}

// A big patcher's cords seldom bend: a cord holds no midpoint list until one is given, and every way of giving
// or asking for bends works from there.
TEST(Jpatchline, StraightCordHoldsNoMidpointListUntilItBends)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_midpoints, nullptr);
    EXPECT_EQ(object_attr_getlong(l, gensym("nummidpoints")), 0);
    long ac = 0;
    atom *av = nullptr;
    // Asking a straight cord for its points is not an error: it succeeds with a count of zero. The
    // caller owns the returned array and frees it.
    EXPECT_EQ(object_attr_getvalueof(l, gensym("midpoints"), &ac, &av), PLIX_ERR_NONE);
    EXPECT_EQ(ac, 0);
    sysmem_freeptr(av);
    EXPECT_EQ(jpatchline_removesegment(l, 0), PLIX_ERR_NONE);   // nothing to remove, nothing made
    EXPECT_EQ(l->l_midpoints, nullptr);
    EXPECT_FALSE(Saved(l).has("midpoints"));

    // Inserting the first bend is what creates the list. Index 0 is valid although the cord has no
    // points yet.
    EXPECT_EQ(jpatchline_insertsegment(l, 0, 100, 150), PLIX_ERR_NONE);
    ASSERT_NE(l->l_midpoints, nullptr);
    EXPECT_EQ(object_attr_getlong(l, gensym("nummidpoints")), 1);
    EXPECT_EQ(Saved(l).numbers("midpoints"), (std::vector<double>{100, 150}));
    EXPECT_EQ(jpatchline_removesegment(l, 0), PLIX_ERR_NONE);
    // Only the count is checked after the last bend is removed; code that reads a cord must accept
    // an empty list as well as a null one.
    EXPECT_EQ(object_attr_getlong(l, gensym("nummidpoints")), 0);

    // set through the attribute, as a loaded file does
    t_jbox *c = box_at(P.p, 50, 1, 1);
    ASSERT_NE(c, nullptr);
    t_jpatchline *m = test_connect(P.p, c, 0, b, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->l_midpoints, nullptr);
    atom pts[4];
    atom_setfloat(pts, 200);
    atom_setfloat(pts + 1, 300);
    atom_setfloat(pts + 2, 400);
    atom_setfloat(pts + 3, 500);
    // Four numbers are two x and y pairs, so nummidpoints reports 2, not 4.
    EXPECT_EQ(object_attr_setvalueof(m, gensym("midpoints"), 4, pts), PLIX_ERR_NONE);
    ASSERT_NE(m->l_midpoints, nullptr);
    EXPECT_EQ(object_attr_getlong(m, gensym("nummidpoints")), 2);
}

TEST(Jpatchline, WiretapInfo)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // The fields are set directly, so the attribute is tested as a plain report of them: the id
    // first, then the flags. The 2 returned by the array getter is the number of values it filled.
    l->l_wiretapid = 12;
    l->l_wiretapflags = 5;
    t_atom_long v[2] = {0, 0};
    ASSERT_EQ(object_attr_getlong_array(l, gensym("wiretap_info"), 2, v), 2);
    EXPECT_EQ(v[0], 12);
    EXPECT_EQ(v[1], 5);
    atom one;
    atom_setlong(&one, 0);
    object_attr_setvalueof(l, gensym("wiretap_info"), 1, &one);   // one number does nothing
    EXPECT_EQ(l->l_wiretapid, 12);
    EXPECT_EQ(l->l_wiretapflags, 5);
    // read-only attributes cannot be set
    EXPECT_NE(object_attr_setlong(l, gensym("outletnum"), 3), 0);
    // The setter must report the failure and also leave the value alone; a cord whose number
    // disagreed with its real port would be saved wrongly.
    EXPECT_EQ(l->l_outletnum, 0);
}

TEST(Jpatchline, LoadsHiddenColorDisabledBack)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_dictionary *d = cord_dict(id_chars(a), 0, id_chars(b), 0);
    dictionary_appendlong(d, gensym("hidden"), 1);
    atom c[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(c + i, i == 1 ? 1 : 0.5);
    dictionary_appendatoms(d, gensym("color"), 4, c);
    // The order follows from the outlet's connections, so a stored value would go stale as soon as
    // cords are added or removed. The 5 has no effect, and with one connection the key is not
    // written again.
    dictionary_appendlong(d, gensym("order"), 5);   // never read back
    t_jpatchline *l = cord_from(P.p, d);
    object_free(d);
    ASSERT_NE(l, nullptr);
    Saved s(l);
    EXPECT_EQ(s.keys(), (std::vector<std::string>{"source", "destination", "hidden", "color"}));
    EXPECT_EQ(s.numbers("color"), (std::vector<double>{0.5, 1, 0.5, 0.5}));
}

TEST(Jpatchline, FormattingCarriesOver)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 2, 0);
    ASSERT_TRUE(a && b);
    // Two inlets are used because the kernel refuses a second cord between the same two ports.
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0), *m = test_connect(P.p, a, 0, b, 1);
    ASSERT_TRUE(l && m);
    t_jrgba green = {0, 1, 0, 1};
    jpatchline_setcolor(l, &green);
    jpatchline_set_hidden(l, 1);
    object_attr_setchar(l, gensym("disabled"), 1);
    // The returned dictionary belongs to the caller. It is freed right after being applied, so the
    // second cord must have taken copies of the values.
    t_dictionary *f = jpatchline_getformatting(l);
    ASSERT_NE(f, nullptr);
    jpatchline_applyformatting(m, f);
    object_free(f);
    EXPECT_TRUE(m->l_customcolor);
    EXPECT_EQ(m->l_color.green, 1);
    EXPECT_TRUE(m->l_hidden);
    EXPECT_TRUE(m->l_disabled);
    send_int(a, 0, 1);
    // Both cords lead to b and both are disabled by now. A count of 0 therefore shows that
    // applying the formatting really cut the second connection and did not merely set its flag.
    EXPECT_EQ(tb(b)->tb_received, 0);
    // a plain cord's formatting has no colour
    t_jpatchline *n = test_connect(P.p, a, 0, box_at(P.p, 80, 1, 0), 0);
    ASSERT_NE(n, nullptr);
    f = jpatchline_getformatting(n);
    EXPECT_FALSE(dictionary_hasentry(f, gensym("patchlinecolor")));
    // The hidden state is carried even when it is off, so applying the formatting of a visible
    // cord to a hidden one can show it again. Colour is left out unless it is custom.
    EXPECT_TRUE(dictionary_hasentry(f, gensym("hidden")));
    object_free(f);
}

// ---------------------------------------------------------------------------------------------- lifecycle

TEST(Jpatchline, FreeingDisconnectsAndUnlinks)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    // Both cords ask for the same outlet and inlet. The refused one must not be counted or disturb
    // the first, so the list still holds one cord below.
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0), *m = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(m, nullptr) << "a second connection of the same ports is refused by the kernel";
    EXPECT_EQ(linecount(P.p), 1);
    object_free(l);
    EXPECT_EQ(linecount(P.p), 0);
    // Freeing has to undo both sides, the patcher's list and the kernel connection; a connection
    // left behind would make the send below reach b.
    EXPECT_EQ(outlet_get(static_cast<t_outlet *>(tb(a)->tb_outlets[0])), nullptr);
    send_int(a, 0, 1);
    EXPECT_EQ(tb(b)->tb_received, 0);
}

TEST(Jpatchline, NextLineFollowsTheCordList)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 2, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0), *m = test_connect(P.p, a, 0, b, 1);
    ASSERT_TRUE(l && m);
    // the newer cord stands first
    EXPECT_EQ(object_attr_getobj(m, gensym("nextline")), reinterpret_cast<object *>(l));
    EXPECT_EQ(object_attr_getobj(l, gensym("nextline")), nullptr);
}

TEST(Jpatchline, OrderReportedOnlyWhenItChanges)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0), *c = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b && c);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // The first update takes the remembered order from -1 to 0, the place of an outlet's sole
    // connection.
    EXPECT_EQ(jpatchline_patchlineupdate(l, 2), 0);
    EXPECT_EQ(l->l_lastorder, 0);
    ASSERT_NE(test_connect(P.p, a, 0, c, 0), nullptr);
    jpatchline_patchlineupdate(l, 2);
    // The two receivers stand at the same place, so the expected order is asked from the kernel
    // instead of being written as a fixed number.
    EXPECT_EQ(l->l_lastorder, outlet_getorder(l->l_outlet, reinterpret_cast<object *>(l->l_inlet)));
    // The destination is taken away by hand to reach the branch for a cord with an open end, and
    // put back afterwards so that the patcher is torn down with a complete cord.
    l->l_box2 = nullptr;
    EXPECT_EQ(jpatchline_patchlineupdate(l, 1), -1);
    l->l_box2 = b;
}

TEST(Jpatchline, RenumberingThatFindsNoPortChangesNothing)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 2), *b = box_at(P.p, 50, 3, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 1, b, 2);
    ASSERT_NE(l, nullptr);
    // Both numbers are made wrong on purpose. The updates must find them again from the ports the
    // cord holds, giving inlet 2 and outlet 1.
    l->l_inletnum = 0;
    l->l_outletnum = 0;
    jpatchline_updateinletnum(l, 1);
    jpatchline_updateoutletnum(l, 0);
    EXPECT_EQ(l->l_inletnum, 2);
    EXPECT_EQ(l->l_outletnum, 1);
    t_inlet *keep = l->l_inlet;
    // Without an inlet there is no number to look up. The cord has to keep the old one, 2, and
    // report the error.
    l->l_inlet = nullptr;
    PostCapture cap;
    jpatchline_updateinletnum(l, 0);
    // Restored before the checks, so the cord has its real inlet again by the time it is freed.
    l->l_inlet = keep;
    EXPECT_EQ(l->l_inletnum, 2);
    EXPECT_NE(cap.text().find("error: jpatchline_updateinletnum: inlet not found"), std::string::npos);
}

TEST(Jpatchline, DefaultPaintMethodChoosesThePainter)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->l_paintmethod, nullptr) << "an untyped outlet uses the plain painter";
    EXPECT_EQ(jpatchline_gettype(l), nullptr);
    // A multichannel signal counts as a signal too, so its row has both flags set. The unknown
    // type has no entry in the table, and both sides of the comparison below are then null.
    struct Case {
        const char *type;
        long signal, multichannel;
    } cases[] = {{"signal", 1, 0}, {"multichannelsignal", 1, 1}, {"gmr_matrix", 0, 0}, {"nosuchtype", 0, 0}};
    for (const Case &c : cases) {
        object_attr_setsym(l, gensym("defpaintmethod"), gensym(c.type));
        EXPECT_EQ(l->l_paintmethod, jpatchline_getpaintmethod(gensym(c.type))) << c.type;
        EXPECT_EQ(jpatchline_issignaltype(l), c.signal) << c.type;
        EXPECT_EQ(jpatchline_ismultichannelsignal(l), c.multichannel) << c.type;
    }
    // Setting the attribute with no value is how it is cleared: both the name and the painter
    // found through it go back to null, which means the plain painter.
    object_attr_setvalueof(l, gensym("defpaintmethod"), 0, nullptr);
    EXPECT_EQ(l->l_defpaintmethod, nullptr);
    EXPECT_EQ(l->l_paintmethod, nullptr);
    EXPECT_EQ(object_attr_getsym(l, gensym("colorattrname")), gensym("patchlinecolor"));
}

// ---------------------------------------------------------------------------------------------- types

namespace {

/* A plain object with outlets, for pass-through chains built from kernel ports alone. */
plixclass *s_portclass;

// Arguments are ignored and no ports are made. The tests append their own inlets and outlets, so
// that each chain has exactly the ports it describes.
void *portobj_new(symbol *, long, atom *)
{
    return object_alloc(s_portclass);
}

// The class is made and registered on the first call and reused afterwards. It adds no fields,
// hence the size of a bare object. The caller frees the object returned.
object *portobj()
{
    if (!s_portclass) {
        s_portclass = class_new("cordtest_ports", PLIX_METHOD(portobj_new), nullptr, (long)sizeof(object), nullptr,
                                A_GIMME, 0);
        // The plus sign turns the lambda into a plain function pointer, which PLIX_METHOD can then
        // cast. The method does nothing; it lets the object accept an int.
        class_addmethod(s_portclass, PLIX_METHOD(+[](object *, t_atom_long) {}), "int", A_LONG, 0);
        class_register(gensym("nobox"), s_portclass);
    }
    return static_cast<object *>(object_new_typed(gensym("nobox"), gensym("cordtest_ports"), 0, nullptr));
}

} // namespace

TEST(Jpatchline, PaintMethodTableKeepsEntriesInPlace)
{
    for (const char *t : {"signal", "gmr_matrix", "gmr_gl_texture", "multichannelsignal"}) {
        t_jpatchline_paintmethod *e = jpatchline_getpaintmethod(gensym(t));
        ASSERT_NE(e, nullptr) << t;
        EXPECT_EQ(e->pm_a, 3.0);
        EXPECT_EQ(e->pm_b, 3.0);
        EXPECT_EQ(e->pm_type, gensym(t));
    }
    // This name must stay unregistered in the whole test program, since the table is shared and
    // this check expects no entry.
    EXPECT_EQ(jpatchline_getpaintmethod(gensym("cordtest_none")), nullptr);
    symbol *t = gensym("cordtest_type");
    ASSERT_EQ(jpatchline_addpaintmethod(t, nullptr, 1, 2), 0);
    t_jpatchline_paintmethod *e = jpatchline_getpaintmethod(t);
    ASSERT_NE(e, nullptr);
    // Adding a type that is already there must overwrite its entry where it stands. Cords keep a
    // pointer to the entry in l_paintmethod, so an entry that moved would leave them pointing at
    // the old place.
    ASSERT_EQ(jpatchline_addpaintmethod(t, jpatchline_paint_signal, 4, 5), 0);
    EXPECT_EQ(jpatchline_getpaintmethod(t), e) << "a cord pointing at the entry keeps a valid entry";
    EXPECT_EQ(e->pm_fn, jpatchline_paint_signal);
    EXPECT_EQ(e->pm_a, 4);
    // A null type is refused with a nonzero result, as there would be no name to find the entry
    // by.
    EXPECT_NE(jpatchline_addpaintmethod(nullptr, nullptr, 0, 0), 0);
}

TEST(Jpatchline, CurvedPreferenceFlag)
{
    // This expects the flag still to be on, so a test that changes this shared setting has to put
    // it back, as the last lines here and CurvedPreferenceOnTheApplicationObject do.
    EXPECT_EQ(jpatchline_getcurved(), 1);
    atom v;
    atom_setlong(&v, 0);
    jpatchline_pref_setcurved(nullptr, nullptr, 1, &v);
    EXPECT_EQ(jpatchline_getcurved(), 0);
    long ac = 0;
    atom *av = nullptr;
    // The getter allocates the array it returns, and the caller frees it.
    ASSERT_EQ(jpatchline_pref_getcurved(nullptr, nullptr, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 0);
    sysmem_freeptr(av);
    jpatchline_pref_setcurved(nullptr, nullptr, 0, nullptr);   // no value: unchanged
    EXPECT_EQ(jpatchline_getcurved(), 0);
    // Any nonzero number is stored as 1, so 5 reads back as 1. This also leaves the flag on for
    // the tests that follow.
    jpatchline_setcurved(5);
    EXPECT_EQ(jpatchline_getcurved(), 1);
}

TEST(Jpatchline, TypeThroughPassThroughLinks)
{
    // inner outlets (typed) feed an inlet whose receiver is the outer outlet, as an outlet box inside a
    // subpatcher feeds its box's outlet
    object *outer = portobj(), *inner1 = portobj(), *inner2 = portobj(), *owner = portobj();
    ASSERT_TRUE(outer && inner1 && inner2 && owner);
    t_outlet *ox = outlet_append(outer, nullptr, nullptr);
    // This untyped outlet is there to take index 0. The typed one after it then has index 1, the
    // number expected in ord below.
    outlet_append(inner1, nullptr, nullptr);
    t_outlet *sig = outlet_append(inner1, nullptr, gensym("signal"));
    t_outlet *mat = outlet_append(inner2, nullptr, gensym("gmr_matrix"));
    // The inlet's receiver is an outlet, not an ordinary object. That is what lets the type search
    // step from the outer outlet back to whatever feeds this inlet.
    t_inlet *link = inlet_append(owner, reinterpret_cast<object *>(ox), nullptr, nullptr);
    ASSERT_TRUE(ox && sig && mat && link);
    inlet_chain(link);
    ASSERT_EQ(outlet_add(sig, reinterpret_cast<object *>(link)), 0);
    object *o = nullptr;
    long ord = -1;
    // The outer outlet has no type of its own. The search goes through the link to its source and
    // returns that source's type, owner and index: "signal", inner1 and 1.
    EXPECT_EQ(outlet_gets2(ox, &o, &ord), gensym("signal"));
    EXPECT_EQ(o, inner1);
    EXPECT_EQ(ord, 1);
    ASSERT_EQ(outlet_add(mat, reinterpret_cast<object *>(link)), 0);
    // the newest connection stands first in the inlet's list
    symbol *t = nullptr;
    EXPECT_EQ(outlet_gets2_nth(ox, 0, &o, &t, &ord, 0), mat);
    EXPECT_EQ(t, gensym("gmr_matrix"));
    EXPECT_EQ(outlet_gets2_nth(ox, 1, &o, &t, &ord, 0), sig);
    EXPECT_EQ(t, gensym("signal"));
    EXPECT_EQ(o, inner1);
    t = gensym("unchanged");
    // Two sources exist, so n = 2 is past the end. The result is null and the type variable keeps
    // its old value, so callers must test the result before using it.
    EXPECT_EQ(outlet_gets2_nth(ox, 2, &o, &t, &ord, 0), nullptr);
    EXPECT_EQ(t, gensym("unchanged"));
    // an outlet without a link answers itself only for n 0 or with the flag
    EXPECT_EQ(outlet_gets2_nth(sig, 0, nullptr, &t, nullptr, 0), sig);
    EXPECT_EQ(outlet_gets2_nth(sig, 1, nullptr, nullptr, nullptr, 0), nullptr);
    // The last argument makes an outlet without a link answer for any n. With 0 it answers for n =
    // 0 and returns null for n = 1.
    EXPECT_EQ(outlet_gets2_nth(sig, 1, nullptr, nullptr, nullptr, 1), sig);
    EXPECT_EQ(outlet_gets2(nullptr, nullptr, nullptr), nullptr);
    // a link whose inlet has no source leads nowhere
    outlet_rm(sig, reinterpret_cast<object *>(link));
    outlet_rm(mat, reinterpret_cast<object *>(link));
    // The link itself is still there, but nothing feeds it any more. The answer is null, not the
    // outer outlet.
    EXPECT_EQ(outlet_gets2(ox, &o, &ord), nullptr);
    for (object *x : {outer, inner1, inner2, owner})
        object_free(x);
}

TEST(Jpatchline, CurvedPreferenceOnTheApplicationObject)
{
    // Start-up made the application object before the patcher classes, so the preference is defined on it.
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    plixclass *c = object_class(app);
    // Reads one of the descriptive entries attached to the attribute, such as its label, and
    // returns it as text. The text stays empty if the lookup fails, so the comparison fails with a
    // readable message.
    auto attrattr = [&](const char *name) {
        long ac = 0;
        atom *av = nullptr;
        std::string out;
        if (class_attr_attr_getvalueof(c, gensym("patchline_curved"), gensym(name), &ac, &av) == 0 && ac > 0)
            out = atom_getsym(av)->s_name;
        sysmem_freeptr(av);
        return out;
    };
    EXPECT_EQ(attrattr("label"), "Curved Patch Cords");
    EXPECT_EQ(attrattr("style"), "onoff");
    EXPECT_EQ(attrattr("category"), "Patching");
    // The flag is shared by the whole program, so its value is kept and put back at the end.
    long was = jpatchline_getcurved();
    object_attr_setlong(app, gensym("patchline_curved"), 0);
    // Setting the attribute on the application object and reading the flag through the cord's
    // function shows that both use the same value.
    EXPECT_EQ(jpatchline_getcurved(), 0);
    EXPECT_EQ(object_attr_getlong(app, gensym("patchline_curved")), 0);
    object_attr_setlong(app, gensym("patchline_curved"), 1);
    EXPECT_EQ(jpatchline_getcurved(), 1);
    jpatchline_setcurved(was);
}

namespace {

/* The cord notices the test's view heard. */
std::vector<std::string> g_cord_notices;

} // namespace

TEST(Jpatchline, NoticesToViews)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    object *view = cordnotice_view_new(&g_cord_notices);
    jpatcher_linkview(P.p, view);
    // Cleared after linking, so notices caused by linking the view or making the boxes do not
    // count.
    g_cord_notices.clear();
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // The cord is connected before it is announced as a new object, so a view that hears
    // "newobject" finds a finished cord.
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"linechanged", "lineconnected", "newobject"}));
    g_cord_notices.clear();
    jpatchline_set_hidden(l, 1);
    object_attr_setchar(l, gensym("editactive"), 1);
    object_attr_setchar(l, gensym("editactive"), 1);   // unchanged: no notice
    t_jrgba c = {0.1, 0.2, 0.3, 1};
    jpatchline_setcolor(l, &c);
    // Four calls give three notices: hiding gives "hidden", switching editactive on gives "color",
    // the repeated switch gives none, and the new colour gives the second "color".
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"hidden", "color", "color"}));
    g_cord_notices.clear();
    // Box b has one inlet, so index 3 fails. Had the announcement come before the check, views
    // would have heard of a cord that never existed.
    EXPECT_EQ(test_connect(P.p, a, 0, b, 3), nullptr);
    EXPECT_TRUE(g_cord_notices.empty()) << "a refused cord is never announced";
    object_free(l);
    // The order is the reverse of creation in spirit: the cord is first disconnected, then leaves
    // the list, and "free" comes last, while views may still hold on to it.
    EXPECT_EQ(g_cord_notices, (std::vector<std::string>{"linedisconnected", "linechanged", "free"}));
    // The view is unlinked before it is freed, so the patcher has no dead view to notify when it
    // goes away.
    jpatcher_unlinkview(P.p, view);
    object_free(view);
}

TEST(Jpatchline, TypeOfACordFollowsItsSources)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    t_jbox *a = box_at(P.p, 50, 1, 1), *b = box_at(P.p, 50, 1, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *l = test_connect(P.p, a, 0, b, 0);
    ASSERT_NE(l, nullptr);
    // the cord looked at as if its outlet were a subpatcher box's outlet fed by two typed sources
    object *outer = portobj(), *inner = portobj(), *owner = portobj();
    t_outlet *ox = outlet_append(outer, nullptr, nullptr);
    t_outlet *sig = outlet_append(inner, nullptr, gensym("signal"));
    t_outlet *mc = outlet_append(inner, nullptr, gensym("multichannelsignal"));
    t_inlet *link = inlet_append(owner, reinterpret_cast<object *>(ox), nullptr, nullptr);
    inlet_chain(link);
    ASSERT_EQ(outlet_add(sig, reinterpret_cast<object *>(link)), 0);
    ASSERT_EQ(outlet_add(mc, reinterpret_cast<object *>(link)), 0);
    // The cord's real ports are set aside here, because the test points its fields at ports that
    // do not belong to its boxes.
    t_outlet *keepout = l->l_outlet;
    t_inlet *keepin = l->l_inlet;
    l->l_outlet = ox;
    // The newest source stands first in the link's list, so the multichannel outlet, connected
    // last, gives the cord its type.
    EXPECT_EQ(jpatchline_gettype(l), gensym("multichannelsignal"));
    // gettype names one type, but istype looks through all the sources. The cord is therefore also
    // a "signal", by way of the older connection, and not a "gmr_matrix", which none of them has.
    EXPECT_EQ(jpatchline_istype(l, gensym("signal")), 1);
    EXPECT_EQ(jpatchline_istype(l, gensym("multichannelsignal")), 1);
    EXPECT_EQ(jpatchline_istype(l, gensym("gmr_matrix")), 0);
    // The painter is not looked up again when the port fields are changed by hand, so it is
    // recomputed here, and again after each later change.
    jpatchline_initpaintmethod(l);
    EXPECT_EQ(jpatchline_ismultichannelsignal(l), 1);
    // without an outlet the inlet's declared type counts
    t_inlet *typed = inlet_append(owner, owner, gensym("gmr_matrix"), nullptr);
    // With no outlet to ask, the type the inlet declares is the only source of information, and
    // the painter has to follow it.
    l->l_outlet = nullptr;
    l->l_inlet = typed;
    EXPECT_EQ(jpatchline_gettype(l), gensym("gmr_matrix"));
    EXPECT_EQ(jpatchline_istype(l, gensym("gmr_matrix")), 1);
    EXPECT_EQ(jpatchline_istype(l, gensym("signal")), 0);
    jpatchline_initpaintmethod(l);
    EXPECT_EQ(l->l_paintmethod, jpatchline_getpaintmethod(gensym("gmr_matrix")));
    EXPECT_EQ(jpatchline_issignaltype(l), 0);
    // The real ports go back before anything is freed. Otherwise the cord would be left holding an
    // inlet of owner, which is freed below, and would be disconnected through the wrong ports.
    l->l_outlet = keepout;
    l->l_inlet = keepin;
    jpatchline_initpaintmethod(l);
    outlet_rm(sig, reinterpret_cast<object *>(link));
    outlet_rm(mc, reinterpret_cast<object *>(link));
    for (object *x : {outer, inner, owner})
        object_free(x);
}

} // namespace jpatchline_test
