/*
** The colour panel: a window with red, green, blue and alpha sliders over a swatch, that tells one receiver object of each change the
** user makes ("colorchanged" with a pointer to four doubles) and of its closing ("panelclosing"). While
** the guard is raised (the program is setting the colour, or a change is being reported) changes are not
** reported and colours set by the program are ignored. One panel per process; message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NativeColourPanel : public juce::DocumentWindow
{
public:
    /** The one panel, or null before the first init. */
    static NativeColourPanel *getIfMade();
    /** Makes the panel on first call; every call makes the object the receiver. */
    static NativeColourPanel &init(void *receiver);

    /** Sets the colour (guard raised), whether alpha is shown, and brings the panel to the front. */
    void show(juce::Colour colour, bool showsAlpha);
    /** Sets the colour unless the guard is raised. */
    void setColour(juce::Colour colour);
    juce::Colour getColour() const;
    bool isGuardRaised() const { return guard; }
    /** The slider of one channel: 0 red, 1 green, 2 blue, 3 alpha. */
    juce::Slider &getChannelSlider(int channel);

    ~NativeColourPanel() override;

private:
    NativeColourPanel();
    void userChanged();
    void closeButtonPressed() override;

    void *receiver = nullptr;
    bool guard = false;

    struct Editor;
    Editor *editor = nullptr; // owned as the content component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NativeColourPanel)
};
