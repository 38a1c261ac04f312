// A fixture for tests that drive an unlocked canvas with real input: a new patcher shown in a window of its
// own on the display, with the screen point of any canvas point. Suites using it are named Gui... and keep
// one harness session (see tests/gui_harness).
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"

#include <memory>
#include <vector>

/* Shows the patcher's canvas, locked or not, filling a window of its own (width by height, at 80, 80) and
   waits until the window manager has placed it and the canvas has settled. */
inline void showCanvasInWindow(t_jpatcher *patcher, bool locked, int width, int height,
                               std::unique_ptr<PatcherCanvasView> &view, std::unique_ptr<juce::Component> &window)
{
    view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
    view->setLocked(locked);
    window = std::make_unique<juce::Component>();
    window->setSize(width, height);
    window->addAndMakeVisible(view->getCanvas());
    view->getCanvas().setBounds(window->getLocalBounds());
    window->setTopLeftPosition(80, 80);
    window->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    ASSERT_TRUE(plix_gui_harness::showAndWait(*window));
    ASSERT_TRUE(plix_gui_harness::settle());
}

class CanvasWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        close();
        PatcherComponent::s_boxfadetime = savedFade;
    }
    /* Closes the window and frees the patcher; renew() then starts again with a new empty one. */
    void close()
    {
        if (window && view)
            window->removeChildComponent(&view->getCanvas());
        window.reset();
        view.reset();
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        plix_gui_harness::settle();
    }
    void renew()
    {
        close();
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
    }
    /* Shows the canvas, unlocked, in a window of its own and waits until it is placed and has the keyboard. */
    void show() { showCanvasInWindow(patcher, false, 600, 400, view, window); }
    PatcherComponent &canvas() { return view->getCanvas(); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    /* The screen point of a canvas point. */
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        canvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }
    void select(const std::vector<void *> &boxes)
    {
        std::vector<atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setobj(&av[i], (object *)boxes[i]);
        canvas().setSelectedBoxes((long)av.size(), av.data());
        plix_gui_harness::settle();
    }
    std::vector<void *> selected()
    {
        return canvas().getSelectedBoxes().getObjects();
    }
    static t_rect rectOf(void *b)
    {
        t_rect r{};
        jbox_get_patching_rect((t_jbox *)b, &r);
        return r;
    }
    /* Moves the pointer to an empty corner, so that the next press is not taken for a double click. */
    void away() { plix_gui_harness::moveTo(screen(560, 380)); }

    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
    int savedFade = 0;
};
