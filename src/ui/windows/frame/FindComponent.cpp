/*
** The find bar (see FindComponent.h). The layout is a plain function of the bar's size and the widths of
** the texts it fits, so the resized bar and its tests use one rule. The second result label ends left of
** Done: laid out at the bar's right edge it would cover the Done button and take its clicks.
*/
#include "ui/windows/frame/FindComponent.h"

#include "data/translate/translate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/find/CloseButton.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/MessageThreadCheck.h"

#include <cassert>

namespace {

// Builds the bar's children, places them, and turns edits, keys and clicks into messages to
// findMaster. The texts' widths are kept in widths; resized passes them to layoutFor and applies
// the rectangles it returns. Results come the other way through the two result setters, which
// measure the new text and lay the bar out again. Buttons and editor keys go through tellMaster,
// while a press on a result label calls the master's method directly, because it carries
// coordinates.
juce::String tr(const char *text)
{
    return juce::String::fromUTF8(str_tr(text));
}

juce::Font resultFont(bool underlined)
{
    juce::Font f = PlixLookAndFeel::systemFont(14.0f, false);
    f.setUnderline(underlined);
    return f;
}

int labelTextWidth(const juce::Label &label)
{
    return label.getFont().getStringWidth(label.getText());
}

} // namespace

FindComponentLabel::FindComponentLabel(FindComponent &o, const juce::String &name) : juce::Label(name), owner(o)
{
    setColour(juce::Label::textColourId, PlixLookAndFeel::interfaceColour("plixwindow_posttext"));
    setMinimumHorizontalScale(1.0f);
    setBorderSize(juce::BorderSize<int>(0, 0, 0, 0));
}

FindComponentLabel::~FindComponentLabel() = default;

void FindComponentLabel::mouseDown(const juce::MouseEvent &)
{
    owner.labelClicked(*this);
}

int FindComponent::fieldWidthFor(int f)
{
    // The ranges join without a jump: 299 and 300 both give 100, 752 and 753 both give 250.
    if (f > 752)
        return 250;
    if (f >= 300)
        return f / 3;
    return 100;
}

FindComponent::Layout FindComponent::layoutFor(int w, int h, const TextWidths &tw)
{
    Layout l;
    const int bh = h - 6;
    // With a bar 800 wide, Select All 60, Prev and Next 30 each, f is 800 - 133 - 40 = 627 and the
    // field 209 wide. Select All then starts at 219, Prev at 284, Next at 319 and Done at 782.
    const int f = w - (tw.selectAll + tw.next + tw.prev + doneSize) - 40;
    const int fw = fieldWidthFor(f);
    l.field = {5, 3, fw, bh};
    // Select All's width counts whether or not it shows: Prev and Next keep their places.
    l.selectAll = {fw + 10, 3, tw.selectAll, bh};
    l.prev = {fw + tw.selectAll + 15, 3, tw.prev, bh};
    l.next = {fw + tw.selectAll + tw.prev + 20, 3, tw.next, bh};
    l.done = {w - doneSize - 5, (h - doneSize) / 2, doneSize, doneSize};
    // The labels are placed from the right, each wider than its text by the bar's height: 26 in a
    // bar 26 high, even for an empty text. In the 800 example two empty labels start at 751 and
    // 725. Nothing stops them from running left over the buttons when the bar is narrow.
    const int w2 = tw.result2 + bh + 6;
    l.result2 = {l.done.getX() - 5 - w2, 2, w2, bh};
    const int w1 = tw.result1 + bh + 6;
    l.result1 = {l.result2.getX() - w1, 2, w1, bh};
    return l;
}

FindComponent::FindComponent(bool showSelectAll) : selectAllShown(showSelectAll)
{
    assert(onMessageThread());
    // The result labels go in first, behind the rest: in a narrow window they reach over the buttons and
    // the field, which keep their clicks.
    result1 = std::make_unique<FindComponentLabel>(*this, tr("TopResults"));
    result1->setFont(resultFont(false));
    result2 = std::make_unique<FindComponentLabel>(*this, tr("SubpatcherResults"));
    result2->setFont(resultFont(true));
    addAndMakeVisible(*result1);
    addAndMakeVisible(*result2);

    field = std::make_unique<ClearableTextEditor>(false);
    field->setHasClearButton(true);
    field->setHasMagnifyingGlass(false);
    field->setMargins(5, 1);
    field->setBackgroundColour(PlixLookAndFeel::interfaceColour("toolbar_searchbar_background"));
    field->setTextColour(PlixLookAndFeel::interfaceColour("toolbar_searchbar_text"));
    field->setMagnifyingGlassColour(PlixLookAndFeel::interfaceColour("toolbar_searchbar_text"));
    field->setHighlightBackgroundColour(PlixLookAndFeel::interfaceColour("toolbar_searchbar_hilite"));
    field->setEmptyTextColour(PlixLookAndFeel::interfaceColour("toolbar_searchbar_emptytext"));
    field->getEditor().addListener(this);
    field->addClearableTextEditorListener(this);
    addAndMakeVisible(*field);

    const juce::Colour buttonText = PlixLookAndFeel::interfaceColour("toolbar_searchbar_text");
    // Select All is created even when it is not to be shown, so resized, setFindEnablement and the
    // measuring below can use it without a null check; selectAllShown decides only whether it is a
    // child.
    selectAllButton = std::make_unique<UnderlinedButton>(tr("Select All"));
    prevButton = std::make_unique<UnderlinedButton>(tr("Prev"));
    nextButton = std::make_unique<UnderlinedButton>(tr("Next"));
    for (UnderlinedButton *b : {selectAllButton.get(), prevButton.get(), nextButton.get()}) {
        b->setTextColour(buttonText);
        b->addListener(this);
    }
    addAndMakeVisible(*prevButton);
    addAndMakeVisible(*nextButton);
    if (selectAllShown)
        addAndMakeVisible(*selectAllButton);

    // Button texts are measured once, here. The values follow the member order of TextWidths, with
    // Prev before Next; the result widths stay 0 until a result setter runs.
    widths = {selectAllButton->getWidthForText(), prevButton->getWidthForText(), nextButton->getWidthForText(), 0,
              0};

    doneButton = std::make_unique<CloseButton>(tr("Done"));
    doneButton->addListener(this);
    addAndMakeVisible(*doneButton);

    // Must come after all the children exist: the change of height calls resized, which
    // dereferences every one of them.
    setSize(0, kHeight);
}

FindComponent::~FindComponent()
{
    // Done while the editor still exists, since the members are destroyed only after this body.
    field->getEditor().removeListener(this);
}

juce::String FindComponent::getFindText() const
{
    return field->getEditor().getText();
}

void FindComponent::setFindText(const juce::String &text)
{
    // A notice would reach textEditorTextChanged and tell the master of an edit the user did not
    // make.
    field->getEditor().setText(text, false);
}

void FindComponent::setFindResult1Text(const juce::String &text)
{
    if (result1->getText() == text)
        return;   // nothing moves: no layout
    result1->setText(text, juce::dontSendNotification);
    // Stored before resized, which takes the width from widths and does not measure the label.
    widths.result1 = labelTextWidth(*result1);
    resized();
}

void FindComponent::setFindResult2Text(const juce::String &text)
{
    if (result2->getText() == text)
        return;   // nothing moves: no layout
    result2->setText(text, juce::dontSendNotification);
    widths.result2 = labelTextWidth(*result2);
    resized();
}

void FindComponent::setFindEnablement(bool enabled)
{
    selectAllButton->setEnabled(enabled);
    nextButton->setEnabled(enabled);
    prevButton->setEnabled(enabled);
}

void FindComponent::setSelectAllVisible(bool visible)
{
    selectAllShown = visible;
    // Removing only detaches the button, which selectAllButton still owns, so it can be added
    // again later. The parent test keeps a repeated call from adding it twice.
    if (!visible)
        removeChildComponent(selectAllButton.get());
    else if (selectAllButton->getParentComponent() != this)
        addAndMakeVisible(*selectAllButton);
    assert((selectAllButton->getParentComponent() == this) == selectAllShown);
}

void FindComponent::activateFind(bool activate)
{
    if (!activate)
        return;
    auto &ed = field->getEditor();
    // With the old text selected, the next key typed replaces it.
    ed.selectAll();
    ed.grabKeyboardFocus();
}

void FindComponent::setActive(bool shouldBeActive)
{
    // Passing false only records the state: the editor keeps its text and selection, and focus is
    // not moved.
    active = shouldBeActive;
    activateFind(shouldBeActive);
}

void FindComponent::tellMaster(symbol *message)
{
    if (findMaster)
        object_method(findMaster, message);
}

void FindComponent::labelClicked(FindComponentLabel &label)
{
    if (!findMaster)
        return;
    symbol *message = gensym(&label == result1.get() ? "findresults1clicked" : "findresults2clicked");
    // The method is looked up first because it is called through a pointer below; a master without
    // it ignores the press. Whoever implements it must take the object and two doubles, as the
    // cast fixes that signature and the compiler cannot check it.
    method m = zgetfn(findMaster, message);
    if (!m)
        return;
    // The y of the label's height is just below its last row, so something opened at this point
    // does not cover the text.
    const juce::Point<int> corner = label.localPointToGlobal(juce::Point<int>(0, label.getHeight()));
    // Called directly with the two coordinates, so the master can open a menu of results there.
    reinterpret_cast<void (*)(object *, double, double)>(reinterpret_cast<void (*)(void)>(m))(
        findMaster, (double)corner.x, (double)corner.y);
}

void FindComponent::paint(juce::Graphics &g)
{
    // Under any other look and feel the bar paints no background of its own.
    auto *laf = dynamic_cast<PlixLookAndFeel *>(&getLookAndFeel());
    if (!laf)
        return;
    auto *top = dynamic_cast<juce::TopLevelWindow *>(getTopLevelComponent());
    laf->paintBarBackground(g, getWidth(), getHeight(), false, top != nullptr && top->isActiveWindow());
}

void FindComponent::resized()
{
    // Select All gets its bounds even while detached, so it is already in place when
    // setSelectAllVisible adds it.
    const Layout l = layoutFor(getWidth(), getHeight(), widths);
    field->setBounds(l.field);
    selectAllButton->setBounds(l.selectAll);
    prevButton->setBounds(l.prev);
    nextButton->setBounds(l.next);
    doneButton->setBounds(l.done);
    result1->setBounds(l.result1);
    result2->setBounds(l.result2);
}

void FindComponent::textEditorTextChanged(juce::TextEditor &)
{
    tellMaster(csym_findtextchanged);
}

void FindComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    tellMaster(csym_findreturnkeypressed);
}

void FindComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    // Escape sends the same message as the Done button, so the master cannot tell the two apart.
    tellMaster(csym_finddoneclicked);
}

void FindComponent::buttonClicked(juce::Button *button)
{
    if (button == doneButton.get())
        tellMaster(csym_finddoneclicked);
    else if (button == selectAllButton.get())
        tellMaster(csym_findselectallclicked);
    else if (button == nextButton.get())
        tellMaster(csym_findnextclicked);
    else if (button == prevButton.get())
        tellMaster(csym_findprevclicked);
}
