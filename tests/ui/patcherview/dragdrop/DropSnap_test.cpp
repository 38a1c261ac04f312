// Where a dragged item lands: within 3 canvas units of a box's left or top edge it lands on that edge, with a
// guide from the point to the edge; an edge wins over the grid; with neither setting the point stays. Command
// inverts the view's settings, and a single box moved with Shift never snaps.
#include <gtest/gtest.h>

#include "data/boxtext/boxtext.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/dragdrop/DropSnap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace DropSnap_tests {
namespace {

TEST(DropSnap, ThePointLandsOnANearEdgeOrTheGrid)
{
    juce::ScopedJuceInitialiser_GUI gui;
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(newobject_sprintf((object *)p, "@plixclass newobj @text a @patching_rect 100 100 60 22"), nullptr);
    ASSERT_NE(newobject_sprintf((object *)p, "@plixclass newobj @text b @patching_rect 200 40 50 22"), nullptr);
    p->p_gridsize.width = 15;
    p->p_gridsize.height = 15;

    struct Row {
        const char *what;
        double x, y;
        bool grid, objects;
        double wantX, wantY;
        bool vertical, horizontal;
        double g0, g1;   // the guide's ends (the vertical one when there is one)
    };
    const Row rows[] = {
        {"two right of a's left edge", 102, 250, false, true, 100, 250, true, false, 100, 250},
        {"three left of it", 97, 250, false, true, 100, 250, true, false, 100, 250},
        {"four right of it: too far", 104, 250, false, true, 104, 250, false, false, 0, 0},
        {"one below b's top", 300, 41, false, true, 300, 40, false, true, 200, 300},
        {"a's left and b's top at once", 101, 39, false, true, 100, 40, true, true, 40, 100},
        {"an edge wins over the grid", 102, 250, true, true, 100, 250, true, false, 100, 250},
        {"no edge near: the grid", 110, 250, true, true, 105, 255, false, false, 0, 0},
        {"grid only", 102, 250, true, false, 105, 255, false, false, 0, 0},
        {"neither", 102, 250, false, false, 102, 250, false, false, 0, 0},
    };
    // The same answers from the edges indexed once (as a drag does), and none from an index of an area that
    // holds no box, nor for boxes the caller says are gone.
    DropSnapIndex index;
    index.build(p, nullptr, 0, 0, 1000, 1000);
    DropSnapIndex elsewhere;
    elsewhere.build(p, nullptr, 500, 500, 100, 100);
    for (const bool indexed : {false, true})
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.what) + (indexed ? " (indexed)" : ""));
        DropSnapSettings s;
        s.grid = r.grid;
        s.objects = r.objects;
        const DropSnapResult got = dropsnap_point(p, nullptr, r.x, r.y, s, indexed ? &index : nullptr);
        if (r.objects) {
            const DropSnapResult none = dropsnap_point(p, nullptr, r.x, r.y, s, &elsewhere);
            EXPECT_FALSE(none.vertical || none.horizontal);
            const DropSnapResult gone = dropsnap_point(p, nullptr, r.x, r.y, s, &index, [](t_jbox *) { return false; });
            EXPECT_FALSE(gone.vertical || gone.horizontal);
        }
        EXPECT_EQ(got.x, r.wantX);
        EXPECT_EQ(got.y, r.wantY);
        EXPECT_EQ(got.vertical, r.vertical);
        EXPECT_EQ(got.horizontal, r.horizontal);
        if (r.vertical) {
            EXPECT_EQ(got.vy0, r.g0);
            EXPECT_EQ(got.vy1, r.g1);
        } else if (r.horizontal) {
            EXPECT_EQ(got.hx0, r.g0);
            EXPECT_EQ(got.hx1, r.g1);
        }
    }
    object_free(p);
}

TEST(DropSnap, CommandInvertsAndShiftOnOneMovedBoxTurnsItOff)
{
    juce::ScopedJuceInitialiser_GUI gui;
    struct Row {
        bool grid, objects, shiftOne, command;
        bool wantGrid, wantObjects;
    };
    const Row rows[] = {
        {false, false, false, false, false, false},
        {true, false, false, false, true, false},
        {false, true, false, false, false, true},
        {false, false, false, true, false, true},   // Command with both off: edges
        {true, false, false, true, false, false},   // Command with either on: none
        {false, true, false, true, false, false},
        {true, true, false, true, false, false},
        {true, true, true, false, false, false},    // Shift on one moved box: none
        {false, false, true, true, false, false},   // ... even with Command
    };
    for (const Row &r : rows) {
        const DropSnapSettings s = dropsnap_effective(r.grid, r.objects, r.shiftOne, r.command);
        EXPECT_EQ(s.grid, r.wantGrid) << r.grid << r.objects << r.shiftOne << r.command;
        EXPECT_EQ(s.objects, r.wantObjects) << r.grid << r.objects << r.shiftOne << r.command;
    }
}

} // namespace
} // namespace DropSnap_tests
