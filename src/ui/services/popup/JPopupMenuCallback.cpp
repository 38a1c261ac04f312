/*
** The shared hover report of popup menus: the item's text goes out as UTF-8 with the flags the menu gives.
*/
#include "ui/services/popup/JPopupMenuCallback.h"

JPopupMenuCallback& JPopupMenuCallback::get()
{
    // Never freed: popups may report until the application quits.
    static auto* instance = new JPopupMenuCallback();
    return *instance;
}

void JPopupMenuCallback::mouseOverMenuItem (const juce::String& itemText, int itemID, bool isEnabled, bool isTicked,
                                            bool hasSubMenu, juce::Component* itemComponent)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    if (function == nullptr)
        return;
    function (userData, itemText.toRawUTF8(), itemID, isEnabled ? 1 : 0, isTicked ? 1 : 0, hasSubMenu ? 1 : 0,
              itemComponent);
}
