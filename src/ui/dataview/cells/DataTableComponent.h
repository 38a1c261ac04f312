/*
** The base of the controls a data view lays over its cells (check box, label, slider, colour, menu): which
** table made it, which cell it shows (section, row, column id) and the row reference there, the option bits
** and symbol the client gave, hover reporting (its children's too), the thin line under the row and the two
** drawing helpers of the text and menu cells (the up-and-down arrows, the popup placed over the cell).
** Invariants: the table owns its cells and outlives none of them except through the SafePointer each cell
** keeps, so a cell never calls a table that went away; the mouse listener lives exactly as long as the cell.
** Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_DATATABLECOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_DATATABLECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/dataview/view/CellFactory.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <cstdint>
#include <memory>

class DataTableComponent;

/** Reports entering and leaving any child of a cell as entering and leaving the cell. */
class DataTableMouseListener : public juce::MouseListener {
public:
    explicit DataTableMouseListener(DataTableComponent &target) : cell(target) {}
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;

private:
    DataTableComponent &cell;
};

class DataTableComponent : public juce::Component, public DataViewCell {
public:
    /** optionValue: the client's option bits (only the low 32 are kept); s: the client's symbol, or null. */
    DataTableComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~DataTableComponent() override;

    /** Stores the cell's place and reads its value again (setState). */
    void setSectionRowAndColumn(void *section, int row, int columnId) override;

    // ---- What each cell class may change ------------------------------------------------------------------------
    void initialize() override {}
    /** Reads the cell's value from the table and shows it. */
    virtual void setState() {}
    /** Tells the table that the cell was clicked. */
    virtual void notifyClicked();
    /** The mouse has been held on the cell for 200 ms. */
    virtual void notifyDrag() {}
    virtual void notifyContextualClicked();
    bool returnKeyPressed() override { return false; }
    void setRowRef(void *ref) override { rowRef = ref; }
    void *getRowRef() override { return rowRef; }
    void edit() override {}
    bool isEditing() override { return false; }
    /** True leaves the label cell's label unpainted (the client paints the cell). */
    virtual bool shouldNotPaint() { return false; }
    void ownerClosing(bool) override {}

    // ---- Helpers -----------------------------------------------------------------------------------------------------
    /** Moves r (the cell's screen bounds) so that popup item index lies over the cell; index -1: unchanged. */
    void calculateScreenRect(juce::Rectangle<int> &r, int index, int dx, int itemHeight, int separators);
    /** The up and down arrows at left edge x, in "plixwindow_posttext". */
    void drawArrows(juce::Graphics &g, int x, int unused);
    /** The label's editor was closed by a click outside it. */
    void labelWentAway();
    /** True within 50 ms of labelWentAway. */
    bool labelJustWentAway() const;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}

    /** The table, or null once it went away. */
    DataViewComponent *getOwner() const noexcept { return owner.getComponent(); }
    void *getSection() const noexcept { return section; }
    int getRow() const noexcept { return row; }
    int getColumn() const noexcept { return column; }
    uint32_t getOptionBits() const noexcept { return optionBits; }
    symbol *getSymbol() const noexcept { return sym; }
    bool hasBits(uint32_t bits) const noexcept { return (optionBits & bits) != 0; }

    /** The approximate millisecond counter's value as the editor-closed time (tests set it). */
    void setEditorClosedTime(int64_t t) noexcept { editorClosedTime = t; }

protected:
    juce::Component::SafePointer<DataViewComponent> owner;
    void *section = nullptr;
    int row = 0;
    int column = 0;
    void *rowRef = nullptr;
    uint32_t optionBits = 0;

private:
    symbol *sym = nullptr;
    std::unique_ptr<DataTableMouseListener> mouseListener;
    int64_t editorClosedTime = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataTableComponent)
};

#endif
