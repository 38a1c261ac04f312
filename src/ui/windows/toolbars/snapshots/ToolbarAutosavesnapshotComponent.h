/*
** The autosave toggle: a check box "Autosave Snapshot" in the window's text colour and the light system font at
** 14, filling the item inset by 2 pixels. A click (on the press) flips it and sets the owner's state through the
** kernel object; the owner's state is shown without counting as a click. The box never takes the keyboard
** focus. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARAUTOSAVESNAPSHOTCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARAUTOSAVESNAPSHOTCOMPONENT_H

#include "ui/windows/frame/CheckBoxToggleButton.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include <memory>

class ToolbarAutosavesnapshotComponent : public ToolbarControlComponent, private juce::Button::Listener {
public:
    static constexpr float fontHeight = 14.0f;

    ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarAutosavesnapshotComponent() override;

    CheckBoxToggleButton &getButton() const noexcept { return *button; }
    /* Shows the owner's state; no click is sent. */
    void showState(bool on);

    void resized() override;

private:
    void buttonClicked(juce::Button *) override;

    std::unique_ptr<CheckBoxToggleButton> button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarAutosavesnapshotComponent)
};

#endif
