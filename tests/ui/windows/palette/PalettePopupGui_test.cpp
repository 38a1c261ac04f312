// The object palette in real windows under openbox, driven by the real pointer: a palette of two categories
// (two and three classes) serving a patcher window opens in a window of its own sized by its layout, shows the
// first category's icons (pixels), marks the owner view's middle with the target, switches category on a click
// on the second name, shows a hovered class's name under the icons, and a click on an icon makes a box of that
// class in the owner patcher at the target, whose marker goes; the new box is on the owner's screen.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/externals_path.h"
#include "ui/scoped_theme_colour.h"

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "graphics/themes/jcolor.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/PaletteTargetComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/palette/palettepopup.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace PalettePopupGui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

// Every icon is a black square filling its drawing but for a white frame; the palette draws black in
// "toolbar_enabled_off" and white in its background colour.
const char *const k_icon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                           R"(<rect x="0" y="0" width="24" height="24" fill="#ffffff"/>)"
                           R"(<rect x="4" y="4" width="16" height="16" fill="#000000"/></svg>)";

t_atomarray *symbols_of(const std::vector<const char *> &names)
{
    std::vector<atom> av(names.size());
    for (size_t i = 0; i < names.size(); i++)
        atom_setsym(&av[i], gensym(names[i]));
    return atomarray_new((long)av.size(), av.data());
}

/* An array of category dictionaries that frees them with itself. */
t_atomarray *categories(long n, atom *av)
{
    t_atomarray *a = atomarray_new(n, av);
    if (a)
        atomarray_flags(a, ATOMARRAY_FLAG_FREECHILDREN);
    return a;
}

t_dictionary *category(const char *name, const std::vector<const char *> &primary,
                       const std::vector<const char *> &secondary)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym(name));
    dictionary_appendatomarray(d, gensym("primary_classes"), (object *)symbols_of(primary));
    dictionary_appendatomarray(d, gensym("secondary_classes"), (object *)symbols_of(secondary));
    return d;
}

class GuiPalettePopup : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        folder_ = fs::temp_directory_path() / ("palettepopup_gui_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        for (const char *name : {"comment", "textbutton", "panel", "rslider", "radiogroup"})
            std::ofstream(folder_ / (std::string(name) + ".svg")) << k_icon;
        char file[MAX_FILENAME_CHARS] = "";
        short path = 0;
        if (path_frompathname(folder_.string().c_str(), &path, file) == 0)
            path_addsearchpath(path, 0);
        searchpathed_ = path != 0;
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void SetUp() override
    {
        ASSERT_TRUE(searchpathed_) << folder_;
        ui_test_externals_on_searchpath();
        patcherview_initclass();
        palettepopup_initclass();
        palettepopup_resetlastcategory();
        ASSERT_NE(class_findbyname(csym_box, gensym("comment")), nullptr) << "the comment bundle is on the path";
        const std::string text = R"({"patcher": {"rect": [520, 300, 420, 320], "boxes": []}})";
        owner = (t_jpatcher *)jpatcher_load_frombuffer("owner.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(owner, nullptr);
        object_method(owner, gensym("vis"));
        ownerView = (t_patcherview *)jpatcher_get_firstview(owner);
        ASSERT_NE(ownerView, nullptr);
        object_attr_setlong(ownerView, gensym("locked"), 0);
        ownerWindow = jwind_getwindow((t_jwind *)ownerView->v_window);
        ASSERT_NE(ownerWindow, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*ownerWindow));

        description = dictionary_new();
        std::vector<atom> cats(2);
        atom_setobj(&cats[0], category("Text", {"comment"}, {"textbutton"}));
        atom_setobj(&cats[1], category("Shapes", {"panel", "rslider"}, {"radiogroup"}));
        dictionary_appendatomarray(description, gensym("categories"), (object *)categories(2, cats.data()));

        palette = (t_palettepopup *)object_new_typed(csym_box, gensym("palettepopup"), 0, nullptr);
        ASSERT_NE(palette, nullptr);
        palettepopup_setsource(palette, (object *)ownerView, description, nullptr);
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        if (palette)
            object_free(palette);
        if (owner)
            object_free(owner);
        if (description)
            object_free(description);
        gh::settle();
    }
    /* Double-clicks the palette open and waits for its window on the screen; its canvas, or null. */
    juce::Component *open()
    {
        object_method(palette, gensym("dblclick"));
        if (!palette->view)
            return nullptr;
        PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)palette->view)->v_window);
        if (!w || !gh::waitUntilPlaced(*w))
            return nullptr;
        gh::settle();
        return patcherview_getcanvas((t_patcherview *)palette->view);
    }
    /* The screen point of a box's middle in a view. */
    juce::Point<int> middleOf(object *box, object *view) const
    {
        t_rect r{};
        if (!box || jbox_get_rect_for_view((t_jbox *)box, view, &r) != PLIX_ERR_NONE)
            return {};
        PatcherComponent *canvas = patcherview_getcanvas((t_patcherview *)view);
        if (!canvas)
            return {};
        int sx = 0, sy = 0;
        canvas->canvasToScreen(r.x + r.width / 2, r.y + r.height / 2, sx, sy);
        return {sx, sy};
    }
    juce::Colour screenAt(juce::Point<int> p) const
    {
        sysqelem_dequeue();
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    bool screenBecomes(juce::Point<int> p, juce::Colour c, juce::Colour *seen = nullptr) const
    {
        juce::Colour shown;
        const bool ok = gh::waitFor([&] {
            shown = screenAt(p);
            return colours_near(shown, c, 40);
        }, 3000);
        if (seen)
            *seen = shown;
        return ok;
    }
    object *icon(long cat, long k) const { return (object *)linklist_getindex(palette->icons[cat], k); }
    // The palette's colours: its ground, the icons' ink and the hovered icon's.
    const juce::Colour ground{0xfff0e8c0}, ink{0xff203080}, hover{0xffd02020};
    ScopedThemeColour groundColour{"formatpalette_background", ground};
    ScopedThemeColour inkColour{"toolbar_enabled_off", ink};
    ScopedThemeColour hoverColour{"toolbar_active_unique", hover};

    t_jpatcher *owner = nullptr;
    t_patcherview *ownerView = nullptr;
    PlixTopLevelWindow *ownerWindow = nullptr;
    t_dictionary *description = nullptr;
    t_palettepopup *palette = nullptr;
    static gh::Session *session_;
    static fs::path folder_;
    static bool searchpathed_;
};

gh::Session *GuiPalettePopup::session_ = nullptr;
fs::path GuiPalettePopup::folder_;
bool GuiPalettePopup::searchpathed_ = false;

TEST_F(GuiPalettePopup, ACategoryClickThenAnIconClickMakesTheBoxAtTheTarget)
{
    juce::Component *canvas = open();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(palette->catcount, 2);
    EXPECT_EQ(palette->mosticons, 3);
    EXPECT_EQ(linklist_getsize(palette->icons[0]), 2);
    EXPECT_EQ(linklist_getsize(palette->icons[1]), 3);
    // Two categories, at most three icons: one row of three, the names above it.
    EXPECT_EQ(canvas->getWidth(), 240);
    EXPECT_EQ(canvas->getHeight(), 32 + 82);
    // The icons at their places in the window: the first one's middle at (24, 12 + 33 + 12).
    EXPECT_EQ(middleOf(icon(0, 0), palette->view) - canvas->getScreenPosition(), juce::Point<int>(24, 57));

    // The owner view's middle is marked.
    CanvasOverlays &overlays = ownerView->v_canvasview->getOverlays();
    ASSERT_NE(overlays.getTarget(), nullptr) << "the target marks where the box will go";
    double tx = 0, ty = 0, tw = 0, th = 0;
    overlays.getTarget()->getBoundsCanvasRelative(tx, ty, tw, th);
    double visible[4] = {0, 0, 0, 0};
    ASSERT_EQ(object_attr_getdouble_array(ownerView, gensym("visiblecanvasrect"), 4, visible), 4);
    EXPECT_GT(visible[2], 100);
    EXPECT_NEAR(tx, std::floor(visible[0] + visible[2] / 2), 1.0);
    EXPECT_NEAR(ty, std::floor(visible[1] + visible[3] / 2), 1.0);

    // The first category's two icons are drawn; the third cell is empty until the second category shows.
    const juce::Point<int> first = middleOf(icon(0, 0), palette->view);
    const juce::Point<int> third = first + juce::Point<int>(64, 0);
    juce::Colour seen;
    EXPECT_TRUE(screenBecomes(first, ink, &seen)) << "the first icon: " << seen.toString();
    EXPECT_TRUE(screenBecomes(first + juce::Point<int>(10, 0), ground, &seen)) << "its white is the ground: " << seen.toString();
    EXPECT_TRUE(screenBecomes(third, ground, &seen)) << "no third icon yet: " << seen.toString();
    if (const juce::Image shot = gh::grabScreen(canvas->getScreenBounds()); shot.isValid())
        gh::saveImage(shot, "palettepopup_first");

    // A click on the second category's name.
    ASSERT_NE(palette->catscreens[1], nullptr);
    gh::click(middleOf(palette->catscreens[1], palette->view));
    ASSERT_TRUE(gh::waitFor([&] { return palette->current == 1; })) << "the second category is shown";
    EXPECT_EQ(palettepopup_lastcategory(), 1);
    EXPECT_TRUE(screenBecomes(third, ink, &seen)) << "the third icon: " << seen.toString();
    t_rect parked{};
    jbox_get_rect_for_view((t_jbox *)icon(0, 0), palette->view, &parked);
    EXPECT_EQ(parked.x, -100) << "the first category's icons are parked off the canvas";

    // Hovering the second icon names its class under the icons.
    const juce::Point<int> slider = middleOf(icon(1, 1), palette->view);
    gh::moveTo(slider + juce::Point<int>(2, 2));
    gh::moveTo(slider);
    EXPECT_TRUE(screenBecomes(slider, hover, &seen)) << "the hovered icon: " << seen.toString();
    ASSERT_TRUE(gh::waitFor([&] {
        symbol *t = object_attr_getsym(palette->title, csym_text);
        return t && std::string(t->s_name).rfind("rslider", 0) == 0;
    })) << "the title names the hovered class";

    // A click on the first icon of the category: a "panel" box at the target, and the marker goes.
    const juce::Point<int> panelIcon = middleOf(icon(1, 0), palette->view);
    gh::moveTo(panelIcon);
    gh::click(panelIcon);
    t_jbox *made = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        made = (t_jbox *)jpatcher_get_firstobject(owner);
        return made != nullptr;
    })) << "the owner patcher has the new box";
    EXPECT_EQ(jbox_get_nextobject(made), nullptr) << "one box only";
    EXPECT_EQ(object_classname(jbox_get_object((object *)made)), gensym("panel"));
    t_rect r{};
    jbox_get_rect_for_view(made, (object *)ownerView, &r);
    EXPECT_NEAR(r.x, tx, 1.0);
    EXPECT_NEAR(r.y, ty, 1.0);
    EXPECT_EQ(overlays.getTarget(), nullptr) << "the marker is gone";
    auto *controller = reinterpret_cast<t_jpatchercontroller *>(owner->p_controller);
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(jpatchercontroller_canundo(controller)) << "the insertion is an undo step";

    // The owner's window shows the box where the target was: its middle differs from the canvas ground beside.
    const juce::Point<int> inBox = middleOf((object *)made, (object *)ownerView);
    const juce::Point<int> outside(inBox.x, inBox.y - (int)r.height);
    // The window paints the new box on its own time: on a busy machine after the first settled look.
    juce::Colour boxColour, besideColour;
    const bool drawn = gh::waitFor([&] {
        gh::settle();
        boxColour = screenAt(inBox);
        besideColour = screenAt(outside);
        return !colours_near(boxColour, besideColour, 10);
    }, 3000);
    if (const juce::Image shot = gh::grabScreen(ownerWindow->getScreenBounds()); shot.isValid())
        gh::saveImage(shot, "palettepopup_made");
    EXPECT_TRUE(drawn) << "the box is drawn: " << boxColour.toString() << " beside " << besideColour.toString();
    ASSERT_EQ(jpatchercontroller_undo(controller), 0);
    EXPECT_EQ(jpatcher_get_firstobject(owner), nullptr) << "undone, the box goes";
}

TEST_F(GuiPalettePopup, APaletteWithoutADescriptionIsAnEmptyWindowAndASecondDoubleClickShowsTheSame)
{
    palettepopup_setsource(palette, (object *)ownerView, nullptr, nullptr);
    juce::Component *canvas = open();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(palette->catcount, 0);
    EXPECT_EQ(palette->width, 560);
    EXPECT_EQ(palette->height, 49);
    EXPECT_EQ(canvas->getWidth(), 560);
    EXPECT_GE(canvas->getHeight(), 49) << "the window may not be lower than its frame allows";
    object *view = palette->view;
    t_jpatcher *p = palette->patcher;
    object_method(palette, gensym("dblclick"));
    EXPECT_EQ(palette->view, view) << "the palette is built once";
    EXPECT_EQ(palette->patcher, p);
    // The palette's patcher going (its window closed) clears every reference; the next show builds it again.
    object_free(p);
    EXPECT_EQ(palette->patcher, nullptr);
    EXPECT_EQ(palette->view, nullptr);
    EXPECT_EQ(palette->title, nullptr);
    EXPECT_EQ(ownerView->v_canvasview->getOverlays().getTarget(), nullptr) << "no marker for a palette gone";
    ASSERT_NE(open(), nullptr);
    EXPECT_NE(palette->patcher, nullptr);
}

TEST_F(GuiPalettePopup, WithOneCategoryTheNameSitsOnTheSeparatorAndHoveringHidesIt)
{
    t_dictionary *one = dictionary_new();
    atom cat;
    atom_setobj(&cat, category("Text", {"comment", "textbutton", "panel", "rslider"}, {"radiogroup"}));
    dictionary_appendatomarray(one, gensym("categories"), (object *)categories(1, &cat));
    palettepopup_setsource(palette, (object *)ownerView, one, nullptr);
    juce::Component *canvas = open();
    ASSERT_NE(canvas, nullptr);
    // Five icons: one row of five, the narrowest window.
    EXPECT_EQ(canvas->getWidth(), 240);
    EXPECT_EQ(canvas->getHeight(), 81);
    EXPECT_EQ(palette->catscreens[0], nullptr) << "one category has no click screen";
    t_rect name{};
    jbox_get_rect_for_view((t_jbox *)palette->catnames[0], palette->view, &name);
    EXPECT_EQ(name.y, 32 + 17) << "on the separator's line";
    EXPECT_EQ(object_attr_getlong(palette->catnames[0], csym_hidden), 0);
    const juce::Point<int> p = middleOf(icon(0, 4), palette->view);
    gh::moveTo(p + juce::Point<int>(2, 2));
    gh::moveTo(p);
    ASSERT_TRUE(gh::waitFor([&] { return object_attr_getlong(palette->catnames[0], csym_hidden) == 1; }))
        << "hovering an icon hides the category name for the title";
    symbol *t = object_attr_getsym(palette->title, csym_text);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->s_name, "radiogroup");
    gh::moveTo(canvas->getScreenBounds().getBottomRight() + juce::Point<int>(60, 60));
    ASSERT_TRUE(gh::waitFor([&] {
        symbol *s = object_attr_getsym(palette->title, csym_text);
        return s && s->s_name[0] == 0;
    })) << "leaving clears the title";
    object_free(palette);
    palette = nullptr;
    object_free(one);
}

// The owner view going first: the palette forgets it, and a click on an icon then asks nobody.
TEST_F(GuiPalettePopup, AnOwnerViewFreedFirstIsForgotten)
{
    ASSERT_NE(open(), nullptr);
    object_free(owner);
    owner = nullptr;
    ownerView = nullptr;
    EXPECT_EQ(palette->ownerview, nullptr);
    const juce::Point<int> p = middleOf(icon(0, 0), palette->view);
    gh::moveTo(p);
    gh::click(p);
    gh::settle();
    EXPECT_NE(palette->patcher, nullptr) << "the palette stays";
}

// With a menu command the palette is a popup holder over the owner view's window, opening on the category the
// last palette showed; a click outside it hides it, and the palette's patcher is freed from the main queue,
// its marker gone and its references cleared, so the next double-click builds it again.
TEST_F(GuiPalettePopup, WithACommandItIsAPopupThatAClickOutsideClosesAndItRemembersTheCategory)
{
    juce::Component *canvas = open();
    ASSERT_NE(canvas, nullptr);
    palettepopup_switchtocategory(palette, 1);
    object_free(palette->patcher);   // its window closed
    ASSERT_EQ(palette->patcher, nullptr);
    EXPECT_EQ(palettepopup_lastcategory(), 1);
    gh::settle();
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();

    palettepopup_setsource(palette, (object *)ownerView, description, gensym("palettetestcommand"));
    object_method(palette, gensym("dblclick"));
    ASSERT_NE(palette->view, nullptr);
    EXPECT_EQ(object_attr_getobj(palette->view, csym_owner), (object *)palette);
    juce::Component *popupCanvas = patcherview_getcanvas((t_patcherview *)palette->view);
    ASSERT_NE(popupCanvas, nullptr);
    juce::Component *holder = popupCanvas->getTopLevelComponent();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return holder->isShowing(); })) << "the popup shows";
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    EXPECT_EQ(holder->getPeer() != nullptr && holder != ownerWindow, true) << "a window of its own";
    EXPECT_EQ(palette->current, 1) << "the category the last palette showed";
    EXPECT_NE(ownerView->v_canvasview->getOverlays().getTarget(), nullptr);
    // The second category's third icon is on the screen.
    juce::Colour seen;
    EXPECT_TRUE(screenBecomes(middleOf(icon(1, 2), palette->view), ink, &seen)) << seen.toString();

    // A click in the owner's window, away from the popup.
    const juce::Rectangle<int> o = ownerWindow->getScreenBounds();
    juce::Point<int> away(o.getRight() - 20, o.getBottom() - 20);
    ASSERT_FALSE(holder->getScreenBounds().contains(away));
    gh::click(away);
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();   // the application's pump runs the main queue; this process has none
        return palette->patcher == nullptr;
    })) << "the hidden popup's patcher is freed";
    EXPECT_EQ(palette->view, nullptr);
    EXPECT_EQ(palette->command, nullptr) << "the command goes with the patcher";
    EXPECT_EQ(ownerView->v_canvasview->getOverlays().getTarget(), nullptr) << "the marker goes with it";
    // The popup's window and its closing animation leave the desktop (the next test would get their events).
    EXPECT_TRUE(gh::waitFor([&] { return juce::Desktop::getInstance().getNumComponents() == windowsBefore; }))
        << juce::Desktop::getInstance().getNumComponents() << " windows, " << windowsBefore << " before";
}

} // namespace
} // namespace PalettePopupGui_tests
