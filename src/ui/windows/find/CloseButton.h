/*
** The small round close button: a filled circle with a cross. It does not take the keyboard focus and is not
** brought to the front by a click. Given an owner box, it reports each click to it as the message "click",
** through a listener it owns (at most one, removed before it is deleted). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FIND_CLOSEBUTTON_H
#define PLIX_UI_WINDOWS_FIND_CLOSEBUTTON_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

struct object;

/* Sends its box "click" for each click of the button it listens to. */
class CloseButtonBoxListener : public juce::Button::Listener {
public:
    explicit CloseButtonBoxListener(object *box) : owner(box) {}
    ~CloseButtonBoxListener() override = default;
    void buttonClicked(juce::Button *) override;

private:
    object *owner;
};

class CloseButton : public juce::Button {
public:
    explicit CloseButton(const juce::String &name);
    ~CloseButton() override;

    /* Only repaints: the button paints in the named colours "toolbar_enabled_off" and
       "toolbar_background_active". */
    void setColours(juce::Colour c1, juce::Colour c2, juce::Colour c3);
    /* Reports clicks to box, replacing (and deleting) the listener of an earlier owner. */
    void setOwner(object *box);

    void paintButton(juce::Graphics &g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour colours[3];
    std::unique_ptr<CloseButtonBoxListener> boxListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CloseButton)
};

#endif
