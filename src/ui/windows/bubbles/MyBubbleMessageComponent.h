/*
** A content bubble that shows a text: on one line up to 250 pixels, wrapped into balanced lines beyond, with an
** optional activity dot that lights for 175 ms whenever the text changes. Invariants: the kept text has no
** newlines; the layout is used only when the single-line width is 251 or more; the indicator, when there is
** one, belongs to this bubble. Main thread only.
*/
#pragma once

#include "ui/windows/bubbles/MyBubbleContentComponent.h"

#include <memory>

class MyBubbleMessageComponent : public MyBubbleContentComponent
{
public:
    /** The widest text kept on one line. */
    static constexpr int maxSingleLineWidth = 250;

    /** The dot: mode false lights in the on colour; mode true is always the on colour ringed in the off. */
    class ActivityIndicator : public juce::Timer
    {
    public:
        ActivityIndicator (MyBubbleMessageComponent& owner, juce::Colour on, juce::Colour off, bool mode);
        ~ActivityIndicator() override;
        void timerCallback() override;
        /** Lights the dot and (re)starts its 175 ms timer. */
        void light();
        void paint (juce::Graphics& g, int height) const;
        bool isLit() const noexcept { return lit; }

    private:
        MyBubbleMessageComponent& bubble;
        juce::Colour onColour, offColour;
        bool lit = false;
        bool mode = false;
    };

    MyBubbleMessageComponent();
    ~MyBubbleMessageComponent() override;

    /** A bubble for a temporary hint window: no fades, taking no clicks and no keys, put on the desktop
        without taking focus, and kept above other windows when alwaysOnTop. */
    static MyBubbleMessageComponent* makeHintOnDesktop (bool alwaysOnTop);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;
    /** Painted after the content; nothing by default. */
    virtual void paintExtraContent (juce::Graphics& g);

    void setUseActivityIndicator (bool use, juce::Colour on, juce::Colour off, bool mode);
    /** The colour of the text from the next layout on. */
    void setTextColour (juce::Colour c) noexcept { textColour = c; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    ActivityIndicator* getActivityIndicator() const noexcept { return indicator.get(); }
    void updateTextLayout (const juce::String& text);
    void showAt (int x, int y, juce::Rectangle<int> area, const juce::String& text);
    void showAt (juce::Rectangle<int> area, const juce::String& text);
    void showAt (juce::Component* component, const juce::String& text);
    /** New text in the same bounds: a longer one is cut until the next placement. */
    void setText (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }
    int getSingleLineWidth() const noexcept { return singleLineWidth; }
    bool isWrapped() const noexcept { return singleLineWidth > maxSingleLineWidth; }
    const juce::TextLayout& getTextLayout() const noexcept { return layout; }

private:
    juce::Colour textColour;
    juce::Font font;
    juce::String text;
    int singleLineWidth = 0;
    std::unique_ptr<ActivityIndicator> indicator;
    juce::TextLayout layout;

    void lightIndicator();
    int textOffset() const noexcept { return indicator != nullptr ? 19 : 8; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyBubbleMessageComponent)
};
