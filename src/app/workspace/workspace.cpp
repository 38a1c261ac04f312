/*
** The workspace store. Keys are "plixworkspacedata-" followed by the whole name (never cut, so two long
** names cannot share a key). The store owns what it holds: the data dictionary with every stored
** dictionary, the snapshot, the queue element and the two (always empty) lists. The application object
** holds the global instance by reference only; freeing the instance takes that reference back.
*/
#include "app/workspace/workspace.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <string>


namespace {

plixclass *s_workspace_class = nullptr;
t_plixworkspace *s_global = nullptr;

void *workspace_nothing(void *)
{
    return nullptr;
}

symbol *datakey(symbol *name)
{
    std::string key = "plixworkspacedata-";
    key += name->s_name;
    return gensym(key.c_str());
}

void workspace_touch(t_plixworkspace *x)
{
    if (x->w_qelem)
        qelem_set(x->w_qelem);
}

void workspace_dropsnapshot(t_plixworkspace *x)
{
    if (x->w_snapshot) {
        object_free(x->w_snapshot);
        x->w_snapshot = nullptr;
    }
}

bool valid(const t_plixworkspace *x)
{
    assert(!x || x->w_ob.o_magic == OB_MAGIC);
    return x && x->w_data;
}

void *workspace_new(void)
{
    auto *x = static_cast<t_plixworkspace *>(object_alloc(s_workspace_class));
    if (!x)
        return nullptr;
    x->w_data = dictionary_new();
    x->w_clients = linklist_new();
    x->w_others = linklist_new();
    if (x->w_clients)
        linklist_flags(x->w_clients, 1);
    if (x->w_others)
        linklist_flags(x->w_others, 1);
    x->w_qelem = qelem_new(x, PLIX_METHOD(workspace_nothing));
    if (!x->w_data) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void workspace_free(t_plixworkspace *x)
{
    if (x->w_data)
        object_free(x->w_data);
    x->w_data = nullptr;
    workspace_dropsnapshot(x);
    if (x->w_qelem)
        qelem_free(x->w_qelem);
    x->w_qelem = nullptr;
    if (x->w_clients)
        linklist_chuck(x->w_clients);
    if (x->w_others)
        linklist_chuck(x->w_others);
    x->w_clients = x->w_others = nullptr;
    if (s_global == x) {
        s_global = nullptr;
        // The application object keeps only a reference: take it back so it never points at freed memory.
        object *app = csym_plix->s_thing;
        object *held = nullptr;
        if (app && object_obex_lookup(app, csym_workspace, &held) == 0 && held == (object *)x)
            object_obex_chuck(app, csym_workspace);
    }
}

} // namespace

extern "C" {

long plixworkspace_initclass(void)
{
    if (s_workspace_class)
        return 0;
    plixclass *c = class_new("plixworkspace", PLIX_METHOD(workspace_new), PLIX_METHOD(workspace_free),
                             (long)sizeof(t_plixworkspace), nullptr, A_CANT, 0);
    class_register(csym_nobox, c);
    s_workspace_class = c;
    g_plixworkspace_appseams.quittask_install(PLIX_METHOD(plixworkspace_shutdown), nullptr);
    return 0;
}

t_plixworkspace *plixworkspace_getglobal(void)
{
    plixworkspace_initclass();
    if (!s_global) {
        s_global = static_cast<t_plixworkspace *>(workspace_new());
        object *app = csym_plix->s_thing;
        if (s_global && app)
            object_obex_storeflags(app, csym_workspace, (object *)s_global, 1);
    }
    return s_global;
}

void plixworkspace_shutdown(void)
{
    if (s_global)
        object_free(s_global); // the free function forgets it
    assert(!s_global);
}

t_plixerr plixworkspace_adddata(t_plixworkspace *x, symbol *name, t_dictionary *d)
{
    if (!valid(x) || !name || !d)
        return PLIX_ERR_GENERIC;
    symbol *key = datakey(name);
    object *held = nullptr;
    // Replacing a value frees the old one: storing the same dictionary again would free what we keep.
    if (dictionary_getdictionary(x->w_data, key, &held) == 0 && held == (object *)d)
        return PLIX_ERR_NONE;
    t_plixerr r = dictionary_appenddictionary(x->w_data, key, (object *)d);
    workspace_touch(x);
    return r;
}

t_plixerr plixworkspace_getdata(t_plixworkspace *x, symbol *name, t_dictionary **d)
{
    if (!d)
        return PLIX_ERR_GENERIC;
    *d = nullptr;
    if (!valid(x) || !name)
        return PLIX_ERR_GENERIC;
    object *held = nullptr;
    t_plixerr r = dictionary_getdictionary(x->w_data, datakey(name), &held);
    *d = r == 0 ? (t_dictionary *)held : nullptr;
    return r;
}

t_plixerr plixworkspace_removedata(t_plixworkspace *x, symbol *name)
{
    if (!valid(x) || !name)
        return PLIX_ERR_GENERIC;
    t_plixerr r = dictionary_deleteentry(x->w_data, datakey(name));
    workspace_touch(x);
    return r;
}

void plixworkspace_set_inside_restore(t_plixworkspace *x, long flag)
{
    if (!valid(x))
        return;
    // An unmatched end of a restore must not hide the next restore: the count never goes below zero.
    if (flag)
        x->w_restorecount++;
    else if (x->w_restorecount > 0)
        x->w_restorecount--;
}

long plixworkspace_inside_restore(t_plixworkspace *x, char *flag)
{
    if (!valid(x))
        return 0;
    if (flag)
        *flag = x->w_restore;
    return x->w_restorecount > 0;
}

void plixworkspace_notifymightquit(t_plixworkspace *x)
{
    if (!valid(x))
        return;
    x->w_mightquit = 1;
    workspace_dropsnapshot(x);
    x->w_snapshot = dictionary_clone(x->w_data);
}

void plixworkspace_notifywillquit(t_plixworkspace *x)
{
    if (!valid(x))
        return;
    x->w_mightquit = 0;
    if (x->w_snapshot) {
        plixworkspace_writetodisk(x);
        workspace_dropsnapshot(x);
    }
}

void plixworkspace_notifyquitcancelled(t_plixworkspace *x)
{
    if (!valid(x))
        return;
    x->w_mightquit = 0;
    workspace_dropsnapshot(x);
}

t_plixerr plixworkspace_writetodisk(t_plixworkspace *)
{
    return PLIX_ERR_GENERIC;
}

long plixworkspace_hasclient(t_plixworkspace *x, object *client)
{
    if (!valid(x) || !client || !x->w_clients)
        return 0;
    return linklist_objptr2index(x->w_clients, client) >= 0;
}

t_plixerr plixworkspace_addclient(t_plixworkspace *, object *)
{
    return PLIX_ERR_NONE;
}

void plixworkspace_removeclient(t_plixworkspace *, object *) {}

void plixworkspace_removeclient_sync(t_plixworkspace *, object *) {}

void plixworkspace_notifychange(t_plixworkspace *, object *) {}

} // extern "C"
