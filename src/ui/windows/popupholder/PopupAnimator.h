/*
** The animator of the popup holders' growing in and out. A closing popup's picture shrinks in a window of its
** own that outlives the holder, so the animator cannot be the holder's; nor can it be the desktop's, whose
** windows the library deletes after the display connection at shutdown. Invariants: made on the first
** animation, when the desktop and the display already exist, and registered for deletion at shutdown, so the
** library deletes it (and every picture window still shrinking) before either of them. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_POPUPHOLDER_POPUPANIMATOR_H
#define PLIX_UI_WINDOWS_POPUPHOLDER_POPUPANIMATOR_H

#include <juce_gui_basics/juce_gui_basics.h>

class PopupAnimator : public juce::DeletedAtShutdown, public juce::ComponentAnimator {
public:
    /* The animator, made on the first call. */
    static PopupAnimator &get();
    /* The animator if one was made, else null. */
    static PopupAnimator *existing() noexcept;

    ~PopupAnimator() override;

private:
    PopupAnimator() = default;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PopupAnimator)
};

#endif
