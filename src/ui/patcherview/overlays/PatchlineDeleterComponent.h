/*
** The round delete button shown on a cord under the mouse in locked cord-edit mode. Releasing the mouse on
** it removes the cord through the patcher's editing controller (one undoable step that dirties the patcher);
** leaving it makes it go. It owns itself once shown: it deletes itself on exit and on release. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_OVERLAYS_PATCHLINEDELETERCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_OVERLAYS_PATCHLINEDELETERCOMPONENT_H

#include "ui/patcherview/cords/PatchlineComponent.h"

#include <functional>

class PatcherComponent;

class PatchlineDeleterComponent : public ZoomableComponent {
public:
    /* mouse: the pointer in the canvas's own pixels; canvasX, canvasY: it in canvas units. remove: how the
       cord goes (null: removeCordUndoably on the cord object). */
    PatchlineDeleterComponent(PatcherComponent &canvas, PatchlineComponent &line, juce::Point<int> mouse,
                              double canvasX, double canvasY,
                              std::function<void(PatchlineComponent &)> remove = nullptr);
    ~PatchlineDeleterComponent() override;

    static constexpr int size = 13;

    /* Removes the cord through its patcher's editing controller; an error (posted, nothing removed) when the
       object is not a cord of a patcher with a controller. */
    static long removeCordUndoably(void *cord);

    bool isPressed() const noexcept { return pressed; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;

private:
    PatcherComponent &canvas;
    juce::Component::SafePointer<juce::Component> line;   // a PatchlineComponent
    int x, y;
    juce::DropShadowEffect shadow;
    bool pressed = false;
    std::function<void(PatchlineComponent &)> remove;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatchlineDeleterComponent)
};

#endif
