/*
** The thin yellow bar under a patcher window's top toolbar that shows the patcher's obtrusive error: the name
** of the object at fault, the message, optionally a link and a "Don't show again" check box, and a round
** close button at its right end. It only shows and reports; the frame decides what clicks do. Invariants:
** 26 pixels high; the link and the check box exist only while a message is shown, and without one the bar
** paints nothing (slid in, it may lie under a toolbar that paints no background); listeners outlive the bar
** and hear of clicks last added first. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_MESSAGEBARCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_MESSAGEBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/frame/CheckBoxToggleButton.h"
#include "ui/windows/frame/PlixHyperlinkButton.h"

#include <memory>

class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    virtual void messageBarClicked() = 0;
    virtual void messageBarClearButtonClicked() = 0;
    virtual void messageBarLinkButtonClicked(juce::Button *button) = 0;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient, public juce::Button::Listener {
public:
    static constexpr int barHeight = 26;

    MessageBarComponent();
    ~MessageBarComponent() override;

    void addListener(MessageBarComponentListener *l);
    void removeListener(MessageBarComponentListener *l);
    /* The frame's one listener: replaces every listener (null: none). */
    void setListener(MessageBarComponentListener *newListener);
    MessageBarComponentListener *getListener() const noexcept { return listeners.isEmpty() ? nullptr : listeners.getLast(); }

    /* Takes the message; answers whether the bar is to be hidden: no message, or the user chose not to see
       messages of the key again (suppressed, or the key's long in the simple preferences is not 0). */
    bool setMessage(const juce::String &prefix, const juce::String &message, const juce::String &linkText,
                    const juce::String &linkAddress, const juce::String &key, const juce::String &checkBoxText,
                    bool suppressed = false);
    const juce::String &getMessage() const noexcept { return message; }
    const juce::String &getPrefix() const noexcept { return prefix; }

    /* The key of "Don't show again" and its check box's text (empty: the translated "Don't show again"); an
       empty key deletes the check box. */
    void setDontShowAgain(const juce::String &key, const juce::String &text);
    void addHyperLink(const juce::String &text, const juce::String &url);
    void removeHyperLink();
    PlixHyperlinkButton *getLinkButton() const noexcept { return linkButton.get(); }
    CheckBoxToggleButton *getCheckBox() const noexcept { return checkBox.get(); }
    const juce::String &getPreferenceKey() const noexcept { return preferenceKey; }

    /* Whether the user chose "Don't show again" for the key (its long in the simple preferences). */
    static bool isDontShowAgainChosen(const juce::String &key);

    int prefixWidth() const;
    int hyperLinkWidth() const;
    bool isClosePressed() const noexcept { return closePressed; }
    bool isCloseArmed() const noexcept { return closeArmed; }

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    juce::String getTooltip() override { return {}; }
    void buttonClicked(juce::Button *button) override;

private:
    juce::Array<MessageBarComponentListener *> listeners;
    juce::String prefix;
    juce::String message;
    juce::Font font;
    bool closePressed = false;
    bool closeArmed = false;
    std::unique_ptr<juce::URL> linkURL;
    std::unique_ptr<PlixHyperlinkButton> linkButton;
    std::unique_ptr<CheckBoxToggleButton> checkBox;
    juce::String preferenceKey;
    bool hidden = true;   // the last message is not to be shown: the bar paints nothing while it slides away

    bool inCloseSquare(juce::Point<int> p) const;
    template <typename Call> void callListeners(Call call);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MessageBarComponent)
};

#endif
