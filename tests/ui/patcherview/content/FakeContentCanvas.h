// A canvas for content component tests: every value the content component reads is a field to set, every
// call it passes on is logged, and boxes for focus traversal are components mapped to made-up box records.
#pragma once

#include "ui/patcherview/content/PatcherContentOwner.h"

#include <map>
#include <string>
#include <vector>

// A canvas whose canvas point (0, 0) lies at `origin` in the content component, scaled by the zoom.
struct FakeContentCanvas : PatcherContentOwner {
    PatcherContentModel model;
    juce::Point<int> origin{100, 50};
    double zoom = 1.0;
    // Null means there is no viewport. A test that sets one keeps ownership of it.
    juce::Viewport *viewport = nullptr;
    juce::Component canvasComponent;
    bool rubberBand = false;
    juce::Rectangle<int> rubberRect;
    juce::Colour selection = juce::Colour(0x8000ff00);
    bool dragging = false;
    juce::Rectangle<double> visibleCanvas;
    juce::Colour overridden = juce::Colours::orange;
    // Mouse and key calls are added here in the order they arrive. The getters leave no entry, so
    // a test can compare the list without counting how often a value was read.
    std::vector<std::string> calls;
    // Starts as true so that a false passed on by the content component shows up as a change.
    bool lastKeyState = true;

    // Focus fixture: components standing for boxes, their boxes and focus names.
    juce::Component self;
    // The box pointers serve as keys and are never followed here, so a test may use the address of
    // any distinct object.
    std::map<juce::Component *, struct _jbox *> boxOf;
    std::map<struct _jbox *, juce::Component *> componentOf;
    std::map<struct _jbox *, std::pair<symbol *, symbol *>> names;  // next, previous
    std::map<symbol *, struct _jbox *> named;

    void mouseMove(const juce::MouseEvent &) override { calls.push_back("mouseMove"); }
    void mouseEnter(const juce::MouseEvent &) override { calls.push_back("mouseEnter"); }
    void mouseExit(const juce::MouseEvent &) override { calls.push_back("mouseExit"); }
    void mouseDown(const juce::MouseEvent &) override { calls.push_back("mouseDown"); }
    void mouseDrag(const juce::MouseEvent &) override { calls.push_back("mouseDrag"); }
    void mouseUp(const juce::MouseEvent &) override { calls.push_back("mouseUp"); }
    void mouseDoubleClick(const juce::MouseEvent &) override { calls.push_back("mouseDoubleClick"); }
    bool keyPressedFromContentComponent(const juce::KeyPress &k) override
    {
        calls.push_back("key");
        // Just one key, a, is reported as handled, so a test can check both answers. The call is
        // logged either way.
        return k.getKeyCode() == 'a';
    }
    void keyStateChangedFromContentComponent(bool down) override
    {
        calls.push_back("keyState");
        lastKeyState = down;
    }
    juce::String getTooltip() override { return "tip from canvas"; }
    void updateTooltipBounds(const juce::String &, juce::Point<int>, juce::Rectangle<int>,
                             juce::Rectangle<int> &bounds) override
    {
        // The shift of 7 to the right is a visible mark that the bounds came back through the
        // canvas.
        bounds = bounds.translated(7, 0);
    }
    int getDelayBeforeTipAppears() override { return 321; }

    PatcherContentModel getContentModel() override { return model; }
    juce::Point<int> canvasToContent(double x, double y) override
    {
        // The canvas point is scaled and rounded before the origin is added. With the default
        // origin and a zoom of 2, the point (10, 5) becomes (100 + 20, 50 + 10), that is (120,
        // 60).
        return origin + juce::Point<int>(juce::roundToInt(x * zoom), juce::roundToInt(y * zoom));
    }
    double getZoomFactor() override { return zoom; }
    juce::Viewport *getContentViewport() override { return viewport; }
    juce::Component *getCanvasComponent() override { return &canvasComponent; }
    bool isRubberBandActive() override { return rubberBand; }
    juce::Rectangle<int> getRubberBandRect() override { return rubberRect; }
    juce::Colour getBoxSelectionColour() override { return selection; }
    bool isDragAndDropActive() override { return dragging; }
    bool getVisibleCanvasRect(juce::Rectangle<double> &r) override
    {
        r = visibleCanvas;
        return true;
    }
    // The colour passed in is ignored, so the result shows whether the override was used.
    juce::Colour overrideLockedBackground(juce::Colour) override { return overridden; }

    juce::Component *owner = nullptr;  // the canvas when a test has a real one; else self
    juce::Component *getOwnerComponent() override { return owner != nullptr ? owner : &self; }
    struct _jbox *getBoxOfComponent(juce::Component *c) override
    {
        // find leaves the map as it is, where the index operator would add an empty entry for an
        // unknown component.
        auto it = boxOf.find(c);
        return it == boxOf.end() ? nullptr : it->second;
    }
    juce::Component *getComponentOfBox(struct _jbox *b) override
    {
        auto it = componentOf.find(b);
        return it == componentOf.end() ? nullptr : it->second;
    }
    symbol *getBoxFocusName(struct _jbox *b, bool next) override
    {
        auto it = names.find(b);
        // An unknown box and a box with no name in that direction both give null, so the caller
        // can't tell them apart.
        return it == names.end() ? nullptr : (next ? it->second.first : it->second.second);
    }
    struct _jbox *findBox(symbol *s) override
    {
        // Symbols are compared by address, so a test registers a box under the symbol that gensym
        // returns. A name without an entry gives null, which is how a focus name that leads
        // nowhere is set up.
        auto it = named.find(s);
        return it == named.end() ? nullptr : it->second;
    }
};
