/*
** A patcher's workspace data: what a top-level patcher leaves in the workspace store so that it can be
** reopened after a crash (its file, its windows' places, its editing controller's undo log and saved serial
** number, the same for each subpatcher under its box path), how a patcher is brought back from it, and how the
** old undo logs an entry names are deleted. An untitled patcher made from a template comes back from its
** template with its edits replayed; a device patcher from its device file; a patcher of a project from that
** project, loaded again from the project file the entry names (one that is gone or damaged is not made
** afresh: the patcher then comes back on its own). A patcher that ran inside a host sequencer's device needs
** that host, which this application does not have: its entry is refused by name.
**
** Invariants: the current restore dictionary is set only while a restore runs (and not owned); a log named
** by an entry is deleted only when it is a plain file name inside the editor-logs folder, never a path that
** leads out of it; a restored untitled name's number is taken from the window counter. Main thread only.
*/
#include "patcher/patcher_document.h"
#include "kernel/objects/obex.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"
#include "patcher/prototypes/templates.h"

#include "app/workspace/workspace.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

t_dictionary *s_restoring = nullptr;   /* the current restore dictionary, while a restore runs */

bool quitting()
{
    object *app = csym_plix->s_thing;
    return app && object_attr_getlong(app, gensym("quitting")) != 0;
}

/* A name a log file can have: no folder part, nothing that climbs out of the editor-logs folder. */
bool plain_name(const char *name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

/* Whether the view sits in a window of its own: only those are written (not one shown inside a box, not one
   without a window). Asking must make nothing: this runs whenever a view is shown or hidden. */
bool in_window(object *view)
{
    symbol *sel = psym_getframecomponent_nosearch;
    if (!zgetfn(view, sel))
        return false;
    object *frame = nullptr;
    object_method(view, sel, &frame);
    return frame != nullptr;
}

/* A text entry read as a symbol or a string (a device patcher's "filepath" is written as a string); null
   when absent or empty. */
const char *entry_text(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    const char *text = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s)
        text = s->s_name;
    else if (dictionary_getstring(d, gensym(key), &text) != 0)
        text = nullptr;
    return text && text[0] ? text : nullptr;
}

/* The full path of a device patcher's file in its plug-in folder; empty when the patcher is not one or the
   path cannot be formed. */
std::string device_path(t_jpatcher *x)
{
    object *vol = nullptr;
    if (object_obex_lookup(x, psym_pound_pluginvol, &vol) != 0)
        return std::string();
    const short folder = (short)(t_ptr_int)vol;
    symbol *name = nullptr;
    object *held = nullptr;
    if (object_obex_lookup(x, psym_pound_pluginfilename, &held) == 0 && held)
        name = (symbol *)held;
    if (!name || !name->s_name[0])
        name = jpatcher_get_filename(x);
    char full[MAX_PATH_CHARS] = "";
    if (!folder || !name || !name->s_name[0] || path_toabsolutesystempath(folder, name->s_name, full) != 0)
        return std::string();
    return full;
}

/* The number of an untitled name ("Untitled3": 3), 0 for any other name. */
long untitled_number(const char *name)
{
    const char *prefix = psym_Untitled->s_name;
    const size_t n = std::strlen(prefix);
    if (std::strncmp(name, prefix, n) != 0 || !name[n])
        return 0;
    long v = 0;
    for (const char *p = name + n; *p; p++) {
        if (*p < '0' || *p > '9' || v > 100000000)
            return 0;
        v = v * 10 + (*p - '0');
    }
    return v;
}

/* The untitled patcher an entry's template makes; null when the entry names none, the file is gone or the
   template makes no patcher. */
t_jpatcher *from_template(t_dictionary *d)
{
    const char *tmpl = entry_text(d, "template_file_pathname");
    if (!tmpl)
        return nullptr;
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(tmpl, &folder, name) != 0 || !name[0] || !path_exists(folder, name)) {
        post("crash recovery: template no longer exists at path [%s]", tmpl);
        return nullptr;
    }
    return templates_openfile(name, folder);
}

void write_views(t_jpatcher *x, t_dictionary *d)
{
    if (!x->p_views || linklist_getsize(x->p_views) == 0)
        return;
    t_atomarray *views = atomarray_new(0, nullptr);
    if (!views)
        return;
    atomarray_flags(views, ATOMARRAY_FLAG_FREECHILDREN);
    for (t_llelem *e = x->p_views->l_head; e; e = e->next) {
        auto *view = static_cast<object *>(e->thing);
        if (!view || !in_window(view))
            continue;
        t_dictionary *vd = dictionary_new();
        if (!vd)
            continue;
        dictionary_appendlong(vd, gensym("visible"), object_attr_getlong(view, gensym("visible")));
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(view, gensym("rect"), 4, r);
        atom ra[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(ra + i, r[i]);
        dictionary_appendatoms(vd, gensym("rect"), 4, ra);
        dictionary_appendlong(vd, gensym("presentation"), object_attr_getlong(view, gensym("presentation")));
        dictionary_appendlong(vd, gensym("locked"), object_attr_getlong(view, gensym("locked")));
        symbol *title = object_attr_getsym(view, gensym("title"));
        dictionary_appendsym(vd, gensym("title"), title ? title : gensym(""));
        atom a;
        atom_setobj(&a, (object *)vd);
        atomarray_appendatom(views, &a);
    }
    dictionary_appendatomarray(d, gensym("views"), (object *)views);
}

void write_entries(t_jpatcher *x, t_dictionary *d)
{
    auto *c = reinterpret_cast<t_jpatchercontroller *>(x->p_controller);
    if (!quitting()) {
        if (c && c->c_logpath && c->c_logname[0])
            dictionary_appendstring(d, gensym("logfilename"), c->c_logname);
        dictionary_appendlong(d, gensym("savedserialnumber"), x->p_savedserial);
    }
    if (x->p_editedabstraction)
        dictionary_appendlong(d, gensym("allowmod"), 1);
    if (jpatcher_isintarvix(x))
        dictionary_appendlong(d, gensym("tarvixowner"), 1);
    symbol *title = jpatcher_get_title(x);
    if (title && title->s_name[0])
        dictionary_appendsym(d, gensym("title"), title);
    write_views(x, d);
}

long getdata_fun(t_jpatcher *p, void *data)
{
    auto *d = static_cast<t_dictionary *>(data);
    if (!p->p_controller)
        return 0;
    symbol *boxpath = jpatcher_get_boxpath(p);
    if (!boxpath || !boxpath->s_name[0]) {
        write_entries(p, d);
        return 0;
    }
    object *subs = nullptr;
    if (dictionary_getdictionary(d, gensym("subpatchers"), &subs) != 0 || !subs) {
        subs = (object *)dictionary_new();
        if (!subs)
            return 0;
        dictionary_appenddictionary(d, gensym("subpatchers"), subs);
    }
    t_dictionary *sd = dictionary_new();
    if (!sd)
        return 0;
    write_entries(p, sd);
    dictionary_appenddictionary((t_dictionary *)subs, boxpath, (object *)sd);
    return 0;
}

void delete_log(t_dictionary *entry)
{
    const char *name = nullptr;
    symbol *s = nullptr;
    if (dictionary_getstring(entry, gensym("logfilename"), &name) != 0) {
        if (dictionary_getsym(entry, gensym("logfilename"), &s) == 0 && s)
            name = s->s_name;
    }
    if (!plain_name(name))
        return;
    assert(!std::strchr(name, '/') && "only a plain name inside the editor-logs folder is deleted");
    short folder = jpatchercontroller_geteditorlogspath();
    if (folder && path_exists(folder, name))
        path_deletefile(name, folder);
}

void restore_views(t_jpatcher *x, t_dictionary *d)
{
    object *arr = nullptr;
    if (dictionary_getatomarray(d, gensym("views"), &arr) != 0 || !arr)
        return;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    bool first = true;
    for (long i = 0; i < ac; i++) {
        object *o = atom_gettype(av + i) == A_OBJ ? (object *)atom_getobj(av + i) : nullptr;
        if (!o || object_classname(o) != gensym("dictionary"))
            continue;
        auto *vd = (t_dictionary *)o;
        object *view = first ? jpatcher_get_firstview(x) : nullptr;
        if (!view)
            view = jpatcher_makeview(x, nullptr);
        first = false;
        if (!view)
            continue;
        long rc = 0;
        atom *rv = nullptr;
        if (dictionary_getatoms(vd, gensym("rect"), &rc, &rv) == 0 && rc == 4)
            object_attr_setvalueof(view, gensym("rect"), rc, rv);
        t_atom_long v = 0;
        if (dictionary_getlong(vd, gensym("presentation"), &v) == 0)
            object_attr_setlong(view, gensym("presentation"), v);
        if (dictionary_getlong(vd, gensym("locked"), &v) == 0)
            object_attr_setlong(view, gensym("locked"), v);
        t_atom_long visible = 1;
        dictionary_getdeflong(vd, gensym("visible"), &visible, 1);
        if (visible)
            object_method(x, gensym("vis"));
    }
}

void dorestore(t_dictionary *d)
{
    const char *filepath = entry_text(d, "filepath");
    object *project = nullptr;
    if (const char *projectpath = entry_text(d, "projectfilepath")) {
        // A project whose file is gone or damaged is not made afresh: the patcher comes back on its own.
        project = g_jpatcher_seams.project_loadfrompath(projectpath);
        if (!project)
            post("crash recovery: unable to load project from path [%s]", projectpath);
    }
    t_atom_long inhost = 0;
    if (!project && dictionary_getlong(d, gensym("tarvixowner"), &inhost) == 0 && inhost) {
        // Such a patcher is made by the host's device, which brings it back when it is edited again.
        const char *device = filepath ? filepath : entry_text(d, "title");
        post("crash recovery: restoring a patcher inside a host device is not available yet (device is at %s)",
             device ? device : "an unknown place");
        return;
    }
    t_jpatcher *p = nullptr;
    if (filepath) {
        short path = 0;
        char name[MAX_PATH_CHARS] = "";
        if (path_frompathname(filepath, &path, name) != 0 || !name[0]) {
            post("crash recovery: patcher no longer exists at path [%s]", filepath);
            return;
        }
        if (project) {
            // The project's own item: the patcher opened from it belongs to it.
            p = (t_jpatcher *)g_jpatcher_seams.project_openpatcher(project, name);
            if (!p || !jpatcher_is_patcher(p)) {
                post("crash recovery: unable to open patcher [%s] from project [%s]", name,
                     entry_text(d, "projectfilepath"));
                return;
            }
        } else {
            p = (t_jpatcher *)fileload_unique(name, path, 0, 1);
            t_atom_long restored = 0;
            if (p && jpatcher_is_patcher(p) &&
                object_obex_lookuplong(p, gensym("##wasrestored##"), &restored) == 0 && restored)
                p = (t_jpatcher *)fileload_unique(name, path, 0, 0);
        }
    } else if (!(p = from_template(d))) {
        p = (t_jpatcher *)object_new(csym_nobox, gensym("jpatcher"), 0, 0);
    }
    if (!p || !jpatcher_is_patcher(p))
        return;
    jpatcher_restorefromplixworkspace_initpatcher(p, d);
    if (p->p_controller)
        jpatchercontroller_notifyloadfinished(reinterpret_cast<t_jpatchercontroller *>(p->p_controller));
}

} // namespace

extern "C" {

void jpatcher_getplixworkspacedata(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    object *view = jpatcher_get_firstview(x);
    if (!view || x->p_association)
        return;
    object *owner = object_attr_getobj(view, gensym("owner"));
    if (owner) {
        long allow = 0;
        object_method(owner, gensym("allowsavetoplixworkspace"), &allow);
        if (!allow)
            return;
    }
    symbol *filepath = jpatcher_get_filepath(x);
    if (filepath && filepath->s_name[0]) {
        const std::string device = device_path(x);
        if (!device.empty())
            dictionary_appendstring(d, gensym("filepath"), device.c_str());
        else
            dictionary_appendsym(d, gensym("filepath"), filepath);
    } else {
        symbol *tmpl = nullptr;
        if (object_obex_lookupsym(x, gensym("##template_file_pathname##"), &tmpl) == 0 && tmpl && tmpl->s_name[0])
            dictionary_appendsym(d, gensym("template_file_pathname"), tmpl);
        if (quitting() || !jpatcher_getdirty(x))
            return;
        symbol *name = jpatcher_get_name(x);
        dictionary_appendsym(d, gensym("name"), name ? name : gensym(""));
    }
    if (object *project = jpatcher_getproject(x)) {
        symbol *projectpath = g_jpatcher_seams.project_filepath(project);
        if (projectpath && projectpath->s_name[0])
            dictionary_appendsym(d, gensym("projectfilepath"), projectpath);
    }
    jpatcher_traverse(x, getdata_fun, d, nullptr);
}

void jpatcher_cleanupoldworkspace(t_dictionary *d)
{
    if (!d)
        return;
    delete_log(d);
    object *subs = nullptr;
    if (dictionary_getdictionary(d, gensym("subpatchers"), &subs) != 0 || !subs)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys((t_dictionary *)subs, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; i++) {
        object *e = nullptr;
        if (dictionary_getdictionary((t_dictionary *)subs, keys[i], &e) == 0 && e)
            delete_log((t_dictionary *)e);
    }
    dictionary_freekeys((t_dictionary *)subs, n, keys);
}

void jpatcher_restorefromplixworkspace(t_jpatcher *, t_dictionary *d, long flag)
{
    if (!d)
        return;
    if (!flag) {
        jpatcher_cleanupoldworkspace(d);
        return;
    }
    t_dictionary *outer = s_restoring;
    s_restoring = d;
    dorestore(d);
    s_restoring = outer;
}

void jpatcher_restorefromplixworkspace_initpatcher_withdictionary(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    auto *c = reinterpret_cast<t_jpatchercontroller *>(x->p_controller);
    const char *log = nullptr;
    symbol *s = nullptr;
    if (dictionary_getstring(d, gensym("logfilename"), &log) != 0 &&
        dictionary_getsym(d, gensym("logfilename"), &s) == 0 && s)
        log = s->s_name;
    if (c && log && log[0])
        jpatchercontroller_setlogfilename(c, log);
    t_atom_long saved = 0;
    if (dictionary_getlong(d, gensym("savedserialnumber"), &saved) == 0)
        x->p_savedserial = saved;
    if (dictionary_hasentry(d, gensym("allowmod")))
        jpatcher_allowmod(x);
    restore_views(x, d);
    if (c) {
        object *outer = c->c_view;
        c->c_view = jpatcher_get_firstview(x);
        jpatchercontroller_restorependingchanges(c);
        c->c_view = outer;
    }
    jpatcher_updatedirty(x);
    object_notify(x, gensym("restorefromworkspace"), nullptr);
}

void jpatcher_restorefromplixworkspace_initpatcher(t_jpatcher *x, t_dictionary *d)
{
    if (!x || !d || !jpatcher_is_patcher(x))
        return;
    object_obex_storelong(x, gensym("##wasrestored##"), 1);
    symbol *name = nullptr;
    if (dictionary_getsym(d, gensym("name"), &name) == 0 && name && name->s_name[0]) {
        object_attr_setsym(x, gensym("name"), name);
        if (const long n = untitled_number(name->s_name))
            g_jpatcher_seams.window_untitledinuse(n);
    }
    jpatcher_restorefromplixworkspace_initpatcher_withdictionary(x, d);
}

void jpatcher_notifyplixworkspacechange(t_jpatcher *x)
{
    if (!x)
        return;
    t_jpatcher *top = x;
    while (t_jpatcher *up = (t_jpatcher *)jpatcher_get_parentpatcher(top))
        top = up;
    t_plixworkspace *ws = plixworkspace_getglobal();
    if (plixworkspace_hasclient(ws, (object *)top))
        plixworkspace_notifychange(ws, (object *)top);
}

void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *x)
{
    if (!x || !s_restoring)
        return;
    object *subs = nullptr;
    if (dictionary_getdictionary(s_restoring, gensym("subpatchers"), &subs) != 0 || !subs)
        return;
    symbol *boxpath = jpatcher_get_boxpath(x);
    object *entry = nullptr;
    if (boxpath && dictionary_getdictionary((t_dictionary *)subs, boxpath, &entry) == 0 && entry)
        jpatcher_restorefromplixworkspace_initpatcher_withdictionary(x, (t_dictionary *)entry);
}

} // extern "C"
