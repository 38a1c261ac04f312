/*
** Cell hover for a table list box: a mouse listener over the table and everything in it that reports the
** cell under the pointer (the row at y, the header's column at x) as entered, moved in and exited, as a
** row of the table would see it: entering a row reports the entered cell, moves report the cell under the
** pointer (none over no column), and leaving the row (for another row, the header, a scroll bar or out of
** the table) reports the cell that was entered.
** Invariants: an exit follows every enter, with the same row and column; the column remembered is never 0.
** Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_TABLECELLHOVER_H
#define PLIX_UI_DATAVIEW_LISTS_TABLECELLHOVER_H

#include <juce_gui_basics/juce_gui_basics.h>

/** Receives the hover reports; columns are column ids (0: no column under the pointer). */
class TableCellHoverTarget {
public:
    virtual ~TableCellHoverTarget() = default;
    virtual void cellEntered(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void cellMovedIn(int row, int columnId, const juce::MouseEvent &e) = 0;
    virtual void cellExited(int row, int columnId, const juce::MouseEvent &e) = 0;
};

class TableCellHover : private juce::MouseListener {
public:
    /** Listens to the table and its children until destroyed; neither is owned, the table must outlive it. */
    TableCellHover(juce::TableListBox &table, TableCellHoverTarget &target);
    ~TableCellHover() override;

    /** The row the pointer is in (-1 for none) and the column entered there (0 for none). */
    int currentRow() const noexcept { return row; }
    int enteredColumn() const noexcept { return column; }

    /** Where a point of the table lies: the row (-1 outside the rows) and the column id (0 for none). */
    static void cellAt(juce::TableListBox &table, juce::Point<int> inTable, int &row, int &columnId);

private:
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void track(const juce::MouseEvent &e, bool leaving);

    juce::TableListBox &table;
    TableCellHoverTarget &target;
    int row = -1;
    int column = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TableCellHover)
};

#endif
