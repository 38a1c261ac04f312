/*
** Lessons (see lesson.h). The topic index maps a topic to the lessons naming it, in the order they were read
** (a lesson naming a topic twice is there twice); a lesson leaves it when it is freed, so the index never holds
** a freed lesson. The work patcher holds one reference of its lesson while it is open, which is what keeps an
** open lesson valid when a rescan drops the catalogue's reference.
*/
#include "browser/lessons/lesson.h"

#include "browser/calendar/calendar.h"
#include "browser/lessons/lessonwindow.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Set by lesson_initclass once the class is registered, and tested there so that setup runs once;
// lesson_new allocates from it.
plixclass *s_lesson_class = nullptr;
plixclass *s_headmaster_class = nullptr;
// The one object that speaks for every lesson: each status change is sent out from it with the
// lesson as data, so a view attaches here once and not to lessons one by one.
object *s_headmaster = nullptr;
// Ordered by symbol address, not by name, which is why lesson_gettopics sorts before it hands the
// topics out.
std::map<symbol *, std::vector<t_lesson *>> s_topics;
// Filled by lesson_makeworkpatcher and erased by workpatcher_gone. The map counts no reference
// itself; the one taken beside the insertion keeps its lessons alive.
std::map<object *, t_lesson *> s_working; // work patcher -> its lesson
long s_alive = 0;
// A width of 0 means not known yet: area_read then asks the display. lesson_setuserarea overrides
// it at any time.
struct UserArea {
    double x = 0, y = 0, width = 0, height = 0;
} s_area;

symbol *sym(const char *s) { return gensym(s); }

// The rules a filled lesson keeps: the step array exists exactly when the count is above zero, a
// stop is a time from 0 up or exactly -1, and the level is 0, 1 or 2. Asserted at the end of
// lesson_fromdictionary.
bool lesson_valid(const t_lesson *x)
{
    if (!x || x->l_refcount < 0 || x->l_stepcount < 0 || (x->l_stepcount > 0) != (x->l_steps != nullptr))
        return false;
    for (long i = 0; i < x->l_stepcount; i++)
        if (!(x->l_steps[i].stop >= 0 || x->l_steps[i].stop == -1))
            return false;
    return x->l_level >= 0 && x->l_level <= 2;
}

void area_read()
{
    if (s_area.width > 0)
        return;
    t_rect r = {0, 0, 0, 0};
    if (jmonitor_getnumdisplays() > 0)
        jmonitor_getdisplayrect(1, 0, &r);
    if (r.width <= 0 || r.height <= 0)
        r = {0, 0, 1024, 768}; // no display: the drawer arithmetic still has a screen to work on
    s_area = {r.x, r.y, r.width, r.height};
}

// The lesson's own topic array tells which index entries to visit, so it is freed only after the
// walk.
void topics_forget(t_lesson *x)
{
    for (long i = 0; i < x->l_topiccount; i++) {
        auto it = s_topics.find(x->l_topics[i]);
        if (it == s_topics.end())
            continue;
        auto &v = it->second;
        // Takes out every occurrence at once. For a topic the lesson names twice, the second visit
        // finds no entry or nothing left to remove, and both are harmless.
        v.erase(std::remove(v.begin(), v.end(), x), v.end());
        // Empty entries are dropped so that lesson_gettopics lists only topics that some lesson
        // still names.
        if (v.empty())
            s_topics.erase(it);
    }
    if (x->l_topics)
        sysmem_freeptr(x->l_topics);
    x->l_topics = nullptr;
    x->l_topiccount = 0;
}

// Undoes what lesson_fromdictionary built. The dictionary goes last, since the lesson and its
// steps keep text pointers from dict_string without copying the text; after this those pointers
// must be set again before they are read.
void lesson_clear(t_lesson *x)
{
    topics_forget(x);
    if (x->l_steps)
        sysmem_freeptr(x->l_steps);
    x->l_steps = nullptr;
    x->l_stepcount = 0;
    if (x->l_dict)
        object_free(x->l_dict);
    x->l_dict = nullptr;
}

void lesson_free(t_lesson *x)
{
    assert(!x->l_workpatcher && !x->l_lessonwindow); // the work patcher holds a reference while open
    lesson_clear(x);
    s_alive--;
}

void *lesson_new(void)
{
    auto *x = (t_lesson *)object_alloc(s_lesson_class);
    if (!x)
        return nullptr;
    x->l_description = "";
    x->l_introtext = "";
    // Symbols that are read through s_name start as the empty symbol and not null, so the lesson
    // can be read before a dictionary fills it.
    x->l_filename = csym_emptyname;
    x->l_id = csym_emptyname;
    x->l_title = csym_emptyname;
    x->l_movie = csym_emptyname;
    x->l_htmlfolder = csym_emptyname;
    x->l_htmlintro = csym_emptyname;
    // This first reference belongs to whoever made the lesson and is given back with
    // lesson_release.
    x->l_refcount = 1;
    s_alive++;
    return x;
}

// Cuts every tie to a work patcher that is going away. The map entry is erased first because its
// key is the pointer cleared below. The patcher's reference is left for lesson_notify to release,
// so the lesson is still valid while the headmaster tells the views.
void workpatcher_gone(t_lesson *x)
{
    if (x->l_workpatcher) {
        s_working.erase(x->l_workpatcher);
        object_detach_byptr(x, x->l_workpatcher);
    }
    if (x->l_workview)
        object_detach_byptr(x, x->l_workview);
    x->l_workpatcher = nullptr;
    x->l_workview = nullptr;
    x->l_lessonwindow = nullptr;
    if (s_headmaster)
        object_notify(s_headmaster, sym("lesson_status_changed"), x);
}

void *lesson_notify(t_lesson *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != csym_free || !sender)
        return nullptr;
    // The view can go before its patcher. Then only the view is forgotten, and the lesson stays in
    // progress until the patcher itself is freed.
    if (sender == x->l_workview) {
        object_detach_byptr(x, x->l_workview);
        x->l_workview = nullptr;
    } else if (sender == x->l_workpatcher) {
        // the window went with the patcher's views; the patcher's own reference goes last
        workpatcher_gone(x);
        // This may free the lesson, so nothing may touch x after it.
        lesson_release(x);
    }
    return nullptr;
}

// Never returns null: a missing dictionary, a missing key or a value that is not text gives "".
// The pointer is not a copy, so a lesson holds on to its dictionary for as long as it uses the
// text.
const char *dict_string(t_dictionary *d, const char *key)
{
    if (!d)
        return "";
    const char *s = nullptr;
    if (dictionary_getstring(d, sym(key), &s) == PLIX_ERR_NONE && s)
        return s;
    // a one-word text reads as a symbol
    atom a;
    if (dictionary_getatom(d, sym(key), &a) == PLIX_ERR_NONE && atom_gettype(&a) == A_SYM)
        return atom_getsym(&a)->s_name;
    return "";
}

// Symbols are taken as they are and longer texts are interned; a missing key or a number gives the
// caller's default.
symbol *dict_sym(t_dictionary *d, const char *key, symbol *def)
{
    atom a;
    if (!d || dictionary_getatom(d, sym(key), &a) != PLIX_ERR_NONE)
        return def;
    if (atom_gettype(&a) == A_SYM)
        return atom_getsym(&a);
    const char *s = nullptr;
    if (dictionary_getstring(d, sym(key), &s) == PLIX_ERR_NONE && s)
        return gensym(s);
    return def;
}

long dict_long(t_dictionary *d, const char *key)
{
    atom a;
    if (!d || dictionary_getatom(d, sym(key), &a) != PLIX_ERR_NONE)
        return 0;
    if (atom_gettype(&a) == A_LONG)
        return (long)atom_getlong(&a);
    if (atom_gettype(&a) == A_FLOAT)
        return (long)atom_getlong(&a); // saturates
    return 0;
}

t_dictionary *dict_dict(t_dictionary *d, const char *key)
{
    // The type is checked first, so an entry of another kind under this key reads as absent.
    object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, sym(key)) || dictionary_getdictionary(d, sym(key), &o) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)o;
}

const char *lesson_name(const t_lesson *x)
{
    return x->l_filename && x->l_filename->s_name[0] ? x->l_filename->s_name : "(untitled)";
}

// Reads a time and reports a malformed one, but still returns what could be parsed, so one bad
// time does not lose the step. The index counts from 0; the message counts from 1.
double step_time(t_lesson *x, t_dictionary *step, const char *key, long index)
{
    long bad = 0;
    const double t = lesson_gettime(step, sym(key), &bad);
    if (bad) {
        atom a;
        // The atom is filled here: lesson_gettime marks a time bad only after it has found the
        // entry.
        dictionary_getatom(step, sym(key), &a);
        error("lesson %s: step %ld: \"%s\" %s is not a time (minutes:seconds:hundredths)", lesson_name(x),
              index + 1, key, atom_gettype(&a) == A_SYM ? atom_getsym(&a)->s_name : "?");
    }
    return t;
}

// Works in two passes, because a step without a stop ends where the next one starts. With starts
// "0:10:00" and "0:25:50" and no stops, the first step runs from 10000 to 25500 and the last gets
// -1. Needs l_hasmovie to be set already.
void read_steps(t_lesson *x, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (!d || !dictionary_entryisatomarray(d, sym("steps")) ||
        dictionary_getatoms(d, sym("steps"), &ac, &av) != PLIX_ERR_NONE || ac <= 0 || !av)
        return;
    x->l_steps = (t_lessonstep *)sysmem_newptrclear((t_ptr_size)(sizeof(t_lessonstep) * (size_t)ac));
    if (!x->l_steps)
        return;
    // Set only once the array exists, so a failed allocation leaves a lesson with no steps and not
    // a count without an array.
    x->l_stepcount = ac;
    // An entry that is no dictionary keeps its place as null, so the numbers and neighbours of the
    // other steps do not shift.
    std::vector<t_dictionary *> steps((size_t)ac, nullptr);
    for (long i = 0; i < ac; i++) {
        object *o = atom_gettype(av + i) == A_OBJ ? (object *)atom_getobj(av + i) : nullptr;
        if (o && object_classname(o) == csym_dictionary)
            steps[(size_t)i] = (t_dictionary *)o;
        else
            error("lesson %s: step %ld is not a dictionary: left empty", lesson_name(x), i + 1);
    }
    for (long i = 0; i < ac; i++) {
        t_lessonstep &s = x->l_steps[i];
        t_dictionary *sd = steps[(size_t)i];
        s.start = sd ? step_time(x, sd, "start", i) : 0;
        // An explicit stop wins. A stop borrowed from the next step passes null for the malformed
        // flag, because that step's own turn reports its bad start and the message would otherwise
        // appear twice.
        if (sd && dictionary_hasentry(sd, sym("stop")))
            s.stop = step_time(x, sd, "stop", i);
        else if (i == ac - 1)
            s.stop = -1;
        else
            s.stop = steps[(size_t)i + 1] ? lesson_gettime(steps[(size_t)i + 1], sym("start"), nullptr) : 0;
        // Only -1 may be negative; any other negative stop becomes 0 to keep the rule lesson_valid
        // checks.
        if (s.stop < 0 && s.stop != -1)
            s.stop = 0;
        s.description = dict_string(sd, "description");
        s.comment = dict_string(sd, "comment");
        // The file may number its steps itself; without an entry they count from 1.
        s.number = sd && dictionary_hasentry(sd, sym("number")) ? dict_long(sd, "number") : i + 1;
        // Steps name a page only in a lesson without a movie.
        s.page = x->l_hasmovie ? csym_emptyname : dict_sym(sd, "name", csym_emptyname);
    }
}

void read_topics(t_lesson *x, t_dictionary *meta)
{
    long ac = 0;
    atom *av = nullptr;
    if (!meta || !dictionary_hasentry(meta, sym("topics")) ||
        dictionary_getatoms(meta, sym("topics"), &ac, &av) != PLIX_ERR_NONE || ac <= 0 || !av)
        return;
    // Sized for every atom, though only symbols are kept: l_topiccount rises with each one stored,
    // so the entries below it are all filled.
    x->l_topics = (symbol **)sysmem_newptrclear((t_ptr_size)(sizeof(symbol *) * (size_t)ac));
    if (!x->l_topics)
        return;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) != A_SYM)
            continue;
        symbol *t = atom_getsym(av + i);
        x->l_topics[x->l_topiccount++] = t;
        // Each index entry is matched by one in l_topics, which topics_forget relies on to find it
        // again.
        s_topics[t].push_back(x);
    }
}

// Tests the range from b up to but not including e. An empty range fails, so "1::2" is not a
// strict time.
bool is_digits(const char *b, const char *e)
{
    if (b == e)
        return false;
    for (const char *p = b; p < e; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// One field as sscanf's "%d" reads it: optional blanks and sign, digits; 0 when it does not parse.
long long scan_field(const char *&p, bool &ok)
{
    while (*p == ' ' || *p == '\t')
        p++;
    const char *start = p;
    if (*p == '+' || *p == '-')
        p++;
    // Checked before strtoll runs, so a sign without digits, as in "+:", fails with p back at the
    // sign.
    if (*p < '0' || *p > '9') {
        p = start;
        ok = false;
        return 0;
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like an error here.
    errno = 0;
    char *end = nullptr;
    long long v = std::strtoll(start, &end, 10);
    // A number outside the int range counts as 0 and as a failed field, though its digits are
    // still passed over.
    if (errno == ERANGE || v > INT_MAX || v < INT_MIN) {
        ok = false;
        v = 0;
    }
    p = end;
    return v;
}

} // namespace

PLIX_EXTERN_C_BEGIN

long lesson_isrelativename(const char *name)
{
    // Refuses an empty name, one that starts at the root, and one holding a colon, as a drive or
    // volume name does.
    if (!name || !*name || *name == '/' || std::strchr(name, ':'))
        return 0;
    // no ".." among the name's parts: a lesson's files lie inside its own folder
    const char *p = name;
    while (*p) {
        const char *e = std::strchr(p, '/');
        const size_t n = e ? (size_t)(e - p) : std::strlen(p);
        // Only a whole part equal to ".." is refused: "pages/../x" fails while "a..b/x" passes.
        if (n == 2 && p[0] == '.' && p[1] == '.')
            return 0;
        p += n;
        if (*p == '/')
            p++;
    }
    return 1;
}

// Gives two answers: a lenient value in milliseconds and a strict verdict on the form. "1:30:50"
// is 60000 + 30000 + 500 = 90500. "1:30" still gives 90000 but is marked malformed, and null text
// gives 0 without being marked.
double lesson_parsetime(const char *text, long *malformed)
{
    if (malformed)
        *malformed = 0;
    if (!text)
        return 0;
    // the value as "%d:%d:%d" gives it: fields that do not parse count 0, and so do those after them
    long long f[3] = {0, 0, 0};
    bool ok = true;
    const char *p = text;
    for (int i = 0; i < 3; i++) {
        bool field = true;
        f[i] = scan_field(p, field);
        if (!field) {
            ok = false;
            for (int j = i; j < 3; j++)
                f[j] = 0;
            break;
        }
        if (i < 2) {
            if (*p != ':') {
                ok = false;
                break;
            }
            p++;
        }
    }
    // the strict form: three whole numbers and nothing else
    const char *a = std::strchr(text, ':');
    const char *b = a ? std::strchr(a + 1, ':') : nullptr;
    const char *end = text + std::strlen(text);
    // Stricter than the scan above, which accepts blanks, signs and trailing text: " 1:2:3" yields
    // 62030 and is marked malformed all the same.
    if (!ok || !a || !b || !is_digits(text, a) || !is_digits(a + 1, b) || !is_digits(b + 1, end))
        ok = false;
    if (malformed && !ok)
        *malformed = 1;
    // Each field fits an int, so the sum cannot overflow a long long.
    return (double)(f[0] * 60000 + f[1] * 1000 + f[2] * 10);
}

// A number is returned unscaled, in the milliseconds lesson_parsetime gives; text goes through
// that parser. A missing key gives 0 and is not malformed, so callers that must tell the two apart
// test for the entry first.
double lesson_gettime(t_dictionary *step, symbol *key, long *malformed)
{
    if (malformed)
        *malformed = 0;
    atom a;
    if (!step || !key || dictionary_getatom(step, key, &a) != PLIX_ERR_NONE)
        return 0;
    switch (atom_gettype(&a)) {
    case A_LONG:
        return (double)atom_getlong(&a);
    case A_FLOAT: {
        const double v = atom_getfloat(&a);
        // Infinities and NaN become 0 so that they do not spread into the step times.
        return std::isfinite(v) ? v : 0;
    }
    case A_SYM:
        return lesson_parsetime(atom_getsym(&a)->s_name, malformed);
    default: {
        const char *s = nullptr;
        if (dictionary_getstring(step, key, &s) == PLIX_ERR_NONE && s)
            return lesson_parsetime(s, malformed);
        return 0;
    }
    }
}

// May be called again at no cost; the entry points that make a lesson or hand out the headmaster
// call it themselves.
void lesson_initclass(void)
{
    if (s_lesson_class)
        return;
    plixclass *c = class_new("lesson", PLIX_METHOD(lesson_new), PLIX_METHOD(lesson_free), (long)sizeof(t_lesson),
                             nullptr, 0);
    class_addmethod(c, PLIX_METHOD(lesson_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_lesson_class = c;
    plixclass *h = class_new("headmaster", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    class_register(csym_nobox, h);
    s_headmaster_class = h;
    s_headmaster = (object *)object_alloc(h);
    // Registered under a generated name so that others can attach to it and receive its
    // notifications.
    if (s_headmaster)
        object_register(csym_nobox, symbol_unique(), s_headmaster);
    lessonwindow_initclass();
    // a lesson file is known by its suffix, so the loaders (a drop, a recent file, the open dialog) open it
    fileformat_add(sym(".plixlesson"), sym("mLsn"), 0, sym("Lesson"), nullptr);
}

object *lesson_getheadmaster(void)
{
    lesson_initclass();
    return s_headmaster;
}

void lesson_retain(t_lesson *x)
{
    if (x)
        x->l_refcount++;
}

// The last release frees the lesson through lesson_free, so a caller must not use its pointer
// after giving its reference back.
void lesson_release(t_lesson *x)
{
    if (!x)
        return;
    assert(x->l_refcount > 0);
    if (--x->l_refcount == 0)
        object_free(x);
}

long lesson_count(void)
{
    return s_alive;
}

// Takes over the dictionary and fills the lesson from it. A different dictionary already held is
// cleared first, together with the steps and topics read from it. Missing sections give defaults,
// so even a null dictionary leaves a valid lesson.
void lesson_fromdictionary(t_lesson *x, t_dictionary *d)
{
    assert(x);
    if (x->l_dict && x->l_dict != d)
        lesson_clear(x);
    x->l_dict = d;
    t_dictionary *meta = dict_dict(d, "metadata");
    x->l_title = dict_sym(meta, "title", csym_emptyname);
    x->l_estimatedtime = dict_long(meta, "estimated_time");
    x->l_description = dict_string(meta, "description");
    symbol *level = dict_sym(meta, "level", csym_emptyname);
    // Any other word, or none, counts as level 0.
    x->l_level = level == sym("intermediate") ? 1 : level == sym("advanced") ? 2 : 0;
    x->l_sequence = dict_long(meta, "sequence");
    x->l_id = dict_sym(meta, "id", csym_emptyname);
    // a drawer is never wider than a screen can be: the view arithmetic stays in range
    x->l_minwidth = std::clamp(dict_long(meta, "minwidth"), 0L, LESSON_MAXDRAWERWIDTH);
    x->l_maxwidth = std::clamp(dict_long(meta, "maxwidth"), 0L, LESSON_MAXDRAWERWIDTH);
    read_topics(x, meta);
    t_dictionary *files = dict_dict(d, "files");
    x->l_startpatcher = dict_sym(files, "start_patcher", nullptr);
    x->l_endpatcher = dict_sym(files, "end_patcher", nullptr);
    x->l_movie = dict_sym(files, "movie", csym_emptyname);
    x->l_coverimage = dict_sym(files, "coverimage", nullptr);
    x->l_htmlfolder = dict_sym(files, "html", csym_emptyname);
    x->l_htmlintro = dict_sym(files, "htmlintro", csym_emptyname);
    // An empty name becomes null, so lesson_makeworkpatcher has a single test for a lesson without
    // a start patcher.
    if (x->l_startpatcher == csym_emptyname)
        x->l_startpatcher = nullptr;
    if (x->l_endpatcher == csym_emptyname)
        x->l_endpatcher = nullptr;
    // Must come before read_steps, which decides by it whether the steps name pages.
    x->l_hasmovie = x->l_movie != csym_emptyname ? 1 : 0;
    read_steps(x, d);
    assert(lesson_valid(x));
}

// Owns the dictionary from the call on, and frees it even when no lesson can be made. The caller
// gets the lesson with one reference.
t_lesson *lesson_fromdictionary_new(t_dictionary *d, const char *name, short path)
{
    lesson_initclass();
    auto *x = (t_lesson *)object_new(csym_nobox, sym("lesson"));
    if (!x) {
        if (d)
            object_free(d);
        return nullptr;
    }
    x->l_path = path;
    // Set before the dictionary is read, because the messages about bad steps name the lesson by
    // its file.
    x->l_filename = gensym(name ? name : "");
    lesson_fromdictionary(x, d);
    return x;
}

t_lesson *lesson_forworkpatcher(object *patcher)
{
    if (!patcher)
        return nullptr;
    auto it = s_working.find(patcher);
    return it == s_working.end() ? nullptr : it->second;
}

// Both name and folder must match, as two folders may hold lesson files of the same name.
t_lesson *lesson_working(const char *name, short path)
{
    if (!name)
        return nullptr;
    for (const auto &w : s_working)
        if (w.second->l_path == path && std::strcmp(w.second->l_filename->s_name, name) == 0)
            return w.second;
    return nullptr;
}

// Whichever way the lesson is found, the caller receives a reference to release. Without show, the
// file is read into a new lesson even if the same one is open.
t_lesson *lesson_open(const char *name, short path, long show)
{
    assert(systhread_ismainthread());
    lesson_initclass();
    if (!name || !*name)
        return nullptr;
    if (show)
        if (t_lesson *open = lesson_working(name, path)) {
            // Stands in for the reference a newly read lesson would carry, so callers release both
            // alike.
            lesson_retain(open);
            lesson_show(open);
            return open;
        }
    t_dictionary *d = nullptr;
    if (dictionary_read(name, path, &d) != PLIX_ERR_NONE || !d) {
        if (d)
            object_free(d);
        error("lesson %s: can't open", name);
        return nullptr;
    }
    t_lesson *x = lesson_fromdictionary_new(d, name, path);
    if (x && show)
        lesson_show(x);
    return x;
}

void lesson_show(t_lesson *x)
{
    if (!x)
        return;
    // An open lesson is only brought forward: no second patcher is made and no new calendar entry
    // is written.
    if (x->l_workpatcher) {
        object_method(x->l_workpatcher, csym_vis);
        return;
    }
    // Recorded before the patcher is made, so a lesson without a start patcher still gets its
    // calendar entry.
    lesson_addevent(x, 0);
    lesson_makeworkpatcher(x);
}

// 38 percent of the screen, at most 500: a width of 1280 gives 486, and 1920 gives 729, cut to
// 500. The negated test also turns NaN into 0.
long lesson_defaultdrawerwidth(double userwidth)
{
    const double w = std::floor(0.38 * userwidth);
    if (!(w > 0))
        return 0;
    return (long)std::min(w, 500.0);
}

// Starts from the default width and corrects it by the room left beside the view. For a screen of
// 1280 and a view of 900, 380 is left: a minimum of 420 gives 420 and a shortfall of 40, the
// amount the view has to give up. A limit of 0 means none.
long lesson_drawerwidth(double userwidth, double viewwidth, long minwidth, long maxwidth, double *shortfall)
{
    const double available = std::trunc(userwidth - viewwidth);
    long width = lesson_defaultdrawerwidth(userwidth);
    if (shortfall)
        *shortfall = 0;
    if (minwidth > 0 && (double)minwidth > available) {
        if (shortfall)
            *shortfall = (double)minwidth - available;
        width = minwidth;
    }
    // The maximum is held against the free room, not the default, so it can also widen the drawer:
    // with 680 free and a maximum of 640, the result is 640 and not 486.
    if (maxwidth > 0 && available > (double)maxwidth)
        width = maxwidth;
    return width;
}

void lesson_setuserarea(double x, double y, double width, double height)
{
    s_area = {x, y, width, height};
}

void lesson_getuserarea(double *x, double *y, double *width, double *height)
{
    area_read();
    if (x)
        *x = s_area.x;
    if (y)
        *y = s_area.y;
    if (width)
        *width = s_area.width;
    if (height)
        *height = s_area.height;
}

// Turns the loaded start patcher into an unnamed working copy with the lesson's title, unlocked
// and unmodified, and sizes it to the screen. Runs before the patcher is shown, so that its window
// opens this way.
void lesson_makeuntitled(t_lesson *x, object *patcher)
{
    if (!x || !patcher)
        return;
    area_read();
    atom a[2];
    atom_setsym(a, csym_emptyname);
    atom_setlong(a + 1, 0);
    // An empty name and folder 0 part the working copy from the start patcher's file.
    object_method_typed(patcher, sym("filename"), 2, a, nullptr);
    char name[512];
    std::snprintf(name, sizeof name, "%s %s", str_tr("lesson"), x->l_title->s_name);
    object_attr_setsym(patcher, sym("name"), gensym(name));
    object_attr_setlong(patcher, sym("dirty"), 0);
    object_attr_setlong(patcher, csym_locked, 0);
    double r[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Only as many values as the attribute holds are changed and written back. On a 1024 by 768
    // screen the window becomes 960 by 704 at the top left; values after the fourth stay as they
    // were.
    const long n = object_attr_getdouble_array(patcher, sym("defrect"), 8, r);
    if (n > 0) {
        r[0] = 0;
        if (n > 1)
            r[1] = 0;
        if (n > 2)
            r[2] = s_area.width - 64;
        if (n > 3)
            r[3] = s_area.height - 64;
        object_attr_setdouble_array(patcher, sym("defrect"), n, r);
    }
    atom item;
    atom_setsym(&item, sym("audiomute"));
    object_method_typed(patcher, sym("includetoolbaritem"), 1, &item, nullptr);
}

// Loads the start patcher, shows it and ties it to the lesson, then opens the lesson drawer on its
// view. A missing or unloadable start patcher leaves the lesson without a work patcher and sends
// no notification.
void lesson_makeworkpatcher(t_lesson *x)
{
    if (!x)
        return;
    x->l_workpatcher = nullptr;
    if (!x->l_startpatcher)
        return;
    char name[FILELOAD_NAMECHARS];
    std::snprintf(name, sizeof name, "%s", x->l_startpatcher->s_name);
    // Each argument is its own placeholder, "#1" to "#9", so replacing them leaves such text in
    // the patcher as it was written.
    atom args[9];
    for (int i = 0; i < 9; i++) {
        char s[3] = {'#', char('1' + i), 0};
        atom_setsym(&args[i], gensym(s));
    }
    // the lesson's own folder first: a start patcher lies beside its lesson file
    object *p = nullptr;
    t_fileinfo info;
    if (x->l_path && lesson_isrelativename(name) && path_fileinfo(name, x->l_path, &info) == 0)
        p = (object *)nameload_unique_internal(name, x->l_path, info.type, 9, args, 0, 0);
    // Reached when the lesson has no folder, the name is not a relative one, or the file is not
    // there: the search path is tried next.
    if (!p)
        p = (object *)nameload(name, 9, args, 0);
    if (!p)
        return;
    lesson_makeuntitled(x, p);
    object_method(p, csym_vis);
    object *view = jpatcher_get_firstview((t_jpatcher *)p);
    x->l_workpatcher = p;
    // The map entry, the reference and the attachment belong together: the patcher's free notice
    // is what later undoes all three, in lesson_notify.
    s_working[p] = x;
    lesson_retain(x); // the work patcher's reference, given back when it goes
    object_attach_byptr_register(x, p, csym_nobox);
    // Without a view the lesson still counts as in progress; it just has no drawer.
    if (view) {
        x->l_lessonwindow = lessonwindow_new(x, view);
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(view, csym_rect, 4, r);
        double shortfall = 0;
        // The screen area is known by now, since lesson_makeuntitled has read it.
        const long width = lesson_drawerwidth(s_area.width, r[2], x->l_minwidth, x->l_maxwidth, &shortfall);
        if (shortfall > 0) {
            // the view gives up the shortfall, keeping at least a third of the screen for the patcher
            r[2] = std::max(std::floor(s_area.width / 3), r[2] - shortfall);
            // Moves the view left only when view and drawer would pass the right edge. On a screen
            // of 1280, a view of 900 at 100 with a minimum of 420 shrinks to 860; 100 + 860 + 420
            // is too wide, so it moves to 0.
            if (r[0] + r[2] + (double)width > s_area.x + s_area.width)
                r[0] = std::max(s_area.x, s_area.x + s_area.width - r[2] - (double)width);
            object_attr_setdouble_array(view, csym_rect, 4, r);
        }
        object_attr_setlong(view, sym("drawerwidth"), width);
        if (object *lv = lessonwindow_getview(x->l_lessonwindow))
            object_method(view, sym("opendrawerwithpatcherview"), lv);
        x->l_workview = view;
        object_attach_byptr_register(x, view, csym_nobox);
    }
    // now in progress: the views showing its state learn it
    if (s_headmaster)
        object_notify(s_headmaster, sym("lesson_status_changed"), x);
}

// An empty folder name is turned down like one that leads outside. l_contentpath changes only on
// success, and path_getpath's error is passed on.
short lesson_resolvecontenturl(t_lesson *x)
{
    if (!x)
        return -1;
    if (!lesson_isrelativename(x->l_htmlfolder->s_name)) {
        error("lesson %s: the page folder \"%s\" is not a folder beside the lesson: refused", lesson_name(x),
              x->l_htmlfolder->s_name);
        return -1;
    }
    short folder = 0;
    const short err = path_getpath(x->l_path, x->l_htmlfolder->s_name, &folder);
    if (err)
        return err;
    x->l_contentpath = folder;
    return 0;
}

// The array is the caller's to free with sysmem_freeptr. With no topics, or when memory runs out,
// the caller gets 0 and null.
void lesson_gettopics(long *count, symbol ***topics)
{
    if (count)
        *count = 0;
    if (topics)
        *topics = nullptr;
    if (!count || !topics || s_topics.empty())
        return;
    std::vector<symbol *> v;
    for (const auto &e : s_topics)
        v.push_back(e.first);
    std::sort(v.begin(), v.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    auto *out = (symbol **)sysmem_newptr((t_ptr_size)(sizeof(symbol *) * v.size()));
    if (!out)
        return;
    // Both results are set only from here on, so the count never stands without its array.
    std::copy(v.begin(), v.end(), out);
    *count = (long)v.size();
    *topics = out;
}

long lesson_hastopic(t_lesson *x, symbol *topic)
{
    auto it = s_topics.find(topic);
    if (!x || it == s_topics.end())
        return 0;
    return std::find(it->second.begin(), it->second.end(), x) != it->second.end() ? 1 : 0;
}

// When the full path cannot be built, the calendar entry is left out but the views are still told.
void lesson_addevent(t_lesson *x, long completed)
{
    if (!x)
        return;
    char full[MAX_PATH_CHARS];
    if (path_topathname(x->l_path, x->l_filename->s_name, full) == 0)
        calendar_addevent(full, x->l_title->s_name, sym("lesson"), sym(completed ? "completed_lesson" : "lesson"));
    if (s_headmaster)
        object_notify(s_headmaster, sym("lesson_status_changed"), x);
}

// The state is 0 for a lesson with no record, 1 for opened, 2 for completed and 3 for in progress.
// An open work patcher outranks the calendar. The return is 1 only when a calendar entry was
// found, and only then is the date set.
long lesson_status(t_lesson *x, t_datetime *date, long *state)
{
    if (state)
        *state = 0;
    if (!x)
        return 0;
    if (x->l_workpatcher) {
        if (state)
            *state = 3;
        return 0;
    }
    symbol *kind = sym("completed_lesson");
    t_datetime d{};
    if (!calendar_search(x->l_filename->s_name, sym("lesson"), 2, &d, &kind))
        return 0;
    if (state)
        *state = kind == sym("completed_lesson") ? 2 : 1;
    if (date)
        *date = d;
    return 1;
}

// The names stand in the order of lesson_status's states; a state out of range takes the colour of
// state 0.
void lesson_colorforstate(long state, t_jrgba *colour)
{
    static const char *const names[] = {"lesson_todo", "lesson_step_circle", "calendar_success", "lesson_inprogress"};
    if (!colour)
        return;
    const char *name = state >= 0 && state <= 3 ? names[state] : names[0];
    jcolor_getcolor(gensym(name), colour, nullptr);
}

// Only the drawer's window is gone: the work patcher and its reference stay, so the lesson is
// still in progress.
void lesson_windowclosed(t_lesson *x)
{
    if (!x)
        return;
    x->l_lessonwindow = nullptr;
    if (s_headmaster)
        object_notify(s_headmaster, sym("lesson_status_changed"), x);
}

PLIX_EXTERN_C_END
