/*
** A button that does nothing: it neither paints nor reacts to the mouse or to clicks. Toolbars too short for
** their items show it in place of the overflow button, so there is nothing to see or press.
*/
#ifndef PLIX_UI_SERVICES_LOOKANDFEEL_DUMMYBUTTON_H
#define PLIX_UI_SERVICES_LOOKANDFEEL_DUMMYBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

class DummyButton : public juce::Button {
public:
    explicit DummyButton(const juce::String &name);
    ~DummyButton() override;

    void mouseMove(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void triggerClick() override;
    void paintButton(juce::Graphics &, bool, bool) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DummyButton)
};

#endif
