/*
** The zoom of one canvas: the factor, the canvas-to-world transform and its inverse, and the world offset at
** which canvas (0, 0) lies. Invariants: the factor is positive and finite; the to-canvas transform is the
** inverse of the to-world one; the animation time is 0 except while the canvas animates a change of mode.
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_ZOOM_ZOOMCONTROLLER_H
#define PLIX_UI_PATCHERVIEW_ZOOM_ZOOMCONTROLLER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZoomableComponent;

class ZoomController {
public:
    /* root: the component whose subtree hears zoom changes (the canvas); world: the component whose pixels
       are world pixels. Neither is owned; both outlive the controller. */
    ZoomController(juce::Component *root, juce::Component *world);

    /* Canvas (0, 0) lies at this world point. */
    static constexpr int worldOffset = 32768;

    double getZoomFactor() const noexcept { return zoom; }
    const juce::AffineTransform &getTransform() const noexcept { return toWorld; }
    const juce::AffineTransform &getInverseTransform() const noexcept { return toCanvas; }
    juce::Component *getWorldComponent() const noexcept { return world; }
    juce::Component *getRootComponent() const noexcept { return root; }

    /* Sets the factor and moves every zoomable component under the root. A factor that is not usable is
       refused (false, nothing changes): it would put every box at infinity or at one point. */
    bool ZoomTo(double factor);
    /* Positive and finite, and so are the transform's single-precision scale and its inverse. */
    static bool isUsableFactor(double factor) noexcept;

    /* Sets the factor and the transforms and moves nothing: the caller then places what it needs. */
    bool setFactor(double factor);

    /* Updates the bounds of every zoomable component in c's subtree, walking the children last to first. */
    void notifyZoom(juce::Component *c);
    /* The same, but a zoomable component for which place returns false is left where it is, with its
       subtree (place has then deferred its placement). */
    using Placer = std::function<bool(ZoomableComponent &)>;
    void notifyZoom(juce::Component *c, const Placer &place);

    /* While not 0, zoomable components that are showing animate to new bounds over this many ms. */
    int getAnimationTime() const noexcept { return animationTime; }
    void setAnimationTime(int ms) noexcept { animationTime = ms > 0 ? ms : 0; }

    /* Canvas to world: scaled, rounded to the nearest pixel (halves towards positive infinity), offset. */
    void canvasToWorld(double x, double y, int &wx, int &wy) const;
    /* World to canvas: offset removed, unscaled; no rounding. */
    void worldToCanvas(int wx, int wy, double &x, double &y) const;
    /* Canvas to the local pixels of c (the world's own pixels when c is null or the world itself). */
    void canvasToComponentPosition(double x, double y, const juce::Component *c, int &cx, int &cy) const;
    /* The local pixels of c (world pixels when c is null) to canvas. */
    void componentPositionToCanvas(const juce::Component *c, int cx, int cy, double &x, double &y) const;

    /* The rounding of canvasToWorld, for callers that round canvas values the same way. Values beyond
       +-coordinateLimit (and NaN) are held at the limit, so adding offsets to them cannot overflow. */
    static int roundCoordinate(double v) noexcept;
    static constexpr int coordinateLimit = 1 << 30;

private:
    juce::Component *root;
    juce::Component *world;
    double zoom = 1.0;
    juce::AffineTransform toWorld, toCanvas;
    int originX = worldOffset, originY = worldOffset;
    int animationTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZoomController)
};

#endif
