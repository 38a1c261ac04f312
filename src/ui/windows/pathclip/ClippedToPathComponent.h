/*
** A component that shows another component (its content) cut to a path, for example a lens. The content
** lives off the normal tree, in a hidden holder on a private peer of its own; the clipped component paints
** the holder into an image, fills the path with it, and passes its mouse events to the private peer, so the
** content is used as if it were on screen. On the desktop the component's window takes the path as its X
** outline, so what lies below shows outside it; without the Shape extension the window stays rectangular
** and only the path is painted. Invariants: the holder and its peer live exactly as long as this component;
** the content is never owned. Main thread only.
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

    std::unique_ptr<PeerHolderComp> holder;
    juce::Component *content = nullptr;
    juce::Path clipPath;
    juce::ComponentPeer *peer = nullptr;
    // The window and the path its outline was last set for: set again only when either changed.
    void *shapedWindow = nullptr;
    bool shapeStale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClippedToPathComponent)
};

#endif
