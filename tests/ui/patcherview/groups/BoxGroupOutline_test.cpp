// Group outlines on a real canvas: a group made in a view outlines its boxes there, selecting one member
// selects the group, a locked view takes the outline away and unlocking brings it back, and an outline goes
// with its canvas (the group then forgets it). Views make real components: the suite runs as a GUI test. Real
// clicks on a canvas in a window select a group as one, a double click selects one member alone, and later
// clicks in that group keep selecting single members. Grouped members selected as one show no handles, the
// selected outline frames them instead, and a dissolved group's boxes get their handles back.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/groups/BoxGroupComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/selection/SelectedComponentSet.h"
#include "ui/patcherview/view/patcherview.h"

#include "gui_harness/GuiHarness.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace BoxGroupOutline_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiBoxGroups : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        for (int i = 0; i < 3; i++)
            boxes.push_back(&uitestbox_new(patcher, 20. + 100. * i, 40., 60., 20., 1, 1)->b);
        atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));   // no window: the canvas alone
        view = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        ASSERT_NE(view, nullptr);
        canvas = patcherview_getcanvas((t_patcherview *)view);
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);   // frees the view still open on it
        PatcherComponent::s_boxfadetime = savedFade;
    }
    /* The outlines on the canvas's layers. */
    std::vector<BoxGroupComponent *> outlines() const
    {
        std::vector<BoxGroupComponent *> out;
        for (PatcherLayerComponent *layer : {canvas->getHideWhenDraggingLayer(), canvas->getToolsLayer()})
            for (int i = 0; layer && i < layer->getNumChildComponents(); i++)
                if (auto *o = dynamic_cast<BoxGroupComponent *>(layer->getChildComponent(i)))
                    out.push_back(o);
        return out;
    }
    t_jboxgroup *group() const
    {
        t_linklist *l = jpatcher_getgrouplist(patcher);
        return l && linklist_getsize(l) > 0 ? (t_jboxgroup *)linklist_getindex(l, 0) : nullptr;
    }

    /* The canvas, unlocked, in a window of its own on the display (the view's own canvas, so its groups show). */
    void showInWindow()
    {
        object_attr_setlong(view, gensym("locked"), 0);
        window = std::make_unique<juce::Component>();
        window->setSize(500, 300);
        window->addAndMakeVisible(*canvas);
        canvas->setBounds(window->getLocalBounds());
        window->setTopLeftPosition(80, 80);
        window->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*window));
        ASSERT_TRUE(gh::settle());
    }
    /* The screen point of a canvas point. */
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        canvas->canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    std::vector<t_jbox *> selected() const
    {
        std::vector<t_jbox *> out;
        for (void *b : canvas->getSelectedBoxes().getObjects())
            out.push_back((t_jbox *)b);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<t_jbox *> sorted(std::vector<t_jbox *> v) const
    {
        std::sort(v.begin(), v.end());
        return v;
    }

    static plix_gui_harness::Session *gui_;
    std::unique_ptr<juce::Component> window;   // the canvas leaves it when TearDown frees the view
    t_jpatcher *patcher = nullptr;
    std::vector<t_jbox *> boxes;
    object *view = nullptr;
    PatcherComponent *canvas = nullptr;
    int savedFade = 0;
};

plix_gui_harness::Session *GuiBoxGroups::gui_ = nullptr;

TEST_F(GuiBoxGroups, AGroupIsOutlinedSelectedAsOneAndHiddenWhileLocked)
{
    object_attr_setlong(view, gensym("locked"), 0);
    atom av[2];
    atom_setobj(av, boxes[0]);
    atom_setobj(av + 1, boxes[1]);
    ASSERT_EQ(jpatcher_newboxgroup(patcher, 2, av), 0);
    ASSERT_EQ(outlines().size(), 1u);
    BoxGroupComponent *o = outlines()[0];
    EXPECT_EQ(o->getView(), view);
    // The frame spans both members and not the third box.
    const juce::Rectangle<double> span = o->getSpan();
    EXPECT_DOUBLE_EQ(span.getX(), 20.);
    EXPECT_DOUBLE_EQ(span.getRight(), 180.);

    // A rubber band over one member selects the group; the third box stays out. The members show no
    // handles while the group is selected as one.
    juce::Rectangle<int> band = canvas->boxComponentFromBox(boxes[1])->getBounds().reduced(4);
    canvas->selectWithin(true, false, &band, false);
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 2);
    EXPECT_FALSE(canvas->getSelectedBoxes().contains(canvas->boxComponentFromBox(boxes[2])));
    auto *member = dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(boxes[1]));
    ASSERT_NE(member, nullptr);
    EXPECT_TRUE(canvas->getBoxSizingComponents(member).empty());
    // Scripting sets exactly the boxes it names.
    atom one;
    atom_setobj(&one, boxes[1]);
    canvas->setSelectedBoxes(1, &one);
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 1);

    // Locked: the outline leaves the canvas; unlocked: it is back.
    canvas->setSelectedBoxes(0, nullptr);
    object_attr_setlong(view, gensym("locked"), 1);
    EXPECT_TRUE(outlines().empty());
    object_attr_setlong(view, gensym("locked"), 0);
    EXPECT_EQ(outlines().size(), 1u);

    // The outline goes with its canvas, and the group forgets it.
    t_jboxgroup *g = group();
    ASSERT_NE(g, nullptr);
    EXPECT_NE(jboxgroup_componentforpatcherview(g, view), nullptr);
    object_free(view);
    EXPECT_EQ(linklist_getsize(g->g_outlines), 0);
}

// Grouping selected boxes takes their handles away and the selected outline frames each member instead;
// dissolving the group gives the handles back. A member selected alone, or an outline not selected, frames
// nothing inside.
TEST_F(GuiBoxGroups, ASelectedGroupFramesItsMembersInsteadOfTheirHandles)
{
    object_attr_setlong(view, gensym("locked"), 0);
    auto handles = [&](t_jbox *b) {
        return canvas->getBoxSizingComponents(dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(b))).size();
    };
    atom av[2];
    atom_setobj(av, boxes[0]);
    atom_setobj(av + 1, boxes[1]);
    canvas->setSelectedBoxes(2, av);
    ASSERT_GT(handles(boxes[0]), 0u);
    ASSERT_EQ(jpatcher_newboxgroup(patcher, 2, av), 0);
    EXPECT_EQ(handles(boxes[0]), 0u);
    EXPECT_EQ(handles(boxes[1]), 0u);

    ASSERT_EQ(outlines().size(), 1u);
    BoxGroupComponent *o = outlines()[0];
    // The first member's right edge, in the outline's own pixels: the frame lies 4 units outside the span,
    // which starts at the first member's left edge; the members are 60 wide and 20 high.
    auto framed = [&] {
        const juce::Image img = o->createComponentSnapshot(o->getLocalBounds(), false, 1.f);
        int inked = 0;
        for (int x = 62; x <= 65; x++)
            inked += img.getPixelAt(x, 14).getAlpha() > 0 ? 1 : 0;
        return inked > 0;
    };
    struct Step {
        const char *what;
        bool selected;
        BoxComponent *alone;
        bool framed;
    };
    auto *member = dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(boxes[0]));
    ASSERT_NE(member, nullptr);
    const Step steps[] = {
        {"selected as one", true, nullptr, true},
        {"not selected", false, nullptr, false},
        {"a member selected alone", true, member, false},
    };
    for (const Step &s : steps) {
        o->setSelected(s.selected);
        canvas->setGroupIndividualSelection(s.alone);
        EXPECT_EQ(framed(), s.framed) << s.what;
    }
    canvas->forgetGroupIndividualSelection();

    // Taking one box out of the two dissolves the group: the one still selected shows its handles again.
    t_jboxgroup *g = group();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(jboxgroup_removebox(g, boxes[1], view), 1);
    EXPECT_TRUE(outlines().empty());
    EXPECT_GT(handles(boxes[0]), 0u);
}

// Clicks are 20 or more pixels apart unless they are meant as one double click.
TEST_F(GuiBoxGroups, RealClicksSelectTheGroupAndADoubleClickSelectsOneMemberAlone)
{
    atom av[2];
    atom_setobj(av, boxes[0]);
    atom_setobj(av + 1, boxes[1]);
    ASSERT_EQ(jpatcher_newboxgroup(patcher, 2, av), 0);
    showInWindow();
    auto handles = [&](t_jbox *b) {
        return canvas->getBoxSizingComponents(dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(b))).size();
    };
    struct Step {
        const char *what;
        double x;      // on the boxes' row, at y 50
        int clicks;
        std::vector<t_jbox *> expect;
        size_t handlesOnFirst;
    };
    const Step steps[] = {
        {"a click on a member selects the group, without handles", 25, 1, {boxes[0], boxes[1]}, 0},
        {"a double click selects that member alone, with its handles", 55, 2, {boxes[0]}, 4},
        {"a click on the other member selects it alone", 150, 1, {boxes[1]}, 0},
        {"a click outside the group", 250, 1, {boxes[2]}, 0},
        {"a click on a member selects the group again", 35, 1, {boxes[0], boxes[1]}, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        const auto at = screen(s.x, 50);
        for (int i = 0; i < s.clicks; i++)
            gh::click(at);
        ASSERT_TRUE(gh::settle());
        EXPECT_EQ(selected(), sorted(s.expect));
        EXPECT_EQ(handles(boxes[0]), s.handlesOnFirst);
        gh::moveTo(screen(450, 250));
    }
    // Clicks move nothing.
    for (int i = 0; i < 3; i++) {
        t_rect r{};
        jbox_get_patching_rect(boxes[(size_t)i], &r);
        EXPECT_EQ(r.x, 20. + 100. * i);
    }
}

} // namespace
} // namespace BoxGroupOutline_tests
