/*
** Where the up and down arrows take the selection of a sectioned list: the next or previous row that is an
** item or a selectable header, wrapping round when the list is circular, or out of the list at its top when
** the top is selectable. Plain decisions over the list's facts, shared by both sectioned list boxes.
** Invariants: a walk visits each row at most twice (one wrap), so it ends on lists of unselectable headers;
** a row answered is in [0, rows).
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_SECTIONNAVIGATION_H
#define PLIX_UI_DATAVIEW_LISTS_SECTIONNAVIGATION_H

#include <functional>

struct SectionNavigationFacts {
    int rows = 0;                         // flat rows of the list
    int current = -1;                     // the first selected row, -1 for none
    bool circular = false;                // the arrows wrap from the last row to the first and back
    bool topIsSelectable = false;         // moving past the top (or wrapping) leaves the list
    bool firstHeaderUnselectable = false; // row 0 is a visible header that cannot be selected
    std::function<bool(int)> skips;       // whether a row is a header that cannot be selected
};

struct SectionNavigation {
    enum Kind { stayPut, selectRow, leaveAtTop };
    Kind kind = stayPut;
    int row = -1;  // the row to select alone, for selectRow

    bool operator==(const SectionNavigation &o) const { return kind == o.kind && row == o.row; }
};

/** The down arrow. */
SectionNavigation sectionNavigateNext(const SectionNavigationFacts &facts);
/** The up arrow. */
SectionNavigation sectionNavigatePrevious(const SectionNavigationFacts &facts);

#endif
