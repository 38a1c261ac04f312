// The arrow keys of the sectioned lists as plain decisions: each row of the tables is a list (its rows,
// which of them are unselectable headers, the selection and the two wrap rules) and where down or up goes.
#include <gtest/gtest.h>

#include "ui/dataview/lists/SectionNavigation.h"

#include <set>
#include <string>

namespace SectionNavigation_tests {
namespace {

using K = SectionNavigation;

struct Case {
    const char *what;
    int rows;
    std::set<int> headers;  // unselectable header rows
    int current;
    bool circular, top;
    K down, up;
};

SectionNavigationFacts facts(const Case &c)
{
    SectionNavigationFacts f;
    f.rows = c.rows;
    f.current = c.current;
    f.circular = c.circular;
    f.topIsSelectable = c.top;
    f.firstHeaderUnselectable = c.headers.count(0) != 0;
    const std::set<int> headers = c.headers;
    f.skips = [headers](int r) { return headers.count(r) != 0; };
    return f;
}

TEST(SectionNavigation, ArrowsMoveOverItemsAndWrapByTheRules)
{
    const K stay{}, leave{K::leaveAtTop, -1};
    auto sel = [](int r) { return K{K::selectRow, r}; };
    // Rows 0 and 4 are headers in most cases: [H0 i1 i2 i3 H4 i5 i6].
    const Case cases[] = {
        {"middle item, plain", 7, {0, 4}, 2, false, false, sel(3), sel(1)},
        {"down skips a header", 7, {0, 4}, 3, false, false, sel(5), sel(2)},
        {"up skips a header", 7, {0, 4}, 5, false, false, sel(6), sel(3)},
        {"last row, neither rule: stays", 7, {0, 4}, 6, false, false, stay, sel(5)},
        {"first item under a header, neither rule: stays", 7, {0, 4}, 1, false, false, sel(2), stay},
        {"last row, circular: first selectable row", 7, {0, 4}, 6, true, false, sel(1), sel(5)},
        {"first item, circular: last row", 7, {0, 4}, 1, true, false, sel(2), sel(6)},
        {"last row, circular with a selectable top: leaves", 7, {0, 4}, 6, true, true, leave, sel(5)},
        {"first item, selectable top: leaves even when not circular", 7, {0, 4}, 1, false, true, sel(2), leave},
        {"nothing selected, down: first selectable row", 7, {0, 4}, -1, false, false, sel(1), stay},
        {"nothing selected, up, circular: last row", 7, {0, 4}, -1, true, false, sel(1), sel(6)},
        {"row 0 an item: up from row 1 selects it", 4, {}, 1, false, false, sel(2), sel(0)},
        {"row 0 an item, up from it: top", 4, {}, 0, true, false, sel(1), sel(3)},
        {"only headers, circular: one pass and stop", 3, {0, 1, 2}, -1, true, false, stay, stay},
        {"only headers, one selected by the mouse: stop on it", 3, {0, 1, 2}, 1, true, false, stay, stay},
        {"empty list", 0, {}, -1, true, true, stay, stay},
        {"one item, circular: itself", 1, {}, 0, true, false, sel(0), sel(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const SectionNavigation down = sectionNavigateNext(facts(c)), up = sectionNavigatePrevious(facts(c));
        EXPECT_EQ(down.kind, c.down.kind);
        EXPECT_EQ(down.row, c.down.row);
        EXPECT_EQ(up.kind, c.up.kind);
        EXPECT_EQ(up.row, c.up.row);
    }
}

} // namespace
} // namespace SectionNavigation_tests
