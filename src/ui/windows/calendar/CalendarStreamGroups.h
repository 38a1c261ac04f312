/*
** The calendar stream's groups: the activity calendar's events sorted into the age groups "today",
** "yesterday", "2daysago" ... "7daysago", "last2weeks", "last30days" and "morethan30days", newest group first,
** each group's events in the calendar's order, with the group names shown for them. Invariants: each date, and
** so each event, stands in one group only, the first whose range holds it; the groups hold
** copies, never pointers into the calendar. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMGROUPS_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMGROUPS_H

#include "kernel/types.h"

#include <array>
#include <string>
#include <vector>

struct CalendarStreamItem {
    std::string pathname, name;
    symbol *type, *kind;
    unsigned long long time;
};

class CalendarStreamGroups {
public:
    static constexpr int count = 11;
    /* The symbol of group i (0 today ... 10 morethan30days). */
    static symbol *groupSymbol(int i);
    /* The group of a symbol, or -1. */
    static int groupIndex(symbol *s);
    /* The text shown for a group: its English name ("Today", "2 Days Ago", "Last 30 Days", ...). */
    static const char *displayName(int i);
    /* The key of an item's icon (a file-kind name, as filekind_nametoicon takes it): the kind of its file's
       name and type when the name has one whose icon is there, else the page of its event kind: "project",
       "helpfile", or "file" for everything else. */
    static symbol *iconKey(const CalendarStreamItem &item);
    /* Sorts the calendar's events into the groups again, from the calendar's clock now. */
    void rebuild();
    const std::vector<CalendarStreamItem> &group(int i) const { return groups[(size_t)i]; }

private:
    std::array<std::vector<CalendarStreamItem>, count> groups;
};

#endif
