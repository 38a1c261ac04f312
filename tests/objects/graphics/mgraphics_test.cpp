// "mgraphics": drawing by messages into offscreen images and into a bound context, checked by pixels and by
// what the getters answer: the table's argument checks, autofill, relative coordinates, the number
// conversion, surface and pattern arguments (a named video matrix through a recording double), paths, SVG
// drawings and the messages that act on the owner.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/context/jgraphics_internal.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/surface/jsurface.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/graphics/mgraphics.h"
#include "postcapture.h"

namespace {

// Words of a message: numbers with a point or an exponent are floats, other numbers longs, the rest symbols.
std::vector<atom> mgt_atoms(const std::string &text)
{
    // Splitting is on whitespace only, so no word can hold a space; arguments that need one, or
    // that are objects, have to be put into an atom by hand.
    std::vector<atom> out;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        atom a;
        char *end = nullptr;
        const double d = std::strtod(w.c_str(), &end);
        // A word counts as a number only if strtod reads it to its end and it starts with a digit,
        // a minus or a point. So "10" is a number, "10x" stays a symbol, and so does "nan", which
        // strtod would accept.
        if (end && *end == 0 && !w.empty() && (std::isdigit((unsigned char)w[0]) || w[0] == '-' || w[0] == '.')) {
            // Thus "5" becomes the long 5, while "0.5" and "1e308" become floats.
            if (w.find_first_of(".eE") != std::string::npos)
                atom_setfloat(&a, d);
            else
                atom_setlong(&a, std::strtoll(w.c_str(), nullptr, 10));
        } else {
            atom_setsym(&a, gensym(w.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

// Sends "selector args..." and gives the result atom back.
atom mgt_send(void *x, const std::string &message, t_plixerr *err = nullptr)
{
    // The first word is the selector and the atoms after it are the arguments. With a selector
    // alone the count is 0 and nothing past the end is read.
    std::vector<atom> av = mgt_atoms(message);
    atom rv;
    // The result starts as the long 0, so a message that writes no result still gives the caller a
    // defined atom.
    atom_setlong(&rv, 0);
    symbol *s = av.empty() ? gensym("") : atom_getsym(&av[0]);
    t_plixerr e = object_method_typed(x, s, (long)av.size() - 1, av.data() + 1, &rv);
    if (err)
        *err = e;
    return rv;
}

// Sends messages separated by ";".
void mgt_script(void *x, const std::string &script)
{
    // Answers are dropped here, so messages that answer an object must go through mgt_send, where
    // the caller can free it.
    std::string part;
    std::istringstream in(script);
    // Parts made of spaces only are skipped, so a trailing ";" sends no message.
    while (std::getline(in, part, ';'))
        if (part.find_first_not_of(' ') != std::string::npos)
            mgt_send(x, part);
}

// The floats of an answered atom array (it is freed).
std::vector<double> mgt_floats(atom rv)
{
    // An answer that is no object gives an empty vector. The tests therefore check the size before
    // they index.
    std::vector<double> v;
    if (rv.a_type != A_OBJ)
        return v;
    t_atomarray *aa = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
    long ac = 0;
    atom *av = nullptr;
    // av points into the array object, so the values are copied out before the object is freed.
    // The caller must not use rv again afterwards.
    atomarray_getatoms(aa, &ac, &av);
    for (long i = 0; i < ac; i++)
        v.push_back(atom_getfloat(av + i));
    freeobject(reinterpret_cast<object *>(aa));
    return v;
}

// These three take the atom by value, so the temporary returned by mgt_send can be read in one
// expression although the kernel getters want a pointer.
inline symbol *mgt_sym(atom a) { return atom_getsym(&a); }
inline t_atom_long mgt_long(atom a) { return atom_getlong(&a); }
inline double mgt_float(atom a) { return atom_getfloat(&a); }

t_mgraphics *mgt_offscreen(const std::string &args)
{
    // There is no selector word here, so all atoms go to the constructor. An empty string passes
    // none, and the caller frees the object.
    std::vector<atom> av = mgt_atoms(args);
    return static_cast<t_mgraphics *>(object_new_typed(csym_nobox, gensym("mgraphics"), (long)av.size(), av.data()));
}

::testing::AssertionResult mgt_snear(t_jsurface *s, int px, int py, juce::Colour want, int tol = 10)
{
    // JUCE answers transparent black for a position outside the image, so a check for mgt_clear
    // proves something only at a position inside it.
    const juce::Colour c = jgraphics_image_from_surface(s)->getPixelAt(px, py);
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    // Each channel is compared on the 0 to 255 scale and the limit is included: with a tolerance
    // of 10, 245 passes for 255 and 244 does not.
    if (d(c.getRed(), want.getRed()) <= tol && d(c.getGreen(), want.getGreen()) <= tol &&
        d(c.getBlue(), want.getBlue()) <= tol && d(c.getAlpha(), want.getAlpha()) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << px << ", " << py << ") is " << c.toDisplayString(true)
                                         << ", wanted " << want.toDisplayString(true);
}

::testing::AssertionResult mgt_near(t_mgraphics *x, int px, int py, juce::Colour want, int tol = 10)
{
    // Works for offscreen objects only, because a bound object has a null m_surface. Bound drawing
    // is checked with mgt_snear on the test's own surface.
    return mgt_snear(x->m_surface, px, py, want, tol);
}

// The values are ARGB with alpha first, so mgt_clear differs from opaque black by its alpha of 0.
const juce::Colour mgt_red(0xffff0000), mgt_green(0xff00ff00), mgt_blue(0xff0000ff), mgt_clear(0x00000000);

// A stand-in for what hands surfaces to the drawing messages: "get_image_surface" answers a new solid surface
// of its colour (a named video matrix, which the message destroys) or its own (any other object).
struct mgt_source {
    // The object header has to stay the first member, since the same pointer is used both as the
    // struct and as a kernel object.
    object ob;
    // Made for both kinds of source and released with the object, though a source with fresh set
    // never hands it out.
    t_jsurface *own;
    // Counts the calls of "get_image_surface", which lets a test show that one message asks
    // exactly once.
    long asked;
    long fresh;  // 1: answers a new surface each time
};
plixclass *s_mgt_source_class = nullptr;

void *mgt_source_get(mgt_source *x)
{
    // Counted before the branch, so both kinds of source are covered.
    x->asked++;
    if (!x->fresh)
        return x->own;
    // The new surface is not kept here, so whoever asked has to destroy it. It is 4 x 4 and blue;
    // the constructor's colour goes into own only.
    t_jsurface *s = jgraphics_image_surface_create(0, 4, 4);
    jgraphics_image_from_surface(s)->clear(juce::Rectangle<int>(0, 0, 4, 4), mgt_blue);
    return s;
}

void mgt_source_free(mgt_source *x)
{
    // Gives up the reference taken at creation. Code that borrowed the surface must have balanced
    // its own references by then.
    jgraphics_surface_destroy(x->own);
}

mgt_source *mgt_source_new(long fresh, juce::Colour colour)
{
    // The class is made on first use and kept for the whole process, so later calls only allocate
    // an object.
    if (!s_mgt_source_class) {
        s_mgt_source_class = class_new("mgt_source", nullptr, PLIX_METHOD(mgt_source_free), sizeof(mgt_source),
                                       nullptr, 0);
        // With A_CANT the function is called with plain C arguments and its pointer result comes
        // back as it is, without atoms.
        class_addmethod(s_mgt_source_class, PLIX_METHOD(mgt_source_get), "get_image_surface", A_CANT, 0);
        class_register(gensym("nobox"), s_mgt_source_class);
    }
    mgt_source *x = static_cast<mgt_source *>(object_alloc(s_mgt_source_class));
    // The class was made without a constructor function, so each field is set by hand after the
    // allocation.
    x->asked = 0;
    x->fresh = fresh;
    x->own = jgraphics_image_surface_create(0, 20, 20);
    jgraphics_image_from_surface(x->own)->clear(juce::Rectangle<int>(0, 0, 20, 20), colour);
    return x;
}

TEST(Mgraphics, OffscreenSizesFromTheAtoms)
{
    // One number serves for both sides, and sides below 1 become 1. A side stops at 32768. 20000
    // is under that limit, yet 20000 x 20000 loses height, so the area is bounded too: 20000 *
    // 3355 = 67,100,000 pixels remain.
    struct Case {
        const char *args;
        long w, h;
        const char *posted;
    } cases[] = {
        {"", 64, 64, ""},
        {"10", 10, 10, ""},
        {"-5 20", 1, 20, ""},
        {"0 0", 1, 1, ""},
        {"40000 2", 32768, 2, "capped to 32768 x 2"},
        {"20000 20000", 20000, 3355, "capped to 20000 x 3355"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        // The capture has to exist before the object does, because the capping is posted during
        // construction.
        PostCapture cap;
        t_mgraphics *x = mgt_offscreen(c.args);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(jgraphics_image_surface_get_width(x->m_surface), c.w);
        EXPECT_EQ(jgraphics_image_surface_get_height(x->m_surface), c.h);
        // The size used for relative coordinates must be the capped one, not the one asked for.
        EXPECT_EQ(x->m_size[0], c.w);
        EXPECT_EQ(x->m_size[1], c.h);
        const std::string text = cap.text();
        // An empty posted text means that the case must pass without an error in the console.
        if (*c.posted)
            EXPECT_NE(text.find(c.posted), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("error"), std::string::npos) << text;
        object_free(x);
    }
}

TEST(Mgraphics, TableMessagesDrawAndAutofillFillsAtOnce)
{
    t_mgraphics *x = mgt_offscreen("40 40");
    ASSERT_NE(x, nullptr);
    mgt_script(x, "set_source_rgb 1 0 0; rectangle 5 5 10 10");
    EXPECT_TRUE(mgt_near(x, 10, 10, mgt_clear)) << "autofill 0 only adds to the path";
    mgt_send(x, "fill");
    EXPECT_TRUE(mgt_near(x, 10, 10, mgt_red));
    EXPECT_TRUE(mgt_near(x, 20, 20, mgt_clear));
    object_attr_setlong(x, gensym("autofill"), 1);
    // ellipse uses four numbers; the 7 is a fifth.
    mgt_script(x, "set_source_rgba 0 0 1 1; ellipse 20 20 16 16 7");
    EXPECT_TRUE(mgt_near(x, 28, 28, mgt_blue)) << "filled at once, the extra atom ignored";
    // The box covers x 0 to 10 and y 30 to 40. Its centre is checked, away from the rounded
    // corners.
    mgt_script(x, "set_source_rgb 0 1 0; rectangle_rounded 0 30 10 10 2 2");
    EXPECT_TRUE(mgt_near(x, 5, 35, mgt_green));
    // The triangle (30,0), (40,0), (40,10) holds the points where x - 30 is greater than y, so
    // pixel (38, 2) lies well inside. The green set before is still the source.
    mgt_script(x, "move_to 30 0; line_to 40 0; line_to 40 10; close_path; fill");
    EXPECT_TRUE(mgt_near(x, 38, 2, mgt_green));
    // Pixel (10, 10) was painted red above, so finding it transparent shows that the old drawing
    // is gone.
    mgt_send(x, "clear_surface");
    EXPECT_TRUE(mgt_near(x, 10, 10, mgt_clear));
    object_free(x);
}

TEST(Mgraphics, TheDispatcherRefusesShortMessagesAndAMissingContext)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    // Each message is one argument short of what it needs, and the posted text must name the
    // selector.
    struct Case {
        const char *message, *posted;
    } cases[] = {
        {"line_to 5", "mgraphics: not enough arguments for line_to"},
        {"set_dash 4", "mgraphics: not enough arguments for set_dash"},
        {"rectangle 1 2 3", "mgraphics: not enough arguments for rectangle"},
        {"transform 1 0 0 1 0", "mgraphics: not enough arguments for transform"},
        {"show_text", "mgraphics: not enough arguments for show_text"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        mgt_send(x, c.message);
        EXPECT_NE(cap.text().find(c.posted), std::string::npos) << c.message;
    }
    // A bound object between paints: its owner cleared the context.
    atom owner;
    // An object as the only argument, instead of numbers, selects bound mode. x serves merely as
    // some owner here, and it is freed after b, which refers to it.
    atom_setobj(&owner, x);
    object *b = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics"), 1, &owner));
    ASSERT_NE(b, nullptr);
    PostCapture cap;
    mgt_send(b, "move_to 1 2");
    mgt_send(b, "fill");
    const std::string text = cap.text();
    EXPECT_NE(text.find("mgraphics: no jgraphics context"), std::string::npos) << text;
    t_plixerr err;
    // Without a context the number getter reports an error and answers an empty atom, replacing
    // the long 0 that mgt_send started with. The word getter below falls back to "butt" instead.
    atom rv = mgt_send(b, "get_line_width", &err);
    EXPECT_NE(err, PLIX_ERR_NONE);
    EXPECT_EQ(rv.a_type, A_NOTHING);
    EXPECT_EQ(mgt_sym(mgt_send(b, "get_line_cap")), gensym("butt"));
    object_free(b);
    object_free(x);
}

TEST(Mgraphics, RelativeCoordinatesMapPointsLengthsOffsetsAndShifts)
{
    t_mgraphics *x = mgt_offscreen("200 100");
    ASSERT_NE(x, nullptr);
    // At 200 x 100 one unit is 50 pixels, x runs from -2 to 2, and y from 1 at the top to -1 at
    // the bottom. A point maps to ((x + 2) * 50, (1 - y) * 50), so (-2, 1) gives (0, 0). A
    // relative offset is scaled with y flipped: (1, 1) adds (50, -50). Lengths and matrix shifts
    // are scaled without a flip, so translate 1 1 gives (50, 50). The value 1e308 is first read as
    // 0, hence x = 100.
    struct Case {
        const char *script;   // run with relative_coords 1
        const char *getter;   // read with relative_coords 0
        std::vector<double> want;
    } cases[] = {
        {"move_to 0 0", "get_current_point", {100, 50}},
        {"move_to -2 1", "get_current_point", {0, 0}},
        {"move_to 0 0; rel_line_to 1 1", "get_current_point", {150, 0}},
        {"move_to 0 0; rel_move_to -1 -1", "get_current_point", {50, 100}},
        {"move_to 1e308 3", "get_current_point", {100, -100}},
        {"identity_matrix; translate 1 1", "get_matrix", {1, 0, 0, 1, 50, 50}},
        {"set_matrix 1 0 0 1 -1 2", "get_matrix", {1, 0, 0, 1, -50, 100}},
        {"identity_matrix", "get_matrix", {1, 0, 0, 1, 0, 0}},
        {"new_path; rectangle -1 1 2 1", "fill_extents", {50, 0, 150, 50}},
    };
    // The cases share one object, so path and matrix carry over from one to the next. That is why
    // some scripts begin with identity_matrix or new_path.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        x->m_relative = 1;
        mgt_script(x, c.script);
        // Reading with the mapping off shows plain pixels. With it on, an error in the mapping
        // could be cancelled by the same error in its inverse.
        x->m_relative = 0;
        std::vector<double> got = mgt_floats(mgt_send(x, c.getter));
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_NEAR(got[i], c.want[i], 1e-9) << i;
    }
    x->m_relative = 1;
    mgt_send(x, "set_line_width 0.1");
    // 0.1 * 50 = 5: the width is mapped when set, but the getter answers pixels even though
    // relative_coords is still on.
    EXPECT_DOUBLE_EQ(mgt_float(mgt_send(x, "get_line_width")), 5) << "never mapped back";
    // Answers go the other way.
    mgt_send(x, "move_to 0.5 -0.5");
    std::vector<double> p = mgt_floats(mgt_send(x, "get_current_point"));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0], 0.5, 1e-9);
    EXPECT_NEAR(p[1], -0.5, 1e-9);
    // The matrix is still the identity from the cases above, so the stored shift is (25, 12.5) and
    // comes back as (0.5, 0.25).
    mgt_send(x, "translate 0.5 0.25");
    std::vector<double> m = mgt_floats(mgt_send(x, "get_matrix"));
    ASSERT_EQ(m.size(), 6u);
    EXPECT_NEAR(m[4], 0.5, 1e-9);
    EXPECT_NEAR(m[5], 0.25, 1e-9);
    // Without a size nothing divides by zero: everything maps to 0.
    x->m_size[0] = x->m_size[1] = 0;
    // Drops the shift of the translate above, so that the point is read through a plain matrix.
    mgt_send(x, "identity_matrix");
    mgt_send(x, "move_to 1 1");
    // The mapping is turned off again to read the stored point itself and not its conversion back.
    x->m_relative = 0;
    p = mgt_floats(mgt_send(x, "get_current_point"));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    object_free(x);
}

TEST(Mgraphics, NumbersOutsideTheSafeRangeArriveAsZero)
{
    // Values pass unchanged from 2^-1021 up to 2^1022. 1e308 lies above 2^1023 and becomes 0; so
    // do infinities, NaN, subnormals such as 1e-310, and 2^-1022, although that is still a normal
    // double.
    struct Case {
        double in, out;
    } cases[] = {
        {2.5, 2.5},
        {-3, -3},
        {1e308, 0},
        {-1e308, 0},
        {std::numeric_limits<double>::infinity(), 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {1e-310, 0},
        {std::ldexp(1.0, -1021), std::ldexp(1.0, -1021)},
        {std::ldexp(1.0, -1022), 0},
        {std::ldexp(1.0, 1022), std::ldexp(1.0, 1022)},
        {0, 0},
    };
    for (const Case &c : cases) {
        atom a;
        atom_setfloat(&a, c.in);
        // An exact comparison is meant, since accepted values must not be altered. It works for
        // the NaN row too, because the expected result there is 0.
        EXPECT_EQ(mgraphics_atom_double(&a), c.out) << c.in;
    }
    atom l;
    atom_setlong(&l, 7);
    EXPECT_EQ(mgraphics_atom_double(&l), 7);
    t_mgraphics *x = mgt_offscreen("10 10");
    ASSERT_NE(x, nullptr);
    mgt_send(x, "move_to 1e308 3");
    // Only the number out of range is replaced; the 3 beside it is kept and the message still
    // runs.
    EXPECT_EQ(mgt_floats(mgt_send(x, "get_current_point")), (std::vector<double>{0, 3}));
    object_free(x);
}

TEST(Mgraphics, LineStyleWordsDashesAndFontsReachTheContext)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    // The order matters. "wobbly" comes after "square" and the number 3 after "round", so the
    // answers "butt" and "miter" show a fall back to the default and not an old value left alone.
    struct Case {
        const char *set, *get, *want;
    } cases[] = {
        {"set_line_cap round", "get_line_cap", "round"},
        {"set_line_cap square", "get_line_cap", "square"},
        {"set_line_cap wobbly", "get_line_cap", "butt"},
        {"set_line_join bevel", "get_line_join", "bevel"},
        {"set_line_join round", "get_line_join", "round"},
        {"set_line_join 3", "get_line_join", "miter"},
    };
    for (const Case &c : cases) {
        mgt_send(x, c.set);
        atom rv = mgt_send(x, c.get);
        EXPECT_EQ(atom_getsym(&rv), gensym(c.want)) << c.set;
    }
    // Dashes: a dashed line leaves gaps, 0 0 clears them.
    mgt_script(x, "set_source_rgb 1 0 0; set_line_cap butt; set_line_width 2; set_dash 2 2; move_to 0 5; "
                  "line_to 20 5; stroke");
    // The dashes cover x 0 to 2, 4 to 6 and so on, which puts pixel 1 in a dash and pixel 3 in a
    // gap. The butt cap is needed: at width 2 a square cap would add 1 at both ends of each dash
    // and close the gap.
    EXPECT_TRUE(mgt_near(x, 1, 5, mgt_red));
    EXPECT_TRUE(mgt_near(x, 3, 5, mgt_clear));
    mgt_script(x, "set_dash 0 0; move_to 0 10; line_to 20 10; stroke");
    EXPECT_TRUE(mgt_near(x, 3, 10, mgt_red));
    // Fonts: bold text is wider than plain; extents answer three floats.
    mgt_script(x, "select_font_face Arial; set_font_size 20");
    const std::vector<double> plain = mgt_floats(mgt_send(x, "text_measure WWWW"));
    mgt_send(x, "select_font_face Arial bold");
    const std::vector<double> bold = mgt_floats(mgt_send(x, "text_measure WWWW"));
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(bold.size(), 2u);
    EXPECT_GT(bold[0], plain[0]);
    EXPECT_EQ(mgt_floats(mgt_send(x, "font_extents")).size(), 3u);
    t_plixerr err;
    // Measuring without a text must report an error through the dispatcher and not answer a size
    // of 0.
    mgt_send(x, "text_measure", &err);
    EXPECT_NE(err, PLIX_ERR_NONE);
    // The answered array belongs to the caller, so its size is read first and the array is freed
    // afterwards.
    atom fonts = mgt_send(x, "getfontlist");
    ASSERT_EQ(fonts.a_type, A_OBJ);
    const t_atom_long n = atomarray_getsize(reinterpret_cast<t_atomarray *>(fonts.a_w.w_obj));
    EXPECT_GT(n, 0);
    EXPECT_LE(n, 512);
    freeobject(fonts.a_w.w_obj);
    object_free(x);
}

TEST(Mgraphics, PatternsAreMadeSetAndQueried)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    atom p = mgt_send(x, "pattern_create_rgba 0 0 1 1");
    ASSERT_EQ(p.a_type, A_OBJ);
    EXPECT_EQ(object_classname(p.a_w.w_obj), gensym("mgraphics_pattern"));
    EXPECT_EQ(mgt_sym(mgt_send(p.a_w.w_obj, "get_type")), gensym("solid"));
    // The argument is an object atom, which mgt_send cannot build from text, hence the direct
    // call.
    object_method_typed(x, gensym("set_source"), 1, &p, nullptr);
    mgt_send(x, "paint");
    EXPECT_TRUE(mgt_near(x, 10, 10, mgt_blue));
    freeobject(p.a_w.w_obj);

    // The gradient runs along x across the full width of the image, so its two ends can be checked
    // at the left and right edges.
    atom lin = mgt_send(x, "pattern_create_linear 0 0 20 0");
    ASSERT_EQ(lin.a_type, A_OBJ);
    object *lp = lin.a_w.w_obj;
    EXPECT_EQ(mgt_sym(mgt_send(lp, "get_type")), gensym("linear"));
    mgt_send(lp, "add_color_stop_rgba 0 1 0 0 1");
    mgt_send(lp, "add_color_stop_rgba 1 0 1 0 1");
    mgt_send(lp, "set_extend reflect");
    EXPECT_EQ(mgt_sym(mgt_send(lp, "get_extend")), gensym("reflect"));
    // An unknown word resets the mode to "none"; the "reflect" set just before does not survive.
    mgt_send(lp, "set_extend whatever");
    EXPECT_EQ(mgt_sym(mgt_send(lp, "get_extend")), gensym("none"));
    mgt_send(lp, "translate 3");
    std::vector<double> m = mgt_floats(mgt_send(lp, "get_matrix"));
    ASSERT_EQ(m.size(), 6u);
    EXPECT_DOUBLE_EQ(m[4], 3);
    EXPECT_DOUBLE_EQ(m[5], 0) << "the missing atom keeps its default";
    // Without this reset the shift of 3 would still be in the pattern's matrix and move the
    // colours checked below.
    mgt_send(lp, "identity_matrix");
    object_method_typed(x, gensym("set_source"), 1, &lin, nullptr);
    mgt_send(x, "paint");
    // At the centre of pixel 0 the gradient is already 0.5 / 20 = 2.5 percent on its way to green,
    // about 6 of 255. The wider tolerance of 30 leaves room for that.
    EXPECT_TRUE(mgt_near(x, 0, 10, mgt_red, 30));
    EXPECT_TRUE(mgt_near(x, 19, 10, mgt_green, 30));
    freeobject(lp);

    atom rad = mgt_send(x, "pattern_create_radial 10 10 0 10 10 5");
    ASSERT_EQ(rad.a_type, A_OBJ);
    EXPECT_EQ(mgt_sym(mgt_send(rad.a_w.w_obj, "get_type")), gensym("radial"));
    freeobject(rad.a_w.w_obj);

    // A pattern object holding none answers the defaults and ignores its setters.
    object *empty = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics_pattern"), 0, nullptr));
    ASSERT_NE(empty, nullptr);
    // The setters come with and without arguments; neither form may crash or change the defaults
    // read below.
    mgt_send(empty, "set_extend repeat");
    mgt_send(empty, "rotate");
    mgt_send(empty, "add_color_stop_rgba");
    EXPECT_EQ(mgt_sym(mgt_send(empty, "get_type")), gensym("solid"));
    EXPECT_EQ(mgt_sym(mgt_send(empty, "get_extend")), gensym("none"));
    EXPECT_EQ(mgt_floats(mgt_send(empty, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 0, 0}));
    // Setting an empty or foreign object as the source changes nothing.
    atom e;
    atom_setobj(&e, empty);
    // Red is set first, so that a source left unchanged shows up as red after the paint.
    mgt_send(x, "set_source_rgb 1 0 0");
    object_method_typed(x, gensym("set_source"), 1, &e, nullptr);
    // The drawing object itself serves as the foreign object, being no pattern.
    atom_setobj(&e, x);
    object_method_typed(x, gensym("set_source"), 1, &e, nullptr);
    mgt_send(x, "paint");
    EXPECT_TRUE(mgt_near(x, 10, 10, mgt_red));
    freeobject(empty);
    object_free(x);
}

TEST(Mgraphics, SurfaceArgumentsFromObjectsAndNamedMatrices)
{
    t_mgraphics *x = mgt_offscreen("30 30");
    ASSERT_NE(x, nullptr);
    mgt_source *own = mgt_source_new(0, mgt_green);
    atom av[9];
    atom_setobj(av, own);
    // Fills in the source rectangle 0 0 10 10, a part of the 20 x 20 surface.
    for (int i = 0; i < 4; i++)
        atom_setlong(av + 1 + i, i < 2 ? 0 : 10);
    object_method_typed(x, gensym("image_surface_draw"), 5, av, nullptr);
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_green)) << "the 10 x 10 source square into the same square";
    // This pixel lies inside the 20 x 20 surface but outside the chosen square, so it would be
    // green if the rectangle were ignored.
    EXPECT_TRUE(mgt_near(x, 15, 15, mgt_clear));
    // A destination rectangle of its own.
    for (int i = 0; i < 4; i++)
        atom_setlong(av + 5 + i, i < 2 ? 20 : 5);
    // The 10 x 10 square is now scaled into 5 x 5 at (20, 20). Pixel (27, 22) tells the
    // difference: unscaled, the square would reach x = 30 and cover it.
    object_method_typed(x, gensym("image_surface_draw"), 9, av, nullptr);
    EXPECT_TRUE(mgt_near(x, 22, 22, mgt_green));
    EXPECT_TRUE(mgt_near(x, 27, 22, mgt_clear));
    EXPECT_EQ(own->asked, 2);
    // The only reference left is the one from creation, so the drawing messages neither destroyed
    // the surface nor kept it.
    EXPECT_EQ(own->own->refcount, 1) << "an object's surface stays its own";

    // A named matrix of the video component: a new surface each time, destroyed by the message.
    mgt_source *matrix = mgt_source_new(1, mgt_blue);
    // Registered under this name, the double can be found by messages that carry just the word
    // mgt_matrix.
    ASSERT_EQ(object_register(gensym("glimr"), gensym("mgt_matrix"), matrix), matrix);
    mgt_send(x, "clear_surface");
    // The word gmr_matrix may stand before the name, and the later messages do without it. The
    // offset 2 3 puts the 4 x 4 surface on x 2 to 6 and y 3 to 7, so pixel (3, 4) is covered.
    mgt_script(x, "set_source_surface gmr_matrix mgt_matrix 2 3; paint");
    EXPECT_EQ(matrix->asked, 1);
    EXPECT_TRUE(mgt_near(x, 3, 4, mgt_blue));
    atom pat = mgt_send(x, "pattern_create_for_surface mgt_matrix");
    ASSERT_EQ(pat.a_type, A_OBJ);
    EXPECT_EQ(matrix->asked, 2);
    EXPECT_EQ(mgt_sym(mgt_send(pat.a_w.w_obj, "get_type")), gensym("surface"));
    // The pattern still holds a surface after the message that made it has finished. The untyped
    // call gives the raw pointer.
    EXPECT_NE(object_method(pat.a_w.w_obj, gensym("get_surface_private")), nullptr);
    freeobject(pat.a_w.w_obj);
    mgt_send(x, "clear_surface");
    mgt_send(x, "image_surface_draw_fast mgt_matrix");
    EXPECT_TRUE(mgt_near(x, 1, 1, mgt_blue));
    EXPECT_EQ(matrix->asked, 3);
    // The name is taken back before the object is freed, so that no lookup can reach freed memory.
    object_unregister(matrix);
    freeobject(&matrix->ob);

    // Names that are no matrix and no readable image, and atoms that name nothing: nothing is drawn.
    mgt_send(x, "clear_surface");
    // Covers an unknown name, the word gmr_matrix with no name after it, a number, and no argument
    // at all.
    for (const char *m : {"image_surface_draw no_such_picture_here", "image_surface_draw gmr_matrix",
                          "image_surface_draw 3", "set_source_surface", "image_surface_draw_fast"})
        mgt_send(x, m);
    EXPECT_TRUE(mgt_near(x, 1, 1, mgt_clear));
    freeobject(&own->ob);
    object_free(x);
}

TEST(Mgraphics, SketchPicturesAreSurfacesAndCopyTheImage)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    atom size[2];
    atom_setlong(size, 6);
    atom_setlong(size + 1, 6);
    object *pic = static_cast<object *>(object_new_typed(csym_nobox, gensym("sketch_image"), 2, size));
    ASSERT_NE(pic, nullptr);
    // The four numbers are red, green, blue and alpha, so the picture becomes opaque green.
    mgt_send(pic, "clear 0 1 0 1");
    atom a;
    atom_setobj(&a, pic);
    object_method_typed(x, gensym("image_surface_draw"), 1, &a, nullptr);
    EXPECT_TRUE(mgt_near(x, 3, 3, mgt_green));
    // Just past the 6 x 6 picture: it is drawn at its own size and not stretched over the image.
    EXPECT_TRUE(mgt_near(x, 8, 8, mgt_clear));
    // The other way: a picture made from the drawing, its colours divided by alpha.
    mgt_script(x, "set_source_rgba 1 0 0 0.5; rectangle 10 10 5 5; fill");
    atom_setobj(&a, x);
    object *copy = static_cast<object *>(object_new_typed(csym_nobox, gensym("sketch_image"), 1, &a));
    ASSERT_NE(copy, nullptr);
    // The pixel is inside the half transparent square at 10 to 15, clear of the green picture. A
    // stored red already multiplied by alpha would read about 0.5 here instead of 1.
    std::vector<double> px = mgt_floats(mgt_send(copy, "getpixel 12 12"));
    ASSERT_EQ(px.size(), 4u);
    EXPECT_NEAR(px[0], 1, 0.02) << "not multiplied by alpha";
    // Half of 255 has no exact 8-bit value, so the alpha is near 0.5 and not equal to it.
    EXPECT_NEAR(px[3], 0.5, 0.02);
    freeobject(copy);
    freeobject(pic);
    object_free(x);
}

TEST(Mgraphics, PathsAreCopiedAndAppended)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    mgt_send(x, "rectangle 2 2 6 6");
    atom path = mgt_send(x, "copy_path");
    ASSERT_EQ(path.a_type, A_OBJ);
    EXPECT_EQ(object_classname(path.a_w.w_obj), gensym("mgraphics_path"));
    // new_path drops the rectangle from the context, so the fill below can only draw what
    // append_path brings back from the copy.
    mgt_script(x, "new_path; set_source_rgb 0 1 0");
    object_method_typed(x, gensym("append_path"), 1, &path, nullptr);
    mgt_send(x, "fill");
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_green));
    EXPECT_TRUE(mgt_near(x, 12, 12, mgt_clear));
    // in_fill on the current path.
    mgt_send(x, "rectangle 10 10 5 5");
    // The answer is 1 or 0 as a long. The point (1, 1) lies outside both rectangles used in this
    // test.
    EXPECT_EQ(mgt_long(mgt_send(x, "in_fill 12 12")), 1);
    EXPECT_EQ(mgt_long(mgt_send(x, "in_fill 1 1")), 0);
    PostCapture cap;
    t_plixerr err;
    // One coordinate is missing, which must give both an error result and a post in the console.
    mgt_send(x, "in_fill 5", &err);
    EXPECT_NE(err, PLIX_ERR_NONE);
    EXPECT_NE(cap.text().find("mgraphics: in_fill needs x and y args"), std::string::npos);
    freeobject(path.a_w.w_obj);
    object_free(x);
}

TEST(Mgraphics, GroupsPopIntoPatterns)
{
    t_mgraphics *x = mgt_offscreen("20 20");
    ASSERT_NE(x, nullptr);
    mgt_script(x, "push_group; set_source_rgb 0 0 1; rectangle 0 0 10 10; fill");
    // While the group is open the object's own surface stays untouched.
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_clear)) << "drawn into the group";
    atom g = mgt_send(x, "pop_group");
    ASSERT_EQ(g.a_type, A_OBJ);
    object_method_typed(x, gensym("set_source"), 1, &g, nullptr);
    // paint covers the whole image, but the group is transparent outside its square, so only the
    // square shows.
    mgt_send(x, "paint");
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_blue));
    freeobject(g.a_w.w_obj);
    object_free(x);
}

// A 10 x 10 drawing filled with red; the size and colour checks below rest on these values.
const char *const mgt_svg_text =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect x=\"0\" y=\"0\" width=\"10\" "
    "height=\"10\" fill=\"#ff0000\"/></svg>";

TEST(Mgraphics, SvgDrawingsRenderRecolouredAndFailClearly)
{
    t_mgraphics *x = mgt_offscreen("30 30");
    ASSERT_NE(x, nullptr);
    atom text;
    // The whole text goes into one symbol. mgt_atoms would split it at its spaces.
    atom_setsym(&text, gensym(mgt_svg_text));
    object *svg = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics_svg"), 1, &text));
    ASSERT_NE(svg, nullptr);
    EXPECT_EQ(object_attr_getlong(svg, gensym("loaded")), 1);
    double size[2] = {0, 0};
    // The call returns how many values it wrote, so 2 means that both width and height were
    // answered.
    EXPECT_EQ(object_attr_getdouble_array(svg, gensym("size"), 2, size), 2);
    EXPECT_EQ(size[0], 10);
    EXPECT_EQ(size[1], 10);
    atom av[6];
    atom_setobj(av, svg);
    object_method_typed(x, gensym("svg_render"), 1, av, nullptr);
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_red));
    EXPECT_TRUE(mgt_near(x, 15, 15, mgt_clear));
    // Recoloured, into a rectangle of its own.
    mgt_send(svg, "mapcolor 1 0 0 1 0 0 1 1");
    mgt_send(svg, "mapcolor 1 0 0");
    // The first four numbers are the target rectangle, which places the 10 x 10 drawing at (20,
    // 20) with its centre at (25, 25).
    const double r[5] = {20, 20, 10, 10, 1};
    for (int i = 0; i < 5; i++)
        atom_setfloat(av + 1 + i, r[i]);
    object_method_typed(x, gensym("svg_render"), 6, av, nullptr);
    EXPECT_TRUE(mgt_near(x, 25, 25, mgt_blue));
    mgt_send(svg, "mapreset");
    mgt_send(x, "clear_surface");
    // Only the first atom is passed now, so the drawing goes back to the top left corner at its
    // own size.
    object_method_typed(x, gensym("svg_render"), 1, av, nullptr);
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_red)) << "the drawing keeps its own colours";
    freeobject(svg);
    // From text directly, through a temporary.
    mgt_send(x, "clear_surface");
    object_method_typed(x, gensym("svg_render"), 1, &text, nullptr);
    EXPECT_TRUE(mgt_near(x, 5, 5, mgt_red));

    // The first argument is taken as a file name and the second as XML text, and each has its own
    // message.
    struct Case {
        const char *arg, *posted;
    } failures[] = {
        {"no_such_drawing.svg", "could not locate svg file: no_such_drawing.svg"},
        {"<svg broken", "could not create svg object from XML string"},
    };
    for (const Case &c : failures) {
        PostCapture cap;
        atom a;
        atom_setsym(&a, gensym(c.arg));
        // The surface is cleared for each case, since red left at (5, 5) from an earlier render
        // would break the check.
        mgt_send(x, "clear_surface");
        object_method_typed(x, gensym("svg_render"), 1, &a, nullptr);
        EXPECT_NE(cap.text().find(c.posted), std::string::npos) << c.arg;
        EXPECT_TRUE(mgt_near(x, 5, 5, mgt_clear));
        object *o = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics_svg"), 1, &a));
        ASSERT_NE(o, nullptr) << "the object survives";
        EXPECT_EQ(object_attr_getlong(o, gensym("loaded")), 0);
        // Both values are still written for a failed drawing. They replace the 10 read earlier, so
        // the 0 below is a real answer.
        EXPECT_EQ(object_attr_getdouble_array(o, gensym("size"), 2, size), 2);
        EXPECT_EQ(size[0], 0);
        freeobject(o);
    }
    object_free(x);
}

// An owner box stand-in: "paint" records the view it was handed; the second class also answers
// "newpatcherview", so "parentpaint" leaves it alone.
struct mgt_owner {
    // As in mgt_source, the header has to be the first member.
    object ob;
    // Kept only for comparison; the view is neither owned nor freed here.
    void *painted_view;
    // Shows both that a paint happened and, by staying the same, that one did not.
    long paints;
};
// One class for each kind, indexed by the argument of mgt_owner_new and made on first use.
plixclass *s_mgt_owner_class[2] = {nullptr, nullptr};

void mgt_owner_paint(mgt_owner *x, void *view)
{
    x->painted_view = view;
    x->paints++;
}

mgt_owner *mgt_owner_new(int kind)
{
    if (!s_mgt_owner_class[kind]) {
        plixclass *c = class_new(kind ? "mgt_owner_view" : "mgt_owner", nullptr, nullptr, sizeof(mgt_owner),
                                 nullptr, 0);
        class_addmethod(c, PLIX_METHOD(mgt_owner_paint), "paint", A_CANT, 0);
        // Having the method is what sets this class apart. It shares the counting function, so a
        // call of either method would raise paints.
        if (kind)
            class_addmethod(c, PLIX_METHOD(mgt_owner_paint), "newpatcherview", A_CANT, 0);
        class_register(gensym("nobox"), c);
        s_mgt_owner_class[kind] = c;
    }
    mgt_owner *x = static_cast<mgt_owner *>(object_alloc(s_mgt_owner_class[kind]));
    x->painted_view = nullptr;
    x->paints = 0;
    return x;
}

TEST(Mgraphics, BoundModeDrawsIntoTheContextItsOwnerStores)
{
    mgt_owner *owner = mgt_owner_new(0);
    atom a;
    atom_setobj(&a, owner);
    t_mgraphics *x = static_cast<t_mgraphics *>(object_new_typed(csym_nobox, gensym("mgraphics"), 1, &a));
    ASSERT_NE(x, nullptr);
    // A bound object makes no surface of its own; it draws only through the context it is given.
    EXPECT_EQ(x->m_surface, nullptr);
    EXPECT_EQ(x->m_owner, &owner->ob);
    // The owner's code can store the context and the view, as happens below, but users may not set
    // the one or read the other.
    EXPECT_FALSE(object_attr_usercanset(x, gensym("jgraphics")));
    EXPECT_FALSE(object_attr_usercanget(x, gensym("view")));
    // Surface and context belong to the test. The objects only borrow them, so they are destroyed
    // after both objects are freed.
    t_jsurface *s = jgraphics_image_surface_create(0, 40, 20);
    t_jgraphics *g = jgraphics_create(s);
    // One paint: the owner stores context, size and view, then clears the context.
    object_attr_setobj(x, gensym("jgraphics"), reinterpret_cast<object *>(g));
    t_atom_long size[2] = {40, 20};
    object_attr_setlong_array(x, gensym("size"), 2, size);
    object_attr_setobj(x, gensym("view"), &owner->ob);
    x->m_relative = 1;
    // At 40 x 20 one unit is 10 pixels, so the rectangle starts at (0, 0) and is 20 x 20. That is
    // the left half: (5, 10) is inside and (30, 10) is not.
    mgt_script(x, "set_source_rgb 0 1 0; rectangle -2 1 2 2; fill");
    EXPECT_TRUE(mgt_snear(s, 5, 10, mgt_green));
    EXPECT_TRUE(mgt_snear(s, 30, 10, mgt_clear));
    mgt_send(x, "parentpaint");
    EXPECT_EQ(owner->paints, 1);
    // The view passed to "paint" is the one stored in the attribute, here the owner itself.
    EXPECT_EQ(owner->painted_view, owner);
    mgt_send(x, "attr_setfill");
    mgt_send(x, "redraw"); // not an interface box: nothing to redraw, and nothing breaks
    object_attr_setobj(x, gensym("jgraphics"), nullptr);
    PostCapture cap;
    mgt_send(x, "stroke");
    mgt_send(x, "parentpaint");
    EXPECT_NE(cap.text().find("mgraphics: no jgraphics context"), std::string::npos);
    // The count is still 1, so without a context "parentpaint" does not reach the owner at all.
    EXPECT_EQ(owner->paints, 1);
    // An owner that shows a patcher view is not painted by "parentpaint".
    mgt_owner *viewer = mgt_owner_new(1);
    atom_setobj(&a, viewer);
    object *y = static_cast<object *>(object_new_typed(csym_nobox, gensym("mgraphics"), 1, &a));
    ASSERT_NE(y, nullptr);
    // The context is still alive and is stored here, so the missing paint below comes from the
    // kind of owner and not from a missing context.
    object_attr_setobj(y, gensym("jgraphics"), reinterpret_cast<object *>(g));
    object_attr_setobj(y, gensym("view"), &viewer->ob);
    mgt_send(y, "parentpaint");
    EXPECT_EQ(viewer->paints, 0);
    object_free(y);
    object_free(x);
    // The context goes before the surface it draws into.
    jgraphics_destroy(g);
    jgraphics_surface_destroy(s);
    freeobject(&owner->ob);
    freeobject(&viewer->ob);
}

TEST(Mgraphics, InitAndTheStoredFlags)
{
    t_mgraphics *x = mgt_offscreen("");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_attr_getlong(x, gensym("autosketch")), 1);
    EXPECT_EQ(object_attr_getlong(x, gensym("autopaint")), 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("autofill")), 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("relative_coords")), 0);
    // init swaps these two flags: autosketch goes from 1 to 0 and autopaint from 0 to 1.
    mgt_send(x, "init");
    EXPECT_EQ(object_attr_getlong(x, gensym("autosketch")), 0);
    EXPECT_EQ(object_attr_getlong(x, gensym("autopaint")), 1);
    // The pointer is the object's own surface and not a copy, so the caller must not destroy it.
    EXPECT_EQ(object_method(x, gensym("get_surface_private")), static_cast<void *>(x->m_surface));
    // user_to_device through a transformed context, answered in the object's coordinates.
    mgt_send(x, "translate 10 5");
    // With the shift (10, 5) the point (1, 2) becomes (11, 7), and the opposite message below
    // takes it back. Small whole numbers make the exact comparison possible.
    std::vector<double> p = mgt_floats(mgt_send(x, "user_to_device 1 2"));
    EXPECT_EQ(p, (std::vector<double>{11, 7}));
    p = mgt_floats(mgt_send(x, "device_to_user 11 7"));
    EXPECT_EQ(p, (std::vector<double>{1, 2}));
    t_plixerr err;
    mgt_send(x, "user_to_device 1", &err);
    EXPECT_NE(err, PLIX_ERR_NONE);
    object_free(x);
}

} // namespace
