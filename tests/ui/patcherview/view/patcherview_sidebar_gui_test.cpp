// The view's mapping mode and toolbar hooks in a real patcher window under openbox, driven by real X input: the
// "midimap" and "keymap" buttons of a toolbar switch mapping mode through the mapping services (a stand-in that
// answers as they will, sending the views "mappingenabled"), their check marks follow, Tab moves the learn
// focus through the parameters and leaving mapping mode drops it; the view paints a badge and a progress bar
// over toolbar icons (pixels); toolbar item bounds and the record of unpinned toolbars.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/patcherview/view/patcherview_sidebar.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace patcherview_sidebar_gui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
using TB = PatcherToolbarComponent;

// The mapping services as they will answer: one patcher maps at a time; switching tells its views.
symbol *s_mappingkind = nullptr;
object *s_mappingpatcher = nullptr;
int s_switches = 0;

void standin_mappingenabled(object *patcher, symbol *kind, long on)
{
    ++s_switches;
    s_mappingkind = on ? kind : nullptr;
    s_mappingpatcher = patcher;
    for (object *v = jpatcher_get_firstview((t_jpatcher *)patcher); v; v = object_attr_getobj(v, gensym("nextview")))
        object_method(v, gensym("mappingenabled"), (t_atom_long)(on ? 1 : 0), kind, nullptr);
}

long standin_ismapping(object *, symbol **kind)
{
    if (kind)
        *kind = s_mappingkind;
    return s_mappingkind ? 1 : 0;
}

long every_box_is_a_parameter(object *, object *)
{
    return 1;
}

long published_percent = -1;
t_ptr_int scan_percent(t_ptr_int)
{
    return published_percent;
}
t_ptr_int scan_message(t_ptr_int)
{
    return (t_ptr_int)gensym("Scanning plug-ins");
}

// A drawer controller as the windows will make one: it keeps "activeview" and "activeviewname", and its show
// functions ask the owner view to show a pane view, as the real ones do.
struct StandinController {
    object ob;
    object *activeview;
    symbol *activeviewname;
    object *owner;
};
plixclass *s_standin_class = nullptr;
object *s_pane = nullptr;
int s_controllers = 0, s_shows = 0;

object *standin_new(object *view)
{
    if (!s_standin_class) {
        s_standin_class = class_new("sidebartest_controller", nullptr, nullptr, (long)sizeof(StandinController),
                                    nullptr, 0);
        class_addattr(s_standin_class, attr_offset_new("activeview", csym_object, 0, nullptr, nullptr,
                                                        offsetof(StandinController, activeview)));
        class_addattr(s_standin_class, attr_offset_new("activeviewname", csym_symbol, 0, nullptr, nullptr,
                                                        offsetof(StandinController, activeviewname)));
        class_register(csym_nobox, s_standin_class);
    }
    auto *x = (StandinController *)object_alloc(s_standin_class);
    x->activeview = nullptr;
    x->activeviewname = gensym("");
    x->owner = view;
    ++s_controllers;
    return (object *)x;
}

void standin_show(object *controller, const char *tab)
{
    auto *x = (StandinController *)controller;
    ++s_shows;
    x->activeviewname = gensym(tab);
    object_method(x->owner, gensym("opendrawerwithpatcherview"), s_pane);
}
void standin_mappings(object *controller) { standin_show(controller, "Mappings"); }
void standin_search(object *controller) { standin_show(controller, "Search"); }

// The parameter services' answers about boxes, as a test sets them.
void *s_mappablebox = nullptr;
long s_enablestate = 0, s_mapped = 0;
symbol *s_deletedkind = nullptr, *s_deletedname = nullptr;
long standin_mappable(object *, object *box, long) { return box && box == s_mappablebox ? 1 : 0; }
long standin_enablestate(object *, object *) { return s_enablestate; }
symbol *standin_paramname(object *, object *) { return gensym("gain"); }
long standin_ismapped(object *, object *, symbol *) { return s_mapped; }
void standin_delete(object *, symbol *kind, symbol *name)
{
    s_deletedkind = kind;
    s_deletedname = name;
}

class GuiViewSidebar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
        // Two commands whose icons the view paints over, drawn with an icon of the application's.
        for (const char *name : {"openplixwindowsidebar", "browser_plugin"})
            if (!jcommand_lookup(gensym(name)))
                jcommand_new(gensym(name), gensym(name), gensym("owner"), nullptr, nullptr, nullptr, nullptr, nullptr,
                             PatcherToolbarItemComponent::flagPaintOver, 0, gensym("showgrid.svg"), nullptr,
                             gensym("Scan"), nullptr, nullptr, nullptr, 0, nullptr);
        atom names[5];
        atom_setsym(names + 0, gensym("midimap"));
        atom_setsym(names + 1, gensym("keymap"));
        atom_setsym(names + 2, gensym("-"));
        atom_setsym(names + 3, gensym("openplixwindowsidebar"));
        atom_setsym(names + 4, gensym("browser_plugin"));
        ASSERT_NE(jtoolbar_new(gensym("sidebartest_bar"), 5, names), nullptr);
        // midimap and keymap come without icons in the interface: they get one here.
        for (const char *name : {"midimap", "keymap"}) {
            t_jcommand *c = jcommand_lookup(gensym(name));
            ASSERT_NE(c, nullptr) << name;
            c->c_icon = gensym("showgrid.svg");
        }
    }
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        g_canvas_mappingseams.parameter_map_mappingenabled = standin_mappingenabled;
        g_canvas_mappingseams.parameter_map_ismapping = standin_ismapping;
        g_canvas_parameterseams.objectisparameter = every_box_is_a_parameter;
        s_mappingkind = nullptr;
        s_switches = 0;
        g_patcherview_sidebarseams.drawercontroller_new = standin_new;
        g_patcherview_sidebarseams.drawercontroller_mappings = standin_mappings;
        g_patcherview_sidebarseams.drawercontroller_search = standin_search;
        s_controllers = s_shows = 0;
        patcherview_initclass();
        const std::string text =
            R"({"patcher": {"rect": [120, 120, 560, 360], "toolbarvisible": 1, "toolbarid": "sidebartest_bar", )"
            // The editor's toolbars leave the mapping buttons out; this patcher adds them back.
            R"("toolbaradditions": ["midimap", "keymap"], )"
            R"("boxes": [)"
            R"({"box": {"plixclass": "newobj", "text": "+ 1", "id": "obj-1", "numinlets": 2, "numoutlets": 1, )"
            R"("patching_rect": [200.0, 40.0, 50.0, 22.0]}},)"
            R"({"box": {"plixclass": "newobj", "text": "+ 2", "id": "obj-2", "numinlets": 2, "numoutlets": 1, )"
            R"("patching_rect": [40.0, 40.0, 50.0, 22.0]}},)"
            R"({"box": {"plixclass": "newobj", "text": "+ 3", "id": "obj-3", "numinlets": 2, "numoutlets": 1, )"
            R"("patching_rect": [100.0, 150.0, 50.0, 22.0]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("sidebar.plixpat", text, patcher, view, frame, window));
        bottom = frame->getPatcherToolbarComponent(TB::bottom);
        ASSERT_TRUE(bottom->isVisible());
    }
    void TearDown() override
    {
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
        g_patcherview_sidebarseams = g_patcherview_sidebarseams_defaults;
        gensym("##setplugpath_vstscan_percent##")->s_thing = nullptr;
        gensym("##setplugpath_vstscan_progressmsg##")->s_thing = nullptr;
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }
    PatcherToolbarItemComponent *item(const char *name)
    {
        return dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand(name));
    }
    t_jbox *boxAt(double x) const
    {
        for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            if (r.x == x)
                return b;
        }
        return nullptr;
    }
    void *learning() { return object_method(view, gensym("getlearningfocusbox")); }
    // The item painted into an image as on screen, saved for a look when a test fails.
    juce::Image shot(juce::Component &c, const char *name) { return gh::saveSnapshot(c, name); }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    TB *bottom = nullptr;
    static gh::Session *session_;
    static short icons_;
};

gh::Session *GuiViewSidebar::session_ = nullptr;
short GuiViewSidebar::icons_ = 0;

TEST_F(GuiViewSidebar, MappingButtonsToggleTheModeAndTabMovesTheLearnFocus)
{
    auto *midi = item("midimap");
    auto *key = item("keymap");
    ASSERT_NE(midi, nullptr);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return midi->isShowing() && midi->isEnabled() && key->isEnabled(); }));
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);
    // The canvas takes the keys: a click on an empty place of it.
    gh::click(canvas->localPointToGlobal(juce::Point<int>(400, 250)));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(learning(), nullptr) << "no learn focus outside mapping mode";

    struct Step {
        PatcherToolbarItemComponent *button;
        char mode;          // the view's mapping bits after the click
        bool midiChecked, keyChecked;
    } steps[] = {{midi, 1, true, false}, {key, 2, false, true}, {key, 0, false, false}, {midi, 1, true, false}};
    int switches = 0;
    for (const auto &s : steps) {
        gh::click(gh::centreOf(*s.button));
        ++switches;
        ASSERT_TRUE(gh::waitFor([&] { return s_switches == switches; })) << "the click switched mapping mode";
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(view->v_mappingmode, s.mode);
        EXPECT_EQ(object_attr_getlong(view, gensym("ismappingenabled")), s.mode);
        EXPECT_EQ(jcommand_lookup(gensym("midimap"))->c_checked != 0, s.midiChecked);
        EXPECT_EQ(jcommand_lookup(gensym("keymap"))->c_checked != 0, s.keyChecked);
        ASSERT_TRUE(gh::waitFor([&] { return midi->getToggleState() == s.midiChecked && key->getToggleState() == s.keyChecked; }))
            << "the buttons show the check marks";
    }

    // In MIDI mapping mode Tab walks the parameters top to bottom, then left to right.
    gh::click(canvas->localPointToGlobal(juce::Point<int>(400, 250)));
    ASSERT_TRUE(gh::settle());
    t_jbox *left = boxAt(40), *right = boxAt(200), *low = boxAt(100);
    ASSERT_TRUE(left && right && low);
    struct Key {
        int modifiers;
        t_jbox *want;
    } keys[] = {{gh::none, left}, {gh::none, right}, {gh::none, low}, {gh::shift, right}};
    for (const auto &k : keys) {
        ASSERT_TRUE(gh::pressKey("Tab", k.modifiers));
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(learning(), (void *)k.want);
    }
    // The view sets it too, and "repaintlearningfocusbox" keeps it where it is.
    object_method(view, gensym("setlearningfocusbox"), low);
    EXPECT_EQ(learning(), (void *)low);
    object_method(view, gensym("repaintlearningfocusbox"));
    EXPECT_EQ(learning(), (void *)low);
    gh::saveSnapshot(*frame, "view_mapping_learnfocus");

    // Leaving mapping mode drops the learn focus, and the view then neither answers nor takes one.
    gh::click(gh::centreOf(*midi));
    ASSERT_TRUE(gh::waitFor([&] { return view->v_mappingmode == 0; }));
    EXPECT_EQ(canvas->getLearningFocusBox(), nullptr);
    object_method(view, gensym("setlearningfocusbox"), left);
    EXPECT_EQ(canvas->getLearningFocusBox(), nullptr);
    EXPECT_EQ(learning(), nullptr);
}

/* The colour at an icon-relative point of an item's picture (the icon is 16 x 16 in the item's middle). */
juce::Colour iconPixel(const juce::Image &image, const PatcherToolbarItemComponent &item, float ix, float iy)
{
    const auto area = item.getContentCenterArea(item.getWidth(), item.getHeight());
    return image.getPixelAt(area.getX() + juce::roundToInt(ix), area.getY() + juce::roundToInt(iy));
}

bool patcherview_sidebar_gui_near(juce::Colour a, juce::Colour b, int tolerance = 40)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

TEST_F(GuiViewSidebar, TheViewPaintsABadgeAndAProgressBarOverIcons)
{
    auto *console = item("openplixwindowsidebar");
    auto *scan = item("browser_plugin");
    ASSERT_NE(console, nullptr);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return console->isShowing() && scan->isShowing(); }));
    const float s = PatcherToolbarItemComponent::iconSize;
    // The badge's middle: its box starts at (0.6, 0.1) of the icon and is 0.33 of it wide.
    const float bx = 0.6f * s + 0.165f * s, by = 0.1f * s + 0.165f * s;
    const juce::Colour badge = patcherview_badgecolour("toolbar_badge");

    auto before = shot(*console, "view_badge_none");
    EXPECT_FALSE(patcherview_sidebar_gui_near(iconPixel(before, *console, bx, by), badge, 20)) << "no news, no badge";
    view->v_consolenews = 1;
    view->v_consolenewserror = 1;
    object_method(view, gensym("invalidatetoolbar"));
    ASSERT_TRUE(gh::settle());
    auto with = shot(*console, "view_badge_error");
    EXPECT_TRUE(patcherview_sidebar_gui_near(iconPixel(with, *console, bx, by), badge))
        << iconPixel(with, *console, bx, by).toString();
    // On the screen too, as the X server composed it.
    const auto area = console->getContentCenterArea(console->getWidth(), console->getHeight());
    juce::Image screen;
    const bool onScreen = gh::waitFor([&] {
        screen = gh::grabScreen(console->getScreenBounds());
        return screen.isValid() &&
               patcherview_sidebar_gui_near(
                   screen.getPixelAt(area.getX() + juce::roundToInt(bx), area.getY() + juce::roundToInt(by)), badge);
    }, 2000);
    if (screen.isValid())
        gh::saveImage(screen, "view_badge_screen");
    EXPECT_TRUE(onScreen);

    // A plug-in scan at 50%: the bar's left half in the foreground colour, its right half in the background's;
    // its caption is the scanner's message while it runs and comes back at 99%.
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr) << "the application object answers the scan's progress";
    gensym("##setplugpath_vstscan_percent##")->s_thing = (object *)(void *)scan_percent;
    gensym("##setplugpath_vstscan_progressmsg##")->s_thing = (object *)(void *)scan_message;
    t_jcommand *command = jcommand_lookup(gensym("browser_plugin"));
    ASSERT_NE(command, nullptr);
    symbol *caption = command->c_caption;
    published_percent = 50;
    scan->repaint();
    auto bar = shot(*scan, "view_progress_half");
    const float barY = 0.725f * s + 2.0f;
    const juce::Colour fg = juce::Colours::cyan, bg = juce::Colours::skyblue;
    const auto leftPixel = iconPixel(bar, *scan, 0.1f * s + 0.2f * s, barY);
    const auto rightPixel = iconPixel(bar, *scan, 0.1f * s + 0.7f * s, barY);
    EXPECT_TRUE(patcherview_sidebar_gui_near(leftPixel, fg, 50)) << leftPixel.toString();
    EXPECT_TRUE(patcherview_sidebar_gui_near(rightPixel, bg, 50)) << rightPixel.toString();
    EXPECT_FALSE(patcherview_sidebar_gui_near(leftPixel, rightPixel, 10)) << "the two parts differ";
    EXPECT_EQ(command->c_caption, gensym("Scanning plug-ins"));
    published_percent = 99;
    auto done = shot(*scan, "view_progress_gone");
    EXPECT_FALSE(patcherview_sidebar_gui_near(iconPixel(done, *scan, 0.1f * s + 0.2f * s, barY), fg, 30))
        << "no bar at 99%";
    EXPECT_EQ(command->c_caption, caption) << "the caption is back";
}

TEST_F(GuiViewSidebar, ToolbarItemBoundsAndTheUnpinnedToolbarRecord)
{
    auto *midi = item("midimap");
    ASSERT_NE(midi, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return midi->isShowing(); }));
    t_rect r{-1, -1, -1, -1};
    long bar = -1;
    object_method(view, gensym("gettoolbaritemscreenboundsandbar"), gensym("midimap"), &r, &bar);
    const auto b = midi->getScreenBounds();
    EXPECT_EQ(r.x, b.getX());
    EXPECT_EQ(r.y, b.getY());
    EXPECT_EQ(r.width, b.getWidth());
    EXPECT_EQ(r.height, b.getHeight());
    EXPECT_EQ(bar, (long)TB::bottom);
    // In canvas coordinates: below the canvas, as wide as the item at 100%.
    t_rect c{};
    object_method(view, gensym("gettoolbaritemcanvasbounds"), gensym("midimap"), &c);
    EXPECT_EQ(c.width, b.getWidth());
    EXPECT_GT(c.y, 0.0);
    // A command no toolbar shows: zeros, and the bar untouched.
    r = {5, 5, 5, 5};
    bar = 7;
    object_method(view, gensym("gettoolbaritemscreenboundsandbar"), gensym("nosuchcommand"), &r, &bar);
    EXPECT_EQ(r.x + r.y + r.width + r.height, 0.0);
    EXPECT_EQ(bar, 7);

    // Only the bottom toolbar has items here: pinned it records nothing, unpinned its bit 8.
    struct Case {
        bool pinned;
        long mask;
    } cases[] = {{true, 0}, {false, 8}};
    for (const auto &k : cases) {
        bottom->setPinned(k.pinned);
        EXPECT_EQ(patcherview_unpinnedtoolbarmask(view), k.mask) << k.pinned;
        patcherview_update_jpatcher_toolbars_unpinned_last_save_attr(view);
        EXPECT_EQ(object_attr_getlong(patcher, gensym("toolbars_unpinned_last_save")), k.mask) << k.pinned;
    }
    // Bits name the toolbars: 1 left, 2 top, 4 right, 8 bottom.
    const long positions[][2] = {{1, TB::left}, {2, TB::top}, {4, TB::right}, {8, TB::bottom}, {3, -1}, {0, -1}};
    for (const auto &p : positions)
        EXPECT_EQ(patcherview_toolbarposition_forbit(p[0]), p[1]) << p[0];
    // Unlocking by bit releases one hold of that toolbar, and a bit naming no toolbar releases none.
    bottom->lockDynamicToolbar(true);
    bottom->lockDynamicToolbar(true);
    patcherview_unlockunpinnedtoolbar(view, 2);
    EXPECT_EQ(bottom->getLockCount(), 2) << "bit 2 is the top toolbar";
    patcherview_unlockunpinnedtoolbar(view, 8);
    EXPECT_EQ(bottom->getLockCount(), 1);
    patcherview_unlockunpinnedtoolbar(view, 8);
    patcherview_unlockunpinnedtoolbar(view, 8);
    EXPECT_EQ(bottom->getLockCount(), 0);
    // The drawer is closed: width 0.
    long width = -1;
    object_method(view, gensym("getdrawerwidth"), &width);
    EXPECT_EQ(width, 0);
}


TEST_F(GuiViewSidebar, SidebarCommandsOpenSwitchAndCloseTheDrawer)
{
    ASSERT_EQ(s_controllers, 1) << "the view heading the window made its drawer controller";
    ASSERT_NE(view->v_drawercontroller, nullptr);
    // The pane: a view of another patcher, made without window or frame, as a pane's maker makes it.
    const std::string text = R"({"patcher": {"rect": [0, 0, 200, 300], "boxes": []}})";
    auto *panePatcher = (t_jpatcher *)jpatcher_load_frombuffer("pane.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                               nullptr);
    ASSERT_NE(panePatcher, nullptr);
    atom args[2];
    atom_setobj(args, panePatcher);
    atom_setsym(args + 1, csym_emptyname);
    s_pane = (object *)object_new_typed(csym_nobox, gensym("patcherview"), 2, args);
    ASSERT_NE(s_pane, nullptr);
    ASSERT_EQ(((t_patcherview *)s_pane)->v_frame, nullptr);
    view->v_drawerwidth = 180;
    auto run = [this](const char *command) {
        atom rv;
        patcherview_docommand(view, gensym(command), 0, nullptr, &rv);
        gh::settle();
    };
    auto current = [this](const char *tab) {
        long is = 0;
        patcherview_sidebartab_enable(view, nullptr, gensym(tab), 0, &is, 0);
        return is != 0;
    };
    struct Step {
        const char *command;
        bool open;
        const char *tab;   // the tab shown, when open
        int shows;         // show functions run so far
    } steps[] = {
        {"showmappings", true, "Mappings", 1},
        {"showsidebarsearch", true, "Search", 2},   // another tab: switched, not closed
        {"showsidebarsearch", false, nullptr, 2},   // the same tab again: closed
        {"showmappings", true, "Mappings", 3},
        {"showmappings", false, nullptr, 3},
    };
    for (const auto &st : steps) {
        run(st.command);
        EXPECT_EQ(frame->isDrawerOpen(), st.open) << st.command;
        EXPECT_EQ(s_shows, st.shows) << st.command;
        EXPECT_EQ(object_attr_getlong(view, gensym("patcherdraweropen")), st.open ? 1 : 0) << st.command;
        for (const char *tab : {"Mappings", "Search"})
            EXPECT_EQ(current(tab), st.open && std::string(tab) == st.tab) << st.command << " " << tab;
        if (st.open) {
            EXPECT_EQ(object_attr_getobj(view->v_drawercontroller, gensym("activeview")), s_pane);
            auto *paneFrame = ((t_patcherview *)s_pane)->v_frame;
            ASSERT_NE(paneFrame, nullptr) << "the pane got a frame for the drawer";
            EXPECT_TRUE(paneFrame->isShowing());
            EXPECT_EQ(((t_patcherview *)s_pane)->v_window, view->v_window) << "the pane shows in this window";
            long width = 0;
            object_method(view, gensym("getdrawerwidth"), &width);
            EXPECT_EQ(width, 180);
        }
    }
    gh::saveSnapshot(*frame, "view_sidebar_closed");
    // The pane goes before the window it was shown in.
    object_free(s_pane);
    s_pane = nullptr;
    object_free(panePatcher);
}

TEST_F(GuiViewSidebar, MappingABoxAndTheContextCommands)
{
    g_canvas_mappingseams.parameter_api_objectismappable = standin_mappable;
    g_canvas_mappingseams.parameter_api_getparameterenablestate = standin_enablestate;
    g_canvas_mappingseams.parameter_api_getparamname = standin_paramname;
    g_canvas_mappingseams.parameter_map_deletemap_forsource = standin_delete;
    g_canvas_parameterseams.parameter_map_ismapped = standin_ismapped;
    t_jbox *left = boxAt(40), *right = boxAt(200);
    ASSERT_TRUE(left && right);
    s_mappablebox = left;
    auto select = [this](std::initializer_list<t_jbox *> boxes) {
        std::vector<atom> a(boxes.size());
        size_t i = 0;
        for (t_jbox *b : boxes)
            atom_setobj(&a[i++], b);
        object_attr_setvalueof(view, gensym("selectedboxes"), (long)a.size(), a.data());
    };
    auto enabled = [this](const char *command) { return patcherview_commandenable(view, gensym(command)); };
    // "enablemidimapping": exactly one selected box, and a mappable one.
    struct Sel {
        std::vector<t_jbox *> boxes;
        long on;
    } selections[] = {{{}, 0}, {{right}, 0}, {{left, right}, 0}, {{left}, 1}};
    for (const auto &k : selections) {
        std::vector<atom> a(k.boxes.size());
        for (size_t i = 0; i < k.boxes.size(); ++i)
            atom_setobj(&a[i], k.boxes[i]);
        object_attr_setvalueof(view, gensym("selectedboxes"), (long)a.size(), a.data());
        EXPECT_EQ(enabled("enablemidimapping"), k.on) << k.boxes.size();
    }
    select({left});
    atom rv;
    patcherview_docommand(view, gensym("enablemidimapping"), 0, nullptr, &rv);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_mappingkind, gensym("midi")) << "mapping mode switched on for MIDI";
    EXPECT_EQ(view->v_mappingmode, 1);
    EXPECT_EQ(learning(), (void *)left) << "the box became the learn focus";

    // The context commands act on the box a mapping context menu was opened on.
    view->v_mapping_ctx_box = (object *)left;
    struct State {
        long state;
        long enableformapping;
    } states[] = {{3, 1}, {2, 1}, {0, 0}, {1, 0}};
    for (const auto &k : states) {
        s_enablestate = k.state;
        EXPECT_EQ(enabled("enableformapping"), k.enableformapping) << k.state;
    }
    for (long mapped : {0L, 1L}) {
        s_mapped = mapped;
        EXPECT_EQ(enabled("deletemapping"), mapped);
    }
    patcherview_docommand(view, gensym("deletemapping"), 0, nullptr, &rv);
    EXPECT_EQ(s_deletedkind, gensym("midi"));
    EXPECT_EQ(s_deletedname, gensym("gain"));
    // Enabled for mapping (state 3): the command disables it, which drops the learn focus.
    s_enablestate = 3;
    patcherview_docommand(view, gensym("enableformapping"), 0, nullptr, &rv);
    EXPECT_EQ(learning(), nullptr);
    // A box that cannot be mapped, or a patcher not mapping, turns them off.
    view->v_mapping_ctx_box = (object *)right;
    EXPECT_EQ(enabled("enableformapping"), 0);
    EXPECT_EQ(enabled("deletemapping"), 0);
    view->v_mapping_ctx_box = (object *)left;
    standin_mappingenabled((object *)patcher, gensym("midi"), 0);
    EXPECT_EQ(enabled("enableformapping"), 0);
    EXPECT_EQ(enabled("deletemapping"), 0);
    view->v_mapping_ctx_box = nullptr;
}

} // namespace
} // namespace patcherview_sidebar_gui_tests
