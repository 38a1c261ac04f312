/*
** The calendar item: a tiny grid of the current month, one small cell per day, today's cell marked, in the
** toolbar's on colour while the calendar window shows for the item's view and its off colour otherwise. A click
** shows the calendar window. It keeps no state: the date and the calendar's state are read at each paint.
** Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_TOOLBARCALENDARCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_CALENDAR_TOOLBARCALENDARCOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

class ToolbarCalendarComponent : public ToolbarControlComponent {
public:
    ToolbarCalendarComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarCalendarComponent() override;

    /* The cells' colour and today's, as the paint takes them now. */
    juce::Colour getCellColour() const;
    juce::Colour getTodayColour() const;

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;

private:
    object *activeView() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarCalendarComponent)
};

#endif
