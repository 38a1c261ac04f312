/*
** Message bubbles and their activity dot (see MyBubbleMessageComponent.h).
*/
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cmath>

// Measures a text, keeps it either as a single line or as a wrapped layout, and paints it beside
// an optional dot. Each showAt() goes through updateTextLayout() first, because the size reported
// by getContentSize() and the branch taken by paintContent() both come from the width stored
// there. The dot paints nothing by itself: it flips its lit flag and asks the bubble to repaint,
// and the bubble then calls its paint().
MyBubbleMessageComponent::ActivityIndicator::ActivityIndicator (MyBubbleMessageComponent& owner, juce::Colour on,
                                                                juce::Colour off, bool modeToUse)
    : bubble (owner), onColour (on), offColour (off), mode (modeToUse)
{
}

MyBubbleMessageComponent::ActivityIndicator::~ActivityIndicator()
{
    stopTimer();
}

void MyBubbleMessageComponent::ActivityIndicator::timerCallback()
{
    // The timer keeps running: a dot that is already out stays out.
    lit = false;
    bubble.repaint();
}

void MyBubbleMessageComponent::ActivityIndicator::light()
{
    lit = true;
    bubble.repaint();
    // Starting a running timer restarts its countdown, so a burst of messages keeps the dot lit
    // until 175 ms after the last one.
    startTimer (175);
}

void MyBubbleMessageComponent::ActivityIndicator::paint (juce::Graphics& g, int height) const
{
    // The halving is done on integers: heights 20 and 21 both give y = 6.5, so the dot spans 6.5
    // to 15.5.
    const float y = (float) (height / 2) - 3.5f;
    const juce::Rectangle<float> dot (4.0f, y, 9.0f, 9.0f);
    if (mode)
    {
        g.setColour (onColour);
        g.fillEllipse (dot);
        g.setColour (offColour);
        g.drawEllipse (dot, 2.5f);
        return;
    }
    g.setColour (lit ? onColour : offColour);
    g.fillEllipse (dot);
}

MyBubbleMessageComponent* MyBubbleMessageComponent::makeHintOnDesktop (bool alwaysOnTop)
{
    auto* b = new MyBubbleMessageComponent();
    b->setFadeTimes (0, 0);
    b->setInterceptsMouseClicks (false, false);
    b->setWantsKeyboardFocus (false);
    if (alwaysOnTop)
        b->setAlwaysOnTop (true);
    b->addToDesktopWithoutFocus();
    return b;
}

MyBubbleMessageComponent::MyBubbleMessageComponent()
    : textColour (PlixLookAndFeel::interfaceColour ("plixwindow_posttext")),
      font (PlixLookAndFeel::systemFont (13.0f, true))
{
}

MyBubbleMessageComponent::~MyBubbleMessageComponent()
{
    indicator.reset();
}

void MyBubbleMessageComponent::setUseActivityIndicator (bool use, juce::Colour on, juce::Colour off, bool mode)
{
    // An indicator that already exists keeps its colours and mode; to change them, turn it off
    // first and then on again.
    if (! use)
        indicator.reset();
    else if (indicator == nullptr)
        indicator = std::make_unique<ActivityIndicator> (*this, on, off, mode);
}

void MyBubbleMessageComponent::updateTextLayout (const juce::String& newText)
{
    // Only the kept text loses its newlines, since it is measured and drawn as one line; the
    // wrapped layout below is built from newText and keeps its line breaks.
    text = newText.replaceCharacter ('\n', ' ');
    singleLineWidth = font.getStringWidth (text);
    layout = {};
    if (singleLineWidth > maxSingleLineWidth)
    {
        juce::AttributedString s;
        // The layout stores the colour it is given here, whereas a single line reads textColour at
        // each paint.
        s.append (newText, font, textColour);
        s.setJustification (juce::Justification::centredLeft);
        layout.createLayoutWithBalancedLineLengths (s, (float) maxSingleLineWidth);
    }
}

void MyBubbleMessageComponent::getContentSize (int& width, int& height)
{
    if (! isWrapped())
    {
        width = singleLineWidth;
        height = (int) std::ceil (font.getHeight());
    }
    else
    {
        width = (int) std::ceil (layout.getWidth());
        height = (int) std::ceil (layout.getHeight());
    }
    // A text 180 pixels wide asks for 199 with the dot and 188 without it; paintContent() takes
    // the same offset off again.
    width += textOffset();
}

void MyBubbleMessageComponent::paintContent (juce::Graphics& g, int width, int height)
{
    const int offset = textOffset();
    if (indicator != nullptr)
        indicator->paint (g, height);
    const juce::Rectangle<int> area (offset, 0, width - offset, height);
    if (! isWrapped())
    {
        g.setFont (font);
        g.setColour (textColour);
        g.drawText (text, area, juce::Justification::centredLeft, true);
    }
    else
    {
        layout.draw (g, area.toFloat());
    }
    paintExtraContent (g);
}

void MyBubbleMessageComponent::paintExtraContent (juce::Graphics&)
{
}

void MyBubbleMessageComponent::lightIndicator()
{
    if (indicator != nullptr)
        indicator->light();
}

void MyBubbleMessageComponent::showAt (int x, int y, juce::Rectangle<int> area, const juce::String& newText)
{
    // Measured before placing, so that a size asked for through getContentSize() is that of the
    // new text.
    updateTextLayout (newText);
    setPosition (x, y, area);
    fadeIn();
    lightIndicator();
}

void MyBubbleMessageComponent::showAt (juce::Rectangle<int> area, const juce::String& newText)
{
    updateTextLayout (newText);
    setPosition (area);
    fadeIn();
    lightIndicator();
}

void MyBubbleMessageComponent::showAt (juce::Component* component, const juce::String& newText)
{
    setText (newText);
    if (showContentAt (component))
        lightIndicator();
}

void MyBubbleMessageComponent::setText (const juce::String& newText)
{
    updateTextLayout (newText);
    // False brings the bubble forward without giving it the keyboard focus.
    toFront (false);
    repaint();
    lightIndicator();
}
