/*
** Probe bubbles (see ProbeBubbles.h): both fade over 250 ms, round their corners by 6, keep margins of 7, take
** no clicks and no keys and stay on the desktop until handed back.
*/
#include "ui/windows/bubbles/ProbeBubbles.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

#include <cassert>

namespace {

// Gives both kinds of probe bubble one look, so that they differ only in minimum width: 20 for a
// message, 90 for drawn content.
void lookOfProbe (MyBubbleContentComponent& b, int minimumWidth)
{
    b.setFadeTimes (250, 250);
    b.setRound (6);
    b.setMargins (7, 7, 0);
    b.setMinimumWidth (minimumWidth);
    b.setInterceptsMouseClicks (false, false);
    b.setWantsKeyboardFocus (false);
    b.addToDesktopWithoutFocus();
}

juce::Component* makeMessage()
{
    assert (systhread_ismainthread());
    auto* b = new MyBubbleMessageComponent();
    lookOfProbe (*b, 20);
    return b;
}

void showMessage (juce::Component* bubble, juce::Rectangle<int> target, const char* text)
{
    assert (systhread_ismainthread());
    // The cast gives null for a null bubble and for one of another kind, and both are ignored; a
    // null text is shown as an empty one.
    if (auto* b = dynamic_cast<MyBubbleMessageComponent*> (bubble))
        b->showAt (target, juce::String::fromUTF8 (text != nullptr ? text : ""));
}

// The new bubble takes ownership of the content, so the caller must not delete it; the bubble
// itself is returned as a plain pointer.
juce::Component* makeContent (ProbeBubbleContent* content)
{
    assert (systhread_ismainthread());
    auto* b = new ProbeContentBubble (content);
    lookOfProbe (*b, 90);
    return b;
}

void showContent (juce::Component* bubble, juce::Rectangle<int> target)
{
    assert (systhread_ismainthread());
    if (auto* b = dynamic_cast<ProbeContentBubble*> (bubble))
    {
        b->setPosition (target);
        b->fadeIn();
        // Asked for explicitly, because the content may have changed while the bounds stayed the
        // same.
        b->repaint();
    }
}

void fadeOutAndDelete (juce::Component* bubble)
{
    assert (systhread_ismainthread());
    MyBubbleContentComponent::fadeOutAndDeleteBubble (bubble);
}

void refreshContent (juce::Component* bubble)
{
    assert (systhread_ismainthread());
    // A content bubble redraws just the part that changes; another kind is redrawn whole.
    if (auto* b = dynamic_cast<ProbeContentBubble*> (bubble))
        b->repaint (b->getChangingArea());
    else if (bubble != nullptr)
        bubble->repaint();
}

juce::String textOf (juce::Component* bubble)
{
    auto* b = dynamic_cast<MyBubbleMessageComponent*> (bubble);
    return b != nullptr ? b->getText() : juce::String();
}

} // namespace

ProbeContentBubble::ProbeContentBubble (ProbeBubbleContent* c) : content (c)
{
    // Sizing, painting and the changing area all use the content without a null check.
    assert (content != nullptr);
}

ProbeContentBubble::~ProbeContentBubble() = default;

void ProbeContentBubble::getContentSize (int& width, int& height)
{
    content->getContentSize (width, height);
}

void ProbeContentBubble::paintContent (juce::Graphics& g, int width, int height)
{
    content->paintContent (g, width, height);
}

juce::Rectangle<int> ProbeContentBubble::getChangingArea() const
{
    const auto changing = content->getChangingArea();
    const auto area = getContentArea();
    // The content reports its area from its own origin. With a content area of 90 by 40 at (7, 7),
    // a changing area of 50 by 20 at (10, 30) moves to (17, 37) and is cut to 50 by 10. An empty
    // one means the whole bubble.
    return changing.isEmpty() ? getLocalBounds() : changing.translated (area.getX(), area.getY()).getIntersection (area);
}

void probebubbles_fillseams()
{
    g_patcherview_probebubbleseams.makemessage = makeMessage;
    g_patcherview_probebubbleseams.showmessage = showMessage;
    g_patcherview_probebubbleseams.makecontent = makeContent;
    g_patcherview_probebubbleseams.showcontent = showContent;
    g_patcherview_probebubbleseams.fadeoutanddelete = fadeOutAndDelete;
    g_patcherview_probebubbleseams.refreshcontent = refreshContent;
    g_patcherview_probebubbleseams.gettext = textOf;
}
