// The "colorselector" box in a shown, locked patcher under openbox, with real input: a drag in its colour
// space sets the box's "color" and the object given by "setpanel" hears "colorchanged" with it; a "list" of
// four numbers shows the colour on the screen without a change coming back; the attribute set from outside
// shows too; fewer than four numbers change nothing.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"

#include "files/load/load.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/colours/ColourSelectorWithSwatches.h"
#include "ui/windows/colours/colorselectorbox.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>
#include <vector>

namespace ColorSelectorBoxGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* The object given by "setpanel": records each colour it hears. */
struct Panel {
    // The object header has to stay the first member, because the object functions treat a pointer
    // to the whole struct as a pointer to it.
    object ob;
    // Points to the fixture's vector and does not own it. object_alloc knows the class but not the
    // C++ type, so it runs no constructor, and a vector held by value would be unusable.
    std::vector<t_jrgba> *heard;
};

// Stores a copy, so the sender's colour need not outlive the call; a null colour is ignored.
void panel_colorchanged(Panel *x, t_jrgba *c)
{
    if (c)
        x->heard->push_back(*c);
}

// The static's initialiser runs once, on the first call, so the class is registered a single time
// however many tests ask for it.
plixclass *panel_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("colorselectorbox_panel", nullptr, nullptr, (long)sizeof(Panel), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(panel_colorchanged), "colorchanged", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// The attribute call hands back its atoms through av, and they are freed here once copied. If it
// reports an error the result is empty, which a test sees as a wrong size and not as a black
// colour.
std::vector<double> color_of(object *box)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(box, gensym("color"), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(&av[i]));
    sysmem_freeptr(av);
    return out;
}

// One GUI session serves the whole suite, while each test loads a patcher of its own with one
// selector box, so no colour carries over from test to test.
class GuiColorSelectorBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // The classes are set up before the patcher is loaded, because its text names the box's
        // class.
        patcherview_initclass();
        colorselector_initclass();
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 340, 460], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "colorselector", "patching_rect": [10.0, 10.0, 300.0, 420.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("colorselectorbox.plixpat", 0, text.c_str(),
                                                         (long)text.size(), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Locking the view lets the mouse work the selector itself, where an unlocked patcher
        // would take the drag as editing the box.
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        // The tests use screen coordinates, which mean nothing until the window has its final
        // place.
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        auto *bc = dynamic_cast<BoxComponent *>(view->v_canvasview->getNotices().componentOf(box));
        ASSERT_NE(bc, nullptr);
        // The canvas wraps each box in a component, and the selector is the one contained in it.
        // Both casts are checked, so a box drawn some other way fails here and not at a null
        // pointer in a test.
        selector = dynamic_cast<ColourSelectorWithSwatches *>(bc->getContainedComponent());
        ASSERT_NE(selector, nullptr) << "the view shows the box's selector";
        panel = static_cast<Panel *>(object_alloc(panel_class()));
        ASSERT_NE(panel, nullptr);
        // The vector is connected before the box learns of the panel, since a colour arriving
        // earlier would be stored through an unset pointer.
        panel->heard = &heard;
        object_method(box, gensym("setpanel"), panel);
    }
    // The patcher goes first because its box still holds the panel given by "setpanel"; freeing
    // the panel first would leave the box with a dangling pointer. The null checks cover a SetUp
    // that stopped early.
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        if (panel)
            object_free(panel);
        gh::settle();
    }
    // Painting happens some time after a colour is set, so this looks again for up to 3000 ms.
    // Each round runs the queued work, lets the GUI settle and reads one pixel. It returns the
    // last colour seen even when time runs out, so the test can print what was there.
    juce::Colour shownOnceNear(juce::Point<int> p, juce::Colour c) const
    {
        juce::Colour shown;
        gh::waitFor([&] {
            sysqelem_dequeue();
            gh::settle();
            const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
            shown = img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
            return colours_near(shown, c, 3);
        }, 3000);
        return shown;
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *box = nullptr;
    ColourSelectorWithSwatches *selector = nullptr;
    Panel *panel = nullptr;
    std::vector<t_jrgba> heard;
};
gh::Session *GuiColorSelectorBox::session_ = nullptr;

TEST_F(GuiColorSelectorBox, ADragInTheColourSpaceSetsTheColourAndThePanelHearsIt)
{
    EXPECT_TRUE(selector->isEmbedded());
    // The colour space is found by its place among the selector's children, as is child 9 in the
    // next test. Adding or reordering children there means changing these numbers.
    juce::Component *space = selector->getChild(7);
    ASSERT_NE(space, nullptr);
    const juce::Rectangle<int> r = space->getScreenBounds();
    // Starts ten pixels inside the top right corner and ends in the middle, so the whole drag
    // stays within the colour space.
    gh::drag(r.getTopLeft() + juce::Point<int>(r.getWidth() - 10, 10), r.getCentre());
    ASSERT_TRUE(gh::settle());
    // One drag must leave the same colour in three places: the box's attribute, the selector and
    // the panel. The small tolerance allows for conversion between number types.
    const std::vector<double> c = color_of(&box->b_ob);
    ASSERT_EQ(c.size(), 4u);
    const juce::Colour now = selector->getCurrentColour();
    EXPECT_NEAR(c[0], now.getFloatRed(), 1e-6);
    EXPECT_NEAR(c[1], now.getFloatGreen(), 1e-6);
    EXPECT_NEAR(c[2], now.getFloatBlue(), 1e-6);
    // White has a green of 1.0, so this proves that the drag changed something; the comparisons
    // above would also hold if nothing had moved.
    EXPECT_LT(c[1], 0.9) << "no longer the white it started from";
    // Ends the test on an empty list, because back() on an empty vector is undefined.
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back().red, c[0], 1e-6);
    EXPECT_NEAR(heard.back().blue, c[2], 1e-6);
}

TEST_F(GuiColorSelectorBox, AListShowsTheColourWithoutAChangeComingBack)
{
    const juce::Point<int> display = selector->getChild(9)->getScreenBounds().getCentre();
    atom av[4];
    atom_setfloat(&av[0], 1);
    atom_setfloat(&av[1], 0);
    atom_setfloat(&av[2], 0);
    atom_setfloat(&av[3], 1);
    // The list sets the colour silently: screen, selector and attribute all follow, but the panel
    // hears nothing. This keeps a colour sent in from outside from going round in a circle.
    object_method_typed(box, csym_list, 4, av, nullptr);
    const juce::Colour shown = shownOnceNear(display, juce::Colours::red);
    EXPECT_TRUE(colours_near(shown, juce::Colours::red, 3)) << shown.toString();
    EXPECT_EQ(selector->getCurrentColour(), juce::Colour(0xffff0000));
    EXPECT_EQ(color_of(&box->b_ob), std::vector<double>({1, 0, 0, 1}));
    EXPECT_TRUE(heard.empty()) << "nothing echoed to the panel";

    // av + 1 passes 0, 0, 1, which differs from the red now shown, so a short list that was
    // wrongly accepted would show in the attribute.
    object_method_typed(box, csym_list, 3, av + 1, nullptr);   // fewer than four: nothing
    EXPECT_EQ(color_of(&box->b_ob), std::vector<double>({1, 0, 0, 1}));

    atom blue[4];
    atom_setfloat(&blue[0], 0);
    atom_setfloat(&blue[1], 0);
    atom_setfloat(&blue[2], 1);
    atom_setfloat(&blue[3], 1);
    // Setting the attribute is the other way in, and unlike the list it does report to the panel.
    // The wait for blue comes first, so queued work has run by the time heard is read.
    object_attr_setvalueof(box, gensym("color"), 4, blue);
    const juce::Colour b = shownOnceNear(display, juce::Colours::blue);
    EXPECT_TRUE(colours_near(b, juce::Colours::blue, 3)) << b.toString();
    ASSERT_FALSE(heard.empty()) << "the attribute changed: the panel hears it";
    EXPECT_DOUBLE_EQ(heard.back().blue, 1.0);
}

} // namespace
} // namespace ColorSelectorBoxGui_tests
