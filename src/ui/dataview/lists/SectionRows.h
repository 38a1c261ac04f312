/*
** The rows one section of a sectioned list occupies: its header row when visible, then, when open, its
** items, cut to the default showing count unless it shows all. Shared by the sectioned list box and the
** sectioned table list box, which walk their sections with it to map flat rows.
** Invariant: the count is at least 0 and at most headerVisible + items.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_SECTIONROWS_H
#define PLIX_UI_DATAVIEW_LISTS_SECTIONROWS_H

#include <algorithm>
#include <cassert>

struct SectionShape {
    bool headerVisible = false;
    bool open = false;
    bool showsAll = false;
    int items = 0;           // every item of the section
    int defaultShowing = 0;  // items shown until it shows all; 0 shows all always
};

/** 1 when the section's header takes a row, else 0. */
inline int sectionHeaderRows(const SectionShape &s) noexcept { return s.headerVisible ? 1 : 0; }

/** The items an open section shows. */
inline int sectionShownItems(const SectionShape &s) noexcept
{
    const int n = std::max(s.items, 0);
    if (s.defaultShowing > 0 && !s.showsAll && n > s.defaultShowing)
        return s.defaultShowing;
    return n;
}

/** The flat rows of the section. */
inline int sectionRowCount(const SectionShape &s) noexcept
{
    const int count = sectionHeaderRows(s) + (s.open ? sectionShownItems(s) : 0);
    assert(count >= 0);
    return count;
}

#endif
