// The box text field: text replacement and growth, the measurement (leading and trailing line breaks, the
// wrap limit, the cache and what invalidates it), the text for a view, painting the placeholder, and saving.
// The owner is a small fake box with no patcher unless a test gives it one; text is measured in DejaVu Sans.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/fonts/jfont.h"
#include "graphics/surface/jsurface.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/textfield/textfield.h"
#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/stylegeneration.h"
#include "console/postrow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace textfield_tests {
namespace {

/* The fake owner: a box header (no patcher), then the count of "textchanged" it heard. */
struct t_fakebox {
    // The box header comes first so that one address serves as t_fakebox, t_jbox and object. The
    // tests rely on this when they cast the owner to an object for the field's methods, or pass
    // the same pointer as a view.
    t_jbox b;
    long textchanged;
    // These three are read through the attributes that fakebox_new registers, but the tests write
    // them straight into the struct. Such a write tells the field nothing, so a test that has
    // already measured or painted must also call style_generation_advance.
    symbol *fontname;
    double fontsize;
    long fontface;
    // TearDown frees this when it is set, so a test that frees it earlier must put the pointer
    // back to null or it would be freed twice.
    object *frozen;    /* "frozen_text": a string object, or none */
};

// Made by the first fakebox_new and kept for the whole run, so the class is registered once
// however many boxes the tests make.
plixclass *s_fake = nullptr;

void *fake_textchanged(t_fakebox *x)
{
    x->textchanged++;
    return nullptr;
}

// Only the font name and size are filled in here. The counter, the face and the frozen text are
// expected to come out of object_alloc as zero: the tests count from 0, and TearDown tests the
// frozen pointer. The caller frees the box, after any field made on it.
t_fakebox *fakebox_new()
{
    if (!s_fake) {
        s_fake = class_new("tf_fakebox", nullptr, nullptr, (long)sizeof(t_fakebox), nullptr, 0, 0);
        class_addmethod(s_fake, PLIX_METHOD(fake_textchanged), "textchanged", A_CANT, 0);
        // The attributes point at offsets inside t_fakebox, so code that asks the owner for its
        // font by attribute name finds the struct members. Without them jbox_createfont would have
        // no font of this box to read.
        class_addattr(s_fake, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr,
                                              (long)offsetof(t_fakebox, fontname)));
        class_addattr(s_fake, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr,
                                              (long)offsetof(t_fakebox, fontsize)));
        class_addattr(s_fake, attr_offset_new("fontface", gensym("long"), 0, nullptr, nullptr,
                                              (long)offsetof(t_fakebox, fontface)));
        class_addattr(s_fake, attr_offset_new("frozen_text", gensym("object"), 0, nullptr, nullptr,
                                              (long)offsetof(t_fakebox, frozen)));
        class_register(gensym("nobox"), s_fake);
    }
    t_fakebox *x = (t_fakebox *)object_alloc(s_fake);
    x->fontname = gensym("DejaVu Sans");
    x->fontsize = 12;
    return x;
}

// The field takes its owner as its first argument, wrapped in an object atom. The result can be
// null, which callers check, and it is freed before the owner it was given.
object *field_new(t_fakebox *owner)
{
    atom a;
    atom_setobj(&a, owner);
    return (object *)object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a);
}

// object_method returns a pointer; going through t_ptr_int brings back small integer results such
// as the -1 of a refusal. The null default lets a test call a method with its argument missing.
long call_long(object *tf, const char *m, const void *arg = nullptr)
{
    return (long)(t_ptr_int)object_method(tf, gensym(m), arg);
}

// width and height carry the box size into the call and the measured size out of it. onewidth and
// oneheight are the least size: for an empty text, one em plus the margins.
struct Layout {
    double width, height, onewidth, oneheight;
    long lines;
};

// The call writes its results through the pointers, so their order and types must match the method
// exactly; nothing checks them at compile time. A width of 0 asks for the smallest layout, which
// the tests use to get the one-em size.
Layout measure(object *tf, double width, double height = 0, long blanks = 1)
{
    Layout l = {width, height, 0, 0, 0};
    object_method(tf, gensym("getlayoutinfo"), blanks, &l.width, &l.height, &l.lines, &l.onewidth, &l.oneheight);
    return l;
}

// The font here must stay the same as the default that fakebox_new gives, DejaVu Sans at 12, or
// the heights expected for edge line breaks would be in another font's lines.
double lineheight()
{
    t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
    t_jfont_extents e;
    jfont_extents(f, &e);
    jfont_destroy(f);
    return e.height;
}

class TextField : public ::testing::Test {
protected:
    // The setup call comes before the field is made so that the "textfield" made is the one under
    // test. The GUI initialiser is a fixture member, so it is already alive here and outlasts
    // TearDown.
    void SetUp() override
    {
        textfield_setup();
        owner = fakebox_new();
        tf = field_new(owner);
        ASSERT_NE(tf, nullptr);
    }
    void TearDown() override
    {
        // The field goes before the owner because it was made with a pointer to it. The table of
        // view calls is global, so it is put back as well; otherwise a fake set by one test would
        // answer in the next.
        object_free(tf);
        if (owner->frozen)
            object_free(owner->frozen);
        object_free(owner);
        g_textfield_viewcalls = g_textfield_viewcalls_defaults;
    }
    std::string text() { return (const char *)object_method(tf, gensym("getptr")); }
    // Asking for the capacity also hands out the buffer, which drops the field's cached measure,
    // so this is no neutral query in a test about caching. A result of -1 means the call wrote
    // nothing.
    long capacity()
    {
        char *t = nullptr;
        long cap = -1;
        object_method(tf, gensym("gettextptr"), &t, &cap);
        return cap;
    }
    juce::ScopedJuceInitialiser_GUI gui; // measuring reads the library's fonts and desktop
    t_fakebox *owner = nullptr;
    object *tf = nullptr;
};

// Two refusals: an argument that is a number instead of an object, and no argument at all. Both
// must give null rather than a field without an owner.
TEST_F(TextField, IsMadeOnlyWithAnOwner)
{
    atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a), nullptr);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 0, nullptr), nullptr);
}

// The dictionary is the optional second argument, after the owner. The text is then written to a
// fresh dictionary, so the test covers the way in and the way out under the same "text" key. The
// string is compared before the dictionary it came from is freed.
TEST_F(TextField, TakesItsFirstTextFromADictionary)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, gensym("text"), "from the file");
    atom av[2];
    atom_setobj(av, owner);
    atom_setobj(av + 1, d);
    object *f = (object *)object_new_typed(gensym("nobox"), gensym("textfield"), 2, av);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ((const char *)object_method(f, gensym("getptr")), "from the file");
    t_dictionary *out = dictionary_new();
    object_method(f, gensym("appendtodictionary"), out);
    const char *s = nullptr;
    ASSERT_EQ(dictionary_getstring(out, gensym("text"), &s), PLIX_ERR_NONE);
    EXPECT_STREQ(s, "from the file");
    object_free(out);
    object_free(f);
    object_free(d);
}

// Traced: "abc" before ready counts 0; "abcd" counts 1 and its repeat adds nothing; the append and
// the prepend add one each, which makes 3 and leaves ">abcde".
TEST_F(TextField, SettingTheSameTextTwiceNotifiesOnceAndOnlyWhenReady)
{
    EXPECT_EQ(call_long(tf, "settext", "abc"), 0);
    EXPECT_EQ(owner->textchanged, 0) << "not ready yet";
    object_attr_setchar(tf, gensym("ready"), 1);
    EXPECT_EQ(call_long(tf, "settext", "abcd"), 0);
    EXPECT_EQ(call_long(tf, "settext", "abcd"), 0);
    EXPECT_EQ(owner->textchanged, 1);
    EXPECT_EQ(call_long(tf, "appendtext", "e"), 0);
    EXPECT_EQ(call_long(tf, "prependtext", ">"), 0);
    EXPECT_EQ(owner->textchanged, 3);
    EXPECT_EQ(text(), ">abcde");
}

// One field goes through the cases in turn, so their order matters. Lengths 0 and 31 fit the first
// capacity of 31, 32 grows it to exactly 32, 100 to 100, and the shorter 40 that follows keeps the
// 100.
TEST_F(TextField, TheBufferGrowsOnlyPastItsCapacity)
{
    struct Case {
        size_t length;
        long capacity;
    } const cases[] = {{0, 31}, {31, 31}, {32, 32}, {100, 100}, {40, 100}};
    for (const Case &c : cases) {
        std::string s(c.length, 'x');
        EXPECT_EQ(call_long(tf, "settext", s.c_str()), 0);
        EXPECT_EQ(capacity(), c.capacity) << c.length;
        EXPECT_EQ(text(), s);
    }
}

// Even numbers go in front and odd ones behind, so after four steps the text is "2-0-1-3-". The
// twenty chunks come to 50 characters, past the initial 31, so the buffer has to grow on the way
// without losing either end.
TEST_F(TextField, AppendingAndPrependingKeepTheTextAcrossGrowth)
{
    std::string expect;
    for (int i = 0; i < 20; i++) {
        const std::string chunk = std::to_string(i) + "-";
        call_long(tf, i % 2 ? "appendtext" : "prependtext", chunk.c_str());
        expect = i % 2 ? expect + chunk : chunk + expect;
    }
    EXPECT_EQ(text(), expect);
    EXPECT_GE(capacity(), (long)expect.size());
}

// Null text returns -1 instead of being read as an empty string, and gettextptr does the same when
// it gets no place to write the buffer.
TEST_F(TextField, MissingTextIsRefused)
{
    EXPECT_EQ(call_long(tf, "settext", nullptr), -1);
    EXPECT_EQ(call_long(tf, "appendtext", nullptr), -1);
    EXPECT_EQ(call_long(tf, "gettextptr", nullptr), -1);
}

// Breaks at the start and end add one line height each to what the font measures. "\n\nabc\n" has
// two in front and one behind, so 3; in "\r\nabc" the two characters count separately, so 2; the
// break inside "a\nbc" is left to the font's measure and adds 0.
TEST_F(TextField, LineBreaksAtTheEdgesAddLineHeights)
{
    const double lh = lineheight();
    t_jfont *f = jbox_createfont((object *)owner);
    ASSERT_NE(f, nullptr);
    struct Case {
        const char *text;
        long extra;
    } const cases[] = {{"\n\nabc\n", 3}, {"\r\nabc", 2}, {"abc\r", 1}, {"\n\n\n\n", 4}, {"a\nbc", 0}};
    for (const Case &c : cases) {
        call_long(tf, "settext", c.text);
        const Layout l = measure(tf, 500);
        double w = 0, h = 0;
        // The 8 is the left and right margins together, taken off the width before wrapping; the 6
        // added below is the top and bottom margins. One pixel of tolerance covers rounding.
        jfont_text_measuretext_wrapped(f, c.text, 500 - 8, 1, &w, &h, nullptr);
        EXPECT_NEAR(l.height, std::ceil(h + c.extra * lh - 0.0001) + 6, 1.0) << c.text;
    }
    jfont_destroy(f);
}

// The same text and width are measured twice and only the attribute changes between. Unwrapped,
// the result must exceed the 60 asked for, since the width is then no limit but just the size
// passed in.
TEST_F(TextField, WithoutWordWrapTheTextNeverWraps)
{
    call_long(tf, "settext", "a rather long text that would wrap at a narrow width");
    const Layout wrapped = measure(tf, 60);
    EXPECT_GT(wrapped.lines, 1);
    object_attr_setchar(tf, gensym("wordwrap"), 0);
    const Layout one = measure(tf, 60);
    EXPECT_EQ(one.lines, 1);
    EXPECT_GT(one.width, 60);
}

TEST_F(TextField, MeasuresIncludeTheMarginsAndTheEmSize)
{
    call_long(tf, "settext", "");
    const Layout empty = measure(tf, 0);
    t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
    double emw = 0, emh = 0;
    jfont_get_em_dimensions(f, &emw, &emh);
    jfont_destroy(f);
    // Sizes round up to whole pixels, but the small subtraction keeps floating-point noise from
    // costing a pixel: 12.00005 gives 12, while 12.3 still gives 13. The margins are added after
    // the rounding.
    EXPECT_EQ(empty.onewidth, std::ceil(emw - 0.0001) + 8);
    EXPECT_EQ(empty.oneheight, std::ceil(emh - 0.0001) + 6);
    EXPECT_GE(empty.width, empty.onewidth);
    EXPECT_GE(empty.height, empty.oneheight);
}

// A write through the pointer gives the field no sign that its text changed, so handing out the
// pointer must itself drop the cached measure. The four new letters replace four old ones, so the
// terminating zero stays where it was.
TEST_F(TextField, HandingOutTheBufferInvalidatesTheCache)
{
    call_long(tf, "settext", "iiii");
    const Layout before = measure(tf, 1000);
    char *buf = nullptr;
    long cap = 0;
    ASSERT_EQ(object_method(tf, gensym("gettextptr"), &buf, &cap), nullptr);
    std::memcpy(buf, "WWWW", 4);  // written in place, as the editor does
    const Layout after = measure(tf, 1000);
    EXPECT_GT(after.width, before.width);
}

TEST_F(TextField, AMarginChangeInvalidatesTheCache)
{
    call_long(tf, "settext", "abc");
    const Layout before = measure(tf, 1000);
    atom m[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(m + i, 10);
    object_attr_setvalueof(tf, gensym("textmargins"), 4, m);
    const Layout after = measure(tf, 1000);
    // The margins go from 8 to 20 across and from 6 to 20 down, which gives differences of 12 and
    // 14. The text and font stay the same, so nothing else may move the result.
    EXPECT_EQ(after.width - before.width, 12);
    EXPECT_EQ(after.height - before.height, 14);
}

TEST_F(TextField, AFontChangeAfterAMeasureIsMeasuredAnew)
{
    struct Case {
        const char *what;
        void (*change)(t_fakebox *);
    };
    const Case cases[] = {
        {"size", [](t_fakebox *b) { b->fontsize = 24; }},
        {"family", [](t_fakebox *b) { b->fontname = gensym("DejaVu Sans Mono"); }},
        {"face", [](t_fakebox *b) { b->fontface = 1; }},
    };
    // A box's font fields are written as the box's font setters write them: the style generation advances.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a box that has been measured, then makes a second box with the same
        // change before its first measure. The second gives the expected size, and the check that
        // it differs from the old one makes sure that a stale result would be noticed.
        t_fakebox *box = fakebox_new();
        object *field = field_new(box);
        ASSERT_NE(field, nullptr);
        call_long(field, "settext", "iiii lll");
        const Layout before = measure(field, 1000);
        c.change(box);
        // The struct member was written directly, so this step is what lets the field know that
        // the font it kept is out of date. Without it the second measure could still use the old
        // font.
        style_generation_advance();
        const Layout after = measure(field, 1000);
        t_fakebox *freshbox = fakebox_new();
        c.change(freshbox);
        object *fresh = field_new(freshbox);
        ASSERT_NE(fresh, nullptr);
        call_long(fresh, "settext", "iiii lll");
        const Layout expected = measure(fresh, 1000);
        EXPECT_NE(expected.width, before.width);
        EXPECT_EQ(after.width, expected.width);
        EXPECT_EQ(after.height, expected.height);
        EXPECT_EQ(after.onewidth, expected.onewidth);
        object_free(fresh);
        object_free(freshbox);
        object_free(field);
        object_free(box);
    }
}

// The answer fake_locked gives for whatever view it is asked about; the test sets it anew for each
// case.
long s_locked = 0;
long fake_locked(object *) { return s_locked; }

// The frozen text shows only when there is a view and that view is unlocked. With no view, or a
// locked one, the field's own "now" is returned.
TEST_F(TextField, AFrozenBoxShowsItsFrozenTextOnlyInUnlockedViews)
{
    call_long(tf, "settext", "now");
    owner->frozen = (object *)string_new("frozen and longer");
    g_textfield_viewcalls.get_locked = fake_locked;
    object *view = (object *)owner;
    struct Case {
        object *view;
        long locked;
        const char *shown;
    } const cases[] = {{nullptr, 0, "now"}, {view, 1, "now"}, {view, 0, "frozen and longer"}};
    for (const Case &c : cases) {
        s_locked = c.locked;
        EXPECT_STREQ((const char *)object_method(tf, gensym("getptr_forview"), c.view), c.shown);
    }
    // The longer frozen text is what is measured.
    const Layout frozen = measure(tf, 2000);
    // The owner's frozen text goes away without a message to the field, so the next measure must
    // notice by itself and fall back to the shorter own text. Setting the pointer to null also
    // keeps TearDown from freeing the string again.
    object_free(owner->frozen);
    owner->frozen = nullptr;
    const Layout own = measure(tf, 2000);
    EXPECT_GT(frozen.width, own.width);
}

// The flag follows the view pointer: set while there is one, clear once null is passed. It is read
// both as an attribute and through the box code's call, which have to agree.
TEST_F(TextField, TheEditViewSetsTheEditingFlag)
{
    object *view = (object *)owner;  // any object stands for a view here
    object_method(tf, gensym("seteditview"), view);
    EXPECT_EQ(object_attr_getchar(tf, gensym("isediting")), 1);
    EXPECT_EQ(textfield_isediting(tf), 1);
    object_method(tf, gensym("seteditview"), nullptr);
    EXPECT_EQ(object_attr_getchar(tf, gensym("isediting")), 0);
}

// The least width is that of the longest word that cannot be broken, rounded up, plus 8 for the
// margins. An empty text and a lone "i" are narrower than an em, so the em decides. The box's own
// width of 40 must not influence the answer.
TEST_F(TextField, TheBoxCodesLeastWidthKeepsEveryWordWhole)
{
    t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
    double word = 0, h = 0;
    jfont_text_measure(f, "unbreakableword", &word, &h);
    jfont_destroy(f);
    struct Case {
        const char *text;
        double least;       // 0: one em and the margins
    } const cases[] = {{"a unbreakableword b", std::ceil(word - 0.0001) + 8}, {"", 0}, {"i", 0}};
    const double oneem = measure(tf, 0).onewidth;
    for (const Case &c : cases) {
        textfield_settext(tf, c.text);
        double w = 40, hh = 20, minw = -1, minh = -1;
        long lines = 0;
        textfield_getlayoutinfo(tf, 1, &w, &hh, &lines, &minw, &minh);
        EXPECT_NEAR(minw, c.least ? c.least : oneem, 1.0) << c.text;
        EXPECT_EQ(minh, measure(tf, 0).oneheight) << c.text;
    }
}

TEST_F(TextField, TheBoxCodeReachesTheFieldThroughItsCalls)
{
    textfield_settext(tf, "through the box");
    EXPECT_STREQ(textfield_gettext(tf), "through the box");
    t_jrgba c = {0.1, 0.2, 0.3, 1};
    textfield_settextcolor(tf, &c);
    t_jrgba back = {};
    textfield_gettextcolor(tf, &back);
    EXPECT_DOUBLE_EQ(back.green, 0.2);
    textfield_setjustification(tf, TEXTFIELD_JUST_CENTER);
    EXPECT_EQ(textfield_getjustification(tf), TEXTFIELD_JUST_CENTER);
}

/* A drawing context the fake view hands out. */
t_jgraphics *s_g = nullptr;
// Gives the same context for every view, so whoever paints must set s_g first and clear it once
// the context is destroyed.
t_jgraphics *fake_jgraphics(object *) { return s_g; }

TEST_F(TextField, AnEmptyFieldPaintsItsPlaceholderInTheSearchBarColour)
{
    owner->b.b_patching_rect = t_rect{0, 0, 200, 30};
    object_attr_setsym(tf, gensym("emptytext"), gensym("WWWWWWWW"));
    t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 30);
    s_g = jgraphics_create(s);
    g_textfield_viewcalls.get_jgraphics = fake_jgraphics;
    object *view = (object *)owner;
    const t_jrgba want = {0.9, 0.1, 0.1, 1};
    jcolor_new(gensym("toolbar_searchbar_emptytext"), &want, nullptr, 0, nullptr, nullptr);
    object_method(tf, gensym("paint"), view);
    // Somewhere in the first glyph's stem a pixel carries the placeholder colour.
    bool found = false, painted = false;
    // The scan starts where the margins end, 4 across and 3 down. Only nearly opaque pixels are
    // compared, because the blended edges of a glyph do not carry the full colour. Keeping two
    // flags tells an empty surface apart from one painted in the wrong colour.
    for (long y = 3; y < 20 && !found; y++)
        for (long x = 4; x < 30 && !found; x++) {
            t_jrgba p;
            jgraphics_image_surface_get_pixel(s, x, y, &p);
            if (p.alpha > 0.9) {
                painted = true;
                found = std::fabs(p.red - want.red) < 0.05 && std::fabs(p.green - want.green) < 0.05 &&
                        std::fabs(p.blue - want.blue) < 0.05;
            }
        }
    EXPECT_TRUE(painted);
    EXPECT_TRUE(found);
    // The editing view shows the editor instead: nothing is painted there.
    t_jsurface *s2 = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 200, 30);
    // The second paint goes to a new surface, since the first still holds the placeholder's
    // pixels. The old context is destroyed before s_g is pointed at the new one, or it would be
    // lost.
    jgraphics_destroy(s_g);
    s_g = jgraphics_create(s2);
    object_method(tf, gensym("seteditview"), view);
    object_method(tf, gensym("paint"), view);
    t_jrgba p;
    bool any = false;
    for (long y = 0; y < 30; y++)
        for (long x = 0; x < 60; x++) {
            jgraphics_image_surface_get_pixel(s2, x, y, &p);
            any = any || p.alpha > 0;
        }
    EXPECT_FALSE(any);
    jgraphics_destroy(s_g);
    s_g = nullptr;
    jgraphics_surface_destroy(s);
    jgraphics_surface_destroy(s2);
}

/* The right and bottom edges of what a paint of the field inked into a fresh 300 x 60 surface. */
std::pair<long, long> painted_extent(object *tf, object *view)
{
    // A new surface for each call means that ink left by an earlier paint cannot be counted.
    // Pixels at half alpha or less are ignored, so faint glyph edges do not shift the extent; a
    // result of -1, -1 means that nothing was inked.
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 300, 60);
    s_g = jgraphics_create(surface);
    object_method(tf, gensym("paint"), view);
    long right = -1, bottom = -1;
    for (long y = 0; y < 60; y++)
        for (long x = 0; x < 300; x++) {
            t_jrgba p;
            jgraphics_image_surface_get_pixel(surface, x, y, &p);
            if (p.alpha > 0.5) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    jgraphics_destroy(s_g);
    // The context no longer exists at this point, so the pointer that fake_jgraphics hands out is
    // cleared with it.
    s_g = nullptr;
    jgraphics_surface_destroy(surface);
    return {right, bottom};
}

TEST_F(TextField, APaintAfterAChangeDrawsWhatChangedAsAFreshFieldWould)
{
    // Paints keep the layout they drew: each change here must still reach the screen.
    g_textfield_viewcalls.get_jgraphics = fake_jgraphics;
    const struct {
        const char *what;
        void (*change)(t_fakebox *, object *);
    } cases[] = {
        {"text written in place", [](t_fakebox *, object *f) {
             char *buf = nullptr;
             long cap = 0;
             object_method(f, gensym("gettextptr"), &buf, &cap);
             // Only the first word is overwritten: "iiii llll" becomes "WWWW llll", with its
             // length and ending unchanged. No setter runs, so the field has only the handing out
             // of the buffer to go by.
             std::memcpy(buf, "WWWW", 4);
         }},
        {"text set", [](t_fakebox *, object *f) { call_long(f, "settext", "WWWW llll WWWW"); }},
        {"font size", [](t_fakebox *b, object *) {
             b->fontsize = 24;
             style_generation_advance();
         }},
        {"narrower box", [](t_fakebox *b, object *) { b->b.b_patching_rect.width = 30; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case paints twice before the change, so a kept layout exists and is shown to be
        // reused faithfully. The fresh field gets the same text and the same change but no earlier
        // paint, so it has no old layout to fall back on.
        t_fakebox *box = fakebox_new();
        box->b.b_patching_rect = t_rect{0, 0, 280, 60};
        object *field = field_new(box);
        ASSERT_NE(field, nullptr);
        call_long(field, "settext", "iiii llll");
        const auto before = painted_extent(field, (object *)box);
        ASSERT_GE(before.first, 0) << "the first paint inks the text";
        EXPECT_EQ(painted_extent(field, (object *)box), before) << "painted again unchanged: the same";
        c.change(box, field);
        const auto after = painted_extent(field, (object *)box);
        // The same change made before a field's first paint.
        t_fakebox *freshbox = fakebox_new();
        freshbox->b.b_patching_rect = t_rect{0, 0, 280, 60};
        object *fresh = field_new(freshbox);
        ASSERT_NE(fresh, nullptr);
        call_long(fresh, "settext", "iiii llll");
        c.change(freshbox, fresh);
        const auto expected = painted_extent(fresh, (object *)freshbox);
        EXPECT_NE(expected, before) << "the change shows at all";
        EXPECT_EQ(after, expected);
        object_free(fresh);
        object_free(freshbox);
        object_free(field);
        object_free(box);
    }
}

long fake_getvisible(object *, t_rect *r)
{
    *r = t_rect{100, 0, 400, 300};
    return 0;
}

// With no visible rectangle the limit is a billion, in effect none. With the fake one, the right
// edge lies at 100 + 400 = 500; less the box's left edge at 150 and the gap of 5, that leaves 345.
TEST_F(TextField, TheOnScreenWidthStopsFivePixelsShortOfTheVisibleEdge)
{
    owner->b.b_patching_rect = t_rect{150, 20, 50, 20};
    object *view = (object *)owner;
    EXPECT_EQ(jbox_maxonscreenwidth_forview(&owner->b, view), 1000000000.0) << "no visible rectangle";
    g_textfield_viewcalls.getvisiblecanvasrect = fake_getvisible;
    EXPECT_EQ(jbox_maxonscreenwidth_forview(&owner->b, view), 100 + 400 - 150 - 5);
}

TEST_F(TextField, FittingKeepsTheWidthBetweenItsLimitsAndFollowsTheTextInHeight)
{
    symbol *patching = gensym("patching_rect");
    // Measured while the field is still empty, so it holds the bare minimum of one em and one
    // line, against which the heights and the narrowest width are judged.
    const Layout one = measure(tf, 0);
    struct Case {
        const char *text;
        double width, minw, maxw;
        // The negative values choose how the loop works out the expected width: -1 is the text on
        // one line, -2 the same but at least one em, -3 the text wrapped at maxw. These depend on
        // the font, so they are measured and not written as numbers.
        double expectw;     // < 0: the measured one-line width of the text
        bool taller;        // more than one line high
    } const cases[] = {
        {"short", 100, 100, 100, 100, false},                                   // kept: never narrowed
        {"a text long enough to wrap into lines", 60, 60, 60, 60, true},       // kept width, grown height
        {"a text long enough to wrap", 60, 60, 1000, -1, false},               // widened to the text
        {"a text long enough to wrap", 60, 60, 90, -3, true},                  // wrapped within the limit
        {"", 70, 20, 70, 70, false},                                            // empty: current width
        {"i", 5, 0, 500, -2, false},                                            // at least one em
    };
    for (const Case &c : cases) {
        // Fitting writes its result into this rectangle, so each case sets it again before the
        // call. The position 10, 20 is checked afterwards because only the size may change.
        owner->b.b_patching_rect = t_rect{10, 20, c.width, 20};
        call_long(tf, "settext", c.text);
        textfield_sizeboxtofittext(tf, patching, c.minw, c.maxw);
        const t_rect r = owner->b.b_patching_rect;
        double want = c.expectw;
        if (want == -1)
            want = measure(tf, 1000).width;
        else if (want == -2)
            want = std::max(one.onewidth, measure(tf, 1000).width);
        else if (want == -3)
            want = measure(tf, c.maxw).width;
        // The upper limit gives way to the one-em minimum, so the larger of the two is the real
        // bound.
        EXPECT_LE(r.width, std::max(c.maxw, one.onewidth)) << c.text;
        EXPECT_EQ(r.width, want) << c.text;
        EXPECT_EQ(r.x, 10);
        EXPECT_EQ(r.y, 20);
        EXPECT_GE(r.height, one.oneheight) << c.text;
        EXPECT_EQ(r.height > one.oneheight + 1, c.taller) << c.text;
    }
}

long wide_visible(object *, t_rect *r)
{
    *r = t_rect{0, 0, 300, 400};
    return 0;
}

// Typing into an object box of a patcher: the text field of a real box, after the field is installed.
class TypedBox : public ::testing::Test {
protected:
    // The setup comes before the box is made so that the box receives the installed field, which
    // the class name check confirms. The auto-width preference is global, so its value is kept
    // here and put back in TearDown.
    void SetUp() override
    {
        textfield_setup();
        saved = g_plix_autowidth;
        p = (object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(p, nullptr);
        b = (t_jbox *)newobject_sprintf(p, "@plixclass newobj @text \"+ 1\" @patching_rect 10 10 60 22");
        ASSERT_NE(b, nullptr);
        tf = b->b_textfield;
        ASSERT_NE(tf, nullptr);
        ASSERT_EQ(object_classname(tf), gensym("textfield"));
        EXPECT_EQ(object_attr_getchar(tf, gensym("ready")), 1);
        b->b_state &= (unsigned char)~JBOX_STATE_DEFERMEASURE;  // as when the patcher is first shown
        g_textfield_viewcalls.getvisiblecanvasrect = wide_visible;
    }
    void TearDown() override
    {
        g_textfield_viewcalls = g_textfield_viewcalls_defaults;
        g_plix_autowidth = saved;
        // Only the patcher is freed: the box and its field belong to it, so freeing them here as
        // well would free them twice.
        object_free(p);
    }
    t_rect rect()
    {
        t_rect r;
        jbox_get_patching_rect(b, &r);
        return r;
    }
    // Types the text one character at a time, as the editor does, checking the box never narrows.
    void type(const std::string &text)
    {
        // Starts from nothing, so the first step replaces whatever the box held with a single
        // character. The width to beat is updated after each character, which means a box that
        // widens and then shrinks back fails too.
        std::string sofar;
        double width = rect().width;
        for (char ch : text) {
            sofar += ch;
            textfield_settext(tf, sofar.c_str());
            EXPECT_GE(rect().width, width) << sofar;
            width = rect().width;
        }
    }
    juce::ScopedJuceInitialiser_GUI gui; // measuring reads the library's fonts and desktop
    object *p = nullptr;
    t_jbox *b = nullptr;
    object *tf = nullptr;
    char saved = 0;
};

// Widening needs the preference, the field's attribute and an editing view together, and the test
// turns all of them on before typing. The limit is the canvas width of 300 less the box's left
// edge at 10 and the gap of 5, so 285.
TEST_F(TypedBox, WithAutoFixWidthTheBoxWidensToTheVisibleEdgeThenGrowsDown)
{
    g_plix_autowidth = 1;
    object_attr_setchar(tf, gensym("autofixwidth"), 1);
    object_attr_setchar(tf, gensym("editwhenunlocked"), 1);
    object *view = (object *)p;  // stands for the editing view; only its identity is used
    object_method(tf, gensym("seteditview"), view);
    const double oneline = rect().height;
    type("metro 100 @active 1 @interval 250 @quantize 4n @transport one");
    const t_rect r = rect();
    EXPECT_LE(r.width, 300 - 10 - 5) << "up to 5 pixels short of the visible canvas's right edge";
    EXPECT_GT(r.width, 240) << "the wrapped lines fill it up to their last whole word";
    EXPECT_GT(r.height, oneline) << "then the text wraps";
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 10);
}

TEST_F(TypedBox, TheBoxSetsItsFieldsAttributesWithoutMakingTheFieldAnExtraTable)
{
    // The object box set these while it was made; a field keeps no modified record, which cost it a table.
    EXPECT_EQ(object_attr_getchar(tf, gensym("editwhenunlocked")), 1);
    EXPECT_EQ(object_attr_getchar(tf, gensym("autofixwidth")), 1);
    EXPECT_EQ(object_attr_getchar(tf, gensym("editonclick")), 0);
    EXPECT_EQ(object_attr_getchar(tf, gensym("wantsreturn")), 0);
    // A null obex shows that the attributes set so far made no table. The check is repeated after
    // wordwrap is set here, which must change the value yet leave the attribute unmarked as
    // modified.
    EXPECT_EQ(object_obex_get(tf), nullptr);
    ASSERT_EQ(object_attr_setchar(tf, gensym("wordwrap"), 0), 0);
    EXPECT_EQ(object_attr_getchar(tf, gensym("wordwrap")), 0);
    EXPECT_EQ(object_attr_ismodified(tf, nullptr, gensym("wordwrap")), 0);
    EXPECT_EQ(object_obex_get(tf), nullptr);
}

// Each case switches off one of the three conditions for widening and leaves the other two on, so
// a condition that was ignored would show as a changed width.
TEST_F(TypedBox, WithoutAutoFixWidthOnlyTheHeightFollows)
{
    struct Case {
        char pref, attr, editing;
    } const cases[] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.pref) << int(c.attr) << int(c.editing));
        // This reset still runs under the settings of the previous case and may resize the box, so
        // the rectangle is put back to 60 by 22 after it and before the new settings are applied.
        textfield_settext(tf, "+ 1");
        t_rect start = {10, 10, 60, 22};
        jbox_set_patching_rect(b, &start);
        g_plix_autowidth = c.pref;
        object_attr_setchar(tf, gensym("autofixwidth"), c.attr);
        object_attr_setchar(tf, gensym("editwhenunlocked"), 1);
        object_method(tf, gensym("seteditview"), c.editing ? (object *)p : nullptr);
        const double before = rect().width;
        type("+ 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");  // no word wider than the box
        EXPECT_EQ(rect().width, before);
        EXPECT_GT(rect().height, 22);
    }
}

// A box made before the field is installed (as when a file loads before the ui starts): it keeps the
// stand-in field it was made with, which must go on working through the box code's calls. The ui start-up
// ran before any test, so the box is given the stand-in field it would have had.
struct EarlyBox : ::testing::Environment {
    // An environment's SetUp runs before the first test, so the box exists before any test calls
    // textfield_setup. The field the box was made with is freed and another put in its place,
    // which needs its text set again.
    void SetUp() override
    {
        p = (object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        b = p ? (t_jbox *)newobject_sprintf(p, "@plixclass newobj @text \"+ 1\" @patching_rect 10 10 60 22")
              : nullptr;
        if (b && b->b_textfield) {
            object_free(b->b_textfield);
            b->b_textfield = textfield_standin_new(b);
            textfield_settext(b->b_textfield, "+ 1");
        }
    }
    void TearDown() override
    {
        if (p)
            object_free(p);
    }
    object *p = nullptr;
    t_jbox *b = nullptr;
};
// Registered while static objects are initialised, before the tests start. googletest takes
// ownership of the environment and deletes it, so this pointer is only for reaching the box from
// the test below.
EarlyBox *s_early = static_cast<EarlyBox *>(::testing::AddGlobalTestEnvironment(new EarlyBox));

TEST(TextFieldInstall, FieldsMadeBeforeTheInstallKeepTheirText)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_NE(s_early->b, nullptr);
    object *early = s_early->b->b_textfield;
    ASSERT_NE(early, nullptr);
    // Installing must not touch fields that already exist: the old one still has to return, accept
    // and measure text after this call.
    textfield_setup();
    EXPECT_STREQ(textfield_gettext(early), "+ 1");
    textfield_settext(early, "+ 2");
    EXPECT_STREQ(textfield_gettext(early), "+ 2");
    double w = 200, h = 22, minw = 0, minh = 0;
    long lines = 0;
    textfield_getlayoutinfo(early, 1, &w, &h, &lines, &minw, &minh);
    EXPECT_EQ(lines, 1);
    // And boxes made after it get the installed field.
    t_jbox *later = (t_jbox *)newobject_sprintf(s_early->p, "@plixclass newobj @text \"+ 3\"");
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later->b_textfield, nullptr);
    // The two boxes are made the same way but hold fields of different classes. The later box
    // stays in the shared patcher and goes with it when the environment is torn down.
    EXPECT_NE(object_class(later->b_textfield), object_class(early));
    EXPECT_STREQ(textfield_gettext(later->b_textfield), "+ 3");
}

// Takes the waiting console rows and returns their texts, so a second call sees only what was
// posted in between. The lambda captures nothing, as the callback is a plain function, and reaches
// the vector through the context pointer; each text is copied into a string.
std::vector<std::string> drained()
{
    std::vector<std::string> out;
    postrow_drain(-1, [](void *ctx, const postrow *r) {
        static_cast<std::vector<std::string> *>(ctx)->push_back(r->pr_text);
    }, &out);
    return out;
}

TEST_F(TextField, RefusalsAndAttributeChangesWithoutAPatcherAreReported)
{
    // Throws away rows left by earlier tests or by the fixture, which would otherwise break the
    // exact comparisons below.
    drained();
    atom a;
    atom_setlong(&a, 1);
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("textfield"), 1, &a), nullptr);
    EXPECT_EQ(drained(), std::vector<std::string>{"textfield_new: first parameter needs to be the owner."});
    // Before the field is ready a change only clears the cache; after it the field wants its box's patcher.
    object_attr_setchar(tf, gensym("underline"), 1);
    EXPECT_TRUE(drained().empty());
    object_attr_setchar(tf, gensym("ready"), 1);
    // Setting "ready" is itself an attribute change and may post a row, so the console is emptied
    // again and the last check sees only the effect of "underline".
    drained();
    object_attr_setchar(tf, gensym("underline"), 0);
    EXPECT_EQ(drained(), std::vector<std::string>{"textfield_notify: no patcher."});
}

TEST_F(TextField, AnUnderlinedFieldMeasuresWithAnUnderlinedFont)
{
    // Each call makes a font from the field's settings at that moment, so the first stays plain
    // after the attribute changes. The caller owns both fonts and destroys them.
    t_jfont *plain = (t_jfont *)object_method(tf, gensym("createfont"));
    object_attr_setchar(tf, gensym("underline"), 1);
    t_jfont *under = (t_jfont *)object_method(tf, gensym("createfont"));
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(jfont_get_underline(plain), 0);
    EXPECT_EQ(jfont_get_underline(under), 1);
    jfont_destroy(plain);
    jfont_destroy(under);
}

/* Fields of many boxes share texts, and a text measured once in a font is not measured again: each field must
   still get the measure of its own text in its own font, wrap width, blanks and margins. The cases share texts
   in turn with every other setting changed, each in a field of its own, measured one after the other; each is
   checked against the font's own measure. */
TEST_F(TextField, FieldsSharingATextEachGetTheMeasureOfTheirOwnSettings)
{
    struct Case {
        const char *text;
        double width, fontsize, margin;
        long blanks;
        bool wrap;
    } const cases[] = {
        {"aaa bbb ccc ddd", 300, 12, 4, 1, true},  {"aaa bbb ccc ddd", 40, 12, 4, 1, true},
        {"aaa bbb ccc ddd", 300, 30, 4, 1, true},  {"aaa bbb ccc ddd", 120, 12, 40, 1, true},
        {"aaa bbb ccc ddd", 40, 12, 4, 1, false},  {"aaa   bbb   ccc ", 60, 12, 4, 1, true},
        {"aaa   bbb   ccc ", 60, 12, 4, 0, true},  {"+ 1", 50, 12, 4, 1, true},
        {"+ 1", 10, 12, 4, 1, true},               {"aaa bbb ccc ddd", 300, 12, 4, 1, true},
    };
    // The last case repeats the first, after the same text has been measured at other widths,
    // sizes and margins, so a shared result that had been overwritten on the way would show there.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.width) + ", size " + std::to_string(c.fontsize) +
                     ", margin " + std::to_string(c.margin) + ", blanks " + std::to_string(c.blanks) +
                     (c.wrap ? "" : ", unwrapped"));
        t_fakebox *box = fakebox_new();
        box->fontsize = c.fontsize;
        object *field = field_new(box);
        ASSERT_NE(field, nullptr);
        atom m[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(m + i, c.margin);
        object_attr_setvalueof(field, gensym("textmargins"), 4, m);
        object_attr_setchar(field, gensym("wordwrap"), c.wrap ? 1 : 0);
        call_long(field, "settext", c.text);
        const Layout l = measure(field, c.width, 0, c.blanks);

        t_jfont *f = jfont_create("DejaVu Sans", 0, 0, c.fontsize);
        ASSERT_NE(f, nullptr);
        double emw = 0, emh = 0, w = 0, h = 0;
        long lines = 0;
        jfont_get_em_dimensions(f, &emw, &emh);
        emw = std::ceil(emw - 0.0001);
        // The wrap limit is the box width, but at least one em, less both margins: 40 with margins
        // of 4 leaves 32, and 120 with margins of 40 leaves 40. Unwrapped fields get a limit too
        // large to reach.
        const double limit = c.wrap ? std::max(c.width, emw) - 2 * c.margin : 1e9;
        jfont_text_measuretext_wrapped(f, c.text, limit, c.blanks, &w, &h, &lines);
        jfont_destroy(f);
        EXPECT_EQ(l.lines, lines);
        // A text narrower than an em is still given the em's width, so the larger of the two is
        // rounded up before the margins are added.
        EXPECT_EQ(l.width, std::ceil(std::max(w, emw) - 0.0001) + 2 * c.margin);
        object_free(field);
        object_free(box);
    }
}

} // namespace
} // namespace textfield_tests
