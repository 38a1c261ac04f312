/*
** Assistance bubbles: message bubbles without fades, on the desktop as temporary windows that take no clicks
** and no keys and stay above other windows, pointing at an inlet or outlet with a circle on it. Each one
** belongs to the canvas's assistance until it is handed back to be faded out and deleted.
*/
#include "ui/windows/bubbles/AssistanceBubble.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/assist/AssistanceSeams.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

#include <cassert>

namespace {

/* Where the circle joins the bubble (kept on the bubble for its users). */
enum { joinsOnOutletSide = 1, joinsOnInletSide = 2 };

juce::Component *makeAssistanceBubble()
{
    assert(systhread_ismainthread());
    return MyBubbleMessageComponent::makeHintOnDesktop(true);
}

void showAssistanceBubble(juce::Component *bubble, const patcherview_assistancelook *look, const char *text)
{
    assert(systhread_ismainthread());
    auto *b = dynamic_cast<MyBubbleMessageComponent *>(bubble);
    if (!b || !look)
        return;
    assert(look->radius > 0 && look->bias >= -1 && look->bias <= 1);
    b->setFadeTimes(0, 0);
    b->setUseCircle(true, look->radius, 3.0, look->outlet ? joinsOnOutletSide : joinsOnInletSide, look->blue);
    b->setShowArrow(false);
    b->setBias(look->bias);
    b->setColours(look->background, look->background, look->background.darker(0.15f).withAlpha(1.0f));
    b->setTextColour(look->text);
    b->setUseActivityIndicator(true, juce::Colour(40, 40, 40), look->port, false);
    b->setRound(4);
    b->showAt(look->point.x, look->point.y, look->box, juce::String::fromUTF8(text ? text : ""));
}

void fadeOutAssistanceBubble(juce::Component *bubble)
{
    assert(systhread_ismainthread());
    MyBubbleContentComponent::fadeOutAndDeleteBubble(bubble);
}

} // namespace

void assistancebubble_fillseams()
{
    g_patcherview_assistanceseams.make = makeAssistanceBubble;
    g_patcherview_assistanceseams.show = showAssistanceBubble;
    g_patcherview_assistanceseams.fadeoutanddelete = fadeOutAssistanceBubble;
}
