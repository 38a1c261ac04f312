// The fill editor box driven with real input: a locked canvas in a window on the display shows a fill editor
// in edit mode with a red-to-blue gradient from top to bottom; dragging the blue end's handle up past the red
// end through the X server turns the gradient over, in the box's own fill and in the pixels on the screen
// (the test serves the redraw queue, as the application's pump does).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "graphics/patterns/jfill.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/move/canvaswindow_helper.h"

#include <memory>
#include <vector>

namespace FillEditorGui_tests {
namespace {

namespace gh = plix_gui_harness;

void set_numbers(object *o, const char *attr, std::vector<double> v)
{
    std::vector<atom> a(v.size());
    for (size_t i = 0; i < v.size(); i++)
        atom_setfloat(&a[i], v[i]);
    object_attr_setvalueof(o, gensym(attr), (long)a.size(), a.data());
}

class GuiFillEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        if (counted)
            patcher->p_visviews--;
        window.reset();
        view.reset();
        object_free(patcher);
    }
    /* A fill editor in edit mode at 100, 100, 100 by 100, red at the top running to blue at the bottom. */
    object *makeEditor()
    {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, gensym("plixclass"), gensym("filldemo"));
        atom r[4];
        atom_setfloat(r, 100);
        atom_setfloat(r + 1, 100);
        atom_setfloat(r + 2, 100);
        atom_setfloat(r + 3, 100);
        dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
        dictionary_appendlong(d, gensym("editmode"), 1);
        atom a, rv;
        atom_setobj(&a, d);
        atom_setobj(&rv, nullptr);
        jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
        object_free(d);
        auto *b = (object *)atom_getobj(&rv);
        if (!b || object_classname(b) != gensym("filldemo"))
            return nullptr;
        atom t;
        atom_setsym(&t, gensym("gradient"));
        object_attr_setvalueof(b, gensym("bgcolor_type"), 1, &t);
        set_numbers(b, "bgcolor_color1", {1, 0, 0, 1});
        set_numbers(b, "bgcolor_color2", {0, 0, 1, 1});
        set_numbers(b, "proportion", {0.5});
        set_numbers(b, "points", {0.5, 0.1, 0.5, 0.9});
        return b;
    }
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        view->getCanvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    /* Whether the screen pixel at canvas point x, y is mostly red (or mostly blue). */
    bool shows(double x, double y, bool red)
    {
        sysqelem_dequeue();   // the redraw pass the application's pump runs
        const auto p = screen(x, y);
        juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        if (!img.isValid())
            return false;
        const juce::Colour c = img.getPixelAt(0, 0);
        return red ? c.getRed() > 180 && c.getBlue() < 80 : c.getBlue() > 180 && c.getRed() < 80;
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    bool counted = false;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
};
gh::Session *GuiFillEditor::session_ = nullptr;

TEST_F(GuiFillEditor, DraggingTheEndHandleTurnsTheGradientOverOnScreen)
{
    object *b = makeEditor();
    ASSERT_NE(b, nullptr);
    showCanvasInWindow(patcher, true, 400, 300, view, window);
    // The bare canvas is linked as the patcher's view but nothing tells the patcher it is shown, as a window's
    // "vis" does: count it, so the patcher's redraw pass runs for its boxes.
    patcher->p_visviews++;
    counted = true;
    ASSERT_TRUE(gh::waitFor([&] { return shows(110, 103, true) && shows(110, 197, false); }))
        << "red at the top and blue at the bottom before the drag";
    // The blue end's handle is at 150, 190 on the canvas: drag it to the top edge.
    gh::drag(screen(150, 190), screen(150, 102), 10);
    ASSERT_TRUE(gh::settle());
    t_fillspec f;
    ASSERT_EQ(object_attr_getfillspec(b, gensym("bgcolor"), &f), 0);
    EXPECT_EQ(f.f_haspoints, 1);
    EXPECT_NEAR(f.f_pt2.x, 0.5, 0.02);
    EXPECT_NEAR(f.f_pt2.y, 0.02, 0.02);
    EXPECT_NEAR(f.f_pt1.y, 0.1, 1e-9) << "the other end stays";
    EXPECT_TRUE(gh::waitFor([&] { return shows(110, 101, false) && shows(110, 197, true); }))
        << "blue at the top and red at the bottom after it";
    gh::saveSnapshot(*window, "filleditor_after_drag");
}

} // namespace
} // namespace FillEditorGui_tests
