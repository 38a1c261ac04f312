/*
** A speech bubble that fades in and out, can stay for a set time, pauses while the mouse is over it and can
** follow a target component, deleting itself when the target goes. Invariants: it listens to no component but
** its target; the target is held by a SafePointer, so a target deleted unseen is never touched; the bubble
** deletes itself only as the last thing a call does. Main thread only.
*/
#pragma once

#include "ui/windows/bubbles/MyBubbleComponent.h"
#include "ui/windows/desktop/DesktopFade.h"

class MyBubbleContentComponent : public MyBubbleComponent, public juce::ComponentListener, public juce::Timer
{
public:
    MyBubbleContentComponent();
    ~MyBubbleContentComponent() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void timerCallback() override;
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component& c) override;
    void componentVisibilityChanged (juce::Component& c) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    void paint (juce::Graphics& g) override;

    void setFadeTimes (int fadeInMs, int fadeOutMs);
    /** How long the bubble stays after showing or after the mouse leaves it; 0 or less: until deleted. */
    void setDuration (int ms) noexcept { duration = ms; }
    int getDuration() const noexcept { return duration; }

    /** Point placement and fade-in; neither follows a component nor starts the duration. */
    void showContentAt (int x, int y, juce::Rectangle<int> area);
    /** Follows the component; false when it is null or the bubble cannot be seen over it (then hidden). */
    bool showContentAt (juce::Component* component);
    void fadeIn();
    /** Fades out when a fade-out time is set, then deletes the bubble; the bubble may be gone on return. */
    void fadeOutAndDelete();
    /** A bubble handed back as a component is faded out and deleted; any other component is deleted. */
    static void fadeOutAndDeleteBubble (juce::Component* bubble);
    /** Rectangle placement at the target's screen bounds. */
    void updatePosition();

    juce::Component* getTarget() const noexcept { return target.getComponent(); }
    bool isMouseOverBubble() const noexcept { return mouseOver; }
    bool isFadingOut() const noexcept { return fadingOut; }
    float getOpacity() const noexcept { return fade.getOpacity(); }

    /** Puts the bubble on the desktop as a temporary window that ignores keys and never takes the focus;
        clicks pass through it unless it intercepts them. */
    void addToDesktopWithoutFocus();

private:
    struct FadeTimer : public juce::Timer
    {
        explicit FadeTimer (MyBubbleContentComponent& b) : bubble (b) {}
        void timerCallback() override { bubble.fadeTick(); }
        MyBubbleContentComponent& bubble;
    };

    int duration = 0;
    bool mouseOver = false;
    bool fadingOut = false;
    juce::Component::SafePointer<juce::Component> target;
    DesktopFade fade;
    FadeTimer fadeTimer { *this };

    void stopFollowing();
    void applyFade (const DesktopFadeStep& step);
    void fadeTick();
    /** The target went or can no longer be seen: forget it and delete the bubble. */
    void targetGone();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyBubbleContentComponent)
};
