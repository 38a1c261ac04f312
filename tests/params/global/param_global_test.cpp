// The global parameter settings: the palette's names both ways through the instance's messages, the colour in
// force or else the palette's default, and class attributes whose default colour follows a palette name: a
// "colors_changed" moves those of the defaults object and those of the shared style together, inside one update
// transaction, leaves registrations of names outside the palette alone and says which palette colour is missing.
#include <gtest/gtest.h>

#include "postcapture.h"

#include "graphics/colour/tarvixcolors.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/global/param_global.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_editing.h"

#include <cstddef>
#include <string>
#include <vector>

namespace param_global_tests {
namespace {

/* A class with three colour attributes that have named defaults. */
struct PgBox {
    // The object header has to come first, so that a pointer to the struct is also a pointer to
    // its object.
    object ob;
    // Each colour is four doubles, matching the float64 count of 4 given when its attribute is
    // added.
    double bg[4], fg[4], text[4];
};
plixclass *s_pgbox = nullptr;

void pgbox_setup()
{
    // The class stays registered for the whole run, while the fixture asks for it before every
    // test; only the first call builds it.
    if (s_pgbox)
        return;
    // No constructor is given because no box is ever made: the tests use only the class's
    // attributes and their defaults.
    plixclass *c = class_new("pgbox", nullptr, nullptr, (long)sizeof(PgBox), nullptr, 0);
    ASSERT_NE(c, nullptr);
    const std::pair<const char *, size_t> attrs[] = {
        {"bgcolor", offsetof(PgBox, bg)}, {"fgcolor", offsetof(PgBox, fg)}, {"textcolor", offsetof(PgBox, text)}};
    for (const auto &a : attrs) {
        class_addattr(c, attr_offset_array_new(a.first, gensym("float64"), 4, 0, nullptr, nullptr, 0, (long)a.second));
        // This makes the default readable as class name, underscore, attribute name, such as
        // "pgbox_bgcolor". Opaque red is thus what a test reads wherever no palette colour has
        // been applied.
        class_attr_addattr_parse(c, a.first, "defaultname", gensym("float64"), 0, "1. 0. 0. 1.");
    }
    ASSERT_EQ(class_register(gensym("nobox"), c), 0);
    s_pgbox = c;
}

/* Counts what the settings' defaults object tells its listeners. */
struct Listener {
    object ob;
    long transactions;
    long changes;
};
plixclass *s_listener = nullptr;

// Any message other than these two is ignored, so the counters show whether changes came grouped
// or one by one.
void listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("defaultupdatetransaction"))
        ++x->transactions;
    else if (msg == gensym("defaultvaluechanged"))
        ++x->changes;
}

Listener *listener_new()
{
    if (!s_listener) {
        s_listener = class_new("pglistener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        // Changes in an object reach those attached to it through their "notify" method; without
        // it the counters would stay at zero.
        class_addmethod(s_listener, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), s_listener);
    }
    auto *x = (Listener *)object_alloc(s_listener);
    if (x)
        x->transactions = x->changes = 0;
    return x;
}

// Each entry is written with as many numbers as it is given, which lets a test send lists of the
// wrong length. The caller frees the result.
t_dictionary *colours(const std::vector<std::pair<const char *, std::vector<double>>> &entries)
{
    t_dictionary *d = dictionary_new();
    for (const auto &e : entries) {
        std::vector<atom> av(e.second.size());
        for (size_t i = 0; i < av.size(); ++i)
            atom_setfloat(&av[i], e.second[i]);
        dictionary_appendatoms(d, gensym(e.first), (long)av.size(), av.data());
    }
    return d;
}

// The dictionary is freed as soon as the message returns, so colours that stay in force must not
// depend on it.
void colors_changed(const std::vector<std::pair<const char *, std::vector<double>>> &entries)
{
    t_dictionary *d = colours(entries);
    object_method(gensym("param_global_instance")->s_thing, gensym("colors_changed"), d);
    object_free(d);
}

std::vector<double> rgba(const t_jrgba &c)
{
    return {c.red, c.green, c.blue, c.alpha};
}

// Takes over the atom array and frees it, so callers must not use it afterwards.
std::vector<double> numbers(long ac, atom *av)
{
    std::vector<double> v;
    for (long i = 0; i < ac; ++i)
        v.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return v;
}

// Reads from the settings' own defaults object, not the application's. A failed read gives an
// empty list, which fails the comparison instead of reading a null pointer.
std::vector<double> named_default(const char *name)
{
    object *d = param_global_getdefaults(nullptr);
    long ac = 0;
    atom *av = nullptr;
    if (!d || object_attr_getvalueof(d, gensym(name), &ac, &av) != 0)
        return {};
    return numbers(ac, av);
}

// The style does not exist until a registration needs it, so before that the result is empty.
std::vector<double> style_value(const char *attr)
{
    auto *st = (t_style *)param_global_getstyleoverride(nullptr);
    long ac = 0;
    atom *av = nullptr;
    if (!st || style_getvalueof(st, gensym(attr), gensym(attr), gensym("pgbox"), &ac, &av, nullptr) != 0)
        return {};
    return numbers(ac, av);
}

/* Every test starts from fresh settings: no colour in force, nothing registered. */
class ParamGlobal : public testing::Test {
protected:
    // Freeing before creating matters: param_global_new returns the existing instance if there is
    // one, and colours and registrations from an earlier test would stay in it.
    void SetUp() override
    {
        pgbox_setup();
        parameter_free();
        ASSERT_NE(param_global_new(), nullptr);
    }
    // Leaves a new instance for whatever runs next in the process. A test may already have called
    // parameter_free itself, so that call has to work with nothing left to free.
    void TearDown() override
    {
        parameter_free();
        param_global_new();
    }
};

} // namespace

TEST_F(ParamGlobal, PaletteNamesBothWaysThroughTheInstance)
{
    object *g = gensym("param_global_instance")->s_thing;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g, param_global_new()) << "one instance";
    // Takes in both ends of the palette, 0 and 41, so that -1 and 42 below are the nearest indexes
    // outside it.
    const struct {
        long index;
        const char *name;
    } table[] = {{0, "surface_bg"}, {14, "key_assignment"}, {15, "midi_assignment"}, {38, "lcd_frame"},
                 {41, "lcd_control_fg_zombie"}};
    for (const auto &c : table) {
        // Untyped messages carry pointers, so the index goes in, and in the reverse lookup comes
        // back, as an integer of pointer size cast to or from a pointer.
        EXPECT_EQ(object_method(g, gensym("index_to_colorname"), (void *)(t_ptr_int)c.index), gensym(c.name));
        EXPECT_EQ((long)(t_ptr_int)object_method(g, gensym("colorname_to_index"), gensym(c.name)), c.index);
    }
    for (long outside : {-1L, 42L})
        EXPECT_EQ(object_method(g, gensym("index_to_colorname"), (void *)(t_ptr_int)outside), nullptr) << outside;
    // Names match by exact case, and an unknown one gives -1, since 0 is a valid index.
    EXPECT_EQ((long)(t_ptr_int)object_method(g, gensym("colorname_to_index"), gensym("Surface_bg")), -1);
    ASSERT_NE(param_global_getdefaults(g), nullptr);
    EXPECT_EQ(object_method(g, gensym("getdefaults")), param_global_getdefaults(g));
    EXPECT_NE(param_global_getdefaults(g), defaults_getinstance()) << "a defaults object of its own";
    EXPECT_EQ(object_method(g, gensym("getstyleoverride")), nullptr) << "no style until one is needed";
}

TEST_F(ParamGlobal, TheColourInForceElseThePaletteDefault)
{
    // The nines are no real colour, so a component the call failed to write would show.
    t_jrgba c = {9, 9, 9, 9};
    ASSERT_EQ(object_parameter_color_get(nullptr, gensym("value_arc"), &c), 0);
    EXPECT_EQ(rgba(c), (std::vector<double>{109 / 255., 215 / 255., 1.0, 1.0}));
    // Alpha starts at 0 here, so the 1.0 expected after the failed lookup must have been written
    // by the call.
    c = {9, 9, 9, 0};
    EXPECT_EQ(object_parameter_color_get(nullptr, gensym("no_such_colour"), &c), -1);
    EXPECT_EQ(rgba(c), (std::vector<double>{9, 9, 9, 1.0})) << "only the alpha is set";

    // three numbers read as opaque; a symbol, two numbers or five are not colours; names outside the palette
    // are kept too
    t_dictionary *d = colours({{"value_arc", {0.25, 0.5, 0.75}}, {"lcd_bg", {0.1, 0.2}},
                               {"led_bg", {0.1, 0.2, 0.3, 0.4, 0.5}}, {"my_own", {0.5, 0.5, 0.5, 0.5}}});
    // Added apart from the others because the helper writes only numbers.
    dictionary_appendsym(d, gensym("meter_bg"), gensym("red"));
    object_method(gensym("param_global_instance")->s_thing, gensym("colors_changed"), d);
    object_free(d);
    // A refused entry is as if it had not been sent: lcd_bg got two numbers and still reads its
    // palette default, 40 / 255 in each channel. my_own has no palette default to fall back on, so
    // its values prove it was stored.
    const struct {
        const char *name;
        std::vector<double> want;
    } table[] = {{"value_arc", {0.25, 0.5, 0.75, 1.0}},
                 {"lcd_bg", {40 / 255., 40 / 255., 40 / 255., 1.0}},
                 {"led_bg", {90 / 255., 90 / 255., 90 / 255., 1.0}},
                 {"meter_bg", {40 / 255., 40 / 255., 40 / 255., 1.0}},
                 {"my_own", {0.5, 0.5, 0.5, 0.5}}};
    for (const auto &row : table) {
        ASSERT_EQ(object_parameter_color_get(nullptr, gensym(row.name), &c), 0) << row.name;
        EXPECT_EQ(rgba(c), row.want) << row.name;
    }
    // The table of colours in force hangs on a symbol's s_thing, where other code can find it by
    // name. The three refused entries must leave no record in it.
    auto *current = (t_hashtab *)gensym("tarvix_current_colors")->s_thing;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(hashtab_getsize(current), 2) << "value_arc and my_own";

    // a later change updates the record in place
    colors_changed({{"value_arc", {1, 0, 0, 1}}});
    ASSERT_EQ(object_parameter_color_get(nullptr, gensym("value_arc"), &c), 0);
    EXPECT_EQ(rgba(c), (std::vector<double>{1, 0, 0, 1}));
    // The same table pointer is still valid and no second record was added for value_arc.
    EXPECT_EQ(hashtab_getsize(current), 2);

    // Both symbols must be cleared, or a lookup by name would reach freed memory.
    parameter_free();
    EXPECT_EQ(gensym("tarvix_current_colors")->s_thing, nullptr);
    EXPECT_EQ(gensym("param_global_instance")->s_thing, nullptr);
}

TEST_F(ParamGlobal, InitializingMakesEveryPaletteDefaultTheColourInForce)
{
    param_global_initializecolors();
    auto *current = (t_hashtab *)gensym("tarvix_current_colors")->s_thing;
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(hashtab_getsize(current), TARVIX_DEFAULT_COLOR_COUNT);
    for (long i = 0; i < TARVIX_DEFAULT_COLOR_COUNT; ++i) {
        object *rec = nullptr;
        ASSERT_EQ(hashtab_lookup(current, tarvix_default_color_symbol(i), &rec), 0) << i;
        t_jrgba want;
        tarvix_default_color_rgba(&want, i);
        // Reads the record as bare doubles, so this holds only while red, green, blue and alpha
        // are its first four, in that order.
        const auto *d = reinterpret_cast<const double *>(rec);
        EXPECT_EQ((std::vector<double>{d[0], d[1], d[2], d[3]}), rgba(want)) << i;
    }
}

TEST_F(ParamGlobal, ColoursChangedMovesRegisteredDefaultsAndTheStyleInOneTransaction)
{
    // Has to come before the registrations: they apply a colour at once only if it is already in
    // force.
    param_global_initializecolors();
    ASSERT_EQ(class_parameter_register_default_color(s_pgbox, gensym("bgcolor"), gensym("surface_bg")), 0);
    // Same palette name as bgcolor, but the flag sends this attribute to the shared style instead
    // of the defaults object, so one palette change has to reach both places.
    ASSERT_EQ(class_parameter_register_default_color_flags(s_pgbox, gensym("fgcolor"), gensym("surface_bg"),
                                                           PARAM_GLOBAL_COLOR_VIA_STYLE), 0);
    // A name outside the palette is accepted without an error; it simply never moves the
    // attribute. Only the null class is refused.
    ASSERT_EQ(class_parameter_register_default_color(s_pgbox, gensym("textcolor"), gensym("not_a_palette_name")), 0);
    EXPECT_EQ(class_parameter_register_default_color(nullptr, gensym("bgcolor"), gensym("surface_bg")), -1);
    // registering sets the colour in force at once
    const std::vector<double> grey = {135 / 255., 135 / 255., 135 / 255., 1.0};
    EXPECT_EQ(named_default("pgbox_bgcolor"), grey);
    EXPECT_EQ(style_value("fgcolor"), grey);
    auto *st = (t_style *)param_global_getstyleoverride(nullptr);
    // The flagged registration has created the style, which takes "global" as its parent.
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(object_attr_getsym(st, gensym("parentstyle")), gensym("global"));
    EXPECT_EQ(named_default("pgbox_textcolor"), (std::vector<double>{1, 0, 0, 1})) << "its class's own default";

    Listener *l = listener_new();
    ASSERT_NE(l, nullptr);
    object *defaults = param_global_getdefaults(nullptr);
    // Attached only after the registrations, so the counters cover nothing but the one change that
    // follows.
    object_attach_byptr_register(l, defaults, gensym("nobox"));
    // The second entry gives the unknown name a colour of its own, to show that textcolor keeps
    // its red even when a value is on offer.
    colors_changed({{"surface_bg", {0.5, 0.25, 0.125, 1}}, {"not_a_palette_name", {0, 1, 0, 1}}});
    // Detached before it is freed, so the defaults object has no listener left that no longer
    // exists.
    object_detach_byptr(l, defaults);
    EXPECT_EQ(named_default("pgbox_bgcolor"), (std::vector<double>{0.5, 0.25, 0.125, 1}));
    EXPECT_EQ(style_value("fgcolor"), (std::vector<double>{0.5, 0.25, 0.125, 1}));
    EXPECT_EQ(named_default("pgbox_textcolor"), (std::vector<double>{1, 0, 0, 1})) << "not a palette name";
    EXPECT_EQ(l->transactions, 1);
    EXPECT_EQ(l->changes, 0) << "the changes go to the transaction, not one by one";
    object_free(l);
    // the application's own defaults are not touched
    long ac = 0;
    atom *av = nullptr;
    // The same named default read from the other defaults object still gives the class's red, so
    // the two objects keep separate values.
    ASSERT_EQ(object_attr_getvalueof(defaults_getinstance(), gensym("pgbox_bgcolor"), &ac, &av), 0);
    EXPECT_EQ(numbers(ac, av), (std::vector<double>{1, 0, 0, 1}));
}

// Skips param_global_initializecolors on purpose, so the only colours in force are those the test
// sends.
TEST_F(ParamGlobal, AMissingPaletteColourIsSaidAndTheOthersStillMove)
{
    // no colour in force yet: registering sets nothing, and the first change misses lcd_bg
    ASSERT_EQ(class_parameter_register_default_color(s_pgbox, gensym("textcolor"), gensym("lcd_bg")), 0);
    ASSERT_EQ(class_parameter_register_default_color(s_pgbox, gensym("bgcolor"), gensym("control_bg")), 0);
    // Started after the registrations, so the text holds only what the colour change posts.
    PostCapture capture;
    // Sends control_bg alone. textcolor follows lcd_bg, which has no record yet, so it is reported
    // and passed over, and the work goes on to bgcolor.
    colors_changed({{"control_bg", {0, 0, 1, 1}}});
    const std::string said = capture.text();
    EXPECT_NE(said.find("missing colorname in ColorsChanged(): lcd_bg"), std::string::npos) << said;
    // The colour that was found must not be named in the posts.
    EXPECT_EQ(said.find("control_bg"), std::string::npos) << said;
    EXPECT_EQ(named_default("pgbox_bgcolor"), (std::vector<double>{0, 0, 1, 1}));
    // A missing colour is not replaced by its palette default here: the attribute keeps its
    // class's red.
    EXPECT_EQ(named_default("pgbox_textcolor"), (std::vector<double>{1, 0, 0, 1}));
}

} // namespace param_global_tests
