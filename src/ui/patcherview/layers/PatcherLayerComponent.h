/*
** One transparent, canvas-wide layer of the patcher canvas (boxes, cords, tools). A layer draws nothing of
** its own; when buffered it keeps its children's pixels in an image that covers only the part of its
** children its ancestors let be seen, at a pixel scale no larger than the largest zoom, so a layer as large
** as the world never turns into world-sized pixels. The union of its children's bounds is kept as children
** move (with the bounds each child had and how many children touch each edge of the union), so a paint does
** not walk every child: the kept union always equals a fresh walk's. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_LAYERS_PATCHERLAYERCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_LAYERS_PATCHERLAYERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <unordered_map>

class PatcherLayerComponent : public juce::Component {
public:
    PatcherLayerComponent();
    ~PatcherLayerComponent() override;

    /* The pixel scale a layer image is made at never exceeds this (the largest zoom, 400%); a finer target
       gets the image scaled up. */
    static constexpr float maxImageScale = 4.0f;
    /* A valid area split into more rectangles than this is made whole again but for the rectangle around its
       holes: the next paint redraws that rectangle. */
    static constexpr int maxValidRectangles = 10;

    /* The buffer of one layer. The valid area is in the layer's coordinates and describes the image only
       while the covered area keeps the position and size it had when the image was drawn. */
    class PatcherLayerComponentImage : public juce::CachedComponentImage {
    public:
        explicit PatcherLayerComponentImage(PatcherLayerComponent &owner);
        ~PatcherLayerComponentImage() override;

        void paint(juce::Graphics &g) override;
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int> &area) override;
        void releaseResources() override;

        /* The area the image covers: the children's bounds within the owner's visible bounds. */
        juce::Rectangle<int> getBounds() const;
        /* The union of the children's bounds (empty without children), as the owner keeps it. */
        juce::Rectangle<int> getBoundsOfChildComponents() const;
        /* The part of the layer that its ancestors do not clip away, in the layer's coordinates. */
        juce::Rectangle<int> getVisibleBoundsOfOwner() const;

        /* For tests and memory figures: the pixels held now (null before the first paint). */
        const juce::Image &getImage() const noexcept { return image; }
        const juce::RectangleList<int> &getValidArea() const noexcept { return validArea; }
        /* How many times the children were drawn into the image, and the last area they were drawn over. */
        int getRedrawCount() const noexcept { return redraws; }
        juce::Rectangle<int> getLastRedrawArea() const noexcept { return lastRedraw; }

    private:
        juce::Image image;
        juce::RectangleList<int> validArea;
        PatcherLayerComponent &owner;
        float scale = 1.0f;
        juce::Rectangle<int> imageArea;  // the covered area the image was drawn for
        int redraws = 0;
        juce::Rectangle<int> lastRedraw;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherLayerComponentImage)
    };

    /* True installs a new, empty buffer; false removes the buffer (and its pixels). */
    void setBufferLayerToImage(bool shouldBuffer);
    /* The buffer, or null when the layer is not buffered. */
    PatcherLayerComponentImage *getLayerImage() const;

    /* The union of the children's bounds in the layer (empty without children); a child moved within it
       costs no walk of the children. */
    juce::Rectangle<int> getUnionOfChildBounds() const;
    /* For tests: how many times the children were all walked to make the union afresh. */
    int getChildBoundsWalkCount() const noexcept { return childWalks; }

    void childBoundsChanged(juce::Component *child) override;
    void childrenChanged() override;

private:
    void rebuildChildUnion() const;
    void countEdges(const juce::Rectangle<int> &r, int delta) const;

    // The kept union: valid until a child leaves an edge no other child touches, or children come and go
    // (the map holds one entry per child while valid).
    mutable bool childUnionValid = false;
    mutable juce::Rectangle<int> childUnion;
    mutable int edgeTouches[4] = {0, 0, 0, 0};   // children touching the union's left, top, right, bottom
    mutable std::unordered_map<const juce::Component *, juce::Rectangle<int>> childBounds;
    mutable int childWalks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherLayerComponent)
};

#endif
