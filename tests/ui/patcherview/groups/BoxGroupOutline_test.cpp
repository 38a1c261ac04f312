// Group outlines on a real canvas: a group made in a view outlines its boxes there, selecting one member
// selects the group, a locked view takes the outline away and unlocking brings it back, and an outline goes
// with its canvas (the group then forgets it). Views make real components: the suite runs as a GUI test.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/groups/jboxgroup.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/groups/BoxGroupComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/selection/SelectedComponentSet.h"
#include "ui/patcherview/view/patcherview.h"

#include "gui_harness/GuiHarness.h"

#include <vector>

namespace {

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

    static plix_gui_harness::Session *gui_;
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

} // namespace
