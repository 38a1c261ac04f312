// A fake model cord (points set by the test, hit tests answered and recorded, painting as a plain line)
// and a box component that records its highlights, for the cord, hover and overlay tests.
#ifndef PLIX_TESTS_UI_PATCHERVIEW_CORDS_FAKES_HELPER_H
#define PLIX_TESTS_UI_PATCHERVIEW_CORDS_FAKES_HELPER_H

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "ui/patcherview/cords/PatchlineModel.h"
#include "ui/patcherview/highlight/BoxHighlightTarget.h"
#include "../canvas/canvas_fakes_helper.h"

#include <vector>

namespace cords_fakes {

struct Model : PatchlineModel {
    std::vector<juce::Point<double>> points;
    void *box1 = nullptr, *box2 = nullptr;
    int outletnum = 0, inletnum = 0;
    bool hidden = false;
    // The hit test's answer; the calls it got (x, y, width, height each).
    bool hitCallSucceeds = true;
    long hitAnswer = -1;
    std::vector<juce::Rectangle<float>> hitCalls;
    // The flags of every paint call.
    std::vector<std::pair<bool, bool>> paints;
    char tag = 0;

    void *getCordObject() const override { return (void *)&tag; }
    void *getBox1() const override { return box1; }
    void *getBox2() const override { return box2; }
    int getOutletNum() const override { return outletnum; }
    int getInletNum() const override { return inletnum; }
    bool isHidden() override { return hidden; }
    void setHidden(bool h) override { hidden = h; }
    juce::Rectangle<double> getBounds() override
    {
        if (points.empty())
            return {};
        auto lo = points[0], hi = points[0];
        for (auto p : points) {
            lo = {juce::jmin(lo.x, p.x), juce::jmin(lo.y, p.y)};
            hi = {juce::jmax(hi.x, p.x), juce::jmax(hi.y, p.y)};
        }
        return juce::Rectangle<double>(lo, hi).expanded(2);
    }
    std::vector<juce::Point<double>> getAllPoints() override { return points; }
    std::vector<juce::Point<double>> getMidpoints() override
    {
        if (points.size() < 2)
            return {};
        return {points.begin() + 1, points.end() - 1};
    }
    // The drawn path: the straight line through the points (a test may drop it to show an unknown path).
    bool hasPath = true;
    juce::Path getPath() override
    {
        juce::Path p;
        for (size_t i = 0; hasPath && i < points.size(); ++i)
            i == 0 ? p.startNewSubPath(points[i].toFloat()) : p.lineTo(points[i].toFloat());
        return p;
    }
    juce::Path getStrokedPath() override
    {
        juce::Path p, out;
        for (size_t i = 0; i < points.size(); ++i)
            i == 0 ? p.startNewSubPath(points[i].toFloat()) : p.lineTo(points[i].toFloat());
        juce::PathStrokeType(1.5f).createStrokedPath(out, p);
        return out;
    }
    bool hitTest(float x, float y, float w, float h, long &segment) override
    {
        hitCalls.emplace_back(x, y, w, h);
        if (!hitCallSucceeds)
            return false;
        segment = hitAnswer;
        return true;
    }
    void paint(_jgraphics *g, bool selected, bool mouseOver) override
    {
        paints.emplace_back(selected, mouseOver);
        if (points.empty())
            return;
        jgraphics_set_source_rgba(g, 0, 0, 0, 1);
        jgraphics_set_line_width(g, 2);
        jgraphics_move_to(g, points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            jgraphics_line_to(g, points[i].x, points[i].y);
        jgraphics_stroke(g);
    }
};

// A box that records what cord and hover feedback set on it.
struct HiliteBox : canvas_fakes::Box, BoxHighlightTarget {
    using canvas_fakes::Box::Box;
    void setHilitedInletOutlet(int index, bool isOutlet) override
    {
        (isOutlet ? outlet : inlet) = index;
        repaint();
    }
    void setMouseIsOver(bool o) override { over = o; }
    void setInspectorButtonShown(bool s) override { inspector = s; }
    double getMargin() const override { return margin; }
    int inlet = -1, outlet = -1;
    bool over = false, inspector = false;
    double margin = 0;
};

} // namespace cords_fakes

#endif
