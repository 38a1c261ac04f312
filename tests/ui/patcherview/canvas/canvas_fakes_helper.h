// Fakes of the view and patcher a canvas shows, and plain box and cord components, for the canvas tests
// and the canvas benchmarks.
#ifndef PLIX_TESTS_UI_PATCHERVIEW_CANVAS_FAKES_HELPER_H
#define PLIX_TESTS_UI_PATCHERVIEW_CANVAS_FAKES_HELPER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"

#include <string>
#include <vector>

namespace canvas_fakes {

// The view and the patcher: state and attributes set by the test; messages recorded in order.
struct Host : PatcherCanvasHost {
    bool locked = false, presentation = false;
    // Kept by hand: nothing here derives it from the boxes, so a test that adds a box must also
    // merge the box's rectangle into this span, or the canvas is told of a smaller extent.
    juce::Rectangle<double> span;
    juce::NamedValueSet viewAttributes, patcherAttributes;
    std::vector<std::string> messages;
    juce::Colour lockedColour{0xffff0000}, editingColour{0xff00ff00};

    bool isLocked() override { return locked; }
    bool isPresentation() override { return presentation; }
    // A name the test never set yields a void var, since the NamedValueSet lookup does not fail on
    // a missing entry.
    juce::var getViewAttribute(const char *name) override { return viewAttributes[name]; }
    juce::var getPatcherAttribute(const char *name) override { return patcherAttributes[name]; }
    void sendViewMessage(const char *m) override { messages.emplace_back(m); }
    // Goes into the same list as the plain messages, so their relative order can be checked;
    // count() then needs the prefix too, as in "attr_modified name".
    void viewAttributeModified(const char *name) override { messages.push_back(std::string("attr_modified ") + name); }
    juce::Rectangle<double> getBoxSpan() override { return span; }
    // The argument picks the colour, not the locked field, so the two may differ in a call.
    juce::Colour getBackgroundColour(bool isLocked) override { return isLocked ? lockedColour : editingColour; }
    int count(const std::string &m) const
    {
        // Whole strings are compared, and each match adds 1: for "a", "b", "a" the count of "a" is
        // 2.
        int n = 0;
        for (const auto &s : messages)
            n += s == m;
        return n;
    }
};

// A box that fills its bounds with one colour.
struct Box : PatcherCanvasBox {
    Box(ZoomController &zc, juce::Rectangle<double> r, juce::Colour c = juce::Colours::blue)
        : PatcherCanvasBox(zc), rect(r), colour(c)
    {
    }
    // The address of tag serves as the identity: distinct for each living box and stable for its
    // lifetime. It is only good for comparing, as there is no real object behind it.
    void *getBoxObject() const override { return (void *)&tag; }
    bool isHidden() override { return hidden; }
    bool isInPresentation() override { return inPresentation; }
    bool isBackground() override { return background; }
    bool ignoresClick() override { return ignoreClick; }
    void setHidden(bool h) override { hidden = h; }
    void invalidateAllLayers() override { ++invalidations; }
    // Starts false, so only a true value proves that a call came.
    void notifyLocked(bool l) override { lockedSeen = l; }
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override
    {
        x = rect.getX(), y = rect.getY(), w = rect.getWidth(), h = rect.getHeight();
    }
    void paint(juce::Graphics &g, const juce::AffineTransform &) override
    {
        g.setColour(colour);
        g.fillRect(getLocalBounds());
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds());
    }
    char tag = 0;
    // In canvas units. Changing it does not move the component by itself; updateComponentBounds()
    // has to follow.
    juce::Rectangle<double> rect;
    juce::Colour colour;
    bool hidden = false, inPresentation = false, background = false, ignoreClick = false;
    int invalidations = 0;
    bool lockedSeen = false;
};

// A straight cord between two canvas points.
struct Cord : PatcherCanvasCord {
    Cord(ZoomController &zc, juce::Point<double> a, juce::Point<double> b, void *box1 = nullptr,
         void *box2 = nullptr)
        : PatcherCanvasCord(zc), from(a), to(b), b1(box1), b2(box2)
    {
    }
    void *getCordObject() const override { return (void *)&tag; }
    void *getBox1() const override { return b1; }
    void *getBox2() const override { return b2; }
    bool isHidden() override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    void getBoundsCanvasRelative(double &x, double &y, double &w, double &h) override
    {
        // The corners may come in either order. The margin of 2 also keeps a level or upright cord
        // from having an empty rectangle: (10, 20) to (110, 20) gives x 8, y 18, width 104, height
        // 4.
        auto r = juce::Rectangle<double>(from, to).expanded(2);
        x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    }
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override
    {
        double x = 0, y = 0, w = 0, h = 0;
        getBoundsCanvasRelative(x, y, w, h);
        // The end points are in canvas units, so the bounds' corner is moved to the origin before
        // the given transform applies; in that order any scale acts on the offset as well. With
        // the cord above, (10, 20) becomes (2, 2) first.
        auto local = juce::AffineTransform::translation((float)-x, (float)-y).followedBy(t);
        juce::Path p;
        p.startNewSubPath(from.toFloat());
        p.lineTo(to.toFloat());
        g.setColour(juce::Colours::black);
        g.strokePath(p, juce::PathStrokeType(1.5f), local);
    }
    char tag = 0;
    juce::Point<double> from, to;
    // Compared as identities and not owned; null stands for an end without a box.
    void *b1, *b2;
    bool hidden = false;
};

// Pointer and modifiers set by the test.
struct Input : CanvasInputSource {
    // Both hold still until the test changes them, whatever the real mouse and keyboard do.
    juce::ModifierKeys mods;
    juce::Point<int> mouse;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return mouse; }
};

} // namespace canvas_fakes

#endif
