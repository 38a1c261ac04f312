/*
** The one object through which every popup shown by the popup-menu calls reports the highlighted item. It is
** made on first use (by jpopupmenu_setitemcallback or the first popup shown) and never freed; without a
** function set it does nothing. Main thread only.
*/
#pragma once

#include "ui/services/popup/jpopupmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class JPopupMenuCallback : public juce::PopupMenu::Callback
{
public:
    /** The single instance, made on first use. */
    static JPopupMenuCallback& get();

    void set (t_jpopupmenu_itemcallback fn, void* userdata) noexcept
    {
        function = fn;
        userData = userdata;
    }

    void mouseOverMenuItem (const juce::String& itemText, int itemID, bool isEnabled, bool isTicked,
                            bool hasSubMenu, juce::Component* itemComponent) override;

private:
    JPopupMenuCallback() = default;

    t_jpopupmenu_itemcallback function = nullptr;
    void* userData = nullptr;
};
