/*
** The calendar item's component (see ToolbarCalendarComponent.h).
*/
#include "ui/windows/toolbars/calendar/ToolbarCalendarComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/calendar/CalendarGrid.h"

ToolbarCalendarComponent::ToolbarCalendarComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c)
{
}

ToolbarCalendarComponent::~ToolbarCalendarComponent() = default;

object *ToolbarCalendarComponent::activeView() const
{
    // A control without an item has no view, and the calendar window is then asked about a null
    // one.
    return getItem() != nullptr ? getItem()->getActivePatcherview() : nullptr;
}

juce::Colour ToolbarCalendarComponent::getCellColour() const
{
    juce::Colour on, off;
    // In an inactive window or a disabled control both colours come back equal, so the cells then
    // look the same whether the calendar shows or not.
    getEnabledColors(on, off);
    return g_toolbar_itemseams.calendarwindow_isshowing(activeView()) ? on : off;
}

juce::Colour ToolbarCalendarComponent::getTodayColour() const
{
    // The two special colours need an active window. In an inactive one, or for a state other than
    // 1 and 2, today's cell falls through to the colour of the other cells at 80 percent opacity.
    if (isToolbarActive()) {
        const long special = g_toolbar_itemseams.calendar_todayisspecial();
        if (special == 1)
            return toolbar_namedcolour("lesson_step_circle", juce::Colour(0xffe0a030));
        if (special == 2)
            return toolbar_namedcolour("calendar_success", juce::Colour(0xff40a050));
    }
    return getCellColour().withAlpha(0.8f);
}

void ToolbarCalendarComponent::paint(juce::Graphics &g)
{
    // 1.
    long year = 0, month = 0, day = 0;
    g_toolbar_itemseams.localdate(&year, &month, &day);
    long weekday = 0, prevdays = 0, days = 0;
    g_toolbar_itemseams.calendargrid_firstdayofmonth(year, month, &weekday, &prevdays, &days);
    // 2.
    const int first = calendar_grid::firstColumn(weekday, g_toolbar_itemseams.firstweekday());
    // 3.
    const juce::Colour colour = getCellColour(), today = getTodayColour();
    // 4.
    const int x0 = calendar_grid::originX(getWidth()), y0 = calendar_grid::originY(getHeight());
    // With first = 3, day 1 is drawn at x0 + 9, y0 and day 5 starts the second row at x0, y0 + 4.
    for (const auto &cell : calendar_grid::cells(first, days, day)) {
        g.setColour(cell.today ? today : colour);
        g.fillRect(x0 + calendar_grid::columnStep * cell.column, y0 + calendar_grid::rowStep * cell.row,
                   calendar_grid::cellWidth, calendar_grid::cellHeight);
    }
}

void ToolbarCalendarComponent::mouseDown(const juce::MouseEvent &e)
{
    // checkEditClick covers right-clicks and Control-clicks but not Alt, so presses with Alt held
    // are left out separately.
    if (checkEditClick(e) || e.mods.isAltDown())
        return;
    object *o = getOwner();
    symbol *clicked = gensym("clicked");
    // The message is sent only when the owner has a method for it. The repaint below is asked for
    // in either case, because the cells' colour depends on whether the calendar window shows.
    if (o && zgetfn(o, clicked))
        object_method(o, clicked);
    requestRepaint();
}
