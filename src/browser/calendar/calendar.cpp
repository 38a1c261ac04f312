/*
** The activity calendar (see calendar.h). Days are an ordered map from day key to the day's events, so the
** keys come out in byte order (date order for four-digit years); each event owns its texts, so the record
** handed out stays put while other days change. A queue element on the calendar's object writes the file
** once for every addition made before it ran.
*/
#include "browser/calendar/calendar.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Seconds in a day; the range functions multiply a day offset by it to step back from the clock.
constexpr unsigned long long kDay = 86400;
// Stored names and path names longer than this are refused as no event.
constexpr size_t kMaxText = 4096;

// The strings own the text and ev points into them. Events are held through unique_ptr so the
// struct itself stays put: a short std::string usually keeps its characters inside itself, and
// moving it would leave ev.pathname and ev.name dangling.
struct StoredEvent {
    t_datedevent ev{};
    std::string pathname, name;
    // Called by calendar_insert once both strings have their final text; a later change to either
    // string needs another call.
    void bind()
    {
        ev.pathname = pathname.c_str();
        ev.name = name.c_str();
    }
};
using Day = std::vector<std::unique_ptr<StoredEvent>>;

// Adds no fields of its own: the data lives in s_cal, and the object serves as the owner of the
// queue element and the sender of "modified".
struct CalendarObject {
    object ob;
};

struct CalendarState {
    bool setup = false;
    // True only while calendar_fromdictionary replays stored events; calendar_addevent asks for no
    // write while it is set.
    bool reading = false;
    // Set by additions and cleared by calendar_writenow, so a queued call that runs after a flush
    // finds nothing to do.
    bool changed = false;
    std::map<std::string, Day> days;
    // Equals the sum of the day sizes; code that adds or erases events outside calendar_insert
    // must adjust it too.
    long count = 0;
    object *obj = nullptr;
    t_qelem *write = nullptr;
    unsigned long long (*now)(void) = nullptr;
    // Holds borrowed pointers, not events.
    std::vector<const t_datedevent *> lookup; // storage of the last calendar_lookup
};
CalendarState s_cal;

// Symbols are fetched once and then compared by pointer, which relies on gensym giving the same
// symbol for the same text.
struct CalendarSyms {
    symbol *timestring, *pathname, *name, *kind, *type, *modified;
    symbol *completed_lesson, *today, *yesterday, *ago[8], *last2weeks, *last30days;
};

const CalendarSyms &csyms()
{
    static const CalendarSyms s = [] {
        CalendarSyms c{};
        c.timestring = gensym("timestring");
        c.pathname = gensym("pathname");
        c.name = gensym("name");
        c.kind = gensym("kind");
        c.type = gensym("type");
        c.modified = gensym("modified");
        c.completed_lesson = gensym("completed_lesson");
        c.today = gensym("today");
        c.yesterday = gensym("yesterday");
        for (int i = 2; i <= 7; i++) {
            char b[16];
            std::snprintf(b, sizeof b, "%ddaysago", i);
            c.ago[i] = gensym(b);
        }
        // Offsets 0 and 1 have symbols of their own, today and yesterday. Loops over ago must
        // start at 2, or a null range would match these slots.
        c.ago[0] = c.ago[1] = nullptr;
        c.last2weeks = gensym("last2weeks");
        c.last30days = gensym("last30days");
        return c;
    }();
    return s;
}

unsigned long long calendar_now()
{
    return s_cal.now ? s_cal.now() : (unsigned long long)systime_seconds();
}

// The latest time a stored event may carry: the end of the year 9999 (day keys keep four-digit years).
unsigned long long calendar_maxtime()
{
    t_datetime d{};
    d.datetime_year = 9999;
    d.datetime_month = 12;
    d.datetime_day = 31;
    d.datetime_hour = 23;
    d.datetime_minute = 59;
    d.datetime_second = 59;
    return (unsigned long long)systime_datetoseconds(&d);
}

std::string daykey_of(unsigned long long secs)
{
    char b[32];
    calendar_daykey(secs, b, sizeof b);
    return b;
}

// Must give the same text as calendar_daykey, since the result is looked up among keys made there:
// 2024, 3, 5 gives "2024-03-05". A date that does not exist, such as month 13, just finds no day.
std::string daykey_of_date(long y, long m, long d)
{
    char b[48];
    std::snprintf(b, sizeof b, "%ld-%02ld-%02ld", y, m, d);
    return b;
}

void calendar_writenow()
{
    if (!s_cal.changed)
        return;
    // Clearing it before the write and the notification also means that an addition made by a
    // listener marks the calendar again and is not lost. After a failure the events stay in memory
    // and go out with the next addition's write, which covers the whole calendar.
    s_cal.changed = false; // cleared even when the write fails: the writer says why
    short prefs = 0;
    if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs) {
        error("calendar: no preferences folder for %s", CALENDAR_FILENAME);
        return;
    }
    t_dictionary *d = calendar_todictionary();
    if (!d)
        return;
    if (dictionary_write(d, CALENDAR_FILENAME, prefs) != 0)
        error("calendar: cannot write %s", CALENDAR_FILENAME);
    object_free(d);
    if (s_cal.obj)
        object_notify(s_cal.obj, csyms().modified, nullptr);
}

void calendar_qfn(void *)
{
    calendar_writenow();
}

// Files the event under its day: an event of the day with the same path name and type goes first.
void calendar_insert(std::unique_ptr<StoredEvent> e)
{
    e->bind();
    // Creates the day when it is new; the event appended below keeps it from staying empty.
    Day &day = s_cal.days[daykey_of(e->ev.time)];
    // One match is enough to look for, as this step keeps path name and type unique within a day.
    // Reopening a file thus moves it to the end of the day and may change its kind and name. The
    // erased event is freed, so pointers to it from earlier look-ups end here.
    for (auto it = day.begin(); it != day.end(); ++it) {
        if ((*it)->ev.type == e->ev.type && (*it)->pathname == e->pathname) {
            day.erase(it);
            s_cal.count--;
            break;
        }
    }
    day.push_back(std::move(e));
    s_cal.count++;
}

const Day *calendar_day(const std::string &key)
{
    // Uses find and not the index operator, so that asking about a date never adds an empty day.
    auto it = s_cal.days.find(key);
    return it == s_cal.days.end() || it->second.empty() ? nullptr : &it->second;
}

// Returns text borrowed from the dictionary; null stands for a missing key, a value that is no
// string, or a text over kMaxText.
const char *entry_string(t_dictionary *e, symbol *key)
{
    const char *s = nullptr;
    if (dictionary_getstring(e, key, &s) != 0 || !s || std::strlen(s) > kMaxText)
        return nullptr;
    return s;
}

// One stored event, or null when the entry is none.
std::unique_ptr<StoredEvent> calendar_readevent(t_dictionary *e, unsigned long long maxtime)
{
    const char *ts = entry_string(e, csyms().timestring);
    const char *path = entry_string(e, csyms().pathname);
    const char *name = entry_string(e, csyms().name);
    const char *kind = entry_string(e, csyms().kind);
    const char *type = entry_string(e, csyms().type);
    // The name and the type may be empty texts; the path name and the kind may not.
    if (!ts || !path || !name || !kind || !type || !path[0] || !kind[0])
        return nullptr;
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so a longer text is refused
    // before parsing.
    if (!ts[0] || std::strlen(ts) > 20)
        return nullptr;
    // strtoull alone would take leading blanks and a sign, and would turn "-1" into the largest
    // value.
    for (const char *p = ts; *p; p++)
        if (*p < '0' || *p > '9')
            return nullptr;
    // strtoull does not clear errno on success, so a value left by an earlier call would look like
    // an overflow. Twenty digits can still overflow, as 99999999999999999999 does.
    errno = 0;
    const unsigned long long t = std::strtoull(ts, nullptr, 10);
    if (errno == ERANGE || t > maxtime)
        return nullptr;
    auto ev = std::make_unique<StoredEvent>();
    ev->ev.time = t;
    ev->ev.kind = gensym(kind);
    ev->ev.type = gensym(type);
    // The texts are copied, as calendar_init frees the dictionary right after the replay.
    ev->pathname = path;
    ev->name = name;
    return ev;
}

bool leap(long y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table unchecked; calendar_firstdayofmonth sees to
// that.
long monthlength(long y, long m)
{
    static const long table[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leap(y) ? 29 : table[m - 1];
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian, any year).
long long days_from_civil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last in its year.
    y -= m <= 2;
    // Rounds down for negative years too, so that yoe stays within 0 to 399: year -1 falls in era
    // -1 with yoe 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = (unsigned)(y - era * 400);
    // Day of the March-based year, 0 for 1 March. For 1970-01-01 the year is 1969, era 4, yoe 369
    // and doy 306; doe is then 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void calendar_daykey(unsigned long long secs, char *buf, size_t size)
{
    t_datetime d{};
    systime_secondstodate((unsigned long)secs, &d);
    std::snprintf(buf, size, "%d-%02d-%02d", (int)d.datetime_year, (int)d.datetime_month, (int)d.datetime_day);
}

void calendar_init(void)
{
    if (s_cal.setup)
        return;
    // Set before the file is looked for, so a missing or unreadable file is not tried again by
    // every later call.
    s_cal.setup = true;
    (void)csyms();
    // Made once per run: calendar_reset leaves the object and its queue element in place, so a
    // second set-up must not register the class again.
    if (!s_cal.obj) {
        plixclass *c = class_new("calendar", nullptr, nullptr, sizeof(CalendarObject), nullptr, 0);
        class_register(csym_nobox, c);
        s_cal.obj = (object *)object_alloc(c);
        s_cal.write = qelem_new(s_cal.obj, PLIX_METHOD(calendar_qfn));
    }
    short prefs = 0;
    if (preferences_path(nullptr, 1, &prefs) != 0 || !prefs || !path_exists(prefs, CALENDAR_FILENAME))
        return;
    t_dictionary *d = nullptr;
    if (dictionary_read(CALENDAR_FILENAME, prefs, &d) != 0 || !d) {
        // The next write would replace it: it is set aside whole first, so nothing of it is lost.
        if (d)
            object_free(d);
        // Clears the name for the rename below; only the latest unreadable file is kept.
        if (path_exists(prefs, CALENDAR_UNREADABLENAME))
            path_deletefile(CALENDAR_UNREADABLENAME, prefs);
        if (path_renamefile(CALENDAR_FILENAME, prefs, CALENDAR_UNREADABLENAME) == 0)
            error("calendar: cannot read %s; it was kept as %s", CALENDAR_FILENAME, CALENDAR_UNREADABLENAME);
        else
            error("calendar: cannot read %s", CALENDAR_FILENAME);
        return;
    }
    calendar_fromdictionary(d);
    object_free(d);
}

// Adds to the events already held without clearing them first, and does not mark the calendar
// changed, so reading the file causes no write.
long calendar_fromdictionary(t_dictionary *d)
{
    if (!d)
        return 0;
    const unsigned long long maxtime = calendar_maxtime();
    long refused = 0;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) != 0)
        return 0;
    s_cal.reading = true;
    for (long i = 0; i < n; i++) {
        long ac = 0;
        atom *av = nullptr;
        // The key serves only to fetch the day's entries: calendar_insert files each event by its
        // own time, whatever key it was stored under. A key whose value cannot be fetched counts
        // as one refusal.
        if (dictionary_getatoms(d, keys[i], &ac, &av) != 0) {
            refused++;
            continue;
        }
        for (long j = 0; j < ac; j++) {
            object *o = atom_gettype(av + j) == A_OBJ ? (object *)atom_getobj(av + j) : nullptr;
            std::unique_ptr<StoredEvent> ev;
            if (o && object_classname(o) == csym_dictionary)
                ev = calendar_readevent((t_dictionary *)o, maxtime);
            if (ev)
                calendar_insert(std::move(ev));
            else
                refused++;
        }
    }
    s_cal.reading = false;
    dictionary_freekeys(d, n, keys);
    if (refused)
        error("calendar: %ld entries of %s are no events and were left out", refused, CALENDAR_FILENAME);
    return refused;
}

t_dictionary *calendar_todictionary(void)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    // Walks days and events in their kept order, so replaying the arrays restores the order within
    // each day.
    for (const auto &[key, day] : s_cal.days) {
        if (day.empty())
            continue;
        t_atomarray *arr = atomarray_new(0, nullptr);
        if (!arr)
            continue;
        atomarray_flags(arr, 1); // owns its dictionaries
        for (const auto &e : day) {
            t_dictionary *ed = dictionary_new();
            char ts[32];
            // The time goes out as decimal text, the form calendar_readevent demands.
            std::snprintf(ts, sizeof ts, "%llu", e->ev.time);
            dictionary_appendstring(ed, csyms().timestring, ts);
            dictionary_appendstring(ed, csyms().pathname, e->pathname.c_str());
            dictionary_appendstring(ed, csyms().name, e->name.c_str());
            dictionary_appendstring(ed, csyms().kind, e->ev.kind->s_name);
            dictionary_appendstring(ed, csyms().type, e->ev.type->s_name);
            atom a;
            atom_setobj(&a, ed);
            atomarray_appendatom(arr, &a);
        }
        dictionary_appendatomarray(d, gensym(key.c_str()), (object *)arr);
    }
    return d;
}

void calendar_addevent(const char *pathname, const char *name, symbol *type, symbol *kind)
{
    // The recent lists' set-up flag is not consulted: those lists are made on the first menu built from them,
    // so heeding it would drop every file opened before that menu was ever shown.
    calendar_init();
    if (!pathname || !pathname[0] || std::strlen(pathname) > kMaxText || !kind || !type)
        return;
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    // Only the success of the call matters here; the folder and file it yields are not used, and
    // the event keeps the full path name as given.
    if (path_frompathname(pathname, &path, file) != 0)
        return;
    auto ev = std::make_unique<StoredEvent>();
    ev->ev.time = calendar_now();
    ev->ev.kind = kind;
    ev->ev.type = type;
    ev->pathname = pathname;
    ev->name = name ? name : "";
    calendar_insert(std::move(ev));
    if (s_cal.reading)
        return;
    // Marked before the element is set, since calendar_writenow returns at once when nothing is
    // marked.
    s_cal.changed = true;
    if (s_cal.write)
        qelem_set(s_cal.write);
}

void calendar_recordfile(const char *name, short path, t_fourcc type)
{
    if (!name || !name[0])
        return;
    char full[MAX_PATH_CHARS] = {0};
    if (path_topathname(path, name, full) != 0 || !full[0])
        return;
    // The length test keeps the offset n - k from wrapping below zero. The comparison is
    // case-sensitive: "a.help" matches ".help", "a.HELP" does not.
    auto ends = [name](const char *suffix) {
        const size_t n = std::strlen(name), k = std::strlen(suffix);
        return n >= k && std::strcmp(name + n - k, suffix) == 0;
    };
    if (ends(".plixlesson"))
        return;
    // The file type is tested first, so a project counts as one whatever its name ends in.
    const char *kind = type == PLIX_FOURCC('m', 'P', 'r', 'j') ? "project"
                       : ends(".plixhelp") || ends(".help") ? "helpfile"
                                                            : "document";
    symbol *tag = nullptr;
    fileformat_filetypetosym(type, &tag);
    calendar_addevent(full, name, tag && tag->s_name[0] ? tag : gensym("JSON"), gensym(kind));
}

long calendar_search(const char *filename, symbol *type, long flags, t_datetime *date, symbol **kind)
{
    calendar_init();
    // Must be read before *kind is cleared below, as the same pointer carries the wish in and the
    // answer out.
    symbol *wanted = (flags & 2) && kind ? *kind : nullptr;
    if (kind)
        *kind = nullptr;
    if (date)
        *date = t_datetime{};
    if (!filename)
        return 0;
    long found = 0;
    // Returns true to end the walk over the days. The file name is compared with the whole last
    // path component, so "b.txt" matches "/a/b.txt" but not "/a/bb.txt".
    auto visit = [&](const Day &day) {
        for (const auto &e : day) {
            if (e->ev.type != type)
                continue;
            const size_t slash = e->pathname.find_last_of('/');
            const char *last = e->pathname.c_str() + (slash == std::string::npos ? 0 : slash + 1);
            if (std::strcmp(last, filename) != 0)
                continue;
            if (date)
                systime_secondstodate((unsigned long)e->ev.time, date);
            if (kind)
                *kind = e->ev.kind;
            found = 1;
            return !wanted || e->ev.kind == wanted;
        }
        return false;
    };
    // Key order is date order, so a forward walk meets the oldest day first and a reverse walk the
    // newest.
    if (flags & 1) {
        for (auto it = s_cal.days.begin(); it != s_cal.days.end(); ++it)
            if (visit(it->second))
                break;
    } else {
        for (auto it = s_cal.days.rbegin(); it != s_cal.days.rend(); ++it)
            if (visit(it->second))
                break;
    }
    return found;
}

long calendar_daystate(long year, long month, long day)
{
    calendar_init();
    const Day *d = calendar_day(daykey_of_date(year, month, day));
    if (!d)
        return 0;
    for (const auto &e : *d)
        if (e->ev.kind == csyms().completed_lesson)
            return 2;
    return 1;
}

long calendar_todayisspecial(void)
{
    t_datetime d{};
    systime_secondstodate((unsigned long)calendar_now(), &d);
    return calendar_daystate((long)d.datetime_year, (long)d.datetime_month, (long)d.datetime_day);
}

// The array handed out is the calendar's own and lasts only until the next call, which clears it
// even when that call finds nothing.
long calendar_lookup(const t_datetime *date, const t_datedevent ***events)
{
    calendar_init();
    s_cal.lookup.clear();
    if (events)
        *events = nullptr;
    if (!date)
        return 0;
    const Day *d = calendar_day(daykey_of_date((long)date->datetime_year, (long)date->datetime_month,
                                               (long)date->datetime_day));
    if (!d)
        return 0;
    for (const auto &e : *d)
        s_cal.lookup.push_back(&e->ev);
    if (events)
        *events = s_cal.lookup.data();
    return (long)s_cal.lookup.size();
}

// calendar_rangedays must know the same ranges, as its index is valid only below this count.
long calendar_rangecount(symbol *range)
{
    const CalendarSyms &s = csyms();
    if (range == s.last2weeks)
        return 7;
    if (range == s.last30days)
        return 16;
    if (range == s.today || range == s.yesterday)
        return 1;
    for (int i = 2; i <= 7; i++)
        if (range == s.ago[i])
            return 1;
    return 0;
}

long calendar_rangedays(symbol *range, long i)
{
    const CalendarSyms &s = csyms();
    assert(i >= 0 && i < calendar_rangecount(range));
    // Offsets rise with i: last2weeks covers 7 to 13 days back and last30days 14 to 29.
    if (range == s.last2weeks)
        return 7 + i;
    if (range == s.last30days)
        return 14 + i;
    if (range == s.yesterday)
        return 1;
    for (int k = 2; k <= 7; k++)
        if (range == s.ago[k])
            return k;
    return 0;
}

long calendar_numitemsinrange(symbol *range)
{
    calendar_init();
    const unsigned long long now = calendar_now();
    long n = 0;
    const long dates = calendar_rangecount(range);
    for (long i = 0; i < dates; i++) {
        const unsigned long long back = (unsigned long long)calendar_rangedays(range, i) * kDay;
        // Stops the unsigned subtraction from wrapping when the clock is near its start: at 100000
        // seconds, two days back is 172800 and out of reach. Later offsets are larger still, so
        // the loop can end.
        if (back > now)
            break;
        if (const Day *d = calendar_day(daykey_of(now - back)))
            n += (long)d->size();
    }
    return n;
}

// Walks the dates exactly as calendar_numitemsinrange does, so indexes below that count are valid
// as long as no event is added and the date does not change in between.
const t_datedevent *calendar_getnthiteminrange(symbol *range, long n)
{
    calendar_init();
    if (n < 0)
        return nullptr;
    const unsigned long long now = calendar_now();
    const long dates = calendar_rangecount(range);
    for (long i = 0; i < dates; i++) {
        const unsigned long long back = (unsigned long long)calendar_rangedays(range, i) * kDay;
        if (back > now)
            break;
        const Day *d = calendar_day(daykey_of(now - back));
        if (!d)
            continue;
        if (n < (long)d->size())
            return &(*d)[(size_t)n]->ev;
        // Makes n relative to the next date: with days of 3 and 2 events, n = 4 becomes 1 and
        // picks the second day's second event.
        n -= (long)d->size();
    }
    return nullptr;
}

void calendar_firstdayofmonth(long year, long month, long *weekday, long *prevdays, long *days)
{
    if (month < 1 || month > 12)
        month = 1;
    // Years far past any calendar are held to a range the day count cannot overflow in.
    if (year > 1000000)
        year = 1000000;
    if (year < -1000000)
        year = -1000000;
    const long long n = days_from_civil(year, (unsigned)month, 1);
    // Adding 7 lifts a negative remainder and 4 is Thursday counted from Sunday. December 1969
    // starts at day -31: the remainder is -3, the sum 8, and the result 1, a Monday.
    const long w = (long)(((n % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    if (weekday)
        *weekday = w;
    // January is answered directly, since month 0 would index before the table; December has 31
    // days in any year.
    if (prevdays)
        *prevdays = month == 1 ? 31 : monthlength(year, month - 1);
    if (days)
        *days = monthlength(year, month);
}

// Does not set the calendar up, so the count is 0 until another call has read the file.
long calendar_eventcount(void)
{
    return s_cal.count;
}

void calendar_flush(void)
{
    calendar_writenow();
}

// Additions still waiting are dropped unwritten. The object, its queue element and the clock stay,
// and a write already queued finds nothing marked.
void calendar_reset(void)
{
    s_cal.days.clear();
    s_cal.count = 0;
    s_cal.changed = false;
    s_cal.reading = false;
    s_cal.setup = false;
    s_cal.lookup.clear();
}

// Affects the times of new events as well as what counts as today; events already filed keep their
// days.
void calendar_setclock(unsigned long long (*now)(void))
{
    s_cal.now = now;
}

object *calendar_object(void)
{
    calendar_init();
    return s_cal.obj;
}

unsigned long long calendar_clock(void)
{
    return calendar_now();
}

PLIX_EXTERN_C_END
