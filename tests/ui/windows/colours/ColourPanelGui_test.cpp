// The colour panel object with the system colour panel under openbox, driven by real input: with two boxes of
// the front patcher selected by clicks and no client attached, dragging the panel's red slider colours both
// boxes, and one undo of the patcher gives both their colours back. A colour proxy attached to the
// panel hears one begin, changes and one end for a drag, and a detach while a gesture is open ends it first;
// a second proxy taking the panel detaches the first.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/patcherview/editmenu/editmenufixture_helper.h"

#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/native/NativeColourPanel.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/colours/colorpanel.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>
#include <vector>

namespace ColourPanelGui_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<double> colour_of(object *box)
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

struct Heard {
    std::vector<long> codes;
};

void colourPanelGuiRecord(void *client, long code, const t_jrgba *)
{
    static_cast<Heard *>(client)->codes.push_back(code);
}

class GuiColourPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The main-thread queue served from the loop, as the application does: selection notices wait there.
        pump_ = new toolbar_window_helper::ApplicationPump(false);
    }
    static void TearDownTestSuite()
    {
        native_panels_free();   // the system panel goes with the GUI library's session, as at quit
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        colorpanel_initclass();
        ASSERT_NE(colorpanel_get(), nullptr);
        const std::string text =
            R"({"patcher": {"rect": [120, 120, 420, 260], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "newobj", "text": "t b", "patching_rect": [40.0, 40.0, 80.0, 22.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "newobj", "text": "t b", "patching_rect": [200.0, 120.0, 80.0, 22.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("colourpanel.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 0);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        a = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        b = jpatcher_getboxfromid(patcher, gensym("obj-2"));
        ASSERT_TRUE(a && b);
    }
    void TearDown() override
    {
        g_jpatchercontroller_seams.now = g_jpatchercontroller_seams_defaults.now;
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    juce::Point<int> boxPoint(t_jbox *box) const
    {
        juce::Component *c = view->v_canvasview->getNotices().componentOf(box);
        return c ? c->getScreenBounds().getCentre() + juce::Point<int>(20, 0) : juce::Point<int>();
    }
    /* The panel once shown, moved clear of the patcher window (it stays shown between tests: the window
       manager places a window shown again on its own time). Null when it is not there. */
    static NativeColourPanel *placed(NativeColourPanel *p)
    {
        if (!p || !gh::waitUntilPlaced(*p) || !gh::moveAndWait(*p, {700, 100}))
            return nullptr;
        gh::settle();
        return p;
    }
    /* Shows the system panel for the panel object with the colour, as a client's enable does. */
    static NativeColourPanel *showPanel(const double *rgba)
    {
        cocoa_utils_colorpanel_init(colorpanel_get());
        cocoa_utils_colorpanel_show(rgba, 1);
        return placed(NativeColourPanel::getIfMade());
    }
    /* Drags a slider's thumb from its left end to its right end with the real mouse. */
    static void dragSlider(juce::Slider &s)
    {
        const juce::Rectangle<int> r = s.getScreenBounds();
        const double left = s.getPositionOfValue(s.getMinimum()), right = s.getPositionOfValue(s.getMaximum());
        const juce::Point<int> from = s.localPointToGlobal(juce::Point<int>((int)left, r.getHeight() / 2));
        const juce::Point<int> to = s.localPointToGlobal(juce::Point<int>((int)right, r.getHeight() / 2));
        gh::drag(from, to, 4);
        gh::settle();
    }

    static gh::Session *session_;
    static toolbar_window_helper::ApplicationPump *pump_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
};
gh::Session *GuiColourPanel::session_ = nullptr;
toolbar_window_helper::ApplicationPump *GuiColourPanel::pump_ = nullptr;

TEST_F(GuiColourPanel, TheRedSliderColoursBothSelectedBoxesAndOneUndoRestoresBoth)
{
    const std::vector<double> before_a = colour_of(&a->b_ob), before_b = colour_of(&b->b_ob);
    ASSERT_EQ(before_a.size(), 4u);
    gh::click(boxPoint(a));
    gh::click(boxPoint(b), 1, gh::shift);
    ASSERT_TRUE(gh::settle());
    long count = 0;
    atom *sel = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("selectedboxes"), &count, &sel), 0);
    sysmem_freeptr(sel);
    ASSERT_EQ(count, 2) << "both boxes selected by the clicks";

    const double grey[4] = {0.2, 0.3, 0.4, 1.0};
    NativeColourPanel *panel = showPanel(grey);
    ASSERT_NE(panel, nullptr);
    // The controller joins same-named steps that start within 200 ms of the last one's end, as a user's drag
    // does; its clock here steps 10 ms a reading, so a loaded machine's slow events cannot split the drag.
    static double stepped_ms = 0;
    g_jpatchercontroller_seams.now = [] { return stepped_ms += 10.0; };
    dragSlider(panel->getChannelSlider(0));
    g_jpatchercontroller_seams.now = g_jpatchercontroller_seams_defaults.now;
    const std::vector<double> ca = colour_of(&a->b_ob), cb = colour_of(&b->b_ob);
    ASSERT_EQ(ca.size(), 4u);
    ASSERT_EQ(cb.size(), 4u);
    EXPECT_GT(ca[0], 0.95) << "red dragged to its end";
    EXPECT_NEAR(ca[1], 0.3, 0.01);
    EXPECT_NEAR(ca[2], 0.4, 0.01);
    EXPECT_EQ(ca, cb) << "both boxes took the same colour";

    // One undo of the patcher's editing controller (what its Undo command runs) gives both colours back: the
    // drag's changes made one step.
    ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)patcher->p_controller), PLIX_ERR_NONE);
    sysqelem_dequeue();
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(colour_of(&a->b_ob), before_a);
    EXPECT_EQ(colour_of(&b->b_ob), before_b);
}

TEST_F(GuiColourPanel, AProxyHearsOneBeginChangesAndOneEndAndADetachEndsAnOpenGesture)
{
    Heard first, second;
    t_colorproxy *p1 = colorproxy_new(colourPanelGuiRecord, &first);
    t_colorproxy *p2 = colorproxy_new(colourPanelGuiRecord, &second);
    ASSERT_TRUE(p1 && p2);
    const t_jrgba c = {0.5, 0.5, 0.5, 1};
    colorproxy_enable(p1, &c, 1);
    NativeColourPanel *panel = placed(NativeColourPanel::getIfMade());
    ASSERT_NE(panel, nullptr);
    dragSlider(panel->getChannelSlider(1));
    // The mouse is up: the track timer reports the end within about 100 ms.
    ASSERT_TRUE(gh::waitFor([&] { return !first.codes.empty() && first.codes.back() == 3; }, 2000));
    ASSERT_GE(first.codes.size(), 3u);
    EXPECT_EQ(first.codes.front(), 1);
    for (size_t i = 1; i + 1 < first.codes.size(); i++)
        EXPECT_EQ(first.codes[i], 2);
    EXPECT_EQ(colorproxy_state(p1), 3);

    // A gesture left open (no mouse-up yet) is ended before the detach when another proxy takes the panel.
    first.codes.clear();
    const double rgba[4] = {0.1, 0.2, 0.3, 1};
    object_method(colorpanel_get(), gensym("colorchanged"), (void *)rgba);
    EXPECT_EQ(first.codes, std::vector<long>({1}));
    colorproxy_enable(p2, &c, 0);
    EXPECT_EQ(first.codes, std::vector<long>({1, 3, 4}));
    EXPECT_EQ(colorproxy_state(p2), 1);
    EXPECT_TRUE(second.codes.empty());
    colorproxy_enable(p2, nullptr, 0);
    EXPECT_EQ(second.codes, std::vector<long>({4}));
    object_free(p1);
    object_free(p2);
}

// A box without "color" whose style map names another attribute for it takes the panel's colour there. With
// the panel shown and no client attached (the client that showed it gone), selecting a box by a click moves
// the panel to that box's colour; with a client attached the panel keeps the client's colour.
TEST_F(GuiColourPanel, TheStyleMappedAttributeTakesTheColourAndTheSelectionMovesThePanel)
{
    t_editmenubox *m = editmenubox_new(patcher, EditMenuBoxKind::mapped, 40.0, 160.0);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(object_attr_get(m, gensym("color")), nullptr) << "the mapped class has no colour of that name";
    ASSERT_TRUE(gh::settle());
    gh::click(boxPoint(&m->b) - juce::Point<int>(30, 0));
    ASSERT_TRUE(gh::settle());
    long count = 0;
    atom *sel = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("selectedboxes"), &count, &sel), 0);
    const bool onlym = count == 1 && atom_getobj(sel) == (object *)m;
    sysmem_freeptr(sel);
    ASSERT_TRUE(onlym) << "the click selected the mapped box alone";
    const double green[4] = {0.1, 0.6, 0.2, 1.0};
    object_method(colorpanel_get(), gensym("colorchanged"), (void *)green);
    EXPECT_NEAR(m->fill[0], 0.1, 1e-9);
    EXPECT_NEAR(m->fill[1], 0.6, 1e-9);
    EXPECT_NEAR(m->fill[2], 0.2, 1e-9);
    EXPECT_NEAR(m->fill[3], 1.0, 1e-9);

    // The panel shown for a client that then lets it go: the panel stays, with nobody attached.
    Heard heard;
    t_colorproxy *p = colorproxy_new(colourPanelGuiRecord, &heard);
    ASSERT_NE(p, nullptr);
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    colorproxy_enable(p, &grey, 1);
    NativeColourPanel *panel = placed(NativeColourPanel::getIfMade());
    ASSERT_NE(panel, nullptr);
    colorproxy_enable(p, nullptr, 0);
    const t_jrgba red = {0.9, 0.1, 0.1, 1};
    ASSERT_EQ(object_attr_setjrgba(a, gensym("color"), &red), 0);
    gh::click(boxPoint(a));
    ASSERT_TRUE(gh::settle());
    const juce::Colour shown = panel->getColour();
    EXPECT_TRUE(colours_near(shown, juce::Colour::fromFloatRGBA(0.9f, 0.1f, 0.1f, 1.0f), 2))
        << "the panel follows the selection: " << shown.toString();
    gh::click(boxPoint(&m->b) - juce::Point<int>(30, 0));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(colours_near(panel->getColour(), juce::Colour::fromFloatRGBA(0.1f, 0.6f, 0.2f, 1.0f), 2))
        << "the mapped box's colour: " << panel->getColour().toString();

    // A client attached: selecting leaves the panel on the client's colour.
    colorproxy_enable(p, &grey, 0);
    gh::click(boxPoint(a));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(colours_near(panel->getColour(), juce::Colour::fromFloatRGBA(0.5f, 0.5f, 0.5f, 1.0f), 2))
        << panel->getColour().toString();
    colorproxy_enable(p, nullptr, 0);
    object_free(p);
}

// With the panel shown for nobody, a gesture changing many boxes tells it once a box and it works out the
// selection's colour once for all of them, showing that colour; a canvas gone before its turn ends is not read.
TEST_F(GuiColourPanel, SelectAllOfManyBoxesWorksOutTheColourOnceAndThePanelShowsIt)
{
    const int many = 300;
    const t_jrgba red = {0.9, 0.1, 0.1, 1}, green = {0.1, 0.6, 0.2, 1};
    for (int i = 0; i < many; i++) {
        object *box = newobject_sprintf((object *)patcher, "@plixclass newobj @text \"t b\" @patching_rect %d %d 30 22",
                                        10 + (i % 20) * 20, 70 + (i / 20) * 12);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(object_attr_setjrgba(box, gensym("color"), &red), 0);
    }
    ASSERT_EQ(object_attr_setjrgba(a, gensym("color"), &red), 0);
    ASSERT_EQ(object_attr_setjrgba(b, gensym("color"), &green), 0);
    ASSERT_TRUE(gh::settle());

    // Shown for a client that lets it go: the panel follows the selection.
    Heard heard;
    t_colorproxy *p = colorproxy_new(colourPanelGuiRecord, &heard);
    ASSERT_NE(p, nullptr);
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    colorproxy_enable(p, &grey, 1);
    NativeColourPanel *panel = placed(NativeColourPanel::getIfMade());
    colorproxy_enable(p, nullptr, 0);
    object_free(p);
    ASSERT_NE(panel, nullptr);
    gh::click(boxPoint(b));
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(colours_near(panel->getColour(), juce::Colour::fromFloatRGBA(0.1f, 0.6f, 0.2f, 1.0f), 2))
        << "the click on the green box: " << panel->getColour().toString();

    ASSERT_EQ(object_attr_setjrgba(b, gensym("color"), &red), 0);
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);
    long before = colorpanel_selectionreads();
    canvas->selectAll();
    ASSERT_EQ(canvas->boxselectcount(), many + 2);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(colorpanel_selectionreads() - before, 1) << "one colour for the whole Select All";
    EXPECT_TRUE(colours_near(panel->getColour(), juce::Colour::fromFloatRGBA(0.9f, 0.1f, 0.1f, 1.0f), 2))
        << "the selection's colour: " << panel->getColour().toString();

    // The window goes within the turn of a Select All: its canvas is not read.
    canvas->getSelectedBoxes().deselectAll();
    ASSERT_TRUE(gh::settle());
    before = colorpanel_selectionreads();
    canvas->selectAll();
    object_free(patcher);
    patcher = nullptr;
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(colorpanel_selectionreads(), before);
}

// The system panel freed while shown for nobody (as the GUI library's session ends at quit) takes nothing from
// later selections: the panel object no longer counts itself shown. The canvas here holds a box whose object
// is no kernel object, so any read of the selection's colour would crash.
TEST_F(GuiColourPanel, AFreedSystemPanelReadsNothingOfLaterSelections)
{
    const double grey[4] = {0.5, 0.5, 0.5, 1.0};
    ASSERT_NE(showPanel(grey), nullptr);
    native_panels_free();
    ASSERT_EQ(NativeColourPanel::getIfMade(), nullptr);

    canvas_fakes::Host host;
    PatcherComponent canvas(host);
    canvas.setSize(200, 100);
    canvas.initBoundsAndVisibility();
    auto box = std::make_unique<canvas_fakes::Box>(canvas.getZoomController(), juce::Rectangle<double>{10, 10, 40, 20});
    auto *raw = box.get();
    ASSERT_TRUE(canvas.addBoxComponent(std::move(box)));
    const long reads = colorpanel_selectionreads();
    canvas.getSelectedBoxes().addToSelection(raw);
    EXPECT_TRUE(raw->isSelected());
    gh::settle();
    sched_dequeue();   // the turn's selection work, if any were queued
    EXPECT_EQ(colorpanel_selectionreads(), reads) << "nothing of the selection was read";
    EXPECT_EQ(NativeColourPanel::getIfMade(), nullptr) << "a selection made no panel";
}

} // namespace
} // namespace ColourPanelGui_tests
