/*
** The autosave toggle's component (see ToolbarAutosavesnapshotComponent.h).
*/
#include "ui/windows/toolbars/snapshots/ToolbarAutosavesnapshotComponent.h"

#include "data/translate/translate.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarFonts.h"

#include <cmath>

namespace {

/* The check box of a toolbar control: popup-menu clicks change nothing. */
class ControlCheckBox : public CheckBoxToggleButton {
public:
    using CheckBoxToggleButton::CheckBoxToggleButton;
    // Press and release pass through the same test, so a click that checkEditClick claims reaches
    // the button with neither half.
    void mouseDown(const juce::MouseEvent &e) override
    {
        if (!ToolbarControlComponent::checkEditClick(e))
            CheckBoxToggleButton::mouseDown(e);
    }
    void mouseUp(const juce::MouseEvent &e) override
    {
        if (!ToolbarControlComponent::checkEditClick(e))
            CheckBoxToggleButton::mouseUp(e);
    }
};

} // namespace

ToolbarAutosavesnapshotComponent::ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *i, object *o,
                                                                   object *c)
    : ToolbarControlComponent(i, o, c),
      button(std::make_unique<ControlCheckBox>(juce::String::fromUTF8(str_tr("Autosave Snapshot"))))
{
    // 1.
    button->setWantsKeyboardFocus(false);
    button->setClickingTogglesState(true);
    // With this the click, and so buttonClicked, comes on the press and not on the release.
    button->setTriggeredOnMouseDown(true);
    button->colourName = gensym("plixwindow_posttext");
    button->font = toolbar_styledsystemfont("Light", fontHeight);
    // Measured after the font is set, since the width depends on it, and rounded up so that the
    // text is not cut.
    const int textWidth = (int)std::ceil(button->font.getStringWidthFloat(button->getButtonText()));
    // A text 100.3 wide counts as 101 and gives 101 + 14 + 12 = 127 by 20. This is only the
    // starting size: resized() later fits the button to the item.
    button->setSize(textWidth + (int)fontHeight + 12, (int)fontHeight + 6);
    button->addListener(this);
    addAndMakeVisible(*button);
    // The mouse over the box shows the item's caption as over any control.
    button->addMouseListener(this, false);
}

ToolbarAutosavesnapshotComponent::~ToolbarAutosavesnapshotComponent()
{
    button->removeMouseListener(this);
    button->removeListener(this);
}

void ToolbarAutosavesnapshotComponent::showState(bool on)
{
    // Without a notification buttonClicked does not run, so showing a state does not send
    // "setstate" back to the object it came from.
    button->setToggleState(on, juce::dontSendNotification);
}

void ToolbarAutosavesnapshotComponent::resized()
{
    // The inset applies to each side: an item of 131 by 24 leaves a button of 127 by 20.
    button->setBounds(getLocalBounds().reduced(2));
}

void ToolbarAutosavesnapshotComponent::buttonClicked(juce::Button *)
{
    // 2.
    object *o = getOwner();
    symbol *setstate = gensym("setstate");
    // The button flips itself before its listeners hear of the click, so getToggleState already
    // gives the new state: ticking an empty box sends 1. Without the method nothing is sent, and
    // the box stays as flipped.
    if (o && zgetfn(o, setstate))
        object_method(o, setstate, (t_atom_long)(button->getToggleState() ? 1 : 0));
}
