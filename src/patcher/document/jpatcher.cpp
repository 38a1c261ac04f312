/*
** The patcher object: class "jpatcher" (nobox), its constructor and teardown, object ids, the linking of
** boxes, cords and views, and the process-wide patcher tables. Main thread only. Invariants: every box of
** the box list has an id unique in its patcher; the id table only caches the box list; while p_freeing is
** set nothing is unlinked; a patcher is in the patcher-id table from its defaults until its teardown; the
** patchers being made (constructions under way and old-form frames not popped) never nest deeper than
** PATCHER_MAXNESTING, and making and freeing go on on stack segments of their own when the stack runs low.
*/
#include "patcher/defaults/objdefaults.h"
#include "patcher/defaults/patcherdefaults.h"
#include "patcher/patcher_document.h"
#include "files/devicefiles/devicefiles.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/stylegeneration.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_boxindex.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <unordered_set>
#include <vector>

namespace {

using patcher_private::is_number;

plixclass *s_jpatcher_class;
t_hashtab *s_patcherids;        /* "pat-%ld" -> patcher, never owning */
t_hashtab *s_globalnames;       /* global patcher name -> patcher, never owning */
t_atom_long s_nextpatcherid = 1;
t_atom_long s_jpatcher_instances;
long s_constructing;   /* patchers under construction, each inside the one before it: their nesting */
bool s_refusing;       /* a patcher too deep was refused, and none has been made since: said once */
const long PATCHERID_SLOTS = 497;

/* The numeric-form patchers an old-form text opened and has not popped yet: its open frames. The "importing"
   flag alone is no frame (its attribute may set it), so what a frame's end takes off is counted here. Kept
   for the whole process: a patcher freed at exit still ends its frame. */
std::unordered_set<t_jpatcher *> &open_frames()
{
    static auto *s = new std::unordered_set<t_jpatcher *>;
    return *s;
}

void setrgba(t_jrgba *c, double r, double g, double b, double a)
{
    c->red = r;
    c->green = g;
    c->blue = b;
    c->alpha = a;
}

t_linklist *reflist()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_REF);
    return l;
}

t_hashtab *reftable(long slots)
{
    t_hashtab *t = hashtab_new(slots);
    if (t)
        hashtab_flags(t, OBJ_FLAG_REF);
    return t;
}

long box_has_id(void *item, void *id)
{
    return ((t_jbox *)item)->b_id == (symbol *)id;
}

struct cord_ends {
    t_jbox *src;
    long outletnum;
    t_jbox *dst;
    long inletnum;
};

long cord_has_ends(void *item, void *data)
{
    auto *l = (t_jpatchline *)item;
    auto *e = (cord_ends *)data;
    return l->l_box1 == e->src && l->l_outletnum == e->outletnum && l->l_box2 == e->dst && l->l_inletnum == e->inletnum;
}

/* Frees a list and the objects in it, one at a time and outside the list's lock, so that an item's free
   routine may look at the list. Each item leaves the patcher's members as it leaves the list. */
void free_items(t_jpatcher *x, t_linklist *l, void (*unlinked)(t_jpatcher *x, void *item))
{
    if (!l)
        return;
    while (linklist_getsize(l) > 0) {
        void *item = linklist_getindex(l, 0);
        linklist_chuckindex(l, 0);
        jpatcher_live_remove(item);
        if (item) {
            unlinked(x, item);
            object_free(item);
        }
    }
    linklist_chuck(l);
}

void chuck_list(t_linklist *&l)
{
    if (l)
        linklist_chuck(l);
    l = nullptr;
}

void free_object(object *&o)
{
    if (o)
        object_free(o);
    o = nullptr;
}

/* Keys of a prototype table that describe the patcher being made rather than objects to hand on. */
bool prototype_key_is_private(symbol *key)
{
    return key == csym_pound_P || key == csym_pound_B || key == ksym_pound_S;
}

/* The instance count, and while statistics are on the bytes the patcher records hold. */
void publish_jpatcher_count()
{
    g_jpatcher_seams.debug_setstat("jpatcher_instances", s_jpatcher_instances);
    if (g_jpatcher_seams.debug_isenabled())
        g_jpatcher_seams.debug_setstat("jpatcher_bytecount", s_jpatcher_instances * (t_atom_long)sizeof(t_jpatcher));
}

void dispose_deferred(void *owner, symbol *, short, atom *)
{
    if (owner)
        object_free(owner);
}

void redrawqfn_element(void *x, void *)
{
    jpatcher_redrawqfn(static_cast<t_jpatcher *>(x));
}

/* Step 5 of construction: the patcher's named objects from its prototype table. */
void take_prototype(t_jpatcher *x, t_hashtab *table, bool transfer, bool inheritcopy, object *pluginterface)
{
    object *v = nullptr;
    if (hashtab_lookup(table, psym_pound_pluginvol, &v) == 0)
        object_obex_storeflags(x, psym_pound_pluginvol, v, OBJ_FLAG_DATA);
    if (hashtab_lookup(table, psym_pound_pluginfilename, &v) == 0)
        object_obex_storeflags(x, psym_pound_pluginfilename, v, OBJ_FLAG_DATA);
    v = nullptr;
    if (hashtab_lookup(table, csym_collective, &v) == 0) {
        jpatcher_setcoll(x, v);
        hashtab_chuckkey(table, csym_collective);
    }
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(table, &n, &keys);
    t_hashtab *inherit = inheritcopy ? reftable(0) : nullptr;
    for (long i = 0; i < n; i++) {
        object *val = nullptr;
        long flags = 0;
        if (prototype_key_is_private(keys[i]) || hashtab_lookupflags(table, keys[i], &val, &flags) != 0)
            continue;
        // A table made here ends with this constructor: its objects pass to the patcher, except the plug-in
        // interface, which the patcher already owns under its own key.
        long keep = (transfer && val != pluginterface) ? flags : (flags | OBJ_FLAG_REF);
        object_obex_storeflags(x, keys[i], val, keep);
        if (inherit && (flags & 0x200))
            hashtab_storeflags(inherit, keys[i], val, (flags | OBJ_FLAG_REF));
    }
    if (keys)
        sysmem_freeptr(keys);
    if (inherit)
        object_obex_storeflags(x, psym_pound_obexprototype, (object *)inherit, 0);
    else
        object_obex_storeflags(x, psym_pound_obexprototype, (object *)table, OBJ_FLAG_REF);
}

/* Step 5 for a device's top patcher: the device load says whether the device is frozen and, when no
   prototype named one, which collective carries its files. */
void take_deviceinfo(t_jpatcher *x)
{
    t_dictionary *info = fileutils_get_tqxd_info();
    object *coll = nullptr;
    if (!x->p_collective && info && dictionary_getobject(info, csym_collective, &coll) == 0 && coll)
        jpatcher_setcoll(x, coll);
    t_atom_long frozen = 0;
    if (!info || dictionary_getlong(info, csym_frozen, &frozen) != 0)
        frozen = 0;
    object_obex_storelong(x, csym_frozen, frozen);
}

/* A collective counts its users itself, and its loads, files and unfreezing hold it that way: a patcher's
   hold must be one of those counts, or letting go of it could free the collective under them. Any other
   object is held by the kernel's reference. */
void hold_collective(object *c, bool hold)
{
    if (object_classname(c) == psym_xpcoll) {
        if (hold)
            xpcoll_reference((t_xpcoll *)c);
        else
            xpcoll_dereference((t_xpcoll *)c);
    } else if (hold) {
        object_retain(c);
    } else {
        object_release(c);
    }
}

void unfreeze_deferred(void *x, symbol *, short, atom *)
{
    jpatcher_unfreeze(static_cast<t_jpatcher *>(x));
}

/* Step 10 for a device's top patcher: its project learns the device kind and names the device (the main
   entry of a frozen device's collective takes that name too); the patcher takes the device file's name and
   folder, and the device's files are unfrozen once the load is over. */
void setup_device(t_jpatcher *x)
{
    t_dictionary *info = fileutils_get_tqxd_info();
    object *project = x->p_project;
    if (project && zgetfn(project, psym_settqxdtype)) {
        t_atom_long kind = 0;
        if (!info || dictionary_getlong(info, psym_tqxdtype, &kind) != 0)
            kind = 0;
        object_method(project, psym_settqxdtype, (void *)(t_ptr_int)kind);
    }
    if (project && zgetfn(project, psym_getfoldername)) {
        char folder[MAX_PATH_CHARS] = {};
        object_method(project, psym_getfoldername, folder);
        folder[MAX_PATH_CHARS - 1] = 0;   // the project writes into our buffer: it ends here whatever it wrote
        if (*folder) {
            if (x->p_collective && zgetfn(x->p_collective, psym_renameentry))
                object_method(x->p_collective, psym_renameentry, nullptr, folder);
            x->p_title = gensym(folder);
        }
    }
    symbol *name = nullptr;
    if (info && dictionary_getsym(info, csym_name, &name) == 0 && name && *name->s_name) {
        object *vol = nullptr;
        short path = 0x7fff;
        if (object_obex_lookup(x, psym_pound_pluginvol, &vol) == 0)
            path = (short)(t_ptr_int)vol;
        jpatcher_filename(x, name, path);
    }
    defer_low(x, PLIX_METHOD(unfreeze_deferred), nullptr, 0, nullptr);
}

/* Makes the plug-in interface of a top-level patcher inside a mixer engine; the prototype table it fills. */
object *make_pluginterface(t_jpatcher *x, t_hashtab *table)
{
    object *existing = nullptr;
    if (hashtab_lookup(table, ksym_pound_pluginterface, &existing) == 0 && existing)
        return nullptr;
    // The class comes from the host integration; without it the patcher simply has none.
    if (!class_getifloaded(csym_nobox, psym_pluginterface))
        return nullptr;
    object *pi = (object *)object_new_typed(csym_nobox, psym_pluginterface, 0, nullptr);
    if (!pi)
        return nullptr;
    object_attr_setlong(pi, ksym_plugcontext, 2);
    const bool device = fileutils_is_lowload_tqxd(x);
    symbol *name = nullptr;
    t_dictionary *info = device ? fileutils_get_tqxd_info() : nullptr;
    if (info && dictionary_getsym(info, csym_name, &name) == 0 && name && zgetfn(pi, ksym_setname))
        object_method(pi, ksym_setname, name);
    object_method(pi, psym_setupnextobexprototype, table);
    if (!device) {
        hashtab_delete(table, csym_defaults);
        hashtab_delete(table, psym_styleoverride);
    }
    object_obex_store(x, psym_pluginterface_to_delete, pi);
    return pi;
}

t_dictionary *project_dictionary(t_dictionary *d)
{
    if (!d)
        return nullptr;
    object *sub = nullptr;
    object *proj = nullptr;
    if (dictionary_getdictionary(d, csym_patcher, &sub) == 0 && sub &&
        dictionary_getdictionary((t_dictionary *)sub, ksym_project, &proj) == 0 && proj)
        return (t_dictionary *)proj;
    if (dictionary_getdictionary(d, ksym_project, &proj) == 0 && proj)
        return (t_dictionary *)proj;
    return nullptr;
}

/* What the steps of a patcher's construction share. */
struct construction {
    long argc = 0;
    atom *argv = nullptr;
    t_jpatcher *x = nullptr;                       /* null until made, and when it could not be */
    object *savedP = nullptr, *savedB = nullptr;   /* the construction context to put back */
    bool devicefile = false;
    t_dictionary *dict = nullptr;                  /* the argument dictionary */
    t_dictionary *pdict = nullptr;                 /* the patcher dictionary: dict or its "patcher" entry */
    t_scheduler *prevsched = nullptr;
    bool schedset = false;
    bool outermost = false;                        /* the patcher began the loading context */
    t_hashtab *pending = nullptr;                  /* the prototype table waiting for the next patcher */
    t_hashtab *table = nullptr;                    /* the prototype table this patcher takes */
    bool tookpending = false, madetable = false;
    object *pluginterface = nullptr;
    t_atom_long visible = 0;
    bool numeric = false;                          /* the legacy numeric form */
};

/* Step 1: the object, registered, in its construction context, and its argument dictionaries. False when it
   could not be made. */
bool begin_construction(construction &c)
{
    t_jpatcher *x = (t_jpatcher *)object_alloc(s_jpatcher_class);
    if (!x)
        return false;
    // A refused registration may already have freed x (the kernel does so on a name clash), so x is not
    // touched again: at worst a patcher that was never usable stays allocated.
    if (object_register(csym_nobox, symbol_unique(), x) != x)
        return false;
    c.x = x;
    c.savedP = csym_pound_P->s_thing;
    c.savedB = csym_pound_B->s_thing;
    x->p_creator = (t_jpatcher *)c.savedP;
    x->p_creatorbox = (t_jbox *)c.savedB;
    x->p_fontrecord = (t_jpatcher_fontrecord *)sysmem_newptrclear((t_ptr_size)sizeof(t_jpatcher_fontrecord));
    csym_pound_P->s_thing = (object *)x;
    x->p_inconstructor = 1;
    x->p_generation = jpatcher_live_add(x);
    // Asked first here, so that inside a device load the first patcher made becomes the device's top patcher.
    c.devicefile = fileutils_is_lowload_tqxd(x);
    if (c.argc > 0 && atom_gettype(c.argv) == A_OBJ &&
        object_classname_compare(atom_getobj(c.argv), csym_dictionary))
        c.dict = (t_dictionary *)atom_getobj(c.argv);
    // The patcher dictionary: the argument itself, or its "patcher" entry when it is the dictionary of the
    // box that holds this patcher (an object box hands its own over).
    c.pdict = c.dict;
    object *sub = nullptr;
    if (c.dict && dictionary_getdictionary(c.dict, csym_patcher, &sub) == 0 && sub)
        c.pdict = (t_dictionary *)sub;
    return true;
}

/* Step 2 for a subpatcher: its creator's scheduler. */
void inherit_scheduler(construction &c)
{
    t_scheduler *ps = scheduler_fromobject(c.x->p_creator);
    if (!ps)
        return;
    object_obex_storeflags(c.x, ksym_pound_S, (object *)ps, OBJ_FLAG_REF);
    c.prevsched = scheduler_set(ps);
    c.schedset = true;
}

/* Step 2 for a top-level patcher inside a mixer engine: the prototype table that carries its plug-in
   interface, the pending one or one made here. */
void take_mixer_table(construction &c)
{
    if (c.pending) {
        c.table = c.pending;
        c.tookpending = true;
    } else {
        c.table = hashtab_new(0);
        c.madetable = c.table != nullptr;
    }
    if (c.table)
        c.pluginterface = make_pluginterface(c.x, c.table);
}

/* Step 2 for a top-level patcher: the loading context when no load is under way (or for a device), and a
   scheduler of its own. */
void own_scheduler(construction &c)
{
    t_jpatcher *x = c.x;
    if (!jpatcher_loading_eventcontext() || c.devicefile) {
        eventcontext_begin(EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, (object *)x);
        c.outermost = true;
    }
    if (psym_pound_mixerengineinstance->s_thing)
        take_mixer_table(c);
    t_scheduler *s = scheduler_new();
    if (!s)
        return;
    s->s_owner = (object *)x;   // the kernel frees a scheduler with the object it belongs to
    object_obex_storeflags(x, ksym_pound_S, (object *)s, 0);
    object *pif = nullptr;
    t_atom_long plugcontext = 1;
    if (c.table && hashtab_lookup(c.table, ksym_pound_pluginterface, &pif) == 0 && pif) {
        object_obex_storeflags(pif, ksym_pound_S, (object *)s, OBJ_FLAG_REF);
        plugcontext = object_attr_getlong(pif, ksym_plugcontext);
    }
    object *device = nullptr;
    if (c.table && hashtab_lookup(c.table, psym_pound_plugdevice, &device) == 0 && device &&
        object_classname_compare(device, psym_tarvixowner))
        scheduler_is_run_by_pluginterface(s);
    // Only a host that drives the patcher itself (context 1) keeps its clocks apart; every other top-level
    // patcher's clocks must run with the application's, or they would never fire.
    scheduler_chaintoglobal(s, (pif && plugcontext == 1) ? 0 : 1);
    c.prevsched = scheduler_set(s);
    c.schedset = true;
}

/* Step 3: lists, tables, the redraw element and the controller. */
void make_members(t_jpatcher *x)
{
    x->p_boxes = reflist();
    x->p_lines = reflist();
    x->p_views = reflist();
    x->p_pvars = reflist();
    x->p_namedboxes = reftable(0);
    x->p_idtable = reftable(0);
    x->p_redrawqelem = sysqelem_new(x, PLIX_METHOD(redrawqfn_element), nullptr, nullptr);
    x->p_controller = g_jpatcher_seams.controller_new(x);
    x->p_classnamespace = csym_box;
    x->p_mixerownerqelem = nullptr;
    x->p_project = nullptr;
}

/* Step 5: the prototype table, the pending one else the parent's inheritable entries; a device's info. */
void take_prototypes(construction &c)
{
    if (!c.table && c.pending) {
        c.table = c.pending;
        c.tookpending = true;
    }
    if (c.tookpending)
        jpatcher_setnextobexprototype(nullptr);   // not for the subpatchers this load makes
    object *inherited = nullptr;
    if (!c.table && c.x->p_creator &&
        object_obex_lookup(c.x->p_creator, psym_pound_obexprototype, &inherited) == 0 && inherited)
        c.table = (t_hashtab *)inherited;
    if (c.table)
        take_prototype(c.x, c.table, c.madetable, c.tookpending || c.madetable, c.pluginterface);
    if (c.devicefile)
        take_deviceinfo(c.x);
}

/* Steps 6 and 7: the snapshot list of the outermost patcher, and a device file's project. */
void make_snapshots_and_project(construction &c)
{
    t_jpatcher *x = c.x;
    if (c.outermost && !x->p_creator)
        jpatcher_init_snapshotlist(x, c.pdict);
    if (c.devicefile) {
        object_obex_storeflags(x, psym_pound_tqxd, nullptr, OBJ_FLAG_DATA);
        x->p_project = g_jpatcher_seams.project_new(x, project_dictionary(c.dict));
        x->p_ownsproject = x->p_project ? 1 : 0;
    }
}

/* Step 8, the dictionary form: the patcher's contents, its template and whether it shows. */
void jpatcher_read_dictionary(construction &c)
{
    t_jpatcher *x = c.x;
    // The box a subpatcher loads into rides in its box's dictionary: the patcher dictionary gets it too.
    object *holder = nullptr;
    const bool lendbox = c.pdict != c.dict && !dictionary_hasentry(c.pdict, psym_pound_box) &&
                         dictionary_getobject(c.dict, psym_pound_box, &holder) == 0 && holder;
    if (lendbox)
        dictionary_appendobject_flags(c.pdict, psym_pound_box, holder, DICTIONARY_FLAG_REF);
    jpatcher_fromdictionary(x, c.pdict);
    if (lendbox)
        dictionary_chuckentry(c.pdict, psym_pound_box);
    symbol *tmpl = csym_emptyname;
    if (dictionary_getsym(c.dict, psym_newobj_subpatcher_template, &tmpl) == 0 && tmpl &&
        tmpl != csym_emptyname && g_jpatcher_seams.template_apply(x, tmpl) == 0 &&
        (!x->p_subpatcher_template || x->p_subpatcher_template == csym_emptyname))
        x->p_subpatcher_template = tmpl;
    if (dictionary_getlong(c.pdict, csym_visible, &c.visible) != 0)
        dictionary_getlong(c.dict, csym_visible, &c.visible);
    x->p_presentation = x->p_openinpresentation;
    x->p_legacycreation = 0;
}

/* Step 8, the legacy numeric form: the rectangle, whether it shows, and an import under way. */
void read_numbers(construction &c)
{
    t_jpatcher *x = c.x;
    c.numeric = true;
    double *rect[4] = {&x->p_defrect.x, &x->p_defrect.y, &x->p_defrect.width, &x->p_defrect.height};
    long i = 0;
    for (; i < c.argc && i < 4 && is_number(c.argv + i); i++)
        *rect[i] = atom_getfloat(c.argv + i);
    if (i == 4 && c.argc > 5 && is_number(c.argv + 5))
        c.visible = atom_getlong(c.argv + 5);
    x->p_importing = 1;
    open_frames().insert(x);
    x->p_legacycreation = 1;
    if (!x->p_creator)
        x->p_path = path_getdefault();
}

/* Step 9: the attribute definer (the patcher itself unless one is named) defines its attributes. */
void define_attributes(construction &c)
{
    object *definer = nullptr;
    if (object_obex_lookup(c.x, psym_pound_attributedefiner, &definer) != 0 || !definer)
        definer = (object *)c.x;
    if (zgetfn(definer, psym_defineattributes))
        object_method(definer, psym_defineattributes, c.x, c.dict);
}

/* Step 11: presentation (the lock flag stays as the defaults set it) and visibility. */
void show(construction &c)
{
    t_jpatcher *x = c.x;
    if (!c.dict)
        x->p_presentation = x->p_openinpresentation;
    if (!c.visible || psym_inhibit_subpatcher_vis->s_thing)
        return;
    char saved = x->p_workspacedisabled;
    if (!c.outermost)
        x->p_workspacedisabled = 1;
    g_jpatcher_seams.makevisible(x);
    x->p_workspacedisabled = saved;
}

/* Step 12: the construction context back, unless a legacy import keeps the patcher current for the text
   that follows; the load-bang queued. */
void end_context(construction &c)
{
    if (c.numeric)
        return;
    t_jpatcher *x = c.x;
    csym_pound_P->s_thing = c.savedP;
    csym_pound_B->s_thing = c.savedB;
    jpatcher_import_end(x);
    if (x->p_fontrecord)
        x->p_fontrecord->f_number = -1;
    g_jpatcher_seams.loadbang_enqueue(x);
}

/* Step 13: listening to the defaults, the style override and itself. */
void listen(t_jpatcher *x)
{
    defaults_attach(x);
    object *defaults = nullptr;
    if (object_obex_lookup(x, csym_defaults, &defaults) == 0 && defaults)
        object_attach_byptr_register(x, defaults, csym_nobox);
    object *override = nullptr;
    if (object_obex_lookup(x, psym_styleoverride, &override) != 0 || !override)
        override = x->p_creator ? x->p_creator->p_styleoverride : nullptr;
    x->p_styleoverride = override;
    if (override)
        object_attach_byptr_register(x, override, csym_nobox);
    object_attach_byptr_register(x, x, csym_nobox);
}

/* Step 14: the scheduler and loading context back; the patcher counted. */
void leave_construction(construction &c)
{
    if (c.schedset)
        scheduler_set(c.prevsched);
    if (c.outermost)
        eventcontext_end();
    c.x->p_inconstructor = 0;
    s_jpatcher_instances++;
    publish_jpatcher_count();
}

/* Steps 15 and 16: a patcher restored from the workspace; the pending table back to its owner, one made here
   emptied (its objects now belong to the patcher) and freed. */
void finish_prototypes(construction &c)
{
    t_jpatcher *x = c.x;
    object *wsdata = nullptr;
    if (c.table && hashtab_lookup(c.table, psym_plixworkspace_restore_key, &wsdata) == 0) {
        g_jpatcher_seams.workspace_restore(x, wsdata);
        if (x->p_controller)
            g_jpatcher_seams.controller_loadingfinished(x->p_controller);
        object_obex_chuck(x, psym_plixworkspace_restore_key);
        hashtab_delete(c.table, psym_plixworkspace_restore_key);
    }
    if (c.tookpending)
        jpatcher_setnextobexprototype(c.pending);
    if (c.madetable)
        hashtab_chuck(c.table);
}

/* The construction, on whatever stack systhread_callwithstack gives it: subpatchers nest through it. */
void construct(void *p)
{
    construction &c = *static_cast<construction *>(p);
    if (!begin_construction(c))
        return;
    t_jpatcher *x = c.x;
    c.pending = (t_hashtab *)jpatcher_getnextobexprototype();
    if (x->p_creator)
        inherit_scheduler(c);
    else
        own_scheduler(c);
    make_members(x);
    jpatcher_initdefaults(x);   // step 4: defaults and style
    jpatcher_initstyle(x);
    take_prototypes(c);
    make_snapshots_and_project(c);
    if (c.dict)
        jpatcher_read_dictionary(c);
    else if (c.argc > 0 && is_number(c.argv))
        read_numbers(c);
    define_attributes(c);
    if (c.devicefile && c.outermost)   // step 10: a device's top patcher (no host sequencer here)
        setup_device(x);
    show(c);
    end_context(c);
    listen(x);
    leave_construction(c);
    finish_prototypes(c);
}

/* Teardown, first: what others hold of the patcher let go of, and everyone told it goes. */
void release_links(t_jpatcher *x)
{
    g_jpatcher_seams.workspace_remove(x);
    jpatcher_freebang(x);
    g_jpatcher_seams.loadbang_dequeue(x);
    x->p_freed = 1;
    if (x->p_association && zgetfn(x->p_association, csym_pclose))
        object_method(x->p_association, csym_pclose, x);
    free_object(x->p_tabobject);
    jpatcher_freetabs(x);
    jpatcher_patchernotify(x, csym_free);
    object_notify(x, csym_free, nullptr);
    free_object(x->p_filewatcher);
    defaults_detach(x);
    patcher_forgetdefaults(x);   // plug-ins' values for this patcher must not answer for a later one
    object *defaults = nullptr;
    if (object_obex_lookup(x, csym_defaults, &defaults) == 0 && defaults)
        object_detach_byptr(x, defaults);
    chuck_list(x->p_views);   // views belong to their windows
}

/* Then the cords and the boxes, whose objects may hold subpatchers, and the tables over them. */
void free_contents(t_jpatcher *x)
{
    x->p_freeing = 1;
    free_items(x, x->p_lines, [](t_jpatcher *p, void *l) {   // cords first: each still names its boxes while it unplugs
        jpatcher_members_unlinkline(p, (t_jpatchline *)l);
    });
    x->p_lines = nullptr;
    free_items(x, x->p_boxes, [](t_jpatcher *p, void *b) {   // from index 0, the back-most box
        jpatcher_members_unlinkbox(p, (t_jbox *)b);
    });
    x->p_boxes = nullptr;
    jpatcher_boxindex_free(x);
    jpatcher_members_free(x);
    jpatcher_namedboxes_free(x);
    if (x->p_idtable)
        hashtab_chuck(x->p_idtable);
    x->p_idtable = nullptr;
    chuck_list(x->p_pvars);
    x->p_freeing = 0;
}

/* Then the patcher's own services and its claims on the process's tables. */
void free_services(t_jpatcher *x)
{
    if (x->p_controller) {
        g_jpatcher_seams.controller_free(x->p_controller);
        x->p_controller = nullptr;
    }
    jpatcher_setcoll(x, nullptr);
    chuck_list(x->p_boxlisteners);
    x->p_dspchain = nullptr;
    if (x->p_redrawqelem)
        object_free(x->p_redrawqelem);
    x->p_redrawqelem = nullptr;
    if (x->p_mixerownerqelem)
        qelem_free((t_qelem *)x->p_mixerownerqelem);
    x->p_mixerownerqelem = nullptr;
    if (csym_pound_P->s_thing == (object *)x)
        csym_pound_P->s_thing = nullptr;
    if (x->p_fontrecord)
        sysmem_freeptr(x->p_fontrecord);
    x->p_fontrecord = nullptr;
    object *holder = nullptr;
    // Only this patcher's own claim on the name is dropped; the table may meanwhile name another.
    if (s_globalnames && x->p_globalpatchername && x->p_globalpatchername != csym_emptyname &&
        hashtab_lookup(s_globalnames, x->p_globalpatchername, &holder) == 0 && holder == (object *)x)
        hashtab_chuckkey(s_globalnames, x->p_globalpatchername);
    holder = nullptr;
    if (s_patcherids && hashtab_lookup(s_patcherids, x->p_patcherid, &holder) == 0 && holder == (object *)x)
        hashtab_chuckkey(s_patcherids, x->p_patcherid);
}

/* Last its records, project and files, and its scheduler. */
void free_records(t_jpatcher *x)
{
    if (x->p_vismessages)
        object_free(x->p_vismessages);
    x->p_vismessages = nullptr;
    jpatcher_clearall_obtrusiveerrors(x);
    chuck_list(x->p_newobjlog);
    chuck_list(x->p_tabs);
    if (x->p_project) {
        g_jpatcher_seams.project_detach(x, x->p_project);
        if (x->p_ownsproject)
            object_free(x->p_project);
        x->p_project = nullptr;
    }
    if (x->p_dependencies)
        object_free(x->p_dependencies);
    x->p_dependencies = nullptr;
    free_object(x->p_dependencylist);
    if (x->p_fileinfo)
        object_free(x->p_fileinfo);
    x->p_fileinfo = nullptr;
    s_jpatcher_instances--;
    publish_jpatcher_count();
    chuck_list(x->p_toolbarinclusions);
    chuck_list(x->p_toolbarexclusions);
    jpatcher_free_snapshotlist(x);
    // Our scheduler goes with us; a plug-in interface that outlives us must not keep it.
    object *pif = nullptr, *mine = nullptr, *theirs = nullptr;
    if (object_obex_lookup(x, ksym_pound_pluginterface, &pif) == 0 && pif &&
        object_obex_lookup(x, ksym_pound_S, &mine) == 0 && mine &&
        ((t_scheduler *)mine)->s_owner == (object *)x &&
        object_obex_lookup(pif, ksym_pound_S, &theirs) == 0 && theirs == mine)
        object_obex_chuck(pif, ksym_pound_S);
    jpatcher_live_remove(x);
}

/* The teardown. */
void free_patcher(t_jpatcher *x)
{
    release_links(x);
    free_contents(x);
    free_services(x);
    free_records(x);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- class */

long jpatcher_initclass(void)
{
    if (s_jpatcher_class)
        return 0;
    plixclass *c = class_new("jpatcher", PLIX_METHOD(jpatcher_new), PLIX_METHOD(jpatcher_free),
                             (long)sizeof(t_jpatcher), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    class_obexoffset_set(c, (long)offsetof(t_jpatcher, p_obex));
    jpatcher_addattributes(c);
    jpatcher_class_style_init(c);   // the colours, justification and font read through the style chain
    class_addstyleattr(c);   // `style`, `parentstyle` and the patcher's look-up methods of the style chain
    g_jpatcher_seams.quittask_install(PLIX_METHOD(jpatcher_quittask), nullptr);
    jpatcher_addmessages(c);
    class_addtransform(c, jpatcher_transform_tobpatcher, "transform_tobpatcher", nullptr, "Patcher to Bpatcher",
                       nullptr);
    class_register(csym_nobox, c);
    s_jpatcher_class = c;

    s_patcherids = reftable(PATCHERID_SLOTS);
    s_globalnames = reftable(0);
    if (s_globalnames && !object_register(csym_nobox, psym___pattr_marker_tab, s_globalnames))
        error("jpatcher: cannot register the global patcher-name table");
    g_files_loadpatcherseams.setnextobexprototype = jpatcher_setnextobexprototype;
    jpatcher_collseams_fill();
    jpatcher_dependencies_fillseams();
    return 0;
}

/* ---------------------------------------------------------------- construction */

void *jpatcher_new(symbol *, long argc, atom *argv)
{
    if (!s_jpatcher_class)
        jpatcher_initclass();
    construction c;
    c.argc = argc;
    c.argv = argv;
    // A subpatcher is made inside its parent's construction, or inside an old-form frame still open.
    const long nesting = s_constructing + (long)open_frames().size() + 1;
    if (nesting > PATCHER_MAXNESTING) {
        // An old-form text keeps opening frames past the limit: one error for the run of them.
        if (!s_refusing)
            error("patcher: subpatchers nested %ld levels deep, deeper than the %d levels allowed: not made",
                  nesting, (int)PATCHER_MAXNESTING);
        s_refusing = true;
        return nullptr;
    }
    s_refusing = false;
    s_constructing++;
    if (systhread_callwithstack(PATCHER_STACK_NEED, construct, &c) != 0)
        error("patcher: no memory for the stack of a subpatcher %ld levels deep: not made", nesting);
    s_constructing--;
    return c.x;
}

void jpatcher_import_end(t_jpatcher *x)
{
    x->p_importing = 0;
    open_frames().erase(x);
}

void jpatcher_initdefaults(t_jpatcher *x)
{
    assert(x);
    symbol *e = csym_emptyname;
    x->p_loadbangserial = 0;
    x->p_nextloadbang = nullptr;
    x->p_defrect.x = 0;
    x->p_defrect.y = 0;
    x->p_defrect.width = 640;
    x->p_defrect.height = 480;
    x->p_title = x->p_name = x->p_filename = e;
    x->p_path = 0;
    x->p_nextobjid = 1;
    x->p_hidenewboxes = 0;
    x->p_linecount = 0;
    x->p_newboxoffset.x = x->p_newboxoffset.y = 0;
    x->p_locked = 1;
    x->p_noedit = 0;
    x->p_abstraction = 0;
    x->p_cansave = 1;
    x->p_bglocked = 0;
    x->p_compiled = 0;
    x->p_gridsize.width = x->p_gridsize.height = 15;
    x->p_scale.width = x->p_scale.height = 1;
    x->p_inlettargetwidth = 7;
    x->p_inletscaleratio = 0.85;
    x->p_inletparam = 3;
    x->p_inletheight = 8;
    x->p_inletvoffset = 0;
    x->p_outletheight = 8;
    x->p_outletvoffset = 0;
    x->p_cornersize = 0;
    x->p_borderthickness = 1;
    setrgba(&x->p_bordercolor, 146. / 255., 146. / 255., 146. / 255., 1);
    setrgba(&x->p_boxfillcolor, 1, 1, 1, 0);
    x->p_boxanimatetime = 200;
    x->p_presentation = 0;
    x->p_enablehscroll = x->p_enablevscroll = 1;
    x->p_openinpresentation = 0;
    x->p_toolbarvisible = 1;
    x->p_toolbarid = e;
    symbol *fontname = psym_Arial;
    double fontsize = 12;
    defaults_defaultfont(&fontname, &fontsize);
    x->p_fontname = fontname ? fontname : psym_Arial;
    x->p_fontsize = fontsize;
    x->p_fontface = 0;
    if (x->p_fontrecord) {
        x->p_fontrecord->f_name = e;
        x->p_fontrecord->f_number = -1;
    }
    x->p_globalpatchername = e;
    x->p_defaultfocusbox = e;
    x->p_editedabstraction = 0;
    x->p_gridonopen = x->p_gridsnaponopen = 0;
    x->p_save_frozen_text = 1;
    x->p_inletinset = 6;
    x->p_openedfilename = e;
    x->p_savingview = nullptr;
    x->p_openrect.x = x->p_openrect.y = x->p_openrect.width = x->p_openrect.height = 0;
    x->p_fileversion = 1;
    x->p_zoomfactor = 1;
    x->p_devicewidth = x->p_deviceheight = 0;
    x->p_savedserial = 0;
    x->p_classnamespace = csym_box;
    x->p_showrootpatcherontab = 1;
    x->p_lockededit = 0;
    x->p_statusbarvisible = 2;
    x->p_lineoutline = 1;
    x->p_linecontrast = 0.3;
    x->p_linecurvefactor = 0.3;
    x->p_linewidth = 3;
    x->p_lineoutlinewidth = 0.5;
    x->p_showcpuusage = 0;
    x->p_description = x->p_digest = x->p_tags = e;
    x->p_saver = nullptr;
    x->p_savepath = 0;
    x->p_newviewdisabled = x->p_workspacedisabled = 0;
    x->p_isolateaudio = 0;
    x->p_lefttoolbarpinned = x->p_toptoolbarpinned = x->p_righttoolbarpinned = x->p_bottomtoolbarpinned = 0;
    x->p_toolbars_unpinned_last_save = 0;
    x->p_tallnewobj = 0;
    x->p_subpatcher_template = e;
    x->p_objectsnaponopen = 1;
    x->p_helpsidebarclosed = 0;

    jpatcher_getdefaultcolor(psym_locked_bgcolor, &x->p_locked_bgcolor);
    jpatcher_getdefaultcolor(csym_locked_iocolor, &x->p_locked_iocolor);
    jpatcher_getdefaultcolor(csym_unlocked_iocolor, &x->p_unlocked_iocolor);
    jpatcher_getdefaultcolor(csym_editing_bgcolor, &x->p_editing_bgcolor);
    // The cord colours the attributes declare, kept where the object defaults give none: cords are never
    // drawn in an unset (transparent) colour.
    x->p_default_plcolor = t_jrgba{0.8, 0.8, 0.8, 0.9};
    x->p_default_sigplcolor = t_jrgba{0.854, 1., 0.514, 1.};
    x->p_default_matrixplcolor = t_jrgba{0.5, 0.9, 0.5, 1.};
    x->p_default_multichannelplcolor = t_jrgba{0.43, 0.85, 1., 1.};
    jpatcher_getdefaultcolor(csym_default_plcolor, &x->p_default_plcolor);
    jpatcher_getdefaultcolor(csym_default_sigplcolor, &x->p_default_sigplcolor);
    jpatcher_getdefaultcolor(csym_default_matrixplcolor, &x->p_default_matrixplcolor);
    jpatcher_getdefaultcolor(psym_default_multichannelplcolor, &x->p_default_multichannelplcolor);

    // The id is given once: a second call keeps the patcher under the id it has.
    if (!x->p_patcherid) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "pat-%lld", (long long)s_nextpatcherid++);
        x->p_patcherid = gensym(buf);
        if (s_patcherids)
            hashtab_storeflags(s_patcherids, x->p_patcherid, (object *)x, OBJ_FLAG_REF);
    }
}

long jpatcher_getdefaultcolor(symbol *attrname, t_jrgba *out)
{
    if (!attrname || !out)
        return -1;
    t_jrgba c = {0, 0, 0, 0};
    if (defaults_getcolor(csym_jpatcher, attrname, &c) != 0)
        return -1;
    *out = c;
    return 0;
}

/* ---------------------------------------------------------------- teardown */

void jpatcher_free(t_jpatcher *x)
{
    assert(x);
    if (!x->p_patcherid)
        return;   // freed by a refused registration: nothing was made yet
    jpatcher_import_end(x);   // freed before its old-form text popped it
    // Subpatchers go with their boxes: on whatever stack systhread_deeper gives (here when there is no
    // memory for a segment: a leak would not be better).
    systhread_deeper(PATCHER_STACK_NEED, [x] { free_patcher(x); });
}

/* ---------------------------------------------------------------- ids */

// Whether a linked box holds id: every linked box is entered in the id table under its id when it is
// linked, so the table answers alone. A new id is tried for every box made; searching the box list on each
// miss, as jpatcher_getboxfromid does for boxes renamed behind its back, made n boxes cost n squared.
long jpatcher_idtaken(t_jpatcher *x, symbol *id)
{
    object *cached = nullptr;
    if (x->p_idtable)
        return hashtab_lookup(x->p_idtable, id, &cached) == 0 && cached && ((t_jbox *)cached)->b_id == id;
    return jpatcher_findboxfromid(x, id) ? 1 : 0;
}

symbol *jpatcher_newobjid(t_jpatcher *x)
{
    assert(x);
    char buf[64];
    assert(x->p_nextobjid >= 1);
    for (;;) {
        t_atom_long n = x->p_nextobjid++;
        std::snprintf(buf, sizeof buf, "obj-%lld", (long long)n);
        symbol *id = gensym(buf);
        if (!jpatcher_idtaken(x, id))
            return id;
    }
}

t_jbox *jpatcher_getboxfromid(t_jpatcher *x, symbol *id)
{
    if (!x || !id)
        return nullptr;
    object *cached = nullptr;
    if (x->p_idtable && hashtab_lookup(x->p_idtable, id, &cached) == 0 && cached) {
        if (((t_jbox *)cached)->b_id == id)
            return (t_jbox *)cached;
        hashtab_chuckkey(x->p_idtable, id);   // the box has been renamed since
    }
    t_jbox *b = jpatcher_findboxfromid(x, id);
    if (b && x->p_idtable)
        hashtab_storeflags(x->p_idtable, id, (object *)b, OBJ_FLAG_REF);
    return b;
}

void jpatcher_setboxid(t_jpatcher *x, t_jbox *b, symbol *id)
{
    assert(x && b && id);
    object *cached = nullptr;
    if (x->p_idtable && b->b_id && hashtab_lookup(x->p_idtable, b->b_id, &cached) == 0 && cached == (object *)b)
        hashtab_chuckkey(x->p_idtable, b->b_id);
    b->b_id = id;
    if (x->p_idtable && id->s_name[0])
        hashtab_storeflags(x->p_idtable, id, (object *)b, OBJ_FLAG_REF);
}

t_jbox *jpatcher_findboxfromid(t_jpatcher *x, symbol *id)
{
    void *b = nullptr;
    if (!x || !id || !x->p_boxes)
        return nullptr;
    linklist_findfirst(x->p_boxes, &b, box_has_id, id);
    return (t_jbox *)b;
}

t_jpatchline *jpatcher_getpatchline(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    return jpatcher_findpatchline(x, src, outletnum, dst, inletnum);
}

t_jpatchline *jpatcher_findpatchline(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    void *l = nullptr;
    if (!x || !x->p_lines)
        return nullptr;
    cord_ends ends = {src, outletnum, dst, inletnum};
    // A cord with a box at either end is found among that box's cords alone.
    if (src || dst) {
        for (t_jpatchline *c : jpatcher_cordsof(x, src ? src : dst))
            if (cord_has_ends(c, &ends))
                return c;
        return nullptr;
    }
    linklist_findfirst(x->p_lines, &l, cord_has_ends, &ends);
    return (t_jpatchline *)l;
}

t_jbox *jpatcher_getjboxfromobj(object *o)
{
    object *b = nullptr;
    if (!o || object_obex_lookup(o, csym_pound_B, &b) != 0)
        return nullptr;
    return (t_jbox *)b;
}

/* ---------------------------------------------------------------- linking */

// The id table's chains are lists of fixed count: a patcher of many boxes moves its entries to a table four
// times as wide, so a look-up stays a few steps however many boxes there are.
static void idtable_grow(t_jpatcher *x)
{
    t_hashtab *bigger = reftable((long)(x->p_idtable->slotcount * 4 + 1));
    if (!bigger)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(x->p_idtable, &n, &keys) != 0) {
        hashtab_chuck(bigger);
        return;
    }
    for (long i = 0; i < n; i++) {
        object *v = nullptr;
        if (hashtab_lookup(x->p_idtable, keys[i], &v) == 0 && v)
            hashtab_storeflags(bigger, keys[i], v, OBJ_FLAG_REF);
    }
    sysmem_freeptr(keys);
    hashtab_chuck(x->p_idtable);
    x->p_idtable = bigger;
}

void jpatcher_linkbox(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || !x->p_boxes)
        return;
    assert(!x->p_freeing);
    assert(!jpatcher_hasbox(x, b));
    linklist_insertindex(x->p_boxes, b, 0);
    style_generation_advance();   // the box inherits its font from this patcher now
    jpatcher_members_linkbox(x, b);
    jpatcher_boxindex_changed(x);
    jpatcher_live_add(b);
    if (x->p_idtable && b->b_id && b->b_id->s_name[0]) {
        if (linklist_getsize(x->p_boxes) > 4 * x->p_idtable->slotcount)
            idtable_grow(x);
        hashtab_storeflags(x->p_idtable, b->b_id, (object *)b, OBJ_FLAG_REF);
    }
}

void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b || x->p_freeing || !x->p_boxes)
        return;
    if (linklist_chuckobject(x->p_boxes, b) != 0)
        return;
    style_generation_advance();
    jpatcher_members_unlinkbox(x, b);
    jpatcher_boxindex_changed(x);
    jpatcher_live_remove(b);
    if (x->p_lastnewobject == (object *)b)
        x->p_lastnewobject = nullptr;   // the box is about to be freed
    object *cached = nullptr;
    if (x->p_idtable && b->b_id && hashtab_lookup(x->p_idtable, b->b_id, &cached) == 0 && cached == (object *)b)
        hashtab_chuckkey(x->p_idtable, b->b_id);
}

void jpatcher_linkline(t_jpatcher *x, t_jpatchline *l)
{
    if (!x || !l || !x->p_lines)
        return;
    assert(!x->p_freeing);
    assert(!jpatcher_hascord(x, l));
    linklist_insertindex(x->p_lines, l, 0);
    jpatcher_members_linkline(x, l);
    jpatcher_live_add(l);
}

void jpatcher_unlinkline(t_jpatcher *x, t_jpatchline *l)
{
    if (!x || !l || x->p_freeing || !x->p_lines)
        return;
    if (linklist_chuckobject(x->p_lines, l) != 0)
        return;
    jpatcher_members_unlinkline(x, l);
    jpatcher_live_remove(l);
    if (x->p_lastline == l)
        x->p_lastline = nullptr;   // the cord is about to be freed
}

void jpatcher_linkview(t_jpatcher *x, object *view)
{
    if (x && view && x->p_views)
        linklist_append(x->p_views, view);
}

void jpatcher_unlinkview(t_jpatcher *x, object *view)
{
    if (x && view && !x->p_freeing && x->p_views)
        linklist_chuckobject(x->p_views, view);
}

/* ---------------------------------------------------------------- relations and context */

t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x)
{
    if (!x)
        return nullptr;
    if (x->p_box)
        return x->p_box->b_patcher;
    if (!x->p_association)
        return x->p_creator;
    if (!zgetfn(x->p_association, csym_parentpatcher))
        return nullptr;
    return (t_jpatcher *)object_method(x->p_association, csym_parentpatcher);
}

long jpatcher_loading_eventcontext(void)
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_LOADING)
            return 1;
    return 0;
}

struct _hashtab *jpatcher_getnextobexprototype(void)
{
    return (t_hashtab *)psym_pound_nextobexprototype->s_thing;
}

struct _hashtab *jpatcher_setnextobexprototype(struct _hashtab *prototype)
{
    symbol *s = psym_pound_nextobexprototype;
    t_hashtab *previous = (t_hashtab *)s->s_thing;
    s->s_thing = (object *)prototype;
    return previous;
}

void jpatcher_setcoll(t_jpatcher *x, object *collective)
{
    if (!x || x->p_collective == collective)
        return;
    object *old = x->p_collective;
    if (collective)
        hold_collective(collective, true);
    x->p_collective = collective;
    if (old)
        hold_collective(old, false);
}

void jpatcher_dispose(t_jpatcher *x)
{
    // Later, from the queue: the caller may be a method of an object inside this patcher.
    if (x)
        defer_low(x, PLIX_METHOD(dispose_deferred), nullptr, 0, nullptr);
}

void jpatcher_resolveconflicts(t_jpatcher *x)
{
    if (x)
        g_jpatcher_seams.resolveconflicts_show(x);
}

void jpatcher_wclose(t_jpatcher *x)
{
    if (!x)
        return;
    // A view may close itself and leave the list while we go.
    for (void *v : jpatcher_listitems(x->p_views))
        if (jpatcher_inlist(x->p_views, v))
            object_method(v, csym_wclose);
}

void jpatcher_quittask(void)
{
    if (!s_globalnames)
        return;
    t_hashtab *t = s_globalnames;
    s_globalnames = nullptr;
    object_free(t);
}

void jpatcher_redrawqfn(t_jpatcher *x)
{
    if (!x)
        return;
    for (void *item : jpatcher_listitems(x->p_boxes)) {
        auto *b = (t_jbox *)item;
        // A redraw of one box may free another: only boxes still in the patcher are looked at.
        if (!b || !jpatcher_live_serial(b) || b->b_redrawstate == JBOX_REDRAW_NONE)
            continue;
        char state = b->b_redrawstate;
        b->b_redrawstate = JBOX_REDRAW_NONE;
        jpatcher_boxnotify(x, b, state == JBOX_REDRAW_CONTENTS ? csym_redrawcontents : csym_redraw);
    }
}

t_jpatcher *jpatcher_getpatcherfromid(symbol *patcherid)
{
    object *p = nullptr;
    if (!patcherid || !s_patcherids || hashtab_lookup(s_patcherids, patcherid, &p) != 0)
        return nullptr;
    return (t_jpatcher *)p;
}

t_atom_long jpatcher_instancecount(void)
{
    return s_jpatcher_instances;
}

} // extern "C"

void jpatcher_foreach(void (*fn)(t_jpatcher *p, void *data), void *data)
{
    if (!fn || !s_patcherids)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(s_patcherids, &n, &keys) != 0)
        return;
    std::vector<t_jpatcher *> all;
    for (long i = 0; i < n; i++) {
        object *p = nullptr;
        if (hashtab_lookup(s_patcherids, keys[i], &p) == 0 && p)
            all.push_back((t_jpatcher *)p);
    }
    if (keys)
        sysmem_freeptr(keys);
    for (t_jpatcher *p : all)
        fn(p, data);
}

extern "C" {

long jpatcher_hasvisibleview(t_jpatcher *x)
{
    // An embedded patcher is seen through the patcher whose view shows it.
    // Bounded, so that a patcher shown inside itself cannot hang the walk.
    for (int depth = 0; depth < 4096 && x && x->p_box && x->p_box->b_patcher &&
                        object_classname_compare(x->p_box, csym_bpatcher);
         depth++)
        x = x->p_box->b_patcher;
    if (!x)
        return 0;
    if (x->p_visviews > 0) {
        if (!x->p_views || linklist_getsize(x->p_views) == 0)
            post("patcher visviews positive, but no views");
        return 1;
    }
    if (x->p_visviews < 0)
        post("patcher visviews negative");
    return 0;
}

} // extern "C"

std::vector<void *> jpatcher_listitems(t_linklist *l)
{
    std::vector<void *> v;
    if (!l)
        return v;
    v.resize((size_t)linklist_getsize(l));
    t_atom_long n = v.empty() ? 0 : linklist_makearray(l, v.data(), (long)v.size());
    v.resize(n > 0 ? (size_t)n : 0);
    return v;
}

bool jpatcher_inlist(t_linklist *l, void *item)
{
    return l && item && linklist_objptr2index(l, item) >= 0;
}
