// Learning key mappings in a real patcher window under openbox, driven by real X input: two lamp boxes whose
// parameters light them; the toolbar's "keymap" button switches key mapping mode through the mapping services;
// Tab moves the learning focus to a lamp, a key pressed maps it (the lamp stays dark), the same key then toggles
// it on screen; Tab to the other lamp, Backspace deletes its mapping and undo gives it back; out of mapping mode
// the key still drives its lamp.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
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
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/param_object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <string>

namespace patcherview_learn_gui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// A lamp: a box whose Float parameter (of the default range 0..127) lights it green from 0.5 up, dark grey below.
struct Lamp {
    // Has to stay the first member: the code treats a Lamp, its t_jbox and the object as one
    // address, and lamp_class gives the obex offset within t_jbox as if it were the offset within
    // Lamp.
    t_jbox b;
    // Starts at 0, so a new lamp is dark. Only lamp_valueof_set changes it afterwards, and
    // lamp_paint and lampValue read it.
    double value;
};
plixclass *s_lamp = nullptr;

void *lamp_new(symbol *, long argc, atom *argv)
{
    auto *x = (Lamp *)object_alloc(s_lamp);
    if (!x)
        return nullptr;
    // When the box part can't be set up, the half-made object is freed here and the caller gets
    // null.
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The way back from a t_jbox to its Lamp: lampValue casts this pointer to reach the value.
    x->b.b_firstin = (object *)x;
    x->value = 0;
    // The parameter object is kept in the box's obex under "_parameter". Without one the lamp is
    // still made, but SetUp then stops at its check for the parameter.
    if (t_param_object *r = param_object_new(&x->b.b_ob))
        object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    // Comes last, once the value and the parameter are in place.
    jbox_ready(&x->b);
    return x;
}
void lamp_free(Lamp *x) { jbox_free(&x->b); }
// Draws in the box's own coordinates, from 0, 0 to its patching size, so the position in the
// patcher plays no part here.
void lamp_paint(Lamp *x, object *view)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g)
        return;
    // On an 8-bit screen these are green 204 with no red or blue, and 51 in each channel.
    // litOnScreen and darkOnScreen test for those numbers, so a change of colour here needs a
    // change there.
    const t_jrgba lit = {0, 0.8, 0, 1}, dark = {0.2, 0.2, 0.2, 1};
    jgraphics_rectangle(g, 0, 0, x->b.b_patching_rect.width, x->b.b_patching_rect.height);
    jgraphics_set_source_jrgba(g, x->value >= 0.5 ? &lit : &dark);
    jgraphics_fill(g);
}
t_plixerr lamp_valueof_get(Lamp *x, void *, long *ac, atom **av) { return atom_answer_float(ac, av, x->value); }
// Stores the first atom as it comes, without limiting it to the parameter's range, and asks for a
// redraw. A call with no atoms changes nothing and still answers 0.
t_plixerr lamp_valueof_set(Lamp *x, void *, long ac, atom *av)
{
    if (ac > 0 && av) {
        x->value = atom_getfloat(av);
        jbox_redraw(&x->b);
    }
    return 0;
}
// The methods and the "valueof" attribute share one getter and one setter, so a value set either
// way also redraws the lamp.
t_plixerr lamp_getvalueof(Lamp *x, long *ac, atom **av) { return lamp_valueof_get(x, nullptr, ac, av); }
t_plixerr lamp_setvalueof(Lamp *x, long ac, atom *av) { return lamp_valueof_set(x, nullptr, ac, av); }

// Runs before each test but registers the class once: s_lamp is null only until class_new
// succeeds. It returns void because a gtest ASSERT needs that.
void lamp_class()
{
    if (s_lamp)
        return;
    s_lamp = class_new("learnlamp", PLIX_METHOD(lamp_new), PLIX_METHOD(lamp_free), (long)sizeof(Lamp), nullptr,
                       A_GIMME, 0);
    ASSERT_NE(s_lamp, nullptr);
    jbox_initclass(s_lamp, 0);
    class_obexoffset_set(s_lamp, (long)offsetof(t_jbox, b_obex));
    class_addattr(s_lamp, attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(lamp_valueof_get),
                                        PLIX_METHOD(lamp_valueof_set)));
    class_addmethod(s_lamp, PLIX_METHOD(lamp_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(s_lamp, PLIX_METHOD(lamp_setvalueof), "setvalueof", A_CANT, 0);
    class_addmethod(s_lamp, PLIX_METHOD(lamp_paint), "paint", A_CANT, 0);
    // The name given to class_new, "learnlamp", is what the boxes in SetUp's patcher text ask for
    // as their plixclass.
    class_register(csym_box, s_lamp);
}

class GuiLearnMode : public ::testing::Test {
protected:
    // Makes what the tests of the suite share: the GUI session first, then the interface, the icon
    // folder and a toolbar holding the "keymap" command. TearDownTestSuite undoes it with the
    // session last.
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
        atom names[1];
        atom_setsym(names, gensym("keymap"));
        // SetUp's patcher text names this toolbar as its "toolbarid".
        ASSERT_NE(jtoolbar_new(gensym("learntest_bar"), 1, names), nullptr);
        t_jcommand *c = jcommand_lookup(gensym("keymap"));
        ASSERT_NE(c, nullptr);
        c->c_icon = gensym("showgrid.svg");   // it comes without an icon in the interface
    }
    static void TearDownTestSuite()
    {
        // icons_ is 0 until the icon folder has been added, so a set-up that failed earlier
        // removes nothing from the search path.
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // The class must exist before the patcher text is read, since both boxes are of it. The
        // wrapper is needed because a failed ASSERT inside a helper leaves only the helper, not
        // SetUp.
        ASSERT_NO_FATAL_FAILURE(lamp_class());
        // Puts the default mapping and parameter services behind the canvas, whatever a former
        // test in the same process set there.
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
        patcherview_initclass();
        // The lamps cover x 40 to 100 and 200 to 260, both at y 40 to 100. The test's clicks at
        // 300, 200 therefore land on neither.
        const std::string text =
            R"({"patcher": {"rect": [120, 120, 480, 320], "toolbarvisible": 1, "toolbarid": "learntest_bar", )"
            R"("toolbaradditions": ["keymap"], "boxes": [)"
            R"({"box": {"plixclass": "learnlamp", "id": "obj-1", "patching_rect": [40.0, 40.0, 60.0, 60.0]}},)"
            R"({"box": {"plixclass": "learnlamp", "id": "obj-2", "patching_rect": [200.0, 40.0, 60.0, 60.0]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("learn.plixpat", text, patcher, view, frame, window));
        // Tells the lamps apart by position, not by their order in the patcher: x 40 is below 100
        // and gives left, x 200 gives right.
        for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
            t_rect r{};
            jbox_get_patching_rect(b, &r);
            (r.x < 100 ? left : right) = b;
        }
        ASSERT_TRUE(left && right);
        // The long names are what mapped() looks up, so they are set before the hub gathers its
        // parameters below.
        for (auto [b, name] : {std::pair<t_jbox *, const char *>{left, "lampA"}, {right, "lampB"}}) {
            auto *r = (t_param_object *)parameter_api_getparameter((object *)patcher, (object *)b);
            ASSERT_NE(r, nullptr) << name;
            ASSERT_EQ(object_attr_setsym(r, gensym("parameter_longname"), gensym(name)), 0);
        }
        auto *hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)patcher, 1);
        ASSERT_NE(hub, nullptr);
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
        // The lamps answer keys only in a locked patcher (unlocked, a key would start a new box).
        object_attr_setlong(view, gensym("locked"), 1);
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        // The patcher is still null when SetUp stopped before opening the window.
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }
    // Null when the toolbar has no item for the command or the item is of another type; the test
    // checks for it.
    PatcherToolbarItemComponent *item(const char *name)
    {
        return dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand(name));
    }
    // Reads the value behind the screen, without waiting for a redraw. It holds only for lamps, as
    // b_firstin is cast unchecked.
    static double lampValue(t_jbox *b) { return ((Lamp *)b->b_firstin)->value; }
    void *learning() { return object_method(view, gensym("getlearningfocusbox")); }
    // Answers the source name of the key mapped to the parameter, or "none" when there is no table
    // or no entry. m is read only after the lookup has succeeded.
    std::string mapped(const char *dst)
    {
        t_parameter_mapinfo m;
        t_parameter_map_table *t = parameter_map_frompatcher((object *)patcher, 0);
        if (!t || parameter_map_table_lookup(t, gensym("key"), gensym(dst), &m) != 0)
            return "none";
        return m.srcname->s_name;
    }
    /* Whether the lamp shows lit on the screen: the middle of its box, as the X server composed it. */
    bool litOnScreen(t_jbox *b)
    {
        sysqelem_dequeue();   // the box's redraw waits in the interface queue the application's pump runs
        PatcherComponent *canvas = patcherview_getcanvas(view);
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        // For the left lamp this is 40 + 30 on both axes, canvas point 70, 70, turned into a
        // screen position.
        const auto at = canvas->localPointToGlobal(juce::Point<int>((int)(r.x + r.width / 2), (int)(r.y + r.height / 2)));
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x - 2, at.y - 2, 5, 5));
        if (!shot.isValid())
            return false;
        const juce::Colour c = shot.getPixelAt(2, 2);
        // The lit colour 0, 204, 0 passes; the dark 51, 51, 51 fails on green.
        return c.getGreen() > 150 && c.getRed() < 60 && c.getBlue() < 60;
    }
    // Used for failure messages: gtest evaluates what is streamed into a check only when the check
    // fails. It then also saves an 81 x 81 picture around the lamp, whose pixel 40, 40 is the
    // centre.
    std::string centreColour(t_jbox *b)
    {
        PatcherComponent *canvas = patcherview_getcanvas(view);
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        const auto at = canvas->localPointToGlobal(juce::Point<int>((int)(r.x + r.width / 2), (int)(r.y + r.height / 2)));
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x - 40, at.y - 40, 81, 81));
        gh::saveImage(shot, "learn_lamp_centre");
        return shot.isValid() ? shot.getPixelAt(40, 40).toDisplayString(true).toStdString() : "no picture";
    }
    // Not the opposite of litOnScreen: a failed grab or a third colour, such as something covering
    // the lamp, makes both answer false.
    bool darkOnScreen(t_jbox *b)
    {
        sysqelem_dequeue();
        PatcherComponent *canvas = patcherview_getcanvas(view);
        t_rect r{};
        jbox_get_patching_rect(b, &r);
        const auto at = canvas->localPointToGlobal(juce::Point<int>((int)(r.x + r.width / 2), (int)(r.y + r.height / 2)));
        const juce::Image shot = gh::grabScreen(juce::Rectangle<int>(at.x - 2, at.y - 2, 5, 5));
        if (!shot.isValid())
            return false;
        const juce::Colour c = shot.getPixelAt(2, 2);
        // 51 is 0.2 of 255. The tolerance takes 32 to 70 in each channel, far from the lit green
        // of 204.
        return std::abs(c.getGreen() - 51) < 20 && std::abs(c.getRed() - 51) < 20 && std::abs(c.getBlue() - 51) < 20;
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *left = nullptr, *right = nullptr;
    static gh::Session *session_;
    static short icons_;
};

gh::Session *GuiLearnMode::session_ = nullptr;
short GuiLearnMode::icons_ = 0;

// One run through the whole cycle, where each stage builds on the mappings and lamp values left by
// the one before, so the stages can't be reordered. Input arrives through the X server at its own
// pace, which is why results are polled with waitFor.
TEST_F(GuiLearnMode, TabAKeyMapsItAndTheKeyThenTogglesTheLampOnScreen)
{
    auto *key = item("keymap");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return key->isShowing() && key->isEnabled(); }));
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return darkOnScreen(left) && darkOnScreen(right); })) << "both lamps start dark";

    // the button switches key mapping mode on through the mapping services
    gh::click(gh::centreOf(*key));
    // The view's mode reads 2 while keys are being mapped and 0 once the button has switched it
    // off again.
    ASSERT_TRUE(gh::waitFor([&] { return view->v_mappingmode == 2; })) << "key mapping mode";
    symbol *kind = nullptr;
    EXPECT_EQ(parameter_map_ismapping((object *)patcher, &kind, nullptr), 1);
    EXPECT_EQ(kind, gensym("key"));
    // the canvas takes the keys: a click on an empty place of it, then Tab to the first lamp
    gh::click(canvas->localPointToGlobal(juce::Point<int>(300, 200)));
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::pressKey("Tab"));
    ASSERT_TRUE(gh::waitFor([&] { return learning() == (void *)left; })) << "Tab made the left lamp the focus";

    // a key maps the focused lamp and moves nothing; the same key then toggles it
    ASSERT_TRUE(gh::pressKey("a"));
    // 97 is the character code of "a"; the "b" pressed later gives 98.
    ASSERT_TRUE(gh::waitFor([&] { return mapped("lampA") == "0.modifiers.97.code.key"; })) << mapped("lampA");
    // Lets a late change reach the lamp first, so that the dark check below would notice if
    // learning had also toggled it.
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(darkOnScreen(left)) << "learning moved nothing";
    ASSERT_TRUE(gh::pressKey("a"));
    // The toggle goes from 0 to the top of the default range, 127, well above the 0.5 at which the
    // lamp lights.
    ASSERT_TRUE(gh::waitFor([&] { return lampValue(left) == 127.0; })) << "the key toggled the parameter to its top";
    ASSERT_TRUE(gh::waitFor([&] { return litOnScreen(left); })) << "the lamp shows lit: " << centreColour(left);
    EXPECT_TRUE(darkOnScreen(right));
    gh::saveSnapshot(*frame, "learn_key_lit");

    // Tab to the other lamp; a key maps it; Backspace deletes that mapping; undo gives it back
    ASSERT_TRUE(gh::pressKey("Tab"));
    ASSERT_TRUE(gh::waitFor([&] { return learning() == (void *)right; }));
    ASSERT_TRUE(gh::pressKey("b"));
    ASSERT_TRUE(gh::waitFor([&] { return mapped("lampB") == "0.modifiers.98.code.key"; })) << mapped("lampB");
    ASSERT_TRUE(gh::pressKey("BackSpace"));
    ASSERT_TRUE(gh::waitFor([&] { return mapped("lampB") == "none"; })) << "Backspace deleted the mapping";
    EXPECT_EQ(mapped("lampA"), "0.modifiers.97.code.key") << "the other lamp keeps its mapping";
    auto *c = reinterpret_cast<t_jpatchercontroller *>(patcher->p_controller);
    ASSERT_NE(c, nullptr);
    // Called on the controller directly, not by a key. The mapping is checked right after without
    // waiting, so the undo has to be complete when this returns.
    jpatchercontroller_undo(c);
    EXPECT_EQ(mapped("lampB"), "0.modifiers.98.code.key");

    // out of mapping mode the key drives its lamp and learns nothing
    gh::click(gh::centreOf(*key));
    ASSERT_TRUE(gh::waitFor([&] { return view->v_mappingmode == 0; }));
    // The button was clicked last, so the canvas is clicked again before keys are sent to it.
    gh::click(canvas->localPointToGlobal(juce::Point<int>(300, 200)));
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::pressKey("a"));
    ASSERT_TRUE(gh::waitFor([&] { return darkOnScreen(left); })) << "the key toggled the lamp back: " << centreColour(left) << " " << lampValue(left) << " " << mapped("lampA") << " focus " << canvas->hasKeyboardFocus(true);
    // The right lamp has not been toggled so far, so one press lights it. This also shows that the
    // mapping brought back by undo works, not just that it is listed.
    ASSERT_TRUE(gh::pressKey("b"));
    ASSERT_TRUE(gh::waitFor([&] { return litOnScreen(right); })) << "key b drives the other lamp";
    EXPECT_EQ(mapped("lampA"), "0.modifiers.97.code.key");
}

} // namespace
} // namespace patcherview_learn_gui_tests
