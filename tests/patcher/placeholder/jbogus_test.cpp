// Placeholder boxes: a box for a class that failed to load keeps its whole dictionary and writes it back
// unchanged (key order and nested values), writes what was edited since, gives a replaced id back as it is now,
// and grows the inlets and outlets that cords name; the object-box placeholder does the same for its box.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "console/postrow.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/jbox_io.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

namespace jbogus_test {

namespace {

// Reads a whole fixture file into a string. A file that can't be opened gives an empty string, not
// an error, so the caller has to check for that before parsing.
std::string jbogus_fixture(const char *name)
{
    std::string dir = PLIX_TEST_FIXTURES;   // tests/fixtures: this suite keeps its own beside its tests
    // Drops the last path component and adds this suite's folder: "x/tests/fixtures" becomes
    // "x/tests/patcher/placeholder/fixtures/". With a slash at the end of the macro only that
    // slash would go, and the path would be wrong.
    dir = dir.substr(0, dir.rfind('/')) + "/patcher/placeholder/fixtures/";
    std::ifstream in(dir + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/* As the patcher makes a placeholder: a copy of the box dictionary with "#P" and "realclass" added. */
t_juibogus *placeholder_new(t_jpatcher *p, t_dictionary *d, const char *realclass)
{
    // The extra keys go into a clone, so tests can still compare a save with the dictionary they
    // passed in.
    t_dictionary *copy = dictionary_clone(d);
    // The patcher is entered by reference: the copy is freed below, while the patcher has to live
    // until TearDown.
    dictionary_appendobject_flags(copy, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    dictionary_appendsym(copy, gensym("realclass"), gensym(realclass));
    atom a;
    atom_setobj(&a, (object *)copy);
    // The dictionary travels as the single atom argument, with the patcher inside it under "#P"
    // and not as an argument of its own.
    auto *x = (t_juibogus *)object_new_typed(gensym("box"), gensym("juibogus"), 1, &a);
    // The copy is gone before any test saves the box, so whatever the box writes back later must
    // come from what it holds itself.
    object_free(copy);
    // Creation may fail. The mark is then skipped and null goes back to the test, which asserts on
    // it.
    if (x)
        x->j_box.b_bogus = 1;
    return x;
}

// Asks the box to write itself into a new dictionary and returns that as JSON. Tests compare the
// text, so a key that moved counts as a difference just like a changed value.
std::string saved_json(t_juibogus *x)
{
    t_dictionary *out = dictionary_new();
    object_method(x, gensym("appendtodictionary"), out);
    std::string s = json_of(out);
    object_free(out);
    return s;
}

// Gives each test a patcher of its own. TearDown runs after the test body, so boxes a test frees
// itself are gone before their patcher.
struct Placeholder : ::testing::Test {
    t_jpatcher *p = nullptr;
    void SetUp() override { p = test_patcher_new(); }
    void TearDown() override { object_free(p); }
};

} // namespace

// Every key comes back as read, in the order read, but "arguments": the box's arguments belong to the
// patcher that makes it, never to what the box writes.
TEST_F(Placeholder, AnUnusualBoxDictionaryIsWrittenBackUnchangedButItsArguments)
{
    std::string text = jbogus_fixture("unusual_box.json");
    ASSERT_FALSE(text.empty());
    t_dictionary *d = dictionary_fromjson(text.c_str());
    ASSERT_NE(d, nullptr);
    // Without this key in the fixture, the deletion below would have nothing to remove and the
    // test would not show that the box leaves it out.
    ASSERT_TRUE(dictionary_hasentry(d, gensym("arguments")));
    std::string before = json_of(d);
    // The expected text is the input less one key, so all other keys must keep their order and
    // values.
    t_dictionary *expect = dictionary_clone(d);
    ASSERT_EQ(dictionary_deleteentry(expect, gensym("arguments")), PLIX_ERR_NONE);
    std::string wanted = json_of(expect);
    object_free(expect);
    t_juibogus *x = placeholder_new(p, d, "fancydial");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(saved_json(x), wanted);
    // The second save would differ if the first one used up or changed what the box keeps.
    EXPECT_EQ(saved_json(x), wanted) << "saving twice gives the same";
    EXPECT_EQ(json_of(d), before) << "the caller's dictionary is untouched";
    object_free(x);
    object_free(d);
}

TEST_F(Placeholder, EditsSinceTheBoxWasMadeAreWrittenInTheirPlace)
{
    t_dictionary *d = dictionary_fromjson(
        R"({"plixclass":"gone","patching_rect":[10,20,30,40],"gone_value":[1,2],"gone_name":"x"})");
    t_juibogus *x = placeholder_new(p, d, "gone");
    ASSERT_NE(x, nullptr);
    // Only the position changes, from 10,20 to 50,60; the size stays 30 by 40.
    t_rect r = {50, 60, 30, 40};
    jbox_set_patching_rect(&x->j_box, &r);
    atom v[3];
    atom_setlong(v, 7);
    atom_setlong(v + 1, 8);
    atom_setsym(v + 2, gensym("nine"));
    // The value grows from two numbers to three atoms of mixed type, so neither its length nor its
    // types are tied to what was read.
    object_attr_setvalueof(x, gensym("gone_value"), 3, v);
    // The expected text is parsed and written again by json_of, so both sides get the same number
    // format and spacing. The untouched "gone_name" must still stand last.
    t_dictionary *expect = dictionary_fromjson(
        R"({"plixclass":"gone","patching_rect":[50.0,60.0,30.0,40.0],"gone_value":[7,8,"nine"],"gone_name":"x"})");
    EXPECT_EQ(saved_json(x), json_of(expect));
    object_free(expect);
    object_free(x);
    object_free(d);
}

TEST_F(Placeholder, EveryKeyButArgumentsBecomesASavedPlaceholderAttribute)
{
    // The keys cover a plain number, a nested dictionary, the excluded "arguments", and "hidden",
    // which the box header already has as an attribute.
    t_dictionary *d =
        dictionary_fromjson(R"({"plixclass":"gone","arguments":[1],"gone_a":1,"gone_b":{"k":2},"hidden":1})");
    t_juibogus *x = placeholder_new(p, d, "gone");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->j_realclass, gensym("gone"));
    EXPECT_EQ(object_attr_getsym(x, gensym("realclass")), gensym("gone"));
    for (const char *k : {"gone_a", "gone_b"}) {
        // "bogus" and "save" are attributes of the attribute itself: the first tells a made-up
        // attribute from a real one, the second marks it for saving.
        EXPECT_EQ(object_attr_attr_getlong(x, gensym(k), gensym("bogus")), 1) << k;
        EXPECT_EQ(object_attr_attr_getlong(x, gensym(k), gensym("save")), 1) << k;
    }
    EXPECT_EQ(object_attr_get(x, gensym("arguments")), nullptr);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("hidden"), gensym("bogus")), 0) << "the header's own attribute";
    EXPECT_EQ(object_attr_getlong(x, gensym("gone_a")), 1);
    // The 1 read for "hidden" reached the header's field, so a known key acts on the box as usual.
    EXPECT_EQ(x->j_box.b_hidden, 1);
    object_free(x);
    object_free(d);
}

TEST_F(Placeholder, AnIdThePatcherHadToReplaceIsSavedAsItIsNow)
{
    t_dictionary *d = dictionary_fromjson(R"({"id":"obj-1","plixclass":"gone","gone_a":1})");
    // Both boxes are made from the same dictionary in one patcher, so they ask for the same id.
    // The first keeps "obj-1" and the second has to get another.
    t_juibogus *a = placeholder_new(p, d, "gone");
    t_juibogus *b = placeholder_new(p, d, "gone");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // If the id had not been replaced, the checks on the second box below would have nothing to
    // show.
    ASSERT_NE(b->j_box.b_id, gensym("obj-1"));
    std::string expect_a = json_of(d);
    EXPECT_EQ(saved_json(a), expect_a);
    std::string sb = saved_json(b);
    EXPECT_NE(sb.find(b->j_box.b_id->s_name), std::string::npos) << sb;
    // The quotes are part of the search, so a new id such as "obj-12" is not taken for the old
    // one.
    EXPECT_EQ(sb.find("\"obj-1\""), std::string::npos) << sb;
    EXPECT_LT(sb.find("\"id\""), sb.find("\"plixclass\"")) << "the key keeps its place: " << sb;
    object_free(b);
    object_free(a);
    object_free(d);
}

// A name written as a list is kept as read: the box takes its first item, which is not a replacement.
TEST_F(Placeholder, ANameReadAsAListIsWrittenBackAsRead)
{
    // Lists of one item, two items, a number and no items at all, then a list as the id. Each must
    // come back as a list, not as the single name the box took from it.
    const char *cases[] = {
        R"({"plixclass":"gone","varname":["#1"]})",
        R"({"plixclass":"gone","varname":["knob","extra"]})",
        R"({"plixclass":"gone","varname":[7]})",
        R"({"plixclass":"gone","varname":[]})",
        R"({"plixclass":"gone","id":["obj-77"]})",
    };
    for (const char *c : cases) {
        t_dictionary *d = dictionary_fromjson(c);
        ASSERT_NE(d, nullptr) << c;
        t_juibogus *x = placeholder_new(p, d, "gone");
        ASSERT_NE(x, nullptr) << c;
        EXPECT_EQ(saved_json(x), json_of(d)) << c;
        object_free(x);
        object_free(d);
    }
}

TEST_F(Placeholder, WithoutADictionaryThereIsNoBox)
{
    // The constructor is called directly. With a count of 0 it must answer null without reading
    // the null argument pointer.
    EXPECT_EQ(juibogus_new(gensym("juibogus"), 0, nullptr), nullptr);
    atom a;
    // An argument that is there but holds a number instead of an object is refused too.
    atom_setlong(&a, 3);
    EXPECT_EQ(juibogus_new(gensym("juibogus"), 1, &a), nullptr);
}

TEST_F(Placeholder, MessagesAreSwallowedAndNamesAreTheMissingClass)
{
    t_dictionary *d = dictionary_fromjson(R"({"plixclass":"gone"})");
    t_juibogus *x = placeholder_new(p, d, "gone");
    ASSERT_NE(x, nullptr);
    // Capture starts once the box exists, so the text holds only what the three messages below
    // post.
    PostCapture cap;
    object_method(x, gensym("bang"));
    // Untyped sends pass their argument in a pointer-sized slot, hence the cast of 5.
    object_method(x, gensym("int"), (void *)5);
    object_method_typed(x, gensym("whatever"), 0, nullptr, nullptr);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(juibogus_postname(&x->j_box), gensym("gone"));
    EXPECT_EQ(postrow_refname((object *)x), gensym("gone")) << "the console's name for the box's lines";
    char help[256];
    juibogus_helpname(&x->j_box, help);
    EXPECT_STREQ(help, "gone");
    object_free(x);
    object_free(d);
}

TEST_F(Placeholder, CordsToPortsBeyondTheCountStillConnect)
{
    t_dictionary *d = dictionary_fromjson(R"({"plixclass":"gone","numinlets":4,"numoutlets":3})");
    t_juibogus *x = placeholder_new(p, d, "gone");
    ASSERT_NE(x, nullptr);
    t_testbox *src = testbox_new(p, 0, 0, 1, 1);
    t_testbox *dst = testbox_new(p, 0, 100, 1, 1);
    // The "numinlets" 4 and "numoutlets" 3 in the dictionary make no ports: the box starts with
    // one inlet and no outlets, and cords add the rest.
    EXPECT_EQ(jbox_numinlets(&x->j_box), 1);
    EXPECT_EQ(jbox_numoutlets(&x->j_box), 0);
    // Port numbers count from 0, so a cord into inlet 3 needs four inlets, and the one from outlet
    // 2 below needs three outlets.
    t_jpatchline *in = test_connect(p, &src->tb_box, 0, &x->j_box, 3);
    t_jpatchline *out = test_connect(p, &x->j_box, 2, &dst->tb_box, 0);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(in->l_connected);
    EXPECT_TRUE(out->l_connected);
    EXPECT_EQ(jbox_numinlets(&x->j_box), 4);
    EXPECT_EQ(jbox_numoutlets(&x->j_box), 3);
    // The cord must hold the inlet that was just made, not merely its number.
    EXPECT_EQ(in->l_inlet, jbox_getinlet(&x->j_box, 3));
    PostCapture cap;
    object_method(src, gensym("int"), (void *)1);   // reaches the placeholder's inlet 3, which drops it
    EXPECT_EQ(cap.text(), "");
    {
        PostCapture refused;
        EXPECT_EQ(test_connect(p, &src->tb_box, 0, &x->j_box, JBOGUS_MAXPORTS), nullptr)
            << "a damaged file cannot make the box grow without bound";
        EXPECT_NE(refused.text().find("error: placeholder: no inlet 1025"), std::string::npos);
    }
    // The refused cord added no inlets on its way to failing: the count is still 4.
    EXPECT_EQ(jbox_numinlets(&x->j_box), 4);
    object_free(in);   // cords before their boxes, as the patcher removes them
    object_free(out);
    object_free(x);
    object_free(d);
}

TEST_F(Placeholder, AnObjectPlaceholderGetsInletsAppendedUntilTheOneAskedFor)
{
    t_testbox *tb = testbox_new(p, 0, 0, 1, 0);
    ASSERT_NE(tb, nullptr);
    t_jbox *b = &tb->tb_box;
    // Made alone, without a box. The call to jbox_setinlet below puts it in the test box as its
    // first-inlet object.
    object *o = jbogus_new();
    ASSERT_NE(o, nullptr);
    jbox_setinlet(b, o);
    EXPECT_EQ(jbox_numinlets(b), 0) << "no first inlet of its own";
    // Asking for inlet 3 of a box with none makes inlets 0 to 3, so the count goes from 0 to 4.
    void *in3 = jbogus_makeinlet(b, 3);
    ASSERT_NE(in3, nullptr);
    EXPECT_EQ(jbox_numinlets(b), 4);
    EXPECT_EQ(in3, jbox_getinlet(b, 3));
    EXPECT_EQ(jbogus_makeinlet(b, 1), jbox_getinlet(b, 1)) << "an existing inlet is answered, nothing is added";
    EXPECT_EQ(jbox_numinlets(b), 4);
    t_outlet *out0 = jbogus_makeoutlet(b, 0);
    ASSERT_NE(out0, nullptr);
    // The outlet belongs to the placeholder object, not to the box around it.
    EXPECT_EQ(out0->o_owner, o);
    EXPECT_EQ(jbox_numoutlets(b), 1);
    // A negative index and a null box both give null.
    EXPECT_EQ(jbogus_makeinlet(b, -1), nullptr);
    EXPECT_EQ(jbogus_makeoutlet(nullptr, 0), nullptr);
    char help[256];
    jbogus_helpname(o, help);
    EXPECT_STREQ(help, "jbogus") << "a box without text";
    jbox_setinlet(b, (object *)b);   // the test box takes itself back before either is freed
    object_free(o);
    object_free(tb);
}

TEST_F(Placeholder, AThousandInletsAskedForAtOnceAreEachPlacedAlongTheTop)
{
    // A damaged file's cord into inlet 1000 makes them all: each one's stored x follows its placement.
    t_testbox *tb = testbox_new(p, 0, 0, 1, 0);
    ASSERT_NE(tb, nullptr);
    t_jbox *b = &tb->tb_box;
    b->b_patching_rect.width = 800;
    object *o = jbogus_new();
    ASSERT_NE(o, nullptr);
    jbox_setinlet(b, o);
    // The highest index asked for is n - 1, two below JBOGUS_MAXPORTS, so the request stays inside
    // the limit.
    const long n = JBOGUS_MAXPORTS - 1;
    void *last = jbogus_makeinlet(b, n - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, jbox_getinlet(b, n - 1));
    ASSERT_EQ(jbox_numinlets(b), n);
    std::vector<t_rect> zones((size_t)n);
    // One call fills the zones of all inlets and returns how many it filled.
    ASSERT_EQ(jbox_ioplacements(b, 0, zones.data(), n), n);
    long i = 0;
    // Walks the inlets by their own links while i counts along, so a wrong order shows up as a
    // wrong x. The stored x is a short with the fraction dropped, so the zone's x is cut the same
    // way first.
    for (auto *in = static_cast<t_inlet *>(jbox_getinlet(b, 0)); in; in = in->i_next, i++)
        ASSERT_EQ(in->i_xpos, (short)std::trunc(zones[(size_t)i].x)) << "inlet " << i;
    // The chain holds exactly as many inlets as the box reports.
    EXPECT_EQ(i, n);
    ASSERT_NE(jbogus_makeoutlet(b, 2), nullptr);
    EXPECT_EQ(jbox_numoutlets(b), 3) << "outlets are made up to the one asked for, no more";
    jbox_setinlet(b, (object *)b);
    object_free(o);
    object_free(tb);
}

namespace {

// Declared ahead for the test below; the definition follows with the small box class it needs.
t_jbox *textbox_make(t_jpatcher *p, const char *text);

} // namespace

TEST_F(Placeholder, AnObjectPlaceholdersHelpNameIsTheFirstWordOfItsBoxText)
{
    object *o = jbogus_new();
    // Leading spaces are skipped and the word ends at the next space. The 300 letters are cut to
    // 255, which leaves one byte of the 256 for the closing zero. Empty text falls back to
    // "jbogus".
    struct Case {
        std::string text, help;
    } cases[] = {
        {"metro 100", "metro"},
        {"  lead spaces", "lead"},
        {std::string(300, 'w') + " x", std::string(255, 'w')},
        {"", "jbogus"},
    };
    for (const Case &c : cases) {
        t_jbox *b = textbox_make(p, c.text.c_str());
        ASSERT_NE(b, nullptr);
        // The object reaches its box through the "#B" entry, so swapping that entry lets one
        // object serve all cases.
        object_obex_store(o, gensym("#B"), (object *)b);
        char help[256];
        jbogus_helpname(o, help);
        EXPECT_EQ(std::string(help), c.help) << c.text;
        // Cleared before the box is freed, so the object is not left pointing at freed memory.
        object_obex_store(o, gensym("#B"), nullptr);
        object_free(b);
    }
    object_free(o);
}

namespace {

// Set by the first textbox_make and kept for the rest of the run, so the class is registered once.
plixclass *s_textbox;

void *textbox_new_imp(symbol *, long argc, atom *argv)
{
    auto *b = (t_jbox *)object_alloc(s_textbox);
    // A non-zero result from jbox_new means failure; the allocated box is then freed here. When
    // the allocation itself failed there is nothing to free.
    if (!b || jbox_new(b, JBOX_TEXTFIELD | JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        if (b)
            object_free(b);
        return nullptr;
    }
    // The box is its own first-inlet object, and this is set before jbox_ready is called.
    b->b_firstin = (object *)b;
    jbox_ready(b);
    return b;
}

void textbox_free_imp(t_jbox *b) { jbox_free(b); }

t_jbox *textbox_make(t_jpatcher *p, const char *text)
{
    if (!s_textbox) {
        s_textbox = class_new("placeholdertextbox", PLIX_METHOD(textbox_new_imp), PLIX_METHOD(textbox_free_imp),
                              (long)sizeof(t_jbox), nullptr, A_GIMME, 0);
        jbox_initclass(s_textbox, JBOX_TEXTFIELD);
        // Registered under "box", the same name space object_new_typed is given below.
        class_register(gensym("box"), s_textbox);
    }
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("text"), text);
    // This class takes the patcher and the dictionary as two arguments, unlike the placeholder,
    // which finds its patcher inside the dictionary.
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("placeholdertextbox"), 2, av);
    object_free(d);
    return b;
}

} // namespace

} // namespace jbogus_test
