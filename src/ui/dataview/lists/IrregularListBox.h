/*
** A scrolling single-column list whose rows span whole numbers of lines of one line height: the model says
** how many lines each row has. Selection, keys, mouse, drag and scrolling follow the GUI library's list box,
** reworked for rows of different heights, with hover reports and a background the model paints.
** Invariants: the rows' first lines are kept in a blocked prefix table rebuilt by updateContent (grown by
** rowsAppended, mended over the blocks of the changed stretches by rowsChanged), so positions, the row at a
** position and scrolling cost O(log n); lineHeight >= 1; every
** selected row is below the row count of the last content update; the row components in use are recycled by
** row number modulo their count, and the spares past them are hidden.
** Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_IRREGULARLISTBOX_H
#define PLIX_UI_DATAVIEW_LISTS_IRREGULARLISTBOX_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/dataview/lists/LineOffsets.h"

#include <memory>

/** What an IrregularListBox shows: its rows, their line counts and painting, and its events. Rows are flat
    indices; an empty list asks about row -1 for its one row component and must answer harmlessly. */
class IrregularListBoxModel {
public:
    virtual ~IrregularListBoxModel() = default;

    virtual int getNumRows() = 0;
    /** The lines the row spans (1 by default); a negative count is taken as 0. */
    virtual int getLinesForRow(int row);
    virtual void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) = 0;
    /** The component shown over the row, given the one it had (which the model returns, or deletes). */
    virtual juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing);
    virtual void listBoxItemClicked(int row, const juce::MouseEvent &e);
    virtual void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e);
    /** The pointer moved over the row; -1 when it is over no row or left the list. */
    virtual void listBoxItemMouseMoved(int row, const juce::MouseEvent &e);
    virtual void backgroundClicked(const juce::MouseEvent &e);
    virtual void selectedRowsChanged(int lastRowSelected);
    virtual void deleteKeyPressed(int lastRowSelected);
    virtual void returnKeyPressed(int lastRowSelected);
    virtual void listWasScrolled();
    /** What a drag of these rows carries; a void value or an empty string starts no drag. */
    virtual juce::var getDragSourceDescription(const juce::SparseSet<int> &rows);
    virtual juce::String getTooltipForRow(int row);
    virtual juce::MouseCursor getMouseCursorForRow(int row);
    virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height);
};

class IrregularListBox : public juce::Component, public juce::SettableTooltipClient {
public:
    /** The model is not owned; it must outlive the list box. */
    IrregularListBox(const juce::String &name, IrregularListBoxModel *model);
    ~IrregularListBox() override;

    /** Reads the row count and every row's lines again; call whenever they change. Drops selected rows past
        the new end (telling the model once). With showEnd the list is laid out once, showing its end. */
    void updateContent(bool showEnd = false);
    /** updateContent when the model only added rows at the end and the rows before keep their lines: only the
        new rows' lines are read. */
    void rowsAppended(bool showEnd = false);
    /** updateContent when only the rows of [first, end) changed their lines: only theirs are read again, and
        what the list shows does not jump: a list scrolled to its end stays at its end, any other keeps its
        first visible row where it was on screen. */
    void rowsChanged(int first, int end);
    /** rowsChanged for the rows of several ranges at once: a pass over the blocks of each range, not over the
        rows between them, and one layout; with toEnd the list shows its end after, wherever it was. */
    void rowsChanged(const juce::SparseSet<int> &rows, bool toEnd = false);
    void setMultipleSelectionEnabled(bool on) noexcept { multipleSelection = on; }
    bool isMultipleSelectionEnabled() const noexcept { return multipleSelection; }
    /** Pixels per line, at least 1; updates the content. */
    void setLineHeight(int height);
    int getLineHeight() const noexcept { return lineHeight; }
    int getNumRows() const noexcept { return totalItems; }

    /** lineHeight x the row's lines. */
    int getRowHeight(int row) const;
    /** The top of a row in the content, in pixels. */
    int getRowTop(int row) const;
    /** The content's height: the sum of every row's height. */
    int getContentHeight() const;
    /** The row's area in list-box coordinates (scrolled when relativeToComponentTopLeft). */
    juce::Rectangle<int> getRowPosition(int row, bool relativeToComponentTopLeft) const;
    /** The row at a point of the list box, -1 for none. */
    int getRowContainingPosition(int x, int y) const;
    int getVisibleRowWidth() const;
    /** The first row whose bottom is at or past content pixel p (the last row when none is). */
    int firstVisibleRowAt(int p) const;
    /** The rows that fit from the current scroll position, plus one. */
    int calculateVisibleRows() const;

    void scrollToEnsureRowIsOnscreen(int row);
    void repaintRow(int row);
    juce::Viewport *getViewport() const noexcept;

    bool isRowSelected(int row) const { return selected.contains(row); }
    int getNumSelectedRows() const { return selected.size(); }
    /** The index-th selected row in ascending order; -1 when out of range. */
    int getSelectedRow(int index) const;
    juce::SparseSet<int> getSelectedRows() const { return selected; }
    int getLastRowSelected() const noexcept { return lastRowSelected; }
    void selectRangeOfRows(int first, int last, bool dontScroll);
    void flipRowSelection(int row);
    void deselectRow(int row);
    void deselectAllRows();
    void selectRowsBasedOnModifierKeys(int row, juce::ModifierKeys mods, bool isMouseUpEvent);

    void startDragAndDrop(const juce::MouseEvent &e, const juce::SparseSet<int> &rows, const juce::var &description,
                          bool allowDraggingToOtherWindows);
    /** The rows' components painted at 60 % into one image; its top left in list-box coordinates. */
    virtual juce::Image createSnapshotOfRows(const juce::SparseSet<int> &rows, int &imageX, int &imageY);
    /** The model's background over the list's local bounds. */
    void paintBackground(juce::Graphics &g);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void resized() override;
    void colourChanged() override;

private:
    class ListViewport;
    class RowComponent;

    void selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick);
    void contentChanged(bool appendedOnly, bool showEnd);
    juce::Colour backgroundColour() const;

    IrregularListBoxModel *model;
    std::unique_ptr<ListViewport> viewport;
    juce::SparseSet<int> selected;
    LineOffsets offsets;
    int totalItems = 0;
    int lineHeight = 22;
    int lastRowSelected = -1;
    bool multipleSelection = false;
    bool hasDoneInitialUpdate = false;
    // Fixed: no operation changes these.
    static constexpr int minimumRowWidth = 0;
    static constexpr int outlineThickness = 0;
    static constexpr bool alwaysFlipSelection = false;
    static constexpr bool selectOnMouseDown = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IrregularListBox)
};

#endif
