/*
** How the table component makes the controls it lays over cells without knowing their classes: a cell
** factory, an info-button factory and a click-screen factory, each filled once at start-up by the module
** that defines them, and the small interface (DataViewCell) through which the table drives a cell control.
** Invariants: until a cell factory is set every cell is painted as text (kind 0); until the info-button or
** click-screen factory is set neither is ever shown. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_CELLFACTORY_H
#define PLIX_UI_DATAVIEW_VIEW_CELLFACTORY_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <cstdint>
#include <memory>

class DataViewComponent;
class DataTableComponent;  // the cells' base, defined with the cells

/** What the table component asks of every control it places in a cell. The cells' base implements it. */
class DataViewCell {
public:
    virtual ~DataViewCell() = default;
    /** True while the cell's text editor is open. */
    virtual bool isEditing() = 0;
    /** The row reference (the owner's row value) the cell shows. */
    virtual void *getRowRef() = 0;
    virtual void setRowRef(void *rowRef) = 0;
    /** Tells the cell where it is; the cell then reads its value again. */
    virtual void setSectionRowAndColumn(void *section, int row, int columnId) = 0;
    /** Called after placing: the cell reads whatever else it needs. */
    virtual void initialize() = 0;
    /** Starts editing (opens the text editor where the cell has one). */
    virtual void edit() = 0;
    /** Return pressed on the cell's selected row: true when the cell used the key. */
    virtual bool returnKeyPressed() = 0;
    /** The table goes away (closing) or is hidden: a popup the cell holds open must close. */
    virtual void ownerClosing(bool closing) = 0;
};

/** Makes the control of one cell: kind 1 check box, 2 label, 3 slider, 4 colour, 5 menu; the option bits and
    the symbol the client gave. Null for a kind it does not make. The table owns what it gets; the control
    must also derive from DataViewCell to be refreshed. */
using CellFactoryFn = std::unique_ptr<juce::Component> (*)(DataViewComponent &owner, int kind, uint32_t options,
                                                           symbol *s);
void setCellFactory(CellFactoryFn fn);
/** Null until set. */
CellFactoryFn cellFactory();

/** Makes the info button of a cell: given its screen bounds, fill and letter colours and the cell it belongs
    to; the factory starts whatever timer shows it. The table owns it. */
using InfoButtonFactoryFn = std::unique_ptr<juce::Component> (*)(DataViewComponent &owner,
                                                                 juce::Rectangle<int> screenBounds,
                                                                 juce::Colour fill, juce::Colour letter,
                                                                 void *section, int row, int columnId);
void setInfoButtonFactory(InfoButtonFactoryFn fn);
InfoButtonFactoryFn infoButtonFactory();

/** Makes the click screen that sends "clickinscreen" to target when clicked. The table owns it, sizes it and
    adds it as its top-most child. */
using ClickScreenFactoryFn = std::unique_ptr<juce::Component> (*)(DataViewComponent &owner, object *target);
void setClickScreenFactory(ClickScreenFactoryFn fn);
ClickScreenFactoryFn clickScreenFactory();

#endif
