/*
** The box scaling overlay: frames a set of boxes with eight square handles. Dragging a handle scales the boxes'
** positions inside the frame (and their sizes, by the mode and Command), dragging inside the frame moves them;
** in make-space mode it frames a small square at the last mouse-down point, takes every box below and to the
** right of it, and a drag moves those boxes away. A readout of the offset or scale shows in a layout bubble or
** the clue window while dragging. A drag is one move gesture of the canvas, so one undo step.
** Invariants: the boxes are held as object atoms of boxes that had components when taken (a box freed since
** has no component and is passed over); the cord bends are read at the first scaling step and freed at the
** release; the bubble is held by a safe pointer and handed back to be faded out; a move gesture is begun at
** most once per press and always ended by the release or the overlay's deletion. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALINGCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALINGCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "ui/patcherview/editmenu/BoxScalingGeometry.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <string>
#include <vector>

class PatcherComponent;

class BoxScalingComponent : public ZoomableComponent, private juce::AsyncUpdater {
public:
    using Mode = BoxScalingGeometry::Mode;

    /* Extent of the component beyond the frame on every side, and the side of a handle (canvas units). */
    static constexpr double margin = 6;
    static constexpr double handleSize = 6;

    /* count and boxes: the boxes to frame (object atoms); none (0, null) takes the canvas's selection. In mode
       makeSpace the boxes are those below and to the right of the canvas's last mouse-down point instead.
       addToLayer: put it on its layer, shown and placed, at once. */
    BoxScalingComponent(PatcherComponent &canvas, Mode mode, long count, atom *boxes, bool addToLayer);
    ~BoxScalingComponent() override;

    Mode getScaleMode() const noexcept { return mode; }
    void setAllowMoveSizingMode(bool allow) noexcept { allowMove = allow; }
    void setWantsRectangles(bool wants);
    void setCustomColour(juce::Colour c) noexcept { customColour = c, hasCustomColour = true; }

    /* One of the boxes moved or changed size outside the overlay's own drag: the frame follows them at the next
       turn of the message loop (once however many moved). */
    void boxMoved();

    /* New boxes to frame (ignored in mode makeSpace). */
    void updateBoxes(long count, atom *boxes);
    /* Takes every box whose rectangle's first two thirds reach the make-space square; they become the
       canvas's selection too. */
    void selectObjectsBelowAndToTheRight();

    /* A handle square (0-7), the frame (8) or nothing, in component coordinates from the frame's top-left. */
    juce::Rectangle<float> getRectangleBounds(SizingMode part) const;
    /* The part under a component position (pixels). */
    SizingMode sizingModeForPosition(int x, int y) const;

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    using ZoomableComponent::paint;

    /* One step of a drag by (dx, dy) pixels from the press, with the modifiers given: what mouseDrag does once
       the mouse has moved (for tests and benchmarks that drive it without events). */
    void dragStep(double dx, double dy, juce::ModifierKeys mods);
    /* The press of part (what mouseDown stores) and the release (what mouseUp does). */
    void pressPart(SizingMode part);
    void release();

    const std::vector<atom> &getBoxes() const noexcept { return boxes; }
    long getNumCords() const noexcept { return (long)cords.size(); }
    t_rect getFrame() const noexcept { return frame; }
    SizingMode getDraggedPart() const noexcept { return dragged; }
    bool isMovingBegun() const noexcept { return movingBegun; }
    bool getWantsRectangles() const noexcept { return wantsRectangles; }
    /* The last readout (label and numbers), and the clue window's headline when it went there (else empty). */
    const std::string &getLastReadout() const noexcept { return lastReadout; }
    const std::string &getLastHeadline() const noexcept { return lastHeadline; }
    juce::Component *getReadoutBubble() const noexcept { return bubble.getComponent(); }

    /* The readout bubble: made on first need, shown around a canvas rectangle, freed with its fade-out. */
    void makeScaleAssistanceComponent();
    void showScaleAssistanceComponentAt(const t_rect &canvasRect, const std::string &text);
    void freeScaleAssistanceComponent();
    void initMidpoints();
    void freeMidpoints();

private:
    void handleAsyncUpdate() override;

    struct CordBends {
        object *cord = nullptr;
        std::vector<double> start;   // x, y pairs at the first step
    };

    symbol *rectName() const;
    void collectCords();
    void spanOfBoxes();
    void updateReadout();
    void scaleStep(const BoxScalingGeometry::Edges &e, bool command);
    void beginGesture(const char *verb);
    void endGesture();
    void selectTaken();

    PatcherComponent &canvas;
    Mode mode;
    std::vector<atom> boxes;
    std::vector<atom> cords;
    std::vector<CordBends> bends;
    bool bendsRead = false;
    t_rect frame{0, 0, 0, 0}, start{0, 0, 0, 0};
    SizingMode dragged = SizingMode::none;
    bool movingBegun = false;
    bool dragMoves = false;   // the running drag moves the boxes (not scaling)
    bool hasCustomColour = false;
    juce::Colour customColour;
    bool wantsRectangles = true;
    bool allowMove = true;
    juce::Point<double> dragOffset;   // the last step's canvas offset, for the frame in mode makeSpace
    juce::Component::SafePointer<juce::Component> bubble;
    std::string lastReadout, lastHeadline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxScalingComponent)
};

#endif
