/*
** The shared header of the MIDI port objects: which port an object uses (from its arguments, the "port"
** message, a bare name or letter, the port menu, a double-click's popup, the "name" attribute), how it follows
** a port that changes or goes, the device interface of a host device, and the hand-on of input from the
** scheduler to the objects through the nine named input channels.
** Invariants: every live port object is on one list (main thread), so that each hears of a port before the
** port is freed; an input copy lives until the last receiver of its send is done with it.
*/
#include "objects/midi/midiports.h"
#include "objects/midi/midiports_private.h"
#include "objects/objects_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/channels.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <vector>

namespace midiports_private {

const char *const k_channelnames[CHAN_COUNT] = {
    "##midiin_midiin##", "##midiin_sysexin##", "##midiin_rtin##", "##stdin_notein##", "##stdin_polyin##",
    "##stdin_ctlin##", "##stdin_bendin##", "##stdin_touchin##", "##stdin_pgmin##"};
t_through *s_channels[CHAN_COUNT] = {};

} // namespace midiports_private

namespace midiports_private {

symbol *s_input = nullptr, *s_pluginterface = nullptr, *s_plugcontext = nullptr, *s_savedportabbrev = nullptr;
symbol *s_midi = nullptr;
t_midicommon *s_live = nullptr;   // newest first
std::unordered_set<t_midicommon *> *s_liveset = nullptr;   // the same objects, for a quick "still there?"

/* ---- Input copies: up to 16 bytes from a pool of cells, longer ones in a block of their own ---- */

struct InputCopy {
    unsigned char bytes[SYSMIDI_INLINEBYTES];
    unsigned char *block;   // the bytes of a longer packet, or null
    InputCopy *next;        // the free list
};

std::mutex s_poollock;
InputCopy *s_free = nullptr;
std::atomic<t_atom_long> s_copyblocks{0};

InputCopy *copy_new(const unsigned char *bytes, long count)
{
    InputCopy *c = nullptr;
    {
        std::lock_guard<std::mutex> hold(s_poollock);
        if (s_free) {
            c = s_free;
            s_free = c->next;
        }
    }
    if (!c) {
        c = reinterpret_cast<InputCopy *>(sysmem_newptr((t_ptr_size)sizeof(InputCopy)));
        if (!c)
            return nullptr;
        s_copyblocks.fetch_add(1);
    }
    c->block = nullptr;
    c->next = nullptr;
    unsigned char *dst = c->bytes;
    if (count > SYSMIDI_INLINEBYTES) {
        dst = c->block = reinterpret_cast<unsigned char *>(sysmem_newptr((t_ptr_size)count));
        if (!dst) {
            std::lock_guard<std::mutex> hold(s_poollock);
            c->next = s_free;
            s_free = c;
            return nullptr;
        }
        s_copyblocks.fetch_add(1);
    }
    std::memcpy(dst, bytes, (size_t)count);
    return c;
}

void copy_done(void *arg)
{
    auto *c = static_cast<InputCopy *>(arg);
    if (c->block)
        sysmem_freeptr(c->block);
    c->block = nullptr;
    std::lock_guard<std::mutex> hold(s_poollock);
    c->next = s_free;
    s_free = c;
}

/* The packet the scheduler is handing on, as midiin_sendinput saw it whole: stdin_sendinput reads only the
   bytes that belong to it. */
thread_local const t_midiportinfo *t_packetport = nullptr;
thread_local const unsigned char *t_packetstart = nullptr;
thread_local long t_packetcount = 0;

long bytes_left(const t_midiportinfo *port, const unsigned char *data)
{
    if (port != t_packetport || !t_packetstart || data < t_packetstart || data > t_packetstart + t_packetcount)
        return 2;
    return (long)(t_packetstart + t_packetcount - data);
}

/* Whether a channel has receivers of its own scheduler, or peers for other schedulers' (read without a lock: a
   receiver joining meanwhile may miss this one message, as it would have joined a moment later). */
bool has_connections(t_through *c)
{
    return __atomic_load_n(&c->t_ob.o_outlet, __ATOMIC_ACQUIRE) &&
           __atomic_load_n(&c->t_ob.o_outlet->o_connections, __ATOMIC_ACQUIRE);
}

bool has_peers(t_through *c)
{
    t_linklist *peers = __atomic_load_n(&c->t_peers, __ATOMIC_ACQUIRE);
    return peers && linklist_getsize(peers) > 0;
}

void send_input(long chan, t_scheduler *s, long ac, atom *av)
{
    t_through *c = s_channels[chan];
    if (c && (has_connections(c) || has_peers(c)))
        through_scheduler_sendit(c, s, nullptr, 0, s_input, ac, av);
}

/* ---- The header's messages ---- */

object *patcher_of(t_midicommon *x)
{
    object *p = nullptr;
    if (object_obex_lookup(x, csym_pound_P, &p) == PLIX_ERR_NONE && p)
        return p;
    return nullptr;
}

object *device_interface(t_midicommon *x)
{
    object *p = patcher_of(x);
    object *pi = nullptr;
    if (!p || object_obex_lookup(p, s_pluginterface, &pi) != PLIX_ERR_NONE || !pi)
        return nullptr;
    return object_attr_getlong(pi, s_plugcontext) != 2 ? pi : nullptr;
}

void midicommon_port(t_midicommon *x, symbol *s)
{
    if (x->m_plug || !s)
        return;
    short abbrev = 0, found = 0;
    const t_atom_long id = g_midiport_seams.parseport(s, x->m_direction, &abbrev, &found);
    if (!found)
        return;
    if (t_midiportinfo *p = g_midiport_seams.idtoport(id, x->m_direction))
        midicommon_bind(x, p);
}

void midicommon_anything(t_midicommon *x, symbol *s, long, atom *)
{
    midicommon_port(x, s);
}

void midicommon_enable(t_midicommon *x, t_atom_long n)
{
    x->m_enabled = n ? 1 : 0;
}

bool is_raw(t_midicommon *x)
{
    static symbol *const midiin = gensym("midiin"), *const midiout = gensym("midiout");
    return x->m_class == midiin || x->m_class == midiout;
}

void midicommon_dblclick(t_midicommon *x)
{
    if (x->m_plug)
        return;
    t_midiportinfo *current = x->m_port;
    if (g_midiport_seams.portdialog(nullptr, is_raw(x) ? 1 : 0, &current, x->m_direction))
        midicommon_bind(x, current);
}

/* A port changed or went: an object bound to it, or following its letter, binds anew. */
void portchanged(t_midicommon *x, t_midiportinfo *port, bool deleted)
{
    const short followed = x->m_abbrev ? x->m_abbrev : (!x->m_explicit ? x->m_savedabbrev : 0);
    if (port != x->m_port && (followed == 0 || followed != port->p_abbrev))
        return;
    // A port still bound by name hears of a change of its settings: it keeps the port.
    if (!deleted && port == x->m_port && followed == 0)
        return;
    x->m_port = nullptr;
    x->m_explicit = 0;
    if (x->m_plug || followed == 0)
        return;
    if (t_midiportinfo *p = g_midiport_seams.abbrevtoport(followed, x->m_direction)) {
        x->m_port = p;
        x->m_explicit = p->p_id + 1;
        x->m_abbrev = followed;
    }
}

void midicommon_portdeleted(t_midicommon *x, t_midiportinfo *port)
{
    if (port)
        portchanged(x, port, true);
}

void midicommon_portupdate(t_midicommon *x, t_midiportinfo *port, long)
{
    if (port)
        portchanged(x, port, false);
}

void midicommon_enumerate(t_midicommon *x, long *count, symbol ***items)
{
    *count = 0;
    *items = nullptr;
    if (!x->m_plug)
        g_midiport_seams.listportitems(is_raw(x) ? 1 : 0, x->m_port, x->m_direction, count, items);
}

void midicommon_itemchosen(t_midicommon *x, long index)
{
    if (x->m_plug)
        return;
    if (is_raw(x)) {
        if (index >= 1)
            if (t_midiportinfo *p = g_midiport_seams.indextoport(index - 1, x->m_direction))
                midicommon_bind(x, p);
        return;
    }
    if (index == 1) {
        midicommon_bind(x, nullptr);
        return;
    }
    if (index >= 3)
        if (t_midiportinfo *p = g_midiport_seams.indextoport(index - 3, x->m_direction))
            midicommon_bind(x, p);
}

t_plixerr name_get(t_midicommon *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, x->m_port && x->m_port->p_name ? x->m_port->p_name : csym_emptyname);
}

t_plixerr name_set(t_midicommon *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av || av[0].a_type != A_SYM)
        return PLIX_ERR_NONE;
    if (t_midiportinfo *p = g_midiport_seams.nametoport_flags(av[0].a_w.w_sym, x->m_direction, 1))
        midicommon_bind(x, p);
    return PLIX_ERR_NONE;
}


void make_channels()
{
    if (s_input)
        return;
    s_input = gensym("input");
    s_pluginterface = gensym("##pluginterface##");
    s_plugcontext = gensym("plugcontext");
    s_savedportabbrev = gensym("##sysmidi_savedportabbrev##");
    s_midi = gensym("midi");
    for (long i = 0; i < CHAN_COUNT; i++)
        s_channels[i] = through_new(gensym(k_channelnames[i]));
}

long midicommon_setup(t_midicommon *x, t_atom_long id, long channel, short abbrev, short found, long direction,
                      long inputchannel)
{
    assert(systhread_ismainthread());
    x->m_port = nullptr;
    x->m_plug = nullptr;
    x->m_chan = nullptr;
    x->m_direction = direction ? 1 : 0;
    x->m_explicit = 0;
    x->m_class = object_classname(x);
    const t_ptr_int saved = (t_ptr_int)s_savedportabbrev->s_thing;
    x->m_savedabbrev = (short)(saved >= 0 && saved <= 26 ? saved : 0);
    if (object *pi = device_interface(x)) {
        x->m_plug = pi;
        object_method(pi, gensym(direction ? "announcemidiin" : "announcemidiout"));
    }
    g_midiport_seams.openports(x->m_plug);
    if (x->m_plug) {
        midicommon_getport(x);
    } else {
        t_midiportinfo *p = id ? g_midiport_seams.idtoport(id, x->m_direction)
                               : g_midiport_seams.offsettoport(0, x->m_direction);
        if (found && p) {
            x->m_port = p;
            x->m_explicit = p->p_id + 1;
            const long total = direction ? g_midiport_seams.inchans() : g_midiport_seams.outchans();
            channel = channel <= 0 || channel > total ? 0 : p->p_chanoffset + (channel - 1) % 16 + 1;
        }
    }
    x->m_abbrev = abbrev;
    x->m_channel = (short)(channel < 0 ? 0 : channel > 32767 ? 32767 : channel);
    x->m_sched = scheduler_fromobject(x);
    if (direction && inputchannel >= 0 && inputchannel < CHAN_COUNT) {
        x->m_chan = through_new(gensym(k_channelnames[inputchannel]));
        if (x->m_chan)
            through_add(x->m_chan, x->m_sched, &x->m_ob);
    }
    x->m_enabled = 1;
    // On the list of live port objects, newest first.
    x->m_prev = nullptr;
    x->m_next = s_live;
    if (s_live)
        s_live->m_prev = x;
    s_live = x;
    if (!s_liveset)
        s_liveset = new std::unordered_set<t_midicommon *>();
    s_liveset->insert(x);
    return x->m_channel;
}

void midicommon_free(t_midicommon *x)
{
    assert(systhread_ismainthread());
    if (x->m_chan) {
        through_rm(x->m_chan, x->m_sched, &x->m_ob);
        through_detach(x->m_chan);
        x->m_chan = nullptr;
    }
    if (x->m_prev)
        x->m_prev->m_next = x->m_next;
    else if (s_live == x)
        s_live = x->m_next;
    if (x->m_next)
        x->m_next->m_prev = x->m_prev;
    x->m_prev = x->m_next = nullptr;
    if (s_liveset)
        s_liveset->erase(x);
}

void midicommon_getport(t_midicommon *x)
{
    if (!x->m_plug || x->m_port)
        return;
    if (x->m_direction && object_attr_getlong(x->m_plug, s_plugcontext) == 2)
        return;
    auto *p = static_cast<t_midiportinfo *>(object_method(x->m_plug, gensym(x->m_direction ? "midiinport"
                                                                                           : "midioutport")));
    x->m_port = p;
}

void midicommon_bind(t_midicommon *x, t_midiportinfo *port)
{
    x->m_port = port;
    x->m_explicit = port ? port->p_id + 1 : 0;
    x->m_abbrev = port ? port->p_abbrev : 0;
}

void midicommon_addmethods(plixclass *c, long direction, bool)
{
    class_addmethod(c, PLIX_METHOD(midicommon_port), "port", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_enable), "enable", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_portdeleted), direction ? "inportdeleted" : "outportdeleted", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_portupdate), direction ? "inportupdate" : "outportupdate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_enumerate), "objectspecific_enumerate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(midicommon_itemchosen), "objectspecific_itemchosen", A_CANT, 0);
    object *a = attribute_new("name", csym_symbol, 0, PLIX_METHOD(name_get), PLIX_METHOD(name_set));
    if (a && class_addattr(c, a) == PLIX_ERR_NONE) {
        class_attr_addattr_parse(c, "name", "label", csym_symbol, 0, "\"Port Name\"");
        class_attr_addattr_parse(c, "name", "style", csym_symbol, 0, "text_onesymbol");
        class_attr_addattr_parse(c, "name", "basic", csym_long, 0, "1");
        class_attr_addattr_parse(c, "name", "category", csym_symbol, 0, "Behavior");
    } else if (a) {
        object_free(a);
    }
}

} // namespace midiports_private

using namespace midiports_private;

extern "C" {

void midicommon_eachobject(long direction, void (*fn)(t_midicommon *x, void *arg), void *arg)
{
    assert(systhread_ismainthread());
    if (!fn)
        return;
    // Collected first: fn may free objects, the ones told or the ones still to tell.
    std::vector<t_midicommon *> objects;
    for (t_midicommon *x = s_live; x; x = x->m_next)
        if ((direction ? 1 : 0) == x->m_direction)
            objects.push_back(x);
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (s_liveset && s_liveset->count(*it))
            fn(*it, arg);
}

t_atom_long midiin_copyblocks(void)
{
    return s_copyblocks.load();
}

void midiin_sendinput(long kind, t_scheduler *s, long *, t_midiportinfo *port, unsigned char *bytes, long count)
{
    if (!bytes || count < 0)
        return;
    if (kind == 2) {
        t_packetport = port;
        t_packetstart = bytes;
        t_packetcount = count;
    }
    // Never more than the packet the scheduler hands on holds past these bytes.
    if (kind != 2 && port == t_packetport && t_packetstart && bytes >= t_packetstart &&
        bytes <= t_packetstart + t_packetcount && count > t_packetstart + t_packetcount - bytes)
        count = (long)(t_packetstart + t_packetcount - bytes);
    const long chan = kind == 1 ? CHAN_RTIN : kind == 3 ? CHAN_SYSEXIN : CHAN_MIDIIN;
    t_through *c = s_channels[chan];
    if (!c)
        return;
    // Receivers of other schedulers get the message later, by a clock: only then must the bytes be copied.
    const bool later = has_peers(c);
    if (!later && !has_connections(c))
        return;
    InputCopy *copy = later ? copy_new(bytes, count) : nullptr;
    if (later && !copy)
        return;
    atom av[3];
    atom_setobj(av, port);
    atom_setobj(av + 1, copy ? (copy->block ? copy->block : copy->bytes) : bytes);
    atom_setlong(av + 2, count);
    if (copy)
        through_scheduler_sendit_extended(c, s, nullptr, 0, s_input, 3, av, copy_done, copy);
    else
        through_scheduler_sendit(c, s, nullptr, 0, s_input, 3, av);
}

void stdin_sendinput(t_scheduler *s, long *state, t_midiportinfo *port, unsigned char *data)
{
    if (!state || !port || !data)
        return;
    const long kind = state[0];
    // The port's offset is added now, not when the status byte came: a new offset applies to running status.
    const t_atom_long channel = state[1] + port->p_chanoffset;
    const long needed = kind == 4 || kind == 5 ? 1 : kind >= 0 && kind <= 6 ? 2 : 0;
    if (needed == 0 || bytes_left(port, data) < needed)
        return;
    const unsigned char d1 = data[0], d2 = needed > 1 ? data[1] : 0;
    if ((d1 | d2) & 0x80)
        return;   // a status byte where a data byte belongs: no message
    if ((port->p_data2 & SYSMIDI_PORTFLAG_NOTIFYEVENTS) && (kind == 0 || kind == 1 || kind == 3 || kind == 6)) {
        object *notifier = ksym_pound_eventnotifier->s_thing;
        if (notifier && notifier->o_magic == OB_MAGIC) {
            t_midieventrecord r{(unsigned char)kind, d1, d2, channel, port->p_name, port->p_abbrev};
            object_notify(notifier, s_midi, &r);
        }
    }
    atom av[4];
    atom_setobj(av, port);
    switch (kind) {
    case 0:
    case 1:
    case 2:
    case 3:
        atom_setlong(av + 1, d1);
        atom_setlong(av + 2, kind == 0 ? 0 : d2);
        atom_setlong(av + 3, channel + 1);
        send_input(kind <= 1 ? CHAN_NOTEIN : kind == 2 ? CHAN_POLYIN : CHAN_CTLIN, s, 4, av);
        return;
    case 4:
    case 5:
        atom_setlong(av + 1, d1);
        atom_setlong(av + 2, channel + 1);
        send_input(kind == 4 ? CHAN_PGMIN : CHAN_TOUCHIN, s, 3, av);
        return;
    case 6:
        atom_setlong(av + 1, d2);
        atom_setlong(av + 2, channel + 1);
        send_input(CHAN_BENDIN, s, 3, av);
        return;
    default:
        return;
    }
}

} // extern "C"
