/*
** The calendar item's kernel class (see toolbarcalendar.h).
*/
#include "ui/windows/toolbars/calendar/toolbarcalendar.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/calendar/ToolbarCalendarComponent.h"

#include <cassert>

namespace {

// Null until toolbarcalendar_initclass has run, which must come before the first object is made.
plixclass *s_toolbarcalendar_class;

void *toolbarcalendar_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbarcalendar *)object_alloc(s_toolbarcalendar_class);
    // When the allocation fails there is nothing to set up, and null is returned.
    if (x)
        toolbarcontrol_init(&x->c_base, item, control);
    return x;
}

} // namespace

void toolbarcalendar_initclass(void)
{
    // A second call does nothing, so the class is built and registered once.
    if (s_toolbarcalendar_class)
        return;
    plixclass *c = class_new("toolbarcalendar", PLIX_METHOD(toolbarcalendar_new), nullptr,
                             (long)sizeof(t_toolbarcalendar), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarcalendar_createcomponent), "createcomponent", A_CANT, 0);
    // ToolbarCalendarComponent::mouseDown looks this name up on its owner, so the two must stay
    // the same.
    class_addmethod(c, PLIX_METHOD(toolbarcalendar_clicked), "clicked", A_CANT, 0);
    class_register(csym_nobox, c);
    s_toolbarcalendar_class = c;
}

void toolbarcalendar_createcomponent(t_toolbarcalendar *x, juce::Component **out)
{
    auto *c = new ToolbarCalendarComponent(x->c_base.tc_item, (object *)x, x->c_base.tc_control);
    // The component is also kept in the base, so the object can reach it even when out is null.
    x->c_base.tc_component = c;
    if (out)
        *out = c;
}

void toolbarcalendar_clicked(t_toolbarcalendar *x)
{
    assert(systhread_ismainthread());
    // The view is looked up at each click, not stored, so the window opens for the view that is
    // active then.
    g_toolbar_itemseams.calendarwindow_show(toolbarcontrol_activeview(&x->c_base));
}
