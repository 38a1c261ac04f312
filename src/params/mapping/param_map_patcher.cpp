/*
** The mapping table of a top-level patcher and the patcher layer's calls of it (param_map_patcher.h).
** Invariants: the "_parameter_map" object owns its table and frees it; the seams answer -1 for anything they
** refuse, so the editing controller records no step for it; every change made here sets the table's refresh
** element, which tells the table's clients "updatewindow" once per main-thread run.
*/
#include "params/mapping/param_map_patcher.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_registry.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <map>

namespace {

/* The table's object; it is a client of the parameter records it maps, to follow renames, ranges and frees. */
struct t_parameter_map_holder {
    // Must stay the first member: the patcher's extra table keeps the holder as a plain object
    // pointer, and holder_of casts that pointer straight back.
    object ob;
    t_parameter_map_table *table;
    // The keys are not owned. A record's free notice erases its entry, so no pointer stays here
    // past the record's life.
    std::map<object *, symbol *> *attached;   // each record and the long name it was mapped under
    t_qelem *refresh;                          // tells the clients "updatewindow"
};

// Null until parameter_map_init has run; until then parameter_map_frompatcher makes no table,
// whatever its create argument.
plixclass *s_holder_class = nullptr;

// Also runs on a half-built holder, when parameter_map_frompatcher gives up. The refresh element
// goes first, so no queued run can reach a holder being taken apart, and the table goes last,
// after the records are detached and the registry has let go of it.
void map_holder_free(t_parameter_map_holder *x)
{
    if (x->refresh)
        qelem_free(x->refresh);
    x->refresh = nullptr;
    if (x->attached)
        for (auto &e : *x->attached)
            object_detach_byptr(x, e.first);
    delete x->attached;
    x->attached = nullptr;
    parameter_map_registry_remove(x->table);   // no event reaches it from here on
    parameter_map_table_free(x->table);
    x->table = nullptr;
}

// Expects the top-level patcher itself and does not climb to it, so callers pass the result of
// map_top_of. Null when that patcher holds no table yet.
t_parameter_map_holder *holder_of(object *top)
{
    object *held = nullptr;
    static symbol *const key = gensym("##parameter_maps##");
    if (!top || object_obex_lookup(top, key, &held) != 0 || !held)
        return nullptr;
    return (t_parameter_map_holder *)held;
}

/* The refresh element's run: the table's clients (the mappings window) refill from the table. */
void map_holder_qfn(t_parameter_map_holder *x)
{
    static symbol *const updatewindow = gensym("updatewindow");
    object_notify(x, updatewindow, nullptr);
}

/* A change of the table of the top-level patcher: its clients hear of it on the main thread. */
void changed(object *top)
{
    if (t_parameter_map_holder *x = holder_of(top))
        if (x->refresh)
            qelem_set(x->refresh);
}

/* The record of the hub's parameter of that long name, or null. */
object *record_named(object *top, symbol *name)
{
    t_param_hub *hub = (t_param_hub *)parameter_get_hub_for_patcher(top, 0);
    t_param_api_info info = {};
    if (!hub || !name || param_hub_api_getinfo(hub, name, &info) != 0 || !info.owner)
        return nullptr;
    return (object *)object_parameter_lookup(info.owner, 0);
}

/* Becomes a client of the record of every mapped parameter name given. */
void attach_to(object *top, symbol *name)
{
    t_parameter_map_holder *x = holder_of(top);
    object *r = record_named(top, name);
    if (!x || !r || !x->attached || x->attached->count(r) != 0)
        return;
    // The answer cannot tell success from failure, so the record is entered in the map without a
    // test.
    object_attach_byptr_register(x, r, csym_nobox);   // answers null in every case
    (*x->attached)[r] = name;
}

// Walks the state's "parameter_map" form, which is keyed by kind and then by parameter name. With
// "midi" holding Cutoff and Gain and "key" holding Cutoff, attach_to is called three times but
// attaches two records, the second Cutoff being found already present.
void attach_all(object *top, t_dictionary *state)
{
    object *form = nullptr;
    if (!state || dictionary_getdictionary(state, gensym("parameter_map"), &form) != 0 || !form)
        return;
    long nk = 0;
    symbol **kinds = nullptr;
    if (dictionary_getkeys_ordered((t_dictionary *)form, &nk, &kinds) != 0)
        return;
    for (long i = 0; i < nk; ++i) {
        // Declared inside the loop so that each kind starts from null and zero; a kind whose
        // lookup fails cannot reuse the keys freed on the turn before.
        object *kd = nullptr;
        long np = 0;
        symbol **params = nullptr;
        if (dictionary_getdictionary((t_dictionary *)form, kinds[i], &kd) != 0 || !kd ||
            dictionary_getkeys_ordered((t_dictionary *)kd, &np, &params) != 0)
            continue;
        for (long j = 0; j < np; ++j)
            attach_to(top, params[j]);
        // Each key array is given back to the dictionary it came from, with its own count.
        dictionary_freekeys((t_dictionary *)kd, np, params);
    }
    dictionary_freekeys((t_dictionary *)form, nk, kinds);
}

// Hears the attached records and keeps the table in step with them. Notices from any other sender
// are dropped by the first test. The answer is null in every case.
void *map_holder_notify(t_parameter_map_holder *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x || !x->table || !msg || !sender || !x->attached || !x->attached->count((object *)sender))
        return nullptr;
    auto *r = (t_param_object *)sender;
    // A reference into the map, so assigning to it updates the stored name. It is the name the
    // table still uses when the record already carries a new one. After the erase below it refers
    // to nothing and must not be touched.
    symbol *&known = (*x->attached)[(object *)sender];
    bool refill = true;   // only what changes the table refreshes its clients: a value change does not
    if (msg == csym_free || msg == gensym("freeserver")) {
        parameter_map_table_forget(x->table, known);
        x->attached->erase((object *)sender);
    } else if (msg == gensym("rename") && data) {
        // The data is the old name and the record already has the new one: for Cutoff renamed to
        // Freq, the data is Cutoff and longname is Freq.
        parameter_map_table_rename(x->table, (symbol *)data, r->longname);
        known = r->longname;
    } else if (msg == csym_attr_modified && data) {
        refill = false;
        auto *name = (symbol *)object_method(data, gensym("getname"));
        // The comparison with the known name stops a second rename: once a "rename" notice has
        // been handled, known already equals longname and this branch does nothing.
        if (name == gensym("parameter_longname") && r->longname && known != r->longname) {
            parameter_map_table_rename(x->table, known, r->longname);
            known = r->longname;
            refill = true;
        }
        // Whichever of the three attributes changed, both ends are read afresh from the record, so
        // the table gets a matching pair.
        if (name == gensym("parameter_range") || name == gensym("parameter_mmin") || name == gensym("parameter_mmax")) {
            parameter_map_table_range(x->table, r->longname, object_attr_getfloat(r, gensym("parameter_mmin")),
                                      object_attr_getfloat(r, gensym("parameter_mmax")));
            refill = true;
        }
        // orphaned (a bogus state other than 0 and 3, which waits for a new owner): the mappings go
        if (name == gensym("parameter_bogus")) {
            const t_atom_long bogus = object_attr_getlong(r, gensym("parameter_bogus"));
            if (bogus != 0 && bogus != 3) {
                // Only the mappings go. The record stays attached, so its later renames still keep
                // the known name current.
                parameter_map_table_forget(x->table, known);
                refill = true;
            }
        }
    } else {
        refill = false;
    }
    if (refill && x->refresh)
        qelem_set(x->refresh);
    return nullptr;
}

// Falls back to the patcher itself when no top-level patcher is given for it, so the answer is
// null only for a null patcher.
object *map_top_of(object *patcher)
{
    if (!patcher)
        return nullptr;
    t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)patcher);
    return top ? (object *)top : patcher;
}

// Must spell the same name as the key in holder_of: gensym gives one symbol per spelling, and a
// table stored under one key is looked up under the other.
symbol *map_obex_key()
{
    static symbol *const s = gensym("##parameter_maps##");
    return s;
}

/* Kind and parameter of a full record dictionary. */
bool map_kind_and_dst(t_dictionary *d, symbol **kind, symbol **dst)
{
    return d && dictionary_getsym(d, gensym("srctype"), kind) == 0 && dictionary_getsym(d, gensym("dstname"), dst) == 0 &&
           (*kind)->s_name[0] && (*dst)->s_name[0];
}

} // namespace

// Looks up the stored holder first, which is what keeps one table per top-level patcher. With
// create 0 a missing table gives null and nothing is made.
t_parameter_map_table *parameter_map_frompatcher(object *patcher, long create)
{
    object *top = map_top_of(patcher);
    if (!top)
        return nullptr;
    object *held = nullptr;
    if (object_obex_lookup(top, map_obex_key(), &held) == 0 && held)
        return ((t_parameter_map_holder *)held)->table;
    if (!create || !s_holder_class)
        return nullptr;
    auto *x = (t_parameter_map_holder *)object_alloc(s_holder_class);
    if (!x)
        return nullptr;
    const t_parameter_map_access access = parameter_map_hub_access(top);
    x->table = parameter_map_table_new(top, &access);
    x->attached = new (std::nothrow) std::map<object *, symbol *>();
    x->refresh = qelem_new(x, PLIX_METHOD(map_holder_qfn));
    // The three parts are tested together only after all are assigned, so the free method finds
    // each one either valid or null.
    if (!x->table || !x->attached || !x->refresh || object_obex_store(top, map_obex_key(), &x->ob) != 0) {
        object_free(x);
        return nullptr;
    }
    // Registered only once the patcher holds the object, so a holder that failed to be stored is
    // never entered in the registry.
    parameter_map_registry_add(x->table);
    parameter_map_table_setlearn(x->table, parameter_map_learn_event);
    return x->table;
}

// Compares the holder's table with the one asked for, so a table whose owner holds a different one
// gets null.
object *parameter_map_tableobject(t_parameter_map_table *t)
{
    t_parameter_map_holder *x = t ? holder_of(map_top_of(parameter_map_table_owner(t))) : nullptr;
    return x && x->table == t ? &x->ob : nullptr;
}

long parameter_map_valueof_set(object *patcher, symbol *name)
{
    // no table yet: nothing is mapped, and none is made for a value change
    if (t_parameter_map_table *t = patcher && name ? parameter_map_frompatcher(patcher, 0) : nullptr)
        parameter_map_table_valuechanged(t, name);
    return 0;
}

// Makes the table when missing, as this may be the patcher's first mapping. Kind and parameter are
// passed as null here because the dictionary itself must supply them.
t_plixerr parameter_map_docreate_direct(t_jpatcher *p, t_dictionary *mapping)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 1);
    t_parameter_mapinfo *m = t ? parameter_mapinfo_fromdictionary((object *)p, nullptr, nullptr, mapping, nullptr, 0)
                               : nullptr;
    if (!m)
        return -1;
    const long r = parameter_map_table_store(t, m);
    if (r == 0) {
        attach_to(map_top_of((object *)p), m->dstname);
        changed(map_top_of((object *)p));
    }
    // The record belongs to this function and is freed whether or not the store succeeded, so its
    // dstname has to be read before this.
    sysmem_freeptr(m);
    return r == 0 ? 0 : -1;
}

t_plixerr parameter_map_dodelete_direct(t_jpatcher *p, t_dictionary *mapping)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    symbol *kind = nullptr, *dst = nullptr;
    if (!t || !map_kind_and_dst(mapping, &kind, &dst))
        return -1;
    if (parameter_map_table_delete(t, kind, dst) != 0)
        return -1;
    changed(map_top_of((object *)p));
    return 0;
}

// The first dictionary only identifies the mapping, by kind and parameter, and the second gives
// its new contents. A mapping that is not in the table is refused, so an update cannot create one.
t_plixerr parameter_map_doupdate_direct(t_jpatcher *p, t_dictionary *first, t_dictionary *second)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    symbol *kind = nullptr, *dst = nullptr;
    t_parameter_mapinfo stored;
    if (!t || !map_kind_and_dst(first, &kind, &dst) || parameter_map_table_lookup(t, kind, dst, &stored) != 0)
        return -1;
    t_parameter_mapinfo *m = parameter_mapinfo_fromdictionary((object *)p, kind, dst, second, nullptr, 0);
    if (!m)
        return -1;
    // a new range is kept inside the parameter's own
    if (std::fabs(m->min - stored.min) > PARAMETER_MAP_EPS || std::fabs(m->zod - stored.zod) > PARAMETER_MAP_EPS) {
        t_parameter_map_target target;
        if (parameter_map_hub_get(map_top_of((object *)p), dst, &target) == 0) {
            // For a parameter running from 0 to 127, a min of -5 becomes 0 and a zod of 200
            // becomes 127. Each end is clamped by itself, so an inverted range stays inverted.
            auto clamp = [&](double v) { return v <= target.pmin ? target.pmin : std::fmin(v, target.pmax); };
            m->min = clamp(m->min);
            m->zod = clamp(m->zod);
        }
    }
    // Whatever value the dictionary gave is dropped, so the stored mapping starts again from zero.
    m->last = 0;
    const long r = parameter_map_table_store(t, m);
    sysmem_freeptr(m);
    if (r != 0)
        return -1;
    changed(map_top_of((object *)p));
    return 0;
}

t_plixerr parameter_map_state_appendtodictionary(t_jpatcher *p, t_dictionary *state)
{
    if (!state)
        return -1;
    parameter_map_table_appendtodictionary(parameter_map_frompatcher((object *)p, 0), state);
    if (!dictionary_hasentry(state, gensym("parameter_map"))) {
        t_dictionary *empty = dictionary_new();
        if (!empty || dictionary_appenddictionary(state, gensym("parameter_map"), (object *)empty) != 0) {
            // Still owned here when the append failed; after a successful append it belongs to the
            // state.
            if (empty)
                object_free(empty);
            return -1;
        }
    }
    return 0;
}

// Records are attached only after the table has accepted the state, so a refused state leaves the
// attachments as they were and sets no refresh.
t_plixerr parameter_map_state_fromdictionary(t_jpatcher *p, t_dictionary *state, long check)
{
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 1);
    if (!t || parameter_map_table_fromdictionary(t, state, check) != 0)
        return -1;
    attach_all(map_top_of((object *)p), state);
    changed(map_top_of((object *)p));
    return 0;
}

t_plixerr parameter_map_savemappings(t_jpatcher *p, const char *filename, short path)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    parameter_map_table_appendtodictionary(parameter_map_frompatcher((object *)p, 0), d);
    // Stays null when the table wrote no entry, and is passed on like that. Otherwise it lives
    // inside d, which is why d is freed only after the file is written.
    object *form = nullptr;
    dictionary_getdictionary(d, gensym("parameter_map"), &form);
    const t_plixerr err = parameter_map_file_write((t_dictionary *)form, filename, path);
    object_free(d);
    return err;
}

t_plixerr parameter_map_loadmappings(t_jpatcher *p, const char *filename, short path)
{
    t_dictionary *file = nullptr;
    // The reader's own error codes go back to the caller unchanged; -3 is added below for a
    // patcher without a controller or a change the controller refuses.
    const long r = parameter_map_file_read(filename, path, &file);
    if (r != 0)
        return r;
    t_plixerr err = 0;
    if (dictionary_hasentry(file, gensym("parameter_map"))) {
        auto *c = p ? reinterpret_cast<t_jpatchercontroller *>(p->p_controller) : nullptr;
        err = c && jpatchercontroller_mapping_state(c, file) == 0 ? 0 : -3;
    }
    // Freed after the controller's call, which reads the mappings out of it.
    object_free(file);
    return err;
}

long parameter_map_init(void)
{
    if (s_holder_class)
        return 0;
    plixclass *c = class_new("_parameter_map", nullptr, PLIX_METHOD(map_holder_free),
                             (long)sizeof(t_parameter_map_holder), nullptr, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(map_holder_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_holder_class = c;
    // The seams below are filled only after the registry and the box class are ready, so the
    // patcher layer cannot call in before then.
    if (parameter_map_registry_init() != 0 || parameter_mapobj_init() != 0)
        return -1;
    g_parameter_map_seams.map_fromdictionary = parameter_map_state_fromdictionary;
    g_parameter_map_seams.map_appendtodictionary = parameter_map_state_appendtodictionary;
    g_parameter_map_seams.map_doupdate = parameter_map_doupdate_direct;
    g_parameter_map_seams.map_dodelete = parameter_map_dodelete_direct;
    g_parameter_map_seams.map_docreate = parameter_map_docreate_direct;
    // A dictionary without the entry is passed over, so loading a patcher that has no mappings
    // neither makes a table nor touches an existing one.
    g_jpatcher_seams.parameter_mappings_fromdictionary = [](t_jpatcher *p, t_dictionary *d) {
        // loading and pasting keep mappings of parameters not made yet
        if (d && dictionary_hasentry(d, gensym("parameter_map")))
            parameter_map_state_fromdictionary(p, d, 0);
    };
    return 0;
}
