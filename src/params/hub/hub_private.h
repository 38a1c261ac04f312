/*
** What the hub's files share and nobody else uses: the names they look things up by, the small look-ups of
** records and patchers, and the hub class. Invariant: every helper here accepts null and answers null or 0
** for it, so callers test once.
*/
#ifndef PLIX_PARAMS_HUB_HUB_PRIVATE_H
#define PLIX_PARAMS_HUB_HUB_PRIVATE_H

#include "params/hub/param_hub.h"

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"

#include <vector>

namespace hub_private {

inline symbol *hsym(const char *s)
{
    return gensym(s);
}

/* The namespace the name tables are registered in: the word parameter between two double quotes. */
inline symbol *table_namespace()
{
    return gensym("\"parameter\"");
}

/* The obex entry of o under key, or null. */
inline object *obex_entry(void *o, const char *key)
{
    object *v = nullptr;
    if (!o || object_obex_lookup(o, gensym(key), &v) != 0)
        return nullptr;
    return v;
}

/* The name table registered for the patcher whose table name is name, and its reverse table. */
inline t_hashtab *name_table(symbol *name)
{
    if (!name || !name->s_name[0])
        return nullptr;
    return (t_hashtab *)object_findregistered(table_namespace(), name);
}

inline t_hashtab *reverse_table(symbol *name)
{
    if (!name || !name->s_name[0] || !name_table(name))
        return nullptr;
    return (t_hashtab *)name->s_thing;
}

/* A record key of the reverse table: the record's address, compared by identity. */
inline symbol *record_key(const t_param_object *x)
{
    return (symbol *)(void *)const_cast<t_param_object *>(x);
}

/* A live object: its magic word holds. */
bool alive(void *o);

/* What an orphan answers for its box path in place of the hub's cache: [long name, short name, order] and,
** when it saved a value, an array of it; a copy of its overrides into *overrides when asked. */
t_atomarray *orphan_answer(t_param_object *orphan, t_dictionary **overrides);

/* 1 for an orphan whose owner was freed (states 2 and 3). */
inline bool orphaned(const t_param_object *x)
{
    return x->bogus == PARAM_BOGUS_ORPHANED || x->bogus == PARAM_BOGUS_REPLACED;
}

/* Type at most Enum, in use and Automated. */
inline bool indexable(const t_param_object *x)
{
    return x->type <= PARAM_TYPE_ENUM && x->bogus == PARAM_BOGUS_INUSE && x->visibility == PARAM_VIS_AUTOMATED;
}

/* The record of the current set's index table at index, or null when the set does not hold it. */
t_param_object *indexed(t_param_hub *x, long index);

/* The hub class, made by param_hub_init. */
plixclass *hub_class();

/* The hub of a patcher's hub holder, found without making one. */
t_param_hub *hub_of_patcher(object *patcher);

/* Sets an attribute of the record (or any object) to one integer, float or symbol. */
void set_long(void *o, const char *attr, t_atom_long v);

/* The owner patcher's host device ("getplugdevice"), or null. */
object *patcher_plugdevice(object *patcher);

/* Whether a device is one of the host sequencer's. */
bool device_is_sequencer(object *device);

/* Adds the host-device methods to the hub class (param_hub_host.cpp). */
void register_host_methods(plixclass *c);

/* Adds the save and restore methods to the hub class (param_hub_save.cpp). */
void register_save_methods(plixclass *c);

/* The records of a name table, in its own order (none for null). */
std::vector<t_param_object *> named_records(t_hashtab *htab);

/* param_hub_gather over all, the records of the owner's name table as the caller has just read them. */
void param_hub_gather_records(t_param_hub *x, char toplevel_only, std::vector<t_param_object *> all);

/* Whether a gather of the name table's records without the top-level flag, and the swap after it, would leave the
** hub as it is, bar the change queues the gather empties. Made before the records are read and told each of them
** once (where a walk over them reads them anyway), then asked. It holds when: no record is orphaned (none to
** prune); the current set came from a swap and the other is empty; the current list holds the records told,
** each placed by the gather that made this list, at the position it gave and with the order and long name it
** sorted by then, so that the list is still strictly in order and a sort would give it again; each record's
** index and index slot are what the swap would give it; there are no remotes and no file references, before or
** now. Anything else, and the hub is gathered. */
class gather_check {
public:
    gather_check(t_param_hub *x, size_t records);   // null x: never holds
    void record(const t_param_object *r);
    bool holds() const;

private:
    struct placed {
        const t_param_object *record;
        long index;   // -1: not counted
    };
    bool sets_as_gathered() const;
    t_param_hub *x_;
    const t_param_hub_data *set_;   // the current set when made
    uint64_t serial_;
    std::vector<placed> placed_;    // by list position
    size_t seen_ = 0;
    bool ok_ = false;
};

/* param_hub_gather_records without the top-level flag, then param_hub_swap_data, over all as the caller has just
** read them; when the hub is already as they would leave it (told, when given, has been told each of all), only
** what they would change is done (the change queues emptied), without building the list again. */
void param_hub_gather_swap_records(t_param_hub *x, std::vector<t_param_object *> all,
                                   const gather_check *told = nullptr);

/* Fills a set being gathered with the host remotes (sorted by "lastindex") and the file references. */
void gather_remotes_and_filerefs(t_param_hub *x, t_param_hub_data *target, char toplevel_only);

/* Whether the patcher's editing controller is inside a Paste Replace (its transaction bears the command's label
** or the translated "Paste Replace"). */
bool in_paste_replace(t_jpatcher *p);

/* Sets the blob-changed queue element when a device-stored record's value changed outside a restore. */
void blob_changed_check(t_param_hub *x, t_param_object *r);

} // namespace hub_private

#endif
