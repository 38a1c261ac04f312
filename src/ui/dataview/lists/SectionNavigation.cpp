/*
** The arrow keys' walks over a sectioned list (see SectionNavigation.h), step by step as the lists define
** them: the order of the checks is the behaviour.
*/
#include "ui/dataview/lists/SectionNavigation.h"

#include <cassert>

namespace {
// Both walks start from the current row and try candidates one at a time until the first that is
// not skipped, then answer with that row, staying put or leaving at the top. They keep no state
// between calls and change nothing; the caller applies the answer, for instance through
// followSectionStep. Without a skips function no row is passed over.
bool skips(const SectionNavigationFacts &f, int row) { return f.skips && f.skips(row); }
SectionNavigation selecting(int row) { return {SectionNavigation::selectRow, row}; }
}  // namespace

SectionNavigation sectionNavigateNext(const SectionNavigationFacts &f)
{
    const int n = f.rows;
    if (n <= 0)
        return {};
    bool wrapped = false;
    int r = f.current;
    // The bound is a backstop: a walk normally ends at a selectable row, at its own start or at a
    // second wrap.
    for (int guard = 0; guard <= 2 * n + 2; guard++) {
        r++;
        if (r >= n) {
            if (!f.circular)
                return {};
            // Going down, topIsSelectable counts only in a circular list, as the check above has
            // already returned otherwise.
            if (f.topIsSelectable)
                return {SectionNavigation::leaveAtTop, -1};
            if (wrapped)
                return {};
            wrapped = true;
            r = 0;
        }
        if (skips(f, r)) {
            if (r == f.current)
                return {};
            continue;
        }
        assert(r >= 0 && r < n);
        return selecting(r);
    }
    return {};
}

SectionNavigation sectionNavigatePrevious(const SectionNavigationFacts &f)
{
    const int n = f.rows;
    if (n <= 0)
        return {};
    const int last = n - 1;
    bool wrapped = false;
    int r = f.current;
    for (int guard = 0; guard <= 2 * n + 2; guard++) {
        bool top = false;
        if (r < 0) {
            if (!f.circular)
                return {};
            r = last;
        } else if (r == 0) {
            top = true;
        } else if (r >= 2) {
            r--;
        } else {
            r = 0;
            // With 5 rows, current 1 and an unselectable header at row 0, up counts as the top: a
            // circular list goes to row 4, or leaves if the top is selectable.
            top = f.firstHeaderUnselectable;
        }
        if (top) {
            if (f.topIsSelectable)
                return {SectionNavigation::leaveAtTop, -1};
            if (wrapped || !f.circular)
                return {};
            wrapped = true;
            r = last;
        }
        if (skips(f, r)) {
            if (r == f.current)
                return {};
            continue;
        }
        assert(r >= 0 && r < n);
        return selecting(r);
    }
    return {};
}
