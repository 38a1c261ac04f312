/*
** The text caret of the application: placed as the library places it, but always one pixel wide.
*/
#ifndef PLIX_UI_SERVICES_LOOKANDFEEL_PLIXCARETCOMPONENT_H
#define PLIX_UI_SERVICES_LOOKANDFEEL_PLIXCARETCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class PlixCaretComponent : public juce::CaretComponent {
public:
    explicit PlixCaretComponent(juce::Component *keyFocusOwner);
    ~PlixCaretComponent() override;

    void setCaretPosition(const juce::Rectangle<int> &characterArea) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixCaretComponent)
};

#endif
