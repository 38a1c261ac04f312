/*
** The style menu as a popup menu: the rows the style library gives for an object (a box or a patcher), in the
** application's standard menu style 1. Main thread, as every popup menu.
*/
#include "ui/services/popup/stylemenu.h"

#include "patcher/styles/stylelibrary.h"
#include "ui/services/popup/jpopupmenu.h"

extern "C" t_jpopupmenu *style_getmenu(object *obj, symbol *current, long bits, long *row, long *section)
{
    if (row)
        *row = -1;
    if (section)
        *section = 0;
    if (!obj)
        return nullptr;
    const std::vector<StyleMenuRow> rows = style_menurows(obj, current, bits, row, section);
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return nullptr;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    for (const StyleMenuRow &r : rows) {
        switch (r.kind) {
        case StyleMenuRow::Item:
            jpopupmenu_additem(menu, r.number, r.text.c_str(), nullptr, r.marked ? 1 : 0, 0, nullptr);
            break;
        case StyleMenuRow::Separator:
            jpopupmenu_addseparator(menu);
            break;
        case StyleMenuRow::Header:
            jpopupmenu_addheader(menu, r.text.c_str());
            break;
        }
    }
    return menu;
}
