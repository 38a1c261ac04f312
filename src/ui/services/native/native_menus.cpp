/*
** Popup menus of menu objects. A menu is copied item by item into a new juce::PopupMenu: titles end at the
** first "<end>" (any case), shortcuts, images and colours are left out, submenus keep their whole text as
** title. A popup answers the chosen item's id and its index within its own menu (separators and headers
** counted), found by walking the copy; ids are not unique across submenus, the first match wins.
*/
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/services/native/native_utils.h"
#include "ui/services/native/native_thread.h"

namespace {

juce::String title_of(const juce::String &text)
{
    const int end = text.indexOfIgnoreCase("<end>");
    return end < 0 ? text : text.substring(0, end);
}

juce::PopupMenu convert(const juce::PopupMenu &menu)
{
    juce::PopupMenu out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &item = it.getItem();
        if (item.isSeparator) {
            out.addSeparator();
        } else if (item.isSectionHeader) {
            out.addSectionHeader(title_of(item.text));
        } else if (item.subMenu != nullptr) {
            juce::PopupMenu::Item sub(title_of(item.text));
            sub.itemID = item.itemID;
            sub.isEnabled = item.isEnabled;
            sub.subMenu = std::make_unique<juce::PopupMenu>(convert(*item.subMenu));
            out.addItem(std::move(sub));
        } else {
            juce::PopupMenu::Item copy(title_of(item.text));
            copy.itemID = item.itemID;
            copy.isEnabled = item.isEnabled;
            copy.isTicked = item.isTicked;
            out.addItem(std::move(copy));
        }
    }
    return out;
}

// The index of the item with that id within its own menu, searching submenus depth first; -1 when absent.
int index_of(const juce::PopupMenu &menu, int id)
{
    int i = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next(); i++) {
        const auto &item = it.getItem();
        if (item.subMenu != nullptr) {
            const int inner = index_of(*item.subMenu, id);
            if (inner >= 0)
                return inner;
        } else if (!item.isSeparator && !item.isSectionHeader && item.itemID == id) {
            return i;
        }
    }
    return -1;
}

} // namespace

extern "C" {

void *cocoa_utils_convert_juce_to_nsmenu(const void *menu)
{
    if (!menu)
        return nullptr;
    return new juce::PopupMenu(convert(*static_cast<const juce::PopupMenu *>(menu)));
}

long native_menu_indexof(const void *menu, int id)
{
    return menu ? index_of(*static_cast<const juce::PopupMenu *>(menu), id) : -1;
}

void cocoa_utils_popup(void *menu, void *view, long, long, long *index, long *command, long)
{
    long chosenIndex = 0, chosenCommand = 0;
    if (menu && native_on_message_thread("cocoa_utils_popup")) {
        auto *m = static_cast<juce::PopupMenu *>(menu);
        // The menu opens where the pointer is, as a context menu does; the view only names the window.
        juce::ignoreUnused(view);
        auto options = juce::PopupMenu::Options().withMousePosition();
        const int id = m->showMenu(options);
        if (id != 0) {
            chosenCommand = id;
            const int i = index_of(*m, id);
            chosenIndex = i < 0 ? 0 : i;
        }
    }
    if (index)
        *index = chosenIndex;
    if (command)
        *command = chosenCommand;
}

} // extern "C"
