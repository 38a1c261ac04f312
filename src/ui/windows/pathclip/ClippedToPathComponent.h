/*
** A component that shows another component (its content) cut to a path, for example a lens. The content
** lives off the normal tree, in a hidden holder on a private peer of its own; the clipped component paints
** the holder into an image, fills the path with it, and passes its mouse events to the private peer, so the
** content is used as if it were on screen. On the desktop the component's window takes the path as its X
** outline, so what lies below shows outside it; without the Shape extension the window stays rectangular
** and only the path is painted. The content is painted into an image kept between paints, and only where it
** asked to be repainted (through its peer) since; the path's inside and its rim ring are cut once per path
** as lists of rectangles, and the lens is composed from the kept image where it changed, so a paint copies
** one image rather than painting the content through the path. Invariants: the holder and its peer live exactly as long as this component; the content is never
** owned; the kept image is the content's painting wherever no repaint is pending. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_PATHCLIP_CLIPPEDTOPATHCOMPONENT_H
#define PLIX_UI_WINDOWS_PATHCLIP_CLIPPEDTOPATHCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class PeerHolderComp;

class ClippedToPathComponent : public juce::Component {
public:
    ClippedToPathComponent();
    ~ClippedToPathComponent() override;

    /* True for the content and for the holder it sits in. */
    bool isComponentContentComponentOrHolderComponent(const juce::Component *c) const;

    /* Shows c (not owned; null: nothing) in place of the current content, which leaves the holder. */
    void setContentComponent(juce::Component *c);
    juce::Component *getContentComponent() const noexcept { return content; }

    /* The path (in this component's coordinates) the content is cut to; repaints and reshapes the window. */
    void setClippingPath(const juce::Path &path);
    const juce::Path &getClippingPath() const noexcept { return clipPath; }

    /* A repaint the content asked for through its peer (holder coordinates): painted again at the next paint. */
    void contentAreaChanged(juce::Rectangle<int> area);

    /* Brackets a scroll of the content by whole pixels: the kept image is moved by the scroll and only the
       uncovered strips are painted again, in place of the whole area the move repaints. Repaints asked for
       inside the bracket that do not cover the whole scrolled area stay pending. The scroll is the content
       origin's move in this component's pixels; a scroll that is not by whole pixels repaints everything. */
    void beginContentScroll();
    void endContentScroll(juce::Point<float> scroll, juce::Rectangle<int> scrolledArea);

    /* How many times the content has been painted into the kept image (for tests of idle repaints). */
    int getContentPaintCount() const noexcept { return contentPaints; }

    /* The peer the content's events go through (owned by the holder). */
    juce::ComponentPeer *getContentPeer() const noexcept { return peer; }

    /* Sets this component's X window outline to the path now, when it is on the desktop. False when that is
       not possible (not on the desktop, no display, no Shape extension): the window is then rectangular. */
    bool updateWindowShape();

    /* The rectangles, in rows from top to bottom, that make up the pixels of area whose centres the path
       covers: the window outline the path gives. An empty path or area gives none. */
    static std::vector<juce::Rectangle<int>> shapeRectanglesForPath(const juce::Path &path,
                                                                    juce::Rectangle<int> area);

    /* Inside the path (within 1 pixel) and the component: clicks elsewhere fall through to what is behind. */
    bool hitTest(int x, int y) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;

private:
    void passOnMouseEventToPeer(const juce::MouseEvent &e, juce::ModifierKeys mods);
    void rebuildCuts(juce::Colour rim);
    void composeRing(juce::Rectangle<int> area);

    // One pixel of the rim ring: where the path's edge or its rim cover part of it.
    struct RingPixel {
        int x, y;
        juce::uint8 coverage;   // of the path (the content's share)
        juce::PixelARGB rim;    // the rim's premultiplied colour there
    };

    std::unique_ptr<PeerHolderComp> holder;
    juce::Component *content = nullptr;
    juce::Path clipPath;
    juce::ComponentPeer *peer = nullptr;
    // The window and the path its outline was last set for: set again only when either changed.
    void *shapedWindow = nullptr;
    bool shapeStale = true;
    // The content's painting (as large as the holder, without alpha: what the content leaves unpainted shows
    // black, as in a window's pixels) and the areas of it still to paint.
    juce::Image contentImage;
    juce::RectangleList<int> contentDirty;
    int contentPaints = 0;
    // Set inside a scroll bracket: the pending areas before it, and those asked for within it.
    bool scrolling = false;
    juce::RectangleList<int> dirtyBeforeScroll;
    std::vector<juce::Rectangle<int>> askedWhileScrolling;
    // The path cut in bands of rows: innerCut the rectangles wholly inside it (no rim) copied from the
    // content's painting; edgeCut the rest of what shows in each band, copied from ringImage, which holds the
    // content on sliverCut (the inside beyond innerCut) and, on the ring's pixels (where the edge or the rim
    // touch), the rim over the content's share. Stale when cutsStale is set.
    bool cutsStale = true;
    juce::Colour cutsRim;
    juce::RectangleList<int> innerCut, sliverCut, edgeCut;
    std::vector<RingPixel> ringPixels;
    juce::Image ringImage;
    // Ring pixels whose content share moved under them in a scroll: composed again at the next paint.
    juce::Rectangle<int> ringStale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClippedToPathComponent)
};

#endif
