/*
** The rows one section of a sectioned list occupies: its header row when visible, then, when open, its
** items, cut to the default showing count unless it shows all. Shared by the sectioned list box and the
** sectioned table list box, which walk their sections with the templates below to map flat rows (the
** model is either box's model: both answer the same section questions).
** Invariant: the count is at least 0 and at most headerVisible + items; a flat row maps to at most one
** section, and a section's first flat row is the sum of the rows of the sections before it.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_SECTIONROWS_H
#define PLIX_UI_DATAVIEW_LISTS_SECTIONROWS_H

#include "ui/dataview/lists/SectionNavigation.h"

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

/** The section's shape as the model gives it now; a closed section's items are not asked for. */
template <class Model>
SectionShape sectionShapeOf(Model *model, void *s)
{
    SectionShape shape;
    if (model == nullptr)
        return shape;
    shape.headerVisible = model->isSectionHeaderVisible(s);
    shape.open = model->isSectionOpen(s);
    if (shape.open) {
        shape.showsAll = model->sectionShowsAll(s);
        shape.items = model->getNumRowsForSection(s);
        shape.defaultShowing = model->getSectionDefaultShowingItemCount(s);
    }
    return shape;
}

/** Where a flat row falls: its section (null for none), the row within it (-1 for the header) and whether
    it is the header. */
struct SectionRowPlace {
    void *section = nullptr;
    int rowInSection = 0;
    bool isHeader = false;
};

template <class Model>
SectionRowPlace sectionPlaceOfRow(Model *model, int row)
{
    SectionRowPlace place;
    if (model == nullptr || row < 0)
        return place;
    const int sections = model->getNumSections();
    int start = 0;
    for (int i = 0; i < sections; i++) {
        void *s = model->getSectionAtIndex(i);
        const SectionShape shape = sectionShapeOf(model, s);
        const int h = sectionHeaderRows(shape), count = sectionRowCount(shape);
        if (row >= start && row < start + count) {
            place.isHeader = row == start && h == 1;
            place.rowInSection = row - start - h;
            place.section = s;
            assert(place.rowInSection >= -1);
            return place;
        }
        start += count;
    }
    return place;
}

/** The first flat row of a section (its header's row when visible) and its shape; false when the model has
    no such section. */
template <class Model>
bool sectionStartRow(Model *model, void *section, int &start, SectionShape &shape)
{
    start = 0;
    if (model == nullptr)
        return false;
    const int sections = model->getNumSections();
    for (int i = 0; i < sections; i++) {
        void *s = model->getSectionAtIndex(i);
        shape = sectionShapeOf(model, s);
        if (s == section)
            return true;
        start += sectionRowCount(shape);
    }
    return false;
}

/** A set of flat rows as rows within a section: each range keeps its length from the row its start maps
    to; *section is the section of the last range (null for none). RowSet is a sparse set of ints. */
template <class Model, class RowSet>
void sectionRowsOf(Model *model, const RowSet &rows, RowSet &result, void **section)
{
    result.clear();
    *section = nullptr;
    for (int i = 0; i < rows.getNumRanges(); i++) {
        const auto range = rows.getRange(i);
        const SectionRowPlace at = sectionPlaceOfRow(model, range.getStart());
        result.addRange({at.rowInSection, std::max(at.rowInSection, at.rowInSection + range.getLength())});
        *section = at.section;
    }
}

/** Every flat row of every section. */
template <class Model>
int sectionedRowCount(Model *model)
{
    if (model == nullptr)
        return 0;
    int total = 0;
    const int sections = model->getNumSections();
    for (int i = 0; i < sections; i++)
        total += sectionRowCount(sectionShapeOf(model, model->getSectionAtIndex(i)));
    return total;
}

/** Whether a flat row is a header the model does not let be selected. */
template <class Model>
bool sectionRowIsUnselectableHeader(Model *model, int row)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, row);
    return at.isHeader && !model->sectionHeaderIsSelectable(at.section);
}

/** The facts the arrows walk by over a sectioned list of this model: the list's rows and first selected row,
    and the model's rules, headers it does not let be selected being skipped. */
template <class Model>
SectionNavigationFacts sectionNavigationFactsOf(Model *model, int rows, int current, bool circular,
                                                bool topIsSelectable)
{
    SectionNavigationFacts f;
    f.rows = rows;
    f.current = current;
    f.circular = circular;
    f.topIsSelectable = topIsSelectable;
    if (model->getNumSections() > 0) {
        void *first = model->getSectionAtIndex(0);
        f.firstHeaderUnselectable = model->isSectionHeaderVisible(first) && !model->sectionHeaderIsSelectable(first);
    }
    f.skips = [model](int row) { return sectionRowIsUnselectableHeader(model, row); };
    return f;
}

/** Takes an arrow's step on the list: selects the row alone, or leaves the list at its top and tells the
    model. List is a list box; a step that stays put does nothing. */
template <class List, class Model>
void followSectionStep(List &list, Model *model, const SectionNavigation &step)
{
    if (step.kind == SectionNavigation::selectRow) {
        list.selectRow(step.row, false, true);
    } else if (step.kind == SectionNavigation::leaveAtTop) {
        list.deselectAllRows();
        model->topWasSelected();
    }
}

#endif
