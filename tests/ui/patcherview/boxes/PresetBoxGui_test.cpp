// The preset box driven with real input in a locked patcher window: Shift-click stores the dial's
// value into a slot and the slot turns the stored colour, a plain click recalls it (the dial gets its value back
// and the slot turns the current colour), Shift-Alt-click clears it; the pointer resting on a slot shows its
// number beside it. The pixels are read from the screen (the test serves the redraw queue, as the application's
// pump does).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/presets/jpreset.h"
#include "params/presets/preset_collect.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <memory>

namespace PresetBoxGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* A dial whose state is one number. */
struct GuiDial {
    t_jbox box;
    t_atom_long value;
};

plixclass *s_guidial;

void *guidial_new(symbol *, long argc, atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = (GuiDial *)object_alloc(s_guidial);
    if (!x || jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0)
        return x ? (object_free(x), nullptr) : nullptr;
    x->box.b_firstin = (object *)x;
    jbox_ready(&x->box);
    return x;
}

void guidial_free(GuiDial *x)
{
    jbox_free(&x->box);
}

void guidial_int(GuiDial *x, t_atom_long n)
{
    x->value = n;
}

void guidial_preset(GuiDial *x)
{
    preset_int((object *)x, x->value);
}

void make_class()
{
    if (s_guidial)
        return;
    s_guidial = class_new("presetguidial", PLIX_METHOD(guidial_new), PLIX_METHOD(guidial_free), (long)sizeof(GuiDial),
                          nullptr, A_GIMME, 0);
    s_guidial->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_guidial, 0);
    class_addmethod(s_guidial, PLIX_METHOD(guidial_int), "int", A_LONG, 0);
    class_addmethod(s_guidial, PLIX_METHOD(guidial_preset), "preset", 0);
    class_register(csym_box, s_guidial);
}

class GuiPresetBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        make_class();
        patcherview_initclass();
        // The box of the Parts' example: 100 by 40 with slots of 8 gives 8 columns and 3 rows, slot k at
        // (4 + 12 (k-1 mod 8), 4 + 12 ((k-1) div 8)) inside the box at 100, 100.
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 420, 320], "boxes": [)"
            R"({"box": {"plixclass": "presetguidial", "id": "obj-1", "patching_rect": [20, 20, 20, 20]}},)"
            R"({"box": {"plixclass": "preset", "id": "obj-2", "patching_rect": [100, 100, 100, 40], "bubblesize": 8,)"
            R"( "bgcolor": [1, 1, 1, 1], "emptycolor": [0.8, 0.8, 0.8, 1], "stored1": [0.6, 0, 0, 1],)"
            R"( "active1": [0, 0, 0.9, 1], "textcolor": [0, 0, 0, 1]}}]}})";
        ASSERT_NO_FATAL_FAILURE(
            toolbar_window_helper::open_patcher_window("presets.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(view, gensym("locked"), 1);
        canvas = frame->getActivePatcherComponent();
        ASSERT_NE(canvas, nullptr);
        for (object *b = jpatcher_get_firstobject(patcher); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
            if (object_classname(b) == gensym("preset"))
                preset = (t_jpreset *)b;
            if (object_classname(b) == gensym("presetguidial"))
                dial = (GuiDial *)b;
        }
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(dial, nullptr);
        ASSERT_TRUE(gh::settle());
        ASSERT_TRUE(canvas->getLocked());
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        canvas->canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    /* The centre of slot k on the screen. */
    juce::Point<int> slot(long k)
    {
        return screen(100 + 4 + 12 * ((k - 1) % 8) + 4, 100 + 4 + 12 * ((k - 1) / 8) + 4);
    }
    juce::Colour pixel(juce::Point<int> p)
    {
        sysqelem_dequeue();   // the redraw pass the application's pump runs
        juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colours::transparentBlack;
    }
    static bool near(juce::Colour c, int r, int g, int b)
    {
        return std::abs(c.getRed() - r) < 30 && std::abs(c.getGreen() - g) < 30 && std::abs(c.getBlue() - b) < 30;
    }
    bool slotShows(long k, int r, int g, int b)
    {
        return near(pixel(slot(k)), r, g, b);
    }
    /* Whether a dark pixel (text) is in the area of the canvas. */
    bool darkIn(double x, double y, int w, int h)
    {
        sysqelem_dequeue();
        const auto p = screen(x, y);
        juce::Image img = gh::grabScreen({p.x, p.y, w, h});
        for (int j = 0; img.isValid() && j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (img.getPixelAt(i, j).getBrightness() < 0.35f)
                    return true;
        return false;
    }
    void away()
    {
        gh::moveTo(screen(300, 250));
        ASSERT_TRUE(gh::settle());
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherComponent *canvas = nullptr;
    t_jpreset *preset = nullptr;
    GuiDial *dial = nullptr;
};
gh::Session *GuiPresetBox::session_ = nullptr;

TEST_F(GuiPresetBox, ShiftClickStoresClickRecallsShiftAltClickClears)
{
    ASSERT_TRUE(gh::waitFor([&] { return slotShows(2, 204, 204, 204); })) << "an empty slot before";

    dial->value = 7;
    gh::click(slot(2), 1, gh::shift);
    ASSERT_TRUE(gh::settle());
    away();
    EXPECT_EQ(jpreset_getstate(preset, 2), JPRESET_STORED);
    EXPECT_TRUE(gh::waitFor([&] { return slotShows(2, 153, 0, 0); })) << "stored";
    EXPECT_TRUE(slotShows(1, 204, 204, 204)) << "its neighbour stays empty";

    dial->value = 0;
    gh::click(slot(2));
    ASSERT_TRUE(gh::settle());
    away();
    EXPECT_EQ(dial->value, 7) << "the click recalled the slot";
    EXPECT_EQ(preset->current_slot, 2);
    EXPECT_TRUE(gh::waitFor([&] { return slotShows(2, 0, 0, 230); })) << "the current slot";
    gh::saveSnapshot(*canvas, "presetbox_current");

    gh::click(slot(2), 1, gh::shift | gh::alt);
    ASSERT_TRUE(gh::settle());
    away();
    EXPECT_EQ(jpreset_getstate(preset, 2), JPRESET_EMPTY);
    EXPECT_EQ(preset->current_slot, 0);
    EXPECT_TRUE(gh::waitFor([&] { return slotShows(2, 204, 204, 204); })) << "cleared";
}

TEST_F(GuiPresetBox, ThePointerOnASlotShowsItsNumberBesideIt)
{
    away();
    // Slot 9 lies at (4, 16) in the box; its label goes to its right, over slot 10.
    ASSERT_TRUE(gh::waitFor([&] { return slotShows(10, 204, 204, 204); }));
    EXPECT_FALSE(darkIn(116, 116, 10, 14)) << "no label before the pointer comes";
    gh::moveTo(slot(9));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(preset->hover_slot, 9);
    EXPECT_TRUE(gh::waitFor([&] { return darkIn(116, 116, 10, 14); })) << "the label's text";
    gh::saveSnapshot(*canvas, "presetbox_hover");
    away();
    EXPECT_EQ(preset->hover_slot, 0);
    EXPECT_TRUE(gh::waitFor([&] { return !darkIn(116, 116, 10, 14); })) << "gone when the pointer leaves";
}

} // namespace
} // namespace PresetBoxGui_tests
