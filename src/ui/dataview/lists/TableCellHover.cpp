/*
** The table's cell hover (see TableCellHover.h). The listener hears the table's and its children's mouse
** events, so the cell comes from the position alone, whichever child the pointer is over.
*/
#include "ui/dataview/lists/TableCellHover.h"

TableCellHover::TableCellHover(juce::TableListBox &t, TableCellHoverTarget &tg) : table(t), target(tg)
{
    table.addMouseListener(this, true);
}

TableCellHover::~TableCellHover() { table.removeMouseListener(this); }

void TableCellHover::cellAt(juce::TableListBox &table, juce::Point<int> inTable, int &row, int &columnId)
{
    row = -1;
    columnId = 0;
    auto *vp = table.getViewport();
    if (vp == nullptr || !vp->getBounds().contains(inTable))
        return;
    const auto inView = inTable - vp->getPosition();
    if (inView.x >= vp->getViewWidth() || inView.y >= vp->getViewHeight())
        return;  // over a scroll bar
    row = table.getRowContainingPosition(inTable.x, inTable.y);
    if (row < 0)
        return;
    // The rows' cells lie where the header has its columns, in the scrolled content's coordinates.
    columnId = table.getHeader().getColumnIdAtX(inView.x + vp->getViewPositionX());
}

void TableCellHover::mouseEnter(const juce::MouseEvent &e) { track(e, false); }
void TableCellHover::mouseMove(const juce::MouseEvent &e) { track(e, false); }
void TableCellHover::mouseDrag(const juce::MouseEvent &e) { track(e, false); }

void TableCellHover::mouseExit(const juce::MouseEvent &e)
{
    // Moving from one child to another exits the first: only a pointer outside the table leaves.
    const auto p = e.getEventRelativeTo(&table).getPosition();
    track(e, !table.getLocalBounds().contains(p));
}

void TableCellHover::track(const juce::MouseEvent &e, bool leaving)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto inTable = e.getEventRelativeTo(&table);
    int r = -1, c = 0;
    if (!leaving)
        cellAt(table, inTable.getPosition(), r, c);
    if (r != row) {
        if (row >= 0 && column != 0)
            target.cellExited(row, column, inTable);
        row = r;
        column = 0;
        if (r >= 0 && c != 0) {
            column = c;
            target.cellEntered(r, c, inTable);
        }
        return;
    }
    if (r >= 0 && c != 0)
        target.cellMovedIn(r, c, inTable);
}
