/*
** The popup holders' animator: made on first use, deleted by the library's shutdown before the desktop and
** the display.
*/
#include "ui/windows/popupholder/PopupAnimator.h"

#include <cassert>

namespace {
PopupAnimator *s_animator = nullptr;
}

PopupAnimator &PopupAnimator::get()
{
    assert(juce::MessageManager::existsAndIsCurrentThread());
    if (s_animator == nullptr)
        s_animator = new PopupAnimator();
    return *s_animator;
}

PopupAnimator *PopupAnimator::existing() noexcept
{
    return s_animator;
}

PopupAnimator::~PopupAnimator()
{
    assert(s_animator == this);
    // The shrinking pictures' windows go now, while the display they are on is still open.
    cancelAllAnimations(false);
    s_animator = nullptr;
}
