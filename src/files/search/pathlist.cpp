/*
** The process-wide path lists (search, start-up, help, default, support), built from folder walks, with the
** user's search-path slots and the application object's messages that edit them. Invariants: a folder occurs
** at most once in a list; nodes keep their append order; a walked folder's sub-folders follow it depth-first
** in case-insensitive name order. The lists are main-thread data: other threads are refused (nothing
** changes); their look-ups read the lists under a shared lock that every change of a link holds exclusively.
** Every search-list change reaches the fast cache, the file database and the remote mirror.
*/
#include "files/files.h"
#include "files/files_private.h"
#include "files/paths/paths_private.h"
#include "files/paths/seams.h"
#include "files/search/search_private.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/class.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The address of this head is the list's identity: is_search compares pointers, so cache, database
// and mirror are updated just for edits made through &g_search.
t_pathlink *g_search = nullptr;
t_pathlink *g_startup = nullptr;
t_pathlink *g_help = nullptr;
// Replaced as a whole through swap_default, which also writes the head's id into the path table
// for path_getdefault on other threads.
t_pathlink *g_default = nullptr;
t_pathlink *g_support = nullptr;

// Null until path_buildcache has run. Until then the search list grows without the cache, and
// path_buildcache loads whatever is listed by that time.
t_pathcache_fast *g_cache = nullptr;

// Held exclusively (on the main thread) while links change, shared by look-ups on other threads.
std::shared_mutex *g_listlock = new std::shared_mutex; // lives for the process

// The walk's skip list: on only during the start-up walk.
bool g_skipon = false;
// Compared with strcmp-like equality in skipped_name, so case matters and no patterns apply.
// path_skiplist_enable adds to it and empties it.
std::vector<std::string> *g_skipnames = new std::vector<std::string>; // lives for the process

struct Slot {
    symbol *name;
    symbol *label;
    long flags;
};
std::vector<Slot> *g_slots = nullptr; // made on first use, numbered from 1 (index 0 is slot 1)
symbol *g_helpname = nullptr;

symbol *none_sym()
{
    return csym_angle_none;
}

using files_private::main_thread;

// Tests which list variable is meant, not what it holds. A list under construction, such as fresh
// in replace_default, therefore gives false and stays unknown to the cache and database.
bool is_search(t_pathlink **list)
{
    return list == &g_search;
}

void db_addfolder(short path)
{
    g_files_dbseams.addfolder(path);
}

void db_removefolder(short path)
{
    g_files_dbseams.removefolder(path);
}

void db_notifications(long on)
{
    g_files_dbseams.enablenotifications(on);
}

// Does nothing while no mirror object is active, so callers need not test for one.
void mirror_notify(short path, const char *what, long value)
{
    if (object *m = remoteplixpathsync_active())
        remoteplixpathsync_handlenotify(m, path, gensym(what), value);
}

// Takes no lock itself: the caller is on the main thread or holds the read lock, and must not use
// the node after that lock is gone.
t_pathlink *find_node(t_pathlink *list, short path)
{
    for (t_pathlink *n = list; n; n = n->l_next)
        if (n->l_path == path)
            return n;
    return nullptr;
}

// The node is not in any list yet and belongs to the caller until pathlink_append returns 1. After
// a 0 the caller has to free it.
t_pathlink *new_node(short path, short top, short parent, short recursive)
{
    t_pathlink *n = reinterpret_cast<t_pathlink *>(sysmem_newptr(sizeof(t_pathlink)));
    if (!n)
        return nullptr;
    n->l_path = path;
    n->l_toppath = top;
    n->l_mark = 0;
    n->l_next = nullptr;
    n->l_parent = parent;
    n->l_recursive = recursive;
    return n;
}

// Takes one node out of the list and frees it; on the search list the folder leaves the cache and the
// database too.
void unlink_node(t_pathlink **list, t_pathlink *node)
{
    {
        std::unique_lock<std::shared_mutex> hold(*g_listlock);
        // p points at the link that leads to the node, first the head and then each l_next, so
        // taking out the first node needs no case of its own.
        for (t_pathlink **p = list; *p; p = &(*p)->l_next)
            if (*p == node) {
                *p = node->l_next;
                break;
            }
    }
    if (is_search(list)) {
        if (g_cache)
            pathcache_fast_removefolder(g_cache, node->l_path);
        db_removefolder(node->l_path);
    }
    // Freed last, since the cache and database calls above still read l_path. Readers that could
    // have stood on the node held the shared lock, so they had let go before it was unlinked.
    sysmem_freeptr(node);
}

// Detaches the whole chain under the lock and frees it afterwards, so readers wait for one pointer
// change and not for every free. It takes no folder out of the cache or database, unlike
// unlink_node.
void pathlist_free_list(t_pathlink **list)
{
    t_pathlink *head;
    {
        std::unique_lock<std::shared_mutex> hold(*g_listlock);
        head = *list;
        *list = nullptr;
    }
    // From here list names the local head, so the loop consumes the detached chain and leaves the
    // shared variable at null.
    list = &head;
    while (*list) {
        t_pathlink *n = *list;
        *list = n->l_next;
        sysmem_freeptr(n);
    }
}

// Identity of a folder on disk, to keep a walk out of link cycles.
struct Ident {
    uint64_t dev, ino;
};

// Device and inode identify the folder whatever name or link led to it. A record without a file
// reference has no identity, and walk then leaves it out.
bool ident_of(const t_pathobject *p, Ident *out)
{
    const paths_fsref *r = paths_fsref_get(&p->p_ref);
    if (!r)
        return false;
    out->dev = r->dev;
    out->ino = r->ino;
    return true;
}

bool skipped_name(const char *name)
{
    // Names with a leading dot and node_modules are passed over on every walk; the names in
    // g_skipnames count just while g_skipon is set.
    if (name[0] == '.' || !std::strcmp(name, "node_modules"))
        return true;
    if (g_skipon)
        for (const std::string &s : *g_skipnames)
            if (s == name)
                return true;
    return false;
}

// The walk of path_getsubdirectories; stack holds the folders being walked (a folder reached again through
// a link to one of its ancestors is handed to the callback but not walked again).
void walk(t_pathobject *folder, pathlink_eachdo_fn fn, t_pathlink **list, void *value, std::vector<Ident> &stack)
{
    short id = folder->p_id ? folder->p_id : pathobject_genpath_dir(folder);
    if (!id)
        return;
    Ident self;
    if (!ident_of(folder, &self))
        return;
    // Pushed before the scan so that a link straight back to this folder is seen as a cycle too.
    // The pop at the end runs even when the folder can't be opened, which keeps the stack equal to
    // the chain of ancestors.
    stack.push_back(self);
    t_pathfolder *pf = path_openfolder(id);
    if (pf) {
        t_fileref f;
        // One record per level, reused for each sub-folder. It is on the heap because the
        // recursion goes as deep as the folder tree and would otherwise put a record on the stack
        // for every level.
        auto sub = std::make_unique<t_pathobject>();
        while (path_foldernextfileref(pf, &f)) {
            // Packages are folders on disk but are treated as files here, so they are neither
            // listed nor entered.
            if (!(f.f_flags & FILEREF_FOLDER) || (f.f_flags & FILEREF_PACKAGE))
                continue;
            char name[MAX_PATH_CHARS];
            if (fileref_getname(&f, name) || skipped_name(name) || fileref_ispackage(&f))
                continue;
            if (pathobject_fromfsref(sub.get(), &f.f_ref) || !pathobject_genpath_dir(sub.get()))
                continue;
            Ident si;
            if (!ident_of(sub.get(), &si))
                continue;
            // Only ancestors are compared. With A (device 1, inode 10) holding B (inode 11), a
            // link in B to A gives inode 10 again, which matches the first stack entry: the
            // callback still sees it, but the walk turns back.
            bool cycle = false;
            for (const Ident &s : stack)
                cycle = cycle || (s.dev == si.dev && s.ino == si.ino);
            // The callback runs before the cycle test and steers the descent: 0 means do not
            // enter. It gets id as the parent, which is what l_parent later holds.
            if (fn(list, sub.get(), value, id) && !cycle)
                walk(sub.get(), fn, list, value, stack);
        }
        path_closefolder(pf);
    }
    stack.pop_back();
}

// Walk callback of path_build: value carries the top folder.
long add_cb(t_pathlink **list, t_pathobject *sub, void *value, short parent)
{
    // The id travels in the pointer's own bits, so value is not an address to read from. Going
    // through intptr_t keeps the sign: -7 comes back as -7.
    return pathlink_add(list, sub, short(reinterpret_cast<intptr_t>(value)), parent);
}

// Walk callback of the refresh: listed sub-folders lose their mark, new ones are appended; the walk goes
// into a folder the first time the refresh reaches it.
long update_cb(t_pathlink **list, t_pathobject *sub, void *value, short parent)
{
    short id = sub->p_id;
    if (t_pathlink *n = find_node(*list, id)) {
        // An unmarked node was either reached earlier in this refresh or lies outside the
        // refreshed tree. Returning 0 keeps the walk from entering it.
        if (!n->l_mark)
            return 0;
        n->l_mark = 0;
        return 1;
    }
    t_pathlink *node = new_node(id, short(reinterpret_cast<intptr_t>(value)), parent, 1);
    if (!node)
        return 0;
    // find_node has just ruled out a duplicate, so the list takes the node. The returned 1 sends
    // the walk into the new folder, whose own sub-folders are then appended the same way.
    return pathlink_append(list, node, nullptr);
}

// True only if the recorded path still leads to the same device and inode. A folder deleted and
// made again under its old name with another inode counts as gone, and so does one that can't be
// read with stat.
bool folder_exists(short path)
{
    t_pathobject p;
    if (path >= 0 || path_getrecord(path, &p))
        return false;
    const paths_fsref *r = paths_fsref_get(&p.p_ref);
    std::string native = paths_fsref_native(&p.p_ref);
    struct stat st;
    return r && !native.empty() && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           uint64_t(st.st_dev) == r->dev && uint64_t(st.st_ino) == r->ino;
}

// The conditions under which path_setdefault may replace the default list.
bool default_change_allowed()
{
    if (g_files_projectseams.event_getproject())
        return false;
    // The whole chain of contexts is searched, so a start-up context further out refuses the
    // change even when a different kind of event is innermost.
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_STARTUP)
            return false;
    return true;
}

// Puts a new head in place of the default list's and gives the old one back; the table's copy follows.
t_pathlink *swap_default(t_pathlink *head)
{
    // The lock spans both writes, so a thread holding the shared side sees the head and the
    // table's id agree. An empty list is recorded as id 0.
    std::unique_lock<std::shared_mutex> hold(*g_listlock);
    t_pathlink *old = g_default;
    g_default = head;
    pathtable_setdefaultid(head ? head->l_path : 0);
    return old;
}

// Builds the new list aside and swaps it in complete, so readers see the old list or the new one
// but no half-built state. If path_build adds nothing, for example for a volume's root with
// recursive set, fresh stays null and the default list ends up empty.
void replace_default(short path, short recursive)
{
    t_pathlink *fresh = nullptr;
    path_build(&fresh, path, recursive);
    assert(!fresh || fresh->l_path == path);
    t_pathlink *old = swap_default(fresh);
    pathlist_free_list(&old);
}

void ensure_slots()
{
    if (!g_slots)
        g_slots = new std::vector<Slot>(16, Slot{none_sym(), none_sym(), 0});
}

// Brings a 1-based slot number into the table's range for the getters: with 16 slots, 20 becomes
// 16, and 0 or -1 becomes 1. It doesn't grow the table; path_expandsearchnames does that for
// writers.
long clamp_slot(long slot)
{
    ensure_slots();
    long n = long(g_slots->size());
    if (slot < 1)
        return 1;
    return slot > n ? n : slot;
}

symbol *conformed(symbol *name)
{
    if (!name || name == none_sym())
        return none_sym();
    char out[MAX_PATH_CHARS];
    if (path_nameconform(name->s_name, out, PATH_STYLE_PLIX, PATH_TYPE_IGNORE))
        return nullptr;
    return gensym(out);
}

bool full_name(short path, char *out)
{
    return path_topotentialname(path, "", out, 0) == 0;
}

// Runs from the low-priority queue and calls the notification again, this time on the main thread,
// where it goes on to the refresh itself.
void refresh_deferred(void *, symbol *, short ac, atom *av)
{
    if (ac >= 1)
        path_pathcache_notifyfolderchanged(nullptr, short(atom_getlong(av)));
}

} // namespace

void search_lists_readlock(void)
{
    // The main thread takes no lock because it alone changes links. Were it to hold the shared
    // side while a call of its own changed a list, it would wait for itself.
    if (!main_thread())
        g_listlock->lock_shared();
}

void search_lists_readunlock(void)
{
    // Repeats the test of search_lists_readlock, so the two must be paired on the same thread.
    if (!main_thread())
        g_listlock->unlock_shared();
}

void search_cache_free(void)
{
    assert(main_thread());
    if (g_cache) {
        pathcache_fast_free(g_cache);
        g_cache = nullptr;
    }
}

void search_pathlist_reset(void)
{
    // The cache goes first because pathlist_free_list doesn't take folders out of it; freed later,
    // it would still hold folders that are no longer listed.
    search_cache_free();
    pathlist_free_list(&g_search);
    pathlist_free_list(&g_startup);
    pathlist_free_list(&g_help);
    pathlist_free_list(&g_support);
    // Dropping the table is enough to reset it: ensure_slots or path_expandsearchnames makes a new
    // one with empty slots on the next use. The default list is not touched here;
    // search_defaultlist_clear empties that one.
    if (g_slots) {
        delete g_slots;
        g_slots = nullptr;
    }
    g_helpname = nullptr;
}

// Adds a folder with the top and parent the caller gives. Any value of which other than
// FILES_LIST_SUPPORT means the search list, and ids of 0 or above are ignored.
void search_addfolder(long which, short path, short top, short parent, long recursive, long walkit)
{
    if (!main_thread() || path >= 0)
        return;
    t_pathlink **list = which == FILES_LIST_SUPPORT ? &g_support : &g_search;
    // A recursive top folder without a parent is exactly what path_build makes, so it is handed
    // over, together with the refusal of volume roots.
    if (walkit && recursive && top == path && parent == 0) {
        path_build(list, path, 1);
        return;
    }
    t_pathlink *node = new_node(path, top, parent, short(recursive ? 1 : 0));
    if (!node)
        return;
    // A folder already listed keeps its old node. The walk below still runs, so sub-folders
    // missing from the list are added under the given top.
    if (!pathlink_append(list, node, nullptr))
        sysmem_freeptr(node);
    if (walkit && recursive) {
        std::vector<Ident> stack;
        t_pathobject p;
        if (!path_getrecord(path, &p))
            walk(&p, add_cb, list, reinterpret_cast<void *>(intptr_t(top)), stack);
    }
}

// Swaps in a one-folder default list and hands the old one to the caller, who owns it until
// search_default_pop. On false nothing has changed and saved is not written, so a pop must follow
// a true result only.
bool search_default_push(short path, t_pathlink **saved)
{
    if (path >= 0 || !saved || !main_thread() || !default_change_allowed())
        return false;
    t_pathlink *fresh = nullptr;
    path_build(&fresh, path, 0);
    *saved = swap_default(fresh);
    return true;
}

// Takes back the list from search_default_push, null included, and frees the temporary one. It
// doesn't ask default_change_allowed, so the old list returns even if a project or start-up
// context has appeared since.
void search_default_pop(t_pathlink *saved)
{
    assert(main_thread());
    t_pathlink *temp = swap_default(saved);
    pathlist_free_list(&temp);
}

void search_defaultlist_clear(void)
{
    if (!main_thread())
        return;
    // Swapped out first and freed from a local head, so the table's id is already 0 when the nodes
    // go.
    t_pathlink *old = swap_default(nullptr);
    pathlist_free_list(&old);
}

extern "C" {

// Gives the address of the head, not the first node. Edits of the search list must pass this very
// address, or is_search won't recognise it and the cache and database miss the change.
t_pathlink **path_searchlist(void)
{
    return &g_search;
}

t_pathlink **path_startuplist(void)
{
    return &g_startup;
}

t_pathlink **path_helplist(void)
{
    return &g_help;
}

t_pathlink **path_defaultlist(void)
{
    return &g_default;
}

t_pathlink **path_supportlist(void)
{
    return &g_support;
}

void path_build(t_pathlink **list, short path, short recursive)
{
    t_pathobject rec;
    if (!list || !path || !main_thread() || path_getrecord(path, &rec))
        return;
    // Only a recursive build of a volume's root is refused, as it would walk the whole volume; the
    // root as a single folder is accepted.
    if (recursive && path_isroot(path) != 0) { // non-zero: the root of a volume
        error("cannot build search path from root directory");
        return;
    }
    // A top folder is its own l_toppath and has parent 0. pathlink_append and path_removefromlist
    // rely on l_toppath == l_path to tell tops from sub-folders.
    t_pathlink *node = new_node(path, path, 0, short(recursive ? 1 : 0));
    if (!node)
        return;
    // Zero means the folder is already listed; its node keeps its old top, parent and recursive
    // flag. The walk that follows can still add sub-folders that were not listed.
    if (!pathlink_append(list, node, nullptr))
        sysmem_freeptr(node);
    if (recursive)
        path_eachdo(path, add_cb, list, reinterpret_cast<void *>(intptr_t(path)));
}

// Returns 1 when the list has taken the node and 0 when the caller still owns it. On a duplicate,
// existing receives the node already listed, which stays the list's property.
long pathlink_append(t_pathlink **list, t_pathlink *node, t_pathlink **existing)
{
    if (!list || !node || !main_thread())
        return 0;
    // One pass does two jobs: it looks for the same path in every node and ends with tail at the
    // last null link, or at the head of an empty list. It needs no lock, since links change on
    // this thread alone.
    t_pathlink **tail = list;
    for (; *tail; tail = &(*tail)->l_next)
        if ((*tail)->l_path == node->l_path) {
            if (existing)
                *existing = *tail;
            return 0;
        }
    node->l_next = nullptr;
    {
        std::unique_lock<std::shared_mutex> hold(*g_listlock);
        *tail = node;
    }
    if (is_search(list)) {
        // Before path_buildcache has run, a new folder is neither cached nor sent to the database
        // here; the list alone remembers it.
        if (g_cache) {
            pathcache_fast_addfolder(g_cache, node->l_path);
            db_addfolder(node->l_path);
        }
        // The mirror hears of top folders only, with the recursive flag as value; sub-folders
        // found by the walk are not reported one by one.
        if (node->l_toppath == node->l_path)
            mirror_notify(node->l_path, "addpath", node->l_recursive);
    }
    return 1;
}

// Doubles as the walk's descend signal: 0 for a folder already listed means its sub-folders aren't
// walked from here, so two overlapping trees don't walk the shared part twice.
long pathlink_add(t_pathlink **list, t_pathobject *sub, short top, short parent)
{
    if (!list || !sub)
        return 0;
    short id = sub->p_id ? sub->p_id : pathobject_genpath_dir(sub);
    if (!id)
        return 0;
    t_pathlink *node = new_node(id, top, parent, 1);
    if (!node)
        return 0;
    if (!pathlink_append(list, node, nullptr)) {
        sysmem_freeptr(node);
        return 0;
    }
    return 1;
}

void path_eachdo(short path, pathlink_eachdo_fn fn, t_pathlink **list, void *value)
{
    t_pathobject p;
    if (!fn || path_getrecord(path, &p))
        return;
    path_getsubdirectories(&p, fn, list, value);
}

void path_getsubdirectories(t_pathobject *folder, pathlink_eachdo_fn fn, t_pathlink **list, void *value)
{
    if (!folder || !fn || !main_thread())
        return;
    std::vector<Ident> stack;
    t_pathobject copy = *folder; // the caller's record stays as it was
    walk(&copy, fn, list, value, stack);
}

void path_addsearchpath(short path, short parent)
{
    if (!path || !main_thread() || find_node(g_search, path))
        return;
    // The folder joins the tree of the first search folder, or becomes a top itself if the list is
    // empty. With -3 at the head, -9 gets top -3, so path_removefromlist for -3 takes -9 along.
    short top = g_search ? g_search->l_path : path;
    t_pathlink *node = new_node(path, top, parent, 0);
    if (node && !pathlink_append(&g_search, node, nullptr))
        sysmem_freeptr(node);
}

// Maps a message's list number to its head; 0 and 2 both mean the start-up list. An unknown number
// gives null, which path_addnamed and path_makefromsymbol take as nothing to add.
static t_pathlink **list_of_index(long index)
{
    switch (index) {
    case 0:
    case 2: return &g_startup;
    case 1: return &g_search;
    case 3: return &g_help;
    default: return nullptr;
    }
}

// The result tells whether the name could be resolved: the resolver's error, -1 off the main
// thread, otherwise 0. An unknown index or a folder already listed still gives 0.
short path_addnamed(long index, const char *name, short recursive)
{
    if (!main_thread())
        return -1;
    short path = 0;
    char file[MAX_PATH_CHARS];
    short err = path_frompathname(name, &path, file);
    if (err)
        return err;
    if (t_pathlink **list = list_of_index(index))
        path_build(list, path, recursive);
    return 0;
}

// Slot 0 adds the folder for this run alone. A positive slot also stores it in the preferences,
// and a negative one lets path_expandsearchnames pick the slot.
void path_addpath(short path, short recursive, long slot)
{
    if (!main_thread())
        return;
    path_build(&g_search, path, recursive);
    if (slot) {
        char full[MAX_PATH_CHARS];
        if (full_name(path, full))
            path_setprefstring(1, slot, gensym(full), recursive ? 1 : 0, none_sym());
    }
}

void path_makefromsymbol(long index, symbol *name, short recursive)
{
    t_pathlink **list = list_of_index(index);
    if (!list || !name)
        return;
    t_pathobject p;
    if (pathobject_fromstring(&p, name->s_name))
        return;
    short id = pathobject_genpath_dir(&p);
    if (id)
        path_build(list, id, recursive);
}

// Removes a whole tree by its l_toppath, so folders nested at any depth go in one pass over the
// list. A path that is merely a sub-folder matches no node and nothing is removed, unlike with
// path_remove.
void path_removefromlist(t_pathlink **list, short toppath)
{
    if (!list || !main_thread())
        return;
    t_pathlink *n = *list;
    while (n) {
        // next, top and path are read before unlink_node, which frees n.
        t_pathlink *next = n->l_next;
        if (n->l_toppath == toppath) {
            bool top = n->l_path == toppath;
            short path = n->l_path;
            unlink_node(list, n);
            // One message per tree is enough for the mirror, matching the single addpath sent for
            // the top folder.
            if (top && is_search(list))
                mirror_notify(path, "removepath", 0);
        }
        n = next;
    }
}

void path_removenamed(const char *name)
{
    short path = 0;
    char file[MAX_PATH_CHARS];
    if (name && !path_frompathname(name, &path, file))
        path_removefromlist(&g_search, path);
}

void path_removepath(short path)
{
    path_removefromlist(&g_search, path);
}

// Works from parent links instead of l_toppath, so it can cut out a branch in the middle of a
// tree. Without withchildren the sub-folders stay listed under a parent that is gone.
void path_remove(t_pathlink **list, short path, short withchildren)
{
    if (!list || !main_thread())
        return;
    if (withchildren)
        path_removechildren(list, path, 1);
    if (t_pathlink *n = find_node(*list, path))
        unlink_node(list, n);
}

void path_removechildren(t_pathlink **list, short path, short recursive)
{
    if (!list || !main_thread())
        return;
    // Children first collected, then removed: a removal may free the node the scan stands on.
    std::vector<short> children;
    // A node that names itself as its parent is left out, since the recursion below would
    // otherwise come back to the same path without end.
    for (t_pathlink *n = *list; n; n = n->l_next)
        if (n->l_parent == path && n->l_path != path)
            children.push_back(n->l_path);
    for (short c : children) {
        if (recursive)
            path_removechildren(list, c, 1);
        // Looked up again by id, because the recursive call may already have removed and freed
        // this child.
        if (t_pathlink *n = find_node(*list, c))
            unlink_node(list, n);
    }
}

void path_settemp(t_pathlink **list, short path, short withchildren, short mark)
{
    if (!list || !main_thread())
        return;
    if (t_pathlink *n = find_node(*list, path))
        n->l_mark = mark;
    if (withchildren)
        path_settemp_children(list, path, mark);
}

void path_settemp_children(t_pathlink **list, short path, short mark)
{
    if (!list || !main_thread())
        return;
    // The mark doubles as a visited flag. A child that already carries the value is passed over
    // with all that lies below it, so for a complete marking the nodes must start with a different
    // value, as the refresh arranges.
    for (t_pathlink *n = *list; n; n = n->l_next)
        if (n->l_parent == path && n->l_path != path && n->l_mark != mark) {
            n->l_mark = mark;
            path_settemp_children(list, n->l_path, mark);
        }
}

short path_getdefault(void)
{
    if (main_thread())
        return g_default ? g_default->l_path : 0; // only this thread changes it
    // Other threads read the id that swap_default stored in the path table instead of following
    // the list's head.
    return pathtable_getdefaultid();
}

void path_setdefault(short path, short recursive)
{
    if (path >= 0 || !main_thread() || !default_change_allowed())
        return;
    replace_default(path, recursive);
}

// Counterpart of path_getdefault: takes the id it returned and sets it again, 0 for no default. It
// passes over default_change_allowed, so a restore also works while a project or start-up context
// is present, and it brings back one folder without sub-folders.
void path_restoredefault(short path)
{
    if (path > 0 || !main_thread())
        return;
    if (path == 0) {
        // Back to no default folder, which is what path_getdefault answered 0 for.
        t_pathlink *old = swap_default(nullptr);
        pathlist_free_list(&old);
        return;
    }
    replace_default(path, 0);
}

// Repeated calls with on set collect names, and a null or empty name just turns skipping on.
// Turning it off also forgets all names, so they have to be given again for the next walk.
void path_skiplist_enable(long on, const char *name)
{
    if (!main_thread())
        return;
    if (on) {
        g_skipon = true;
        if (name && *name)
            g_skipnames->push_back(name);
    } else {
        g_skipon = false;
        g_skipnames->clear();
    }
}

void path_pathcache_notifyfolderchanged(void *userdata, short path)
{
    (void)userdata;
    if (path >= 0)
        return; // only folders on disk are walked and refreshed
    if (!main_thread()) {
        // Watchers may report from any thread; the lists change on the main thread only.
        atom a;
        atom_setlong(&a, path);
        defer_low(nullptr, PLIX_METHOD(refresh_deferred), nullptr, 1, &a);
        return;
    }
    // A folder that is gone, or replaced by another under its name, leaves the list together with
    // its branch; unlink_node tells the cache and database for each node.
    if (!folder_exists(path)) {
        path_remove(&g_search, path, 1);
        return;
    }
    // Database notifications are held back while the walk may add and remove many folders. No
    // return may come between here and the matching call with 1, or they would stay off.
    db_notifications(0);
    t_pathlink *node = find_node(g_search, path);
    if (node && node->l_recursive) {
        // Marks left over from elsewhere would do harm twice: path_settemp_children stops at a
        // marked node, and the sweep below removes every marked node in the list.
        for (t_pathlink *n = g_search; n; n = n->l_next)
            n->l_mark = 0;
        path_settemp(&g_search, path, 1, 1);
        node->l_mark = 0; // the folder itself stays; the walk clears the marks of the sub-folders it finds
        // New folders inherit the top of the refreshed node, not the node itself, so a later
        // path_removefromlist for that top still finds them. Example: -5 has -6 and -7 marked; the
        // disk holds -6 and a new -8; the walk unmarks -6 and appends -8, and the sweep drops -7.
        path_eachdo(path, update_cb, &g_search, reinterpret_cast<void *>(intptr_t(node->l_toppath)));
        t_pathlink *n = g_search;
        while (n) {
            t_pathlink *next = n->l_next;
            // Still marked means the walk didn't meet the folder, so it was deleted, moved or is
            // now skipped.
            if (n->l_mark)
                unlink_node(&g_search, n);
            n = next;
        }
    }
    db_notifications(1);
    // Only a folder still searched is read again: a report that arrives after its folder left the search
    // path (deferred from a watcher's thread) must not bring that folder's files back.
    if (g_cache && (find_node(g_search, path) || pathcache_fast_containsfolder(g_cache, path))) {
        pathcache_fast_removefolder(g_cache, path);
        pathcache_fast_addfolder(g_cache, path);
        db_addfolder(path);
    }
}

void path_buildcache(void)
{
    if (!main_thread())
        return;
    if (g_cache) {
        cpost("error: s_pathcache_fast is already allocated!");
        pathcache_fast_free(g_cache);
        g_cache = nullptr;
    }
    g_cache = pathcache_fast_new(997);
    // Without a cache the lists keep working: every use of g_cache in this code tests for null
    // first.
    if (!g_cache)
        return;
    // Set before the first folder goes in, so no folder sits in the cache while its changes have
    // nowhere to go.
    pathcache_fast_setfolderchangedcallback(g_cache, path_pathcache_notifyfolderchanged, nullptr);
    for (t_pathlink *n = g_search; n; n = n->l_next)
        pathcache_fast_addfolder(g_cache, n->l_path);
}

t_pathcache_fast *path_getcache(void)
{
    return g_cache;
}

void path_dumppathcache(void)
{
    if (g_cache)
        pathcache_fast_dump(g_cache);
}

// Returns 0 when the value was accepted and -1 when it was refused. The name is conformed before
// anything else, so one that can't be conformed makes no slot and grows no table.
short path_setprefstring(long kind, long slot, symbol *name, long flags, symbol *label)
{
    if (!main_thread())
        return -1;
    symbol *conf = conformed(name);
    if (!conf)
        return -1;
    switch (kind) {
    case 3: g_helpname = conf; return 0;
    case 0: return 0; // the start-up folder name is fixed
    case 1: {
        // A slot below 1 asks for a free one and a slot past the end grows the table. This has to
        // happen before the reference below is taken, since growing moves the entries.
        long n = path_expandsearchnames(slot, 0, flags);
        if (n < 1)
            return -1;
        Slot &slot_entry = (*g_slots)[size_t(n - 1)];
        const Slot now{conf, label ? label : none_sym(), flags};
        // Symbols are unique per string, so comparing pointers compares the text. Storing equal
        // values again doesn't report a change to the preferences.
        const bool changed = slot_entry.name != now.name || slot_entry.label != now.label ||
                             slot_entry.flags != now.flags;
        slot_entry = now;
        // The preferences keep the slots between runs.
        if (changed)
            g_files_slotseams.slots_changed();
        return 0;
    }
    default: return -1;
    }
}

// Makes sure a slot exists and returns its 1-based number, or 0 for a refusal. With 16 slots, 5
// gives 5 and 20 grows the table to 20. Below 1 it looks for a free slot: if 1 and 2 are taken and
// 3 is not, the answer is 3.
long path_expandsearchnames(long slot, long unused, long flags)
{
    (void)unused;
    (void)flags;
    if (!main_thread())
        return 0;
    if (slot > 32767)
        return 0; // a slot number from a message: refuse absurd sizes rather than allocate them
    if (!g_slots)
        g_slots = new std::vector<Slot>(size_t(slot > 16 ? slot : 16), Slot{none_sym(), none_sym(), 0});
    long n = long(g_slots->size());
    if (slot >= 1 && slot <= n)
        return slot;
    if (slot > n) {
        g_slots->resize(size_t(slot), Slot{none_sym(), none_sym(), 0});
        return slot;
    }
    // A slot with a label but no path is in use and must not be given away, hence the test of
    // both.
    for (long i = 0; i < n; i++)
        if ((*g_slots)[size_t(i)].name == none_sym() && (*g_slots)[size_t(i)].label == none_sym())
            return i + 1;
    g_slots->resize(size_t(n + 10), Slot{none_sym(), none_sym(), 0});
    return n + 10;
}

short path_getprefstring(long kind, long slot, symbol **out)
{
    if (!out)
        return -1;
    // The slot table is main-thread data: made and grown there, never read while it may move.
    if (!main_thread())
        return -1;
    symbol *s = none_sym();
    switch (kind) {
    case 0: *out = psym_plix_startup; return 0;
    case 3: s = g_helpname ? g_helpname : none_sym(); break;
    case 1: {
        size_t i = size_t(clamp_slot(slot) - 1);
        s = (*g_slots)[i].name;
        break;
    }
    default: break;
    }
    if (s == none_sym()) {
        *out = s;
        return 1;
    }
    char conf[MAX_PATH_CHARS];
    // A stored name that can't be conformed is reported but still handed out as it stands, with
    // result 0.
    if (path_nameconform(s->s_name, conf, PATH_STYLE_PLIX, PATH_TYPE_IGNORE)) {
        error("path_getprefstring: path_nameconform");
        *out = s;
        return 0;
    }
    *out = gensym(conf);
    return *out == none_sym() ? 1 : 0;
}

short path_getpreflabel(long ignored, long slot, symbol **out)
{
    (void)ignored;
    if (!out)
        return -1;
    // The slot table is main-thread data: made and grown there, never read while it may move.
    if (!main_thread())
        return -1;
    // An out-of-range number reads the nearest existing slot instead of failing, so callers
    // wanting the real extent ask path_getprefsize.
    size_t i = size_t(clamp_slot(slot) - 1);
    *out = (*g_slots)[i].label;
    return 0;
}

short path_getprefflags(long ignored, long slot, long *out)
{
    (void)ignored;
    if (!out)
        return -1;
    // The slot table is main-thread data: made and grown there, never read while it may move.
    if (!main_thread())
        return -1;
    size_t i = size_t(clamp_slot(slot) - 1);
    *out = (*g_slots)[i].flags;
    return 0;
}

// Gives the number of the last slot in use, gaps included: with slots 1 and 4 set the answer is 4.
// It is at least 1, even with no table or another kind.
long path_getprefsize(long kind)
{
    if (kind != 1 || !g_slots || !main_thread())
        return 1;
    long last = 1;
    for (size_t i = 0; i < g_slots->size(); i++)
        if ((*g_slots)[i].name != none_sym() || (*g_slots)[i].label != none_sym())
            last = long(i) + 1;
    return last;
}

// Reads up to three optional arguments in fixed order: slot number, path, label. "2 /x/lib lib"
// fills slot 2, and "/x/lib" alone leaves slot at -1, which picks a free one. An argument of an
// unexpected type ends the matching at that point.
void path_setsearchpath(object *app, symbol *s, long ac, atom *av)
{
    (void)app;
    if (!main_thread())
        return;
    // The message's own name selects the mode, so a single method serves both messages.
    bool recursive = !(s && !std::strcmp(s->s_name, "setsearchpath_nonrecursive"));
    long slot = -1;
    symbol *name = none_sym();
    symbol *label = none_sym();
    long i = 0;
    if (i < ac && (atom_gettype(av + i) == A_LONG || atom_gettype(av + i) == A_FLOAT))
        slot = long(atom_getlong(av + i++));
    if (i < ac && atom_gettype(av + i) == A_SYM)
        name = atom_getsym(av + i++);
    if (i < ac && atom_gettype(av + i) == A_SYM)
        label = atom_getsym(av + i++);
    if (name != none_sym()) {
        short path = 0;
        char file[MAX_PATH_CHARS];
        // An empty file part means the whole name resolved to a folder; a path that ends in a file
        // is reported as an error.
        if (path_frompathname(name->s_name, &path, file) == 0 && !file[0])
            path_build(&g_search, path, recursive ? 1 : 0);
        else
            error("setsearchpath: %s: no such folder", name->s_name);
    }
    path_setprefstring(1, slot, name, recursive ? 1 : 0, label);
}

void path_sethelppath(object *app, symbol *s, long ac, atom *av)
{
    (void)app;
    (void)s;
    if (!main_thread())
        return;
    symbol *name = ac >= 1 && atom_gettype(av) == A_SYM ? atom_getsym(av) : none_sym();
    if (name != none_sym()) {
        short path = 0;
        char file[MAX_PATH_CHARS];
        if (path_frompathname(name->s_name, &path, file) == 0 && !file[0])
            path_build(&g_help, path, 1);
        else
            error("sethelppath: %s: no such folder", name->s_name);
    }
    // The help name has no table of slots, so the slot, flags and label given here are ignored by
    // kind 3.
    path_setprefstring(3, 0, name, 0, none_sym());
}

void path_sendapppath(object *app, object *dest)
{
    (void)app;
    char full[MAX_PATH_CHARS];
    if (!dest || !full_name(path_getapppath(), full))
        return;
    path_finalseparator(full, PATH_STYLE_PLIX);
    // The path itself is the message name, sent without arguments, so dest must accept arbitrary
    // selectors to receive it.
    object_method_typed(dest, gensym(full), 0, nullptr, nullptr);
}

long path_listcount(t_pathlink **list)
{
    long n = 0;
    search_listread hold;
    if (list)
        for (t_pathlink *l = *list; l; l = l->l_next)
            n++;
    return n;
}

// Steps through a list with the last path as cursor: 0 starts, and -1 ends it with the cursor
// unchanged. For a list of -2 and -5 the calls give -2, -5, then -1. The lock isn't held between
// calls, so if the cursor's folder is removed meanwhile the next call ends the loop.
short path_getnext(t_pathlink **list, short *path)
{
    if (!list || !path)
        return -1;
    search_listread hold;
    if (*path == 0) {
        if (!*list)
            return -1;
        *path = (*list)->l_path;
        return 0;
    }
    t_pathlink *n = find_node(*list, *path);
    if (!n || !n->l_next)
        return -1;
    *path = n->l_next->l_path;
    return 0;
}

void path_printlist(t_pathlink **list)
{
    if (!list)
        return;
    char full[MAX_PATH_CHARS];
    search_listread hold;
    for (t_pathlink *n = *list; n; n = n->l_next)
        if (full_name(n->l_path, full))
            post(" %s", full);
}

// Gives one full path per line as a zero-terminated text in a new handle, which the caller has to
// free. An empty or null list yields an empty text, not a null handle; null means the allocation
// failed.
t_handle path_tobuffer(t_pathlink **list)
{
    std::string text;
    char full[MAX_PATH_CHARS];
    search_listread hold;
    if (list)
        for (t_pathlink *n = *list; n; n = n->l_next)
            if (full_name(n->l_path, full)) {
                text += full;
                text += '\n';
            }
    t_handle h = sysmem_newhandle(t_ptr_size(text.size() + 1));
    if (!h)
        return nullptr;
    std::memcpy(*h, text.c_str(), text.size() + 1);
    return h;
}

void path_printnamed(const char *name)
{
    short path = 0;
    char full[MAX_PATH_CHARS];
    if (name && !path_sysnameinpath(name, &path) && full_name(path, full))
        post(" %s", full);
    else
        post(" <no named path>");
}

} // extern "C"

extern "C" void search_publishhooks(void)
{
    // What s_thing holds is the address of the list's head, not an object, so no message may be
    // sent to it. Being the address of the variable, it stays valid when the list is emptied or
    // rebuilt.
    psym___pathlist_search__->s_thing = reinterpret_cast<object *>(&g_search);
    psym___pathlist_startup__->s_thing = reinterpret_cast<object *>(&g_startup);
    psym___pathlist_help__->s_thing = reinterpret_cast<object *>(&g_help);
    psym___pathlist_default__->s_thing = reinterpret_cast<object *>(&g_default);
    psym___locatefile_extended_flags__->s_thing = reinterpret_cast<object *>(&locatefile_extended_flags);
    psym___path_getsearchpath_forcontext__->s_thing =
        reinterpret_cast<object *>(&path_getsearchpath_forcontext);
}
