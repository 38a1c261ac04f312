/*
** The calendar stream's groups (see CalendarStreamGroups.h).
*/
#include "ui/windows/calendar/CalendarStreamGroups.h"

#include "browser/calendar/calendar.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <set>
#include <tuple>

namespace {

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
    for (int i = 0; i < count; i++)
        if (s == gensym(k_groups[i]))
            return i;
    return -1;
}

const char *CalendarStreamGroups::displayName(int i)
{
    return i >= 0 && i < count ? k_names[i] : "";
}

void CalendarStreamGroups::rebuild()
{
    // A duplicate is the same file, kind and time: distinct events of one second both stay.
    std::set<std::tuple<std::string, symbol *, unsigned long long>> placed;
    for (int i = 0; i < count; i++) {
        std::vector<CalendarStreamItem> &g = groups[(size_t)i];
        g.clear();
        symbol *range = groupSymbol(i);
        const long n = calendar_numitemsinrange(range);
        for (long k = 0; k < n; k++) {
            const t_datedevent *e = calendar_getnthiteminrange(range, k);
            if (!e)
                continue;
            const std::string path = e->pathname ? e->pathname : "";
            if (!placed.emplace(path, e->kind, e->time).second)
                continue;
            g.push_back({path, e->name ? e->name : "", e->type, e->kind, e->time});
        }
    }
}
