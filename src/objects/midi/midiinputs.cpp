/*
** The MIDI input classes: notein, polyin, ctlin, pgmin, touchin and bendin take the channel messages the
** scheduler hands on; midiin, sysexin and rtin take bytes. Each filters by its port and channel (and by key or
** controller) and outputs right to left.
** Invariants: the outlets do not change after creation; a typed object's match value is -1 or 0..127; an
** object with a port compares the channel within that port, one without compares it across ports.
*/
#include "objects/midi/midiports.h"
#include "objects/midi/midiports_private.h"
#include "objects/objects_private.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cstddef>
#include <cstring>

namespace midi_inputs {

using namespace midiports_private;
using objects_private::put;

enum Kind { K_NOTEIN, K_POLYIN, K_CTLIN, K_PGMIN, K_TOUCHIN, K_BENDIN, K_MIDIIN, K_SYSEXIN, K_RTIN, K_COUNT };

struct KindInfo {
    const char *name;
    long channel;      // the input channel it joins
    bool typed;
    bool twobytes;     // (port, a, b, channel) input
};

const KindInfo k_kinds[K_COUNT] = {
    {"notein", CHAN_NOTEIN, true, true},   {"polyin", CHAN_POLYIN, true, true},
    {"ctlin", CHAN_CTLIN, true, true},     {"pgmin", CHAN_PGMIN, true, false},
    {"touchin", CHAN_TOUCHIN, true, false}, {"bendin", CHAN_BENDIN, true, false},
    {"midiin", CHAN_MIDIIN, false, false}, {"sysexin", CHAN_SYSEXIN, false, false},
    {"rtin", CHAN_RTIN, false, false}};

typedef struct _stdin {
    t_midicommon s_h;
    void *s_obex;
    t_outlet *s_left;
    t_outlet *s_number;     // null when there is none
    t_outlet *s_chanout;    // null when the channel is fixed
    t_atom_long s_match;    // -1: any
    char s_order;           // 0: b to the number outlet, a to the left; 1: a to the number, b to the left
    char s_kind;
} t_stdin;

typedef struct _rawin {
    t_midicommon r_h;
    void *r_obex;
    t_outlet *r_out;
    char r_kind;
} t_rawin;

plixclass *s_classes[K_COUNT] = {};
Kind s_making = K_NOTEIN;   // the class getmidiargs's constructor call makes (main thread)

/* The port of an input message is the object's; the channel, within the object's port when it has one. */
bool accept(t_midicommon *x, object *port, t_atom_long *channel)
{
    if (!x->m_enabled)
        return false;
    midicommon_getport(x);
    if (x->m_port) {
        if (port != reinterpret_cast<object *>(x->m_port))
            return false;
        *channel -= x->m_port->p_chanoffset;
    }
    return true;
}

/* A fixed channel: within a port, the same channel of 16; across ports, the same channel exactly. */
bool fixed_channel(t_midicommon *x, t_atom_long channel)
{
    if (x->m_port)
        return channel - 1 == (x->m_channel - 1) % 16;
    return channel == x->m_channel;
}

void stdin_input2(t_stdin *x, object *port, t_atom_long a, t_atom_long b, t_atom_long channel)
{
    if (!accept(&x->s_h, port, &channel))
        return;
    if (x->s_match == -1) {
        if (!x->s_chanout && !fixed_channel(&x->s_h, channel))
            return;
        if (x->s_chanout)
            outlet_int(x->s_chanout, channel);
        const t_atom_long number = x->s_order ? a : b, value = x->s_order ? b : a;
        if (x->s_number)
            outlet_int(x->s_number, number);
        outlet_int(x->s_left, value);
        return;
    }
    if (a != x->s_match)
        return;
    if (!x->s_chanout && !fixed_channel(&x->s_h, channel))
        return;
    if (x->s_chanout)
        outlet_int(x->s_chanout, channel);
    outlet_int(x->s_left, b);
}

void stdin_input1(t_stdin *x, object *port, t_atom_long value, t_atom_long channel)
{
    if (!accept(&x->s_h, port, &channel))
        return;
    if (!x->s_chanout && !fixed_channel(&x->s_h, channel))
        return;
    if (x->s_chanout)
        outlet_int(x->s_chanout, channel);
    outlet_int(x->s_left, x->s_kind == K_PGMIN ? value + 1 : value);
}

void midiin_input1(t_rawin *x, object *port, unsigned char *bytes, t_atom_long count)
{
    t_midicommon *h = &x->r_h;
    if (!h->m_enabled)
        return;
    midicommon_getport(h);
    if (!bytes || port != reinterpret_cast<object *>(h->m_port))
        return;
    for (t_atom_long i = 0; i < count; i++)
        outlet_int(x->r_out, bytes[i]);
}

/* Whether an input message may concern the object at all: enabled, and of its port when it has one. Every
   object of the class hears every message; those it cannot concern end here, before the event context. */
bool may_take(t_midicommon *h, const atom &port)
{
    return h->m_enabled && (h->m_plug || !h->m_port || port.a_w.w_obj == reinterpret_cast<object *>(h->m_port));
}

void stdin_input(t_stdin *x, symbol *, long ac, atom *av)
{
    if (ac < 3 || !av || !may_take(&x->s_h, av[0]))
        return;
    eventcontext_begin(EVENTCONTEXT_KIND_MIDI, 0, 0, &x->s_h.m_ob);
    auto *port = static_cast<object *>(atom_getobj(av));
    if (k_kinds[(int)x->s_kind].twobytes) {
        if (ac >= 4)
            stdin_input2(x, port, atom_getlong(av + 1), atom_getlong(av + 2), atom_getlong(av + 3));
    } else {
        stdin_input1(x, port, atom_getlong(av + 1), atom_getlong(av + 2));
    }
    eventcontext_end();
}

void rawin_input(t_rawin *x, symbol *, long ac, atom *av)
{
    if (ac < 3 || !av || !may_take(&x->r_h, av[0]))
        return;
    eventcontext_begin(EVENTCONTEXT_KIND_MIDI, 0, 0, &x->r_h.m_ob);
    midiin_input1(x, static_cast<object *>(atom_getobj(av)), static_cast<unsigned char *>(atom_getobj(av + 1)),
                  atom_getlong(av + 2));
    eventcontext_end();
}

void ctlin_set(t_stdin *x, t_atom_long n)
{
    x->s_match = n < 0 || n > 127 ? -1 : n;
}

/* The rules of ctlin's controller (and polyin's key) k: 128 accepts 0; 0..127, when given, accepts k;
   otherwise any, with an outlet for it. */
t_atom_long match_of(long k, short count, bool *numberoutlet)
{
    *numberoutlet = false;
    if (count >= 1 && k == 128)
        return 0;
    if (count >= 1 && k >= 0 && k <= 127)
        return k;
    *numberoutlet = true;
    return -1;
}

void *stdin_new(t_atom_long id, long n1, long n2, short count, short abbrev, short found)
{
    const Kind kind = s_making;
    auto *x = static_cast<t_stdin *>(object_alloc(s_classes[kind]));
    if (!x)
        return nullptr;
    x->s_kind = (char)kind;
    x->s_order = kind == K_CTLIN || kind == K_POLYIN ? 1 : 0;
    const bool typedport = gensym("##sysmidi_savedportname##")->s_thing != nullptr;
    long channel = n1;
    bool number = kind == K_NOTEIN;
    x->s_match = -1;
    if (kind == K_CTLIN || (kind == K_POLYIN && !typedport)) {
        x->s_match = match_of(n1, count, &number);
        channel = n2;
    }
    if (kind == K_POLYIN && typedport)
        number = true;
    channel = midicommon_setup(&x->s_h, id, channel, abbrev, found, 1, k_kinds[kind].channel);
    const long total = g_midiport_seams.inchans();
    x->s_chanout = channel <= 0 || channel > total ? outlet_new(x, "int") : nullptr;
    x->s_number = number ? outlet_new(x, "int") : nullptr;
    x->s_left = outlet_new(x, "int");
    return x;
}

void *rawin_new(t_atom_long id, long n1, long, short, short abbrev, short found)
{
    const Kind kind = s_making;
    auto *x = static_cast<t_rawin *>(object_alloc(s_classes[kind]));
    if (!x)
        return nullptr;
    x->r_kind = (char)kind;
    const bool midiin = kind == K_MIDIIN;
    // Set up whole under the scheduler's region, so no packet reaches a half-made object.
    t_critical region = midiin ? scheduler_get_timer_critical(scheduler_getglobal()) : nullptr;
    if (midiin)
        critical_enter(region);
    midicommon_setup(&x->r_h, id, 0, abbrev, found, 1, k_kinds[kind].channel);
    // Without a port named (and outside a device), midiin takes the input port at channel offset 16 times its
    // number; sysexin and rtin the one at offset 0, as midiin without a number does.
    if (!x->r_h.m_port && !x->r_h.m_plug)
        x->r_h.m_port = g_midiport_seams.offsettoport(midiin ? 16 * n1 : 0, 1);
    x->r_out = outlet_new(x, "int");
    if (midiin)
        critical_exit(region);
    return x;
}

void *inputs_new(symbol *s, long ac, atom *av)
{
    for (long k = 0; k < K_COUNT; k++)
        if (s && std::strcmp(s->s_name, k_kinds[k].name) == 0)
            s_making = (Kind)k;
    const Kind kind = s_making;
    return g_midiport_seams.getmidiargs(k_kinds[kind].typed ? stdin_new : rawin_new, 1, s, ac, av);
}

void stdin_free(t_stdin *x)
{
    midicommon_free(&x->s_h);
}

void rawin_free(t_rawin *x)
{
    midicommon_free(&x->r_h);
}

const char *const k_portinlet = " port Message Sets MIDI Input Port/Device";

void stdin_assist(t_stdin *x, void *, long kind, long n, char *text)
{
    if (kind == 1) {
        put(text, k_portinlet);
        return;
    }
    // The outlets, left to right: the left one, the number one when there is one, the channel one.
    const char *left = "", *number = "";
    switch (x->s_kind) {
    case K_NOTEIN: left = " Pitch"; number = " Velocity"; break;
    case K_POLYIN: left = " Key Pressure"; number = " Key Number"; break;
    case K_CTLIN: left = " Controller Value"; number = " Controller Number"; break;
    case K_PGMIN: left = " Program Change"; break;
    case K_TOUCHIN: left = " After Touch"; break;
    default: left = " Pitch Bend Amount"; break;
    }
    if (n == 0)
        put(text, left);
    else if (n == 1 && x->s_number)
        put(text, number);
    else
        put(text, " MIDI Channel");
}

void rawin_assist(t_rawin *x, void *, long kind, long, char *text)
{
    if (kind == 1)
        put(text, k_portinlet);
    else
        put(text, x->r_kind == K_MIDIIN ? " Raw MIDI Messages"
                  : x->r_kind == K_SYSEXIN ? " System-Exclusive Messages"
                                            : " Incoming MIDI Clock Messages");
}

void make_class(Kind kind)
{
    const KindInfo &k = k_kinds[kind];
    const bool typed = k.typed;
    plixclass *c = class_new(k.name, PLIX_METHOD(inputs_new), typed ? PLIX_METHOD(stdin_free) : PLIX_METHOD(rawin_free),
                             typed ? (long)sizeof(t_stdin) : (long)sizeof(t_rawin), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_obexoffset_set(c, typed ? (long)offsetof(t_stdin, s_obex) : (long)offsetof(t_rawin, r_obex));
    if (typed) {
        class_addmethod(c, PLIX_METHOD(stdin_input), "input", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(stdin_input1), "input1", A_CANT, 0);
        if (k.twobytes)
            class_addmethod(c, PLIX_METHOD(stdin_input2), "input2", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(stdin_assist), "assist", A_CANT, 0);
        if (kind == K_CTLIN)
            class_addmethod(c, PLIX_METHOD(ctlin_set), "set", A_LONG, 0);
    } else {
        class_addmethod(c, PLIX_METHOD(rawin_input), "input", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(midiin_input1), "input1", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(rawin_assist), "assist", A_CANT, 0);
    }
    midicommon_addmethods(c, 1, kind == K_MIDIIN);
    class_register(csym_box, c);
    s_classes[kind] = c;
}

} // namespace midi_inputs

void midiports_private::midiinputs_setup()
{
    for (long k = 0; k < midi_inputs::K_COUNT; k++)
        if (!midi_inputs::s_classes[k])
            midi_inputs::make_class((midi_inputs::Kind)k);
}
