/*
** A component placed in canvas units: its bounds in its parent are always the two corners of its canvas
** rectangle mapped by its zoom controller, and it paints through the controller's transform. Invariants: the
** controller outlives it; the "ZoomableComponent" property is true from construction on; while its placement
** is deferred, its deferred bounds are where it belongs and its own bounds are left from an earlier zoom.
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_ZOOM_ZOOMABLECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_ZOOM_ZOOMABLECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class ZoomController;

class ZoomableComponent : public juce::Component {
public:
    explicit ZoomableComponent(ZoomController &controller);
    ~ZoomableComponent() override;

    /* The component property by which other code recognises canvas components. */
    static const juce::Identifier PROP_ZOOMABLECOMPONENT;

    /* Draw in canvas units: the transform maps canvas units to this component's pixels' scale. */
    virtual void paint(juce::Graphics &g, const juce::AffineTransform &transform);
    virtual void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform);
    /* The component's rectangle in canvas units. */
    virtual void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) = 0;

    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;

    /* The integer bounds in the parent of the canvas rectangle (corners converted one by one). */
    juce::Rectangle<int> getComponentBounds();
    /* Moves to getComponentBounds(): animated over the controller's animation time when that is set and
       the component is showing, otherwise at once (ending any running animation first). */
    void updateComponentBounds();

    /* A zoom may leave a component far from the shown area where it was: bounds are where it belongs now,
       read through getPlacedBounds() until the next updateComponentBounds() puts it there. */
    void deferPlacement(juce::Rectangle<int> bounds) noexcept
    {
        placementDeferred = true;
        deferredBounds = bounds;
    }
    bool isPlacementDeferred() const noexcept { return placementDeferred; }
    /* For a caller that has just put the component in place itself: its placement is no longer deferred. */
    void endDeferredPlacement();
    /* Where the component is, or belongs while its placement is deferred: the one way to ask where a
       component that a zoom may have left behind lies. */
    juce::Rectangle<int> getPlacedBounds() const noexcept { return placementDeferred ? deferredBounds : getBounds(); }

    /* True once the component has painted; the canvas animates only components that have. */
    bool hasBeenPainted() const noexcept { return painted; }
    ZoomController &getZoomController() const noexcept { return controller; }

protected:
    /* Told when a component whose placement was deferred has been put in place (its zoomable children
       with it): what it drew at an earlier zoom is stale. */
    virtual void placedAfterDeferral() {}

private:
    void catchUpAfterDeferral();

    ZoomController &controller;
    bool painted = false;
    bool placementDeferred = false;
    juce::Rectangle<int> deferredBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZoomableComponent)
};

#endif
