/*
** The mapping sources' registry (param_map_registry.h): a client of the event notifier that hands every key
** and MIDI notice, as a source event, to every mapping table. Invariants: the table list is read under the
** lite lock's read side for delivery and written under its write side; the lock waits without limit.
*/
#include "params/mapping/param_map_registry.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread_rwlock.h"
#include "objects/midi/midiports.h"

#include <algorithm>
#include <vector>

namespace {

// The object that receives the event notifier's notices. It holds no state of its own: the lock,
// the table list and the pairing memory are the statics below, so the notify method ignores its
// first argument.
struct t_parameter_map_global {
    object ob;
};

plixclass *s_registry_class = nullptr;
object *s_registry = nullptr;
t_systhread_rwlock s_tables_lock = nullptr;
std::vector<t_parameter_map_table *> *s_tables = nullptr;
t_parameter_map_pairing *s_pairing = nullptr;
bool s_attached = false;

/* A client of the event notifier, once it exists. */
void attach_notifier()
{
    // Does nothing until the registry object exists, and nothing again once attached, so it can be
    // called at each chance and still registers just once.
    if (s_attached || !s_registry)
        return;
    if (object *notifier = ksym_pound_eventnotifier->s_thing) {
        object_attach_byptr_register(s_registry, notifier, csym_nobox);
        s_attached = true;
    }
}

void *registry_notify(t_parameter_map_global *, symbol *, symbol *msg, void *, void *data)
{
    if (!msg || !data)
        return nullptr;
    // Looked up once and kept; msg is then compared by pointer, which relies on gensym returning
    // the same symbol for the same text.
    static symbol *const key = gensym("key"), *const keyup = gensym("keyup"), *const midi = gensym("midi");
    if (msg == key || msg == keyup) {
        parameter_map_registry_key((const long *)data, msg == key);
    } else if (msg == midi) {
        const auto *r = (const t_midieventrecord *)data;
        // A port abbreviation outside 1 to 26 becomes 0, no port letter. Passed on as it is, 27
        // would make parameter_map_source_midi_event refuse the whole notice.
        t_midi_eventnotification n = {r->r_kind, r->r_data1, r->r_data2, r->r_channel, r->r_portname,
                                      (short)(r->r_portabbrev >= 1 && r->r_portabbrev <= 26 ? r->r_portabbrev : 0)};
        parameter_map_registry_midi(&n);
    }
    return nullptr;
}

} // namespace

// Once the class is registered, further calls return 0 and build nothing. The lock, list and
// pairing memory are made before the object attaches, because notices may arrive from then on.
long parameter_map_registry_init(void)
{
    if (s_registry_class)
        return 0;
    if (systhread_rwlock_new(&s_tables_lock, SYSTHREAD_RWLOCK_LITE) != 0 || !s_tables_lock)
        return -1;
    systhread_rwlock_setspintime(s_tables_lock, 0);
    s_tables = new std::vector<t_parameter_map_table *>();
    s_pairing = parameter_map_pairing_new();
    plixclass *c = class_new("parameter_map_global", nullptr, nullptr, (long)sizeof(t_parameter_map_global), nullptr, 0);
    if (!c || !s_pairing)
        return -1;
    class_addmethod(c, PLIX_METHOD(registry_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_registry_class = c;
    s_registry = (object *)object_alloc(c);
    if (!s_registry)
        return -1;
    attach_notifier();
    return 0;
}

void parameter_map_registry_add(t_parameter_map_table *t)
{
    if (!t || !s_tables)
        return;
    // Tries again here because the notifier may not have existed when the registry was made.
    attach_notifier();
    systhread_rwlock_wrlock(s_tables_lock);
    s_tables->push_back(t);
    systhread_rwlock_wrunlock(s_tables_lock);
}

void parameter_map_registry_remove(t_parameter_map_table *t)
{
    if (!t || !s_tables)
        return;
    // The write lock waits for deliveries in progress, so once this returns no event loop still
    // holds t and its owner can free it. Removing a table that was not added changes nothing.
    systhread_rwlock_wrlock(s_tables_lock);
    s_tables->erase(std::remove(s_tables->begin(), s_tables->end(), t), s_tables->end());
    systhread_rwlock_wrunlock(s_tables_lock);
}

long parameter_map_registry_sourceevent(symbol *kind, symbol *srcname, t_atom_long raw, double value, long flags)
{
    if (!s_tables || !srcname)
        return 0;
    long result = 0;
    systhread_rwlock_rdlock(s_tables_lock);
    // Every table gets the event, even after one has answered 1; the answers are merged with a
    // bitwise or. The read lock is held throughout.
    for (t_parameter_map_table *t : *s_tables)
        result |= parameter_map_table_event(t, kind, srcname, raw, value, flags);
    systhread_rwlock_rdunlock(s_tables_lock);
    return result;
}

long parameter_map_registry_key(const long values[4], long down)
{
    // a special key carries its project code, any other key the code of its character
    const long code = values[3] < 0 ? values[3] : values[1];
    // The mask drops modifier bits the source names do not know; keyname_make refuses a larger
    // value and the key would be lost. For example, values[3] = -9 without modifiers gives
    // 0.modifiers.-9.code.key.
    t_parameter_map_eventvalues ev;
    if (parameter_map_source_key_event(code, values[2] & PARAMETER_MAP_MOD_ALL, down, &ev) != 0)
        return 0;
    static symbol *const kind = gensym("key");
    return parameter_map_registry_sourceevent(kind, ev.srcname, ev.raw, ev.value, ev.flags);
}

long parameter_map_registry_midi(const t_midi_eventnotification *notice)
{
    t_parameter_map_eventvalues ev;
    // This step updates the pairing memory even when no table is listening, and does so outside
    // the tables lock.
    if (parameter_map_source_midi_event(s_pairing, notice, &ev) != 0)
        return -1;
    static symbol *const kind = gensym("midi");
    return parameter_map_registry_sourceevent(kind, ev.srcname, ev.raw, ev.value, ev.flags);
}
