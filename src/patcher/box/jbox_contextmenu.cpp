/*
** The locked-mode context menu of a box: the items its class lists through "locked_contextmenu" (after the
** items of a parameter's host device, of which there are none while no device hosts parameters), shown by the
** user interface next to the box, and the chosen item handed back to the class. Invariants: at most
** JBOX_CONTEXTMENU_MAX items; the class hears only of a number among the items it listed. Main thread only.
*/
#include "patcher/patcher_boxes.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <vector>

namespace {

symbol *locked_contextmenu_sym()
{
    static symbol *const s = gensym("locked_contextmenu");
    return s;
}

/* The menu's text, background and highlight colours when no parameter colours are defined. */
const t_jrgba k_menucolours[3] = {
    {0., 0.019608, 0.078431, 1.},
    {0.909804, 0.909804, 0.909804, 1.},
    {0.976471, 0.823529, 0.054902, 1.},
};

} // namespace

PLIX_EXTERN_C_BEGIN

long jbox_boxcontextmenu(t_jbox *b, object *view)
{
    if (!b)
        return 0;
    // A box's parameter items come from the device hosting its parameter; until devices host parameters a
    // box has none, whatever its "parameter_enable".
    const long params = 0;
    method m = zgetfn((object *)b, locked_contextmenu_sym());
    auto fn = m ? reinterpret_cast<t_jbox_lockedcontextmenu>(reinterpret_cast<void (*)(void)>(m)) : nullptr;
    std::vector<t_jbox_menuitem> items(JBOX_CONTEXTMENU_MAX, t_jbox_menuitem{nullptr, nullptr, 0});
    long own = 0;
    if (fn) {
        fn(b, &own, items.data() + params, JBOX_CONTEXTMENU_MAX - params);
        if (own < 0)
            own = 0;
        if (own > JBOX_CONTEXTMENU_MAX - params)
            own = JBOX_CONTEXTMENU_MAX - params;
    }
    const long count = params + own;
    if (count == 0)
        return 0;
    // An item the class left unnamed shows as an empty line rather than a missing one.
    for (long k = 0; k < count; k++)
        if (!items[(size_t)k].name)
            items[(size_t)k].name = gensym("");
    const long chosen = g_jbox_menuseams.popup(b, view, count, items.data(), k_menucolours);
    if (chosen > params && chosen <= count && fn) {
        long number = chosen - params;
        fn(b, &number, items.data() + params, 0);
    }
    return count;
}

PLIX_EXTERN_C_END
