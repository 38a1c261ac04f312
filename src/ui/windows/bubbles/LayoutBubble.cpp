/*
** Layout bubbles: message bubbles without fades, on the desktop as temporary windows that take no clicks and no
** keys, shown beside a screen rectangle. Each one belongs to the listener that made it until it is handed back
** to be faded out and deleted.
*/
#include "ui/windows/bubbles/LayoutBubble.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"

#include <cassert>

namespace {

juce::Component *make()
{
    assert(systhread_ismainthread());
    return MyBubbleMessageComponent::makeHintOnDesktop(false);
}

void show(juce::Component *bubble, int x, int y, int width, int height, const char *text)
{
    assert(systhread_ismainthread());
    if (auto *b = dynamic_cast<MyBubbleMessageComponent *>(bubble))
        b->showAt(juce::Rectangle<int>(x, y, juce::jmax(0, width), juce::jmax(0, height)),
                  juce::String::fromUTF8(text ? text : ""));
}

void fadeoutanddelete(juce::Component *bubble)
{
    assert(systhread_ismainthread());
    MyBubbleContentComponent::fadeOutAndDeleteBubble(bubble);
}

} // namespace

void layoutbubble_fillseams()
{
    g_patcherview_layoutbubbleseams.make = make;
    g_patcherview_layoutbubbleseams.show = show;
    g_patcherview_layoutbubbleseams.fadeoutanddelete = fadeoutanddelete;
}
