/*
** A toolbar caption: a small always-on-top window with an item's (or the pin's) text, placed beside its
** anchor for the toolbar's edge and kept inside the window. It shows after a delay (or at once), then
** checks every 250 ms that the mouse is still on its anchor and goes when it is not. It never takes the
** mouse or the keyboard. Invariants: its height is captionHeight; its width is its text's plus the padding.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCAPTIONCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_TOOLBARCAPTIONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class ToolbarCaptionContainer;

class ToolbarCaptionComponent : public juce::Component, public juce::Timer {
public:
    /* anchor and clip in screen coordinates; container may be null (the caption then deletes itself). */
    ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                            juce::Rectangle<int> anchor, int position, juce::Rectangle<int> clip,
                            juce::Colour textColour, juce::Colour backgroundColour, bool overTabs);
    ~ToolbarCaptionComponent() override;

    void setText(const juce::String &newText);
    const juce::String &getText() const noexcept { return text; }
    /* At once: on screen now; otherwise after the caption delay. */
    void show(bool immediately);
    /* The mouse position the caption checks against its anchor (the real pointer unless a test sets one). */
    void setMousePositionSource(std::function<juce::Point<int>()> source) { mouseSource = std::move(source); }

    static juce::Font captionFont();

    void paint(juce::Graphics &) override;
    void timerCallback() override;

private:
    void putOnDesktop();

    ToolbarCaptionContainer *container;
    juce::String text;
    juce::Rectangle<int> anchor;
    int position;
    juce::Colour textColour, backgroundColour;
    bool overTabs;
    std::function<juce::Point<int>()> mouseSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarCaptionComponent)
};

#endif
