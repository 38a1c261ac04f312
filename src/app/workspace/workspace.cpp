/*
** The workspace store. Keys are "plixworkspacedata-" followed by the whole name (never cut, so two long
** names cannot share a key). The store owns what it holds: the data dictionary with every stored
** dictionary, the snapshot, the queue element and the client list (which refers to its patchers without
** owning them). The application object holds the global instance by reference only; freeing the instance
** takes that reference back.
**
** The clients' entries are kept on disk in the support folder ($XDG_DATA_HOME/Norvane/Plix/workspace.json,
** {"clients": [entry, ...]}), rewritten whole (a temporary file renamed over it) whenever a client comes,
** goes or tells of a change, so that after an unclean end the next start finds what was open. A clean
** shut-down removes the file: finding one at start means the process before ended without it.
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
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objects/dispatch.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/containers/atomarray.h"
#include "platform/platform_files.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cstring>
#include <string>


namespace {

plixclass *s_workspace_class = nullptr;
t_plixworkspace *s_global = nullptr;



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

bool s_writing_enabled = false;   /* the application turns the file on; tests of the store leave it off */

std::string workspace_file()
{
    std::string data = platform_files_datahome();
    return data.empty() ? std::string() : data + "/Norvane/Plix/workspace.json";
}

/* The clients' entries, asked afresh, written over the file; nothing happens while writing is off. */
void workspace_writeclients(t_plixworkspace *x)
{
    if (!s_writing_enabled || !x->w_clients)
        return;
    std::string file = workspace_file();
    if (file.empty())
        return;
    t_dictionary *top = dictionary_new();
    t_atomarray *clients = atomarray_new(0, nullptr);
    if (!top || !clients) {
        if (top)
            object_free(top);
        if (clients)
            object_free(clients);
        return;
    }
    atomarray_flags(clients, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_llelem *e = x->w_clients->l_head; e; e = e->next) {
        t_dictionary *d = dictionary_new();
        if (!d)
            continue;
        object_method((object *)e->thing, gensym("getplixworkspacedata"), d);
        if (dictionary_getentrycount(d) == 0) {
            object_free(d);
            continue;
        }
        atom a;
        atom_setobj(&a, (object *)d);
        atomarray_appendatom(clients, &a);
    }
    dictionary_appendatomarray(top, gensym("clients"), (object *)clients);
    t_handle h = nullptr;
    bool ok = jsonblob_write((object *)top, &h) == 0 && h && *h;
    object_free(top);
    if (!ok) {
        if (h)
            sysmem_freehandle(h);
        return;
    }
    const std::string folder = file.substr(0, file.rfind('/'));
    platform_files_makefolder(folder.substr(0, folder.rfind('/')).c_str(), 0700);
    platform_files_makefolder(folder.c_str(), 0700);
    const std::string temp = file + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const char *p = *h;
        size_t n = std::strlen(p);
        bool wrote = true;
        while (n > 0) {
            ssize_t w = ::write(fd, p, n);
            if (w <= 0) {
                wrote = false;
                break;
            }
            p += w;
            n -= (size_t)w;
        }
        wrote = wrote && ::fsync(fd) == 0;
        ::close(fd);
        if (!wrote || std::rename(temp.c_str(), file.c_str()) != 0)
            ::unlink(temp.c_str());
    }
    sysmem_freehandle(h);
}

void workspace_flush(t_plixworkspace *x)
{
    workspace_writeclients(x);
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
    x->w_qelem = qelem_new(x, PLIX_METHOD(workspace_flush));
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
    // A clean end: nothing is left to recover at the next start, and patchers freed after this write none.
    if (s_writing_enabled) {
        s_writing_enabled = false;
        std::string file = workspace_file();
        if (!file.empty())
            std::remove(file.c_str());
    }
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

t_plixerr plixworkspace_addclient(t_plixworkspace *x, object *client)
{
    if (!valid(x) || !client || !x->w_clients)
        return PLIX_ERR_GENERIC;
    if (linklist_objptr2index(x->w_clients, client) < 0)
        linklist_append(x->w_clients, client);
    workspace_writeclients(x);
    return PLIX_ERR_NONE;
}

void plixworkspace_removeclient(t_plixworkspace *x, object *client)
{
    if (!valid(x) || !client || !x->w_clients)
        return;
    long i = linklist_objptr2index(x->w_clients, client);
    if (i < 0)
        return;
    linklist_chuckindex(x->w_clients, i);
    workspace_touch(x);
}

void plixworkspace_removeclient_sync(t_plixworkspace *x, object *client)
{
    if (!valid(x) || !client || !x->w_clients)
        return;
    long i = linklist_objptr2index(x->w_clients, client);
    if (i < 0)
        return;
    linklist_chuckindex(x->w_clients, i);
    workspace_writeclients(x);
}

void plixworkspace_notifychange(t_plixworkspace *x, object *client)
{
    if (valid(x) && plixworkspace_hasclient(x, client))
        workspace_writeclients(x);
}

void plixworkspace_setfileenabled(long on)
{
    s_writing_enabled = on != 0;
}

t_dictionary *plixworkspace_takefromdisk(void)
{
    std::string file = workspace_file();
    if (file.empty())
        return nullptr;
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f)
        return nullptr;
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    std::remove(file.c_str());
    return dictionary_fromjson(text.c_str());
}

void plixworkspace_set_restoreflag(t_plixworkspace *x, long flag)
{
    if (valid(x))
        x->w_restore = flag ? 1 : 0;
}

} // extern "C"
