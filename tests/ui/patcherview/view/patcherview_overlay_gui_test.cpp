// The mapping overlay of a real patcher window under openbox, driven by real X input and checked on the screen:
// in MIDI mapping mode a parameter box is lit, a mapped one carries its marker, a plain box is veiled; a real
// click on a parameter box makes it the learning focus and frames it; Ctrl-click on a box that could become a
// parameter switches its parameter mode on and makes it the focus, and undo takes that back; a right-click on a
// mapped box opens the box mapping menu, whose "Delete Mapping" deletes the mapping; a view shown in a box is
// left clear of the outer veil, and a click on a box inside it picks that box.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/patcherview/embedded/embedded_helper.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_apply.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_table.h"
#include "params/object/class_params.h"
#include "params/param_object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <string>
#include <vector>

namespace patcherview_overlay_gui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// A box painted in one flat colour: a lamp is always a parameter, a dial can become one, a plate never can.
struct Flat {
    // The box comes first, so a Flat pointer is also a valid box and object pointer. The casts in
    // this file and the obex offset given to the class rely on that.
    t_jbox b;
    // Reached through getvalueof and setvalueof. The painter ignores it, so a changed value
    // doesn't shift the colours the tests expect.
    double value;
};
// Each pointer also serves as the "already made" mark for its class, and its address is the
// template argument that ties a constructor to that class.
plixclass *s_lamp = nullptr, *s_dial = nullptr, *s_plate = nullptr;

// The tests build the same 0.4 grey, about 102 of 255 per channel, to work out their expected
// blends, so a change here must be made there too.
const t_jrgba kGrey = {0.4, 0.4, 0.4, 1};

// The constructor isn't handed its class, so the address of the class pointer is a template
// argument. It is read when a box is made, by which time class_new has filled it in.
template <plixclass **cls, bool record>
void *flat_new(symbol *, long argc, atom *argv)
{
    auto *x = (Flat *)object_alloc(*cls);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box is its own inner object: nothing separate stands behind it.
    x->b.b_firstin = (object *)x;
    x->value = 0;
    // A lamp gets its parameter record at birth, stored in the obex under "_parameter". A dial
    // starts without one, which leaves Ctrl-click something to switch on.
    if (record) {
        if (t_param_object *r = param_object_new(&x->b.b_ob))
            object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    }
    // Comes last, once the value and the parameter record are in place.
    jbox_ready(&x->b);
    return x;
}
void flat_free(Flat *x) { jbox_free(&x->b); }
void flat_paint(Flat *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    // Painting happens in the box's own coordinates, so the rectangle starts at 0, 0 and takes
    // just its size from the patching rectangle.
    jgraphics_rectangle(g, 0, 0, x->b.b_patching_rect.width, x->b.b_patching_rect.height);
    jgraphics_set_source_jrgba(g, &kGrey);
    jgraphics_fill(g);
}
t_plixerr flat_getvalueof(Flat *x, long *ac, atom **av) { return atom_answer_float(ac, av, x->value); }
t_plixerr flat_setvalueof(Flat *x, long ac, atom *av)
{
    // An empty message leaves the value as it was and still reports success.
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return 0;
}

// Makes and registers one box class. The ASSERT macros return from this function alone, so callers
// wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
template <plixclass **cls, bool record>
void make_class_patcherview_overlay(const char *name, bool valued, const t_param_mappable *mappable)
{
    // SetUp runs before each test, but a class is registered once for the whole process.
    if (*cls)
        return;
    *cls = class_new(name, PLIX_METHOD((flat_new<cls, record>)), PLIX_METHOD(flat_free), (long)sizeof(Flat), nullptr,
                     A_GIMME, 0);
    ASSERT_NE(*cls, nullptr);
    jbox_initclass(*cls, 0);
    // The offset is measured inside t_jbox and holds for Flat because the box is its first member.
    class_obexoffset_set(*cls, (long)offsetof(t_jbox, b_obex));
    if (valued) {
        class_addmethod(*cls, PLIX_METHOD(flat_getvalueof), "getvalueof", A_CANT, 0);
        class_addmethod(*cls, PLIX_METHOD(flat_setvalueof), "setvalueof", A_CANT, 0);
    }
    class_addmethod(*cls, PLIX_METHOD(flat_paint), "paint", A_CANT, 0);
    ASSERT_EQ(class_register(csym_box, *cls), 0);
    // This description is what sets a dial apart from a plate: SetUp expects enable state 2 for
    // the dial and 0 for the plate.
    if (mappable) {
        ASSERT_EQ(class_parameter_mappable(*cls, mappable), 0) << name;
    }
}

// What the box mapping menu showed, and the position of the entry to choose (0: none).
std::vector<std::string> s_menu;
// Counted from 1, so that 0 can mean that nothing is chosen.
long s_choose = 0;
// Takes the place of the real popup: it writes down the entries and answers at once with the
// chosen entry's command id, or 0 for no choice. A test must therefore set s_choose before the
// click that opens the menu.
long record_menu(t_jm *sys, long, long, long)
{
    s_menu.clear();
    for (long i = 0; i < jm_itemcount(sys); i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(sys->j_items, i));
        // A separator is noted as "-", and a disabled entry gets " (off)" after its text, so one
        // string comparison checks both wording and state.
        s_menu.push_back(e->j_separator ? "-" : std::string(e->j_text->s_name) + (e->j_enabled ? "" : " (off)"));
    }
    // Position 2, for example, reads list index 1.
    auto *e = s_choose > 0 ? static_cast<t_jm *>(linklist_getindex(sys->j_items, s_choose - 1)) : nullptr;
    return e ? (long)e->j_cmdid : 0;
}

// Each test gets a fresh patcher window with four boxes: two lamps (one mapped to a controller), a
// dial and a plate. The session and the application interface are shared by the suite. Tests turn
// mapping on with startMidiMapping, click at points from screenPoint and compare colours from
// screenPixel.
class GuiMappingOverlay : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
    }
    static void TearDownTestSuite()
    {
        // The menu hook goes first, then the interface, and the session that was made before it
        // goes last.
        jmenu_setpopupfn(nullptr);
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // The classes must exist before the patcher text below names them. The inner parentheses
        // keep the comma between the template arguments from splitting the macro's argument.
        ASSERT_NO_FATAL_FAILURE((make_class_patcherview_overlay<&s_lamp, true>("overlaylamp", true, nullptr)));
        // Static, so the description stays valid after SetUp returns, whatever the class keeps of
        // the pointer.
        static const t_param_mappable d = {PARAM_MAPPABLE_INT127, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr};
        ASSERT_NO_FATAL_FAILURE((make_class_patcherview_overlay<&s_dial, false>("overlaydial", true, &d)));
        ASSERT_NO_FATAL_FAILURE((make_class_patcherview_overlay<&s_plate, false>("overlayplate", false, nullptr)));
        // Both seam tables go back to their defaults, so a replacement made elsewhere in the
        // process doesn't reach these tests.
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
        patcherview_initclass();
        const std::string text =
            R"({"patcher": {"rect": [120, 120, 520, 360], "boxes": [)"
            R"({"box": {"plixclass": "overlaylamp", "id": "obj-1", "patching_rect": [40.0, 40.0, 80.0, 60.0]}},)"
            R"({"box": {"plixclass": "overlaylamp", "id": "obj-2", "patching_rect": [200.0, 40.0, 80.0, 60.0]}},)"
            R"({"box": {"plixclass": "overlaydial", "id": "obj-3", "patching_rect": [40.0, 160.0, 80.0, 60.0]}},)"
            R"({"box": {"plixclass": "overlayplate", "id": "obj-4", "patching_rect": [200.0, 160.0, 80.0, 60.0]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("overlay.plixpat", text, patcher, view, frame, window));
        // Boxes are told apart by position, not by their order in the list. With the split at 100,
        // the box at (40, 40) is the mapped lamp, (200, 40) the other lamp, (40, 160) the dial and
        // (200, 160) the plate.
        for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            t_jbox **slot = r.y < 100 ? (r.x < 100 ? &mapped : &lamp) : (r.x < 100 ? &dial : &plate);
            *slot = b;
        }
        ASSERT_TRUE(mapped && lamp && dial && plate);
        // The mapping stored below finds its target by long name, so the lamps need distinct,
        // known names first.
        for (auto [b, name] : {std::pair<t_jbox *, const char *>{mapped, "lampA"}, {lamp, "lampB"}}) {
            auto *r = (t_param_object *)parameter_api_getparameter((object *)patcher, (object *)b);
            ASSERT_NE(r, nullptr) << name;
            ASSERT_EQ(object_attr_setsym(r, gensym("parameter_longname"), gensym(name)), 0);
        }
        auto *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 1);
        ASSERT_NE(hub, nullptr);
        // The hub is refreshed after the names are set and before the checks below; the gather has
        // to precede the swap.
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
        ASSERT_EQ(parameter_api_getparameterenablestate((object *)patcher, (object *)dial), 2)
            << "the dial can become a parameter";
        ASSERT_EQ(parameter_api_getparameterenablestate((object *)patcher, (object *)plate), 0);
        // lampA is mapped to controller 7
        t_parameter_map_table *t = parameter_map_frompatcher((object *)patcher, 1);
        ASSERT_NE(t, nullptr);
        t_parameter_mapinfo m;
        parameter_mapinfo_init(&m, (object *)patcher);
        m.srctype = gensym("midi");
        m.srcname = gensym("7.ctrl.0.chan.midi");
        // Must match the long name given to the first lamp above.
        m.dstname = gensym("lampA");
        m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
        ASSERT_EQ(parameter_map_table_store(t, &m), 0);
        // The hook is in place before the first click. The two menu variables are globals that
        // outlive a test, so they are reset here.
        jmenu_setpopupfn(record_menu);
        s_menu.clear();
        s_choose = 0;
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        jmenu_setpopupfn(nullptr);
        // The patcher is still null if SetUp stopped before the window opened. The other pointers
        // of the fixture are not freed here.
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }
    PatcherComponent *canvas() { return patcherview_getcanvas(view); }
    ParameterMappingOverlay *overlay() { return canvas()->getMappingOverlayComponent(); }
    void *learning() { return object_method(view, gensym("getlearningfocusbox")); }
    bool isMapped(const char *dst)
    {
        // Asks with 0 where SetUp asks with 1, and takes a null table to mean "not mapped". A
        // lookup result of 0 means the entry was found.
        t_parameter_map_table *t = parameter_map_frompatcher((object *)patcher, 0);
        return t && parameter_map_table_lookup(t, gensym("midi"), gensym(dst), nullptr) == 0;
    }
    // A point of the box (relative to its patching rectangle's top left) on the screen.
    juce::Point<int> screenPoint(t_jbox *b, int dx, int dy)
    {
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        // Patching coordinates are used directly as canvas coordinates, which fits a view at its
        // normal scale. For the second lamp, (40, 30) becomes canvas point (240, 70), the middle
        // of the box.
        return canvas()->localPointToGlobal(juce::Point<int>((int)r.x + dx, (int)r.y + dy));
    }
    juce::Colour screenPixel(t_jbox *b, int dx, int dy)
    {
        // Redraws wait in the interface queue. Running it first lets a waiting repaint go ahead
        // before the screen is read.
        sysqelem_dequeue();
        const auto at = screenPoint(b, dx, dy);
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x, at.y, 1, 1));
        // A failed grab reads as 0, 0, 0, which doesn't match the grey-based colours the tests
        // wait for.
        return shot.isValid() ? shot.getPixelAt(0, 0) : juce::Colours::transparentBlack;
    }
    // Compares channel by channel and ignores alpha. The tolerance is the largest difference
    // allowed in one channel.
    static bool near(juce::Colour a, juce::Colour b, int tolerance = 16)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }
    static std::string text(juce::Colour c) { return c.toDisplayString(false).toStdString(); }
    void startMidiMapping()
    {
        // The wait lasts until the overlay is fully opaque, because the expected colours are
        // blends at full strength and a pixel read during the fade would miss them.
        parameter_map_mappingenabled((object *)patcher, gensym("midi"), 1);
        ASSERT_TRUE(gh::waitFor([&] { return overlay()->isVisible() && overlay()->getAlpha() == 1.0f; }))
            << "the overlay fades in";
        ASSERT_TRUE(gh::settle());
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *mapped = nullptr, *lamp = nullptr, *dial = nullptr, *plate = nullptr;
    static gh::Session *session_;
};

gh::Session *GuiMappingOverlay::session_ = nullptr;

TEST_F(GuiMappingOverlay, LitMarkedAndVeiledBoxesAndTheFocusFrameShowOnScreen)
{
    const juce::Colour grey = juce::Colour::fromFloatRGBA(0.4f, 0.4f, 0.4f, 1.0f);
    // A baseline with a tight tolerance: the plain grey must be on screen before the overlay
    // starts, or the later blends would prove nothing.
    ASSERT_TRUE(gh::waitFor([&] { return near(screenPixel(plate, 40, 30), grey, 4); })) << "the boxes show, plain";
    ASSERT_NO_FATAL_FAILURE(startMidiMapping());
    const juce::Colour c = overlay()->getColour();
    // The kind's colour, made more saturated, laid at 20% over the grey. A channel of 255 over 102
    // gives about 133.
    const juce::Colour lit = grey.interpolatedWith(c.withMultipliedSaturation(1.5f), 0.2f);
    // Whitesmoke is 245 per channel, so half of it over 102 gives about 173.
    const juce::Colour veiled = grey.interpolatedWith(juce::Colours::whitesmoke, 0.5f);
    // The marker sits on top of the lit area, so its blend starts from the lit colour and not from
    // the grey.
    const juce::Colour marker = lit.interpolatedWith(c.darker(0.4f), 0.8f);
    const juce::Colour frame60 = c.withMultipliedSaturation(0.6f);
    struct Case {
        const char *what;
        t_jbox *box;
        // An offset from the box's top left. The marker is looked for at (76, 3), just inside the
        // top right corner of an 80 wide box.
        int dx, dy;
        juce::Colour expected;
    };
    const Case before[] = {
        {"a parameter box is lit", lamp, 40, 30, lit},
        {"a mapped one is lit", mapped, 40, 30, lit},
        {"and carries its marker", mapped, 80 - 4, 3, marker},
        {"the box that could become a parameter is veiled inside", dial, 40, 30, veiled},
        {"a plain box is veiled", plate, 40, 30, veiled},
    };
    for (const Case &k : before) {
        const juce::Colour p = screenPixel(k.box, k.dx, k.dy);
        // EXPECT rather than ASSERT, so one wrong colour doesn't hide the results for the
        // remaining boxes.
        EXPECT_TRUE(near(p, k.expected)) << k.what << ": " << text(p) << ", expected " << text(k.expected);
    }
    EXPECT_FALSE(near(screenPixel(lamp, 80 - 4, 3), marker)) << "no marker on an unmapped box";
    // Two pixels left of the lamp. It must be read before the click, as the value to compare with
    // once the lamp has the focus.
    const juce::Colour outsideBefore = screenPixel(lamp, -2, 30);

    // a real click on the lamp makes it the learning focus: a frame on its edge, its lit area grown beyond it
    gh::click(screenPoint(lamp, 40, 30));
    ASSERT_TRUE(gh::waitFor([&] { return learning() == (void *)lamp; })) << "the click chose the focus";
    // The focus is set before the frame is necessarily painted, so the pixel gets its own wait.
    // One pixel inside the left edge falls on the frame.
    ASSERT_TRUE(gh::waitFor([&] { return near(screenPixel(lamp, 1, 30), frame60, 24); }))
        << "the focus frame: " << text(screenPixel(lamp, 1, 30)) << ", expected " << text(frame60);
    const juce::Colour outsideAfter = screenPixel(lamp, -2, 30);
    // (the veil is a near-white; the lit area leans to the kind's colour)
    const auto lean = [&](juce::Colour p) {
        // The distance to the kind's colour, summed over the three channels: 0 is the same colour,
        // and a smaller result means closer to it.
        return std::abs(p.getRed() - c.getRed()) + std::abs(p.getGreen() - c.getGreen()) +
               std::abs(p.getBlue() - c.getBlue());
    };
    EXPECT_FALSE(near(outsideBefore, outsideAfter, 24)) << text(outsideBefore) << " then " << text(outsideAfter);
    // The check above shows that the pixel changed; this one shows in which direction. A distance
    // of 300 before the click, for example, must drop below 240.
    EXPECT_LT(lean(outsideAfter), lean(outsideBefore) - 60)
        << "beside the focus box the veil gives way to the lit area: " << text(outsideBefore) << " then "
        << text(outsideAfter) << ", the kind's colour " << text(c);
    {
        // Saves a picture to look at; nothing is compared. It starts at canvas point (20, 20) and
        // reaches (320, 240), which takes in the four boxes.
        sysqelem_dequeue();
        const auto tl = screenPoint(mapped, -20, -20);
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(tl.x, tl.y, 300, 220));
        gh::saveImage(shot, "mapping_overlay");
    }
    // a click on the empty canvas clears the focus
    gh::click(screenPoint(plate, 140, 40));
    // The click landed at canvas point (340, 200), 60 to the right of the plate's edge at 280,
    // where there is no box.
    ASSERT_TRUE(gh::waitFor([&] { return learning() == nullptr; })) << "the empty canvas cleared the focus";
}

TEST_F(GuiMappingOverlay, CtrlClickMakesABoxAParameterAndUndoTakesItBack)
{
    ASSERT_NO_FATAL_FAILURE(startMidiMapping());
    object *o = jbox_get_object((object *)dial);
    // Starting from 0 makes sure that the 1 awaited below comes from the click.
    ASSERT_EQ(object_attr_getlong(o, gensym("parameter_enable")), 0);
    gh::click(screenPoint(dial, 40, 30), 1, gh::ctrl);
    ASSERT_TRUE(gh::waitFor([&] { return object_attr_getlong(o, gensym("parameter_enable")) == 1; }))
        << "Ctrl-click switched parameter mode on";
    EXPECT_EQ(parameter_api_objectisparameter((object *)patcher, (object *)dial), 1);
    // SetUp emptied the list, so an entry here would mean that the menu hook had run since.
    EXPECT_TRUE(s_menu.empty()) << "no menu on a box that became a parameter";
    EXPECT_EQ(learning(), (void *)dial) << "and it is the learning focus";
    auto *c = reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller);
    ASSERT_NE(c, nullptr);
    // Undo is called directly on the patcher's controller, so the checks after it follow without a
    // wait.
    jpatchercontroller_undo(c);
    EXPECT_EQ(object_attr_getlong(o, gensym("parameter_enable")), 0) << "undo took it back";
    EXPECT_EQ(parameter_api_objectisparameter((object *)patcher, (object *)dial), 0);
}

TEST_F(GuiMappingOverlay, ARightClickOpensTheBoxMappingMenu)
{
    ASSERT_NO_FATAL_FAILURE(startMidiMapping());
    ASSERT_TRUE(isMapped("lampA"));
    {
        const juce::Colour grey = juce::Colour::fromFloatRGBA(0.4f, 0.4f, 0.4f, 1.0f);
        const juce::Colour lit = grey.interpolatedWith(overlay()->getColour().withMultipliedSaturation(1.5f), 0.2f);
        // The marker must be there first; otherwise the later wait for the lit colour would
        // succeed without showing that anything was removed.
        ASSERT_FALSE(near(screenPixel(mapped, 80 - 4, 3), lit)) << "the mapped box shows its marker";
    }
    s_choose = 2;   // "Delete Mapping"
    gh::click(screenPoint(mapped, 40, 30), 3);
    ASSERT_TRUE(gh::waitFor([&] { return !s_menu.empty(); })) << "the menu opened";
    // A fatal check, because the next two lines index the list.
    ASSERT_EQ(s_menu.size(), 2u);
    EXPECT_EQ(s_menu[0], "Disable for Mapping");
    EXPECT_EQ(s_menu[1], "Delete Mapping");
    ASSERT_TRUE(gh::waitFor([&] { return !isMapped("lampA"); })) << "its command deleted the mapping";
    const juce::Colour grey = juce::Colour::fromFloatRGBA(0.4f, 0.4f, 0.4f, 1.0f);
    const juce::Colour lit = grey.interpolatedWith(overlay()->getColour().withMultipliedSaturation(1.5f), 0.2f);
    // Without its mapping the lamp is still a parameter, so the corner turns lit, not veiled.
    ASSERT_TRUE(gh::waitFor([&] { return near(screenPixel(mapped, 80 - 4, 3), lit); }))
        << "the marker went with the mapping: " << text(screenPixel(mapped, 80 - 4, 3));
    EXPECT_EQ(view->v_mapping_ctx_box, nullptr) << "no box is the menu's once it closed";
    // a plain left click on a box without a parameter opens the same menu, its entries off
    s_choose = 0;
    // Emptied again so that the wait below can tell the second menu from the first. With s_choose
    // at 0, this one closes without a command.
    s_menu.clear();
    gh::click(screenPoint(plate, 40, 30));
    ASSERT_TRUE(gh::waitFor([&] { return !s_menu.empty(); })) << "the menu opened for the plain box";
    EXPECT_EQ(s_menu, (std::vector<std::string>{"Enable for Mapping (off)", "Delete Mapping (off)"}));
}

TEST_F(GuiMappingOverlay, AViewShownInABoxStaysClearAndAClickPicksTheBoxInside)
{
    // Placed from x 320, clear of the other boxes, which end at 280.
    t_jbox *holder = embedded_box(patcher, 320, 40, 160, 160);
    ASSERT_NE(holder, nullptr);
    t_jpatcher *inner = shown_by(holder);
    ASSERT_NE(inner, nullptr);
    t_dictionary *d = dictionary_new();
    atom r[4], a, rv;
    // Left, top, width and height in the inner patcher's coordinates. The lamp's middle is thus at
    // (20 + 30, 20 + 20) from the holder's corner, the point read and clicked below.
    atom_setfloat(r, 20), atom_setfloat(r + 1, 20), atom_setfloat(r + 2, 60), atom_setfloat(r + 3, 40);
    dictionary_appendsym(d, gensym("plixclass"), gensym("overlaylamp"));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom_setobj(&a, d);
    // Preset to a number, so the type check below shows that the call really put an object there.
    atom_setlong(&rv, 0);
    ASSERT_EQ(jpatcher_newobject(inner, gensym("newobject"), 1, &a, &rv), 0);
    // The dictionary still belongs to the test after the call, and the atom pointing to it must
    // not be used from here on.
    object_free(d);
    ASSERT_EQ(atom_gettype(&rv), A_OBJ);
    auto *innerLamp = (t_jbox *)atom_getobj(&rv);
    auto *rec = (t_param_object *)parameter_api_getparameter((object *)inner, (object *)innerLamp);
    ASSERT_NE(rec, nullptr);
    ASSERT_EQ(object_attr_setsym(rec, gensym("parameter_longname"), gensym("lampC")), 0);
    // This is the outer patcher's hub. It was last refreshed in SetUp, before the inner lamp
    // existed, so it has to gather again to take in "lampC".
    auto *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 1);
    ASSERT_NE(hub, nullptr);
    param_hub_gather(hub, 0);
    param_hub_swap_data(hub);
    ASSERT_TRUE(gh::settle());
    object *innerView = contained_of((object *)view, holder);
    ASSERT_NE(innerView, nullptr) << "the box shows its patcher in a view";
    ASSERT_NO_FATAL_FAILURE(startMidiMapping());
    ASSERT_TRUE(gh::settle());

    // The lamp inside is lit by the inner view's overlay, and the outer veil leaves the box's view clear.
    const juce::Colour grey = juce::Colour::fromFloatRGBA(0.4f, 0.4f, 0.4f, 1.0f);
    const juce::Colour lit = grey.interpolatedWith(overlay()->getColour().withMultipliedSaturation(1.5f), 0.2f);
    // startMidiMapping waits for the outer overlay alone, so the inner one needs this wait. An
    // outer veil over the lamp would mix in whitesmoke and keep the pixel from matching.
    ASSERT_TRUE(gh::waitFor([&] { return near(screenPixel(holder, 20 + 30, 20 + 20), lit); }))
        << "the lamp inside: " << text(screenPixel(holder, 20 + 30, 20 + 20)) << ", expected " << text(lit);
    {
        sysqelem_dequeue();
        // The holder is 160 square, so a margin of 10 on each side makes the picture 180 square.
        const auto tl = screenPoint(holder, -10, -10);
        gh::saveImage(gh::grabScreen(juce::Rectangle<int>(tl.x, tl.y, 180, 180)), "mapping_overlay_embedded");
    }

    // a real click on the lamp inside makes it the learning focus of the view that shows it
    gh::click(screenPoint(holder, 20 + 30, 20 + 20));
    // The question goes to the inner view; the fixture's learning() would ask the outer one.
    ASSERT_TRUE(gh::waitFor([&] { return object_method(innerView, gensym("getlearningfocusbox")) == (void *)innerLamp; }))
        << "the click reached the box inside the embedded view";
    EXPECT_TRUE(s_menu.empty()) << "no menu for a box with a parameter";
}

} // namespace
} // namespace patcherview_overlay_gui_tests
