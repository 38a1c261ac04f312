/*
** The sectioned list box (see HierarchicalListBox.h): flat rows mapped to sections by walking the model's
** sections, standard rows and headers painted through the application's look-and-feel, and the arrow keys
** moving over selectable rows with the model's wrap-around rules.
*/
#include "ui/dataview/lists/HierarchicalListBox.h"

#include "data/translate/translate_gui.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <algorithm>

//==============================================================================
int HierarchicalListBoxModel::getNumSections() { return 0; }
// Null is how the row lookups say that no section holds a row, so an override must give a non-null
// pointer for each index below its section count.
void *HierarchicalListBoxModel::getSectionAtIndex(int) { return nullptr; }
bool HierarchicalListBoxModel::sectionHeaderIsSelectable(void *) { return false; }
bool HierarchicalListBoxModel::isSectionOpen(void *) { return false; }
void HierarchicalListBoxModel::sectionSetOpen(void *, bool) {}
bool HierarchicalListBoxModel::sectionShowsAll(void *) { return false; }
void HierarchicalListBoxModel::sectionSetShowsAll(void *, bool) {}
bool HierarchicalListBoxModel::isSectionHeaderVisible(void *) { return false; }
void HierarchicalListBoxModel::topWasSelected() {}
int HierarchicalListBoxModel::getNumRowsForSection(void *) { return 0; }
// With the default count of 20, a section of 20 items gets no switch and one of 21 does. A count
// of 0 turns the switch off whatever the number of items.
bool HierarchicalListBoxModel::sectionShowsMoreOrLess(void *s)
{
    const int d = getSectionDefaultShowingItemCount(s);
    return d != 0 && getNumRowsForSection(s) > d;
}
juce::String HierarchicalListBoxModel::getSectionHeaderName(void *) { return {}; }
int HierarchicalListBoxModel::getSectionDefaultShowingItemCount(void *) { return 20; }
juce::String HierarchicalListBoxModel::getSectionHeaderShowMoreText(void *s)
{
    return String_tr(sectionShowsAll(s) ? "Show Less" : "Show More");
}
bool HierarchicalListBoxModel::getSectionHeaderShowItemCount(void *) { return true; }
juce::Image HierarchicalListBoxModel::getSectionHeaderIcon(void *) { return {}; }
juce::Font HierarchicalListBoxModel::getSectionHeaderFont(void *) { return PlixLookAndFeel::systemFont(13.0f, true); }
// Clears the outputs, so a model that does not override this gets blank rows. The second icon is a
// pointer that paintItem passes as null, so an override must test it before writing through it.
void HierarchicalListBoxModel::getSectionItem(void *, int, juce::Image &icon, juce::Image *, juce::String &name,
                                              juce::String &description)
{
    icon = juce::Image();
    name = {};
    description = {};
}
juce::Font HierarchicalListBoxModel::getSectionItemFont(void *, int) { return PlixLookAndFeel::systemFont(13.0f, false); }
void HierarchicalListBoxModel::sectionOpeningChanged(void *) {}
void HierarchicalListBoxModel::sectionShowingAllChanged(void *) {}
void HierarchicalListBoxModel::sectionItemSelected(void *, int) {}
void HierarchicalListBoxModel::sectionItemClicked(void *, int, const juce::MouseEvent &) {}
void HierarchicalListBoxModel::sectionItemDoubleClicked(void *, int, const juce::MouseEvent &) {}
void HierarchicalListBoxModel::sectionHeaderSelected(void *) {}
bool HierarchicalListBoxModel::sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
bool HierarchicalListBoxModel::sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
void HierarchicalListBoxModel::selectedRowsChangedInSection(void *, int) {}
bool HierarchicalListBoxModel::paintSectionRowItem(void *, int, juce::Graphics &, int, int, bool) { return false; }
bool HierarchicalListBoxModel::paintSectionHeader(void *, juce::Graphics &, int, int, bool) { return false; }
void HierarchicalListBoxModel::drawDisclosureTriangle(void *s, juce::Graphics &g, int, int h, bool open,
                                                      bool rowSelected, bool)
{
    // For h = 20 the centre is 10: the open triangle runs from (9, 6) and (18, 6) down to (13.5,
    // 14), the closed one points right to (17, 10).
    const float yc = (float)h * 0.5f;
    juce::Path p;
    if (open)
        p.addTriangle(9.0f, yc - 4.0f, 13.5f, yc + 4.0f, 18.0f, yc - 4.0f);
    else
        p.addTriangle(10.0f, yc - 4.5f, 17.0f, yc, 10.0f, yc + 4.5f);
    g.setColour(getSectionHeaderTextColour(s, rowSelected));
    g.fillPath(p);
}
void HierarchicalListBoxModel::drawMoreOrLess(void *s, juce::Graphics &g, int w, int h)
{
    const juce::String t = getSectionHeaderShowMoreText(s);
    // The width is measured in the font g holds at the call, so the caller has to set the font
    // first. With w = 200 and a text 61 wide, drawing starts at 134 and leaves 5 pixels free at
    // the right.
    const int tw = juce::roundToInt(g.getCurrentFont().getStringWidthFloat(t));
    g.drawText(t, w - tw - 5, 0, tw + 5, h, juce::Justification::centredLeft, true);
}
// Ownership of existing passes to this method. An override has to return it for reuse or delete
// it, and the list box owns whatever comes back.
juce::Component *HierarchicalListBoxModel::refreshComponentForSectionRow(void *, int, bool, juce::Component *existing)
{
    delete existing;
    return nullptr;
}
juce::Colour HierarchicalListBoxModel::getSectionHeaderBackgroundColour(void *, bool) { return juce::Colours::lightgrey; }
juce::Colour HierarchicalListBoxModel::getSectionHeaderTextColour(void *, bool) { return juce::Colours::darkgrey; }
juce::Colour HierarchicalListBoxModel::getSectionItemTextColour(void *, int, bool) { return juce::Colours::black; }
juce::Colour HierarchicalListBoxModel::getSectionItemBackgroundColour(void *, int row, bool rowSelected)
{
    if (rowSelected)
        return juce::Colours::lightblue;
    // The row counts within its section, so the stripes start afresh under each header: row 0 is
    // whitesmoke, row 1 white.
    return (row & 1) != 0 ? juce::Colours::white : juce::Colours::whitesmoke;
}
int HierarchicalListBoxModel::getRowHeight() { return 20; }
bool HierarchicalListBoxModel::otherKeyPressed(const juce::KeyPress &, int) { return false; }
void HierarchicalListBoxModel::deleteKeyPressed(void *, int) {}
void HierarchicalListBoxModel::returnKeyPressed(void *, int) {}
bool HierarchicalListBoxModel::getSelectionIsCircular() { return true; }
bool HierarchicalListBoxModel::getTopIsSelectable() { return false; }
juce::String HierarchicalListBoxModel::getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) { return {}; }
void HierarchicalListBoxModel::paintBackground(juce::Graphics &, int, int, int, int) {}

//==============================================================================
HierarchicalListBox::HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *m)
    : juce::ListBox(name, nullptr), model(m)
{
    // The base is built with a null model because the ListBoxModel part of this object does not
    // exist yet at that point. setModel asks for the row count straight away, so the model member
    // must already be set, as the initialiser list ensures.
    setModel(this);
    if (model != nullptr)
        setRowHeight(model->getRowHeight());
}

HierarchicalListBox::~HierarchicalListBox() = default;

SectionShape HierarchicalListBox::sectionShape(void *s) { return sectionShapeOf(model, s); }

// The :: is needed: inside the class the plain name finds this member, which takes a section
// pointer and not a shape.
int HierarchicalListBox::sectionRowCount(void *section) { return ::sectionRowCount(sectionShape(section)); }

void HierarchicalListBox::rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader)
{
    const SectionRowPlace place = sectionPlaceOfRow(model, row);
    *section = place.section;
    isHeader = place.isHeader;
    if (place.section != nullptr)
        rowInSection = place.rowInSection;
}

// A section starting at flat row 5 with one header row maps -1 to 5 and item 2 to 5 + 1 + 2 = 8.
// Neither the fold nor the number of showing items is checked, so the result stands for that item
// only while it shows.
void HierarchicalListBox::sectionAndRowToRow(void *section, int rowInSection, int &row)
{
    int start = 0;
    SectionShape shape;
    const bool found = sectionStartRow(model, section, start, shape);
    row = found ? start + sectionHeaderRows(shape) + rowInSection : 0;
}

int HierarchicalListBox::getNumRows() { return sectionedRowCount(model); }

void HierarchicalListBox::toggleHeaderOpen(void *section) { setHeaderOpen(section, !model->isSectionOpen(section)); }

// Notifies the model and refreshes the list even when the section already has the wanted state, so
// a model reacting in sectionOpeningChanged must not call back here unconditionally.
void HierarchicalListBox::setHeaderOpen(void *section, bool open)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetOpen(section, open);
    model->sectionOpeningChanged(section);
    // The model has to hold the new state by now, because updateContent asks getNumRows again and
    // that count depends on which sections are open.
    updateContent();
    repaint();
}

void HierarchicalListBox::toggleMoreOrLess(void *section)
{
    JUCE_ASSERT_MESSAGE_THREAD
    model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
    // The callback runs after the state changed but before the list has counted its rows again, so
    // the model sees the new setting while the list still has the old row layout.
    model->sectionShowingAllChanged(section);
    updateContent();
    repaint();
}

void HierarchicalListBox::scrollToSectionHeader(void *section)
{
    // This is the number of rows that do not fit. With 50 rows and 10 on screen d is 40, and a
    // header at flat row 20 gives 20 / 40 = 0.5, which puts it at the top. Rows beyond d give more
    // than 1, and the viewport then stops at its end.
    const int d = getNumRows() - getNumRowsOnScreen();
    // When everything fits there is nothing to scroll, and leaving here also keeps d = 0 out of
    // the division below.
    if (d <= 0) {
        setVerticalPosition(0.0);
        return;
    }
    int row = 0;
    sectionAndRowToRow(section, model->isSectionHeaderVisible(section) ? -1 : 0, row);
    setVerticalPosition((double)row / (double)d);
}

// The returned reference is overwritten by the next call from any list of this class, so a caller
// that keeps the rows or calls out while reading them needs its own copy.
const juce::SparseSet<int> &HierarchicalListBox::transformRows(const juce::SparseSet<int> &rows, void **section)
{
    static juce::SparseSet<int> result;  // shared, as documented: main thread only
    JUCE_ASSERT_MESSAGE_THREAD
    sectionRowsOf(model, rows, result, section);
    return result;
}

//==============================================================================
PlixLookAndFeel &HierarchicalListBox::plixLook()
{
    // Looked up on each call because a component's look-and-feel can change with its parent or by
    // a later setLookAndFeel. The fallback is built at the first need and then kept for the life
    // of the list.
    if (auto *look = dynamic_cast<PlixLookAndFeel *>(&getLookAndFeel()))
        return *look;
    if (ownLook == nullptr)
        ownLook = std::make_unique<PlixLookAndFeel>();
    return *ownLook;
}

void HierarchicalListBox::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool rowSelected)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, row);
    // JUCE may ask for rows past the end of the list to fill the visible area; those have no
    // section and stay unpainted.
    if (at.section == nullptr)
        return;
    if (at.isHeader)
        paintHeader(at.section, g, width, height, rowSelected);
    else
        paintItem(at.section, at.rowInSection, g, width, height, rowSelected);
}

void HierarchicalListBox::paintHeader(void *s, juce::Graphics &g, int w, int h, bool rowSelected)
{
    // A model that returns true takes over the whole header, so neither title nor switch is drawn
    // after it.
    if (model->paintSectionHeader(s, g, w, h, rowSelected))
        return;
    juce::String title = model->getSectionHeaderName(s);
    // The count is of all the section's items, not of those showing: 35 items of which 20 show
    // still give "(35)".
    if (model->getSectionHeaderShowItemCount(s))
        title << " (" << model->getNumRowsForSection(s) << ")";
    const bool open = model->isSectionOpen(s);
    // An empty text stands for no switch, which is what a folded section gets however many items
    // it has.
    const juce::String more = open && model->sectionShowsMoreOrLess(s) ? model->getSectionHeaderShowMoreText(s)
                                                                        : juce::String();
    // The look-and-feel leaves the switch out where it would run into the title.
    plixLook().paintSectionHeader(g, w, h, rowSelected && model->sectionHeaderIsSelectable(s), title, true, open,
                                  model->getSectionHeaderFont(s), more, false);
}

void HierarchicalListBox::paintItem(void *s, int row, juce::Graphics &g, int w, int h, bool rowSelected)
{
    if (model->paintSectionRowItem(s, row, g, w, h, rowSelected))
        return;
    juce::Image icon;
    juce::String name, description;
    model->getSectionItem(s, row, icon, nullptr, name, description);
    // The row's background colour reaches paintRowItem only as the current colour of g, as no
    // argument carries it, so it has to be set before that call.
    g.setColour(model->getSectionItemBackgroundColour(s, row, rowSelected));
    plixLook().paintRowItem(g, w, h, rowSelected, false, model->getSectionItemFont(s, row), icon, nullptr, name,
                            description, false);
}

//==============================================================================
void HierarchicalListBox::listBoxItemClicked(int row, const juce::MouseEvent &e)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, row);
    if (at.section == nullptr)
        return;
    if (!at.isHeader) {
        model->sectionItemClicked(at.section, at.rowInSection, e);
        return;
    }
    // The model is asked first and can claim the click, which then neither folds the section nor
    // changes how many items it shows.
    if (model->sectionHeaderClicked(at.section, e))
        return;
    // On a header a click at x = 17 folds or unfolds; from x = 18 on, anywhere along the row, it
    // works the show-more switch if the section has one.
    if (e.x <= 17)
        toggleHeaderOpen(at.section);
    else if (model->sectionShowsMoreOrLess(at.section))
        toggleMoreOrLess(at.section);
}

void HierarchicalListBox::listBoxItemDoubleClicked(int row, const juce::MouseEvent &e)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, row);
    if (at.section == nullptr)
        return;
    if (at.isHeader)
        toggleHeaderOpen(at.section);
    else
        model->sectionItemDoubleClicked(at.section, at.rowInSection, e);
}

// JUCE recycles row components, so existing may have served an item row while this row is now a
// header or lies past the end. Such rows carry no component, and existing must be deleted here
// because the list box has handed it over.
juce::Component *HierarchicalListBox::refreshComponentForRow(int row, bool rowSelected, juce::Component *existing)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, row);
    if (at.section != nullptr && !at.isHeader)
        return model->refreshComponentForSectionRow(at.section, at.rowInSection, rowSelected, existing);
    delete existing;
    return nullptr;
}

// JUCE passes -1 when nothing is selected. That finds no section, so the model hears neither of an
// emptied selection nor of a selected header.
void HierarchicalListBox::selectedRowsChanged(int lastRow)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, lastRow);
    if (at.section != nullptr && !at.isHeader)
        model->selectedRowsChangedInSection(at.section, at.rowInSection);
}

void HierarchicalListBox::deleteKeyPressed(int lastRow)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, lastRow);
    // Passed on without a check: the model must cope with a null section when no row is selected,
    // and with row -1 for a header.
    model->deleteKeyPressed(at.section, at.rowInSection);
}

void HierarchicalListBox::returnKeyPressed(int lastRow)
{
    const SectionRowPlace at = sectionPlaceOfRow(model, lastRow);
    model->returnKeyPressed(at.section, at.rowInSection);
}

juce::var HierarchicalListBox::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    void *s = nullptr;
    // Copied on purpose, so that a model which makes another list call transformRows while it
    // builds the description does not change the rows under its own hands.
    const juce::SparseSet<int> inSection = transformRows(rows, &s);
    return model->getSectionDragSourceDescription(s, inSection);
}

bool HierarchicalListBox::keyPressed(const juce::KeyPress &key)
{
    // Mouse button flags are dropped first, so an arrow pressed while a button is held still
    // counts as plain. Shift with an arrow fails the test and goes to the base class, which
    // extends the selection.
    if ((key.isKeyCode(juce::KeyPress::upKey) || key.isKeyCode(juce::KeyPress::downKey)) &&
        key.getModifiers().withoutMouseButtons().getRawFlags() == 0)
        return otherKeyPressed(key, getLastRowSelected());
    return juce::ListBox::keyPressed(key);
}

// An arrow is reported as handled even when the selection cannot move, so it does not travel on to
// the parent component.
bool HierarchicalListBox::otherKeyPressed(const juce::KeyPress &key, int lastRow)
{
    if (key.isKeyCode(juce::KeyPress::upKey)) {
        selectPrevious();
        return true;
    }
    if (key.isKeyCode(juce::KeyPress::downKey)) {
        selectNext();
        return true;
    }
    return model != nullptr && model->otherKeyPressed(key, lastRow);
}

// The step is taken from the first selected row, the lowest one in a multiple selection, or from
// -1 when there is none. The model is used without a null check, so callers test it before.
SectionNavigationFacts HierarchicalListBox::navigationFacts()
{
    return sectionNavigationFactsOf(model, getNumRows(), getSelectedRow(0), model->getSelectionIsCircular(), model->getTopIsSelectable());
}

// Moving is split in two: the navigate functions work out a step from the gathered facts alone,
// and this applies it to the list and the model.
void HierarchicalListBox::follow(const SectionNavigation &step) { followSectionStep(*this, model, step); }

void HierarchicalListBox::selectNext()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model != nullptr)
        follow(sectionNavigateNext(navigationFacts()));
}

void HierarchicalListBox::selectPrevious()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model != nullptr)
        follow(sectionNavigatePrevious(navigationFacts()));
}
