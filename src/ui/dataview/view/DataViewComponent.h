/*
** The on-screen table of one data view model in one patcher view. It owns a sectioned table list box and is
** its model: every question the list box asks (sections, rows, cells, colours, fonts) goes to the data view,
** which asks its client; nothing the client supplies is cached. It reacts to the model's notices, hosts the
** cell controls (made through the cell factory), turns clicks, keys, hover and drags into data view calls and
** offers the cells the calls through which they read and write their cell. It is the drag container of its
** rows, so rows of a model with drags enabled drag out of a box in any patcher window.
** Invariants: the data view never changes; there is no list box before patchervis, and every call that needs
** it does nothing (or answers 0 or none) until then; at most one info button and one click screen; the
** menu-open flag is set exactly while a menu of this component is open. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_DATAVIEWCOMPONENT_H
#define PLIX_UI_DATAVIEW_VIEW_DATAVIEWCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/dataview/jdataview.h"
#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/dataview/view/CellFactory.h"
#include "ui/patcherview/dragdrop/DragRecipient.h"

#include <cstdint>
#include <memory>

class ZoomController;
struct _jsurface;

class DataViewComponent : public juce::Component,
                          public HierarchicalTableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public DragRecipient,
                          public juce::DragAndDropContainer,
                          public JDataViewView {
public:
    /** The data view is not owned and outlives the component. */
    explicit DataViewComponent(t_jdataview *dataView);
    ~DataViewComponent() override;

    // ---- Made and driven by the data view model -----------------------------------------------------------------
    /** Builds the list box and binds the component to the patcher view. */
    void patchervis(object *patcherView);
    /** Stops listening to the canvas and the header, then obscuring(view, true). */
    void patcherinvis(object *patcherView);
    /** Reacts to one notice, then forwards it to the data view's attached clients. */
    long handleNotification(t_jdataview *dataView, symbol *notice, void *data);

    // ---- The model's view-wide queries ------------------------------------------------------------------------------
    /** A new null-terminated array of row references (sysmem, the caller frees it), null when none. */
    void **getSelection();
    /** A new null-terminated array of the section's row references in displayed order; count set. */
    void **getRowsForSection(void *section, t_atom_long &count);
    int selectedRowCount();
    void deselect();
    /** The header's sort column id; 0 without a list box. */
    int getSortColumn();
    /** The header's column id at index (hidden columns counted unless onlyVisible); 0 without a list box. */
    int getColumnIdOfIndex(int index, bool onlyVisible);
    juce::ScrollBar *getHorizScrollBar();
    juce::ScrollBar *getVertScrollBar();
    /** One long per header column, its width (0 when hidden), under the column's name. */
    void appendColumnInfo(struct _dictionary *d);
    bool enableCellTextMenu(bool forPaste);
    void cellCut();
    void cellCopy();
    void cellPaste();

    // ---- Columns -------------------------------------------------------------------------------------------------------
    void addColumn(t_jcolumn *column);
    void initializeTable();
    void setColumnName(t_jcolumn *column, symbol *name);
    void showInvisibleColumns();
    void updateColumnVisibility();
    /** Sets the header's sort; the header reports back asynchronously through sortOrderChanged. */
    void sortColumn(int columnId, bool forwards);
    void resort();

    // ---- Cell access (section, row position, column id) --------------------------------------------------------------
    /** 0 when the client was asked (text in buffer), else non-zero. */
    long getSectionCellText(void *section, int row, int columnId, char *buffer, long size);
    juce::Colour getSectionCellTextColour(void *section, int row, int columnId);
    /** Font style flags (the alignment is dropped). */
    long getSectionCellTextStyle(void *section, int row, int columnId);
    double getSectionCellIndent(void *section, int row, int columnId);
    /** The buffer is emptied first; answers 0. */
    long getSectionCellDescription(void *section, int row, int columnId, char *buffer);
    long getSectionCellTextLength(void *section, int row, int columnId, long *length);
    /** The client allocates the atoms; the caller frees them. */
    long getSectionCellUnitSyms(void *section, int row, int columnId, long *count, atom **symbols);
    /** count carries the capacity of atoms in and the number of atoms out (never above the capacity). */
    long getSectionCellValues(void *section, int row, int columnId, long *count, atom *atoms);
    bool canEditSectionCell(void *section, int row, int columnId);
    long getSectionCellFileTypes(void *section, int row, int columnId, long *count, t_ptr_int **types, char *folder);
    /** Empty when none. */
    juce::String getSectionCellFilterVal(void *section, int row, int columnId);
    /** count carries the capacity of items in and the number of items out; current passes in and out. */
    void getSectionCellMenu(void *section, int row, int columnId, long *count, atom *items, char **enabled,
                            long *current);
    long getSectionCellIcon(void *section, int row, int columnId, struct _jsurface **surface);
    /** The first value atom as a long; 0 when the call fails or gives no atom. */
    t_atom_long getSectionCellIntegerValue(void *section, int row, int columnId);
    double getSectionCellDoubleValue(void *section, int row, int columnId);
    void setSectionCellIntegerValue(void *section, int row, int columnId, t_atom_long value);
    void setSectionCellDoubleValue(void *section, int row, int columnId, double value);
    /** One string atom (asString), else one symbol atom (asSymbol), else the atoms parsed from the text. */
    void setSectionCellTextValue(void *section, int row, int columnId, const char *text, bool asSymbol,
                                 bool asString);
    void setSectionCellValues(void *section, int row, int columnId, long count, atom *atoms);
    void getCellClue(void *section, int row, int columnId, char **text);
    /** Brackets a user edit of a cell for the client. */
    void notifyBeginChange(void *section, int row, int columnId);
    /** Nothing once the component is going away or when the column id names no column. */
    void notifyEndChange(void *section, int row, int columnId);

    // ---- Drawing for the cells ------------------------------------------------------------------------------------------
    /** Draws text (UTF-8) left-justified and centred in (x + 4, 0, w - 4, height), w leaving room for an info
        button when asked; answers the text's width in the font. */
    int drawTextInCell(juce::Graphics &g, juce::Colour colour, const char *text, double x, double width,
                       double height, long style, bool leaveRoom);
    /** Lets the client paint the cell with its paint message through the view's drawing context. */
    void customPaint(symbol *message, juce::Graphics &g, void *section, int row, int columnId, int width,
                     int height, bool selected);
    /** The zoom of the view's canvas, or null. */
    ZoomController *getZoomController();
    bool shouldDrawBottomLine(void *section, int row, int columnId);

    // ---- Clicks reported by the cells ----------------------------------------------------------------------------------
    void notifySectionCellClicked(void *section, int row, int columnId);
    void notifySectionCellContextualClicked(void *section, int row, int columnId);
    /** Lays a click screen over the whole component that sends "clickinscreen" to target. */
    void addClickScreen(object *target);
    /** Deletes the click screen, when there is one. */
    void removeClickScreen();
    bool hasClickScreen() const noexcept { return clickScreen != nullptr; }

    // ---- State the cells read and set ---------------------------------------------------------------------------------
    t_jdataview *getDataView() const noexcept { return dataView; }
    object *getPatcherView() const noexcept { return patcherView; }
    /** The data view's context object, for the style menus. */
    object *getContext() const noexcept { return context; }
    HierarchicalTableListBox *getListBox() const noexcept { return listBox.get(); }
    /** The font of cell text. */
    const juce::Font &getFont() const noexcept { return font; }
    /** The row height the data view asked for (the list box rounds it). */
    double getTableRowHeight() const noexcept { return rowHeight; }
    bool isGoingAway() const noexcept { return goingAway; }
    /** True while a cell or column popup menu of this component is open. */
    bool isMenuOpen() const noexcept { return menuOpen; }
    void setMenuOpen(bool open) noexcept { menuOpen = open; }
    /** The cell whose text editor is open (the label cell keeps it). */
    void setEditedCell(void *section, int row, int columnId) noexcept;
    void clearEditedCell() noexcept { setEditedCell(nullptr, -1, -1); }
    void *getEditedSection() const noexcept { return editSection; }
    int getEditedRow() const noexcept { return editRow; }
    int getEditedColumn() const noexcept { return editColumn; }
    /** The colour cell whose colour popup is open (not owned), or null. */
    void setColourPopupCell(juce::Component *cell) noexcept { colourPopupCell = cell; }
    juce::Component *getColourPopupCell() const noexcept { return colourPopupCell.getComponent(); }
    void clearColourPopupCell() noexcept { colourPopupCell = nullptr; }
    /** The info button, or null; and the cell it belongs to. */
    juce::Component *getInfoButton() const noexcept { return infoButton.get(); }
    void *getInfoButtonSection() const noexcept { return infoSection; }
    int getInfoButtonRow() const noexcept { return infoRow; }
    int getInfoButtonColumn() const noexcept { return infoColumn; }
    void deleteInfoButton();
    /** The cell under the pointer: (row, column id, section), (-1, -1, null) over none. */
    int getHoverRow() const noexcept { return hoverRow; }
    int getHoverColumn() const noexcept { return hoverColumn; }
    void *getHoverSection() const noexcept { return hoverSection; }
    /** The search text of type-to-select. */
    const juce::String &getSearchText() const noexcept { return searchText; }

    // ---- Cell controls ---------------------------------------------------------------------------------------------------
    juce::Component *newCustomComponent(int kind, uint32_t options, symbol *s);
    void refreshCustomComponentsForRowInSection(void *section, int row, bool selected);
    void setSectionCellEnabled(void *section, int row, int columnId, bool enabled);
    void enableRowInSection(void *section, int row, bool enabled);
    void editSectionCell(void *section, int row, int columnId);
    /** The text editor of the edited cell that has the keyboard focus, or null. */
    juce::TextEditor *getSectionCellTextEditor(void *section, int row, int columnId);

    // ---- Hover, info button, tooltips ----------------------------------------------------------------------------------
    juce::Rectangle<int> getSectionCellInfoButtonRect(void *section, int row, int columnId, int w, int h);
    float getSectionCellTextWidth(void *section, int row, int columnId);
    bool inActiveWindow();
    /** The column menu of a column with a custom-menu message. */
    void doColumnCustomMenu(void *section, int row, int columnId, const juce::MouseEvent &e);

    // ---- juce::Component ---------------------------------------------------------------------------------------------
    void lookAndFeelChanged() override;
    void paint(juce::Graphics &g) override;
    void paintOverChildren(juce::Graphics &g) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

    // ---- DragRecipient --------------------------------------------------------------------------------------------------
    object *getDragReceiver() override;
    object *getDragReference() override;

    // ---- HierarchicalTableListBoxModel -----------------------------------------------------------------------------------
    int getNumRowsForSection(void *s) override;
    int getNumSections() override;
    void *getSectionAtIndex(int index) override;
    juce::Image getSectionHeaderIcon(void *s) override;
    bool isSectionOpen(void *s) override;
    void sectionSetOpen(void *s, bool open) override;
    bool sectionShowsAll(void *s) override;
    bool isSectionHeaderVisible(void *s) override;
    juce::String getSectionHeaderName(void *s) override;
    void paintSectionRowBackground(juce::Graphics &g, void *s, int row, int width, int height,
                                   bool rowSelected) override;
    void paintSectionCell(juce::Graphics &g, void *s, int row, int columnId, int width, int height,
                          bool rowSelected) override;
    juce::Colour getSectionItemBackgroundColour(void *s, int row, bool rowSelected) override;
    int getSectionDefaultShowingItemCount(void *s) override;
    void getSectionHeaderOutline(bool &top, bool &bottom) override;
    bool sectionHeaderDrawsGradient(void *s) override;
    juce::Colour getSectionHeaderBackgroundColour(void *s, bool rowSelected) override;
    juce::Colour getSectionHeaderTextColour(void *s, bool rowSelected) override;
    juce::Colour getSectionHeaderOutlineColour(void *s, bool rowSelected) override;
    juce::Font getSectionHeaderFont(void *s) override;
    void sectionCellClicked(void *s, int row, int columnId, const juce::MouseEvent &e) override;
    juce::String getSectionCellTooltip(void *s, int row, int columnId) override;
    void selectedRowsChangedInSection(void *s, int row) override;
    void allRowsUnselected() override;
    void sectionCellDoubleClicked(void *s, int row, int columnId, const juce::MouseEvent &e) override;
    void returnKeyPressedInSection(void *s, int row) override;
    bool otherKeyPressedInSection(const juce::KeyPress &key, void *s, int row) override;
    bool keyPressedWhenNothingSelected(const juce::KeyPress &key) override;
    bool ignoreAllKeyPresses() override;
    void sortOrderChanged(int columnId, bool forwards) override;
    juce::Component *refreshComponentForSectionCell(void *s, int row, int columnId, bool rowSelected,
                                                    juce::Component *existing) override;
    juce::String getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows) override;
    int getColumnAutoSizeWidthForSection(void *s, int columnId) override;
    void deleteKeyPressedInSection(void *s, int row) override;
    void mouseEnteredSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) override;
    void mouseExitedSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) override;
    void mouseMovedInSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e) override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;
    void backgroundClicked(const juce::MouseEvent &e) override;

    // ---- juce::ComponentListener, juce::TableHeaderComponent::Listener -----------------------------------------------
    void componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) override;
    void tableColumnsChanged(juce::TableHeaderComponent *header) override;
    void tableColumnsResized(juce::TableHeaderComponent *header) override;
    void tableSortOrderChanged(juce::TableHeaderComponent *header) override;

    // ---- JDataViewView (what the model calls) -----------------------------------------------------------------------
    void attach(object *patcherView) override;
    void detach(object *patcherView) override;
    object *getpatcherview() override { return patcherView; }
    void *getcomponent() override { return static_cast<juce::Component *>(this); }
    /** An open colour popup's cell hears ownerClosing(closing) and is forgotten. */
    void obscuring(object *patcherView, bool closing) override;
    using juce::Component::repaint;
    void repaint() override { juce::Component::repaint(); }
    void notify(struct _jdv_notifier *n) override;
    void **getselectedrows() override { return getSelection(); }
    t_atom_long getselectedrowcount() override { return selectedRowCount(); }
    void deselectall() override { deselect(); }
    void selectrow(struct _jdataview_section *section, t_atom_long position, bool deselectothers) override;
    t_atom_long getsortcolumnid() override { return getSortColumn(); }
    t_atom_long getcolumnidat(t_atom_long n) override;
    void savecolumnwidths(struct _dictionary *d) override { appendColumnInfo(d); }
    void **getsectionrows(struct _jdataview_section *section, t_atom_long *count) override;
    void scrollrowintoview(struct _jdataview_section *section, t_atom_long position) override;
    void scrollcolumnintoview(t_atom_long columnId) override;
    void scrolltosection(struct _jdataview_section *section) override;
    long getscrollvalues(long horizontal, double *rangestart, double *rangeend, double *position,
                         double *visiblesize) override;
    void setscrollvalues(long horizontal, double start, double size) override;
    void setscrollbarsvisible(long horizontal, long vertical) override;
    char iscelltextselected(long enablemenu) override { return enableCellTextMenu(enablemenu != 0) ? 1 : 0; }
    void cellcut() override { cellCut(); }
    void cellcopy() override { cellCopy(); }
    void cellpaste() override { cellPaste(); }

private:
    /** The control laid over a cell, or null (the table's placeholders for cells without one are not). */
    juce::Component *cellControl(void *section, int row, int columnId);
    symbol *colname(int columnId);
    void *rowref(void *section, int row);
    void rebuildFont();
    void fitToContainer(int canvasWidth, int canvasHeight);
    /* The column header's text and ground colours from the model's "headertextcolor" and "headerbgcolor". */
    void applyHeaderColours();
    int headerPropertyFlags(t_jcolumn *column);
    juce::Colour rowColour(void *rowRef, long parity);
    void refreshCell(void *section, int row, int columnId);

    t_jdataview *const dataView;
    object *patcherView = nullptr;
    /* Writes the clue of the column header under the pointer (the client's answer to the model's header-hint
       message: a class, an element and a flag, 1 to look the clue up) and clears it as the pointer leaves. */
    struct HeaderClue : juce::MouseListener {
        explicit HeaderClue(DataViewComponent &o) : owner(o) {}
        void mouseMove(const juce::MouseEvent &e) override;
        void mouseEnter(const juce::MouseEvent &e) override { mouseMove(e); }
        void mouseExit(const juce::MouseEvent &e) override;
        DataViewComponent &owner;
        int shown = 0; /* the column whose clue shows; 0 none */
    } headerClue{*this};
    std::unique_ptr<HierarchicalTableListBox> listBox;
    juce::Font font;
    symbol *fontName = nullptr;
    float fontSize = 14.0f;
    bool useFontHeight = true;
    double rowHeight = 18.0;
    bool goingAway = false;
    object *context = nullptr;
    void *editSection = nullptr;
    int editColumn = -1;
    int editRow = -1;
    juce::Component::SafePointer<juce::Component> canvas;
    int hoverRow = -1;
    int hoverColumn = -1;
    void *hoverSection = nullptr;
    uint32_t lastTypedTime = 0;
    juce::String searchText;
    bool ignoreKeys = false;
    bool menuOpen = false;
    std::unique_ptr<juce::Component> infoButton;
    void *infoSection = nullptr;
    int infoRow = -1;
    int infoColumn = -1;
    juce::Component::SafePointer<juce::Component> colourPopupCell;
    std::unique_ptr<juce::Component> clickScreen;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataViewComponent)
};

#endif
