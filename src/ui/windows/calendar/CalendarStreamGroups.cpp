/*
** The calendar stream's groups (see CalendarStreamGroups.h).
*/
#include "ui/windows/calendar/CalendarStreamGroups.h"

#include "browser/calendar/calendar.h"
#include "files/formats/fileformat.h"
#include "files/kinds/kinds.h"
#include "graphics/surface/jsurface.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"

#include <cassert>
#include <set>

namespace {

// Sorts the activity calendar's events into age groups. Two parallel tables give a group index its
// symbol and its shown text, and rebuild walks the indices from newest to oldest, asks the
// calendar which days back each range covers and copies the events of days not yet placed. The
// order of the tables decides which group receives a day that two ranges share, so both tables
// must keep the same order.
const char *const k_groups[CalendarStreamGroups::count] = {
    "today", "yesterday", "2daysago", "3daysago", "4daysago", "5daysago",
    "6daysago", "7daysago", "last2weeks", "last30days", "morethan30days"};
const char *const k_names[CalendarStreamGroups::count] = {
    "Today", "Yesterday", "2 Days Ago", "3 Days Ago", "4 Days Ago", "5 Days Ago",
    "6 Days Ago", "7 Days Ago", "Last 2 Weeks", "Last 30 Days", "More Than 30 Days"};

} // namespace

symbol *CalendarStreamGroups::groupSymbol(int i)
{
    return i >= 0 && i < count ? gensym(k_groups[i]) : nullptr;
}

int CalendarStreamGroups::groupIndex(symbol *s)
{
    // gensym returns the same pointer for the same text, so comparing pointers is enough; a null
    // symbol matches nothing and gives -1.
    for (int i = 0; i < count; i++)
        if (s == gensym(k_groups[i]))
            return i;
    return -1;
}

const char *CalendarStreamGroups::displayName(int i)
{
    return i >= 0 && i < count ? k_names[i] : "";
}

symbol *CalendarStreamGroups::iconKey(const CalendarStreamItem &item)
{
    const size_t slash = item.pathname.rfind('/');
    // A path ending in a slash leaves an empty name, which skips the file lookup and goes on to
    // the event's kind.
    const std::string name = slash == std::string::npos ? item.pathname : item.pathname.substr(slash + 1);
    t_fourcc type = 0;
    if (item.type)
        fileformat_symtofiletype(item.type, &type);
    symbol *kind = nullptr;
    // The surface is made only to learn that the kind has an icon and is destroyed at once; the
    // result is the key, not the image.
    if (!name.empty() && filekind_getname_fromfilename(name.c_str(), type, &kind) == 0 && kind && kind->s_name[0])
        if (t_jsurface *icon = filekind_nametoicon(kind)) {
            jgraphics_surface_destroy(icon);
            return kind;
        }
    if (item.kind == gensym("project") || item.kind == gensym("helpfile"))
        return item.kind;
    return gensym("file");
}

void CalendarStreamGroups::rebuild()
{
    // A date two ranges share (seven days ago: "7daysago" and "last2weeks") is placed under the first only;
    // the events of one date are the calendar's own, one per file and type, so distinct events of one second
    // all stay.
    const unsigned long long now = calendar_clock();
    std::set<long> visited;
    for (int i = 0; i < count; i++) {
        std::vector<CalendarStreamItem> &g = groups[(size_t)i];
        g.clear();
        symbol *range = groupSymbol(i);
        const long dates = calendar_rangecount(range);
        for (long k = 0; k < dates; k++) {
            const long back = calendar_rangedays(range, k);
            const unsigned long long secs = (unsigned long long)back * 86400;
            // The test against now comes first: the subtraction below is unsigned and would wrap
            // for a day before the clock's zero. Three days back, for example, is 259200 seconds.
            // insert reports false for a day an earlier group has taken.
            if (secs > now || !visited.insert(back).second)
                continue;
            t_datetime date{};
            systime_secondstodate((unsigned long)(now - secs), &date);
            const t_datedevent **events = nullptr;
            const long n = calendar_lookup(&date, &events);
            for (long e = 0; e < n && events; e++) {
                const t_datedevent *ev = events[e];
                // Null strings become empty ones, since a std::string must not be built from a
                // null pointer.
                if (ev)
                    g.push_back({ev->pathname ? ev->pathname : "", ev->name ? ev->name : "", ev->type, ev->kind,
                                 ev->time});
            }
        }
    }
}
