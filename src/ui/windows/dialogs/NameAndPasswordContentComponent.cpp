/*
** NameAndPasswordContentComponent (see its header). The layout is fixed on a 430 x 220 content; the labels
** end at x 170, as wide as their own text in their own font.
*/
#include "ui/windows/dialogs/NameAndPasswordContentComponent.h"

// Text flows one way here, from the editors into the caller's slots: the constructor seeds the two
// text slots, and the listener callbacks overwrite them as the user types. Return, Escape and the
// two push buttons all meet in finish, which ends the modal run around this component. Cancelling
// does not roll the slots back, so the caller must check the run's result before using them.
NameAndPasswordContentComponent::NameAndPasswordContentComponent(
    const juce::String &title, const juce::String &nameText, const juce::String &passwordText,
    const juce::String &initialName, const juce::String &initialPassword, const juce::String &rememberText,
    bool rememberInitially, const juce::String &cancelText, const juce::String &connectText,
    juce::String *nameAnswer_, juce::String *passwordAnswer_, char *rememberAnswer_)
    : titleLabel({}, title), nameLabel({}, nameText), passwordLabel({}, passwordText), nameEditor(),
      passwordEditor("password", (juce::juce_wchar)0x2022), rememberToggle(rememberText),
      cancelButton(cancelText), connectButton(connectText), nameAnswer(nameAnswer_),
      passwordAnswer(passwordAnswer_), rememberAnswer(rememberAnswer_)
{
    for (juce::Label *l : {&titleLabel, &nameLabel, &passwordLabel}) {
        l->setColour(juce::Label::textColourId, juce::Colours::black);
        addAndMakeVisible(l);
    }
    nameLabel.setJustificationType(juce::Justification::centredRight);
    passwordLabel.setJustificationType(juce::Justification::centredRight);
    // The false keeps setText from sending a change message, so the answers are not filled by this
    // call.
    nameEditor.setText(initialName, false);
    passwordEditor.setText(initialPassword, false);
    for (juce::TextEditor *e : {&nameEditor, &passwordEditor}) {
        e->setMultiLine(false);
        e->setReturnKeyStartsNewLine(false);
        e->addListener(this);
        addAndMakeVisible(e);
    }
    // Seeded by hand, since the change callback runs only on an edit: a field confirmed untouched
    // would otherwise leave its slot as the caller had it. A null slot is skipped.
    if (nameAnswer)
        *nameAnswer = initialName;
    if (passwordAnswer)
        *passwordAnswer = initialPassword;
    rememberToggle.setToggleState(rememberInitially, juce::dontSendNotification);
    rememberToggle.addListener(this);
    if (rememberText.isNotEmpty())
        addAndMakeVisible(rememberToggle);
    cancelButton.addListener(this);
    connectButton.addListener(this);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(connectButton);
    // Comes last because setting the size calls resized, which lays out the children and measures
    // the label texts.
    setSize(430, 220);
}

NameAndPasswordContentComponent::~NameAndPasswordContentComponent()
{
    nameEditor.removeListener(this);
    passwordEditor.removeListener(this);
    rememberToggle.removeListener(this);
    cancelButton.removeListener(this);
    connectButton.removeListener(this);
}

void NameAndPasswordContentComponent::resized()
{
    titleLabel.setBounds(50, 24, getWidth() - 100, 46);
    // The width is the text plus 5, and the left edge is 170 less the text width. A text 60 wide
    // gives w 65 and x 110, so the label spans 110 to 175, just short of the editors at 180.
    const auto place = [](juce::Label &l, int y) {
        const int w = l.getFont().getStringWidth(l.getText()) + 5;
        l.setBounds(170 - (w - 5), y, w, 25);
    };
    place(nameLabel, 75);
    place(passwordLabel, 105);
    nameEditor.setBounds(180, 75, 230, 25);
    passwordEditor.setBounds(180, 105, 230, 25);
    rememberToggle.setBounds(108, 140, 300, 18);
    cancelButton.setBounds(237, 180, 79, 23);
    connectButton.setBounds(330, 180, 79, 23);
}

void NameAndPasswordContentComponent::textEditorTextChanged(juce::TextEditor &e)
{
    // The editors are told apart by component name: the constructor names just the password
    // editor, so changing that name would send passwords to the name slot.
    juce::String *answer = e.getName() == "password" ? passwordAnswer : nameAnswer;
    if (answer)
        *answer = e.getText();
}

void NameAndPasswordContentComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    finish(1);
}

void NameAndPasswordContentComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    finish(0);
}

void NameAndPasswordContentComponent::buttonClicked(juce::Button *b)
{
    if (b == &rememberToggle) {
        // The toggle only records its state as 1 or 0 and leaves the dialog running.
        if (rememberAnswer)
            *rememberAnswer = rememberToggle.getToggleState() ? 1 : 0;
    } else if (b == &connectButton) {
        finish(1);
    } else if (b == &cancelButton) {
        finish(0);
    }
}

void NameAndPasswordContentComponent::finish(int result)
{
    // Acts only if the frontmost modal component is this component's window or another ancestor.
    // With no modal run, or a different modal component in front, the call does nothing.
    if (auto *modal = juce::Component::getCurrentlyModalComponent())
        if (modal == getTopLevelComponent() || modal->isParentOf(this))
            modal->exitModalState(result);
}
