/*
** A text button drawn as a link: the find bar's Select All, Prev and Next. It has no link target and opens
** nothing; its listeners hear its clicks. Its font is the system font at 14 points, bold, left-aligned and
** vertically centred, and its width fits its text. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FIND_UNDERLINEDBUTTON_H
#define PLIX_UI_WINDOWS_FIND_UNDERLINEDBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

class UnderlinedButton : public juce::HyperlinkButton {
public:
    explicit UnderlinedButton(const juce::String &buttonText);
    ~UnderlinedButton() override;

    void setTextColour(juce::Colour colour);
    /* The width that fits the text in the button's font. */
    int getWidthForText() const;

protected:
    /* Opens nothing: the listeners act on the click. */
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UnderlinedButton)
};

#endif
