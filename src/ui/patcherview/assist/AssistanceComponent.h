/*
** The temporary companion of a canvas that shows the assistance bubble of the inlet or outlet under the mouse: it
** paints nothing and takes no clicks; its bubble is a separate desktop window it owns until it is deleted.
** Invariants: the bubble is held by a safe pointer and handed back to be faded out exactly once; the text is
** read into a buffer of its own size and is always terminated. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_ASSIST_ASSISTANCECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_ASSIST_ASSISTANCECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/assist/AssistanceSeams.h"

#include <string>

class PatcherComponent;

class AssistanceComponent : public juce::Component {
public:
    /* The size of the buffer the assistance text is read into. */
    static constexpr int textSize = 2048;

    explicit AssistanceComponent(PatcherComponent &canvas);
    /* Fades the bubble out; with the "assistance" preference off, clears the clue window instead. */
    ~AssistanceComponent() override;

    /* Reads the canvas's hover state now and shows the bubble of its inlet or outlet (or, with "assistance"
       off, the box's class name and the text in the clue window). False when nothing is hovered to explain. */
    bool show();

    /* Which side a pending cord's bounds put the bubble on beside a box whose left edge is at boxLeft: right
       (1) when boxLeft - 20 lies right of the cord's left edge, else left (-1) when the cord's right edge lies
       right of boxLeft, else none (0). */
    static int biasFor(double boxLeft, double cordLeft, double cordRight) noexcept;

    juce::Component *getBubble() const noexcept { return bubble.getComponent(); }
    const patcherview_assistancelook &getLook() const noexcept { return look; }
    const std::string &getText() const noexcept { return text; }
    bool isShown() const noexcept { return shown; }

private:
    PatcherComponent &canvas;
    juce::Component::SafePointer<juce::Component> bubble;
    patcherview_assistancelook look;
    std::string text;
    bool shown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AssistanceComponent)
};

#endif
