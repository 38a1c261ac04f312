/*
** The cord probes' bubbles: the window layer fills the canvas's probe record with a message bubble for the
** event probe and a content bubble, drawn by the probe's content, for the signal probe. Main thread only.
*/
#pragma once

#include "ui/patcherview/probes/ProbeBubbleSeams.h"
#include "ui/windows/bubbles/MyBubbleContentComponent.h"

#include <memory>

/* A bubble whose size and painting are its content's; the content goes with it. */
class ProbeContentBubble : public MyBubbleContentComponent
{
public:
    explicit ProbeContentBubble (ProbeBubbleContent* content);
    ~ProbeContentBubble() override;

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;
    ProbeBubbleContent* getContent() const noexcept { return content.get(); }
    /** The part of the bubble the content changes by itself, in the bubble's coordinates. */
    juce::Rectangle<int> getChangingArea() const;

private:
    std::unique_ptr<ProbeBubbleContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProbeContentBubble)
};

/* Fills g_patcherview_probebubbleseams (ui start-up). */
void probebubbles_fillseams();
