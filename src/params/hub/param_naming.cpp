/*
** Naming a parameter record and entering it in its hub: finding the hub holder, making the hub and its two
** tables, choosing a long name unique in the name table (taking over an orphan of that name), what the record
** hears of its owner and patchers, and orphaning it when its owner goes.
** Invariants: after a load the name table maps the record's long name to it and the reverse table maps it back;
** an orphan keeps its entries until a newcomer takes them or the hub prunes it; every text made here is bounded
** (table names PARAM_HUB_TABLE_NAME_MAX, name bases PARAM_TEXT_SIZE).
*/
#include "params/hub/hub_private.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/param_output.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace hub_private;

namespace {

// Null for a null record, and for an orphan too, since its owner pointer has been cleared. Callers
// therefore test the answer before walking up from it.
object *owner_patcher(t_param_object *x)
{
    return x && x->owner ? obex_entry(x->owner, "#P") : nullptr;
}

/* The record the name table holds under name, or null. */
t_param_object *named(t_hashtab *htab, symbol *name)
{
    object *o = nullptr;
    if (!htab || !name || hashtab_lookup(htab, name, &o) != 0)
        return nullptr;
    return (t_param_object *)o;
}

/* Removes the record's entries from both tables when the reverse table knows it. */
void forget_entries(t_param_object *x, t_hashtab *htab, t_hashtab *rtab)
{
    // The reverse table gives the name under which the record was last entered, which can differ
    // from its current longname. The name entry goes only while it still maps to this record,
    // because another record may have claimed the name since.
    symbol *old = nullptr;
    if (!rtab || hashtab_lookupsym(rtab, record_key(x), &old) != 0)
        return;
    if (old && named(htab, old) == x)
        hashtab_chuckkey(htab, old);
    hashtab_chuckkey(rtab, record_key(x));
}

/* Takes an orphan's name out of both tables and off its hub holder, so freeing it touches neither. */
void release_orphan(t_param_object *orphan, symbol *name, t_hashtab *htab, t_hashtab *rtab)
{
    hashtab_chuckkey(htab, name);
    if (rtab)
        hashtab_chuckkey(rtab, record_key(orphan));
    // With an empty table name param_hub_forget returns at once. Otherwise freeing the orphan
    // could remove entries under a name that now belongs to the newcomer.
    orphan->hub_table_name = csym_emptyname;
}

bool inside_device_class(t_param_object *x, const char *cls)
{
    object *d = patcher_plugdevice(owner_patcher(x));
    return d && object_classname(d) == gensym(cls);
}

/* Runs a value into the owner through "parameter_maxval" inside setting state 0 with notification. */
void run_maxval(t_param_object *x, long ac, atom *av)
{
    if (ac <= 0 || !av)
        return;
    param_begin_setting_state(x, 0, 1);
    object_attr_setvalueof(x, hsym("parameter_maxval"), ac, av);
    param_end_setting_state(x);
}

/* The orphan whose notice is being handled on this thread while a newcomer takes it over. */
thread_local t_param_object *t_handing_over = nullptr;

/* A Paste Replace makes the new box before the old one goes: a new record whose name the old one still held is
** remembered here (with the transaction it was made in) until the old one is orphaned in that transaction. */
struct pending_newcomer {
    symbol *name;
    // Held as a plain pointer, with no attachment that would clear it when the record dies.
    // hand_over therefore looks for it in the hub's list before reading through it.
    t_param_object *newcomer;
    void *transaction;
};
thread_local std::vector<pending_newcomer> t_pending;

// The open command's address, used only for comparison: two records belong to the same edit when
// they saw the same pointer. Null when no command is open.
void *open_transaction(t_jpatcher *p)
{
    auto *c = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    return c ? (void *)c->c_opencommand : nullptr;
}

void free_later(t_param_object *x, symbol *, short, atom *)
{
    object_free(x);
}

// Compares addresses and never reads through r, so r may be a record that has already been freed.
// A null hub or one without a current list answers false.
bool listed(t_param_hub *hub, t_param_object *r)
{
    bool found = false;
    if (!hub || !hub->current || !hub->current->list)
        return false;
    t_linklist_walk w;
    linklist_walk_begin(hub->current->list, &w);
    while (void *q = linklist_walk_next(&w))
        if (q == r) {
            found = true;
            break;
        }
    // The loop breaks instead of returning so that a walk that was begun is also ended when the
    // record is found early.
    linklist_walk_end(&w);
    return found;
}

/* The orphan of a Paste Replace given to the record made for it: names, order, overrides and value, as if the
** new box had been made after the old one went. */
void hand_over(t_param_object *orphan, t_jpatcher *p)
{
    if (t_pending.empty() || !in_paste_replace(p))
        return;
    void *transaction = open_transaction(p);
    t_param_hub *hub = hub_of_patcher((object *)p);
    t_param_object *newcomer = nullptr;
    // Matching takes both the transaction and the long name, so entries from other edits stay in
    // place. The matching entry is erased even when its newcomer turns out to be unusable, and at
    // most one entry is used per orphan.
    for (size_t i = 0; i < t_pending.size(); ++i) {
        const pending_newcomer e = t_pending[i];
        if (e.transaction != transaction || e.name != orphan->longname)
            continue;
        t_pending.erase(t_pending.begin() + (long)i);
        // The order of the tests matters: listed must succeed before the newcomer's fields are
        // read. The record must also still have an owner and be in use.
        if (listed(hub, e.newcomer) && e.newcomer->owner && e.newcomer->bogus == PARAM_BOGUS_INUSE)
            newcomer = e.newcomer;
        break;
    }
    if (!newcomer)
        return;
    orphan->bogus = PARAM_BOGUS_REPLACED;   // the newcomer keeps its own settings
    // While this is set, read_cached answers from the orphan instead of asking the hub, and
    // param_object_loadfn defers freeing it. It must be cleared right after the load, or later
    // loads on this thread would take this orphan's values.
    t_handing_over = orphan;
    // param_object_loadfn returns early for a loaded record whose holder has not changed. Clearing
    // the flag lets the newcomer go through the whole load again and claim the orphan's name.
    newcomer->loaded = 0;
    param_object_loadfn(newcomer);
    t_handing_over = nullptr;
}

/* The cached values the hub keeps for the owner's box path (when it has them). */
struct cached_vals {
    symbol *longname = nullptr;
    symbol *shortname = nullptr;
    // Negative means that no order was cached, and the record then keeps its own.
    long order = -1;
    // This and overrides are owned by whoever called read_cached. param_object_loadfn has to free
    // both on each early return, or pass the overrides on to the record.
    t_atomarray *value = nullptr;
    t_dictionary *overrides = nullptr;
};

typedef t_atomarray *(*cachedvals_fn)(object *hub, symbol *boxpath, t_dictionary **d);

// Fills c from an answer laid out as long name, short name, order and value array, where the later
// parts may be absent. Fields without an answer keep their defaults. A hub that lacks the method
// leaves c untouched, even during a hand-over.
void read_cached(t_param_object *x, object *hub, cached_vals &c)
{
    method m = hub ? zgetfn(hub, hsym("getcachedvalsforboxpath")) : nullptr;
    if (!m)
        return;
    t_dictionary *d = nullptr;
    auto fn = reinterpret_cast<cachedvals_fn>(reinterpret_cast<void (*)(void)>(m));
    t_atomarray *answer = t_handing_over ? orphan_answer(t_handing_over, &d) : fn(hub, param_object_get_boxpath(x), &d);
    if (d)
        c.overrides = d;
    if (!answer)
        return;
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms(answer, &n, &av);
    // The overrides may come as a trailing dictionary instead of through d. It is cloned and
    // dropped from the count before the fixed positions are read: five atoms ending in a
    // dictionary become four, and index 3 is then the value. Four atoms ending in one become
    // three, and no value is read.
    if (!d && n > 0 && av[n - 1].a_type == A_OBJ && av[n - 1].a_w.w_obj &&
        object_classname(av[n - 1].a_w.w_obj) == hsym("dictionary")) {
        c.overrides = dictionary_clone((t_dictionary *)av[n - 1].a_w.w_obj);
        --n;
    }
    auto name_of = [](atom *a) {
        atom fixed;
        // Strings are turned into symbols without being freed here, because they still belong to
        // the answer, which is released as a whole at the end.
        parameter_atom_fix_objects(a, &fixed, 0);
        if (fixed.a_type == A_OBJ && fixed.a_w.w_obj) // a dictionary clone: not a name
            object_free(fixed.a_w.w_obj);
        return fixed.a_type == A_SYM ? fixed.a_w.w_sym : nullptr;
    };
    if (n >= 1)
        c.longname = name_of(av);
    if (n >= 2 && n <= 4)
        c.shortname = name_of(av + 1);
    if (n >= 3 && n <= 4)
        c.order = (long)atom_getlong(av + 2);
    // Cloned so that the value outlives the answer, which is freed just below.
    if (n == 4 && av[3].a_type == A_OBJ && av[3].a_w.w_obj &&
        object_classname(av[3].a_w.w_obj) == hsym("atomarray"))
        c.value = atomarray_clone((t_atomarray *)av[3].a_w.w_obj);
    object_free(answer);
}

void announce(t_param_object *x, const char *attr)
{
    object_attr_touch(x, hsym(attr));
}

/* Sets the record's long name to name, announcing it when it changed. */
void settle_name(t_param_object *x, symbol *name)
{
    if (x->longname == name)
        return;
    x->longname = name;
    announce(x, "parameter_longname");
}

/* The keys a values dictionary keeps beside the long names: a parameter of such a name would lose its value
** there, so the name counts as taken. */
bool reserved_name(symbol *name)
{
    return name == gensym("blob") || name == gensym("fileref");
}

enum class pick { chosen, same, failed };

/* Bisects for a free name "base[n]" (Part of the load, step 10). */
pick unique_name(t_param_object *x, symbol *candidate, t_hashtab *htab, t_hashtab *rtab, symbol **chosen,
                 t_param_object **taken)
{
    char base[PARAM_TEXT_SIZE];
    std::snprintf(base, sizeof base, "%s", candidate->s_name);
    if (char *bracket = std::strchr(base, '['))
        *bracket = 0;
    long lo = 1;
    // A table of size entries can't hold all of the names from 1 to size + 1, so a free number
    // exists in this range. The minimum of 2 covers an empty table, which is searched when the
    // candidate is a reserved name: "blob" then becomes "blob[1]".
    long hi = (long)hashtab_getsize(htab) + 1;
    if (hi < 2)
        hi = 2;
    char text[PARAM_TEXT_SIZE + 32];
    // Each round either lowers hi towards a free name or moves lo past a taken one; lo never passes the
    // table's size + 1, where every name is free, so the loop ends.
    for (long guard = 0; guard < 4 * 64 + 2 * (long)hashtab_getsize(htab) + 8; ++guard) {
        // The midpoint rounded up. With three entries, among them "gain" and "gain[1]", the range
        // 1 to 4 tries 3 (free), then 2 (free), then 1 (taken), which moves lo to 2. Number 2 is
        // tried again, nothing lower is left, and "gain[2]" is chosen.
        const long n = (long)((double)(lo + hi) * 0.5 + 0.5);
        std::snprintf(text, sizeof text, "%s[%ld]", base, n);
        symbol *name = gensym(text);
        t_param_object *o = named(htab, name);
        if (!o) {
            // A free name is accepted only once no lower number remains in the range, which pulls
            // the result towards small numbers. Because this is a bisection, a gap below a taken
            // number can be passed over.
            hi = n - 1;
            if (lo < n)
                continue;
            *chosen = name;
            return pick::chosen;
        }
        // The record's own earlier entry counts as a match, so a repeated load keeps its number.
        // This works only while that entry is still in the table, which is why the caller removes
        // old entries after this call.
        if (o == x) {
            settle_name(x, name);
            x->loaded = 1;
            return pick::same;
        }
        // An orphan found under a numbered name gives the name up, but its settings are not
        // copied. The caller receives it in taken and must free it.
        if (orphaned(o)) {
            release_orphan(o, name, htab, rtab);
            *taken = o;
            *chosen = name;
            return pick::chosen;
        }
        // Keeps the range from closing as lo moves past a taken number: with lo and hi both 1 and
        // number 1 taken, both become 2 and the next round tries 2.
        hi = hi > lo + 1 ? hi : lo + 1;
        lo = n + 1;
    }
    return pick::failed;
}

/* The box's scripting name, or a unique box name for the owner's class in the holder. */
symbol *default_name(t_param_object *x, object *holder)
{
    if (t_jbox *box = (t_jbox *)obex_entry(x->owner, "#B")) {
        symbol *v = jbox_get_varname(box);
        if (v && v->s_name[0])
            return v;
    }
    return jpatcher_uniqueboxname((t_jpatcher *)holder, object_classname(x->owner));
}

/* The owner's real value taken as the record's value without notification. */
void owner_value_quiet(t_param_object *x, double real)
{
    // Keeps the record's current setting state and uses 0 when that is negative. The last argument
    // to param_begin_setting_state is 0 here, where run_maxval passes 1.
    const long state = param_get_setting_state(x);
    param_begin_setting_state(x, state < 0 ? 0 : state, 0);
    // The owner reports real units, while the automation value is kept on the record's linear
    // scale, so it is converted first.
    param_object_set_automation_value(x, param_object_real2linear(x, real));
    param_end_setting_state(x);
}

// True when the open command's name contains the translated form of one of the words. A partial
// match is enough here, unlike in in_paste_replace, which needs the whole name.
bool transaction_names(t_jpatcher *p, std::initializer_list<const char *> words)
{
    auto *c = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!c || !c->c_opencommand || !c->c_opencommand->c_name)
        return false;
    for (const char *w : words) {
        const char *tr = g_jpatchercontroller_seams.transaction_text(gensym(w));
        // An empty translation has to be skipped, because strstr finds an empty string in every
        // name and would make the answer true.
        if (tr && tr[0] && std::strstr(c->c_opencommand->c_name, tr))
            return true;
    }
    return false;
}

} // namespace

namespace hub_private {

// Builds the same layout that read_cached takes from a hub, so that a hand-over runs through the
// ordinary load. There are three atoms without a stored value and four with one. The caller owns
// both the answer and the cloned overrides.
t_atomarray *orphan_answer(t_param_object *orphan, t_dictionary **overrides)
{
    atom entry[4];
    atom_setsym(entry, orphan->longname);
    atom_setsym(entry + 1, orphan->shortname);
    atom_setlong(entry + 2, orphan->order);
    long n = 3;
    if (orphan->orphan_value && orphan->orphan_count > 0) {
        std::vector<atom> value((size_t)orphan->orphan_count);
        // Dictionaries in the value are cloned, so the array may free its children without
        // touching what the orphan still holds.
        for (long i = 0; i < orphan->orphan_count; ++i)
            parameter_atom_fix_objects(orphan->orphan_value + i, &value[(size_t)i], 0);
        if (t_atomarray *v = atomarray_new(orphan->orphan_count, value.data())) {
            atomarray_flags(v, ATOMARRAY_FLAG_FREECHILDREN);
            atom_setobj(entry + 3, v);
            n = 4;
        }
    }
    if (overrides && orphan->overrides)
        *overrides = dictionary_clone(orphan->overrides);
    t_atomarray *answer = atomarray_new(n, entry);
    if (answer)
        atomarray_flags(answer, ATOMARRAY_FLAG_FREECHILDREN);
    else if (n == 4)
        object_free(entry[3].a_w.w_obj);
    return answer;
}

bool alive(void *o)
{
    // Reads the object's header, so a non-null pointer must still refer to readable memory.
    return o && ((object *)o)->o_magic == OB_MAGIC;
}

object *patcher_plugdevice(object *patcher)
{
    // The method is looked up before it is called, so a patcher that doesn't answer
    // "getplugdevice" gives null. The device comes back through the pointer argument, not as the
    // return value.
    if (!patcher || !zgetfn(patcher, hsym("getplugdevice")))
        return nullptr;
    object *d = nullptr;
    object_method(patcher, hsym("getplugdevice"), &d);
    return d;
}

bool device_is_sequencer(object *device)
{
    symbol *cls = device ? object_classname(device) : nullptr;
    return cls && (cls == hsym("xvt_device") || cls == hsym("tarvixowner"));
}

void set_long(void *o, const char *attr, t_atom_long v)
{
    object_attr_setlong(o, gensym(attr), v);
}

bool in_paste_replace(t_jpatcher *p)
{
    auto *c = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    const char *name = c && c->c_opencommand ? c->c_opencommand->c_name : nullptr;
    if (!name || !name[0])
        return false;
    // The command may be named by its menu label or by its transaction text, so the name is
    // compared whole with both. Empty labels are skipped.
    for (const char *label : {g_jpatchercontroller_seams.command_label(gensym("pastereplace")),
                              g_jpatchercontroller_seams.transaction_text(gensym("Paste Replace"))})
        if (label && label[0] && std::strcmp(name, label) == 0)
            return true;
    return false;
}

t_param_hub *hub_of_patcher(object *patcher)
{
    object *holder = patcher ? (object *)jpatcher_get_hubholder((t_jpatcher *)patcher) : nullptr;
    // Passes 0 for create: this only finds a hub that already exists and never makes one as a side
    // effect.
    return (t_param_hub *)parameter_get_hub_for_patcher(holder, 0);
}

} // namespace hub_private

extern "C" {

// The name is built from the patcher's address, so the hub and each of its records arrive at the
// same symbol independently, and that symbol leads to both tables. It identifies the holder only
// while the holder exists.
symbol *param_object_patcher_to_hashtab_name(object *patcher)
{
    if (!patcher)
        return csym_emptyname;
    char text[PARAM_HUB_TABLE_NAME_MAX + 1];
    std::snprintf(text, sizeof text, "__parameter_%p", (void *)patcher);
    return gensym(text);
}

// Returns the hub stored on the patcher. With create set, it makes the missing tables first and
// then the hub. Each table is made only if absent, so a call after a failed hub creation picks up
// the tables that are already there.
object *parameter_get_hub_for_patcher(object *patcher, long create)
{
    if (!patcher)
        return nullptr;
    if (object *hub = obex_entry(patcher, "_parameter_hub"))
        return hub;
    if (!create || !hub_class())
        return nullptr;
    symbol *name = param_object_patcher_to_hashtab_name(patcher);
    if (!name_table(name)) {
        t_hashtab *htab = hashtab_new(PARAM_HUB_TABLE_SLOTS);
        if (!htab)
            return nullptr;
        object_register(table_namespace(), name, htab);
        // The name table is stored on the patcher as a reference only, so clearing the patcher's
        // own table doesn't free it.
        object_obex_storeflags(patcher, hsym("_parameter_hash"), (object *)htab, OBJ_FLAG_REF);
    }
    // The reverse table hangs directly on the table name's symbol, while the name table is
    // registered in a namespace under that same symbol.
    if (!name->s_thing) {
        t_hashtab *rtab = hashtab_new(PARAM_HUB_TABLE_SLOTS);
        // The values in this table are symbols, not objects, and the data flag keeps the table
        // from treating them as objects to be freed.
        if (rtab)
            hashtab_flags(rtab, OBJ_FLAG_DATA);
        name->s_thing = (object *)rtab;
    }
    t_param_hub *hub = param_hub_new(patcher);
    if (!hub)
        return nullptr;
    object_obex_store(patcher, hsym("_parameter_hub"), &hub->ob);
    object_attach_byptr_register(patcher, hub, csym_nobox);
    return &hub->ob;
}

object *parameter_gethub(struct _jpatcher *p, long make)
{
    return parameter_get_hub_for_patcher((object *)p, make);
}

void param_hub_forget(t_param_object *x)
{
    if (!x || !x->hub_table_name || x->hub_table_name == csym_emptyname)
        return;
    t_hashtab *htab = name_table(x->hub_table_name);
    t_hashtab *rtab = reverse_table(x->hub_table_name);
    // Only the record's own entry is removed. If another record now holds the long name, its entry
    // stays.
    if (htab && named(htab, x->longname) == x)
        hashtab_chuckkey(htab, x->longname);
    if (rtab)
        hashtab_chuckkey(rtab, record_key(x));
    // Makes a second call do nothing. A later param_object_toplevelpatcher fills the name in again
    // while the record has an owner.
    x->hub_table_name = csym_emptyname;
}

object *param_object_toplevelpatcher(t_param_object *x)
{
    object *p = owner_patcher(x);
    object *holder = p ? (object *)jpatcher_get_hubholder((t_jpatcher *)p) : nullptr;
    // Besides finding the holder, this fills in an empty table name. A name that is already set is
    // left alone here, and param_object_loadfn replaces it when the record is loaded into a
    // holder.
    if (holder && (!x->hub_table_name || x->hub_table_name == csym_emptyname))
        x->hub_table_name = param_object_patcher_to_hashtab_name(holder);
    return holder;
}

long param_object_determine_readonly(t_param_object *x)
{
    auto *p = (t_jpatcher *)owner_patcher(x);
    t_jpatcher *holder = p ? jpatcher_get_hubholder(p) : nullptr;
    // Climbs from the owner's patcher up to the holder, which is not tested itself. A box directly
    // in the holder gives 0, while one in a nested patcher with a file path of its own gives 1.
    // The depth limit ends the climb even if the parent chain never reaches the holder.
    for (int depth = 0; p && p != holder && depth < 4096; ++depth) {
        symbol *fp = object_attr_getsym(p, hsym("filepath"));
        if (fp && fp->s_name[0])
            return 1;
        p = jpatcher_getparentpatcher(p);
    }
    return 0;
}

// Turns an atom into one that can be kept: strings become symbols, dictionaries become clones that
// the caller must free, and other objects become the empty name. src and dst may be the same atom,
// since the object is read before dst is written. free_strings also releases the source string.
void parameter_atom_fix_objects(const atom *src, atom *dst, long free_strings)
{
    if (!src || !dst)
        return;
    if (src->a_type != A_OBJ) {
        *dst = *src;
        return;
    }
    object *o = src->a_w.w_obj;
    symbol *cls = o ? object_classname(o) : nullptr;
    if (o && cls == hsym("string")) {
        const char *text = ((t_string *)o)->s_text;
        atom_setsym(dst, gensym(text ? text : ""));
        if (free_strings)
            object_free(o);
        return;
    }
    if (o && cls == hsym("dictionary")) {
        if (t_dictionary *copy = dictionary_clone((t_dictionary *)o)) {
            atom_setobj(dst, copy);
            return;
        }
    }
    atom_setsym(dst, csym_emptyname);
}

void param_object_get_automation_state(t_param_object *x)
{
    if (!x || !x->owner || x->index < 0)
        return;
    object *device = param_object_get_plugdevice(x);
    if (!device)
        return;
    atom a, rv;
    atom_setlong(&a, x->index);
    atom_setlong(&rv, 0);
    // Marks the answer as absent. If the device sets no long, the state below becomes 0.
    rv.a_type = A_NOTHING;
    object_method_typed(device, hsym("getparameterstate"), 1, &a, &rv);
    set_long(x, "parameter_automation_state", rv.a_type == A_LONG ? rv.a_w.w_long : 0);
}

void param_object_loadfn(t_param_object *x)
{
    if (!x)
        return;
    object *holder = param_object_toplevelpatcher(x);
    // A record that is marked bogus and was never loaded takes no part in the tables.
    if (!holder || (x->bogus != 0 && !x->loaded))
        return;
    // A record that was loaded under another holder is moved: its attachment is switched and the
    // whole load runs again. With the same holder, only a record that is not yet loaded goes on.
    if (holder != x->hub_holder) {
        if (x->hub_holder)
            object_detach_byptr(x, x->hub_holder);
        object_attach_byptr_register(x, holder, csym_nobox);
        x->hub_holder = holder;
    } else if (x->loaded) {
        return;
    }
    object *hub = parameter_get_hub_for_patcher(holder, 1);
    if (!hub)
        post("missing phub in loadfn\n");
    x->hub_cache = hub;
    x->hub_cached = hub ? 1 : 0;

    // The clock runs on the hub's scheduler, so one made for a previous hub must be replaced.
    if (x->data_clock)
        object_free(x->data_clock);
    x->data_clock = (object *)param_dataclock_new_withscheduler(
        &x->ob, PLIX_METHOD(param_object_speedlim_cfn), hub ? param_hub_getscheduler((t_param_hub *)hub) : nullptr);

    x->hub_table_name = param_object_patcher_to_hashtab_name(holder);
    t_hashtab *htab = name_table(x->hub_table_name);
    if (!htab)
        post("missing htab in loadfn\n");
    t_hashtab *rtab = reverse_table(x->hub_table_name);
    if (!rtab)
        post("missing rtab in loadfn\n");

    cached_vals c;
    read_cached(x, hub, c);
    // A cached name takes precedence over the name the record came with.
    symbol *candidate = c.longname ? c.longname : x->longname;
    symbol *shortname = c.shortname ? c.shortname : x->shortname;
    bool longname_changed = false, shortname_changed = false;
    if (!x->longname || x->longname == csym_emptyname) {
        candidate = default_name(x, holder);
        if (!candidate)
            candidate = gensym("parameter");
        // Stored at once, so the comparison with chosen further down sees a rename only if the
        // uniqueness step changes this name.
        x->longname = candidate;
        longname_changed = true;
    }

    t_param_object *taken = nullptr;
    symbol *chosen = candidate;
    t_param_object *found = named(htab, candidate);
    // The name already leads to this record, so there is nothing to enter or announce. The cached
    // clones have no taker and are freed.
    if (htab && found == x) {
        x->loaded = 1;
        if (c.value)
            object_free(c.value);
        if (c.overrides)
            object_free(c.overrides);
        return;
    }
    if (htab && found && orphaned(found)) {
        forget_entries(x, htab, rtab);
        // Only a plain orphan passes its settings on. One marked as replaced gives up its name,
        // while the new record keeps its own settings. The copy comes before the orphan is
        // released and well before it is freed.
        if (found->bogus == PARAM_BOGUS_ORPHANED)
            param_object_copy(found, x);
        x->bogus = PARAM_BOGUS_INUSE;
        release_orphan(found, candidate, htab, rtab);
        object_obex_storeflags(x->owner, hsym("_parameter"), &x->ob, OBJ_FLAG_DATA);
        taken = found;
    } else if (htab && (found || reserved_name(candidate))) {
        // A record of a Paste Replace made while the one it replaces still holds the name takes it later.
        if (found && !t_handing_over && in_paste_replace((t_jpatcher *)owner_patcher(x)))
            t_pending.push_back({candidate, x, open_transaction((t_jpatcher *)owner_patcher(x))});
        const pick p = unique_name(x, candidate, htab, rtab, &chosen, &taken);
        if (p != pick::chosen) {
            if (c.value)
                object_free(c.value);
            if (c.overrides)
                object_free(c.overrides);
            return;
        }
        // Must come after unique_name, which has to see the record's own entry in order to answer
        // same.
        forget_entries(x, htab, rtab);
    } else {
        forget_entries(x, htab, rtab);
    }

    if (chosen != x->longname) {
        symbol *old = nullptr;
        // A name still waiting here comes from an earlier rename that has not been announced. It
        // is kept as the old name, and only its leftover entries are removed. Otherwise the
        // current name is saved for the "rename" notice at the end.
        if (object_obex_lookup(x, hsym("old_longname"), (object **)&old) == 0 && old) {
            if (named(htab, old) == x)
                hashtab_chuckkey(htab, old);
            symbol *back = nullptr;
            if (rtab && hashtab_lookupsym(rtab, record_key(x), &back) == 0 && back == old)
                hashtab_chuckkey(rtab, record_key(x));
        } else {
            object_obex_storesym(x, hsym("old_longname"), x->longname);
        }
        x->longname = chosen;
        longname_changed = true;
    }
    if (shortname && shortname != x->shortname) {
        x->shortname = shortname;
        shortname_changed = true;
    }
    if (!x->shortname || x->shortname == csym_emptyname) {
        x->shortname = x->longname;
        shortname_changed = true;
    }
    if (c.order >= 0 && c.order != x->order)
        x->order = c.order;
    x->readonly = (char)param_object_determine_readonly(x);

    if (htab)
        hashtab_store(htab, x->longname, &x->ob);
    if (rtab)
        hashtab_storeflags(rtab, record_key(x), (object *)x->longname, OBJ_FLAG_DATA);
    // The hub's current data must point to the new record before the taken one is freed below.
    if (taken && hub)
        param_hub_substitute_curdata((t_param_hub *)hub, taken, x);

    if (c.overrides) {
        long n = 0;
        symbol **keys = nullptr;
        dictionary_getkeys(c.overrides, &n, &keys);
        for (long i = 0; i < n; ++i) {
            const char *k = keys[i]->s_name;
            // These were settled above. Setting the long name again here would bypass the
            // uniqueness search and the table entries already made.
            if (!std::strcmp(k, "parameter_longname") || !std::strcmp(k, "parameter_shortname") ||
                !std::strcmp(k, "parameter_order"))
                continue;
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(c.overrides, keys[i], &ac, &av) == 0 && ac > 0)
                object_attr_setvalueof(x, keys[i], ac, av);
        }
        dictionary_freekeys(c.overrides, n, keys);
        if (x->overrides)
            object_free(x->overrides);
        // The record takes ownership of the cached dictionary, so it is not freed on this path.
        x->overrides = c.overrides;
    }

    x->loaded = 1;
    param_object_parameter_do_tarvixval_set(x, x->linear_value);

    // A cached value wins over the initial value, so a restored or handed-over parameter isn't
    // reset. With neither, the record keeps the value it has.
    if (c.value) {
        long ac = 0;
        atom *av = nullptr;
        atomarray_getatoms(c.value, &ac, &av);
        run_maxval(x, ac, av);
        object_free(c.value);
    } else if (x->initial_value && x->initial_enable == 1 && !inside_device_class(x, "plixtilde_plugdevice")) {
        const bool sequencer = device_is_sequencer(patcher_plugdevice(owner_patcher(x)));
        const bool gathered = hub && param_hub_has_gathered((t_param_hub *)hub);
        // Outside a sequencer the initial value is always applied at this point. Inside one, it
        // needs automation state 0 and either a hub that has gathered or a hidden parameter: a
        // stored parameter in a hub that has not gathered keeps its value.
        if (!sequencer || (x->automation_state == 0 && (gathered || x->visibility == PARAM_VIS_HIDDEN))) {
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms(x->initial_value, &ac, &av);
            run_maxval(x, ac, av);
        }
    }
    x->automation.value = x->linear_value;
    // The taken record is freed only after the tables, the hub's data and the value have moved to
    // the new one.
    if (taken && taken == t_handing_over)
        defer_low(taken, PLIX_METHOD(free_later), nullptr, 0, nullptr);   // its own notice is still running
    else if (taken)
        object_free(taken);
    param_object_get_automation_state(x);

    // The announcements come last, so a listener that looks the parameter up finds its tables and
    // value already in place.
    if (longname_changed) {
        announce(x, "parameter_longname");
        symbol *old = nullptr;
        if (object_obex_lookup(x, hsym("old_longname"), (object **)&old) == 0 && old) {
            // Removed before the notice goes out, so that the next rename starts from the name in
            // force then.
            if (t_hashtab *obex = object_obex_get(x))
                hashtab_chuckkey(obex, hsym("old_longname"));
            if (old->s_name[0])
                object_notify(x, hsym("rename"), old);
        }
    }
    if (shortname_changed)
        announce(x, "parameter_shortname");
}

void param_object_bogusify(t_param_object *x, object *owner)
{
    if (!x)
        return;
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        // Without its owner the record can no longer take itself out of the owner's table when freed, and an
        // orphan lives on in its hub: the owner's table must not free it.
        object *held = nullptr;
        if (object_obex_lookup(x->owner, hsym("_parameter"), &held) == 0 && held == &x->ob)
            if (t_hashtab *obex = object_obex_get(x->owner))
                hashtab_keyflags(obex, hsym("_parameter"), OBJ_FLAG_REF);
    }
    // The record has no holder, either because it never got that far in a load or because the
    // holder was freed first. No hub can keep it as an orphan, so it only drops its owner.
    if (!x->hub_holder) {
        x->owner = nullptr;
        return;
    }
    object_detach_byptr(x, x->hub_holder);
    x->hub_holder = nullptr;
    int32_t state = PARAM_BOGUS_ORPHANED;
    object *o = owner ? owner : x->owner;
    if (o) {
        // Read while x->owner is still set. It becomes the path under which the orphan is
        // remembered.
        symbol *path = param_object_get_boxpath(x);
        object_detach_byptr(o, x);
        auto *p = (t_jpatcher *)obex_entry(o, "#P");
        // These edits count as a replacement, so a record that later takes the name keeps its own
        // settings. De-encapsulating is looked for on the parent patcher's open command, the
        // others on the box's own patcher.
        if (transaction_names(p, {"replace", "Prototype", "Encapsulate"}) ||
            transaction_names(p ? jpatcher_getparentpatcher(p) : nullptr, {"De-encapsulate"}))
            state = PARAM_BOGUS_REPLACED;
        // Releases what an earlier orphaning left behind, including the cloned dictionaries,
        // before the new value is stored.
        for (long i = 0; i < x->orphan_count; ++i)
            if (x->orphan_value[i].a_type == A_OBJ && x->orphan_value[i].a_w.w_obj)
                object_free(x->orphan_value[i].a_w.w_obj);
        sysmem_freeptr(x->orphan_value);
        x->orphan_value = nullptr;
        x->orphan_count = 0;
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(x, hsym("parameter_maxval"), &ac, &av) == 0 && ac > 0 && av) {
            // Fixed in place, because the record keeps this array as its orphan value and the
            // strings and dictionaries in it may not outlive the owner.
            for (long i = 0; i < ac; ++i)
                parameter_atom_fix_objects(av + i, av + i, 0);
            x->orphan_value = av;
            x->orphan_count = ac;
        } else {
            sysmem_freeptr(av);
        }
        x->orphan_boxpath = path ? path : csym_emptyname;
        x->owner = nullptr;
    }
    // These were found through the owner and the holder, both of which the record has now let go
    // of.
    x->hub_cache = x->plugdevice_cache = x->valueof_cache = nullptr;
    x->hub_cached = x->plugdevice_cached = x->valueof_cached = 0;
    set_long(x, "parameter_bogus", state);
    // Uses o, because x->owner has been cleared by now.
    if (t_jpatcher *p = o ? (t_jpatcher *)obex_entry(o, "#P") : nullptr)
        hand_over(x, p);   // x may be taken over here: nothing after this touches it
}

void *param_object_notify(t_param_object *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x || !msg)
        return nullptr;
    const char *m = msg->s_name;
    if (!std::strcmp(m, "free")) {
        // When the owner goes, the record becomes an orphan. When the holder goes first, the
        // record only loses its holder and caches, and the owner's later notice takes the short
        // path in param_object_bogusify.
        if (sender && sender == x->owner)
            param_object_bogusify(x, x->owner);
        else if (sender && sender == x->hub_holder) {
            // The holder's hub and device go with it: nothing may answer from the caches afterwards.
            object_detach_byptr(x, x->hub_holder);
            x->hub_holder = nullptr;
            x->hub_cache = x->plugdevice_cache = nullptr;
            x->hub_cached = x->plugdevice_cached = 0;
        }
        return nullptr;
    }
    if (!std::strcmp(m, "loadbang_parameter")) {
        param_object_loadfn(x);
        return nullptr;
    }
    if (!sender || sender != x->owner)
        return nullptr;
    if (!std::strcmp(m, "attr_modified")) {
        auto *name = data ? (symbol *)object_method(data, hsym("getname")) : nullptr;
        if (!name)
            return nullptr;
        // With linked names, a new scripting name on the box becomes the parameter's long name.
        // in_name_sync blocks this while a name is already being synchronised, so the two can't
        // keep triggering each other.
        if (name == hsym("varname") && x->linknames == 1 && !x->in_name_sync) {
            if (object *valueof = param_object_get_valueof(x)) {
                if (t_jbox *box = (t_jbox *)obex_entry(x->owner, "#B"))
                    if (symbol *v = jbox_get_varname(box))
                        object_attr_setsym(valueof, hsym("parameter_longname"), v);
            }
        }
        // Changes to a loaded read-only parameter are recorded as overrides. The key drops only
        // the leading underscore, so "_parameter_foo" is stored as "parameter_foo", the form in
        // which param_object_loadfn applies it again.
        if (x->loaded == 1 && x->readonly == 1 && !std::strncmp(name->s_name, "_parameter_", 11)) {
            long ac = 0;
            atom *av = nullptr;
            if (object_attr_getvalueof(x->owner, name, &ac, &av) == 0 && ac > 0 && av) {
                if (!x->overrides)
                    x->overrides = dictionary_new();
                symbol *key = gensym(name->s_name + 1);
                if (x->overrides) {
                    // The old entry is deleted first, so the key holds just the latest value.
                    dictionary_deleteentry(x->overrides, key);
                    if (ac == 1)
                        dictionary_appendatom(x->overrides, key, av);
                    else
                        dictionary_appendatoms(x->overrides, key, ac, av);
                }
            }
            sysmem_freeptr(av);
        }
        return nullptr;
    }
    if (!std::strcmp(m, "modified") || !std::strcmp(m, "setvalueof")) {
        auto *hub = (t_param_hub *)param_object_get_hub(x);
        // While the hub is applying its table, owner notices are ignored entirely, including the
        // update at the end.
        if (hub && hub->applying_table)
            return nullptr;
        const bool numeric = x->type <= PARAM_TYPE_ENUM;
        // Chooses between keeping the owner's whole value and taking a single number. A stored
        // numeric parameter goes through the first path and other numeric ones through the second.
        // A hidden blob takes neither and gets only the update below.
        const bool keeps = (numeric && x->visibility == PARAM_VIS_STORED) ||
                           (x->type == PARAM_TYPE_BLOB && x->visibility != PARAM_VIS_HIDDEN) ||
                           (x->type == PARAM_TYPE_FILE && x->visibility != PARAM_VIS_HIDDEN &&
                            !device_is_sequencer(patcher_plugdevice(owner_patcher(x))));
        if (keeps) {
            long ac = 0;
            atom *av = nullptr;
            if (object_getvalueof_ext(x->owner, &ac, &av, x) == 0)
                param_object_parameter_setblobval(x, ac, av);
            sysmem_freeptr(av);
        } else if (numeric && __atomic_load_n(&x->busy, __ATOMIC_ACQUIRE) == 0 &&
                   zgetfn(x->owner, hsym("getvalueof")) && zgetfn(x->owner, hsym("setvalueof"))) {
            long ac = 0;
            atom *av = nullptr;
            object_getvalueof_ext(x->owner, &ac, &av, x);
            // The extended call gave no number, so the plain one is tried. The first buffer is
            // freed and the pointer cleared before it is passed again.
            if (ac < 1 || !av || (av[0].a_type != A_LONG && av[0].a_type != A_FLOAT)) {
                sysmem_freeptr(av);
                ac = 0;
                av = nullptr;
                object_getvalueof(x->owner, &ac, &av);
            }
            if (ac >= 1 && av && (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))
                owner_value_quiet(x, atom_getfloat(av));
            sysmem_freeptr(av);
        }
        param_object_update_values(x);
    }
    return nullptr;
}

} // extern "C"
