/*
** Patcher scroll bars. The mode is read at every layout rather than cached, so a changed preference needs
** no notice to this class; the system answer counts as "always shown" unless it says overlay.
*/
#include "ui/patcherview/lookandfeel/PatcherLookAndFeel.h"

#include "app/prefs/prefs.h"
#include "ui/services/native/native_utils.h"

PatcherLookAndFeel *PatcherLookAndFeel::instance = nullptr;

PatcherLookAndFeel::PatcherLookAndFeel() = default;

PatcherLookAndFeel::~PatcherLookAndFeel()
{
    if (instance == this)
        instance = nullptr;
}

PatcherLookAndFeel *PatcherLookAndFeel::getInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (instance == nullptr)
        instance = new PatcherLookAndFeel();
    return instance;
}

int PatcherLookAndFeel::getScrollbarFadeOutTime()
{
    const auto mode = preferences_getlong("setscrollbarmode");
    const bool fades = mode == dynamically || (mode == systemDefault && cocoa_utils_getscrollbarpreference() == 0);
    return fades ? fadeOutTime : 0;
}

int PatcherLookAndFeel::getDefaultScrollbarWidth()
{
    return getScrollbarFadeOutTime() < 1 ? alwaysShownWidth : fadingWidth;
}
