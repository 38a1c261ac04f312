/*
** The fade of a desktop UI window as plain logic over a millisecond clock: what showing, hiding and each timer
** tick do to the opacity and what the window must do (show, hide, repaint, start or stop the timer).
** Invariants: the opacity stays within 0 to 1; a fade-in ends at 1 and a fade-out at 0; the times are never
** negative. The counter may wrap: times are compared by their difference.
*/
#pragma once

#include <cstdint>

/** What the window does after a fade call. */
struct DesktopFadeStep
{
    bool show = false;
    bool hide = false;
    bool repaint = false;
    bool startTimer = false;
    bool stopTimer = false;
};

class DesktopFade
{
public:
    /** The timer period while a fade runs. */
    static constexpr int tickMs = 33;

    void setTimes (long fadeInMs, long fadeOutMs);
    long getFadeInMs() const noexcept { return fadeInMs; }
    long getFadeOutMs() const noexcept { return fadeOutMs; }

    /** Showing; isVisible is whether the window is shown now. */
    DesktopFadeStep show (bool isVisible, uint32_t now);
    DesktopFadeStep hide (uint32_t now);
    DesktopFadeStep tick (uint32_t now);

    float getOpacity() const noexcept { return opacity; }
    bool isFading() const noexcept { return fading; }
    bool isFadingIn() const noexcept { return fading && fadingIn; }

private:
    long fadeInMs = 0;
    long fadeOutMs = 0;
    float opacity = 1.0f;
    bool fading = false;
    bool fadingIn = false;
    uint32_t fadeEnd = 0;

    void checkInvariants() const;
};
