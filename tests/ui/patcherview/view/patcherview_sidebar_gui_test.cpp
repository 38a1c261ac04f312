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
#include "ui/patcherview/view/patcherview_sidebar.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace patcherview_sidebar_gui_tests {
namespace {

namespace gh = plix_gui_harness;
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

class GuiViewSidebar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        short icons = 0;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons, file), 0);
        path_addsearchpath(icons, 0);
        icons_ = icons;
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
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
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
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("sidebar.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        juce::Component *c = nullptr;
        object_method(view, gensym("getframecomponent_nosearch"), &c);
        frame = dynamic_cast<PatcherFrameComponent *>(c);
        ASSERT_NE(frame, nullptr);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        bottom = frame->getPatcherToolbarComponent(TB::bottom);
        ASSERT_TRUE(bottom->isVisible());
    }
    void TearDown() override
    {
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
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

bool near(juce::Colour a, juce::Colour b, int tolerance = 40)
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
    EXPECT_FALSE(near(iconPixel(before, *console, bx, by), badge, 20)) << "no news, no badge";
    view->v_consolenews = 1;
    view->v_consolenewserror = 1;
    object_method(view, gensym("invalidatetoolbar"));
    ASSERT_TRUE(gh::settle());
    auto with = shot(*console, "view_badge_error");
    EXPECT_TRUE(near(iconPixel(with, *console, bx, by), badge)) << iconPixel(with, *console, bx, by).toString();
    // On the screen too, as the X server composed it.
    const auto area = console->getContentCenterArea(console->getWidth(), console->getHeight());
    juce::Image screen;
    const bool onScreen = gh::waitFor([&] {
        screen = gh::grabScreen(console->getScreenBounds());
        return screen.isValid() &&
               near(screen.getPixelAt(area.getX() + juce::roundToInt(bx), area.getY() + juce::roundToInt(by)), badge);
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
    EXPECT_TRUE(near(leftPixel, fg, 50)) << leftPixel.toString();
    EXPECT_TRUE(near(rightPixel, bg, 50)) << rightPixel.toString();
    EXPECT_FALSE(near(leftPixel, rightPixel, 10)) << "the two parts differ";
    EXPECT_EQ(command->c_caption, gensym("Scanning plug-ins"));
    published_percent = 99;
    auto done = shot(*scan, "view_progress_gone");
    EXPECT_FALSE(near(iconPixel(done, *scan, 0.1f * s + 0.2f * s, barY), fg, 30)) << "no bar at 99%";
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
    // The drawer is closed: width 0.
    long width = -1;
    object_method(view, gensym("getdrawerwidth"), &width);
    EXPECT_EQ(width, 0);
}

} // namespace
} // namespace patcherview_sidebar_gui_tests
