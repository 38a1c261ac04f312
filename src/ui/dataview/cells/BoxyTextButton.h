/*
** The label cell's side button ("choose", "set", "view", "scan", "edit"): a text button in the bold system
** font no taller than 15 points. It owns the look-and-feel it draws with, which outlives its use.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_BOXYTEXTBUTTON_H
#define PLIX_UI_DATAVIEW_CELLS_BOXYTEXTBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

class BoxyTextButton : public juce::TextButton {
public:
    class BoxyTextButtonLookAndFeel : public PlixLookAndFeel {
    public:
        /** The system font, bold, min(0.6 x height, 15). */
        juce::Font getTextButtonFont(juce::TextButton &button, int buttonHeight) override;
    };

    explicit BoxyTextButton(const juce::String &buttonText);
    ~BoxyTextButton() override;

private:
    BoxyTextButtonLookAndFeel lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxyTextButton)
};

#endif
