/*
** The MIDI output classes: noteout, ctlout, polyout, pgmout, touchout and bendout build one channel message
** per number in their leftmost inlet; midiout sends bytes as they come. Bytes go straight to the port's
** driver on the thread the number arrives on.
** Invariants: a typed object's status byte is its base plus its channel's place within its port; its stored
** data byte is within 0..127; nothing is sent while disabled or without a port.
*/
#include "objects/midi/midiports.h"
#include "objects/midi/midiports_private.h"
#include "objects/objects_private.h"

#include "kernel/memory/saturate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace midi_outputs {

using namespace midiports_private;
using objects_private::put;

// Each incoming number becomes a status byte plus one or two data bytes, handed to sendbytes. A
// table row per class holds its status base, length, byte order and inlets, so the typed classes
// share one struct and one set of methods. The right inlets only store a data byte or channel; the
// leftmost sends, so they must be set first to affect that message. A channel change recomputes
// the status and may rebind the port. Creation passes the chosen kind to the constructor through a
// static, because the constructor runs as a callback of getmidiargs.
enum Kind { K_NOTEOUT, K_CTLOUT, K_POLYOUT, K_PGMOUT, K_TOUCHOUT, K_BENDOUT, K_COUNT };

struct KindInfo {
    const char *name;
    // Status byte for the first channel of a port; the channel's place, 0..15, is added to it.
    short base;
    short bytes;
    // 0 sends the incoming number before the stored byte, 1 sends the stored byte first.
    short order;
    short inlets;                 // extra inlets
    // Indexed by inlet, leftmost first; null where the class has no such inlet.
    const char *assist[3];
};

const KindInfo k_kinds[K_COUNT] = {
    {"noteout", 144, 3, 0, 2, {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}},
    {"ctlout", 176, 3, 1, 2, {" Controller Value", " Controller Number", " MIDI Channel"}},
    {"polyout", 160, 3, 1, 2, {" Key Pressure", " Key Number", " MIDI Channel"}},
    {"pgmout", 192, 2, 0, 1, {" Program Change", " MIDI Channel", nullptr}},
    {"touchout", 208, 2, 0, 1, {" After Touch", " MIDI Channel", nullptr}},
    {"bendout", 224, 3, 1, 1, {" Pitch Bend Amount", " MIDI Channel", nullptr}}};

typedef struct _stdout {
    t_midicommon o_h;
    void *o_obex;
    short o_status;
    // Stays 0 in pgmout, touchout and bendout, whose right inlet sets the channel instead.
    short o_data;
    short o_base;
    short o_count;
    short o_order;
    char o_kind;
} t_stdout;

typedef struct _midiout {
    t_midicommon m_h;
    void *m_obex;
} t_midiout;

plixclass *s_classes[K_COUNT] = {};
plixclass *s_midiout = nullptr;
// Written by outputs_new just before getmidiargs calls stdout_new, which has no parameter for the
// kind.
Kind s_making = K_NOTEOUT;

short clip7(t_atom_long n)
{
    return (short)(n < 0 ? 0 : n > 127 ? 127 : n);
}

/* Binds the output port at the offset of the channel's port, unless a port was chosen or a device gives it. */
void bind_bychannel(t_stdout *x)
{
    t_midicommon *h = &x->o_h;
    if (h->m_explicit || h->m_plug)
        return;
    // Channels are numbered from 1 across ports in blocks of 16: 16 gives offset 0, 17 and 18 give
    // 16.
    const long offset = ((h->m_channel - 1) / 16) * 16;
    h->m_port = g_midiport_seams.offsettoport(offset, 0);
}

void stdout_chan(t_stdout *x, t_atom_long channel)
{
    // The upper limit is applied before the lower, so with no output channels at all the result is
    // still 1.
    const long total = g_midiport_seams.outchans();
    if (channel >= total)
        channel = total;
    if (channel < 2)
        channel = 1;
    // The field is a short; without this cap a large channel would wrap negative and spoil the
    // remainder below.
    x->o_h.m_channel = (short)(channel > 32767 ? 32767 : channel);
    // noteout on channel 18: 144 + 17 % 16 = 145, sent to the port at offset 16.
    x->o_status = (short)(x->o_base + (x->o_h.m_channel - 1) % 16);
    bind_bychannel(x);
}

void stdout_data(t_stdout *x, t_atom_long n)
{
    x->o_data = clip7(n);
}

void stdout_int(t_stdout *x, t_atom_long n)
{
    t_midicommon *h = &x->o_h;
    if (!h->m_enabled)
        return;
    // Inside a device the port is asked for with each number, and there is no fallback to a port
    // by channel.
    if (h->m_plug) {
        midicommon_getport(h);
        if (!h->m_port)
            return;
    }
    // The lookup at creation or channel change may have found no port, so it is repeated here
    // until one turns up; the number is dropped if none does.
    if (!h->m_port) {
        const long offset = ((h->m_channel - 1) / 16) * 16;
        h->m_port = g_midiport_seams.offsettoport(offset, 0);
        if (!h->m_port)
            return;
    }
    const short v = clip7(n);
    // noteout with 60 arriving and 100 stored sends 60, 100; ctlout with 64 arriving and
    // controller 7 stored sends 7, 64. For bendout the stored 0 goes out as the low seven bits and
    // the number as the high seven, so 64 is the centre. Two-byte classes pass the stored byte
    // too, but their count of 2 excludes it.
    const long first = x->o_order ? x->o_data : v, second = x->o_order ? v : x->o_data;
    g_midiport_seams.sendbytes(h->m_port, x->o_count, x->o_status, first, second);
}

void stdout_float(t_stdout *x, double f)
{
    stdout_int(x, plix_trunc_to_long(f));
}

// Programs count from 1 here and from 0 on the wire: 1 sends 0, 128 sends 127, and 0 becomes -1,
// which clips to 0. The smallest integer is passed unchanged because subtracting from it would
// overflow.
void pgmout_int(t_stdout *x, t_atom_long n)
{
    stdout_int(x, n == LLONG_MIN ? n : n - 1);
}

/* in1: the stored data byte of three-byte classes, else (two-byte classes, bendout) the channel. */
void stdout_in1(t_stdout *x, t_atom_long n)
{
    if (x->o_count == 3 && x->o_kind != K_BENDOUT)
        stdout_data(x, n);
    else
        stdout_chan(x, n);
}

void stdout_in2(t_stdout *x, t_atom_long n)
{
    stdout_chan(x, n);
}

void *stdout_new(t_atom_long id, long n1, long n2, short count, short abbrev, short found)
{
    const Kind kind = s_making;
    const KindInfo &k = k_kinds[kind];
    auto *x = static_cast<t_stdout *>(object_alloc(s_classes[kind]));
    if (!x)
        return nullptr;
    x->o_kind = (char)kind;
    long channel = n1;
    long data = 0;
    if (kind == K_CTLOUT) {
        // ctlout without arguments uses controller 1; "ctlout 7 3" stores controller 7 and takes
        // channel 3.
        data = count >= 1 ? n1 : 1;
        channel = n2;
    } else if (kind == K_POLYOUT) {
        data = n1;
        channel = n2;
    }
    // CHAN_COUNT is one past the last input channel, so an output object joins none.
    channel = midicommon_setup(&x->o_h, id, channel, abbrev, found, 0, CHAN_COUNT);
    x->o_base = k.base;
    x->o_count = k.bytes;
    x->o_order = k.order;
    x->o_data = clip7(data);
    // Inlets right to left: "in2" (when there are two), then "in1".
    if (k.inlets == 2)
        intin(x, 2);
    intin(x, 1);
    // Must follow the setup call and the assignment of o_base: it reads the base for the status,
    // and the explicit-port and device fields to decide whether to bind.
    stdout_chan(x, channel);
    return x;
}

void *midiout_make(t_atom_long id, long, long, short, short abbrev, short found)
{
    auto *x = static_cast<t_midiout *>(object_alloc(s_midiout));
    if (!x)
        return nullptr;
    midicommon_setup(&x->m_h, id, 0, abbrev, found, 0, CHAN_COUNT);
    // The default port is looked up only here; midiout_ready does not search by offset again.
    if (!x->m_h.m_port && !x->m_h.m_plug)
        x->m_h.m_port = g_midiport_seams.offsettoport(0, 0);
    return x;
}

void *outputs_new(symbol *s, long ac, atom *av)
{
    // midiout has its own struct and constructor, so it branches off before the kind is chosen.
    if (s && std::strcmp(s->s_name, "midiout") == 0)
        return g_midiport_seams.getmidiargs(midiout_make, 0, s, ac, av);
    for (long k = 0; k < K_COUNT; k++)
        if (s && std::strcmp(s->s_name, k_kinds[k].name) == 0)
            s_making = (Kind)k;
    return g_midiport_seams.getmidiargs(stdout_new, 0, s, ac, av);
}

void stdout_free(t_stdout *x)
{
    midicommon_free(&x->o_h);
}

void midiout_free(t_midiout *x)
{
    midicommon_free(&x->m_h);
}

// Refreshes the port before testing it, so callers must read m_port only after this returns true.
bool midiout_ready(t_midiout *x)
{
    t_midicommon *h = &x->m_h;
    if (!h->m_enabled)
        return false;
    midicommon_getport(h);
    return h->m_port != nullptr;
}

void midiout_int(t_midiout *x, t_atom_long n)
{
    if (midiout_ready(x))
        g_midiport_seams.sendbytes(x->m_h.m_port, 1, (long)n, 0, 0);
}

void midiout_list(t_midiout *x, symbol *, long ac, atom *av)
{
    if (!av || !midiout_ready(x))
        return;
    // Each integer goes out as its own one-byte send, unclipped, so status bytes above 127 pass;
    // floats and symbols are skipped.
    for (long i = 0; i < ac; i++)
        if (av[i].a_type == A_LONG)
            g_midiport_seams.sendbytes(x->m_h.m_port, 1, (long)av[i].a_w.w_long, 0, 0);
}

void midiout_info(t_midiout *)
{
    if (g_midiport_seams.hasdriver())
        g_midiport_seams.listinfo();
}

void stdout_assist(t_stdout *x, void *, long kind, long n, char *text)
{
    const KindInfo &k = k_kinds[(int)x->o_kind];
    // Inlet 0 is the leftmost, so n may equal the count of extra inlets. Outlet queries leave the
    // text untouched.
    if (kind == 1 && n >= 0 && n <= k.inlets && k.assist[n])
        put(text, k.assist[n]);
}

void midiout_assist(t_midiout *, void *, long kind, long n, char *text)
{
    if (kind == 1 && n == 0)
        put(text, " Raw MIDI Messages");
}

void setup_all()
{
    for (long k = 0; k < K_COUNT; k++) {
        // The pointer is stored only after registration, so a repeated call skips finished classes
        // and retries those class_new failed to make.
        if (s_classes[k])
            continue;
        plixclass *c = class_new(k_kinds[k].name, PLIX_METHOD(outputs_new), PLIX_METHOD(stdout_free),
                                 (long)sizeof(t_stdout), nullptr, A_GIMME, 0);
        if (!c)
            continue;
        class_obexoffset_set(c, (long)offsetof(t_stdout, o_obex));
        class_addmethod(c, k == K_PGMOUT ? PLIX_METHOD(pgmout_int) : PLIX_METHOD(stdout_int), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(stdout_float), "float", A_FLOAT, 0);
        class_addmethod(c, PLIX_METHOD(stdout_in1), "in1", A_LONG, 0);
        if (k_kinds[k].inlets == 2)
            class_addmethod(c, PLIX_METHOD(stdout_in2), "in2", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(stdout_assist), "assist", A_CANT, 0);
        midicommon_addmethods(c, 0, false);
        class_register(csym_box, c);
        s_classes[k] = c;
    }
    if (!s_midiout) {
        plixclass *c = class_new("midiout", PLIX_METHOD(outputs_new), PLIX_METHOD(midiout_free),
                                 (long)sizeof(t_midiout), nullptr, A_GIMME, 0);
        if (!c)
            return;
        class_obexoffset_set(c, (long)offsetof(t_midiout, m_obex));
        class_addmethod(c, PLIX_METHOD(midiout_int), "int", A_LONG, 0);
        class_addmethod(c, PLIX_METHOD(midiout_list), "list", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(midiout_info), "info", 0);
        class_addmethod(c, PLIX_METHOD(midiout_assist), "assist", A_CANT, 0);
        midicommon_addmethods(c, 0, true);
        class_register(csym_box, c);
        s_midiout = c;
    }
}

} // namespace midi_outputs

void midiports_private::midioutputs_setup()
{
    midi_outputs::setup_all();
}

extern "C" void midiports_setup(void)
{
    // The channels come first because input objects join them by number when created.
    midiports_private::make_channels();
    midiports_private::midiinputs_setup();
    midiports_private::midioutputs_setup();
}
