/*
** What the user does in a data view's table, turned into data view calls: clicks on cells and on cell
** controls, the column menu, selection and sort changes, Return, Delete and type-to-select, hover with the
** info button, tooltips, rows dragged out and keyboard focus.
** Invariants: the menu-open flag is set exactly while the column menu runs; the search text only grows
** while keys follow each other within 1,000 ms; at most one info button, on the cell it was made for.
*/
#include "ui/dataview/view/DataViewComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysinfo.h"
#include "patcher/editing/edits/drop.h"
#include "ui/dataview/view/TypeToSelect.h"
#include "ui/services/popup/DarkStylePopupMenu.h"

//==============================================================================
// Clicks

void DataViewComponent::sectionCellClicked(void *s, int row, int columnId, const juce::MouseEvent &e)
{
    if (!listBox)
        return;
    // An id that maps to no column leaves both column and name null: the row is still reported and
    // selected with a null name, while the custom menu and the cell click message are skipped.
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    symbol *name = column ? jcolumn_getname(column) : nullptr;
    if (column && jcolumn_getcustommenu_setmsg(column)) {
        doColumnCustomMenu(s, row, columnId, e);
        if (!listBox)
            return;
    }
    listBox->reportRowInSection(s, row);
    // Read after reportRowInSection, so it reflects the selection as that call leaves it. For an
    // unselected row ref stays null: jdataview_selected is not sent, and a column with a cell
    // click message still gets its click, with a null row.
    const bool selected = listBox->isRowSelectedInSection(s, row);
    listBox->grabKeyboardFocus();
    repaint();
    void *ref = nullptr;
    if (selected) {
        ref = rowref(s, row);
        jdataview_selected(dataView, name, ref);
    }
    if (column && jcolumn_getcellclickmsg(column))
        jdataview_cellclick(dataView, name, ref, e.x, e.y);
}

// Builds the menu from two parallel arrays the model fills, runs it modally and sends the chosen
// item's number back for the same column and row.
void DataViewComponent::doColumnCustomMenu(void *s, int row, int columnId, const juce::MouseEvent &)
{
    t_jrgba on = {1.0, 1.0, 1.0, 1.0}, off = on;
    jcolor_getcolor(gensym("inspector_menuheader"), &on, &off);
    const juce::Colour headerColour = juce_color_from_jrgba(on);
    DarkStylePopupMenu menu(0.0, &headerColour);
    symbol *name = colname(columnId);
    void *ref = rowref(s, row);
    long count = 0;
    atom *atoms = nullptr;
    char *enabledFlags = nullptr;
    jdataview_getcolumnmenuforcell(dataView, name, ref, &count, &atoms, &enabledFlags);
    for (long i = 0; atoms && i < count; ++i) {
        const juce::String text = juce::String::fromUTF8(atom_string(&atoms[i]));
        // A separator uses up its index, so ids stay tied to array positions: "Cut", "-", "Paste"
        // gives Cut id 1 and Paste id 3. Ids start at 1 because result 0 means nothing was chosen.
        // Without a flags array every item is disabled.
        if (text == "-")
            menu.addSeparator();
        else
            menu.addItem((int)i + 1, text, enabledFlags && enabledFlags[i] != 0, false);
    }
    // Assigned: the pointer-taking constructor trips -Wshadow on the kernel's object type.
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    menuOpen = true;
    const int result = menu.show();
    // The component may be deleted while the menu is open; from here on no member, not even
    // menuOpen, may be touched unless the pointer survived.
    if (!self)
        return;
    // Cleared before the result goes out, so the model's handler already runs with the menu marked
    // closed.
    menuOpen = false;
    if (result != 0)
        jdataview_cellcolumnmenuresult(dataView, name, ref, result);
}

// Turns modifier keys into a selection change, then tells the model. With multiple selection
// allowed, a plain click replaces the selection, Shift keeps the other rows and Cmd flips the
// clicked one. With single selection both keys are ignored and the row replaces whatever was
// selected.
void DataViewComponent::notifySectionCellClicked(void *s, int row, int columnId)
{
    if (!listBox)
        return;
    const bool multiple = jdataview_getcanselectmultiple(dataView) != 0;
    const bool deselectOthers = multiple ? !ShiftKeyDown() : true;
    if (multiple && CmdKeyDown()) {
        listBox->flipRowSelectionInSection(s, row);
        // A Cmd click that switched the row off must not be announced as a selection.
        if (!listBox->isRowSelectedInSection(s, row))
            return;
    } else {
        listBox->selectRowInSection(s, row, false, deselectOthers);
    }
    jdataview_selected(dataView, colname(columnId), rowref(s, row));
}

void DataViewComponent::notifySectionCellContextualClicked(void *s, int row, int columnId)
{
    if (!listBox)
        return;
    // The clicked row replaces the selection first, so the model handles the contextual click with
    // that row as the selected one.
    listBox->selectRowInSection(s, row, false, true);
    jdataview_contextualclick(dataView, colname(columnId), rowref(s, row));
}

void DataViewComponent::sectionCellDoubleClicked(void *s, int row, int columnId, const juce::MouseEvent &)
{
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    jdataview_doubleclick(dataView, column ? jcolumn_getname(column) : nullptr, rowref(s, row));
}

void DataViewComponent::backgroundClicked(const juce::MouseEvent &)
{
    if (listBox)
        listBox->deselectAllRows();
}

void DataViewComponent::selectedRowsChangedInSection(void *s, int row)
{
    // A negative row names no row, so there is no reference to send; clearing the selection
    // reaches the model through allRowsUnselected.
    if (row < 0)
        return;
    jdataview_selectedrow(dataView, rowref(s, row));
}

void DataViewComponent::allRowsUnselected() { jdataview_unselected(dataView); }

void DataViewComponent::sortOrderChanged(int columnId, bool forwards)
{
    jdataview_sort(dataView, colname(columnId), forwards ? 1 : 0);
    // The model sorts first; the table then refreshes its rows from the new order.
    if (listBox)
        listBox->updateContent();
}

//==============================================================================
// Keys

void DataViewComponent::returnKeyPressedInSection(void *s, int row)
{
    if (!listBox || !listBox->isRowSelectedInSection(s, row))
        return;
    // A designated Return column takes the key exclusively: even if its cell control is not a
    // DataViewCell, no other column is tried.
    if (t_jcolumn *rk = jdataview_getreturnkeycolumn(dataView)) {
        if (auto *cell = dynamic_cast<DataViewCell *>(cellControl(s, row, jcolumn_getid(rk))))
            cell->returnKeyPressed();
        return;
    }
    auto &header = listBox->getHeader();
    // Otherwise the visible columns are tried in display order until a cell reports that it used
    // the key. The cast skips columns with no control or another kind of control.
    for (int i = 0; i < header.getNumColumns(true); ++i) {
        const int id = header.getColumnIdOfIndex(i, true);
        if (auto *cell = dynamic_cast<DataViewCell *>(cellControl(s, row, id)))
            if (cell->returnKeyPressed())
                break;
    }
}

void DataViewComponent::deleteKeyPressedInSection(void *, int)
{
    // The row argument is ignored: the key acts on the whole selection, and only if the model
    // enables it.
    if (jdataview_getenabledeletekey(dataView))
        jdataview_deleteselectedrows(dataView);
}

// Applies the decision of typeToSelectStep. Its outcomes are not exclusive: one key can restart
// the search and also be its first letter. The model receives the whole text each time, so typing
// "a" then "b" quickly sends "a", then "ab".
bool DataViewComponent::otherKeyPressedInSection(const juce::KeyPress &key, void *s, int)
{
    const uint32_t now = juce::Time::getApproximateMillisecondCounter();
    const TypeToSelectStep step = typeToSelectStep(lastTypedTime, now, s != nullptr, key.getKeyCode(),
                                                   key.getTextCharacter());
    if (step.restart) {
        searchText.clear();
        jdataview_keynavigate(dataView, "");
    }
    // Returning before the append leaves lastTypedTime alone, so a used-up key does not prolong
    // the current search.
    if (step.usedUp)
        return true;
    if (step.append) {
        searchText += juce::String::charToString(key.getTextCharacter());
        lastTypedTime = now;
        jdataview_keynavigate(dataView, searchText.toRawUTF8());
    }
    return false;
}

bool DataViewComponent::keyPressedWhenNothingSelected(const juce::KeyPress &key)
{
    // Return is left unhandled, as there is no row to act on. Other keys go on with a null
    // section, which tells typeToSelectStep that nothing is selected.
    if (key.getKeyCode() == juce::KeyPress::returnKey)
        return false;
    return otherKeyPressedInSection(key, nullptr, 0);
}

bool DataViewComponent::ignoreAllKeyPresses() { return ignoreKeys; }

//==============================================================================
// Hover and the info button

bool DataViewComponent::inActiveWindow()
{
    // The nearest enclosing top-level window decides; a component outside any window counts as
    // inactive.
    for (juce::Component *p = getParentComponent(); p; p = p->getParentComponent())
        if (auto *w = dynamic_cast<juce::TopLevelWindow *>(p))
            return w->isActiveWindow();
    return false;
}

float DataViewComponent::getSectionCellTextWidth(void *s, int row, int columnId)
{
    char text[1024];
    // On failure the text is emptied, so the buffer is never measured uninitialised.
    if (getSectionCellText(s, row, columnId, text, sizeof text) != 0)
        text[0] = 0;
    const long style = getSectionCellTextStyle(s, row, columnId);
    // Style 0 keeps the base font as it is; withStyle(0) would strip any bold or italic it has.
    const juce::Font f = style != 0 ? font.withStyle((int)style) : font;
    return f.getStringWidthFloat(juce::String::fromUTF8(text));
}

juce::Rectangle<int> DataViewComponent::getSectionCellInfoButtonRect(void *s, int row, int columnId, int w, int h)
{
    // The width is cut to whole pixels, 57.8 becoming 57. The resulting rectangle is relative to
    // the cell, not to the table.
    const int tw = (int)getSectionCellTextWidth(s, row, columnId);
    const double indent = getSectionCellIndent(s, row, columnId);
    return infoButtonRect(tw, indent, w, h);
}

void DataViewComponent::HeaderClue::mouseMove(const juce::MouseEvent &e)
{
    if (!owner.listBox)
        return;
    auto &header = owner.listBox->getHeader();
    // The event is converted to header coordinates before its x is looked up. Id 0 means no column
    // is there.
    const int id = header.getColumnIdAtX(e.getEventRelativeTo(&header).getPosition().x);
    // Work is done only when the pointer reaches another column, so the client is not asked again
    // on every move.
    if (id == shown)
        return;
    shown = id;
    symbol *msg = owner.dataView->columnheadercluemsg;
    object *client = jdataview_getclient(owner.dataView);
    symbol *cls = nullptr, *element = nullptr;
    long flag = 0;
    // zgetfn confirms that the client has the method before it is called. If it is not called,
    // flag stays 0 and the branch below clears the clue, so the previous column's text does not
    // linger.
    if (id > 0 && msg && client && zgetfn(client, msg))
        object_method(client, msg, jdataview_id2colname(owner.dataView, id), &cls, &element, &flag);
    if (flag == 1 && cls && element)
        g_jdataview_seams.jclue_writemessage(cls->s_name, element->s_name);
    else
        g_jdataview_seams.jclue_clear();
}

void DataViewComponent::HeaderClue::mouseExit(const juce::MouseEvent &)
{
    if (shown != 0)
        g_jdataview_seams.jclue_clear();
    // Forgetting the column makes a return to it count as a change, which brings its clue back.
    shown = 0;
}

void DataViewComponent::mouseEnteredSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e)
{
    t_jcolumn *column = jdataview_id2column(dataView, columnId);
    symbol *name = colname(columnId);
    jdataview_cellenter(dataView, name, rowref(s, row), e.x, e.y);
    // Recorded before the early returns, because mouseMovedInSectionCell compares against these
    // fields and would otherwise send a second enter for the same cell.
    hoverRow = row;
    hoverColumn = columnId;
    hoverSection = s;
    if (!listBox || !column || !jcolumn_getshowinfobutton(column) || !inActiveWindow())
        return;
    if (infoButton) {
        // The pointer can come back from the button to its own cell; the button is then kept. For
        // another cell the old one is deleted first, which keeps the count at one.
        if (infoSection == s && infoRow == row && infoColumn == columnId)
            return;
        deleteInfoButton();
    }
    if (!hoverSection)
        return;
    InfoButtonFactoryFn make = infoButtonFactory();
    if (!make)
        return;
    const juce::Colour fill = getSectionCellTextColour(s, row, columnId);
    // The button inverts the cell: filled with the text colour, its letter in the row's background
    // colour. The low bit tells odd rows from even ones.
    const juce::Colour letter = rowColour(rowref(s, row), row & 1);
    const juce::Rectangle<int> cellRect = listBox->getSectionCellPosition(s, columnId, row, true);
    const juce::Rectangle<int> button =
        getSectionCellInfoButtonRect(s, row, columnId, cellRect.getWidth(), cellRect.getHeight());
    const juce::Point<int> screen = listBox->getScreenPosition();
    // Sums list, cell and button offsets into screen coordinates. With the list at (100, 200), the
    // cell at (40, 60) and the button at (50, 3), the result is (192, 265), including the 2 pixel
    // shift.
    const juce::Rectangle<int> bounds(screen.x + cellRect.getX() + button.getX() + 2,
                                      screen.y + cellRect.getY() + button.getY() + 2, button.getWidth(),
                                      button.getHeight());
    infoButton = make(*this, bounds, fill, letter, s, row, columnId);
    // The cell is recorded only if the factory returned a button, so these fields are updated only
    // along with a new one.
    if (infoButton) {
        infoSection = s;
        infoRow = row;
        infoColumn = columnId;
    }
    repaint();
}

void DataViewComponent::mouseMovedInSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e)
{
    symbol *name = colname(columnId);
    // Catches a cell change that arrives as a move. The section is compared too, since two
    // sections can have the same row number. The enter goes out before the move.
    if (row != hoverRow || columnId != hoverColumn || s != hoverSection) {
        hoverRow = row;
        hoverColumn = columnId;
        hoverSection = s;
        jdataview_cellenter(dataView, name, rowref(s, row), e.x, e.y);
    }
    jdataview_cellmove(dataView, name, rowref(s, row), e.x, e.y);
}

void DataViewComponent::mouseExitedSectionCell(void *s, int row, int columnId, const juce::MouseEvent &e)
{
    jdataview_cellexit(dataView, colname(columnId), rowref(s, row), e.x, e.y);
    // No real cell matches these values, so a later move sends an enter again.
    hoverRow = -1;
    hoverColumn = -1;
    hoverSection = nullptr;
    if (infoButton) {
        // The button lies over its cell, so moving onto it also leaves the cell. It is deleted
        // only if the pointer, converted to the button's own coordinates, is outside it.
        const juce::Point<int> p = e.getScreenPosition() - infoButton->getScreenPosition();
        if (!infoButton->getLocalBounds().contains(p))
            deleteInfoButton();
    }
}

//==============================================================================
// Tooltips, drags and focus

juce::String DataViewComponent::getSectionCellTooltip(void *s, int row, int columnId)
{
    if (!listBox)
        return {};
    const juce::Rectangle<int> r = listBox->getSectionCellPosition(s, columnId, row, true);
    double rect[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
    char text[2048];
    // Emptied beforehand and terminated afterwards, so the conversion always finds an end, even if
    // the model writes nothing or fills the buffer.
    text[0] = 0;
    if (jdataview_getcelltooltip(dataView, colname(columnId), rowref(s, row), rect, text, sizeof text) != 0)
        return {};
    text[sizeof text - 1] = 0;
    return juce::String::fromUTF8(text);
}

juce::String DataViewComponent::getSectionDragSourceDescription(void *s, const juce::SparseSet<int> &rows)
{
    if (!jdataview_getdragenabled(dataView) || rows.isEmpty())
        return {};
    static symbol *const candrag = gensym("candrag");
    t_jdrag *drag = nullptr;
    for (int n = 0; n < rows.size(); ++n) {
        void *ref = rowref(s, rows[n]);
        if (!ref)
            continue;
        object *o = jdataview_getrowobject(dataView, ref);
        if (!o)
            continue;
        // The candrag method is an optional veto: an object without it is dragged, one whose
        // method returns null is left out.
        if (zgetfn(o, candrag) && object_method(o, candrag) == nullptr)
            continue;
        // Created for the first accepted row, so a selection with no draggable object creates no
        // drag and gives an empty description.
        if (!drag)
            drag = jdrag_new();
        jdrag_addsource(drag, o);
    }
    if (!drag)
        return {};
    const char *text = jdrag_tostring(drag);
    return juce::String::fromUTF8(text ? text : "");
}

object *DataViewComponent::getDragReceiver() { return listBox ? jdataview_getdragreceiver(dataView) : nullptr; }
object *DataViewComponent::getDragReference() { return patcherView; }

void DataViewComponent::focusGained(FocusChangeType)
{
    // Focus changes reach the model only while it accepts key focus; focusLost applies the same
    // test.
    if (listBox && jdataview_getkeyfocusable(dataView))
        jdataview_focusgained(dataView, patcherView);
}

void DataViewComponent::focusLost(FocusChangeType)
{
    if (listBox && jdataview_getkeyfocusable(dataView))
        jdataview_focuslost(dataView, patcherView);
}
