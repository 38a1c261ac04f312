/*
** The list of rows of varying height (see IrregularListBox.h). The viewport holds the row components for
** the rows on screen only; every position comes from the prefix table of first lines.
*/
#include "ui/dataview/lists/IrregularListBox.h"

#include <algorithm>
#include <limits>

//==============================================================================
int IrregularListBoxModel::getLinesForRow(int) { return 1; }
// A null return leaves the row to paintListBoxItem alone. An override takes charge of the
// component it is given: RowComponent releases it before the call and then owns whatever comes
// back.
juce::Component *IrregularListBoxModel::refreshComponentForRow(int, bool, juce::Component *) { return nullptr; }
void IrregularListBoxModel::listBoxItemClicked(int, const juce::MouseEvent &) {}
void IrregularListBoxModel::listBoxItemDoubleClicked(int, const juce::MouseEvent &) {}
void IrregularListBoxModel::listBoxItemMouseMoved(int, const juce::MouseEvent &) {}
void IrregularListBoxModel::backgroundClicked(const juce::MouseEvent &) {}
void IrregularListBoxModel::selectedRowsChanged(int) {}
void IrregularListBoxModel::deleteKeyPressed(int) {}
void IrregularListBoxModel::returnKeyPressed(int) {}
void IrregularListBoxModel::listWasScrolled() {}
// The void result means "no drag": mouseDrag starts one only for a description that is neither
// void nor an empty string.
juce::var IrregularListBoxModel::getDragSourceDescription(const juce::SparseSet<int> &) { return {}; }
juce::String IrregularListBoxModel::getTooltipForRow(int) { return {}; }
juce::MouseCursor IrregularListBoxModel::getMouseCursorForRow(int) { return juce::MouseCursor::NormalCursor; }
void IrregularListBoxModel::paintBackground(juce::Graphics &, int, int, int, int) {}

namespace {
// Tells mouseDown whether the press could turn into a scroll, in which case selecting has to wait
// for the release.
bool wouldScrollOnDrag(const juce::Viewport *vp, const juce::MouseInputSource &src)
{
    if (vp == nullptr)
        return false;
    switch (vp->getScrollOnDragMode()) {
    case juce::Viewport::ScrollOnDragMode::all:
        return true;
    case juce::Viewport::ScrollOnDragMode::nonHover:
        // In this mode a touch, which cannot hover, scrolls by dragging, while a mouse does not
        // and may select at once.
        return !src.canHover();
    case juce::Viewport::ScrollOnDragMode::never:
        return false;
    }
    return false;
}
}  // namespace

//==============================================================================
class IrregularListBox::RowComponent : public juce::Component, public juce::TooltipClient {
public:
    explicit RowComponent(IrregularListBox &lb) : owner(lb) {}

    void paint(juce::Graphics &g) override
    {
        if (owner.model != nullptr)
            owner.model->paintListBoxItem(row, g, getWidth(), getHeight(), isSelected);
    }

    // Runs on every layout, even when the component keeps its row, so the model's
    // refreshComponentForRow must be cheap and cope with being asked again for the same row.
    void update(int newRow, bool nowSelected)
    {
        // Scrolling lays the rows out again and again; a component that still shows the same row
        // in the same state need not be painted anew.
        if (row != newRow || isSelected != nowSelected) {
            repaint();
            row = newRow;
            isSelected = nowSelected;
        }
        if (auto *m = owner.model) {
            setMouseCursor(m->getMouseCursorForRow(row));
            // Releasing first matters: custom is empty during the call, so reset does not delete a
            // component the model hands back for reuse. A model that returns a different one must
            // dispose of the one it was given.
            custom.reset(m->refreshComponentForRow(newRow, nowSelected, custom.release()));
            if (custom != nullptr) {
                addAndMakeVisible(custom.get());
                custom->setBounds(getLocalBounds());
            }
        }
    }

    void performSelection(const juce::MouseEvent &e, bool isMouseUp)
    {
        // The selection changes before the click is reported, so the model finds the new selection
        // when listBoxItemClicked asks for it.
        owner.selectRowsBasedOnModifierKeys(row, e.mods, isMouseUp);
        if (auto *m = owner.model)
            m->listBoxItemClicked(row, e);
    }

    void mouseDown(const juce::MouseEvent &e) override
    {
        // Cleared before the enabled check, so a disabled row cannot act on flags left by an
        // earlier press.
        isDragging = isDraggingToScroll = selectRowOnMouseUp = false;
        if (!isEnabled())
            return;
        // A row that is already selected waits for the release, so a drag can carry the whole
        // selection. With rows 2 to 5 selected, a press on 3 keeps all four; a release without a
        // drag then narrows the selection to 3.
        if (owner.selectOnMouseDown && !isSelected && !wouldScrollOnDrag(owner.getViewport(), e.source))
            performSelection(e, false);
        else
            selectRowOnMouseUp = true;
    }

    void mouseUp(const juce::MouseEvent &e) override
    {
        // Either kind of drag cancels the pending selection, so dropping rows or scrolling by
        // touch leaves the selection as it was.
        if (isEnabled() && selectRowOnMouseUp && !(isDragging || isDraggingToScroll))
            performSelection(e, true);
    }

    void mouseDoubleClick(const juce::MouseEvent &e) override
    {
        if (isEnabled() && owner.model != nullptr)
            owner.model->listBoxItemDoubleClicked(row, e);
    }

    void mouseDrag(const juce::MouseEvent &e) override
    {
        if (auto *m = owner.model) {
            // isDragging limits a press to one drag start, although mouseDrag arrives for every
            // movement.
            if (isEnabled() && e.mouseWasDraggedSinceMouseDown() && !isDragging) {
                juce::SparseSet<int> rows;
                // When rows are selected on release, the pressed row may not be in the selection
                // yet; it is then dragged by itself and the selected rows stay behind.
                if (owner.selectOnMouseDown || owner.isRowSelected(row))
                    rows = owner.getSelectedRows();
                else
                    rows.addRange(juce::Range<int>::withStartAndLength(row, 1));
                if (rows.size() > 0) {
                    const juce::var description = m->getDragSourceDescription(rows);
                    // A refusal leaves isDragging false, so the model is asked again on the next
                    // movement and the release may still select the row.
                    if (!(description.isVoid() || (description.isString() && description.toString().isEmpty()))) {
                        isDragging = true;
                        owner.startDragAndDrop(e, rows, description, true);
                    }
                }
            }
        }
        // Latched once seen: the viewport may have stopped scrolling by the time the button is
        // released, yet that release must not select.
        if (!isDraggingToScroll)
            if (auto *vp = owner.getViewport())
                isDraggingToScroll = vp->isCurrentlyScrollingOnDrag();
    }

    void mouseMove(const juce::MouseEvent &e) override
    {
        if (isEnabled() && owner.model != nullptr)
            owner.model->listBoxItemMouseMoved(row, e);
    }

    void mouseExit(const juce::MouseEvent &e) override
    {
        // Row -1 tells the model that the pointer has left the row, so it can drop any hover
        // state.
        if (isEnabled() && owner.model != nullptr)
            owner.model->listBoxItemMouseMoved(-1, e);
    }

    void resized() override
    {
        if (custom != nullptr)
            custom->setBounds(getLocalBounds());
    }

    juce::String getTooltip() override { return owner.model != nullptr ? owner.model->getTooltipForRow(row) : juce::String(); }

    int getRow() const noexcept { return row; }

private:
    IrregularListBox &owner;
    std::unique_ptr<juce::Component> custom;
    int row = -1;
    bool isSelected = false, isDragging = false, isDraggingToScroll = false, selectRowOnMouseUp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RowComponent)
};

//==============================================================================
class IrregularListBox::ListViewport : public juce::Viewport {
public:
    // Neither the viewport nor its content takes keyboard focus, which leaves it with the list
    // box, where the selection keys are handled. The content component belongs to the viewport,
    // which deletes it.
    explicit ListViewport(IrregularListBox &lb) : owner(lb)
    {
        setWantsKeyboardFocus(false);
        auto *content = new juce::Component();
        content->setWantsKeyboardFocus(false);
        setViewedComponent(content, true);
    }

    // A row's component is found by its number modulo the count in use, so rows that stay on
    // screen keep their components. With 5 in use, rows 7 to 11 sit in slots 2, 3, 4, 0, 1;
    // scrolling to rows 8 to 12 changes slot 2 alone, from row 7 to 12. The second modulo keeps a
    // negative row inside the array.
    RowComponent *getComponentForRow(int row) const noexcept
    {
        if (used == 0)
            return nullptr;
        return rows[((row % used) + used) % used];
    }

    /** The row component showing that row on screen, or null. */
    RowComponent *getComponentForRowIfOnscreen(int row) const noexcept
    {
        return (row >= firstIndex && row < firstIndex + used) ? getComponentForRow(row) : nullptr;
    }

    // The rows are laid out before the model hears of the scroll, so listWasScrolled sees
    // components for the new position.
    void visibleAreaChanged(const juce::Rectangle<int> &) override
    {
        updateVisibleArea(true);
        if (owner.model != nullptr)
            owner.model->listWasScrolled();
    }

    // Fits the content to the table's height and the view's width. Setting the bounds may call
    // visibleAreaChanged, which comes back here and lays the rows out; hasUpdated records that, so
    // the layout is not done twice. With false the caller accepts that no layout happens unless
    // the view moved.
    void updateVisibleArea(bool makeSureItUpdatesContent)
    {
        hasUpdated = false;
        auto &content = *getViewedComponent();
        const int newX = content.getX();
        int newY = content.getY();
        const int newW = std::max(owner.minimumRowWidth, getMaximumVisibleWidth());
        const int newH = owner.getContentHeight();
        // Content that has shrunk must not leave a gap below its last row. In a view of 300,
        // content going from 1000 to 600 at position -500 would end at 100, so it is moved to
        // -300. Content shorter than the view is left where it is.
        if (newY + newH < getMaximumVisibleHeight() && newH > getMaximumVisibleHeight())
            newY = getMaximumVisibleHeight() - newH;
        content.setBounds(newX, newY, newW, newH);
        if (makeSureItUpdatesContent && !hasUpdated)
            updateContents();
    }

    /** The content sized and placed at once with its end at the bottom of the view: one notice of the move to
        the viewport, which lays the rows out there (here when nothing moved). */
    void showEnd()
    {
        hasUpdated = false;
        auto &content = *getViewedComponent();
        const int newW = std::max(owner.minimumRowWidth, getMaximumVisibleWidth());
        const int newH = owner.getContentHeight();
        // Content of 1000 in a view of 300 goes to -700; content that fits goes to 0, so a short
        // list starts at the top.
        content.setBounds(content.getX(), -std::max(0, newH - getMaximumVisibleHeight()), newW, newH);
        if (!hasUpdated)
            updateContents();
    }

    // Gives every row on screen a component, with its bounds and selection state. At least one
    // component is laid out even when the list is empty, so the model can be asked about a row
    // number it does not have and must tolerate that.
    void updateContents()
    {
        hasUpdated = true;
        const int lh = owner.lineHeight;
        if (lh < 1)
            return;
        auto &content = *getViewedComponent();
        const int y = getViewPositionY();
        const int w = content.getWidth();
        // Finds the row at the view's top edge, which may be partly hidden, then the first one
        // shown from its top, then the one reaching the bottom edge, which may be cut off despite
        // its name. With one-line rows of 20 in a view of 100 scrolled to 5, these are rows 0, 1
        // and 5.
        firstIndex = owner.firstVisibleRowAt(y);
        firstWholeIndex = owner.firstVisibleRowAt(y + lh - 1);
        lastWholeIndex = owner.firstVisibleRowAt(y + getMaximumVisibleHeight() - 1);
        const int n = std::max(lastWholeIndex - firstIndex, 0);
        // Components past those the screen needs now are hidden, not deleted: a list emptied and filled again
        // (a console cleared, then a burst) takes them back instead of making them anew.
        while (rows.size() < n + 1) {
            auto *rc = rows.add(new RowComponent(owner));
            content.addChildComponent(rc);
        }
        for (int j = n + 1; j < used; j++)
            rows[j]->setVisible(false);
        // Must be set before the rows are placed below, because getComponentForRow derives the
        // slot from it. A change in this count can move every row to another component, which
        // update then refreshes.
        used = n + 1;
        for (int j = 0; j < used; j++)
            rows[j]->setVisible(true);
        // Tops are in content coordinates; one lookup is enough, as each further row starts where
        // the last one ended.
        int top = owner.getRowTop(firstIndex);
        for (int j = 0; j <= n; j++) {
            const int row = firstIndex + j;
            const int h = owner.getRowHeight(row);
            if (auto *rc = getComponentForRow(row)) {
                // Bounds come before update, which sizes the custom component to the row's current
                // area.
                rc->setBounds(0, top, w, h);
                rc->update(row, owner.isRowSelected(row));
            }
            top += h;
        }
    }

    void scrollToTop(int row) { setViewPosition(getViewPositionX(), owner.getRowTop(row)); }
    void scrollToBottomOf(int row)
    {
        // Aligns the row's end with the bottom of the view: top 480 and height 60 in a view of 300
        // give position 240. The limit of 0 covers rows near the start of the list.
        setViewPosition(getViewPositionX(),
                        std::max(0, owner.getRowTop(row) + owner.getRowHeight(row) - getMaximumVisibleHeight()));
    }

    // Brings a newly selected row into view and refreshes the selection marks. The caller must
    // already have changed the selection, since the layout reads it, but must pass the previously
    // selected row, which tells a page jump from a single step.
    void selectRow(int row, bool dontScroll, int lastSelectedRow, int totalRows, bool isMouseClick)
    {
        hasUpdated = false;
        if (!dontScroll) {
            if (row <= firstWholeIndex) {
                // A clicked row at the edge is at least partly visible, so the list stays still
                // under the pointer. The same exception applies at the bottom edge.
                if (!(row == firstWholeIndex && isMouseClick && owner.getRowHeight(row) > 1))
                    scrollToTop(row);
            } else if (row >= lastWholeIndex) {
                const int rowsOnScreen = lastWholeIndex - firstWholeIndex;
                // A keyboard jump of a screen or more puts the row at the top instead of the
                // bottom. With rows 0 to 9 on screen out of 100, rowsOnScreen is 9: going from 5
                // to 16 passes 5 + 9 and scrolls 16 to the top, while a step from 9 to 10 just
                // aligns row 10 with the bottom. The top row is limited to 91 here.
                if (rowsOnScreen < totalRows - 1 && row >= lastSelectedRow + rowsOnScreen && !isMouseClick) {
                    scrollToTop(juce::jlimit(0, std::max(0, totalRows - rowsOnScreen), row));
                    // The rows below that top may be taller than those the count was made of: the row
                    // jumped to must still end up wholly on screen.
                    if (owner.getRowTop(row) + owner.getRowHeight(row) > getViewPositionY() + getMaximumVisibleHeight())
                        scrollToBottomOf(row);
                } else if (!(row == lastWholeIndex && isMouseClick && owner.getRowHeight(row) > 1))
                    scrollToBottomOf(row);
            }
        }
        // Without a scroll there was no notice and so no layout; the row components still have to
        // learn the new selection.
        if (!hasUpdated)
            updateContents();
    }

    void scrollToEnsureRowIsOnscreen(int row)
    {
        // The row at the bottom edge counts as not wholly shown; if it does end exactly there, the
        // computed position equals the current one and nothing moves.
        if (row < firstWholeIndex)
            scrollToTop(row);
        else if (row >= lastWholeIndex)
            scrollToBottomOf(row);
    }

    void paint(juce::Graphics &g) override
    {
        // An opaque component has to cover its whole area, whatever the model's background
        // painting leaves out.
        if (isOpaque())
            g.fillAll(owner.backgroundColour());
        owner.paintBackground(g);
    }

    bool keyPressed(const juce::KeyPress &key) override
    {
        // The viewport would scroll on these keys. Returning false passes them to the list box
        // instead; with other modifiers, or Shift in a single-selection list, the viewport keeps
        // them.
        if (respondsToKey(key)) {
            const int allowed = owner.multipleSelection ? juce::ModifierKeys::shiftModifier : 0;
            if (key.getModifiers().withoutMouseButtons().withoutFlags(allowed).getRawFlags() == 0)
                return false;  // the list box moves the selection with these
        }
        return juce::Viewport::keyPressed(key);
    }

    // Results of the last updateContents; selecting and scrolling decide by them, so they must be
    // current before either is used.
    int firstIndex = 0, firstWholeIndex = 0, lastWholeIndex = 0;

private:
    IrregularListBox &owner;
    juce::OwnedArray<RowComponent> rows;
    int used = 0;   // rows[0, used) show rows, the others are hidden spares
    // Set by updateContents and cleared before the content is moved, so the mover can tell whether
    // a notice has already done the layout.
    bool hasUpdated = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ListViewport)
};

//==============================================================================
IrregularListBox::IrregularListBox(const juce::String &name, IrregularListBoxModel *m)
    : juce::Component(name), model(m)
{
    // The viewport has to exist before colourChanged runs, which sets its opacity.
    viewport = std::make_unique<ListViewport>(*this);
    addAndMakeVisible(viewport.get());
    setWantsKeyboardFocus(true);
    colourChanged();
}

// The viewport and its rows refer back to this list box, so they go first, while the members they
// use are still alive.
IrregularListBox::~IrregularListBox() { viewport.reset(); }

juce::Viewport *IrregularListBox::getViewport() const noexcept { return viewport.get(); }

// Asks for a rebuild of the whole prefix table; use it when rows were inserted, removed or
// reordered, or when any line count may differ.
void IrregularListBox::updateContent(bool showEnd)
{
    contentChanged(false, showEnd);
}

// For growth at the end only: the rows already in the table must keep their numbers and line
// counts, since the table is extended and not rebuilt.
void IrregularListBox::rowsAppended(bool showEnd)
{
    contentChanged(true, showEnd);
}

void IrregularListBox::rowsChanged(int first, int end)
{
    juce::SparseSet<int> rows;
    // An empty or reversed range leaves the set empty, and the overload below then returns without
    // touching the view.
    if (first < end)
        rows.addRange({first, end});
    rowsChanged(rows);
}

// Measures the given rows again while keeping the view steady: a list scrolled to its end stays
// there, otherwise the row at the top edge keeps its place. The number of rows must not have
// changed; that needs updateContent or rowsAppended.
void IrregularListBox::rowsChanged(const juce::SparseSet<int> &rows, bool toEnd)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (model == nullptr || rows.isEmpty() || rows[0] >= totalItems || rows[rows.size() - 1] < 0)
        return;
    // The position, the anchor row and the offset into it are all taken from the old heights, so
    // they must be read before the table changes.
    const int y = viewport->getViewPositionY(), visible = viewport->getMaximumVisibleHeight();
    const bool atEnd = toEnd || (getContentHeight() > visible && y + visible >= getContentHeight());
    const int anchor = firstVisibleRowAt(y);
    // With lines of 20, position 210 lies 10 into row 10, whose top is 200. If a row above grows
    // by two lines, the top becomes 240 and the view moves to 250. Should the anchor itself
    // shrink, the offset is held inside it.
    const int offset = anchor >= 0 ? y - getRowTop(anchor) : 0;
    for (int k = 0; k < rows.getNumRanges(); k++) {
        const juce::Range<int> range = rows.getRange(k);
        // Ranges may reach past either end of the list; the part outside is cut off, as the table
        // has no entries for it.
        offsets.change(std::max(range.getStart(), 0), std::min(range.getEnd(), totalItems),
                       [this](int r) { return model->getLinesForRow(r); });
    }
    int to = 0;
    if (atEnd)
        to = std::max(0, getContentHeight() - visible);
    else if (anchor >= 0)
        to = getRowTop(anchor) + std::min(offset, std::max(0, getRowHeight(anchor) - 1));
    // The content's new height reaches the viewport's scroll bars through its own resize notice; a new
    // position lays the rows out by the viewport's notice, an unchanged one here.
    viewport->updateVisibleArea(false);
    // Read after the content was resized, since shrinking content may already have moved the view.
    const int before = viewport->getViewPositionY();
    viewport->setViewPosition(viewport->getViewPositionX(), to);
    if (viewport->getViewPositionY() == before)
        viewport->updateContents();
}

// The common path of updateContent and rowsAppended: count the rows, bring the table up to date,
// drop selected rows that are gone, lay out, and tell the model last, so that its callback finds
// the list in its new state.
void IrregularListBox::contentChanged(bool appendedOnly, bool showEnd)
{
    JUCE_ASSERT_MESSAGE_THREAD
    hasDoneInitialUpdate = true;
    // A missing model or a negative count is treated as an empty list.
    totalItems = model != nullptr ? std::max(model->getNumRows(), 0) : 0;
    const auto linesForRow = [this](int r) { return model->getLinesForRow(r); };
    if (appendedOnly)
        offsets.append(totalItems, linesForRow);
    else
        offsets.rebuild(totalItems, linesForRow);
    jassert(offsets.rows() == totalItems);

    bool selectionChanged = false;
    // The set is sorted, so its last entry is the highest row. With 3, 8 and 12 selected and 10
    // rows left, 12 is removed and lastRowSelected becomes 3, the first one remaining, or -1 if
    // none remain.
    if (selected.size() > 0 && selected[selected.size() - 1] >= totalItems) {
        selected.removeRange({totalItems, std::numeric_limits<int>::max()});
        lastRowSelected = getSelectedRow(0);
        selectionChanged = true;
    }
    if (showEnd) {
        viewport->showEnd();
    } else {
        // A hidden list is sized but not forced to lay out its rows; visibilityChanged does that
        // when it is shown.
        viewport->updateVisibleArea(isVisible());
        // Makes the viewport work out its scroll bars for the new content size.
        viewport->resized();
    }
    if (selectionChanged && model != nullptr)
        model->selectedRowsChanged(lastRowSelected);
}

void IrregularListBox::setLineHeight(int height)
{
    // A height below 1 would give every row no height and stop updateContents from laying anything
    // out.
    lineHeight = std::max(1, height);
    viewport->setSingleStepSizes(20, lineHeight);
    updateContent();
}

int IrregularListBox::getRowHeight(int row) const
{
    // Rows in the table use the stored line count, which keeps heights consistent with tops. A
    // number outside it goes to the model, so getLinesForRow must accept rows that do not exist.
    if (row >= 0 && row < offsets.rows())
        return lineHeight * offsets.lines(row);
    return model != nullptr ? lineHeight * std::max(model->getLinesForRow(row), 0) : 0;
}

// For line counts 3, 1, 2 and a line height of 20, row 2 starts at 4 lines, or 80 pixels. The
// result is an int, so the content's full height in pixels has to fit one.
int IrregularListBox::getRowTop(int row) const { return (int)(offsets.firstLine(row) * lineHeight); }

int IrregularListBox::getContentHeight() const { return (int)(offsets.totalLines() * lineHeight); }

juce::Rectangle<int> IrregularListBox::getRowPosition(int row, bool relativeToComponentTopLeft) const
{
    // Without the correction below, the position is the one the row would have with the list
    // scrolled to its top.
    int y = viewport->getY() + getRowTop(row);
    if (relativeToComponentTopLeft)
        y -= viewport->getViewPositionY();
    return {viewport->getX(), y, viewport->getViewedComponent()->getWidth(), getRowHeight(row)};
}

int IrregularListBox::getRowContainingPosition(int x, int y) const
{
    if (x < 0 || x >= getWidth())
        return -1;
    // Turns a y of the list box into a content position by adding the scroll and removing the
    // viewport's inset. The sum is made in 64 bits so that it cannot overflow. A position below
    // the last row gives -1.
    const int row = offsets.rowAtPixel((int64_t)y + viewport->getViewPositionY() - viewport->getY(), lineHeight);
    return row < totalItems ? row : -1;
}

int IrregularListBox::getVisibleRowWidth() const { return viewport->getViewWidth(); }

int IrregularListBox::firstVisibleRowAt(int p) const { return offsets.firstRowEndingAtOrAfter(p, lineHeight); }

// Counts the rows needed to fill the view from the one at its top edge, plus one. In a view of
// 100, rows of 40 reach 120 after three, giving 4. The keyboard uses this as its page size.
int IrregularListBox::calculateVisibleRows() const
{
    const int visible = viewport->getMaximumVisibleHeight();
    int row = firstVisibleRowAt(viewport->getViewPositionY());
    int count = 0, height = 0;
    while (height < visible && row >= 0 && row < totalItems) {
        height += getRowHeight(row++);
        count++;
    }
    return count + 1;
}

void IrregularListBox::scrollToEnsureRowIsOnscreen(int row) { viewport->scrollToEnsureRowIsOnscreen(row); }

void IrregularListBox::repaintRow(int row) { repaint(getRowPosition(row, true)); }

int IrregularListBox::getSelectedRow(int index) const
{
    return juce::isPositiveAndBelow(index, selected.size()) ? selected[index] : -1;
}

//==============================================================================
void IrregularListBox::selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!multipleSelection)
        deselectOthersFirst = true;
    // Selecting a row again does nothing, not even scroll or notify, unless other selected rows
    // have to be dropped.
    if (selected.contains(row) && !(deselectOthersFirst && selected.size() > 1))
        return;
    if (juce::isPositiveAndBelow(row, totalItems)) {
        if (deselectOthersFirst)
            selected.clear();
        selected.addRange({row, row + 1});
        // Without an area there is nothing to scroll within, and the page arithmetic would be
        // meaningless.
        if (getHeight() == 0 || getWidth() == 0)
            dontScroll = true;
        // The selection is already changed, as the layout reads it, but lastRowSelected still
        // holds the previous row, which the viewport needs to recognise a page jump.
        viewport->selectRow(row, dontScroll, lastRowSelected, totalItems, isMouseClick);
        lastRowSelected = row;
        if (model != nullptr)
            model->selectedRowsChanged(row);
    } else if (deselectOthersFirst) {
        // A row outside the list counts as "select nothing" when the others were to go; otherwise
        // the call has no effect.
        deselectAllRows();
    }
}

void IrregularListBox::deselectRow(int row)
{
    if (!selected.contains(row))
        return;
    selected.removeRange({row, row + 1});
    // The lowest remaining row takes over as the origin for arrows and Shift, or -1 when none is
    // left.
    if (row == lastRowSelected)
        lastRowSelected = getSelectedRow(0);
    viewport->updateContents();
    if (model != nullptr)
        model->selectedRowsChanged(lastRowSelected);
}

void IrregularListBox::deselectAllRows()
{
    if (selected.isEmpty())
        return;
    selected.clear();
    lastRowSelected = -1;
    viewport->updateContents();
    if (model != nullptr)
        model->selectedRowsChanged(lastRowSelected);
}

// Other selected rows are kept in a multiple-selection list; in a single-selection list,
// selectRowInternal drops them anyway.
void IrregularListBox::flipRowSelection(int row)
{
    if (isRowSelected(row))
        deselectRow(row);
    else
        selectRowInternal(row, false, false, true);
}

void IrregularListBox::selectRangeOfRows(int first, int last, bool dontScroll)
{
    if (multipleSelection && first != last) {
        // Callers may pass ends outside the list, such as -1 from Shift and up on row 0 or the
        // largest int for "select all".
        const int top = std::max(totalItems - 1, 0);
        first = juce::jlimit(0, top, first);
        last = juce::jlimit(0, top, last);
        selected.addRange({std::min(first, last), std::max(first, last) + 1});
        // The last row is taken out again so that selectRowInternal does not return early. For 3
        // to 7, rows 3 to 6 are added silently, then selecting 7 scrolls, makes it lastRowSelected
        // and notifies the model once. Rows selected before stay selected.
        selected.removeRange({last, last + 1});
    }
    selectRowInternal(last, dontScroll, false, true);
}

void IrregularListBox::selectRowsBasedOnModifierKeys(int row, juce::ModifierKeys mods, bool isMouseUpEvent)
{
    // The order decides between modifiers: Command wins over Shift, and Shift needs an earlier row
    // to extend from.
    if (multipleSelection && (mods.isCommandDown() || alwaysFlipSelection)) {
        flipRowSelection(row);
    } else if (multipleSelection && mods.isShiftDown() && lastRowSelected >= 0) {
        // A popup click on a selected row, passed over below, leaves the selection alone, so the
        // menu can apply to all of it.
        selectRangeOfRows(lastRowSelected, row, false);
    } else if (!(mods.isPopupMenu() && isRowSelected(row))) {
        selectRowInternal(row, false, !(multipleSelection && !isMouseUpEvent && isRowSelected(row)), true);
    }
}

//==============================================================================
juce::Image IrregularListBox::createSnapshotOfRows(const juce::SparseSet<int> &rows, int &imageX, int &imageY)
{
    juce::Rectangle<int> area;
    // Two passes over the visible rows follow: the first finds the area they cover, the second
    // draws them into an image of that size. Rows scrolled out of view are left out of the
    // picture.
    const int firstRow = getRowContainingPosition(0, viewport->getY());
    for (int i = calculateVisibleRows() + 1; --i >= 0;) {
        if (!rows.contains(firstRow + i))
            continue;
        if (auto *rc = viewport->getComponentForRowIfOnscreen(firstRow + i)) {
            const auto pos = getLocalPoint(rc, juce::Point<int>());
            area = area.getUnion({pos.x, pos.y, rc->getWidth(), rc->getHeight()});
        }
    }
    area = area.getIntersection(getLocalBounds());
    imageX = area.getX();
    imageY = area.getY();
    // At least one pixel each way, because the area is empty when none of the dragged rows is on
    // screen.
    juce::Image snapshot(juce::Image::ARGB, std::max(area.getWidth(), 1), std::max(area.getHeight(), 1), true);
    for (int i = calculateVisibleRows() + 1; --i >= 0;) {
        if (!rows.contains(firstRow + i))
            continue;
        if (auto *rc = viewport->getComponentForRowIfOnscreen(firstRow + i)) {
            juce::Graphics g(snapshot);
            // Moves a row's origin into image coordinates: with the area starting at y 40, a row
            // at y 60 is drawn at 20.
            g.setOrigin(getLocalPoint(rc, juce::Point<int>()) - area.getPosition());
            if (g.reduceClipRegion(rc->getLocalBounds())) {
                // The row and its children are blended as one layer, so overlapping parts do not
                // show through each other.
                g.beginTransparencyLayer(0.6f);
                rc->paintEntireComponent(g, false);
                g.endTransparencyLayer();
            }
        }
    }
    return snapshot;
}

void IrregularListBox::startDragAndDrop(const juce::MouseEvent &e, const juce::SparseSet<int> &rows,
                                        const juce::var &description, bool allowDraggingToOtherWindows)
{
    // Dragging needs an ancestor that is a DragAndDropContainer; without one the call does
    // nothing.
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    int x = 0, y = 0;
    const juce::Image image = createSnapshotOfRows(rows, x, y);
    const auto p = e.getEventRelativeTo(this).getPosition();
    // The image's corner relative to the pointer, so the picture starts right over the rows. A
    // corner at (0, 40) and a pointer at (30, 55) give (-30, -15).
    const juce::Point<int> offset(x - p.x, y - p.y);
    container->startDragging(description, this, juce::ScaledImage(image), allowDraggingToOtherWindows, &offset,
                             &e.source);
}

void IrregularListBox::paintBackground(juce::Graphics &g)
{
    if (model != nullptr)
        model->paintBackground(g, 0, 0, getWidth(), getHeight());
}

//==============================================================================
void IrregularListBox::mouseMove(const juce::MouseEvent &e)
{
    if (model != nullptr)
        model->listBoxItemMouseMoved(-1, e);
}

void IrregularListBox::mouseExit(const juce::MouseEvent &e) { mouseMove(e); }

void IrregularListBox::mouseUp(const juce::MouseEvent &e)
{
    // A release that ends a drag is not a click and is not reported.
    if (e.mouseWasClicked() && model != nullptr)
        model->backgroundClicked(e);
}

void IrregularListBox::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    bool used = false;
    // Each axis goes to its own scroll bar if that is showing, so a diagonal movement can drive
    // both. If neither takes it, the base class passes the event on, and an enclosing view can
    // scroll.
    if (wheel.deltaX != 0.0f && viewport->getHorizontalScrollBar().isVisible()) {
        used = true;
        viewport->getHorizontalScrollBar().mouseWheelMove(e, wheel);
    }
    if (wheel.deltaY != 0.0f && viewport->getVerticalScrollBar().isVisible()) {
        used = true;
        viewport->getVerticalScrollBar().mouseWheelMove(e, wheel);
    }
    if (!used)
        juce::Component::mouseWheelMove(e, wheel);
}

void IrregularListBox::visibilityChanged() { viewport->updateVisibleArea(true); }

// Colours may be inherited from a parent, so a new place in the hierarchy can change the
// background and with it the opacity.
void IrregularListBox::parentHierarchyChanged() { colourChanged(); }

void IrregularListBox::paint(juce::Graphics &)
{
    // Fills a list that is shown before anyone has called updateContent; contentChanged sets the
    // flag, so this happens once.
    if (!hasDoneInitialUpdate)
        updateContent();
}

void IrregularListBox::paintOverChildren(juce::Graphics &g)
{
    if (outlineThickness > 0) {
        g.setColour(findColour(juce::ListBox::outlineColourId));
        g.drawRect(getLocalBounds(), outlineThickness);
    }
}

bool IrregularListBox::keyPressed(const juce::KeyPress &key)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const int visible = calculateVisibleRows();
    // Shift extends only from an existing selection; without one the keys behave as if Shift were
    // not held.
    const bool extending = multipleSelection && lastRowSelected >= 0 && key.getModifiers().isShiftDown();
    const int last = lastRowSelected;
    if (key.isKeyCode(juce::KeyPress::upKey)) {
        if (extending)
            selectRangeOfRows(last, last - 1, false);
        else
            selectRowInternal(std::max(0, last - 1), false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::downKey)) {
        if (extending)
            selectRangeOfRows(last, last + 1, false);
        else
            selectRowInternal(std::min(totalItems - 1, std::max(0, last) + 1), false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::pageUpKey)) {
        if (extending)
            selectRangeOfRows(last, last - visible, false);
        else
            selectRowInternal(std::max(0, std::max(0, last) - visible), false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::pageDownKey)) {
        if (extending)
            selectRangeOfRows(last, last + visible, false);
        else
            selectRowInternal(std::min(totalItems - 1, std::max(0, last) + visible), false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::homeKey)) {
        if (extending)
            selectRangeOfRows(last, 0, false);
        else
            selectRowInternal(0, false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::endKey)) {
        if (extending)
            selectRangeOfRows(last, totalItems - 1, false);
        else
            selectRowInternal(totalItems - 1, false, true, false);
    } else if (key.isKeyCode(juce::KeyPress::returnKey) && isRowSelected(lastRowSelected)) {
        // The key counts as handled even without a model. With no selected row the test above
        // fails and the key goes on to the parent.
        if (model != nullptr)
            model->returnKeyPressed(lastRowSelected);
    } else if ((key.isKeyCode(juce::KeyPress::deleteKey) || key.isKeyCode(juce::KeyPress::backspaceKey)) &&
               isRowSelected(lastRowSelected)) {
        if (model != nullptr)
            model->deleteKeyPressed(lastRowSelected);
    } else if (multipleSelection && key == juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0)) {
        // The oversized end is clamped to the last row, which also becomes lastRowSelected and is
        // scrolled into view.
        selectRangeOfRows(0, std::numeric_limits<int>::max(), false);
    } else {
        return false;
    }
    return true;
}

bool IrregularListBox::keyStateChanged(bool isKeyDown)
{
    using K = juce::KeyPress;
    // Claims key state changes while one of these keys is down, so that they do not travel on to
    // parent components.
    return isKeyDown && (K::isKeyCurrentlyDown(K::upKey) || K::isKeyCurrentlyDown(K::pageUpKey) ||
                         K::isKeyCurrentlyDown(K::downKey) || K::isKeyCurrentlyDown(K::pageDownKey) ||
                         K::isKeyCurrentlyDown(K::homeKey) || K::isKeyCurrentlyDown(K::endKey) ||
                         K::isKeyCurrentlyDown(K::returnKey));
}

void IrregularListBox::resized()
{
    // The inset keeps the viewport clear of the outline that paintOverChildren draws on top.
    viewport->setBoundsInset(juce::BorderSize<int>(outlineThickness));
    viewport->setSingleStepSizes(20, lineHeight);
    viewport->updateVisibleArea(false);
}

juce::Colour IrregularListBox::backgroundColour() const { return findColour(juce::ListBox::backgroundColourId); }

void IrregularListBox::colourChanged()
{
    // Both components follow the background colour: a translucent one must let the parent show
    // through, and the viewport fills its area only while opaque.
    setOpaque(backgroundColour().isOpaque());
    viewport->setOpaque(isOpaque());
    repaint();
}
