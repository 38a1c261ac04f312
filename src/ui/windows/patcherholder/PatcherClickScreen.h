/*
** The click screen of a patcher holder popup: a transparent component over the popup's canvas that takes
** every mouse and key event, finds the box under the mouse and asks the holder's client what the event means
** (highlight the box with a caption, pass the event to the box, close the popup, move the keyboard highlight).
** It may attach a counter pill (PrototypeButtonComponent) to the highlighted box. Invariants: the screen
** covers the canvas; at most one prototype button exists, and it belongs to the tracked box; without a
** client every answer is the long 0. Mouse moves within 100 ms of a key press (on the screen's clock) are
** ignored. Main thread only (asserted).
*/
#ifndef PLIX_UI_WINDOWS_PATCHERHOLDER_PATCHERCLICKSCREEN_H
#define PLIX_UI_WINDOWS_PATCHERHOLDER_PATCHERCLICKSCREEN_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/patcherview/boxes/BoxComponent.h"   // the hovered box's SafePointer needs the whole class

#include <functional>
#include <memory>

class BoxComponent;
class PrototypeButtonComponent;

class PatcherClickScreen : public juce::Component, private juce::ComponentListener {
public:
    /* Laid over canvas, which it listens to; holderWindow is the popup window (not owned). */
    PatcherClickScreen(juce::Component &holderWindow, juce::Component &canvas, object *ownerView, object *client,
                       object *view);
    ~PatcherClickScreen() override;

    /* The millisecond clock key presses are timed by (tests give their own). */
    void setClock(std::function<juce::uint32()> clock) { now = std::move(clock); }

    /* Tells the client "invisaction". */
    void invis();
    /* Forgets the tracked box, the caption and the hovered box and deletes the prototype button (the holder
       does it each time the popup is shown). */
    void resetTracking();
    void assignTrackingBox(object *box);
    void makePrototypeButton(BoxComponent &box);
    void deletePrototypeButton();
    void prototypeButtonClickedFor(BoxComponent &box);
    /* The box component under the mouse, or null. */
    BoxComponent *boxUnderMouse(juce::Point<int> screenPos);
    /* What a key does (the same handling keyPressed gives). */
    bool handleKey(const juce::KeyPress &key);

    object *getTrackedBox() const noexcept { return trackedBox; }
    symbol *getCaption() const noexcept { return caption; }
    BoxComponent *getHoveredBox() const noexcept { return hoveredBox.getComponent(); }
    PrototypeButtonComponent *getPrototypeButton() const noexcept { return prototypeButton.get(); }
    object *getClient() const noexcept { return client; }

    /* The highlight outline of a box's patching rectangle, and the caption's pill and text boxes for a caption
       of width sw in a font of height fh. */
    static juce::Rectangle<float> outlineFor(juce::Rectangle<float> boxRect);
    static juce::Rectangle<float> captionBackgroundFor(juce::Rectangle<float> outline, float sw, float fh);
    static juce::Rectangle<int> captionTextFor(juce::Rectangle<float> outline, float sw, float fh);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void resized() override;

private:
    void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
    /* Asks the client; without one, the long 0. */
    atom ask(const char *message, object *box, const atom *extra = nullptr);
    void closeThroughScreen();
    void focusHolder();
    BoxComponent *componentForBox(object *box) const;

    object *ownerView;
    juce::Component &holderWindow;
    object *client;
    object *view;
    juce::ComponentDragger windowDragger;
    object *trackedBox = nullptr;
    symbol *caption = nullptr;
    juce::Component::SafePointer<BoxComponent> capturedBox;
    juce::Component &canvas;
    // The view frees its canvas before its holder: the screen asks this before it touches the canvas again.
    juce::Component::SafePointer<juce::Component> canvasAlive;
    juce::Component::SafePointer<BoxComponent> hoveredBox;
    std::unique_ptr<PrototypeButtonComponent> prototypeButton;
    juce::uint32 lastKeyTime = 0;
    bool keyPressedYet = false;
    juce::Point<int> lastMousePosition{-1, -1};
    bool draggingWindow = false;
    std::function<juce::uint32()> now;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherClickScreen)
};

#endif
