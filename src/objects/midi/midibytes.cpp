/*
** MIDI bytes without a port: midiparse turns a stream of byte values into typed messages (one outlet per kind
** of message, the channel before each, a "midievent" after), and midiformat turns typed values arriving in its
** seven inlets into the bytes of one message ("midievent" first, then each byte). Their "hires" attribute
** picks how pitch bend is shown: 0..127, -1..1 or -8192..8191.
** Invariants: midiparse's running status is -1 or 0..255 (below 128 it names no kind and data bytes are
** ignored) and its pending byte -1 or 0..127; every status byte of midiformat is its kind's base plus the
** same channel nibble; hires is always 0, 1 or 2; every data byte sent is within 0..127.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/saturate.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace {

using objects_private::put;

enum { HIRES_OFF = 0, HIRES_FLOAT = 1, HIRES_FIXED = 2 };

const char *bend_label(long hires)
{
    switch (hires) {
    case HIRES_FLOAT:
        return "Pitch Bend (-1 to 1)";
    case HIRES_FIXED:
        return "Pitch Bend (-8192 to 8191)";
    default:
        return "Pitch Bend (0-127)";
    }
}

long clamp_hires(long ac, atom *av)
{
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    return v < HIRES_OFF ? (long)HIRES_OFF : v > HIRES_FIXED ? (long)HIRES_FIXED : (long)v;
}

t_atom_long clip(t_atom_long v, t_atom_long lo, t_atom_long hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

/* The "hires" attribute of either class: an enumeration of the three forms of pitch bend. */
void add_hires(plixclass *c, const char *type, method set, long offset)
{
    object *a = attr_offset_new("hires", gensym(type), 0, nullptr, set, offset);
    if (!a || class_addattr(c, a)) {
        if (a)
            object_free(a);
        return;
    }
    class_attr_addattr_parse(c, "hires", "style", csym_symbol, 0, "enumindex");
    class_attr_addattr_parse(c, "hires", "enumvals", csym_atom, 0,
                             "\"Off (0-127)\" \"Float (-1 to 1)\" \"14-bit Fixed (-8192 to 8191)\"");
    class_attr_addattr_parse(c, "hires", "label", csym_symbol, 0, "\"High-resolution Pitch Bend\"");
    class_attr_addattr_parse(c, "hires", "category", csym_symbol, 0, "Behavior");
    class_attr_addattr_parse(c, "hires", "basic", csym_long, 0, "1");
    class_attr_addattr_parse(c, "hires", "introduced", csym_symbol, 0, "7.2.0");
    class_attr_addattr_parse(c, "hires", "default", csym_long, 0, "0");
}

symbol *s_midievent = nullptr;   // "midievent", found once by the first class set-up

void out_event(t_outlet *o, long ac, const t_atom_long *bytes)
{
    atom av[3];
    assert(s_midievent);
    assert(ac >= 2 && ac <= 3);
    for (long i = 0; i < ac; i++)
        atom_setlong(av + i, bytes[i]);
    outlet_anything(o, s_midievent, (short)ac, av);
}

/* ==== midiparse ========================================================================================== */

enum { P_NOTE, P_POLY, P_CTL, P_PGM, P_TOUCH, P_BEND, P_CHAN, P_EVENT, P_COUNT };

typedef struct _midiparse {
    object mp_ob;
    t_outlet *mp_out[P_COUNT];   /* leftmost first */
    t_atom_long mp_status;       /* -1 or 128..255 */
    t_atom_long mp_pending;      /* -1 or 0..127 */
    long mp_hires;               /* 0..2 */
} t_midiparse;

plixclass *s_midiparse_class = nullptr;

inline void midiparse_setlong(atom *a, t_atom_long v)
{
    a->a_type = A_LONG;
    a->a_w.w_long = v;
}

/* The outlet of each kind, by status / 16 - 8. A table, not a chain of tests: the kinds of a stream follow no
** pattern a branch could learn. */
const unsigned char k_kind_outlet[7] = {P_NOTE, P_NOTE, P_POLY, P_CTL, P_PGM, P_TOUCH, P_BEND};

/* One whole message of status (128..239) and its data: the channel, the kind's own outlet, then the
** "midievent". quiet has bit 0, 1 and 2 for those three outlets when a message would reach nothing through it:
** they are skipped until the first one that reaches something (after which its receivers may have changed
** anything, so every later one is sent to as usual). */
__attribute__((noinline)) void midiparse_send(t_midiparse *x, t_atom_long status, t_atom_long first, t_atom_long d,
                                              unsigned long quiet)
{
    assert(status >= 128 && status < 240);
    const t_atom_long channel = (status & 15) + 1;
    const t_atom_long kind = status & 240;
    const long own = k_kind_outlet[(kind >> 4) - 8];
    long next = 0;
    auto send = [&quiet, &next]() {
        const bool skip = quiet & (1ul << next++);
        if (!skip)
            quiet = 0;
        return !skip;
    };
    if (send())
        outlet_int(x->mp_out[P_CHAN], channel);
    switch (kind) {
    case 128:
    case 144:
    case 160:
    case 176: {
        if (send()) {
            atom pair[2];
            midiparse_setlong(pair, first);
            midiparse_setlong(pair + 1, kind == 128 ? 0 : d);
            outlet_list(x->mp_out[own], nullptr, 2, pair);
        }
        break;
    }
    case 192:
    case 208:
        if (send())
            outlet_int(x->mp_out[own], d);
        break;
    default: {   // 224, pitch bend: least significant seven bits first
        assert(kind == 224);
        if (!send())
            break;
        const t_atom_long fixed = d * 128 + first - 8192;
        if (x->mp_hires == HIRES_FLOAT)
            outlet_float(x->mp_out[P_BEND], (double)fixed / 8192.0);
        else
            outlet_int(x->mp_out[P_BEND], x->mp_hires == HIRES_FIXED ? fixed : d);
        break;
    }
    }
    if (!send())
        return;
    assert(s_midievent);
    atom ev[3];
    midiparse_setlong(ev, status);
    if (kind == 192 || kind == 208) {
        midiparse_setlong(ev + 1, d);
        outlet_anything(x->mp_out[P_EVENT], s_midievent, 2, ev);
    } else {
        midiparse_setlong(ev + 1, first);
        midiparse_setlong(ev + 2, d);
        outlet_anything(x->mp_out[P_EVENT], s_midievent, 3, ev);
    }
}

/* A message's end: when none of its three outlets would reach anything it ends here, in a frame kept small, since
** with unconnected outlets that is every message. */
__attribute__((noinline)) void midiparse_emit(t_midiparse *x, t_atom_long status, t_atom_long first, t_atom_long d)
{
    const long own = k_kind_outlet[((status & 240) >> 4) - 8];
    t_outlet *const used[3] = {x->mp_out[P_CHAN], x->mp_out[own], x->mp_out[P_EVENT]};
    const unsigned long quiet = outlet_quietmask(used, 3);
    if (quiet != 7)
        midiparse_send(x, status, first, d, quiet);
}

/* Each byte: a status is kept, a first data byte waits, a message's last byte sends it (midiparse_emit). */
void midiparse_int(t_midiparse *x, t_atom_long n)
{
    if (n >= 128) {
        x->mp_status = n & 255;
        x->mp_pending = -1;
        return;
    }
    const t_atom_long d = n & 127;
    const t_atom_long status = x->mp_status;
    // No status yet, a system status, or a "status" whose low eight bits name no kind (256, 300): ignored.
    if (status < 128 || status >= 240)
        return;
    assert(x->mp_pending >= -1 && x->mp_pending < 128);
    const t_atom_long kind = status & 240;
    if (kind == 192 || kind == 208) {
        midiparse_emit(x, status, -1, d);
        return;
    }
    if (x->mp_pending < 0) {
        x->mp_pending = d;
        return;
    }
    const t_atom_long first = x->mp_pending;
    x->mp_pending = -1;   // cleared before any output, so a re-entrant byte starts afresh
    midiparse_emit(x, status, first, d);
}

void midiparse_float(t_midiparse *x, double f)
{
    midiparse_int(x, plix_trunc_to_long(f));
}

void midiparse_bang(t_midiparse *x)
{
    x->mp_status = -1;
    x->mp_pending = -1;
}

t_plixerr midiparse_hires_set(t_midiparse *x, void *, long ac, atom *av)
{
    x->mp_hires = clamp_hires(ac, av);
    return PLIX_ERR_NONE;
}

void midiparse_assist(t_midiparse *x, void *, long kind, long n, char *text)
{
    static const char *const labels[P_COUNT] = {
        "Note-on and Note-off (list: Pitch, Velocity)", "Poly Key Pressure (list: Key, Value)",
        "Control Change (list: Controller Number, Value)", "Program Change", "Aftertouch", nullptr, "MIDI Channel",
        "midievent Message"};
    if (kind == 1)
        put(text, " MIDI Message Input");
    else if (n == P_BEND)
        put(text, bend_label(x->mp_hires));
    else if (n >= 0 && n < P_COUNT)
        put(text, labels[n]);
}

void *midiparse_new(symbol *, long ac, atom *av)
{
    auto *x = (t_midiparse *)object_alloc(s_midiparse_class);
    if (!x)
        return nullptr;
    x->mp_status = -1;
    x->mp_pending = -1;
    x->mp_hires = HIRES_OFF;
    for (long i = P_COUNT - 1; i >= 0; i--) {   // right to left
        const char *type = i == P_BEND || i == P_EVENT ? nullptr : i <= P_CTL ? "list" : "int";
        x->mp_out[i] = outlet_new(x, type);
    }
    if (ac > 0 && av)
        attr_args_process(x, (short)ac, av);
    return x;
}

/* ==== midiformat ========================================================================================= */

enum { F_NOTEOFF, F_NOTEON, F_POLY, F_CTL, F_PGM, F_TOUCH, F_BEND, F_KINDS };
enum { F_BENDINLET = 5 };

typedef struct _midiformat {
    object mf_ob;
    t_atom_long mf_status[F_KINDS];   /* 128, 144, ... 224, each plus the channel nibble */
    char mf_hires;                    /* 0..2 */
    long mf_inletnum;                 /* the proxy's inlet during a message through it */
    void *mf_proxy;                   /* the pitch-bend inlet */
    t_outlet *mf_bytes;
    t_outlet *mf_event;
} t_midiformat;

plixclass *s_midiformat_class = nullptr;

void set_channel(t_midiformat *x, t_atom_long c, bool zero_is_first)
{
    // (c - 1) modulo 16, written so the smallest integer cannot overflow.
    t_atom_long nibble = zero_is_first && c == 0 ? 0 : ((c % 16) + 16 + 15) % 16;
    for (long k = 0; k < F_KINDS; k++)
        x->mf_status[k] = 128 + 16 * k + nibble;
}

void out3(t_midiformat *x, long kind, t_atom_long a, t_atom_long b)
{
    const t_atom_long ev[3] = {x->mf_status[kind], a & 127, b & 127};
    out_event(x->mf_event, 3, ev);
    for (t_atom_long v : ev)
        outlet_int(x->mf_bytes, v);
}

void out2(t_midiformat *x, long kind, t_atom_long a)
{
    const t_atom_long ev[2] = {x->mf_status[kind], a & 127};
    out_event(x->mf_event, 2, ev);
    for (t_atom_long v : ev)
        outlet_int(x->mf_bytes, v);
}

void midiformat_in1(t_midiformat *x, symbol *, short ac, atom *av)
{
    if (ac < 2 || !av)
        return;
    const t_atom_long p = atom_getlong(av), v = atom_getlong(av + 1);
    if (ac == 3 && v == 0 && atom_getlong(av + 2) > 0)
        out3(x, F_NOTEOFF, p, atom_getlong(av + 2));
    else
        out3(x, F_NOTEON, p, v);
}

void midiformat_in2(t_midiformat *x, symbol *, short ac, atom *av)
{
    if (ac >= 2 && av)
        out3(x, F_POLY, atom_getlong(av), atom_getlong(av + 1));
}

void midiformat_in3(t_midiformat *x, symbol *, short ac, atom *av)
{
    if (ac >= 2 && av)
        out3(x, F_CTL, atom_getlong(av), atom_getlong(av + 1));
}

void midiformat_in4(t_midiformat *x, t_atom_long n) { out2(x, F_PGM, n); }
void midiformat_in5(t_midiformat *x, t_atom_long n) { out2(x, F_TOUCH, n); }
void midiformat_in7(t_midiformat *x, t_atom_long c) { set_channel(x, c, false); }

/* e is 0..16383, 8192 the centre. */
void bend_fixed(t_midiformat *x, t_atom_long e)
{
    assert(e >= 0 && e <= 16383);
    out3(x, F_BEND, e & 127, e >> 7);
}

void bend_unit(t_midiformat *x, double f)
{
    if (std::isnan(f))
        f = 0.;
    f = f < -1. ? -1. : f > 1. ? 1. : f;
    bend_fixed(x, (t_atom_long)(f * (f < 0 ? 8192. : 8191.) + 8192.5));
}

bool from_bend_inlet(t_midiformat *x)
{
    return proxy_getinlet(&x->mf_ob) == F_BENDINLET;
}

void bend_int(t_midiformat *x, t_atom_long v)
{
    switch (x->mf_hires) {
    case HIRES_FLOAT:
        bend_unit(x, (double)v);
        return;
    case HIRES_FIXED:
        bend_fixed(x, clip(v, -8192, 8191) + 8192);
        return;
    default: {
        const t_atom_long msb = clip(v, 0, 127);
        out3(x, F_BEND, msb <= 65 ? 0 : 2 * msb - 128, msb);
        return;
    }
    }
}

void midiformat_int(t_midiformat *x, t_atom_long v)
{
    if (from_bend_inlet(x))
        bend_int(x, v);
}

void midiformat_float(t_midiformat *x, double f)
{
    if (!from_bend_inlet(x))
        return;
    if (x->mf_hires == HIRES_FLOAT)
        bend_unit(x, f);
    else
        bend_int(x, plix_trunc_to_long(f));
}

t_plixerr midiformat_hires_set(t_midiformat *x, void *, long ac, atom *av)
{
    x->mf_hires = (char)clamp_hires(ac, av);
    return PLIX_ERR_NONE;
}

/* Inlet 6 (the channel) is the only cold one. */
void midiformat_inletinfo(t_midiformat *, void *, long index, char *t)
{
    *t = index == 6 ? 1 : 0;
}

void midiformat_assist(t_midiformat *x, void *, long kind, long n, char *text)
{
    static const char *const labels[7] = {
        " Note-on or Note-off (list: Pitch, Velocity)", " Poly Key Pressure (list: Key, Value)",
        " Control Change (list: Controller Number, Value)", " Program Change", " After Touch", nullptr,
        " Set MIDI Channel"};
    if (kind == 2)
        put(text, n == 0 ? " MIDI Message Output" : "midievent Message Output");
    else if (n == F_BENDINLET)
        put(text, bend_label(x->mf_hires));
    else if (n >= 0 && n < 7)
        put(text, labels[n]);
}

void *midiformat_new(symbol *, long ac, atom *av)
{
    auto *x = (t_midiformat *)object_alloc(s_midiformat_class);
    if (!x)
        return nullptr;
    x->mf_event = outlet_new(x, nullptr);   // each new outlet goes to the left
    x->mf_bytes = outlet_new(x, "int");
    intin(x, 7);                            // inlets right to left
    x->mf_proxy = proxy_new(x, F_BENDINLET, &x->mf_inletnum);
    intin(x, 5);
    intin(x, 4);
    inlet4(x, x, "list", "in3");
    inlet4(x, x, "list", "in2");
    inlet4(x, x, "list", "in1");
    long first = ac > 0 && av ? attr_args_offset((short)ac, av) : 0;
    t_atom_long c = 0;
    if (first > 0 && (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))
        c = atom_getlong(av);
    set_channel(x, c, true);
    x->mf_hires = HIRES_OFF;
    if (ac > 0 && av)
        attr_args_process(x, (short)ac, av);
    return x;
}

void midiformat_free(t_midiformat *x)
{
    if (x->mf_proxy)
        object_free(x->mf_proxy);
    x->mf_proxy = nullptr;
}

} // namespace

extern "C" void midiparse_setup(void)
{
    if (s_midiparse_class)
        return;
    s_midievent = gensym("midievent");
    plixclass *c = class_new("midiparse", PLIX_METHOD(midiparse_new), nullptr, (long)sizeof(t_midiparse), nullptr,
                             A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(midiparse_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiparse_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(midiparse_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(midiparse_assist), "assist", A_CANT, 0);
    add_hires(c, "long", PLIX_METHOD(midiparse_hires_set), (long)offsetof(t_midiparse, mp_hires));
    class_register(csym_box, c);
    s_midiparse_class = c;
}

extern "C" void midiformat_setup(void)
{
    if (s_midiformat_class)
        return;
    s_midievent = gensym("midievent");
    plixclass *c = class_new("midiformat", PLIX_METHOD(midiformat_new), PLIX_METHOD(midiformat_free),
                             (long)sizeof(t_midiformat), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_setnoinlet(c);
    class_addmethod(c, PLIX_METHOD(midiformat_in1), "in1", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_in2), "in2", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_in3), "in3", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_in4), "in4", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_in5), "in5", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_in7), "in7", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_int), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_float), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_inletinfo), "inletinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(midiformat_assist), "assist", A_CANT, 0);
    add_hires(c, "char", PLIX_METHOD(midiformat_hires_set), (long)offsetof(t_midiformat, mf_hires));
    class_register(csym_box, c);
    s_midiformat_class = c;
}
