/*
** The table component of a data view: structure, notices, columns, sizing, fonts, painting, the cell access
** calls and the cell controls. Every answer comes from the data view again; nothing the client gives is kept.
** Invariants: no list box before patchervis and none after patcherinvis (the model may be freed once it
** has let the component go, so an unbound component never asks it anything); the notice symbols are
** interned once. Clicks, keys, hover and drag are in DataViewInput.cpp.
*/
#include "ui/dataview/view/DataViewComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/fonts/jfont.h"
#include "graphics/surface/jsurface.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/view/DataViewNotices.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <cassert>
#include <cmath>

namespace {
// Size of the stack buffers that hold one cell's text. getSectionCellText writes a zero into the
// last byte, so painting and measuring work on at most 2047 bytes of text.
constexpr int kTextBufferSize = 2048;
// Capacity the two single-value getters announce to the client. They use just the first atom, but
// a client that answers with a short list still has room to write it.
constexpr long kValueAtoms = 16;

// Rounds to the nearest integer where a plain cast would cut off: a height of 18.6 becomes 19 here
// and 18 with (int). Painting uses both forms, so the two are not interchangeable.
int roundi(double v) { return juce::roundToInt(v); }
}  // namespace

//==============================================================================
DataViewComponent::DataViewComponent(t_jdataview *dv)
    : DragRecipient(nullptr), dataView(dv)
{
    assert(dataView != nullptr);
    // The DragRecipient base was constructed with null and learns its component here in the body,
    // where all the bases exist.
    setRecipientComponent(this);
    fontName = systemfontsym();
    // Builds a usable font before any view is bound: column measuring works without a list box and
    // needs one.
    rebuildFont();
}

DataViewComponent::~DataViewComponent()
{
    // Runs first, while the members are still alive: it unhooks the canvas and header listeners
    // and closes an open popup. On a component that was never bound, or was already let go, each
    // of its steps finds nothing to do.
    patcherinvis(patcherView);
    clickScreen.reset();
    infoButton.reset();
    listBox.reset();
}

// Finds the control lying over a cell, or null if there is no list box, no component there, or a
// component that is not a DataViewCell. The list box keeps ownership. Mind the order of arguments:
// the list box's cell lookups take the column before the row, the methods of this class the row
// before the column.
juce::Component *DataViewComponent::cellControl(void *section, int row, int columnId)
{
    juce::Component *c = listBox ? listBox->getSectionCellComponent(section, columnId, row) : nullptr;
    return dynamic_cast<DataViewCell *>(c) != nullptr ? c : nullptr;
}

symbol *DataViewComponent::colname(int columnId) { return jdataview_id2colname(dataView, columnId); }

// Turns a position within a section into the client's row value. After a sort or an insertion the
// same position can mean another row, so callers ask again each time and do not hold on to the
// position.
void *DataViewComponent::rowref(void *section, int row)
{
    return jdataview_id2row(dataView, static_cast<t_jdataview_section *>(section), row);
}

// The colour starts as opaque white, which is what shows if the model leaves it alone. A null
// rowRef asks for the plain band colour of that parity, as needed for the empty area below the
// rows.
juce::Colour DataViewComponent::rowColour(void *rowRef, long parity)
{
    t_jrgba c = {1.0, 1.0, 1.0, 1.0};
    jdataview_getrowcolor(dataView, rowRef, parity, &c);
    return juce_color_from_jrgba(c);
}

//==============================================================================
// Binding

void DataViewComponent::patchervis(object *view)
{
    JUCE_ASSERT_MESSAGE_THREAD
    assert(listBox == nullptr);
    // Stored before anything else because the zoom lookup and the client's painting both go
    // through the view.
    patcherView = view;
    // Each binding starts from the system font; a fontnamechanged notice replaces it with the
    // model's.
    fontName = systemfontsym();
    rebuildFont();

    // Has to exist before the sizing further down: resized and componentMovedOrResized do nothing
    // without a list box.
    listBox = std::make_unique<HierarchicalTableListBox>(juce::String(), this);
    addAndMakeVisible(*listBox);
    listBox->setFocusContainerType(juce::Component::FocusContainerType::focusContainer);
    listBox->setMouseClickGrabsKeyboardFocus(false);
    selectionIsCircular = false;
    topIsSelectable = false;

    listBox->setRowHeight(roundi(rowHeight));
    auto &header = listBox->getHeader();
    // Keeps the header's width and takes just the height from the model.
    header.setSize(header.getWidth(), roundi(jdataview_getcolumnheaderheight(dataView)));
    // Both registrations on the header are undone in patcherinvis. The clue listener is added with
    // true so that it also hears the mouse over the header's child components.
    header.addListener(this);
    header.addMouseListener(&headerClue, true);

    // With the right-hand column stretched, the columns fill the available width, so the
    // horizontal scroll bar is switched off. Otherwise both bars may appear.
    const bool stretch = jdataview_getautosizerightcolumn(dataView) != 0;
    if (auto *vp = listBox->getViewport())
        vp->setScrollBarsShown(true, !stretch, false, false);
    header.setStretchToFitActive(stretch);
    listBox->setOutlineThickness((int)jdataview_getborderthickness(dataView));
    // The list box lies on top of this component. A transparent background lets the bands drawn by
    // paintBackground show below the last row.
    listBox->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);

    // The view writes its canvas component through this pointer. It stays null if there is no view
    // or the view does not answer the message, and the sizing then runs with a container of 0 by
    // 0.
    juce::Component *c = nullptr;
    if (view && zgetfn(view, csym_patchercomponent))
        object_method(view, csym_patchercomponent, &c);
    canvas = c;
    if (c) {
        // From here on a resize of the canvas arrives in componentMovedOrResized, which fits this
        // component again.
        c->addComponentListener(this);
        fitToContainer(c->getWidth(), c->getHeight());
    } else {
        fitToContainer(0, 0);
    }
    context = jdataview_getcontext(dataView);
    // Called explicitly because JUCE calls resized only when the size really changes. If the model
    // kept the size in fitToContainer, the new list box would otherwise have no bounds.
    resized();
}

void DataViewComponent::patcherinvis(object *view)
{
    // May be called again, or without an earlier patchervis, as the destructor does; each step
    // tests for what it takes down.
    JUCE_ASSERT_MESSAGE_THREAD
    if (canvas)
        canvas->removeComponentListener(this);
    canvas = nullptr;
    if (listBox) {
        // The listeners go while the header still exists. Once removed, no header change during
        // the teardown can reach tableColumnsChanged, which writes to the model.
        listBox->getHeader().removeListener(this);
        listBox->getHeader().removeMouseListener(&headerClue);
    }
    // Must come before the list box is destroyed, because the cell holding the popup belongs to it
    // and has to close the popup itself.
    obscuring(view, true);
    // Once let go the model may be freed at any time: the list box and its cells go now, so nothing that
    // paints or reacts from here on reaches the model.
    infoButton.reset();
    clickScreen.reset();
    listBox.reset();
}

void DataViewComponent::attach(object *view) { patchervis(view); }
void DataViewComponent::detach(object *view) { patcherinvis(view); }

void DataViewComponent::obscuring(object *, bool closing)
{
    // The stored cell is cleared before ownerClosing is called, so a call that comes back here
    // during the closing finds no popup. A cell that is already gone yields null, and the cast
    // then skips the call.
    juce::Component *cell = colourPopupCell.getComponent();
    colourPopupCell = nullptr;
    if (auto *c = dynamic_cast<DataViewCell *>(cell))
        c->ownerClosing(closing);
}

void DataViewComponent::fitToContainer(int canvasWidth, int canvasHeight)
{
    // Width and height go in as the present size and come back as the model wants them. A zero
    // answer means no change, so the component keeps its size. The box stays null when this
    // component does not sit inside a BoxComponent.
    double w = getWidth(), h = getHeight();
    object *box = nullptr;
    if (auto *bc = findParentComponentOfClass<BoxComponent>())
        box = (object *)bc->getBox();
    if (jdataview_containersize(dataView, box, &w, &h, canvasWidth, canvasHeight))
        setSize(roundi(w), roundi(h));
}

void DataViewComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized)
{
    // A mere move of the canvas changes nothing about the fit and is ignored.
    if (wasResized && listBox)
        fitToContainer(c.getWidth(), c.getHeight());
}

void DataViewComponent::resized()
{
    if (!listBox)
        return;
    // The inset is taken off all four sides: a component of 300 by 200 with an inset of 2 gives a
    // list box of 296 by 196 at (2, 2).
    const int inset = (int)jdataview_getinset(dataView);
    listBox->setBounds(getLocalBounds().reduced(inset));
}

//==============================================================================
// Fonts

void DataViewComponent::rebuildFont()
{
    // A missing name becomes an empty string, so the font maker is never handed null.
    const char *name = fontName && fontName->s_name ? fontName->s_name : "";
    juce::Font f = jfont_make_juce(name, false, false, fontSize);
    // fontSize is read either as the full height of the font or as its point size, which give
    // different pixel heights. The usecharheight notice clears the flag, and the choice takes
    // effect whenever the font is built next.
    font = useFontHeight ? f.withHeight(fontSize) : f.withPointHeight(fontSize);
}

void DataViewComponent::lookAndFeelChanged()
{
    // The list box is tested first, so an unbound component does not question the model. A model
    // with its own font is left as it is.
    if (listBox && jdataview_getusesystemfont(dataView)) {
        fontName = systemfontsym();
        rebuildFont();
    }
}

//==============================================================================
// Notices

void DataViewComponent::notify(struct _jdv_notifier *n)
{
    // Unpacks the notice into the three-argument form; a null notice is dropped.
    if (n)
        handleNotification(n->model, n->name, n->data);
}

// Applies one model notice to the table. The name is compared by pointer with the interned
// symbols, the matching branch does its own work and raises flags, and the shared tail updates,
// repaints and passes the notice on. The notices for one changed cell or column can return before
// that tail. Many branches test the list box, because a notice may arrive while no view is bound.
long DataViewComponent::handleNotification(t_jdataview *dv, symbol *s, void *data)
{
    JUCE_ASSERT_MESSAGE_THREAD
    assert(dv == nullptr || dv == dataView);
    const DataViewNoticeSymbols &k = dataViewNoticeSymbols();
    // The same pointer is viewed in two ways, and the notice name decides which one holds: a
    // column, a cell description, or for showrow the row value itself. Using the wrong view would
    // read foreign memory, so a new branch must pick the one its sender fills in.
    auto *column = static_cast<t_jcolumn *>(data);
    auto *cell = static_cast<t_celldesc *>(data);
    // content asks for updateContent at the end, which rereads rows and cell controls; paintAgain
    // asks for a full repaint. A branch sets just what its change needs.
    bool content = false, paintAgain = false;
    auto *header = listBox ? &listBox->getHeader() : nullptr;

    if (s == k.update) {
        // Can be repeated freely, since addColumn skips columns the header already has.
        initializeTable();
        content = true;
    } else if (s == k.insetchanged) {
        resized();
        content = true;
    } else if (s == k.numrowschanged) {
        content = paintAgain = true;
    } else if (s == k.columnadded) {
        addColumn(column);
        content = true;
    } else if (s == k.columnadded_hidden) {
        addColumn(column);
    } else if (s == k.columndeleted) {
        // The id is read from the column, so the column must still be alive when this notice is
        // sent.
        if (header && column)
            header->removeColumn(jcolumn_getid(column));
        content = true;
    } else if (s == k.columnnamechanged) {
        if (column)
            setColumnName(column, jcolumn_getlabel(column));
        content = true;
    } else if (s == k.rowheightchanged) {
        // The fractional height is kept for the background bands while the list box gets whole
        // pixels.
        rowHeight = (double)jdataview_getheight(dataView);
        if (listBox)
            listBox->setRowHeight(roundi(rowHeight));
        content = true;
    } else if (s == k.columnwidthchanged) {
        if (header && column)
            header->setColumnWidth(jcolumn_getid(column), (int)jcolumn_getwidth(column));
        content = true;
    } else if (s == k.columnminmaxchanged || s == k.draggablechanged || s == k.sortablechanged ||
               s == k.hideablechanged) {
        // The header has no setter for a column's limits or flags: the column is made again. A change of
        // flags keeps its place and width; new limits put it where a new column would go.
        if (header && column) {
            const int id = jcolumn_getid(column);
            // The index counts hidden columns too, to match the position addColumn expects. A
            // negative index means the header does not have the column, and then there is nothing
            // to rebuild.
            const int index = header->getIndexOfColumnId(id, false);
            if (index >= 0) {
                // Read before the removal, which discards the width the user may have dragged the
                // column to.
                const int width = header->getColumnWidth(id);
                header->removeColumn(id);
                if (s == k.columnminmaxchanged) {
                    // Works only after the removal: addColumn returns at once for an id that is
                    // still in the header.
                    addColumn(column);
                } else {
                    juce::String label = juce::String::fromUTF8(
                        jcolumn_getlabel(column) ? jcolumn_getlabel(column)->s_name : jcolumn_getname(column)->s_name);
                    header->addColumn(label, id, width, (int)jcolumn_getminwidth(column),
                                      (int)jcolumn_getmaxwidth(column), headerPropertyFlags(column), index);
                }
            }
        }
    } else if (s == k.visibilitychanged) {
        if (header && column)
            header->setColumnVisible(jcolumn_getid(column), jcolumn_getvisible(column) != 0);
        content = true;
    } else if (s == k.fontnamechanged) {
        fontName = jdataview_getfontname(dataView);
        rebuildFont();
        content = true;
    } else if (s == k.fontsizechanged) {
        fontSize = (float)jdataview_getfontsize(dataView);
        rebuildFont();
        content = true;
    } else if (s == k.canselectchanged) {
        if (listBox)
            listBox->setMultipleSelectionEnabled(jdataview_getcanselectmultiple(dataView) != 0);
    } else if (s == k.showrow) {
        t_jdataview_section *section = nullptr;
        // The data is a row value, so its section and position have to be looked up. A result of
        // -1 means the model does not show that row and nothing is scrolled.
        const t_atom_long pos = jdataview_row2id(dataView, data, &section);
        if (pos != -1 && listBox)
            listBox->scrollToEnsureSectionRowIsOnscreen(section, (int)pos);
    } else if (s == k.selectcell) {
        if (listBox && cell)
            listBox->selectRowInSection(cell->section, (int)cell->row, false, true);
    } else if (s == k.onecellchanged) {
        if (!listBox || !cell || !cellControl(cell->section, (int)cell->row, (int)cell->column))
            return 0;
        refreshCell(cell->section, (int)cell->row, (int)cell->column);
        // Repaints just the rectangle of this cell; the rest of the table is untouched.
        listBox->repaint(listBox->getSectionCellPosition(cell->section, (int)cell->column, (int)cell->row, true));
    } else if (s == k.columnchanged) {
        if (!listBox || !cell)
            return 0;
        juce::Rectangle<int> area;
        bool any = false;
        const int rows = listBox->getNumRows();
        for (int r = 0; r < rows; ++r) {
            if (!cellControl(cell->section, r, (int)cell->column))
                continue;
            refreshCell(cell->section, r, (int)cell->column);
            auto rect = listBox->getSectionCellPosition(cell->section, (int)cell->column, r, true);
            // Grows one rectangle around all refreshed cells. Cells 18 high at y 20 and y 60 give
            // a single area from 20 to 78, including whatever lies between them.
            area = any ? area.getUnion(rect) : rect;
            any = true;
        }
        if (!any)
            return 0;
        listBox->repaint(area);
    } else if (s == k.rowchanged) {
        if (listBox && cell) {
            // A row without a component is not being displayed and needs no work now; its cells
            // are read when the list box makes one.
            if (auto *rc = listBox->getSectionRowComponent(cell->section, (int)cell->row)) {
                refreshCustomComponentsForRowInSection(cell->section, (int)cell->row,
                                                       listBox->isRowSelectedInSection(cell->section, (int)cell->row));
                rc->repaint();
            }
        }
    } else if (s == k.cellschanged || s == k.rowcolorchanged) {
        content = paintAgain = true;
    } else if (s == k.sortcolumn) {
        // A direction of 1 sorts forwards, any other value backwards.
        if (column)
            sortColumn(jcolumn_getid(column), jcolumn_getsortdirection(column) == 1);
        content = true;
    } else if (s == k.resort) {
        resort();
        content = true;
    } else if (s == k.rowenabled) {
        if (cell)
            enableRowInSection(cell->section, (int)cell->row, cell->value != 0);
    } else if (s == k.cellenabled) {
        if (cell)
            setSectionCellEnabled(cell->section, (int)cell->row, (int)cell->column, cell->value != 0);
        content = paintAgain = true;
    } else if (s == k.editcell) {
        if (cell && listBox) {
            // The row is selected before its editor opens, so the selection and the edited cell
            // agree.
            listBox->selectRowInSection(cell->section, (int)cell->row, false, true);
            editSectionCell(cell->section, (int)cell->row, (int)cell->column);
        }
    } else if (s == k.keyfocuschanged) {
        const bool focusable = jdataview_getkeyfocusable(dataView) != 0;
        if (listBox)
            listBox->setWantsKeyboardFocus(focusable);
        // The flag is the inverse of the focus setting and is kept even without a list box.
        ignoreKeys = !focusable;
    } else if (s == k.borderchanged) {
        if (listBox) {
            listBox->setOutlineThickness((int)jdataview_getborderthickness(dataView));
            t_jrgba c;
            // The colour is filled in only when the model answers nonzero; otherwise it is unset
            // and the list box keeps the outline it has.
            if (jdataview_getbordercolor(dataView, &c))
                listBox->setColour(juce::ListBox::outlineColourId, juce_color_from_jrgba(c));
        }
    } else if (s == k.wantfree) {
        // From now on notifyEndChange stays quiet, so a control that finishes late does not call
        // into a model on its way out.
        goingAway = true;
    } else if (s == k.showallcolumns) {
        showInvisibleColumns();
    } else if (s == k.usecharheight) {
        useFontHeight = false;
    } else if (s == k.columnheaderheightchanged) {
        if (header) {
            header->setSize(header->getWidth(), roundi(jdataview_getcolumnheaderheight(dataView)));
            resized();
            // The list box's own bounds have not changed, so setting them again triggers no
            // layout. This explicit call makes it place its rows below the new header height.
            listBox->resized();
        }
        content = true;
    } else {
        // An unknown name is reported and still forwarded below, so other listeners can act on it.
        post("DataViewComponent::handleNotification: unknown notification [%s]", s && s->s_name ? s->s_name : "");
    }

    // The update comes before the repaint, so that the row count and the cell controls match the
    // model by the time anything is drawn.
    if (listBox && content)
        listBox->updateContent();
    if (listBox && paintAgain)
        listBox->repaint();
    // Passed on last, when the table already shows the change. A null dv stands for this
    // component's own model.
    object_notify(dv ? dv : dataView, s, data);
    return 0;
}

//==============================================================================
// Columns

int DataViewComponent::headerPropertyFlags(t_jcolumn *c)
{
    using H = juce::TableHeaderComponent;
    int f = 0;
    if (jcolumn_getvisible(c))
        f |= H::visible;
    // Equal limits make a column of fixed width: a minimum and maximum of 80 leave the resizable
    // flag off.
    if (jcolumn_getmaxwidth(c) > jcolumn_getminwidth(c))
        f |= H::resizable;
    if (jcolumn_getdraggable(c))
        f |= H::draggable;
    // The header's column menu is where the user shows and hides columns, so a hideable column is
    // listed there and others are not.
    if (jcolumn_gethideable(c))
        f |= H::appearsOnColumnMenu;
    if (jcolumn_getsortable(c)) {
        // An initial sort is honoured only for a sortable column.
        f |= H::sortable;
        if (jcolumn_getinitiallysorted(c))
            f |= H::sortedForwards;
    }
    return f;
}

// Adds a model column to the header, unless there is no list box or the header already has the id.
// That second test is what lets the update notice run over all columns again without making
// doubles.
void DataViewComponent::addColumn(t_jcolumn *column)
{
    if (!listBox || !column)
        return;
    auto &header = listBox->getHeader();
    const int id = jcolumn_getid(column);
    if (header.getIndexOfColumnId(id, false) >= 0)
        return;
    // An index of -1 appends at the end. The same value comes back if the column to insert before
    // is not in the header, so an unknown neighbour also means the end.
    int index = -1;
    if (symbol *before = jcolumn_getinsertbefore(column))
        if (t_jcolumn *b = jdataview_getnamedcolumn(dataView, before))
            index = header.getIndexOfColumnId(jcolumn_getid(b), false);
    symbol *label = jcolumn_getlabel(column) ? jcolumn_getlabel(column) : jcolumn_getname(column);
    const int minWidth = (int)jcolumn_getminwidth(column);
    // The maximum is raised to at least the minimum: limits of 80 and 50 become 80 and 80.
    // headerPropertyFlags reads the model's raw limits and treats such a column as not resizable,
    // which fits.
    const int maxWidth = juce::jmax(minWidth, (int)jcolumn_getmaxwidth(column));
    // JUCE requires a column width above zero, hence the floor of 1. A column without a label
    // shows its name.
    header.addColumn(juce::String::fromUTF8(label ? label->s_name : ""), id,
                     juce::jmax(1, (int)jcolumn_getwidth(column)), minWidth, maxWidth, headerPropertyFlags(column),
                     index);
}

void DataViewComponent::initializeTable()
{
    // Columns are added in model order. An insert-before neighbour that comes later in this order
    // is not in the header yet, so the column is simply appended.
    const t_atom_long n = jdataview_getnumcolumns(dataView);
    for (t_atom_long i = 0; i < n; ++i)
        addColumn(jdataview_getnthcolumn(dataView, i));
}

void DataViewComponent::setColumnName(t_jcolumn *column, symbol *name)
{
    if (listBox && column && name)
        listBox->getHeader().setColumnName(jcolumn_getid(column), juce::String::fromUTF8(name->s_name));
}

void DataViewComponent::showInvisibleColumns()
{
    const t_atom_long n = jdataview_getnumcolumns(dataView);
    for (t_atom_long i = 0; i < n; ++i) {
        t_jcolumn *c = jdataview_getnthcolumn(dataView, i);
        if (!c || jcolumn_getvisible(c))
            continue;
        // The model is changed first, also when no list box exists. When the header then reports
        // the change, updateColumnVisibility finds both sides in agreement.
        jcolumn_setvisible(c, 1);
        if (listBox)
            listBox->getHeader().setColumnVisible(jcolumn_getid(c), true);
    }
}

void DataViewComponent::updateColumnVisibility()
{
    if (!listBox)
        return;
    // Copies visibility from the header to the model, the opposite way to the visibilitychanged
    // notice. This is how a column the user hides in the header's menu becomes hidden in the
    // model. Ids the model does not know are skipped.
    auto &header = listBox->getHeader();
    for (int i = 0; i < header.getNumColumns(false); ++i) {
        const int id = header.getColumnIdOfIndex(i, false);
        if (t_jcolumn *c = jdataview_id2column(dataView, id))
            jcolumn_setvisible(c, header.isColumnVisible(id) ? 1 : 0);
    }
}

// The header reports here after columns are added, removed, moved, shown or hidden; visibility is
// the part written back.
void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *) { updateColumnVisibility(); }
void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *) {}
void DataViewComponent::tableSortOrderChanged(juce::TableHeaderComponent *) {}

void DataViewComponent::appendColumnInfo(struct _dictionary *d)
{
    if (!listBox || !d)
        return;
    auto &header = listBox->getHeader();
    // Writes one entry per column under its name, in the header's present order and including
    // hidden columns. A visible column 120 wide is stored as 120 and a hidden one as 0, so a
    // reader can take 0 as hidden but does not learn the width it had.
    for (int i = 0; i < header.getNumColumns(false); ++i) {
        const int id = header.getColumnIdOfIndex(i, false);
        symbol *name = colname(id);
        if (!name)
            continue;
        dictionary_appendlong(d, name, header.isColumnVisible(id) ? header.getColumnWidth(id) : 0);
    }
}

void DataViewComponent::sortColumn(int columnId, bool forwards)
{
    if (!listBox)
        return;
    auto &header = listBox->getHeader();
    // The old state is read before it is overwritten. JUCE ignores setSortColumnId when column and
    // direction stay the same, so in that case the sort is triggered by hand; without it resort
    // would have no effect.
    const bool wasForwards = header.isSortedForwards();
    const int wasColumn = header.getSortColumnId();
    header.setSortColumnId(columnId, forwards);
    if (wasColumn == columnId && wasForwards == forwards)
        header.reSortTable();
}

void DataViewComponent::resort()
{
    // Passes the header's current column and direction back in, which always takes the forced
    // branch of sortColumn.
    if (listBox)
        sortColumn(listBox->getHeader().getSortColumnId(), listBox->getHeader().isSortedForwards());
}

int DataViewComponent::getColumnIdOfIndex(int index, bool onlyVisible)
{
    // An answer of 0 means there is no such column; the painting loop uses it to find the end.
    return listBox ? listBox->getHeader().getColumnIdOfIndex(index, onlyVisible) : 0;
}

// The index n counts hidden columns as well.
t_atom_long DataViewComponent::getcolumnidat(t_atom_long n) { return getColumnIdOfIndex((int)n, false); }

int DataViewComponent::getColumnAutoSizeWidthForSection(void *s, int columnId)
{
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    double width;
    // An autosized column is as wide as its widest text, at least 32, plus a margin of 8. If all
    // cells are empty that gives 40, and at a zoom of 1.5 the result is 60. Other columns use
    // their declared width, or 100 if it is 0 or the column is unknown.
    if (column && jcolumn_getautosize(column)) {
        float w = 32.0f;
        char text[kTextBufferSize];
        // Asks the client for the text of all rows in the section, displayed or not, so the cost
        // grows with the number of rows.
        for (int r = getNumRowsForSection(s) - 1; r >= 0; --r) {
            // A failed call may leave something in the buffer; clearing it keeps that out of the
            // measurement.
            if (getSectionCellText(s, r, columnId, text, sizeof text) != 0)
                text[0] = 0;
            if (text[0])
                w = juce::jmax(w, font.getStringWidthFloat(juce::String::fromUTF8(text)));
        }
        width = w + 8.0;
    } else {
        const long w = column ? jcolumn_getwidth(column) : 0;
        width = w != 0 ? (double)w : 100.0;
    }
    if (ZoomController *z = getZoomController())
        return roundi(width * z->getZoomFactor());
    return (int)width;
}

//==============================================================================
// Queries of the model

void **DataViewComponent::getSelection()
{
    if (!listBox)
        return nullptr;
    juce::SparseSet<int> rows;
    void *section = nullptr;
    // The list box reports the selected rows together with one section, and all positions are
    // resolved against that section.
    listBox->getSelectedRowsAndSection(rows, &section);
    const int n = rows.size();
    if (n == 0)
        return nullptr;
    // One slot more than there are rows, for the null that ends the list: three selected rows take
    // four pointers. The component keeps no reference to the block, so the caller must free it
    // with sysmem_freeptr.
    auto **out = (void **)sysmem_newptr((t_ptr_size)(n + 1) * sizeof(void *));
    if (!out)
        return nullptr;
    for (int j = 0; j < n; ++j)
        out[j] = rowref(section, rows[j]);
    out[n] = nullptr;
    return out;
}

void **DataViewComponent::getRowsForSection(void *section, t_atom_long &count)
{
    // A negative row count is treated as 0. Unlike getSelection, an empty section yields a block
    // holding just the closing null with a count of 0; null is returned only when the allocation
    // fails. The caller frees the block.
    const int n = juce::jmax(0, getNumRowsForSection(section));
    auto **out = (void **)sysmem_newptr((t_ptr_size)(n + 1) * sizeof(void *));
    count = 0;
    if (!out)
        return nullptr;
    for (int j = 0; j < n; ++j)
        out[j] = rowref(section, j);
    out[n] = nullptr;
    count = n;
    return out;
}

void **DataViewComponent::getsectionrows(struct _jdataview_section *section, t_atom_long *count)
{
    // A local count is used because the caller may pass null when the closing null is enough to
    // find the end.
    t_atom_long n = 0;
    void **rows = getRowsForSection(section, n);
    if (count)
        *count = n;
    return rows;
}

int DataViewComponent::selectedRowCount() { return listBox ? listBox->getNumSelectedRows() : 0; }

void DataViewComponent::deselect()
{
    if (listBox)
        listBox->deselectAllRows();
}

int DataViewComponent::getSortColumn() { return listBox ? listBox->getHeader().getSortColumnId() : 0; }

juce::ScrollBar *DataViewComponent::getHorizScrollBar()
{
    return listBox ? &listBox->getHorizontalScrollBar() : nullptr;
}

juce::ScrollBar *DataViewComponent::getVertScrollBar() { return listBox ? &listBox->getVerticalScrollBar() : nullptr; }

void DataViewComponent::selectrow(struct _jdataview_section *section, t_atom_long position, bool deselectothers)
{
    if (listBox)
        listBox->selectRowInSection(section, (int)position, false, deselectothers);
}

void DataViewComponent::scrollrowintoview(struct _jdataview_section *section, t_atom_long position)
{
    if (listBox)
        listBox->scrollToEnsureSectionRowIsOnscreen(section, (int)position);
}

void DataViewComponent::scrollcolumnintoview(t_atom_long columnId)
{
    if (listBox)
        listBox->scrollToEnsureColumnIsOnscreen((int)columnId);
}

void DataViewComponent::scrolltosection(struct _jdataview_section *section)
{
    if (listBox)
        listBox->scrollToSectionHeader(section);
}

long DataViewComponent::getscrollvalues(long horizontal, double *rangestart, double *rangeend, double *position,
                                        double *visiblesize)
{
    // Returns -1 without touching the outputs when no list box exists. Each output may be null if
    // the caller does not want it. Position and visible size describe the range now on screen,
    // within the two limits.
    juce::ScrollBar *bar = horizontal ? getHorizScrollBar() : getVertScrollBar();
    if (!bar)
        return -1;
    if (rangestart)
        *rangestart = bar->getMinimumRangeLimit();
    if (rangeend)
        *rangeend = bar->getMaximumRangeLimit();
    if (position)
        *position = bar->getCurrentRangeStart();
    if (visiblesize)
        *visiblesize = bar->getCurrentRangeSize();
    return 0;
}

void DataViewComponent::setscrollvalues(long horizontal, double start, double size)
{
    // The scroll bar keeps the requested range within its limits, so a start beyond the end is
    // moved back.
    if (juce::ScrollBar *bar = horizontal ? getHorizScrollBar() : getVertScrollBar())
        bar->setCurrentRange(start, size);
}

void DataViewComponent::setscrollbarsvisible(long horizontal, long vertical)
{
    // JUCE takes the vertical flag first, the reverse of this method's parameters. The call
    // replaces the choice patchervis made from the stretch setting.
    if (listBox)
        if (auto *vp = listBox->getViewport())
            vp->setScrollBarsShown(vertical != 0, horizontal != 0);
}

//==============================================================================
// Painting

void DataViewComponent::paint(juce::Graphics &g)
{
    // The column header paints after this component: it takes the model's header colours now, so a colour
    // a theme linked to the model reaches it without a notice of its own.
    applyHeaderColours();
    // The position is passed but not used: the drawing origin is already this component's own
    // corner.
    paintBackground(g, getX(), getY(), getWidth(), getHeight());
}

void DataViewComponent::applyHeaderColours()
{
    if (!listBox)
        return;
    // Reads both colours straight from the model's fields and compares before writing. This runs
    // on every paint, and setting a colour notifies the header, so an unchanged colour must not be
    // set again.
    auto &header = listBox->getHeader();
    const struct {
        int id;
        t_jrgba c;
    } colours[] = {{juce::TableHeaderComponent::textColourId, dataView->headertextcolor},
                   {juce::TableHeaderComponent::backgroundColourId, dataView->headerbgcolor}};
    for (const auto &k : colours) {
        // A model colour never set (fully transparent) leaves the look-and-feel's own.
        if (k.c.alpha <= 0.0) {
            // Removing the override lets a colour go back to the look-and-feel's after the model's
            // was made fully transparent.
            if (header.isColourSpecified(k.id))
                header.removeColour(k.id);
            continue;
        }
        const juce::Colour c = juce_color_from_jrgba(k.c);
        if (!header.isColourSpecified(k.id) || header.findColour(k.id) != c)
            header.setColour(k.id, c);
    }
}

void DataViewComponent::paintBackground(juce::Graphics &g, int, int, int w, int h)
{
    if (!listBox)
        return;
    // Continues the row pattern below the last row down to the bottom edge. With 10 rows of 18 and
    // a header of 20 the first band starts at 200, the next at 218, and so on.
    const int n = listBox->getNumRows();
    const int step = roundi(rowHeight);
    // Bands are filled at the cut-off height but placed at the rounded step. At 18.0 both are 18;
    // at 18.6 the step is 19 and the band 18, which leaves one pixel between bands.
    const int band = (int)rowHeight;
    int y = (int)(roundi(n * rowHeight) + jdataview_getcolumnheaderheight(dataView));
    juce::Graphics::ScopedSaveState keep(g);
    g.reduceClipRegion(0, 0, w, h);
    // A row height below half a pixel rounds to 0, and the loops below would then never advance.
    if (step <= 0)
        return;
    if (jdataview_getusegradient(dataView)) {
        g.setGradientFill(juce::ColourGradient(rowColour(nullptr, 0), 0.0f, 0.0f, rowColour(nullptr, 1), 0.0f,
                                               (float)rowHeight, false));
        for (; y <= h; y += step)
            g.fillRect(0, y, w, band);
    } else {
        // Starting at the row count keeps the alternation going: 10 rows end with row 9, which is
        // odd, so the first empty band is even.
        for (long parity = n; y <= h; y += step, ++parity) {
            g.setColour(rowColour(nullptr, parity & 1));
            g.fillRect(0, y, w, band);
        }
    }
}

void DataViewComponent::paintSectionRowBackground(juce::Graphics &g, void *s, int row, int width, int height,
                                                  bool selected)
{
    void *ref = rowref(s, row);
    // Lines kept free above and below the fill, 1 each unless the model says otherwise. A row 18
    // high is then filled from y 1 over 16 pixels. The height is held at 0 or more, so large
    // insets cannot turn it negative.
    long top = 1, bottom = 1;
    jdataview_getrowinset(dataView, &top, &bottom);
    const juce::Rectangle<int> band(0, (int)top, width, juce::jmax(0, height - (int)top - (int)bottom));
    const bool gradient = jdataview_getusegradient(dataView) != 0;

    // A model with its own selection colouring is not given the standard highlight; its selected
    // rows go through the ordinary colouring below, where the model supplies the colours.
    if (selected && !jdataview_getcustomselectcolor(dataView)) {
        t_jrgba sc;
        jdataview_getselectcolor(dataView, &sc);
        juce::Colour c = juce_color_from_jrgba(sc);
        // Half strength shows that the selection is there but the keyboard is elsewhere. Focus in
        // a child, such as an open cell editor, counts as focus here.
        if (!hasKeyboardFocus(true))
            c = c.withMultipliedAlpha(0.5f);
        if (gradient)
            g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0.0f, 0.0f, c, 0.0f, (float)height, false));
        else
            g.setColour(c);
        g.fillRect(band);
        return;
    }

    // Draws the separating lines in the space the inset leaves free. Each is one pixel high at the
    // outer edge of the row, however large the inset, and is left out when that inset is 0.
    auto whiteLines = [&](int x0, int w) {
        g.setColour(juce::Colours::white);
        if (top != 0)
            g.fillRect(x0, 0, w, 1);
        if (bottom != 0)
            g.fillRect(x0, height - 1, w, 1);
    };

    if (jdataview_colorbycell(dataView)) {
        auto &header = listBox->getHeader();
        int right = 0;
        // Walks the visible columns from left to right; the id 0 returned past the last one ends
        // the loop.
        for (int i = 0;; ++i) {
            const int id = header.getColumnIdOfIndex(i, true);
            if (id == 0)
                break;
            const juce::Rectangle<int> col = header.getColumnPosition(i);
            // White unless the client sets a colour for this cell.
            t_jrgba cc = {1.0, 1.0, 1.0, 1.0};
            jdataview_getcellcolor(dataView, colname(id), ref, row & 1, &cc);
            g.setColour(juce_color_from_jrgba(cc));
            g.fillRect(band.withX(col.getX()).withWidth(col.getWidth()));
            whiteLines(col.getX(), col.getWidth());
            right = col.getRight();
        }
        // Fills what the columns do not cover. With the last column ending at 250 in a component
        // 300 wide, the remaining 50 pixels get the row's own colour.
        if (right < getWidth()) {
            g.setColour(rowColour(ref, row & 1));
            g.fillRect(band.withX(right).withWidth(getWidth() - right));
            whiteLines(right, getWidth() - right);
        }
        return;
    }
    if (gradient)
        g.setGradientFill(juce::ColourGradient(rowColour(nullptr, 0), 0.0f, 0.0f, rowColour(nullptr, 1), 0.0f,
                                               (float)height, false));
    else
        g.setColour(rowColour(ref, row & 1));
    g.fillRect(band);
    whiteLines(0, width);
}

void DataViewComponent::paintSectionCell(juce::Graphics &g, void *s, int row, int columnId, int width, int height,
                                         bool selected)
{
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    // A column with a paint message hands its cell to the client and no text is drawn here. The
    // grid and separator lines below are still added on top of either kind of cell.
    if (symbol *msg = column ? jcolumn_getcustompaint(column) : nullptr) {
        customPaint(msg, g, s, row, columnId, width, height, selected);
    } else {
        char text[kTextBufferSize];
        // A nonzero result means the client has no text for this cell, and the colour, style and
        // indent calls are then skipped as well.
        if (getSectionCellText(s, row, columnId, text, sizeof text) == 0) {
            const juce::Colour colour = getSectionCellTextColour(s, row, columnId);
            const long style = getSectionCellTextStyle(s, row, columnId);
            // The indent moves the text to the right and shortens its space by the same amount: 20
            // in a cell of 100 leaves 80, so the right edge stays put.
            const double indent = getSectionCellIndent(s, row, columnId);
            // Room is left solely in the cell the info button belongs to. deleteInfoButton resets
            // the stored cell, which gives the text its full width back.
            const bool leaveRoom = infoButton && infoSection == s && infoRow == row && infoColumn == columnId;
            drawTextInCell(g, colour, text, indent, width - indent, height, style, leaveRoom);
        }
    }
    if (jdataview_getdrawgrid(dataView)) {
        g.setColour(juce::Colours::white.withAlpha(0.2f));
        g.fillRect(width - 1, 0, 1, height);
    }
    if (jdataview_getpaintcellseparator(dataView)) {
        g.setColour(juce::Colours::black.withAlpha(0.2f));
        g.fillRect(0, height - 1, width, 1);
    }
}

int DataViewComponent::drawTextInCell(juce::Graphics &g, juce::Colour colour, const char *text, double x,
                                      double width, double height, long style, bool leaveRoom)
{
    juce::Font f = style != 0 ? font.withStyle((int)style) : font;
    // The info button takes half the cell height plus 7: at a height of 18 that is 16, so 80
    // pixels of width become 64. The left margin of 4 then leaves 60 for the text, which is
    // shortened with an ellipsis if it does not fit.
    const double w = leaveRoom ? width - (0.5 * height + 7.0) : width;
    const juce::String t = juce::String::fromUTF8(text ? text : "");
    g.setColour(colour);
    g.setFont(f);
    g.drawText(t, roundi(x) + 4, 0, roundi(w - 4.0), roundi(height), juce::Justification::centredLeft, true);
    // The width of the whole text is returned, even when the drawn text was shortened.
    return (int)f.getStringWidthFloat(t);
}

ZoomController *DataViewComponent::getZoomController()
{
    // Null means no zoom is known, and callers then work at a scale of 1. That covers a missing
    // view, a view that does not answer the message, and a component that is not zoomable.
    if (!patcherView || !zgetfn(patcherView, csym_getcomponent))
        return nullptr;
    juce::Component *c = nullptr;
    object_method(patcherView, csym_getcomponent, &c);
    if (auto *z = dynamic_cast<ZoomableComponent *>(c))
        return &z->getZoomController();
    return nullptr;
}

void DataViewComponent::customPaint(symbol *message, juce::Graphics &g, void *s, int row, int columnId, int width,
                                    int height, bool selected)
{
    // The zoom's scale alone: its transform also carries the canvas's offset in the world, which would put the
    // client's drawing far outside the cell.
    ZoomController *z = getZoomController();
    const juce::AffineTransform transform =
        z ? juce::AffineTransform::scale((float)z->getZoomFactor()) : juce::AffineTransform();
    t_jgraphics *jg = jgraphics_create_internal(&g, transform, width, height);
    // The context is lent to the view for the length of the client's call. It must be taken back
    // from the view before it is destroyed, or the view would be left holding a dead pointer.
    patcherview_set_jgraphics(patcherView, jg);
    jdataview_clientpaintcell(dataView, message, patcherView, colname(columnId), rowref(s, row), width, height,
                              selected ? 1 : 0, row);
    patcherview_set_jgraphics(patcherView, nullptr);
    jgraphics_destroy(jg);
}

void DataViewComponent::paintOverChildren(juce::Graphics &g)
{
    if (!listBox || !jdataview_getpaintoverchildren(dataView))
        return;
    // Same lending as in customPaint, but over the whole component and without scaling. JUCE calls
    // this after the children have painted, so the client draws on top of rows and controls.
    t_jgraphics *jg = jgraphics_create_internal(&g, juce::AffineTransform(), getWidth(), getHeight());
    patcherview_set_jgraphics(patcherView, jg);
    jdataview_paintoverchildren(dataView, patcherView);
    patcherview_set_jgraphics(patcherView, nullptr);
    jgraphics_destroy(jg);
}

bool DataViewComponent::shouldDrawBottomLine(void *, int, int) { return jdataview_getpaintcellseparator(dataView) != 0; }

//==============================================================================
// Sections, as the list box asks for them

int DataViewComponent::getNumSections() { return (int)jdataview_numsections(dataView); }
void *DataViewComponent::getSectionAtIndex(int index) { return jdataview_getnthsection(dataView, index); }

int DataViewComponent::getNumRowsForSection(void *s)
{
    // The list box handles sections as plain pointers. They come from getSectionAtIndex, which is
    // why they can be cast back here.
    return (int)jdataview_section_getnumrows(dataView, static_cast<t_jdataview_section *>(s));
}

juce::Image DataViewComponent::getSectionHeaderIcon(void *s)
{
    // Returning the image by value shares its pixels and does not copy them. A section without an
    // icon gives an invalid image.
    if (t_jsurface *icon = jdataview_section_geticon(dataView, static_cast<t_jdataview_section *>(s)))
        if (juce::Image *image = jgraphics_image_from_surface(icon))
            return *image;
    return {};
}

bool DataViewComponent::isSectionOpen(void *s)
{
    // The open state is held by the model, and sectionSetOpen writes it there.
    return jdataview_section_isopen(dataView, static_cast<t_jdataview_section *>(s)) != 0;
}

void DataViewComponent::sectionSetOpen(void *s, bool open)
{
    jdataview_section_setopen(dataView, static_cast<t_jdataview_section *>(s), open ? 1 : 0);
}

bool DataViewComponent::sectionShowsAll(void *) { return true; }
int DataViewComponent::getSectionDefaultShowingItemCount(void *) { return 0; }

bool DataViewComponent::isSectionHeaderVisible(void *s)
{
    return jdataview_section_headervisible(dataView, static_cast<t_jdataview_section *>(s)) != 0;
}

juce::String DataViewComponent::getSectionHeaderName(void *s)
{
    symbol *name = jdataview_section_getname(dataView, static_cast<t_jdataview_section *>(s));
    return juce::String::fromUTF8(name && name->s_name ? name->s_name : "");
}

juce::Colour DataViewComponent::getSectionItemBackgroundColour(void *, int row, bool)
{
    // Uses the plain band colour of the row's parity and does not ask about the row itself, so a
    // row-specific colour does not show here.
    return rowColour(nullptr, row & 1);
}

void DataViewComponent::getSectionHeaderOutline(bool &top, bool &bottom)
{
    top = jdataview_getdrawheadertopline(dataView) != 0;
    bottom = jdataview_getdrawheaderbottomline(dataView) != 0;
}

bool DataViewComponent::sectionHeaderDrawsGradient(void *) { return !jdataview_getheadersolidcolor(dataView); }

juce::Colour DataViewComponent::getSectionHeaderBackgroundColour(void *, bool)
{
    t_jrgba c;
    jdataview_getheaderbgcolor(dataView, &c);
    return juce_color_from_jrgba(c);
}

juce::Colour DataViewComponent::getSectionHeaderTextColour(void *, bool)
{
    t_jrgba c;
    jdataview_getheadertextcolor(dataView, &c);
    return juce_color_from_jrgba(c);
}

juce::Colour DataViewComponent::getSectionHeaderOutlineColour(void *, bool)
{
    return juce_color_from_jrgba(dataView->headerlinecolor);
}

juce::Font DataViewComponent::getSectionHeaderFont(void *)
{
    symbol *sys = systemfontsym();
    // Section headers stay at a height of 15 in the system font, whatever font and size the rows
    // use.
    return jfont_make_juce(sys && sys->s_name ? sys->s_name : "", false, false, 15.0).withHeight(15.0f);
}

//==============================================================================
// Cell access

long DataViewComponent::getSectionCellText(void *s, int row, int columnId, char *buffer, long size)
{
    // Emptied first, so a client that writes nothing leaves a valid empty text. The last byte is
    // zeroed after the call as well, which ends a text that filled the whole buffer. The client's
    // result is handed through; callers treat 0 as having text.
    if (buffer && size > 0)
        buffer[0] = 0;
    const long r = jdataview_getcelltext(dataView, colname(columnId), rowref(s, row), buffer, size);
    if (buffer && size > 0)
        buffer[size - 1] = 0;
    return r;
}

juce::Colour DataViewComponent::getSectionCellTextColour(void *s, int row, int columnId)
{
    // Opaque black unless the client sets another colour.
    t_jrgba c = {0.0, 0.0, 0.0, 1.0};
    jdataview_getcelltextcolor(dataView, colname(columnId), rowref(s, row), &c);
    return juce_color_from_jrgba(c);
}

long DataViewComponent::getSectionCellTextStyle(void *s, int row, int columnId)
{
    // The second output is required by the call but not used here. A style of 0 is the plain font.
    long style = 0, extra = 0;
    jdataview_getcelltextstyle(dataView, colname(columnId), rowref(s, row), &style, &extra);
    return style;
}

double DataViewComponent::getSectionCellIndent(void *s, int row, int columnId)
{
    return jdataview_getcellindent(dataView, colname(columnId), rowref(s, row));
}

long DataViewComponent::getSectionCellDescription(void *s, int row, int columnId, char *buffer)
{
    if (!buffer)
        return 0;
    // The result is 0 in every case, so a caller recognises a missing description by the buffer
    // still being empty.
    buffer[0] = 0;
    jdataview_getcelldescription(dataView, colname(columnId), rowref(s, row), buffer);
    return 0;
}

long DataViewComponent::getSectionCellTextLength(void *s, int row, int columnId, long *length)
{
    return jdataview_getcelltextlength(dataView, colname(columnId), rowref(s, row), length);
}

long DataViewComponent::getSectionCellUnitSyms(void *s, int row, int columnId, long *count, atom **symbols)
{
    return jdataview_getcellunitsyms(dataView, colname(columnId), rowref(s, row), count, symbols);
}

long DataViewComponent::getSectionCellValues(void *s, int row, int columnId, long *count, atom *atoms)
{
    if (!count)
        return -1;
    // Saved before the call because the client overwrites the count with its own. The result is
    // then held between 0 and this capacity: with room for 16, an answer of 20 is reported as 16
    // and one of -1 as 0.
    const long capacity = *count;
    const long r = jdataview_getcellvalue(dataView, colname(columnId), rowref(s, row), count, atoms);
    *count = juce::jlimit(0L, juce::jmax(0L, capacity), *count);
    return r;
}

bool DataViewComponent::canEditSectionCell(void *s, int row, int columnId)
{
    return jdataview_getcelleditable(dataView, colname(columnId), rowref(s, row)) != 0;
}

long DataViewComponent::getSectionCellFileTypes(void *s, int row, int columnId, long *count, t_ptr_int **types,
                                                char *folder)
{
    return jdataview_getcellfiletypes(dataView, colname(columnId), rowref(s, row), count, types, folder);
}

juce::String DataViewComponent::getSectionCellFilterVal(void *s, int row, int columnId)
{
    symbol *v = jdataview_getcellfilterval(dataView, colname(columnId), rowref(s, row));
    return juce::String::fromUTF8(v && v->s_name ? v->s_name : "");
}

void DataViewComponent::getSectionCellMenu(void *s, int row, int columnId, long *count, atom *items, char **enabled,
                                           long *current)
{
    jdataview_getcellmenu(dataView, colname(columnId), rowref(s, row), count, items, enabled, current);
}

long DataViewComponent::getSectionCellIcon(void *s, int row, int columnId, struct _jsurface **surface)
{
    return jdataview_getcellicon(dataView, colname(columnId), rowref(s, row), surface);
}

t_atom_long DataViewComponent::getSectionCellIntegerValue(void *s, int row, int columnId)
{
    atom av[kValueAtoms];
    long ac = kValueAtoms;
    // A failed call and an empty answer both read as 0, so the caller cannot tell them from a real
    // value of 0.
    if (getSectionCellValues(s, row, columnId, &ac, av) != 0 || ac < 1)
        return 0;
    return atom_getlong(&av[0]);
}

double DataViewComponent::getSectionCellDoubleValue(void *s, int row, int columnId)
{
    atom av[kValueAtoms];
    long ac = kValueAtoms;
    if (getSectionCellValues(s, row, columnId, &ac, av) != 0 || ac < 1)
        return 0.0;
    return atom_getfloat(&av[0]);
}

void DataViewComponent::setSectionCellIntegerValue(void *s, int row, int columnId, t_atom_long value)
{
    atom a;
    atom_setlong(&a, value);
    jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), 1, &a);
}

void DataViewComponent::setSectionCellDoubleValue(void *s, int row, int columnId, double value)
{
    atom a;
    atom_setfloat(&a, value);
    jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), 1, &a);
}

void DataViewComponent::setSectionCellTextValue(void *s, int row, int columnId, const char *text, bool asSymbol,
                                                bool asString)
{
    // The same text can reach the client in three forms, with asString taking precedence over
    // asSymbol. "10 20" arrives as one string object, as the single symbol "10 20", or, with
    // neither flag, parsed into the two numbers 10 and 20.
    const char *t = text ? text : "";
    if (asString) {
        // The atom lends the string for the call; the client copies what it keeps.
        t_string *str = string_new(t);
        atom a;
        atom_setobj(&a, str);
        jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), 1, &a);
        if (str)
            object_free(str);
    } else if (asSymbol) {
        atom a;
        atom_setsym(&a, gensym(t));
        jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), 1, &a);
    } else {
        // Zero count and null pointer make atom_setparse allocate the array itself, so it is freed
        // here after the call and the client must copy what it wants to keep.
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, t);
        jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), ac, av);
        if (av)
            sysmem_freeptr(av);
    }
}

void DataViewComponent::setSectionCellValues(void *s, int row, int columnId, long count, atom *atoms)
{
    jdataview_setcellvalue(dataView, colname(columnId), rowref(s, row), count, atoms);
}

void DataViewComponent::getCellClue(void *s, int row, int columnId, char **text)
{
    jdataview_getcellclue(dataView, colname(columnId), rowref(s, row), text);
}

void DataViewComponent::notifyBeginChange(void *s, int row, int columnId)
{
    jdataview_begincellchange(dataView, colname(columnId), rowref(s, row));
}

void DataViewComponent::notifyEndChange(void *s, int row, int columnId)
{
    // A control may finish its edit while the model is closing or after its column was deleted. In
    // both cases the end of the change is dropped and not sent to the model.
    if (goingAway || !jdataview_id2column(dataView, columnId))
        return;
    jdataview_endcellchange(dataView, colname(columnId), rowref(s, row));
}

void DataViewComponent::setEditedCell(void *section, int row, int columnId) noexcept
{
    // Remembers the cell for the cut, copy and paste commands, which carry no position of their
    // own. A row or column of -1 means no cell is being edited.
    editSection = section;
    editRow = row;
    editColumn = columnId;
}

//==============================================================================
// Cell controls

juce::Component *DataViewComponent::newCustomComponent(int kind, uint32_t options, symbol *s)
{
    // Kind 0 is a cell painted as text and has no control; values outside 1 to 5 are refused
    // before the factory sees them.
    if (kind < 1 || kind > 5)
        return nullptr;
    CellFactoryFn make = cellFactory();
    if (!make)
        return nullptr;
    std::unique_ptr<juce::Component> c = make(*this, kind, options, s);
    // This option bit makes the control start out disabled.
    if (c && (options & 0x1000))
        c->setEnabled(false);
    // Ownership passes to the caller as a raw pointer, the form in which the list box takes over
    // its cell components.
    return c.release();
}

juce::Component *DataViewComponent::refreshComponentForSectionCell(void *s, int row, int columnId, bool,
                                                                   juce::Component *existing)
{
    // Decides which control a cell shows. The list box hands over the existing one and takes
    // whatever is returned, so this method must either return that same component or delete it;
    // deleting and still returning it, or dropping it without deleting, breaks the table.
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    long options = 0;
    symbol *sym = gensym("");
    void *ref = rowref(s, row);
    int kind = 0;
    // A column with a row message lets the client choose kind, options and symbol for each row.
    // Otherwise the whole column has one kind, with options 0 and the empty symbol.
    if (column && jcolumn_getrowcomponentmsg(column))
        kind = jdataview_getcellcomponent(dataView, jcolumn_getname(column), ref, &options, &sym);
    else if (column)
        kind = (int)jcolumn_getcomponent(column);

    if (kind == 0) {
        delete existing;
        return nullptr;
    }
    bool wasEditing = false;
    juce::Component *c = existing;
    if (c) {
        auto *cell = dynamic_cast<DataViewCell *>(c);
        // Read before the control may be deleted, so that its replacement can take up the editing
        // again.
        wasEditing = cell && cell->isEditing();
        // A control is kept only while it shows the same row value. When the position now holds
        // another row, for instance after a sort, a new control is made so that nothing of the old
        // row lingers.
        if (!cell || cell->getRowRef() != ref) {
            delete c;
            c = newCustomComponent(kind, (uint32_t)options, sym);
        }
    } else {
        c = newCustomComponent(kind, (uint32_t)options, sym);
    }
    if (!c)
        return nullptr;
    if (listBox)
        if (juce::Component *rc = listBox->getSectionRowComponent(s, row))
            rc->setMouseClickGrabsKeyboardFocus(false);
    if (auto *cell = dynamic_cast<DataViewCell *>(c)) {
        // The order matters: the cell first learns its place and row value, then reads the rest in
        // initialize, and the editor opens last so that it starts from the refreshed value.
        cell->setSectionRowAndColumn(s, row, columnId);
        cell->setRowRef(ref);
        cell->initialize();
        if (wasEditing)
            cell->edit();
    }
    return c;
}

void DataViewComponent::refreshCell(void *s, int row, int columnId)
{
    // A refresh outside the list box's own update may not swap the component the table holds: a control that
    // would have to be made anew (another row, or none wanted now) is left to the table's update.
    auto *cell = dynamic_cast<DataViewCell *>(cellControl(s, row, columnId));
    if (!cell)
        return;
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    void *ref = rowref(s, row);
    int kind = 0;
    if (column && jcolumn_getrowcomponentmsg(column)) {
        // The call requires these two outputs, but for an existing control only the kind matters.
        long options = 0;
        symbol *sym = gensym("");
        kind = jdataview_getcellcomponent(dataView, jcolumn_getname(column), ref, &options, &sym);
    } else if (column) {
        kind = (int)jcolumn_getcomponent(column);
    }
    // The list box's update comes back through refreshComponentForSectionCell, which may delete
    // this control. The pointer must not be used afterwards, hence the immediate return.
    if (kind == 0 || cell->getRowRef() != ref) {
        listBox->updateContent();
        return;
    }
    const bool wasEditing = cell->isEditing();
    cell->setSectionRowAndColumn(s, row, columnId);
    cell->setRowRef(ref);
    cell->initialize();
    if (wasEditing)
        cell->edit();
}

void DataViewComponent::refreshCustomComponentsForRowInSection(void *s, int row, bool)
{
    juce::Component *rc = listBox ? listBox->getSectionRowComponent(s, row) : nullptr;
    if (!rc)
        return;
    for (int i = rc->getNumChildComponents() - 1; i >= 0; --i) {
        juce::Component *child = rc->getChildComponent(i);
        // The table stores a cell component's column id in this property. Children without it are
        // not cells and are passed over.
        const juce::var id = child->getProperties()["_tableColumnId"];
        if (!id.isVoid())
            refreshCell(s, row, (int)id);
    }
}

void DataViewComponent::setSectionCellEnabled(void *s, int row, int columnId, bool enabled)
{
    // Acts on a control that exists now; a cell painted as text has nothing to disable. The state
    // is kept in the control alone, so one made later starts from its option bits.
    if (juce::Component *c = cellControl(s, row, columnId))
        c->setEnabled(enabled);
}

void DataViewComponent::enableRowInSection(void *s, int row, bool enabled)
{
    if (!listBox)
        return;
    // Goes through the visible columns only, since a hidden one has no cell on screen.
    auto &header = listBox->getHeader();
    for (int i = 0; i < header.getNumColumns(true); ++i)
        setSectionCellEnabled(s, row, header.getColumnIdOfIndex(i, true), enabled);
}

void DataViewComponent::editSectionCell(void *s, int row, int columnId)
{
    if (!listBox)
        return;
    juce::Component *c = cellControl(s, row, columnId);
    if (!c) {
        // No control may simply mean the row is scrolled out of view. Bringing it on screen lets
        // the list box make one, so the lookup is tried once more; if there is still none, the
        // cell has no control to edit and nothing happens.
        listBox->scrollToEnsureSectionRowIsOnscreen(s, row);
        c = cellControl(s, row, columnId);
    }
    if (auto *cell = dynamic_cast<DataViewCell *>(c))
        cell->edit();
}

//==============================================================================
// Cut, copy and paste in the edited cell

juce::TextEditor *DataViewComponent::getSectionCellTextEditor(void *s, int row, int columnId)
{
    // Answers for the cell being edited, provided it still has a control. The editor itself is
    // found through the keyboard focus, so null is returned when the focus is on anything but a
    // text editor.
    if (editColumn == -1 || editRow == -1 || !cellControl(s, row, columnId))
        return nullptr;
    return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

bool DataViewComponent::enableCellTextMenu(bool forPaste)
{
    juce::TextEditor *ed = getSectionCellTextEditor(editSection, editRow, editColumn);
    if (!ed)
        return false;
    // Pasting needs just an open editor, while cutting and copying also need selected text.
    return forPaste || ed->getHighlightedText().isNotEmpty();
}

void DataViewComponent::cellCut()
{
    if (juce::TextEditor *ed = getSectionCellTextEditor(editSection, editRow, editColumn)) {
        // JUCE's cut removes the selection without putting it on the clipboard, so the copy has to
        // come first or the text would be lost.
        ed->copy();
        ed->cut();
    }
}

void DataViewComponent::cellCopy()
{
    if (juce::TextEditor *ed = getSectionCellTextEditor(editSection, editRow, editColumn))
        ed->copy();
}

void DataViewComponent::cellPaste()
{
    if (juce::TextEditor *ed = getSectionCellTextEditor(editSection, editRow, editColumn))
        ed->paste();
}

//==============================================================================
// Click screen and info button

void DataViewComponent::addClickScreen(object *target)
{
    JUCE_ASSERT_MESSAGE_THREAD
    ClickScreenFactoryFn make = clickScreenFactory();
    // Without a factory, or if it makes nothing, the method ends here and a click screen already
    // in place stays.
    std::unique_ptr<juce::Component> screen = make ? make(*this, target) : nullptr;
    if (!screen)
        return;
    clickScreen = std::move(screen);
    // The screen takes the clicks itself and its children get none.
    clickScreen->setInterceptsMouseClicks(true, false);
    // Covers the component at its present size, so that a click anywhere in the table lands on the
    // screen.
    clickScreen->setBounds(0, 0, getWidth(), getHeight());
    addAndMakeVisible(*clickScreen);
    // The false keeps the screen from taking the keyboard focus as it comes to the front.
    clickScreen->toFront(false);
    setAlwaysOnTop(true);
}

void DataViewComponent::removeClickScreen() { clickScreen.reset(); }

void DataViewComponent::deleteInfoButton()
{
    infoButton.reset();
    // The stored cell is forgotten along with the button, so that no cell matches when
    // paintSectionCell decides whether to leave room.
    infoSection = nullptr;
    infoRow = infoColumn = -1;
}
