/*
** The component the patcher viewport scrolls. It paints what lies behind every box (background, device
** area, grid) and, over its children, the rubber band and the drop frame; input and tooltips go to its
** owner. The grid is tiled from one brush image of whole cells, about 512 pixels a side, rebuilt only when
** spacing, zoom, mode or colour change; over an opaque ground the editing area is tiled from a copy of the
** brush with the ground drawn in, so that painting it copies pixels instead of blending them. Invariant: both grid steps are 0 or both are positive. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTCOMPONENT_H

#include "ui/patcherview/content/PatcherContentOwner.h"

class PatcherContentComponent : public juce::Component, public juce::TooltipClient {
public:
    explicit PatcherContentComponent(PatcherContentOwner &owner);
    ~PatcherContentComponent() override;

    /* The brush of one axis: cells it holds, whole-pixel size, and size minus the exact cells' size. */
    struct BrushAxis {
        int cells;
        int size;
        double tileCorrection;
    };
    /* The brush along one axis for a zoomed step (> 0). */
    static BrushAxis brushAxisFor(double step);
    /* The integer nearest v, as the grid rounds (v + 1.5e-8, then to nearest). */
    static int nearest(double v);
    /* Zoomed grid steps above this draw no grid: one cell would need an image larger than any view. */
    static constexpr double maxBrushStep = 8192.0;

    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;
    /* Tiles the grid over the visible part of the viewport, in phase with the canvas origin. */
    void paintGridWithTiledImage(juce::Graphics &g);
    /* The area's ground and grid in one fill from an opaque copy of the brush over the ground colour: false,
       painting nothing, without a grid or with a ground that is not opaque. */
    bool paintGroundWithGrid(juce::Graphics &g, juce::Rectangle<int> area);
    /* Where the brush's tiles start, and the part of the component the viewport shows. */
    juce::Point<int> gridTileOrigin(juce::Rectangle<int> &visible) const;
    /* Rebuilds the brush when its inputs changed; without a grid both steps become 0. */
    void makeGridBrushImageCurrent();

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

    juce::String getTooltip() override;
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;
    int getDelayBeforeTipAppears() override;

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /* The brush and what it was made for (tests and the canvas's snapshot). */
    const juce::Image &getGridBrushImage() const noexcept { return gridBrush; }
    double getGridStepX() const noexcept { return gridStepX; }
    double getGridStepY() const noexcept { return gridStepY; }
    double getTileCorrectionX() const noexcept { return tileCorrectionX; }
    double getTileCorrectionY() const noexcept { return tileCorrectionY; }
    bool isBrushDrawnAsLines() const noexcept { return brushLines; }

    /* The editing area of an unlocked view, in this component's pixels, and whether the device area shows. */
    juce::Rectangle<int> getEditingArea(const PatcherContentModel &m, bool &deviceShown);

private:
    PatcherContentOwner &owner;
    juce::Image gridBrush;
    juce::Image groundBrush;  // the brush over its opaque ground colour; null until a paint needs it
    double gridStepX = 0, gridStepY = 0;
    double tileCorrectionX = 0, tileCorrectionY = 0;
    juce::Colour brushColour{juce::Colours::white};
    bool brushLines = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherContentComponent)
};

#endif
