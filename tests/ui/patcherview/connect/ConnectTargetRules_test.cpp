// The decisions of auto-targeting while cords are drawn, as tables: the hover state the search ends in (the
// first rule that applies wins, so each row holds a later rule's condition too), and the cone ahead of the
// pointer's motion, against points worked out by hand.
#include <gtest/gtest.h>

#include "ui/patcherview/connect/ConnectTargetRules.h"

namespace ConnectTargetRules_tests {
namespace {

TEST(ConnectTargetRules, TheFixedBoxThenAPortEveryCordReachesTakesTheHover)
{
    using T = ConnectTarget;
    struct Row {
        const char *what;
        bool overFixed, found, all;
        T target;
    };
    const Row rows[] = {
        {"over the fixed box, a port found", true, true, true, T::fixedBox},
        {"a port every cord reaches", false, true, true, T::port},
        {"a port one cord cannot reach", false, true, false, T::none},
        {"no port", false, false, false, T::none},
    };
    for (const Row &r : rows) {
        ConnectTargetFacts f;
        f.overFixedBox = r.overFixed;
        f.portFound = r.found;
        f.allConnect = r.all;
        EXPECT_EQ(connectTarget(f), r.target) << r.what;
    }
}

TEST(ConnectTargetRules, TheConeOpensAheadOfThePointerFromBehindIt)
{
    struct Row {
        const char *what;
        double x, y, ux, uy;
        std::array<double, 10> cone;
    };
    const Row rows[] = {
        // Moving right: the start 50 behind; the tip 200 ahead of it; the wings 200 below and above, 20 on.
        {"right", 100, 50, 1, 0, {250, 50, 50, 50, 70, 250, 50, 50, 70, -150}},
        // Moving up: the start 30 behind (below); the tip 200 above it; the wings 200 to the right and left.
        {"up", 100, 50, 0, -1, {100, -120, 100, 80, 300, 60, 100, 80, -100, 60}},
        {"left", 0, 0, -1, 0, {-150, 0, 50, 0, 30, -200, 50, 0, 30, 200}},
    };
    for (const Row &r : rows) {
        const auto cone = connectDragCone(r.x, r.y, r.ux, r.uy);
        for (size_t i = 0; i < cone.size(); i++)
            EXPECT_DOUBLE_EQ(cone[i], r.cone[i]) << r.what << " point " << i / 2 << (i % 2 ? " y" : " x");
    }
}

} // namespace
} // namespace ConnectTargetRules_tests
