/*
** The mirror of search-path changes to a peer process: "remoteplixpathsync" announces the folders added to
** or removed from the search list here, and applies the additions and removals the peer sends. Invariants:
** the active mirror is the newest living instance or null; the busy flag is set exactly while a change from
** the peer is applied, so it is never announced back; changes are taken only from an authenticated peer.
*/
#include "files/files.h"
#include "files/paths/seams.h"
#include "files/search/search.h"

#include "kernel/attributes/attr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

typedef struct _remoteplixpathsync {
    object ob;
    void *obex;
    symbol *localobjid;   // "localobjid": unique, its value slot points here
    symbol *remoteobjid;  // "remoteobjid": the peer's counterpart, or null
    void *remote;         // the peer's counterpart, looked up on first use
    long busy;            // set while a change from the peer is applied
} t_remoteplixpathsync;

plixclass *s_remotesync_class = nullptr;
t_remoteplixpathsync *s_active = nullptr;
symbol *s_addpath, *s_removepath;

// Messages from the peer that change or read the search list are served only when the remote-object server
// has authenticated the peer; with no server nobody is.
bool peer_accepted(symbol *s)
{
    if (g_files_remoteseams.peer_authenticated() == 1)
        return true;
    error("remoteplixpathsync: %s refused: peer not authenticated", s->s_name);
    return false;
}

t_atom_long addpath(t_remoteplixpathsync *x, atom *name, atom *recursive)
{
    symbol *s = atom_getsym(name);
    short rec = recursive && atom_getlong(recursive) ? 1 : 0;
    x->busy = 1;
    short err = path_addnamed(1, s->s_name, rec);
    x->busy = 0;
    return err;
}

void remoteplixpathsync_notifypathadded(t_remoteplixpathsync *x, t_ptr_int path, t_ptr_int recursive)
{
    remoteplixpathsync_handlenotify(&x->ob, static_cast<short>(path), s_addpath, recursive ? 1 : 0);
}

void remoteplixpathsync_notifypathwillberemoved(t_remoteplixpathsync *x, t_ptr_int path)
{
    remoteplixpathsync_handlenotify(&x->ob, static_cast<short>(path), s_removepath, 0);
}

t_plixerr remoteplixpathsync_addpath(t_remoteplixpathsync *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (!peer_accepted(s)) {
        atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    if (ac < 1 || !av) {
        atom_setlong(rv, -1);
        return PLIX_ERR_NONE;
    }
    atom_setlong(rv, addpath(x, av, ac > 1 ? av + 1 : nullptr));
    return PLIX_ERR_NONE;
}

t_plixerr remoteplixpathsync_removepath(t_remoteplixpathsync *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (!peer_accepted(s)) {
        atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    if (ac < 1 || !av) {
        atom_setlong(rv, -1);
        return PLIX_ERR_NONE;
    }
    x->busy = 1;
    path_removenamed(atom_getsym(av)->s_name);
    x->busy = 0;
    atom_setlong(rv, 0);
    return PLIX_ERR_NONE;
}

t_plixerr remoteplixpathsync_addpaths(t_remoteplixpathsync *x, symbol *s, long ac, atom *av, atom *rv)
{
    if (!peer_accepted(s)) {
        atom_setlong(rv, -1);
        return PLIX_ERR_GENERIC;
    }
    t_atom_long first = 0;
    for (long i = 0; av && i + 1 < ac; i += 2) { // a last atom without its flag is ignored
        t_atom_long err = addpath(x, av + i, av + i + 1);
        if (err && !first)
            first = err;
    }
    atom_setlong(rv, first);
    return PLIX_ERR_NONE;
}

t_plixerr remoteplixpathsync_getallpaths(t_remoteplixpathsync *, symbol *s, long, atom *, atom *rv)
{
    // The folder names of this machine are told only to a peer the server has authenticated.
    if (!peer_accepted(s))
        return PLIX_ERR_NONE;
    t_pathlink **list = path_searchlist();
    std::vector<atom> pairs;
    for (t_pathlink *n = list ? *list : nullptr; n; n = n->l_next) {
        if (n->l_path != n->l_toppath)
            continue; // found by walking a folder, not added directly
        char name[MAX_PATH_CHARS];
        if (path_topotentialname(n->l_path, "", name, 0))
            continue;
        atom a[2];
        atom_setsym(&a[0], gensym(name));
        atom_setlong(&a[1], n->l_recursive ? 1 : 0);
        pairs.push_back(a[0]);
        pairs.push_back(a[1]);
    }
    if (pairs.empty())
        return PLIX_ERR_NONE;
    t_atomarray *arr = atomarray_new(static_cast<long>(pairs.size()), pairs.data());
    if (!arr)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setobj(rv, arr);
    return PLIX_ERR_NONE;
}

// The ids as attributes: a missing remote id reads as the empty symbol.
t_plixerr getid(void *owner, t_attr *attr, long *ac, atom **av, symbol *t_remoteplixpathsync::*field)
{
    (void)attr;
    char alloc = 0;
    if (!ac || !av || atom_alloc(ac, av, &alloc))
        return PLIX_ERR_OUT_OF_MEM;
    symbol *s = static_cast<t_remoteplixpathsync *>(owner)->*field;
    atom_setsym(*av, s ? s : csym_emptyname);
    return PLIX_ERR_NONE;
}

t_plixerr localobjid_get(void *owner, t_attr *attr, long *ac, atom **av)
{
    return getid(owner, attr, ac, av, &t_remoteplixpathsync::localobjid);
}

t_plixerr remoteobjid_get(void *owner, t_attr *attr, long *ac, atom **av)
{
    return getid(owner, attr, ac, av, &t_remoteplixpathsync::remoteobjid);
}

t_plixerr localobjid_set(void *, t_attr *, long, atom *)
{
    return PLIX_ERR_NONE; // the peer addresses the instance by it: it never changes
}

// A new remote id names another counterpart: the handle of the old one is forgotten.
t_plixerr remoteobjid_set(void *owner, t_attr *, long ac, atom *av)
{
    t_remoteplixpathsync *x = static_cast<t_remoteplixpathsync *>(owner);
    symbol *s = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    x->remoteobjid = s && s->s_name[0] ? s : nullptr;
    x->remote = nullptr;
    return PLIX_ERR_NONE;
}

void *remoteplixpathsync_new(symbol *, long ac, atom *av)
{
    t_remoteplixpathsync *x = static_cast<t_remoteplixpathsync *>(object_alloc(s_remotesync_class));
    if (!x)
        return nullptr;
    x->localobjid = symbol_unique();
    x->localobjid->s_thing = &x->ob;
    x->remoteobjid = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : nullptr;
    x->remote = nullptr;
    x->busy = 0;
    s_active = x;
    return x;
}

void remoteplixpathsync_free(t_remoteplixpathsync *x)
{
    if (x->localobjid && x->localobjid->s_thing == &x->ob)
        x->localobjid->s_thing = nullptr;
    if (s_active == x)
        s_active = nullptr;
}

void remotesync_add_attr(plixclass *c, const char *name, long flags, method get, method set, long offset)
{
    object *a = attr_offset_new(name, csym_symbol, flags, get, set, offset);
    assert(a);
    if (a && class_addattr(c, a))
        freeobject(a);
}

} // namespace

extern "C" {

void remoteplixpathsync_initclass(void)
{
    if (s_remotesync_class)
        return;
    s_addpath = psym_addpath;
    s_removepath = psym_removepath;
    plixclass *c = class_new("remoteplixpathsync", PLIX_METHOD(remoteplixpathsync_new),
                             PLIX_METHOD(remoteplixpathsync_free), sizeof(t_remoteplixpathsync), nullptr, A_GIMME, 0);
    assert(c);
    if (!c)
        return;
    class_obexoffset_set(c, offsetof(t_remoteplixpathsync, obex));
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_notifypathadded), "notifypathadded", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_notifypathwillberemoved), "notifypathwillberemoved", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_addpath), "addpath", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_removepath), "removepath", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_getallpaths), "getallpaths", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(remoteplixpathsync_addpaths), "addpaths", A_GIMMEBACK, 0);
    remotesync_add_attr(c, "localobjid", static_cast<long>(ATTRFLAG_NOUSERSET), PLIX_METHOD(localobjid_get),
             PLIX_METHOD(localobjid_set), offsetof(t_remoteplixpathsync, localobjid));
    remotesync_add_attr(c, "remoteobjid", 0, PLIX_METHOD(remoteobjid_get), PLIX_METHOD(remoteobjid_set),
             offsetof(t_remoteplixpathsync, remoteobjid));
    class_register(csym_nobox, c);
    s_remotesync_class = c;
}

object *remoteplixpathsync_active(void)
{
    return s_active ? &s_active->ob : nullptr;
}

void remoteplixpathsync_handlenotify(object *xo, short path, symbol *selector, long value)
{
    t_remoteplixpathsync *x = reinterpret_cast<t_remoteplixpathsync *>(xo);
    if (!x || x->busy || !selector)
        return;
    assert(object_class(xo) == s_remotesync_class);
    const files_remoteseams &r = g_files_remoteseams;
    if (!x->remote) {
        if (!x->remoteobjid)
            return;
        const char *url = r.getremoteurl();
        if (!url)
            return; // no server
        x->remote = r.object_get(url, x->remoteobjid);
        if (!x->remote)
            return;
    }
    char name[MAX_PATH_CHARS];
    if (path_topotentialname(path, "", name, 0))
        return;
    atom av[2];
    atom_setsym(&av[0], gensym(name));
    atom_setlong(&av[1], value);
    r.method_typed(x->remote, selector, 2, av);
}

} // extern "C"
