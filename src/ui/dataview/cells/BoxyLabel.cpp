/*
** The label cell's text field (see BoxyLabel.h). The table is reached through the cell's SafePointer: a
** client may rebuild the table while it handles a step of a drag or a committed text.
*/
#include "ui/dataview/cells/BoxyLabel.h"

#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/DataTableComponent.h"

#include <cassert>

// Runs a table cell's label as display, in-place editor and vertical drag control. A press
// notifies the table, may begin a value drag and starts a short timer; each drag step writes a new
// value through the table and reads back what it holds, and the release ends the drag. Calls into
// the table can delete this label or detach its cell, so the press and drag handlers keep a
// SafePointer to the label and fetch the table again before going on.
void BoxyLabelLookAndFeel::drawLabel(juce::Graphics &g, juce::Label &label)
{
    g.fillAll(label.findColour(juce::Label::backgroundColourId));
    if (!label.isBeingEdited()) {
        const juce::Font font(getLabelFont(label));
        g.setColour(label.findColour(juce::Label::textColourId));
        g.setFont(font);
        const auto area = getLabelBorderSize(label).subtractedFrom(label.getLocalBounds());
        // The area's height over the font's gives the number of lines, at least 1: a height of 30
        // with a font height of 14 allows 2.
        g.drawFittedText(label.getText(), area, label.getJustificationType(),
                         juce::jmax(1, (int) ((float) area.getHeight() / font.getHeight())),
                         label.getMinimumHorizontalScale());
        g.setColour(label.findColour(juce::Label::outlineColourId));
    } else if (label.isEnabled()) {
        g.setColour(label.findColour(juce::Label::outlineColourId));
    }
    g.drawRect(label.getLocalBounds());
}

juce::String BoxyLabel::DisallowedCharactersInputFilter::filterNewText(juce::TextEditor &, const juce::String &text)
{
    return dataCellFilterText(text, disallowed);
}

BoxyLabel::BoxyLabel(DataTableComponent &cell, juce::Label::Listener &l) : juce::Label({}, {}), owner(cell), listener(l)
{
    setLookAndFeel(&lookAndFeel);
}

// The edit is closed here and not left to the base destructor, because textWasEdited and
// editorAboutToBeHidden reach this class's versions only while this destructor runs.
BoxyLabel::~BoxyLabel()
{
    stopTimer();
    if (auto *o = owner.getOwner())
        if (isBeingEdited())
            o->clearEditedCell();
    // An open edit is committed, not lost.
    hideEditor(false);
    // Detached here so that the label no longer refers to lookAndFeel when the base destructors
    // run.
    setLookAndFeel(nullptr);
}

bool BoxyLabel::mayEdit()
{
    // A cell without a table cannot be edited, which also rules out starting a drag on it.
    auto *o = owner.getOwner();
    return isEnabled() && o != nullptr && o->canEditSectionCell(owner.getSection(), owner.getRow(), owner.getColumn());
}

void BoxyLabel::openEditor()
{
    if (mayEdit())
        showEditor();
}

void BoxyLabel::mouseDown(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<BoxyLabel> self;
    self = this;
    owner.notifyClicked();
    // The click may have led to this label's deletion; self is then null and no member may be
    // touched. The same holds after each notification below.
    if (self == nullptr)
        return;
    if (mayEdit()) {
        if (dragEnabled)
            beginDrag(e);
        if (self == nullptr)
            return;
        if (e.mods.isPopupMenu())
            owner.notifyContextualClicked();
        if (self == nullptr)
            return;
    }
    // Gives the press 200 ms to prove a click: mouseUp sets mouseReleased, and timerCallback
    // reports a drag only if that is still false and no editor is open.
    startTimer(200);
    mouseReleased = false;
}

void BoxyLabel::mouseDrag(const juce::MouseEvent &e)
{
    if (!dragging)
        return;
    juce::Component::SafePointer<BoxyLabel> self;
    self = this;
    const int y = e.getScreenY();
    // Screen y grows downwards, so moving up is positive: from 300 to 297 gives 3, which adds 3 to
    // an integer or 3 increments to a real value.
    const int d = lastScreenY - y;
    lastScreenY = y;
    auto *o = owner.getOwner();
    if (o == nullptr)
        return;
    void *s = owner.getSection();
    const int r = owner.getRow(), c = owner.getColumn();
    if (dragReal) {
        realValue += d * increment;
        o->setSectionCellDoubleValue(s, r, c, realValue);
        if (self == nullptr || (o = owner.getOwner()) == nullptr)
            return;
        // The table may hold something other than what was written, for instance a value the
        // client limited; the next step continues from that and not from a running sum of its own.
        realValue = o->getSectionCellDoubleValue(s, r, c);
    } else {
        integerValue += d;
        o->setSectionCellIntegerValue(s, r, c, (t_atom_long) integerValue);
        if (self == nullptr || (o = owner.getOwner()) == nullptr)
            return;
        integerValue = o->getSectionCellIntegerValue(s, r, c);
    }
    if (self == nullptr)
        return;
    // Looked up by the point of the press, so the drag keeps to the display it began on.
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(downScreen);
    if (display == nullptr)
        return;
    juce::Point<int> to;
    if (dataCellDragWarp(display->totalArea, e.getScreenPosition(), to)) {
        juce::Desktop::setMousePosition(to);
        // Without this the jump of the pointer would count as movement in the next step and change
        // the value by the whole distance.
        lastScreenY = to.y;
    }
}

void BoxyLabel::mouseUp(const juce::MouseEvent &e)
{
    if (dragging)
        endDrag();
    mouseReleased = true;
    juce::Label::mouseUp(e);
}

void BoxyLabel::mouseDoubleClick(const juce::MouseEvent &e)
{
    if (mayEdit())
        juce::Label::mouseDoubleClick(e);
}

void BoxyLabel::timerCallback()
{
    // A juce::Timer repeats until stopped; one call per press is wanted.
    stopTimer();
    if (!isBeingEdited() && !mouseReleased)
        owner.notifyDrag();
}

void BoxyLabel::paint(juce::Graphics &g)
{
    if (owner.shouldNotPaint())
        return;
    juce::Label::paint(g);
}

void BoxyLabel::inputAttemptWhenModal()
{
    juce::Component::SafePointer<BoxyLabel> self;
    self = this;
    juce::Label::inputAttemptWhenModal();
    // The base class may close the editor and commit its text, and handling that may delete the
    // label.
    if (self != nullptr)
        owner.labelWentAway();
}

juce::TextEditor *BoxyLabel::createEditorComponent()
{
    auto *ed = new juce::TextEditor(getName());
    ed->applyFontToAllText(getLookAndFeel().getLabelFont(*this));
    // Must come before the setColour calls below, which replace some of the copied colours.
    copyAllExplicitColoursTo(*ed);
    if (auto *o = owner.getOwner())
        ed->setColour(juce::TextEditor::backgroundColourId,
                      o->getSectionItemBackgroundColour(owner.getSection(), owner.getRow() + 1, false));
    const auto text = PlixLookAndFeel::interfaceColour("toolbar_searchbar_text");
    ed->setColour(juce::TextEditor::textColourId, text);
    ed->setColour(juce::TextEditor::highlightedTextColourId, text);
    ed->setColour(juce::CaretComponent::caretColourId, text);
    ed->setColour(juce::TextEditor::highlightColourId, PlixLookAndFeel::interfaceColour("toolbar_searchbar_hilite"));
    // Alpha 0 hides the editor's outline, here and in the focused state below.
    ed->setColour(juce::TextEditor::outlineColourId,
                  PlixLookAndFeel::interfaceColour("inspector_background").withAlpha(0.0f));
    ed->setColour(juce::TextEditor::focusedOutlineColourId,
                  PlixLookAndFeel::interfaceColour("inspector_background").withAlpha(0.0f));
    if (owner.hasBits(DataCellBits::filtered))
        if (auto *o = owner.getOwner()) {
            const auto chars = o->getSectionCellFilterVal(owner.getSection(), owner.getRow(), owner.getColumn());
            // Passing true gives the filter to the editor, which deletes it; an empty set installs
            // none.
            if (chars.isNotEmpty())
                ed->setInputFilter(new DisallowedCharactersInputFilter(chars), true);
        }
    return ed;
}

void BoxyLabel::editorShown(juce::TextEditor *)
{
    // Paired with editorAboutToBeHidden: between the two the table knows this cell as the edited
    // one.
    if (auto *o = owner.getOwner())
        o->setEditedCell(owner.getSection(), owner.getRow(), owner.getColumn());
}

void BoxyLabel::editorAboutToBeHidden(juce::TextEditor *)
{
    if (auto *o = owner.getOwner())
        o->clearEditedCell();
}

void BoxyLabel::textWasEdited()
{
    listener.labelTextChanged(this);
}

double BoxyLabel::determineIncrement(float mouseX)
{
    const auto insets = getBorderSize();
    const juce::Font labelFont = getLookAndFeel().getLabelFont(*this);
    // Widths are measured in the font the label is drawn with, so that they agree with the
    // characters under the pointer.
    return dataCellDragIncrement(getText(), mouseX, (float) (insets.getLeft() + insets.getRight()),
                                 [&labelFont](juce::juce_wchar ch) { return labelFont.getStringWidthFloat(juce::String::charToString(ch)); });
}

void BoxyLabel::beginDrag(const juce::MouseEvent &e)
{
    auto *o = owner.getOwner();
    if (o == nullptr)
        return;
    juce::Component::SafePointer<BoxyLabel> self;
    self = this;
    dragging = true;
    lastScreenY = e.getScreenY();
    // Stays fixed during the drag, while lastScreenY follows each step; endDrag puts the pointer
    // back here.
    downScreen = e.getScreenPosition();
    void *s = owner.getSection();
    const int r = owner.getRow(), c = owner.getColumn();
    o->notifyBeginChange(s, r, c);
    if (self == nullptr || (o = owner.getOwner()) == nullptr)
        return;
    // The starting value is read after notifyBeginChange, so a change the client makes while
    // handling it is taken into account.
    if (dragReal) {
        increment = determineIncrement(e.getEventRelativeTo(this).position.x);
        realValue = o->getSectionCellDoubleValue(s, r, c);
    } else {
        integerValue = o->getSectionCellIntegerValue(s, r, c);
    }
    // Saved before the cursor is hidden, for endDrag to restore.
    savedCursor = getMouseCursor();
    setMouseCursor(juce::MouseCursor::NoCursor);
    updateMouseCursor();
}

void BoxyLabel::endDrag()
{
    // Cleared before the pointer jumps back, so that mouseDrag ignores a drag event arising from
    // the jump and the value stays as it was.
    dragging = false;
    juce::Desktop::setMousePosition(downScreen);
    setMouseCursor(savedCursor);
    updateMouseCursor();
    if (auto *o = owner.getOwner())
        o->notifyEndChange(owner.getSection(), owner.getRow(), owner.getColumn());
}
