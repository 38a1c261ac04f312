/*
** The lesson catalogue (lessoncatalogue.h). The catalogue is a vector of shared entries kept sorted; the
** topic index maps a topic to the catalogue's entries naming it (raw pointers into the catalogue's own
** entries, so it is emptied whenever the catalogue is); the known lessons are the catalogue's own dictionary,
** replaced at every scan by a copy of the preferences' and stored as a further copy at quit, so the
** preferences never hold a dictionary the catalogue frees.
*/
#include "browser/lessons/lessoncatalogue.h"

#include "app/prefs/prefs.h"
#include "browser/cache/plixcache.h"
#include "browser/calendar/calendar.h"
#include "browser/lessons/lesson.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/packages/packages.h"
#include "files/search/search.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <map>
#include <strings.h>

namespace {

constexpr t_fourcc kFolder = PLIX_FOURCC('f', 'o', 'l', 'd');

struct Catalogue {
    bool scanned = false;
    std::vector<LessonRef> lessons;
    std::map<symbol *, std::vector<LessonEntry *>> topics;
    t_dictionary *known = nullptr;
    bool tasksinstalled = false;
    long taskcount = 0;
};

Catalogue &cat()
{
    static Catalogue c;
    return c;
}

plixclass *s_globalclass = nullptr;
object *s_global = nullptr;

symbol *empty_sym()
{
    return gensym("");
}

/* A text value of the dictionary (a string or a symbol); null when the key holds neither. */
const char *text_at(t_dictionary *d, const char *key)
{
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) == PLIX_ERR_NONE && s)
        return s;
    atom a;
    if (dictionary_getatom(d, gensym(key), &a) == PLIX_ERR_NONE && atom_gettype(&a) == A_SYM && atom_getsym(&a))
        return atom_getsym(&a)->s_name;
    return nullptr;
}

symbol *sym_at(t_dictionary *d, const char *key, symbol *def)
{
    const char *s = text_at(d, key);
    return s ? gensym(s) : def;
}

/* A whole number of the dictionary: an integer as it is, a float saturated to a long; def for anything else. */
long long_at(t_dictionary *d, const char *key, long def)
{
    atom a;
    if (dictionary_getatom(d, gensym(key), &a) != PLIX_ERR_NONE)
        return def;
    if (atom_gettype(&a) != A_LONG && atom_gettype(&a) != A_FLOAT)
        return def;
    const t_atom_long v = atom_getlong(&a);   // saturates a float
    if (v > (t_atom_long)LONG_MAX)
        return LONG_MAX;
    if (v < (t_atom_long)LONG_MIN)
        return LONG_MIN;
    return (long)v;
}

t_dictionary *dict_at(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    return d && dictionary_getdictionary(d, gensym(key), &o) == PLIX_ERR_NONE ? (t_dictionary *)o : nullptr;
}

void index_entry(LessonEntry *e)
{
    for (symbol *t : e->topics)
        cat().topics[t].push_back(e);
}

void load_cover(LessonEntry *e)
{
    if (!e->cover || !e->cover->s_name[0] || e->surface)
        return;
    const short cache = plixcache_getpath();
    const short old = path_getdefault();
    if (cache)
        path_setdefault(cache, 0);
    char name[MAX_PATH_CHARS];
    std::strncpy(name, e->cover->s_name, sizeof name - 1);
    name[sizeof name - 1] = 0;
    short found = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &found, &type, nullptr, 0) == 0)
        e->surface = jgraphics_image_surface_create_from_file(name, found);
    if (cache)
        path_setdefault(old, 0);
}

void set_new(LessonEntry *e)
{
    t_dictionary *known = cat().known;
    e->isnew = !(known && e->id && e->id->s_name[0] && dictionary_hasentry(known, e->id)) ? 1 : 0;
}

void enter(const LessonRef &e)
{
    Catalogue &c = cat();
    load_cover(e.get());
    set_new(e.get());
    // Insert after every lesson that does not come after it: the catalogue stays sorted and stable.
    auto at = std::upper_bound(c.lessons.begin(), c.lessons.end(), e, [](const LessonRef &a, const LessonRef &b) {
        return lessoncatalogue_before(*a, *b);
    });
    c.lessons.insert(at, e);
    index_entry(e.get());
}

void scan_folder(short path, int depth)
{
    // A folder that holds itself through a link would never end.
    if (depth > 32)
        return;
    t_pathfolder *f = path_openfolder(path);
    if (!f)
        return;
    std::vector<std::string> lessons, folders;
    t_fourcc type = 0;
    char item[MAX_PATH_CHARS];
    while (path_foldernextfile(f, &type, item, 0) == 1) {
        if (type == kFolder)
            folders.emplace_back(item);
        else if (std::strstr(item, ".plixlesson"))
            lessons.emplace_back(item);
    }
    path_closefolder(f);
    for (const std::string &name : lessons)
        if (LessonRef e = lessoncatalogue_readfile(name.c_str(), path))
            enter(e);
    for (const std::string &name : folders) {
        short sub = 0;
        if (path_getpath(path, name.c_str(), &sub) == 0 && sub)
            scan_folder(sub, depth + 1);
    }
}

void read_known()
{
    Catalogue &c = cat();
    if (c.known)
        object_free(c.known);
    c.known = nullptr;
    t_dictionary *prefs = simpleprefs_dictionary();
    if (t_dictionary *stored = dict_at(prefs, LESSONCATALOGUE_KNOWNKEY))
        c.known = dictionary_clone(stored);
    if (!c.known)
        c.known = dictionary_new();
}

void quit_save(void *)
{
    lessoncatalogue_saveknown();
}

void quit_free(void *)
{
    lessoncatalogue_free();
    Catalogue &c = cat();
    if (c.known)
        object_free(c.known);
    c.known = nullptr;
}

void install_tasks()
{
    Catalogue &c = cat();
    if (c.tasksinstalled)
        return;
    c.tasksinstalled = true;
    // Newest first at quit: the known lessons are saved before the catalogue goes.
    g_packages_seams.quittask_install(PLIX_METHOD(quit_free), nullptr);
    g_packages_seams.quittask_install(PLIX_METHOD(quit_save), nullptr);
    c.taskcount += 2;
}

void global_rescan(object *, symbol *, short, atom *)
{
    lessoncatalogue_rescan();
}

void *global_new(void)
{
    return s_globalclass ? object_alloc(s_globalclass) : nullptr;
}

void global_free(object *) {}

} // namespace

LessonEntry::~LessonEntry()
{
    if (surface)
        jgraphics_surface_destroy(surface);
    surface = nullptr;
}

void lessoncatalogue_fromdictionary(LessonEntry *e, t_dictionary *d)
{
    assert(e);
    e->title = empty_sym();
    e->id = empty_sym();
    e->description.clear();
    e->estimatedtime = e->level = e->sequence = 0;
    e->topics.clear();
    e->cover = nullptr;
    if (!d)
        return;
    if (t_dictionary *m = dict_at(d, "metadata")) {
        e->title = sym_at(m, "title", empty_sym());
        e->id = sym_at(m, "id", empty_sym());
        if (const char *s = text_at(m, "description"))
            e->description = s;
        e->estimatedtime = long_at(m, "estimated_time", 0);
        e->sequence = long_at(m, "sequence", 0);
        if (symbol *level = sym_at(m, "level", nullptr)) {
            static const char *const names[] = {"intro", "intermediate", "advanced"};
            for (long i = 0; i < 3; i++)
                if (!std::strcmp(level->s_name, names[i]))
                    e->level = i;
        }
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(m, gensym("topics"), &ac, &av) == PLIX_ERR_NONE && av)
            for (long i = 0; i < ac; i++)
                if (atom_gettype(av + i) == A_SYM && atom_getsym(av + i) && atom_getsym(av + i)->s_name[0])
                    e->topics.push_back(atom_getsym(av + i));
    }
    if (t_dictionary *f = dict_at(d, "files")) {
        symbol *cover = sym_at(f, "coverimage", nullptr);
        e->cover = cover && cover->s_name[0] ? cover : nullptr;
    }
}

LessonRef lessoncatalogue_readfile(const char *name, short path)
{
    t_dictionary *d = nullptr;
    if (!name || dictionary_read(name, path, &d) != PLIX_ERR_NONE || !d) {
        if (d)
            object_free(d);
        object_error(nullptr, "lesson %s: can't open", name ? name : "");
        return nullptr;
    }
    auto e = std::make_shared<LessonEntry>();
    e->filename = gensym(name);
    e->path = path;
    lessoncatalogue_fromdictionary(e.get(), d);
    object_free(d);
    return e;
}

bool lessoncatalogue_before(const LessonEntry &a, const LessonEntry &b)
{
    const bool at = a.sequence == -1, bt = b.sequence == -1;
    if (at != bt)
        return at;
    if (at)
        return strcasecmp(a.title ? a.title->s_name : "", b.title ? b.title->s_name : "") < 0;
    return a.sequence < b.sequence;
}

void lessoncatalogue_sort(std::vector<LessonRef> &lessons)
{
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const LessonRef &a, const LessonRef &b) { return lessoncatalogue_before(*a, *b); });
}

const std::vector<LessonRef> &lessoncatalogue_lessons(void)
{
    if (!cat().scanned)
        lessoncatalogue_scan();
    return cat().lessons;
}

long lessoncatalogue_exists(void)
{
    return cat().scanned ? 1 : 0;
}

void lessoncatalogue_scanfolders(const std::vector<short> &folders)
{
    assert(systhread_ismainthread());
    lessoncatalogue_free();
    read_known();
    install_tasks();
    cat().scanned = true;
    for (short folder : folders)
        if (folder)
            scan_folder(folder, 0);
}

void lessoncatalogue_scan(void)
{
    std::vector<short> folders;
    if (t_linklist *list = packages_createsubpathlist("lessons", 0)) {
        const long n = (long)linklist_getsize(list);
        for (long i = 0; i < n; i++)
            folders.push_back((short)(t_ptr_int)linklist_getindex(list, i));
        object_free(list);
    }
    lessoncatalogue_scanfolders(folders);
}

void lessoncatalogue_add(const LessonRef &e)
{
    if (!e)
        return;
    Catalogue &c = cat();
    if (!c.known)
        read_known();
    c.scanned = true;
    enter(e);
}

void lessoncatalogue_rescan(void)
{
    lessoncatalogue_scan();
    object_notify(lessoncatalogue_notifier(), gensym("lesson_status_changed"), nullptr);
}

void lessonbrowser_harvestlessons(void)
{
    defer(lessoncatalogue_notifier(), PLIX_METHOD(global_rescan), nullptr, 0, nullptr);
}

void lessoncatalogue_free(void)
{
    Catalogue &c = cat();
    c.topics.clear();
    c.lessons.clear();
    c.lessons.shrink_to_fit();
}

std::vector<LessonRef> lessoncatalogue_filter(symbol *topic)
{
    const std::vector<LessonRef> &all = lessoncatalogue_lessons();
    if (!topic || !topic->s_name[0])
        return all;
    std::vector<LessonRef> out;
    for (const LessonRef &e : all)
        if (lessoncatalogue_hastopic(e.get(), topic))
            out.push_back(e);
    return out;
}

long lessoncatalogue_hastopic(const LessonEntry *e, symbol *topic)
{
    auto it = cat().topics.find(topic);
    if (!e || it == cat().topics.end())
        return 0;
    return std::find(it->second.begin(), it->second.end(), e) != it->second.end() ? 1 : 0;
}

std::vector<symbol *> lessoncatalogue_topics(void)
{
    std::vector<symbol *> out;
    for (const auto &t : cat().topics)
        if (!t.second.empty())
            out.push_back(t.first);
    std::sort(out.begin(), out.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    return out;
}

t_dictionary *lessoncatalogue_known(void)
{
    return cat().known;
}

void lessoncatalogue_saveknown(void)
{
    Catalogue &c = cat();
    if (!c.known)
        return;
    for (const LessonRef &e : c.lessons)
        if (e->id && e->id->s_name[0])
            dictionary_appendlong(c.known, e->id, 1);
    t_dictionary *prefs = simpleprefs_dictionary();
    t_dictionary *copy = prefs ? dictionary_clone(c.known) : nullptr;
    if (!copy)
        return;
    dictionary_appenddictionary(prefs, gensym(LESSONCATALOGUE_KNOWNKEY), (object *)copy);
    short path = 0;
    if (preferences_path(nullptr, 1, &path) == 0)
        dictionary_write(prefs, SIMPLEPREFS_FILENAME, path);
}

void lessoncatalogue_forget_for_tests(void)
{
    quit_free(nullptr);
    cat().scanned = false;
    cat().tasksinstalled = false;
    cat().taskcount = 0;
}

long lessoncatalogue_quittaskcount(void)
{
    return cat().taskcount;
}

long lessoncatalogue_status(const LessonEntry *e, t_datetime *date, long *state)
{
    if (state)
        *state = 0;
    if (date)
        *date = t_datetime{};
    if (!e || !e->filename)
        return 0;
    if (lesson_working(e->filename->s_name, e->path)) {
        if (state)
            *state = 3;
        return 0;
    }
    symbol *kind = gensym("completed_lesson");
    t_datetime when{};
    if (!calendar_search(e->filename->s_name, gensym("lesson"), 2, &when, &kind))
        return 0;
    if (state)
        *state = kind == gensym("completed_lesson") ? 2 : 1;
    if (date)
        *date = when;
    return 1;
}

const char *lessoncatalogue_statetext(long state)
{
    static const char *const words[] = {"Not Started", "Started", "Completed", "In Progress"};
    return state >= 0 && state < 4 ? str_tr(words[state]) : "";
}

symbol *lessoncatalogue_statecolourname(long state)
{
    static const char *const names[] = {"lesson_todo", "lesson_step_circle", "calendar_success", "lesson_inprogress"};
    return gensym(state >= 0 && state < 4 ? names[state] : names[0]);
}

object *lessoncatalogue_notifier(void)
{
    assert(systhread_ismainthread());
    if (!s_globalclass) {
        plixclass *c = class_new("lessonbrowserglobal", PLIX_METHOD(global_new), PLIX_METHOD(global_free),
                                 (long)sizeof(object), nullptr, 0);
        if (!c)
            return nullptr;
        class_register(csym_nobox, c);
        s_globalclass = c;
    }
    if (!s_global) {
        s_global = (object *)object_alloc(s_globalclass);
        if (s_global)
            object_register(csym_nobox, symbol_unique(), s_global);
    }
    return s_global;
}
