/*
** The small round close button: a filled circle with a cross. It does not take the keyboard focus and is not
** brought to the front by a click. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FIND_CLOSEBUTTON_H
#define PLIX_UI_WINDOWS_FIND_CLOSEBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

class CloseButton : public juce::Button {
public:
    explicit CloseButton(const juce::String &name);
    ~CloseButton() override;

    /* Only repaints: the button paints in the named colours "toolbar_enabled_off" and
       "toolbar_background_active". */
    void setColours(juce::Colour c1, juce::Colour c2, juce::Colour c3);

    void paintButton(juce::Graphics &g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour colours[3];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseButton)
};

#endif
