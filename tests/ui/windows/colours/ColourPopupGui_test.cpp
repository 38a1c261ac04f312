// The colour picker popup in real windows under openbox, driven by real clicks and keys: a colour well's
// stand-in (a plain component painting its owner's colour) opens the popup below its middle when clicked, as
// the well does; the palette grid shows the current palette's colours on the screen; clicking a swatch sets
// the owner's "color", sends it "updatecolor", and the well shows the colour; Escape, or a click outside,
// closes the popup (the owner hears "popuphiding").
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/popup/menuscript_helper.h"

#include "app/prefs/prefs.h"
#include "graphics/colour/jrgba.h"
#include "graphics/patterns/jfill.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/view/patcherview.h"

#include "ui/windows/colours/colorpalettes.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <cstddef>
#include <cstdlib>

namespace ColourPopupGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* The owner: what the popup needs of a colour well. */
typedef struct _testwell {
    object ob;
    void *obex;
    double color[4];
    double color1[4];
    double color2[4];
    char filltype;
    long sets;
    long updates;
    long pickers;
    long hidings;
    juce::Component *shown;
} t_testwell;

plixclass *s_testwell = nullptr;

void testwell_updatecolor(t_testwell *x, const t_jrgba *)
{
    x->updates++;
    if (x->shown)
        x->shown->repaint();
}

void testwell_picker(t_testwell *x, t_atom_long, const t_jrgba *)
{
    x->pickers++;
}

void testwell_colornotify(t_testwell *, symbol *) {}

/* The fill: a gradient of the two colours. */
void testwell_get(t_testwell *x, t_fillspec *f)
{
    *f = t_fillspec{};
    f->f_gradient = 1;
    f->f_angle = 270;
    jrgba_set(&f->f_color1, x->color1[0], x->color1[1], x->color1[2], x->color1[3]);
    jrgba_set(&f->f_color2, x->color2[0], x->color2[1], x->color2[2], x->color2[3]);
    f->f_proportion = 0.5;
}

void testwell_set(t_testwell *x, const t_fillspec *, t_atom_long)
{
    x->sets++;
}

void *testwell_notify(t_testwell *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("popuphiding"))
        x->hidings++;
    return nullptr;
}

void *testwell_new(symbol *, long, atom *)
{
    auto *x = (t_testwell *)object_alloc(s_testwell);
    if (x) {
        x->color[0] = x->color[1] = x->color[2] = 0.5;
        x->color[3] = 1;
    }
    return x;
}

void testwell_initclass()
{
    if (s_testwell)
        return;
    plixclass *c = class_new("colorpopuptestwell", PLIX_METHOD(testwell_new), nullptr, (long)sizeof(t_testwell), nullptr,
                             0);
    class_obexoffset_set(c, (long)offsetof(t_testwell, obex));
    class_addmethod(c, PLIX_METHOD(testwell_updatecolor), "updatecolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwell_picker), "picker", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwell_colornotify), "colornotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwell_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwell_get), "get", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(testwell_set), "set", A_CANT, 0);
    for (const char *name : {"color1", "color2"})
        class_addattr(c, attr_offset_array_new(name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                               (long)(name[5] == '1' ? offsetof(t_testwell, color1)
                                                                     : offsetof(t_testwell, color2))));
    class_addattr(c, attr_offset_array_new("color", csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba),
                                           0, (long)offsetof(t_testwell, color)));
    class_addattr(c, attr_offset_new("filltype", csym_char, 0, nullptr, nullptr, (long)offsetof(t_testwell, filltype)));
    class_register(csym_nobox, c);
    s_testwell = c;
}

juce::Colour colour_popup_gui_colour_of(const t_testwell *w)
{
    return juce::Colour::fromFloatRGBA((float)w->color[0], (float)w->color[1], (float)w->color[2], 1.0f);
}

/* The well on the screen: it paints its owner's colour and opens the popup at a click, as the well does. */
struct Well : juce::Component {
    t_testwell *owner = nullptr;
    object *ownerView = nullptr;
    object *popup = nullptr;
    long flags = 3;
    void paint(juce::Graphics &g) override { g.fillAll(colour_popup_gui_colour_of(owner)); }
    void mouseDown(const juce::MouseEvent &) override
    {
        atom a[3];
        atom_setobj(a, owner);
        atom_setlong(a + 1, 0);
        atom_setlong(a + 2, flags);
        popup = (object *)object_new_typed(csym_nobox, gensym("colorpopup"), 3, a);
        if (!popup)
            return;
        const juce::Rectangle<int> r = getScreenBounds();
        const double rect[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
        object_method(popup, gensym("show"), nullptr, ownerView, rect);
    }
};

bool colourPopupGuiNear(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) < 30 && std::abs(a.getGreen() - b.getGreen()) < 30
           && std::abs(a.getBlue() - b.getBlue()) < 30;
}

t_jpatcher *patcher_new()
{
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    if (!p)
        return nullptr;
    double r[4] = {60, 420, 400, 200};
    object_attr_setdouble_array(p, gensym("rect"), 4, r);
    p->p_defrect = {r[0], r[1], r[2], r[3]};
    return p;
}

class GuiColourPopup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        jpopupholder_initclass();
        colorpopup_initclass();
        testwell_initclass();
        simpleprefs_init();
        ASSERT_NE(simpleprefs_dictionary(), nullptr);
        dictionary_deleteentry(simpleprefs_dictionary(), gensym("userpalettes"));
        colorpopup_resetpalettes();
        colorpopup_initpalettes();
        // The first user palette holds red, green and blue in its first three slots.
        const t_jrgba colours[3] = {{1, 0, 0, 1}, {0, 0.8, 0, 1}, {0, 0, 1, 1}};
        for (long i = 0; i < 3; i++)
            colorpopup_store(colorpopup_palette(0), i, colours + i);
        ASSERT_TRUE(colorpopup_setcurrentpalette(0));

        owner = (t_testwell *)object_new_typed(csym_nobox, gensym("colorpopuptestwell"), 0, nullptr);
        ASSERT_NE(owner, nullptr);
        // What the owner notifies, heard as the owner's own listeners hear it.
        listener = (t_testwell *)object_new_typed(csym_nobox, gensym("colorpopuptestwell"), 0, nullptr);
        ASSERT_NE(listener, nullptr);
        object_attach_byptr_register(listener, owner, csym_nobox);
        ownerPatcher = patcher_new();
        ASSERT_NE(ownerPatcher, nullptr);
        atom a;
        atom_setobj(&a, ownerPatcher);
        ownerView = (object *)object_new_typed(csym_nobox, gensym("patcherview"), 1, &a);
        ASSERT_NE(ownerView, nullptr);
        object_method(ownerView, gensym("vis"));
        well.owner = owner;
        well.ownerView = ownerView;
        owner->shown = &well;
        well.setBounds(300, 80, 40, 20);
        well.addToDesktop(0);
        ASSERT_TRUE(gh::showAndWait(well, false));
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        if (t_colorpopup *p = colorpopup_current())
            object_free(p);
        well.removeFromDesktop();
        if (ownerView)
            object_free(ownerView);
        if (ownerPatcher)
            object_free(ownerPatcher);
        if (owner)
            object_free(owner);
        if (listener)
            object_free(listener);
        colorpopup_resetpalettes();
        gh::settle();
    }
    /* Clicks the well and waits for the popup's window on the screen. */
    juce::Component *open()
    {
        gh::click(gh::centreOf(well));
        juce::Component *holder = nullptr;
        const bool shown = gh::waitFor([&] {
            t_colorpopup *p = colorpopup_current();
            if (!p || !p->view)
                return false;
            juce::Component *c = nullptr;
            object_method(p->view, csym_getcomponent, &c);
            holder = c ? c->getTopLevelComponent() : nullptr;
            return holder && holder->isShowing();
        });
        if (!shown || !gh::waitUntilPlaced(*holder))
            return nullptr;
        gh::settle();
        return holder;
    }
    /* The screen point of the grid's k-th swatch. */
    juce::Point<int> swatch(long k)
    {
        t_colorpopup *p = colorpopup_current();
        t_rect r{};
        if (!p || !p->grid || jbox_get_rect_for_view((t_jbox *)p->grid, p->view, &r) != PLIX_ERR_NONE)
            return {};
        juce::Component *canvas = nullptr;
        object_method(p->view, csym_getcomponent, &canvas);
        if (!canvas)
            return {};
        const double cw = r.width / 10, ch = r.height / 3;
        return canvas->getScreenPosition()
               + juce::Point<int>((int)(r.x + cw * (double)(k % 10) + cw / 2), (int)(r.y + ch * (double)(k / 10) + ch / 2));
    }
    bool closed()
    {
        return gh::waitFor([] {
            sched_dequeue();   // the application's pump runs the main queue; this process has none
            return colorpopup_current() == nullptr;
        });
    }

    t_testwell *owner = nullptr, *listener = nullptr;
    t_jpatcher *ownerPatcher = nullptr;
    object *ownerView = nullptr;
    Well well;
    static gh::Session *session_;
};

gh::Session *GuiColourPopup::session_ = nullptr;

TEST_F(GuiColourPopup, ClickingASwatchGivesTheWellItsColourAndEscapeCloses)
{
    juce::Component *holder = open();
    ASSERT_NE(holder, nullptr);
    t_colorpopup *p = colorpopup_current();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->grid, nullptr) << "the palette grid was made";
    EXPECT_EQ(owner->pickers, 1) << "the open system panel follows the colour";

    // Below the well's middle, 204 wide; the canvas of the popup patcher at that place.
    juce::Component *canvas = nullptr;
    object_method(p->view, csym_getcomponent, &canvas);
    ASSERT_NE(canvas, nullptr);
    const juce::Rectangle<int> placed = canvas->getScreenBounds();
    EXPECT_EQ(placed.getWidth(), 204);
    EXPECT_EQ(placed.getHeight(), 286);
    EXPECT_EQ(placed.getX(), well.getScreenBounds().getCentreX() - 102);
    EXPECT_EQ(placed.getY(), well.getScreenBounds().getBottom());

    // The palette on the screen: the first three swatches red, green and blue.
    const juce::Point<int> green = swatch(1);
    juce::Image shot;
    const bool drawn = gh::waitFor([&] {
        shot = gh::grabScreen(placed);
        const juce::Point<int> g = green - placed.getPosition();
        const juce::Point<int> r = swatch(0) - placed.getPosition();
        return shot.isValid() &&
               colourPopupGuiNear(shot.getPixelAt(g.x, g.y), juce::Colour::fromFloatRGBA(0, 0.8f, 0, 1)) &&
               colourPopupGuiNear(shot.getPixelAt(r.x, r.y), juce::Colours::red);
    });
    if (shot.isValid())
        gh::saveImage(shot, "colorpopup_palette");
    ASSERT_TRUE(drawn) << "the palette's swatches are on the screen";

    // A click on the green swatch: the owner takes it and the well shows it.
    gh::click(green);
    ASSERT_TRUE(gh::waitFor([&] { return owner->updates >= 1; })) << "the owner was sent \"updatecolor\"";
    EXPECT_NEAR(owner->color[0], 0, 1e-6);
    EXPECT_NEAR(owner->color[1], 0.8, 1e-6);
    EXPECT_NEAR(owner->color[2], 0, 1e-6);
    const bool shows = gh::waitFor([&] {
        const juce::Image w = gh::grabScreen(well.getScreenBounds());
        return w.isValid() && colourPopupGuiNear(w.getPixelAt(20, 10), juce::Colour::fromFloatRGBA(0, 0.8f, 0, 1));
    });
    EXPECT_TRUE(shows) << "the well shows the colour picked";
    EXPECT_NE(colorpopup_current(), nullptr) << "a pick leaves the popup open";

    // Escape closes it, and the owner hears so.
    gh::moveTo(gh::centreOf(*holder));
    gh::pressKey("Escape");
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener->hidings, 1);
}

TEST_F(GuiColourPopup, AClickOutsideClosesItAndAClickInsideDoesNot)
{
    juce::Component *holder = open();
    ASSERT_NE(holder, nullptr);
    const juce::Rectangle<int> bounds = holder->getScreenBounds();
    // Inside, on no swatch: it stays.
    gh::click(bounds.getTopLeft() + juce::Point<int>(100, 8));
    gh::settle();
    sched_dequeue();
    EXPECT_NE(colorpopup_current(), nullptr);
    EXPECT_EQ(owner->updates, 0);

    // In the owner's window: it closes.
    juce::Component *ownerCanvas = nullptr;
    object_method(ownerView, csym_getcomponent, &ownerCanvas);
    ASSERT_NE(ownerCanvas, nullptr);
    gh::click(gh::centreOf(*ownerCanvas));
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener->hidings, 1);
}

/* The screen centre of one of the popup's boxes. */
juce::Point<int> centre_of_box(t_colorpopup *p, object *box)
{
    t_rect r{};
    juce::Component *canvas = nullptr;
    if (!p || !box || jbox_get_rect_for_view((t_jbox *)box, p->view, &r) != PLIX_ERR_NONE)
        return {};
    object_method(p->view, csym_getcomponent, &canvas);
    return canvas ? canvas->getScreenPosition() + juce::Point<int>((int)(r.x + r.width / 2), (int)(r.y + r.height / 2))
                  : juce::Point<int>();
}

/* Clicks the box and chooses the n-th item of the menu it opens with the keyboard, from inside the menu's
   own modal loop (menuscript_helper.h); false when no menu came up. */
bool choose_from_menu(t_colorpopup *p, object *box, int n)
{
    MenuScript script([n](juce::Component &) {
        for (int i = 0; i < n; i++)
            gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(centre_of_box(p, box));
    gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; });
    gh::settle();
    return script.ran;
}

TEST_F(GuiColourPopup, ThePaletteMenuChoosesAPaletteAndTheClipboardMenuPastesAColourOrRefusesText)
{
    juce::Component *holder = open();
    ASSERT_NE(holder, nullptr);
    t_colorpopup *p = colorpopup_current();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->nameclick, nullptr);
    ASSERT_EQ(colorpopup_currentpaletteindex(), 0);
    ASSERT_EQ(object_attr_getobj(p->nameclick, gensym("listener")), (object *)p);

    // The second palette from the palette menu: the popup stays open and the grid shows it (empty).
    ASSERT_TRUE(choose_from_menu(p, p->nameclick, 2));
    sched_dequeue();
    EXPECT_EQ(colorpopup_currentpaletteindex(), 1);
    ASSERT_EQ(colorpopup_current(), p) << "a choice in the popup's own menu does not close it";
    gh::settle();
    const juce::Point<int> first = swatch(0);
    EXPECT_TRUE(gh::waitFor([&] {
        sysqelem_dequeue();   // the box's redraw waits in the interface queue the application's pump runs
        const juce::Image shot = gh::grabScreen({first.x, first.y, 1, 1});
        return shot.isValid() && !colourPopupGuiNear(shot.getPixelAt(0, 0), juce::Colours::red);
    })) << "the empty palette replaces the red swatch";

    // Paste: six hexadecimal digits are a colour; two numbers are not, and change nothing.
    juce::SystemClipboard::copyTextToClipboard("ff8000");
    ASSERT_TRUE(choose_from_menu(p, p->hexclick, 3));
    EXPECT_EQ(owner->updates, 1);
    EXPECT_NEAR(owner->color[0], 1, 1e-6);
    EXPECT_NEAR(owner->color[1], 128 / 255.0, 1e-6);
    EXPECT_NEAR(owner->color[2], 0, 1e-6);
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image w = gh::grabScreen(well.getScreenBounds());
        return w.isValid() && colourPopupGuiNear(w.getPixelAt(20, 10), juce::Colour(0xffff8000));
    })) << "the well shows the pasted colour";
    juce::SystemClipboard::copyTextToClipboard("0.5 0.25");
    ASSERT_TRUE(choose_from_menu(p, p->hexclick, 3));
    EXPECT_EQ(owner->updates, 1) << "text that is no colour is refused";
    EXPECT_NEAR(owner->color[0], 1, 1e-6);
    sched_dequeue();
    EXPECT_EQ(colorpopup_current(), p);
}

TEST_F(GuiColourPopup, TheHostSequencersFirstPaletteShowsItsColoursAndGivesOneWhenClicked)
{
    juce::Component *holder = open();
    ASSERT_NE(holder, nullptr);
    t_colorpopup *p = colorpopup_current();
    ASSERT_NE(p, nullptr);
    const long index = colorpopup_palettecount() - 3;
    ASSERT_STREQ(colorpopup_palettename(index)->s_name, "Tarvix Colors 1");
    ASSERT_TRUE(choose_from_menu(p, p->nameclick, (int)index + 1));
    sched_dequeue();
    EXPECT_EQ(colorpopup_currentpaletteindex(), index);
    gh::settle();
    // Slot 14 is the key assignment's orange, slot 15 the MIDI assignment's blue.
    const juce::Colour orange(255, 100, 0), blue(64, 52, 239);
    const juce::Point<int> o = swatch(14), b = swatch(15);
    EXPECT_TRUE(gh::waitFor([&] {
        sysqelem_dequeue();
        const juce::Image a = gh::grabScreen({o.x, o.y, 1, 1}), c = gh::grabScreen({b.x, b.y, 1, 1});
        return a.isValid() && c.isValid() && colourPopupGuiNear(a.getPixelAt(0, 0), orange) &&
               colourPopupGuiNear(c.getPixelAt(0, 0), blue);
    })) << "the palette's swatches are on the screen";
    gh::click(b);
    ASSERT_TRUE(gh::waitFor([&] { return owner->updates >= 1; })) << "the owner was sent \"updatecolor\"";
    EXPECT_NEAR(owner->color[0], 64 / 255.0, 1e-6);
    EXPECT_NEAR(owner->color[1], 52 / 255.0, 1e-6);
    EXPECT_NEAR(owner->color[2], 239 / 255.0, 1e-6);
    EXPECT_NEAR(owner->color[3], 1, 1e-6);
}

bool hidden(object *box)
{
    return box && jbox_get_hidden((t_jbox *)box);
}

TEST_F(GuiColourPopup, EditingAGradientTheSecondColourButtonTakesThePickAndTheSettingsShowTheFill)
{
    owner->filltype = 1;
    for (int i = 0; i < 4; i++) {
        owner->color1[i] = i == 3 ? 1 : 0.2;
        owner->color2[i] = i == 3 ? 1 : 0.7;
    }
    well.flags = 11;
    juce::Component *holder = open();
    ASSERT_NE(holder, nullptr);
    t_colorpopup *p = colorpopup_current();
    ASSERT_NE(p, nullptr);
    juce::Component *canvas = nullptr;
    object_method(p->view, csym_getcomponent, &canvas);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getHeight(), 286 + 26) << "the fill toolbar's row";
    ASSERT_TRUE(p->color1button && p->color2button && p->settingsbutton && p->filldemo);
    EXPECT_FALSE(hidden(p->color2button)) << "a gradient shows its buttons";
    EXPECT_TRUE(hidden(p->filldemo));
    EXPECT_EQ(p->edittarget, 0);

    // The second colour's button released (its notice, as the button sends it): the next pick is colour 2's.
    object_notify(p->color2button, gensym("mouseup"), nullptr);
    EXPECT_EQ(p->edittarget, 1);
    gh::settle();
    const juce::Point<int> red = swatch(0);
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image shot = gh::grabScreen({red.x, red.y, 1, 1});
        return shot.isValid() && colourPopupGuiNear(shot.getPixelAt(0, 0), juce::Colours::red);
    })) << "the palette is on the screen below the toolbar";
    gh::click(red);
    ASSERT_TRUE(gh::waitFor([&] { return owner->updates >= 1; }));
    EXPECT_NEAR(owner->color2[0], 1, 1e-6);
    EXPECT_NEAR(owner->color2[1], 0, 1e-6);
    EXPECT_NEAR(owner->color1[0], 0.2, 1e-6) << "colour 1 untouched";
    EXPECT_NEAR(owner->color[0], 0.5, 1e-6) << "the plain colour untouched";

    // The settings: the colour widgets hidden, the fill editor shown with the owner's fill.
    object_notify(p->settingsbutton, gensym("mouseup"), nullptr);
    EXPECT_EQ(p->edittarget, 2);
    EXPECT_TRUE(hidden(p->grid));
    EXPECT_FALSE(hidden(p->filldemo));
    t_fillspec shown{};
    ASSERT_EQ(object_attr_getfillspec(p->filldemo, csym_bgcolor, &shown), 0);
    EXPECT_EQ(shown.f_gradient, 1);
    EXPECT_NEAR(shown.f_color1.red, 0.2, 1e-6);
    EXPECT_NEAR(shown.f_color2.red, 1, 1e-6) << "the pick made colour 2 red";
    gh::settle();
    // On the screen the grid's place now shows the fill editor, not the red swatch.
    const bool covered = gh::waitFor([&] {
        sysqelem_dequeue();
        const juce::Image shot = gh::grabScreen({red.x, red.y, 1, 1});
        return shot.isValid() && !colourPopupGuiNear(shot.getPixelAt(0, 0), juce::Colours::red);
    });
    EXPECT_TRUE(covered);
    // A click on the grid's old place picks nothing.
    const long updates = owner->updates;
    gh::click(red);
    gh::settle();
    EXPECT_EQ(owner->updates, updates);
}

} // namespace
} // namespace ColourPopupGui_tests
