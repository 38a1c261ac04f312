/*
** The look-and-feel of patcher viewports: scroll bars that fade or stay as the "setscrollbarmode"
** preference says, read each time a scroll bar is laid out; everything else as the application draws it.
** One shared instance, deleted when the GUI library shuts down. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_LOOKANDFEEL_PATCHERLOOKANDFEEL_H
#define PLIX_UI_PATCHERVIEW_LOOKANDFEEL_PATCHERLOOKANDFEEL_H

#include "ui/services/lookandfeel/PlixLookAndFeel.h"

class PatcherLookAndFeel : public PlixLookAndFeel, public juce::DeletedAtShutdown {
public:
    PatcherLookAndFeel();
    ~PatcherLookAndFeel() override;

    /* The shared instance, made on first use. */
    static PatcherLookAndFeel *getInstance();

    /* "setscrollbarmode" values. */
    enum ScrollbarMode { dynamically = 0, always = 1, systemDefault = 2 };
    static constexpr int fadeOutTime = 700;
    static constexpr int alwaysShownWidth = 15, fadingWidth = 11;

    /* fadeOutTime when scroll bars fade, else 0. */
    int getScrollbarFadeOutTime() override;
    int getDefaultScrollbarWidth() override;

private:
    static PatcherLookAndFeel *instance;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherLookAndFeel)
};

#endif
