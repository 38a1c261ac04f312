/*
** The box's locked-mode context menu on screen (see BoxContextMenu.h). The menu goes below the box's
** component under the pointer, found by walking up from the component the pointer is over, so it does not
** depend on which kind of view object shows the box.
*/
#include "ui/patcherview/mouse/BoxContextMenu.h"

#include "kernel/threads/systhread.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/services/popup/JPopupMenuLookAndFeel.h"
#include "ui/services/popup/jpopupmenu.h"

#include <cassert>
#include <cstring>

namespace {

/* The screen bounds of the box b under the pointer (its component without the margin); empty when the pointer
   is over none. */
juce::Rectangle<int> boxOnScreen(t_jbox *b)
{
    juce::Component *c = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    for (; c != nullptr; c = c->getParentComponent())
        if (auto *bc = dynamic_cast<BoxComponent *>(c))
            return bc->getBox() == b ? bc->getScreenBounds().reduced(bc->getMarginForScreen()) : juce::Rectangle<int>();
    return {};
}

} // namespace

long boxcontextmenu_popup(t_jbox *b, object *, long count, const t_jbox_menuitem *items, const t_jrgba *colours)
{
    assert(systhread_ismainthread());
    if (!b || count <= 0 || !items)
        return 0;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return 0;
    if (JPopupMenuLookAndFeel *lf = jpopupmenu_getlookandfeel(menu))
        lf->setFont(JPopupMenuLookAndFeel::menuFont(nullptr, false, 10.5));
    if (colours)
        jpopupmenu_setcolors(menu, colours[0], colours[1], colours[0], colours[2]);
    for (long k = 0; k < count; k++) {
        const t_jbox_menuitem &it = items[k];
        const char *name = it.name ? it.name->s_name : "";
        if (std::strcmp(name, "---") == 0) {
            jpopupmenu_addseparator(menu);
            continue;
        }
        jpopupmenu_additem(menu, k + 1, name, nullptr, it.checked ? 1 : 0, 0, nullptr);
        if (it.shortcut && it.shortcut->s_name[0]) {
            // The shortcut text stands as the class wrote it, beside the item.
            auto *m = static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(menu));
            for (juce::PopupMenu::MenuItemIterator i(*m); i.next();)
                if (i.getItem().itemID == (int)(k + 1))
                    i.getItem().shortcutKeyDescription = juce::String::fromUTF8(it.shortcut->s_name);
        }
    }
    const juce::Rectangle<int> box = boxOnScreen(b);
    long chosen = 0;
    if (!box.isEmpty()) {
        const t_rect r = {(double)box.getX(), (double)box.getY(), (double)box.getWidth(), (double)box.getHeight()};
        chosen = jpopupmenu_popup_belowrect(menu, 0, r);
    } else {
        const juce::Point<float> at = juce::Desktop::getMousePosition().toFloat();
        chosen = jpopupmenu_popup(menu, 0, at.x, at.y);
    }
    jpopupmenu_destroy(menu);
    return chosen > 0 && chosen <= count ? chosen : 0;
}

void boxcontextmenu_fillseams()
{
    g_jbox_menuseams.popup = boxcontextmenu_popup;
}
