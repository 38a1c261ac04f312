/*
** The kept picture of one box component: the component painted into an image once and copied on each paint
** until a repaint invalidates part of it. Only the part of the image that holds painted pixels is copied,
** since most of a box component is the empty margin around the box; a box changed at every paint is painted
** directly instead, until a paint finds it unchanged. Invariants: the painted bounds lie in the image and hold
** every pixel whose alpha is not 0; they are recomputed whenever the image is redrawn; while painting directly
** no picture is held.
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_BOXES_BOXIMAGECACHE_H
#define PLIX_UI_PATCHERVIEW_BOXES_BOXIMAGECACHE_H

#include <juce_gui_basics/juce_gui_basics.h>

class BoxImageCache : public juce::CachedComponentImage {
public:
    explicit BoxImageCache(juce::Component &owner);

    void paint(juce::Graphics &g) override;
    bool invalidateAll() override;
    bool invalidate(const juce::Rectangle<int> &area) override;
    void releaseResources() override;

    /* The image pixels that hold something (empty before the first paint or for an empty picture). */
    juce::Rectangle<int> getPaintedBounds() const noexcept { return painted; }
    /* How many times the component was painted into the image (for tests and benchmarks). */
    int getRedraws() const noexcept { return redraws; }

    /* The smallest rectangle holding every pixel of img whose alpha is not 0, searched within area. */
    static juce::Rectangle<int> paintedBoundsOf(juce::Image img, juce::Rectangle<int> area);

private:
    juce::Component &owner;
    juce::Image image, paintedImage;
    juce::RectangleList<int> validArea;
    juce::Rectangle<int> painted;
    float scale = 1.0f;
    int redraws = 0;
    /* Paints in a row that found the picture invalid; from kDirectAfter on the box is painted directly (a drag of
       a colour or a value over it repaints it at every step; a few changes in a row keep the picture). */
    static constexpr int kDirectAfter = 16;
    int invalidPaints = 0;
    bool invalidatedSincePaint = false;
    bool direct = false;  // painting straight to the target, keeping no picture

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxImageCache)
};

#endif
