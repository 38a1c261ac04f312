// Popup menus without a screen: standard styles and colour slots on the menu's own look-and-feel, items
// (colours, ticks, icons from surfaces, shortcut texts, owner-drawn items), menus made from interface menus,
// the screen areas the showing calls open against, the size query of the GUI library's menus, the item
// callback, and the theme-coloured menu.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "graphics/surface/jsurface.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/DarkStylePopupMenu.h"
#include "ui/services/popup/JPopupMenuCallback.h"
#include "ui/services/popup/JPopupMenuLookAndFeel.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/scoped_theme_colour.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jpopupmenu_tests {
namespace {

// The argument must not be null: jpopupmenu_getjucemenu answers null for a null menu, and that
// would be dereferenced here. The reference is to the menu's live JUCE object, so items added
// later show through it.
juce::PopupMenu &menuOf(t_jpopupmenu *m) { return *static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(m)); }

// Lists the top level of the menu in order. Separators and section headers take a place of their
// own, and a submenu counts as the one entry that opens it. The pointers refer to the items stored
// in the menu, so they are good only until the menu is changed, cleared or destroyed.
std::vector<const juce::PopupMenu::Item *> itemsOf(const juce::PopupMenu &menu)
{
    std::vector<const juce::PopupMenu::Item *> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        out.push_back(&it.getItem());
    return out;
}

t_jrgba rgba(double r, double g, double b, double a)
{
    t_jrgba c;
    jrgba_set(&c, r, g, b, a);
    return c;
}

class PopupMenuTest : public ::testing::Test {
protected:
    // gtest runs this once for each suite, so the fixture derived from this one further down
    // starts JUCE again for itself. That works with the one shared pointer because suites run one
    // after another.
    static void SetUpTestSuite()
    {
        // JUCE takes a process for a standalone application when this factory pointer is set; the
        // factory itself may return null. One that is already there is kept.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        // Shuts JUCE down between suites. Every menu, component and look-and-feel of a test has to
        // be gone by then.
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *PopupMenuTest::gui_ = nullptr;

// A theme without the menu colours (the default one has none) leaves style 1 the look-and-feel's own: taken
// from the theme, the missing names were transparent, and every enabled entry drew no text.
TEST_F(PopupMenuTest, AStandardStyleKeepsTheLookAndFeelsColoursWhereTheThemeHasNone)
{
    // The order matches the theme names below: text, background, highlighted text, highlighted
    // background.
    const int ids[] = {juce::PopupMenu::textColourId, PlixLookAndFeel::menuPanelColourId,
                       juce::PopupMenu::highlightedTextColourId, juce::PopupMenu::highlightedBackgroundColourId};
    // Were one of these names defined, the comparison below would no longer be about missing
    // colours, so the test stops here.
    for (const char *name : {"menu_text", "menu_background", "menu_highlighted_text", "menu_highlighted_background"})
        ASSERT_EQ(jcolor_lookup(gensym(name)), nullptr) << name << " is in the theme the tests run with";
    Popup m(jpopupmenu_create());
    auto &lf = *jpopupmenu_getlookandfeel(m.get());
    // The expected values are read from the new menu itself, so the test holds whatever the
    // look-and-feel's defaults are.
    std::vector<juce::Colour> before;
    for (int id : ids)
        before.push_back(lf.findColour(id));
    jpopupmenu_setstandardstyle(m.get(), 1, 0, 0);
    for (size_t i = 0; i < std::size(ids); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lf.findColour(ids[i]), before[i]);
    }
    // Equality with the earlier colours would also hold if both were transparent, so the two text
    // colours are checked to be opaque as well.
    EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId).getAlpha(), 255);
    EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId).getAlpha(), 255);
}

TEST_F(PopupMenuTest, StandardStylesSetFontInsetAndStyleNumberAndRefuseOthers)
{
    // Four different colours, so that one landing in the wrong slot is noticed. They have to stay
    // in scope for the whole loop, as each round styles a new menu from the theme.
    const ScopedThemeColour text("menu_text", juce::Colour(0xff102030)),
        bg("menu_background", juce::Colour(0xff405060)), htext("menu_highlighted_text", juce::Colour(0xff708090)),
        hbg("menu_highlighted_background", juce::Colour(0xffa0b0c0));
    struct Case {
        long style, inset;
        double size;
        int styleNumber;
        double factor;
        int horizontalInset;
        bool bold, themeColours;
        const char *posted;
    };
    // With an inset the expected line height factor drops from 1.5 to 1.4: style 1 with inset 8
    // gives 1.4 and a horizontal inset of 8. The last three rows also pass inset 8 but expect 0,
    // factor 1.5 and style number 1, which is what an untouched menu reports: a refused style
    // changes nothing, not even the inset.
    const Case cases[] = {
        {1, 0, 0, 1, 1.5, 0, true, true, ""},
        {1, 8, 0, 1, 1.4, 8, true, true, ""},
        {1, 0, 14, 1, 1.5, 0, true, true, ""},
        {2, 0, 0, 2, 1.5, 0, false, false, ""},
        {2, 6, 12, 2, 1.4, 6, false, false, ""},
        {3, 8, 0, 1, 1.5, 0, false, false, "warning: no menu style 3 defined\n"},
        {0, 8, 0, 1, 1.5, 0, false, false, "warning: no menu style 0 defined\n"},
        {-1, 8, 0, 1, 1.5, 0, false, false, "warning: no menu style -1 defined\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " inset " + std::to_string(c.inset));
        Popup m(jpopupmenu_create());
        auto &lf = *jpopupmenu_getlookandfeel(m.get());
        // Taken before the call, for the cases in which the font or the text colour must stay as
        // it was.
        const juce::Font before = lf.getPopupMenuFont();
        const juce::Colour textBefore = lf.findColour(juce::PopupMenu::textColourId);
        // The capture encloses just the styling call, so its text is what that call posted, and an
        // empty string means it posted nothing.
        post_capture_begin();
        jpopupmenu_setstandardstyle(m.get(), c.style, c.inset, c.size);
        EXPECT_EQ(post_capture_end(), c.posted);
        EXPECT_EQ(lf.getStyleNumber(), c.styleNumber);
        EXPECT_DOUBLE_EQ(lf.getLineHeightFactor(), c.factor);
        EXPECT_EQ(lf.getHorizontalInset(), c.horizontalInset);
        const juce::Font font = lf.getPopupMenuFont();
        // A posted warning marks a refused style. The checks after this block are about accepted
        // ones, hence the continue.
        if (c.posted[0] != '\0') {
            EXPECT_EQ(font, before);
            EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), textBefore);
            continue;
        }
        EXPECT_EQ(font.isBold(), c.bold);
        // Size 0 asks for the style's default, 10.5 for style 1 and 9.5 for style 2; the row {2,
        // 6, 12} uses its own 12. The height is compared with that of a font built by menuFont
        // from the same size, not with the size itself.
        const double size = c.size != 0 ? c.size : (c.style == 1 ? 10.5 : 9.5);
        EXPECT_FLOAT_EQ(font.getHeight(), JPopupMenuLookAndFeel::menuFont(nullptr, c.bold, size).getHeight());
        if (c.themeColours) {
            EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xff102030));
            EXPECT_EQ(lf.findColour(PlixLookAndFeel::menuPanelColourId), juce::Colour(0xff405060));
            EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xff708090));
            EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xffa0b0c0));
        } else {
            // Style 2 leaves the text colour alone even though the theme defines menu_text during
            // this test.
            EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), textBefore);
        }
    }
    // The font height a caller reserves for a style-1 menu: 10.5 when no size is given.
    EXPECT_DOUBLE_EQ(jpopupmenu_standardstyle_fontheight(nullptr, 0),
                     jpopupmenu_standardstyle_fontheight(nullptr, 10.5));
    EXPECT_GT(jpopupmenu_standardstyle_fontheight(nullptr, 20), jpopupmenu_standardstyle_fontheight(nullptr, 10));
}

TEST_F(PopupMenuTest, ColoursWithZeroAlphaKeepTheirSlotTheHeaderColourAlwaysSets)
{
    const int ids[] = {juce::PopupMenu::textColourId, PlixLookAndFeel::menuPanelColourId,
                       juce::PopupMenu::highlightedTextColourId, juce::PopupMenu::highlightedBackgroundColourId};
    const t_jrgba given[] = {rgba(1, 0, 0, 1), rgba(0, 1, 0, 1), rgba(0, 0, 1, 1), rgba(1, 1, 0, 1)};
    // Round -1 sets all four colours; rounds 0 to 3 each make one transparent. In round 2, for
    // example, the highlighted text keeps the colour it had before, while text, background and
    // highlighted background take the given ones.
    for (int skipped = -1; skipped < 4; ++skipped) {
        SCOPED_TRACE(skipped);
        Popup m(jpopupmenu_create());
        auto &lf = *jpopupmenu_getlookandfeel(m.get());
        juce::Colour before[4];
        for (int i = 0; i < 4; ++i)
            before[i] = lf.findColour(ids[i]);
        t_jrgba c[4] = {given[0], given[1], given[2], given[3]};
        // Only the alpha is cleared. Red, green and blue stay as given, so a setter that ignored
        // the alpha would visibly change the slot.
        if (skipped >= 0)
            c[skipped].alpha = 0;
        jpopupmenu_setcolors(m.get(), c[0], c[1], c[2], c[3]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(lf.findColour(ids[i]), i == skipped ? before[i] : juce_color_from_jrgba(given[i])) << i;
    }
    Popup m(jpopupmenu_create());
    // Alpha 0 does not mean "keep" here: the transparent colour itself must end up in the slot.
    jpopupmenu_setheadercolor(m.get(), rgba(0.2, 0.4, 0.6, 0));
    EXPECT_EQ(jpopupmenu_getlookandfeel(m.get())->findColour(juce::PopupMenu::headerTextColourId),
              juce_color_from_doubles(0.2, 0.4, 0.6, 0));
}

TEST_F(PopupMenuTest, ItemsCarryTheirIdTextColourTickStateIconAndShortcut)
{
    Popup m(jpopupmenu_create());
    const t_jrgba red = rgba(1, 0, 0, 1);
    juce::Image pixels(juce::Image::ARGB, 8, 8, true);
    t_jsurface *withPixels = jgraphics_image_surface_create_from_juce_image(pixels);
    // A surface made from a null image has no pixels; the item given it must end up without an
    // icon instead of with an empty one.
    t_jsurface *without = jgraphics_image_surface_create_from_juce_image(juce::Image());
    juce::DrawablePath drawable;
    jpopupmenu_additem(m.get(), 1, "Plain", nullptr, 0, 0, nullptr);
    // The two ones make the item ticked and disabled. The accented letters are UTF-8 bytes, so the
    // check of the text below also covers the decoding.
    jpopupmenu_additem(m.get(), 2, "Red \xc3\xa9t\xc3\xa9", &red, 1, 1, withPixels);
    jpopupmenu_additem(m.get(), 3, "No pixels", nullptr, 0, 0, without);
    jpopupmenu_addseperator(m.get());
    jpopupmenu_addheader(m.get(), "Section");
    // The text "Cut X" is expected to reach the item as "shortcut: ctrl + X".
    jpopupmenu_additemwithshortcut(m.get(), 4, "Cut", nullptr, 0, 0, nullptr, &drawable, "Cut X");
    // Given both an image and a drawable, the item takes the image. The null shortcut must leave
    // an empty description.
    jpopupmenu_additemwithshortcut(m.get(), 5, "Image wins", nullptr, 0, 0, &pixels, &drawable, nullptr);
    const auto items = itemsOf(menuOf(m.get()));
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0]->itemID, 1);
    EXPECT_TRUE(items[0]->isEnabled);
    EXPECT_FALSE(items[0]->isTicked);
    // A default-constructed juce::Colour is transparent and stands for an item without a colour of
    // its own.
    EXPECT_EQ(items[0]->colour, juce::Colour());
    EXPECT_EQ(items[1]->text, juce::String::fromUTF8("Red \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(items[1]->colour, juce::Colours::red);
    EXPECT_TRUE(items[1]->isTicked);
    EXPECT_FALSE(items[1]->isEnabled);
    EXPECT_NE(dynamic_cast<juce::DrawableImage *>(items[1]->image.get()), nullptr);
    EXPECT_EQ(items[2]->image, nullptr);
    EXPECT_TRUE(items[3]->isSeparator);
    EXPECT_TRUE(items[4]->isSectionHeader);
    EXPECT_EQ(items[4]->text, "Section");
    EXPECT_NE(dynamic_cast<juce::DrawablePath *>(items[5]->image.get()), nullptr);
    // The item owns its image and deletes it, while the drawable lives on the test's stack.
    // Storing its address would delete it a second time.
    EXPECT_NE(items[5]->image.get(), &drawable); // a copy
    EXPECT_EQ(items[5]->shortcutKeyDescription, "shortcut: ctrl + X");
    EXPECT_NE(dynamic_cast<juce::DrawableImage *>(items[6]->image.get()), nullptr);
    EXPECT_TRUE(items[6]->shortcutKeyDescription.isEmpty());
    jgraphics_surface_destroy(withPixels);
    jgraphics_surface_destroy(without);

    // From here on the pointers in items dangle, so nothing below may use them.
    jpopupmenu_clear(m.get());
    EXPECT_EQ(menuOf(m.get()).getNumItems(), 0);
}

TEST_F(PopupMenuTest, SubmenusAreCopiesAndCopiesOfTheMenuAreTheCallersOwn)
{
    Popup sub(jpopupmenu_create()), m(jpopupmenu_create());
    jpopupmenu_additem(sub.get(), 7, "Inner", nullptr, 0, 0, nullptr);
    jpopupmenu_addsubmenu(m.get(), "Open", sub.get(), 0);
    jpopupmenu_addsubmenu(m.get(), "Closed", sub.get(), 1);
    // Added after both submenu calls: the count of 1 below shows that the menu took a copy of the
    // submenu when it was added.
    jpopupmenu_additem(sub.get(), 8, "Added later", nullptr, 0, 0, nullptr);
    auto items = itemsOf(menuOf(m.get()));
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0]->subMenu, nullptr);
    EXPECT_EQ(items[0]->subMenu->getNumItems(), 1);
    EXPECT_TRUE(items[0]->isEnabled);
    EXPECT_FALSE(items[1]->isEnabled);
    // The copy comes back as an untyped pointer that the caller must delete, hence the cast to the
    // real type and the unique_ptr.
    std::unique_ptr<juce::PopupMenu> copy(static_cast<juce::PopupMenu *>(jpopupmenu_copyjucemenu(m.get())));
    // Both source menus go first, so the copy is counted when nothing of theirs is left to lean
    // on.
    sub.reset();
    m.reset();
    EXPECT_EQ(copy->getNumItems(), 2);
    EXPECT_EQ(jpopupmenu_getjucemenu(nullptr), nullptr);
    jpopupmenu_destroy(nullptr);
}

// An owner of owner-drawn items: makes a component of the given size, or none.
struct t_owner {
    object ob;
};
// What the owner's method hands out next. A test sets both before it adds an item, because the
// method receives nothing that tells it which case is running.
juce::Component *s_made = nullptr;
long s_trigger = 0;
// Answers through its two out parameters; the return value carries nothing.
void *owner_createitemcomponent(t_owner *, t_jpopupmenu *, juce::Component **out, long *trigger)
{
    *out = s_made;
    *trigger = s_trigger;
    return nullptr;
}

// Reports 120 by 33 whatever its bounds are. The test gives it bounds of 5 by 5, so the measured
// size tells which of the two was used.
struct IdealComponent : juce::PopupMenu::CustomComponent {
    void getIdealSize(int &w, int &h) override
    {
        w = 120;
        h = 33;
    }
};

TEST_F(PopupMenuTest, OwnerDrawnItemsAreTheOwnersComponentAtItsIdealSize)
{
    // Static, so that the class is registered once per process even when the test is repeated in
    // the same run.
    static plixclass *c = nullptr;
    if (c == nullptr) {
        c = class_new("popuptest_owner", nullptr, nullptr, (long)sizeof(t_owner), nullptr, 0);
        // A_CANT registers the method without typed arguments, so nothing checks them: the
        // parameters of owner_createitemcomponent must match what the caller passes.
        class_addmethod(c, PLIX_METHOD(owner_createitemcomponent), "createitemcomponent", A_CANT, 0);
        class_register(csym_nobox, c);
    }
    auto *owner = static_cast<object *>(object_alloc(c));
    Popup m(jpopupmenu_create());
    // An owner that makes no component gets no item at all, not a blank row. Id 1 is therefore
    // absent from the items checked below.
    s_made = nullptr;
    jpopupmenu_addownerdrawitem(m.get(), 1, owner);
    EXPECT_EQ(menuOf(m.get()).getNumItems(), 0);

    // A plain component has no ideal size to ask for, so its current 70 by 19 is what the item
    // must report.
    juce::Component plain;
    plain.setSize(70, 19);
    IdealComponent ideal;
    ideal.setSize(5, 5);
    s_made = &plain;
    s_trigger = 1;
    jpopupmenu_addownerdrawitem(m.get(), 2, owner);
    s_made = &ideal;
    s_trigger = 0;
    jpopupmenu_addownerdrawitem(m.get(), 3, owner);
    s_made = nullptr;
    const auto items = itemsOf(menuOf(m.get()));
    ASSERT_EQ(items.size(), 2u);
    const struct {
        int id, w, h;
        bool trigger;
    } want[] = {{2, 70, 19, true}, {3, 120, 33, false}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_NE(items[i]->customComponent, nullptr);
        EXPECT_EQ(items[i]->itemID, want[i].id);
        int w = 0, h = 0;
        items[i]->customComponent->getIdealSize(w, h);
        EXPECT_EQ(w, want[i].w);
        EXPECT_EQ(h, want[i].h);
        // IdealComponent is built with JUCE's default, which is to trigger automatically. The
        // false expected for item 3 can therefore only come from the owner's trigger value of 0.
        EXPECT_EQ(items[i]->customComponent->isTriggeredAutomatically(), want[i].trigger);
    }
    // The menu has to go before the components its items refer to. Left to the end of the scope it
    // would outlive them, since plain and ideal are declared after it and locals are destroyed in
    // reverse order.
    m.reset();
    object_free(owner);
}

TEST_F(PopupMenuTest, PlacementAboveARectangleAndLeftOfAPoint)
{
    const juce::Rectangle<int> user(0, 0, 1920, 1050);
    // The target starts at the rectangle's top and reaches the bottom of the user area, whatever
    // the rectangle's own height: top 300 gives 1050 - 300 = 750. Fractions are rounded, so 100.6
    // becomes 101 and 299.5 becomes 300. A top of 1050 would leave a height of 0.
    struct Above {
        t_rect rect;
        juce::Rectangle<int> target;
    } above[] = {
        {{100, 300, 40, 20}, {100, 300, 40, 750}},
        {{100.6, 299.5, 1, 1}, {101, 300, 1, 750}},
        {{10, 1050, 5, 5}, {10, 1050, 5, 1}}, // at the bottom edge the area keeps one pixel
    };
    for (const auto &c : above)
        EXPECT_EQ(jpopupmenu_aboverect_target(c.rect, user), c.target);
    // For the point (500, 400) and a menu of 120 by 81, the left edge is 500 - 120 = 380 and the
    // width half the menu's, 60. The area ends at 400 - 40 = 360, half the menu's height above the
    // point, and is 15 high, so it starts at 345. In the second row 400.6 rounds to 401, which
    // gives 401 - 40 - 15 = 346, and the odd width 121 halves to 60.
    struct Left {
        double x, y;
        juce::Point<int> size;
        juce::Rectangle<int> target;
    } left[] = {
        {500, 400, {120, 81}, {380, 345, 60, 15}},
        {500.4, 400.6, {121, 80}, {379, 346, 60, 15}},
    };
    for (const auto &c : left)
        EXPECT_EQ(jpopupmenu_leftofpt_target(c.x, c.y, c.size), c.target);
}

TEST_F(PopupMenuTest, OptionsCarryTheSharedCallbackTheDirectionAndTheVisibleItem)
{
    using D = juce::PopupMenu::Options::PopupDirection;
    // Item 0 is JUCE's value for no particular item; 4 stands for a real id.
    for (long item : {0L, 4L}) {
        const auto o = jpopupmenu_options({10, 20, 1, 1}, item, D::centred);
        EXPECT_EQ(o.getItemCallback(), &JPopupMenuCallback::get());
        EXPECT_EQ(o.getTargetScreenArea(), juce::Rectangle<int>(10, 20, 1, 1));
        EXPECT_EQ(o.getPreferredPopupDirection(), D::centred);
        EXPECT_EQ(o.getItemThatMustBeVisible(), (int)item);
    }
}

TEST_F(PopupMenuTest, SizeQueryMeasuresItemsAsTheMenuWindowDoes)
{
    Popup m(jpopupmenu_create());
    auto &lf = *jpopupmenu_getlookandfeel(m.get());
    lf.setFont(juce::Font(14.0f));
    jpopupmenu_additem(m.get(), 1, "A", nullptr, 0, 0, nullptr);
    jpopupmenu_addseparator(m.get());
    jpopupmenu_additem(m.get(), 2, "A much longer item text", nullptr, 0, 0, nullptr);
    jpopupmenu_addseparator(m.get()); // a last separator is never shown
    const auto options = juce::PopupMenu::Options().withTargetScreenArea({0, 0, 1, 1});
    int w = 0, h = 0, sw = 0, sh = 0;
    // The expected sizes come from the menu's own look-and-feel, not from fixed numbers, so the
    // test does not depend on the fonts installed. The longer text decides the width.
    lf.getIdealPopupMenuItemSize("A much longer item text", false, 0, w, h);
    lf.getIdealPopupMenuItemSize({}, true, 0, sw, sh);
    const auto size = menuOf(m.get()).getSize(options);
    EXPECT_EQ(size, juce::Point<int>(w + 2, 2 * h + sh + 2)); // one pixel of border around
    jpopupmenu_setfixedwidth(m.get(), 400);
    // The fixed width applies to the items, and the border is added to it: 400 + 2.
    EXPECT_EQ(menuOf(m.get()).getSize(options).x, 402);
    // The minimum width in the options is for the whole menu, border included, so the result is
    // 500 and not 502.
    EXPECT_EQ(menuOf(m.get()).getSize(options.withMinimumWidth(500)).x, 500);
    // A minimum item height raises the items, not the separator.
    ASSERT_LT(h, 30);
    jpopupmenu_setminimumitemheight(m.get(), 30);
    EXPECT_EQ(menuOf(m.get()).getSize(options).y, 2 * 30 + sh + 2);
    // Zero takes the minimum away again, and the items return to their measured height.
    jpopupmenu_setminimumitemheight(m.get(), 0);
    EXPECT_EQ(menuOf(m.get()).getSize(options).y, 2 * h + sh + 2);
}

// One recorded call. The text is copied into a string, so the record does not depend on how long
// the callback's pointer stays valid.
struct HoverCall {
    std::string text;
    long id, enabled, ticked, submenu;
    void *component;
};
// The user pointer is the vector given to jpopupmenu_setitemcallback together with this function.
void recordHoverCall(void *user, const char *text, long id, long enabled, long ticked, long submenu, void *component)
{
    static_cast<std::vector<HoverCall> *>(user)->push_back({text, id, enabled, ticked, submenu, component});
}

TEST_F(PopupMenuTest, TheItemCallbackPassesTheHoverOnOnlyWhileAFunctionIsSet)
{
    std::vector<HoverCall> seen;
    auto &callback = JPopupMenuCallback::get();
    callback.mouseOverMenuItem("before", 1, true, false, false, nullptr); // nothing set: nothing happens
    jpopupmenu_setitemcallback(recordHoverCall, &seen);
    juce::Component row;
    callback.mouseOverMenuItem(juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"), 9, true, true, false, &row);
    // A hover over nothing in particular: the text must arrive as an empty string, not as null,
    // because recordHoverCall builds a std::string from it.
    callback.mouseOverMenuItem({}, 0, false, false, false, nullptr);
    // The callback object is shared by the whole process. Without this it would keep the address
    // of seen after the test has returned.
    jpopupmenu_setitemcallback(nullptr, nullptr);
    callback.mouseOverMenuItem("after", 2, true, false, true, nullptr);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(seen[0].id, 9);
    EXPECT_EQ(seen[0].enabled, 1);
    EXPECT_EQ(seen[0].ticked, 1);
    EXPECT_EQ(seen[0].submenu, 0);
    EXPECT_EQ(seen[0].component, &row);
    EXPECT_EQ(seen[1].id, 0);
    EXPECT_EQ(seen[1].text, "");
}

TEST_F(PopupMenuTest, DarkStyleMenusTakeTheThemeColoursAndKeepTheirLookAndFeel)
{
    const ScopedThemeColour bg("menu_background", juce::Colour(0xff111111)),
        text("menu_text", juce::Colour(0xffeeeeee)), header("menu_headertext", juce::Colour(0xff00aa00)),
        hbg("menu_highlighted_background", juce::Colour(0xff2244ff)),
        htext("menu_highlighted_text", juce::Colour(0xffffffff));
    const juce::Colour given(0xffcc3300);
    // The first round passes no header colour and expects the theme's menu_headertext; the second
    // passes one, which must win over the theme. The other colours are the same in both.
    for (const juce::Colour *h : {(const juce::Colour *)nullptr, &given}) {
        DarkStylePopupMenu menu(0, h);
        auto &lf = menu.getMenuLookAndFeel();
        EXPECT_EQ(lf.findColour(PlixLookAndFeel::menuPanelColourId), juce::Colour(0xff111111));
        EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffeeeeee));
        EXPECT_EQ(lf.findColour(juce::PopupMenu::headerTextColourId), h ? given : juce::Colour(0xff00aa00));
        EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xff2244ff));
        EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xffffffff));
        EXPECT_TRUE(lf.getPopupMenuFont().isBold());
        // Size 0 was passed to the constructor, and the font must be as high as the one for 10.5,
        // the default of standard style 1.
        EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), JPopupMenuLookAndFeel::menuFont(nullptr, true, 10.5).getHeight());
    }
    DarkStylePopupMenu menu(14);
    EXPECT_FLOAT_EQ(menu.getMenuLookAndFeel().getPopupMenuFont().getHeight(),
                    JPopupMenuLookAndFeel::menuFont(nullptr, true, 14).getHeight());
    juce::PopupMenu other;
    other.addItem(1, "one");
    other.addItem(2, "two");
    // Assigning a plain JUCE menu replaces the items.
    menu = other;
    EXPECT_EQ(menu.getNumItems(), 2);
    // Its own look-and-feel still measures the items: a minimum item width set on it shows in the size.
    menu.getMenuLookAndFeel().setMinimumItemWidth(333);
    // The 333 set on the look-and-feel plus one pixel of border on each side.
    EXPECT_EQ(menu.getSize(juce::PopupMenu::Options().withTargetScreenArea({0, 0, 1, 1})).x, 335);
    // The cast to the base type selects the assignment from a plain menu, the same one used for
    // other above, and not the class's own copy assignment.
    menu = static_cast<juce::PopupMenu &>(menu); // to itself: unchanged
    EXPECT_EQ(menu.getNumItems(), 2);
}

// ---- Menus made from interface menus

class PopupFromInterfaceMenu : public PopupMenuTest {
protected:
    void SetUp() override { jmenu_init(); }
    void TearDown() override
    {
        jmenu_shutdown();
        jm_shutdown();
        // Destroys the menu bars still alive, so that none is carried into the next test. The list
        // is read afresh each time round, and the loop ends only when jm_destroybar has taken each
        // model out of it.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
    }
};

TEST_F(PopupFromInterfaceMenu, EntriesAreNumberedByPlaceSeparatorsAndHeadersIncluded)
{
    // Four commands and a "-" make a menu of five entries; the dash is the separator in second
    // place.
    const std::string json = R"({"interface": {"commands": [
        {"message": "pa", "label": "Alpha"}, {"message": "pb", "label": "Beta"},
        {"message": "pc", "label": "Gamma"}, {"message": "pd", "label": "Delta"}],
      "menus": [{"id": "popuptest", "label": "P", "commands": ["pa", "-", "pb", "pc", "pd"]}]}})";
    ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "test.json"), 0);
    t_jmenu *jm = jmenu_lookup(gensym("popuptest"));
    ASSERT_NE(jm, nullptr);
    ASSERT_EQ(linklist_getsize(jm->m_items), 5);
    // The list counts from 0, so index 3 is Gamma, the fourth entry, and index 4 below is Delta.
    // The flag is set straight on the item to turn it into a header.
    auto *header = static_cast<t_jmenuitem *>(linklist_getindex(jm->m_items, 3));
    header->i_flags |= JMENUITEM_FLAG_HEADER;
    auto *disabled = static_cast<t_jmenuitem *>(linklist_getindex(jm->m_items, 4));
    jmenuitem_enable(disabled, 0);
    // This call counts places from 1 and includes the separator: 3 is Beta, as the tick checked
    // below confirms.
    jm_checkitem(jm->m_sysmenu, 3, 1);

    const t_jrgba blue = rgba(0, 0, 1, 1), green = rgba(0, 1, 0, 1);
    Popup m(jpopupmenu_makefromjmenu(jm, &blue, &green));
    auto items = itemsOf(menuOf(m.get()));
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->itemID, 1);
    EXPECT_EQ(items[0]->text, "Alpha");
    EXPECT_TRUE(items[1]->isSeparator);
    EXPECT_EQ(items[2]->itemID, 3); // the third entry answers 3: the separator counts
    EXPECT_EQ(items[2]->text, "Beta");
    EXPECT_TRUE(items[2]->isTicked);
    EXPECT_EQ(items[2]->colour, juce::Colours::blue);
    EXPECT_TRUE(items[3]->isSectionHeader);
    EXPECT_EQ(items[3]->text, "Gamma");
    // The header in fourth place uses up a number as well, so Delta answers 5.
    EXPECT_EQ(items[4]->itemID, 5);
    EXPECT_FALSE(items[4]->isEnabled);
    // Full green is called lime among JUCE's colours; its Colours::green is a darker shade.
    EXPECT_EQ(jpopupmenu_getlookandfeel(m.get())->findColour(juce::PopupMenu::headerTextColourId),
              juce::Colours::lime);

    // A menu made without a text colour gives its items none.
    Popup again(jpopupmenu_makefromjmenu(jm, nullptr, nullptr));
    EXPECT_EQ(itemsOf(menuOf(again.get()))[0]->colour, juce::Colour());
}

} // namespace
} // namespace jpopupmenu_tests
