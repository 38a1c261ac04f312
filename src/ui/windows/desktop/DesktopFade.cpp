/*
** The fade of a desktop UI window (see DesktopFade.h). A fade-in that starts from a partly faded window
** covers only the part left; each fade ends with a repaint at its final opacity (or the hiding), so the last
** frame drawn is never a fading one.
*/
#include "ui/windows/desktop/DesktopFade.h"

#include <algorithm>
#include <cassert>

void DesktopFade::checkInvariants() const
{
    assert (opacity >= 0.0f && opacity <= 1.0f);
    assert (fadeInMs >= 0 && fadeOutMs >= 0);
}

void DesktopFade::setTimes (long in, long out)
{
    fadeInMs = std::max (0L, in);
    fadeOutMs = std::max (0L, out);
    checkInvariants();
}

DesktopFadeStep DesktopFade::show (bool isVisible, uint32_t now)
{
    DesktopFadeStep step;
    if (fadeInMs == 0)
    {
        // Shown at once: a fade-out still running would hide it again, so it ends here.
        if (fading)
            step.stopTimer = true;
        fading = false;
        if (opacity != 1.0f)
            step.repaint = true;
        opacity = 1.0f;
        step.show = true;
        checkInvariants();
        return step;
    }
    double scale = 1.0;
    if (isVisible)
    {
        if (opacity == 1.0f)
        {
            // Fully shown: nothing to fade in, and a fade-out that has not dimmed it yet is called off.
            if (fading && ! fadingIn)
                step.stopTimer = true;
            fading = false;
            return step;
        }
        if (opacity > 0.0f && opacity < 1.0f)
            scale = 1.0 - opacity;
        step.repaint = true;
    }
    else
    {
        opacity = 0.0f;
        step.show = true;
    }
    fadeEnd = now + (uint32_t) ((double) fadeInMs * scale);
    fading = true;
    fadingIn = true;
    step.startTimer = true;
    checkInvariants();
    return step;
}

DesktopFadeStep DesktopFade::hide (uint32_t now)
{
    DesktopFadeStep step;
    if (fadeOutMs == 0)
    {
        if (fading)
            step.stopTimer = true;
        fading = false;
        step.hide = true;
        return step;
    }
    fadingIn = false;
    fading = true;
    fadeEnd = now + (uint32_t) fadeOutMs;
    step.startTimer = true;
    step.repaint = true;
    return step;
}

DesktopFadeStep DesktopFade::tick (uint32_t now)
{
    DesktopFadeStep step;
    if (! fading)
    {
        step.stopTimer = true;
        return step;
    }
    const auto left = (int32_t) (fadeEnd - now);
    const double remaining = left > 0 ? (double) left : 0.0;
    const long total = fadingIn ? fadeInMs : fadeOutMs;
    const double share = total > 0 ? std::min (1.0, remaining / (double) total) : 0.0;
    opacity = (float) (fadingIn ? 1.0 - share : share);
    if (fadingIn && opacity >= 1.0f)
    {
        opacity = 1.0f;
        fading = false;
        step.stopTimer = true;
        step.repaint = true;
    }
    else if (! fadingIn && opacity <= 0.0f)
    {
        opacity = 0.0f;
        fading = false;
        step.stopTimer = true;
        step.hide = true;
    }
    else
    {
        step.repaint = true;
    }
    checkInvariants();
    return step;
}
