/*
** Path slots (see pathslot.h): the owner's messages, or the user slots of the search-path preferences kept in
** step with the search list. Invariants as in pathslot.h: a path is checked before anything is stored or
** removed, so a refused edit leaves both the slot and the search list as they were.
*/
#include "files/search/pathslot.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// gensym returns the same symbol for the same text, which is why the results can be compared by
// pointer.
symbol *none() { return gensym("<none>"); }

// The owner's answer to a slot message; false when it has no such message.
bool ask(object *owner, const char *message, long slot, void *out)
{
    symbol *s = gensym(message);
    if (!zgetfn(owner, s))
        return false;
    // out is passed on untouched. Getters give the address of a result here, while setters pass
    // the symbol or the flags value itself in the same place.
    object_method(owner, s, reinterpret_cast<void *>(slot), out);
    return true;
}

bool is_none(symbol *s) { return !s || s == none() || !*s->s_name; }

symbol *slot_path(long slot)
{
    symbol *p = none();
    path_getprefstring(1, slot, &p);
    return p ? p : none();
}

long slot_flags(long slot)
{
    long f = 0;
    path_getprefflags(0, slot, &f);
    return f;
}

symbol *slot_label(long slot)
{
    symbol *l = none();
    path_getpreflabel(0, slot, &l);
    return l ? l : none();
}

} // namespace

PLIX_EXTERN_C_BEGIN

long pathslot_acceptablepath(const char *path)
{
    if (!path || path[0] != '/')
        return 0;
    // ".." would let a typed path stand for a folder other than the one it names.
    for (const char *p = path; *p;) {
        const char *end = std::strchr(p, '/');
        size_t len = end ? size_t(end - p) : std::strlen(p);
        // Compares whole components: "/a/../b" is refused at its third part, while "/a/..b" passes
        // because that part is three characters long.
        if (len == 2 && p[0] == '.' && p[1] == '.')
            return 0;
        if (!end)
            break;
        p = end + 1;
    }
    short id = 0;
    char file[MAX_PATH_CHARS] = "";
    // The path has to resolve to an existing folder: no file part left over and an id other than
    // 0.
    return path_frompathname(path, &id, file) == 0 && !file[0] && id != 0;
}

long pathslot_getname(object *owner, long slot, symbol **name)
{
    if (!name)
        return -1;
    if (owner) {
        *name = nullptr;
        // The result was cleared beforehand, so an owner that lacks the message or leaves it
        // unanswered gives the empty symbol instead of an undefined pointer.
        ask(owner, "pathslot_getname", slot, name);
        if (!*name)
            *name = gensym("");
        return 0;
    }
    *name = slot_label(slot);
    return 0;
}

long pathslot_setname(object *owner, long slot, symbol *name)
{
    if (!name)
        return -1;
    if (owner) {
        ask(owner, "pathslot_setname", slot, name);
        return 0;
    }
    // A slot is stored as a whole, so its path and flags are read back and written again with the
    // new label. The search list isn't affected.
    return path_setprefstring(1, slot, slot_path(slot), slot_flags(slot), name);
}

long pathslot_getpath(object *owner, long slot, symbol **path)
{
    if (!path)
        return -1;
    if (owner) {
        *path = nullptr;
        ask(owner, "pathslot_getpath", slot, path);
        if (!*path)
            *path = gensym("");
        return 0;
    }
    *path = slot_path(slot);
    return 0;
}

long pathslot_setpath(object *owner, long slot, symbol *path)
{
    if (!path)
        return -1;
    if (owner) {
        ask(owner, "pathslot_setpath", slot, path);
        return 0;
    }
    assert(systhread_ismainthread());
    if (is_none(path))
        path = none();
    else if (!pathslot_acceptablepath(path->s_name)) {
        error("filepreferences: %s: refused, not an absolute path of an existing folder", path->s_name);
        return -1;
    }
    // Old path and flags are read before the store overwrites the slot; the old path is needed
    // afterwards to take its folder out of the search list.
    symbol *old = slot_path(slot);
    const long flags = slot_flags(slot);
    if (path_setprefstring(1, slot, path, flags, slot_label(slot)) != 0)
        return -1;
    symbol *left = old;
    if (old != path && !is_none(old)) {
        path_removenamed(old->s_name);
        left = none();
    }
    if (path != left && !is_none(path))
        path_addnamed(1, path->s_name, flags ? 1 : 0);
    return 0;
}

long pathslot_getflags(object *owner, long slot, long *flags)
{
    if (!flags)
        return -1;
    if (owner) {
        // An owner that answers nothing: sub-folders included, nothing embedded.
        *flags = PATHSLOT_RECURSIVE;
        ask(owner, "pathslot_getflags", slot, flags);
        return 0;
    }
    *flags = slot_flags(slot);
    return 0;
}

long pathslot_setflags(object *owner, long slot, long flags)
{
    if (owner) {
        ask(owner, "pathslot_setflags", slot, reinterpret_cast<void *>(flags));
        return 0;
    }
    const long old = slot_flags(slot);
    symbol *path = slot_path(slot);
    if (path_setprefstring(1, slot, path, flags, slot_label(slot)) != 0)
        return -1;
    // Whether sub-folders are listed was settled when the folder was added, so a change of flags
    // removes the tree and builds it again. Any non-zero value includes sub-folders.
    if (old != flags && !is_none(path)) {
        path_removenamed(path->s_name);
        path_addnamed(1, path->s_name, flags ? 1 : 0);
    }
    return 0;
}

long pathslot_isreadonly(object *owner, long slot)
{
    if (owner) {
        symbol *s = gensym("pathslot_isreadonly");
        // An owner without this message is taken as editable.
        return zgetfn(owner, s) ? (long)(t_ptr_int)object_method(owner, s, reinterpret_cast<void *>(slot)) : 0;
    }
    return slot < PATHSLOT_FIRSTUSERSLOT;
}

long pathslot_getprefsize(object *owner)
{
    if (owner) {
        symbol *s = gensym("pathslot_getprefsize");
        return zgetfn(owner, s) ? (long)(t_ptr_int)object_method(owner, s) : 0;
    }
    return path_getprefsize(1);
}

long pathslot_addslot(object *owner, long slot, symbol *path, long flags, symbol *name, long b)
{
    if (owner) {
        symbol *s = gensym("pathslot_addslot");
        if (zgetfn(owner, s))
            object_method(owner, s, reinterpret_cast<void *>(slot), path, reinterpret_cast<void *>(flags), name,
                          reinterpret_cast<void *>(b ? 1L : 0L));
        return 0;
    }
    // Slots below the first user slot are read-only without an owner, as pathslot_isreadonly
    // reports, so they are refused before anything is stored.
    if (slot < PATHSLOT_FIRSTUSERSLOT)
        return -1;
    if (is_none(path))
        path = none();
    else if (!pathslot_acceptablepath(path->s_name)) {
        error("filepreferences: %s: refused, not an absolute path of an existing folder", path->s_name);
        return -1;
    }
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "userpath_%ld", slot);
    // A missing or empty name is replaced by one made from the number, such as userpath_4 for slot
    // 4. The search list is extended only after the slot has been stored.
    if (path_setprefstring(1, slot, path, flags, name && *name->s_name ? name : gensym(fallback)) != 0)
        return -1;
    if (!is_none(path))
        path_addnamed(1, path->s_name, flags ? 1 : 0);
    return 0;
}

long pathslot_removeslot(object *owner, long slot)
{
    if (owner) {
        symbol *s = gensym("pathslot_removeslot");
        if (zgetfn(owner, s))
            object_method(owner, s, reinterpret_cast<void *>(slot));
    }
    return 0;
}

t_handle pathslot_listpaths(object *owner)
{
    if (owner) {
        symbol *s = gensym("pathslot_listpaths");
        return zgetfn(owner, s) ? static_cast<t_handle>(object_method(owner, s)) : nullptr;
    }
    // Without an owner the text covers the whole search list, sub-folders included, and not just
    // the folders named in slots.
    return path_tobuffer(path_searchlist());
}

PLIX_EXTERN_C_END
