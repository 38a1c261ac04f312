/*
** File watchers. Notices (from the "fseventwatcher" plug-in when its bundle loads, else from the platform's
** folder notices) only re-arm the delay clock; the report runs where the clock fires, on the main thread.
** Stopping ends the notices before it unsets the clock, so no notice can re-arm a stopped watcher's clock.
** The watchers of one folder share one folder subscription (a project watches thousands of item files in
** one folder): a share lists its started watchers under its own lock, which a notice holds while it re-arms
** them, and is unsubscribed and freed with its last watcher. The shares are keyed by folder id (main thread).
*/
#include "files/watch/filewatcher.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "platform/platform_bundles.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_filewatch.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The folder subscription the started watchers of one folder share.
struct filewatcher_share {
    short path;
    std::mutex lock; // the watchers, against the notice thread
    std::unordered_set<t_filewatcher *> watchers;
    platform_filewatch *subscription = nullptr;
};

namespace {

plixclass *s_filewatcher_class = nullptr;
bool s_initialised = false;
bool s_unavailable = false; // the "fseventwatcher" class could not be had
char s_noname[1] = {0};      // the name of a watcher of a folder: never freed, never written

// Gives the watcher its own copy of the file name, just as long as the name: false when memory runs out.
bool set_filename(t_filewatcher *x, const char *name)
{
    const size_t n = std::strlen(name);
    char *copy = sysmem_newptr(t_ptr_size(n + 1));
    if (!copy)
        return false;
    std::memcpy(copy, name, n + 1);
    x->filename = copy;
    return true;
}

filewatcher_clockops clockops_now()
{
    const filewatcher_seams &s = g_filewatcher_seams;
    return {s.clock_new, s.clock_delay, s.clock_unset, s.clock_free};
}

// The current share of each folder (main thread). A share whose subscription the system refused or dropped
// (the folder went away) leaves this table, so the next watcher of that id subscribes afresh; its watchers
// keep it.
std::unordered_map<short, filewatcher_share *> &shares()
{
    static auto *m = new std::unordered_map<short, filewatcher_share *>; // watchers may outlive statics
    return *m;
}

void platform_notice(long message, void *arg)
{
    if (message != PLATFORM_FILEWATCH_CHANGED)
        return;
    filewatcher_share *s = static_cast<filewatcher_share *>(arg);
    std::lock_guard<std::mutex> hold(s->lock);
    for (t_filewatcher *w : s->watchers)
        filewatcher_notice(w);
}

// Joins the folder's share, subscribing to the folder when no live share has it: 0, or -1 when the folder
// cannot be referenced (posted). A refused subscription is posted and still joins (no notices come).
long share_join(t_filewatcher *x)
{
    auto &m = shares();
    auto it = m.find(x->path);
    if (it != m.end() && !platform_filewatch_alive(it->second->subscription))
        m.erase(it); // refused or dropped by the system: asked afresh; its watchers keep it until they stop
    it = m.find(x->path);
    filewatcher_share *s = it == m.end() ? nullptr : it->second;
    if (!s) {
        // The folder's full name is in the system's own style ("Computer:/..."); notices want the native name.
        char folder[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
        short referr = path_topathname(x->path, "", folder);
        if (!referr)
            referr = path_nameconform(folder, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH);
        if (referr) {
            post("filewatcher: %s: can't reference file, error %d", x->filename, int(referr));
            return -1;
        }
        assert(native[0] == '/');
        s = new filewatcher_share;
        s->path = x->path;
        int err = platform_filewatch_subscribe(native, platform_notice, s, &s->subscription);
        if (err)
            post("filewatcher: %s: can't subscribe to file, error %d", x->filename, err);
        m[x->path] = s;
    }
    {
        std::lock_guard<std::mutex> hold(s->lock);
        s->watchers.insert(x);
    }
    x->share = s;
    x->subscription = s->subscription;
    return 0;
}

// Leaves the share; the last watcher out ends the subscription (no notice runs after) and frees it.
void share_leave(t_filewatcher *x)
{
    filewatcher_share *s = x->share;
    if (!s)
        return;
    bool last = false;
    {
        std::lock_guard<std::mutex> hold(s->lock);
        const size_t erased = s->watchers.erase(x);
        assert(erased == 1 && "a started watcher is in its share");
        (void)erased;
        last = s->watchers.empty();
    }
    x->share = nullptr;
    x->subscription = nullptr;
    if (!last)
        return;
    auto &m = shares();
    auto it = m.find(s->path);
    if (it != m.end() && it->second == s)
        m.erase(it);
    platform_filewatch_unsubscribe(s->subscription); // no notice runs for s after this
    delete s;
}

void make_watcher_class()
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("filewatcher", PLIX_METHOD(filewatcher_new), PLIX_METHOD(filewatcher_free),
                                 sizeof(t_filewatcher), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(filewatcher_start), "start", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(filewatcher_stop), "stop", A_CANT, 0);
        class_addattr(c, attr_offset_new("path", csym_filepath, long(ATTRFLAG_NOUSERSET), nullptr, nullptr,
                                         offsetof(t_filewatcher, path)));
        class_addattr(c, attr_offset_new("moddate", ksym_atom_long, 0, nullptr, nullptr,
                                         offsetof(t_filewatcher, moddate)));
        class_addattr(c, attr_offset_new("started", csym_char, long(ATTRFLAG_NOUSERSET), nullptr, nullptr,
                                         offsetof(t_filewatcher, started)));
        class_register(csym_nobox, c);
        s_filewatcher_class = c;
    });
}

} // namespace

// Starts the notices of a watcher whose date is read: 0, or -1 (see filewatcher_start).
static long filewatcher_start_watching(t_filewatcher *x);

extern "C" {

method filewatcher_bundlefunction(const char *bundlepath, const char *name)
{
    platform_bundle *b = platform_bundle_create(bundlepath);
    char err[256];
    if (!b || platform_bundle_load(b, err, sizeof err) != 0) {
        if (b)
            platform_bundle_release(b, 0);
        return nullptr;
    }
    method fn = reinterpret_cast<method>(platform_bundle_function(b, name));
    platform_bundle_release(b, 0); // the executable stays loaded: its function may be called any time
    return fn;
}

void filewatcher_init(void)
{
    if (s_initialised)
        return;
    s_initialised = true;
    s_unavailable = true;
    short support = path_getsupportpath();
    char folder[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (!support || path_topathname(support, "", folder) != 0)
        return;
    std::string bundle = std::string(folder) + "/extensions/plix/fseventwatcher.qxo";
    if (bundle.size() >= MAX_PATH_CHARS || path_nameconform(bundle.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_PATH) != 0)
        return;
    method initclass = g_filewatcher_seams.bundle_getfunction(native, "fseventwatcher_initclass");
    if (initclass && initclass(nullptr) == nullptr)
        s_unavailable = false; // the function answered 0: the class is there
}

t_filewatcher *filewatcher_new(object *owner, short path, const char *name)
{
    make_watcher_class();
    if (name && strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS) {
        cpost("filewatcher_new: file name too long\n");
        return nullptr;
    }
    t_filewatcher *x = static_cast<t_filewatcher *>(object_alloc(s_filewatcher_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->path = path;
    x->filename = s_noname;
    x->clockops = clockops_now();
    x->clock = x->clockops.clock_new(x, PLIX_METHOD(filewatcher_update));
    if (name && *name) {
        if (path_namesfolder(path, name, 0)) {
            short sub = 0;
            if (path_getpath(path, name, &sub) != 0) {
                cpost("filewatcher_new: error in path_getpath(), fatal.\n");
                object_free(x);
                return nullptr;
            }
            x->path = sub;
        } else if (!set_filename(x, name)) {
            object_free(x);
            return nullptr;
        }
    }
    filewatcher_init();
    return x;
}

t_filewatcher *filewatcher_new_plainfile(object *owner, short path, const char *name, uint64_t moddate)
{
    make_watcher_class();
    if (!name || !*name || strnlen(name, MAX_PATH_CHARS) >= MAX_PATH_CHARS) {
        cpost("filewatcher_new: file name too long\n");
        return nullptr;
    }
    t_filewatcher *x = static_cast<t_filewatcher *>(object_alloc(s_filewatcher_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->path = path;
    x->filename = s_noname;
    if (!set_filename(x, name)) {
        object_free(x);
        return nullptr;
    }
    x->clockops = clockops_now();
    x->clock = x->clockops.clock_new(x, PLIX_METHOD(filewatcher_update));
    filewatcher_init();
    x->moddate = t_atom_long(moddate);
    if (path <= 0)
        filewatcher_start_watching(x); // one that cannot start stays, not started, as filewatcher_start leaves it
    return x;
}

long filewatcher_start(t_filewatcher *x)
{
    if (!x || x->path > 0)
        return -1; // a collective volume has no folder to watch
    if (x->filename[0]) {
        uint64_t date = 0;
        if (path_getfilemoddate(x->filename, x->path, &date) != 0)
            return -1;
        x->moddate = t_atom_long(date);
    }
    return filewatcher_start_watching(x);
}

} // extern "C"

static long filewatcher_start_watching(t_filewatcher *x)
{
    if (x->started)
        filewatcher_stop(x);
    if (!s_unavailable) {
        object *ew = static_cast<object *>(object_new(csym_nobox, psym_fseventwatcher));
        if (ew) {
            x->eventwatcher = ew;
            object_method(ew, psym_setcallback, PLIX_METHOD(filewatcher_notice), x);
            object_method(ew, psym_setpath, x->path, static_cast<unsigned char>(x->filename[0]));
            x->started = 1;
            return 0;
        }
    }
    if (share_join(x))
        return -1;
    x->started = 1;
    return 0;
}

extern "C" {

void filewatcher_stop(t_filewatcher *x)
{
    if (!x)
        return;
    if (x->eventwatcher) {
        object_free(x->eventwatcher);
        x->eventwatcher = nullptr;
    } else if (x->share) {
        share_leave(x); // no notice runs for x after this
    }
    x->started = 0;
    if (x->clock)
        x->clockops.clock_unset(x->clock);
}

void filewatcher_free(t_filewatcher *x)
{
    if (!x)
        return;
    if (x->started)
        filewatcher_stop(x);
    if (x->eventwatcher) {
        object_free(x->eventwatcher);
        x->eventwatcher = nullptr;
    }
    if (x->clock) {
        x->clockops.clock_free(x->clock);
        x->clock = nullptr;
    }
    if (x->filename && x->filename != s_noname)
        sysmem_freeptr(x->filename);
    x->filename = s_noname;
}

void filewatcher_notice(t_filewatcher *x)
{
    if (x && x->clock)
        x->clockops.clock_delay(x->clock, FILEWATCHER_DELAY_MS);
}

void filewatcher_update(t_filewatcher *x)
{
    if (!x || x->path > 0)
        return;
    if (x->filename[0]) {
        uint64_t date = 0;
        path_getfilemoddate(x->filename, x->path, &date); // a file gone reads as date 0: a change
        if (t_atom_long(date) == x->moddate)
            return;
        x->moddate = t_atom_long(date);
    } else {
        x->moddate = 0;
    }
    if (!x->owner)
        return;
    method fn = getfn(x->owner, psym_filechanged);
    fn(x->owner, x->filename, t_ptr_int(x->path));
}

} // extern "C"
