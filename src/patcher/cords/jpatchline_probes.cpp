/*
** What a cord shows of the messages along it: signal probes (asked of the object behind the source outlet,
** through methods named after its data type), event probes (the outlet's last message), the marching
** dashes of a probed signal cord, the debugger's wiretap and the pulsate flag, and the cord's paint colour
** and its "default" state for the object defaults. A probed signal cord's values come from the audio engine
** through the signal probe hooks into a buffer of the cord's own, kept from "startprobe" to "endprobe". The
** probe counter stays in 0..31; a cord is the event probe of at most one outlet and an outlet has at most one
** probe cord; a cord has at most one signal probe. Main thread only (but for the engine's writes).
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_private.h"
#include "patcher/cords/signalprobe.h"

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstdio>
#include <unordered_map>

namespace {

using patcher_private::MAX_SOURCES;
using patcher_private::notice;

constexpr signed char PROBE_STEPS = 32;


/* The method named "<type>_<name>" of a source object, or null. */
method typed_method(object *owner, symbol *type, const char *name)
{
    if (!owner || !type)
        return nullptr;
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, "%s_%s", type->s_name, name);
    if (n <= 0 || n >= static_cast<int>(sizeof buf))
        return nullptr;
    symbol *s = gensym(buf);
    return zgetfn(owner, s);
}

/* The first source behind the cord's outlet (through pass-through links) whose object has the typed method. */
struct source {
    object *owner = nullptr;
    long ordinal = 0;
    method fn = nullptr;
};

source find_source(t_jpatchline *x, const char *name)
{
    source found;
    if (!x->l_outlet)
        return found;
    for (long n = 0; n < MAX_SOURCES; n++) {
        object *owner = nullptr;
        symbol *type = nullptr;
        long ordinal = 0;
        if (!outlet_gets2_nth(x->l_outlet, n, &owner, &type, &ordinal, 0))
            break;
        if (method m = typed_method(owner, type, name)) {
            found = {owner, ordinal, m};
            return found;
        }
    }
    return found;
}

typedef void *(*probefn)(object *, long);

void *probemessage(t_jpatchline *x, const char *name)
{
    source s = find_source(x, name);
    return s.fn ? reinterpret_cast<probefn>(reinterpret_cast<void (*)(void)>(s.fn))(s.owner, s.ordinal) : nullptr;
}

bool shows_probe(t_jpatchline *x)
{
    return jpatchline_issignaltype(x) != 0;
}

void set_redraw(long *redraw, long v)
{
    if (redraw)
        *redraw = v;
}

/* The colour a cord paints in when it has none of its own. */
t_jrgba default_paintcolor(t_jpatchline *x)
{
    const t_jpatcher *p = x->l_patcher;
    const auto *m = static_cast<const t_jpatchline_paintmethod *>(x->l_paintmethod);
    if (!p)
        return t_jrgba{0, 0, 0, 1};
    if (!m)
        return p->p_default_plcolor;
    if (m->pm_type == csym_signal)
        return p->p_default_sigplcolor;
    if (m->pm_type == psym_multichannelsignal)
        return p->p_default_multichannelplcolor;
    if (m->pm_type == csym_gmr_matrix)
        return p->p_default_matrixplcolor;
    if (m->pm_type == csym_gmr_gl_texture)
        return t_jrgba{142 / 255.0, 198 / 255.0, 243 / 255.0, 1};
    return p->p_default_plcolor;
}

} // namespace

namespace {

/* The buffers of the signal cords being probed now (a handful at most: one per hovered view). */
std::unordered_map<t_jpatchline *, t_signalprobe *> &signal_probes()
{
    static std::unordered_map<t_jpatchline *, t_signalprobe *> probes;
    return probes;
}

/* The engine lets go of the cord's buffer first, so it is never written once freed. */
void end_signalprobe(t_jpatchline *x)
{
    auto &probes = signal_probes();
    auto it = probes.find(x);
    if (it == probes.end())
        return;
    t_signalprobe *probe = it->second;
    probes.erase(it);
    g_signalprobe_hooks.stop(x);
    signalprobe_free(probe);
}

/* The channel count the engine answers for the signal cord (0: no signal, and no buffer kept). */
long start_signalprobe(t_jpatchline *x)
{
    end_signalprobe(x);
    t_signalprobe *probe = signalprobe_new();
    if (!probe)
        return 0;
    signal_probes()[x] = probe;
    const long channels = g_signalprobe_hooks.start(x, probe);
    if (channels <= 0) {
        end_signalprobe(x);
        return 0;
    }
    return channels;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ------------------------------------------------------------------------------------------ colour */

t_plixerr jpatchline_getpaintcolor(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    const t_jrgba c = x->l_customcolor ? x->l_color : default_paintcolor(x);
    if (*ac < 4 || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptrclear(4 * sizeof(atom)));
        if (!*av) {
            *ac = 0;
            return PLIX_ERR_OUT_OF_MEM;
        }
    }
    *ac = 4;
    atom_setfloat(*av, c.red);
    atom_setfloat(*av + 1, c.green);
    atom_setfloat(*av + 2, c.blue);
    atom_setfloat(*av + 3, c.alpha);
    return PLIX_ERR_NONE;
}

long jpatchline_defaultattr(t_jpatchline *x, symbol *)
{
    return x && !x->l_customcolor ? 1 : 0;
}

void jpatchline_setdefaultattr(t_jpatchline *x, symbol *, long isdefault, long redraw)
{
    if (!x)
        return;
    x->l_customcolor = isdefault ? 0 : 1;
    if (redraw) {
        jpatchline_freepath(x);
        notice(x, csym_linechanged);
    }
}

/* ------------------------------------------------------------------------------------------ signal probes */

void *jpatchline_startprobe(t_jpatchline *x, void **result)
{
    if (!x)
        return nullptr;
    assert(systhread_ismainthread());
    x->l_probeactive = 1;
    void *r = jpatchline_issignaltype(x) ? (void *)(t_ptr_int)start_signalprobe(x) : probemessage(x, "startprobe");
    if (result)
        *result = r;
    return r;
}

t_plixerr jpatchline_endprobe(t_jpatchline *x)
{
    if (!x || !x->l_probeactive)
        return PLIX_ERR_NONE;
    assert(systhread_ismainthread());
    if (signal_probes().count(x))
        end_signalprobe(x);
    else
        probemessage(x, "endprobe");
    x->l_probeactive = 0;
    return PLIX_ERR_NONE;
}

t_signalprobe *jpatchline_signalprobe(t_jpatchline *x)
{
    auto &probes = signal_probes();
    auto it = x ? probes.find(x) : probes.end();
    return it == probes.end() ? nullptr : it->second;
}

void jpatchline_signalprobe_select(t_jpatchline *x, long first, long count)
{
    if (jpatchline_signalprobe(x))
        g_signalprobe_hooks.select(x, first < 0 ? 0 : first,
                                   count < 0 ? 0 : count > SIGNALPROBE_MAXCHANNELS ? SIGNALPROBE_MAXCHANNELS : count);
}

typedef t_plixerr (*probevaluefn)(object *, long, long, t_plixerr *, long *, atom **);

t_plixerr jpatchline_getprobevalue(t_jpatchline *x, void *, long *count, atom **atoms)
{
    if (!x || !count || !atoms)
        return PLIX_ERR_INVALID_PTR;
    source s = find_source(x, "probevalue");
    if (!s.fn) {
        *count = 0;
        return PLIX_ERR_NONE;
    }
    t_plixerr err = PLIX_ERR_NONE;
    reinterpret_cast<probevaluefn>(reinterpret_cast<void (*)(void)>(s.fn))(s.owner, -1, s.ordinal, &err, count, atoms);
    if (err != PLIX_ERR_NONE)
        *count = 0;
    return PLIX_ERR_NONE;
}

typedef void *(*channelsfn)(object *, long, long *);
typedef t_atom_long (*mcoutputsfn)(object *, long);

t_plixerr jpatchline_getchannels(t_jpatchline *x, void *, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_INVALID_PTR;
    t_atom_long channels = 1;
    source s = find_source(x, "probechannels");
    if (s.fn) {
        long n = 0;
        reinterpret_cast<channelsfn>(reinterpret_cast<void (*)(void)>(s.fn))(s.owner, s.ordinal, &n);
        channels = n;
        if (channels == 0) {
            if (method m = zgetfn(s.owner, psym_multichanneloutputs))
                channels = reinterpret_cast<mcoutputsfn>(reinterpret_cast<void (*)(void)>(m))(s.owner, s.ordinal);
        }
        if (channels == 0)
            channels = 1;
    }
    if (*ac < 1 || !*av) {
        *av = reinterpret_cast<atom *>(sysmem_newptrclear(sizeof(atom)));
        if (!*av) {
            *ac = 0;
            return PLIX_ERR_OUT_OF_MEM;
        }
    }
    *ac = 1;
    atom_setlong(*av, channels);
    return PLIX_ERR_NONE;
}

void jpatchline_showprobe(t_jpatchline *x, t_atom_long value, long *redraw)
{
    set_redraw(redraw, 0);
    if (!x || !shows_probe(x))
        return;
    // Each value moves the dashes one step along the cord.
    if (value != 0) {
        x->l_probecounter = static_cast<signed char>((x->l_probecounter + 1) % PROBE_STEPS);
        set_redraw(redraw, 1);
    } else if (x->l_probecounter == 0) {
        set_redraw(redraw, 1);
    }
    assert(x->l_probecounter >= 0 && x->l_probecounter < PROBE_STEPS);
}

void jpatchline_exitprobe(t_jpatchline *x, long *redraw)
{
    set_redraw(redraw, 0);
    if (!x || !shows_probe(x))
        return;
    x->l_probecounter = 0;
    set_redraw(redraw, 1);
}

/* ------------------------------------------------------------------------------------------ event probes */

void jpatchline_eventprobe_start(t_jpatchline *x)
{
    if (!x || !x->l_outlet)
        return;
    // The outlet keeps each message it sends from now on and tells this cord (the outlet's own probe link).
    outlet_setprobe(x->l_outlet, reinterpret_cast<object *>(x));
}

void jpatchline_eventprobe_stop(t_jpatchline *x)
{
    if (!x || !x->l_outlet)
        return;
    if (outlet_getprobe(x->l_outlet) == reinterpret_cast<object *>(x))
        outlet_setprobe(x->l_outlet, nullptr);
}

t_jpatchline *jpatchline_outlet_probecord(const struct outlet *o)
{
    return reinterpret_cast<t_jpatchline *>(outlet_getprobe(const_cast<t_outlet *>(o)));
}

void jpatchline_setdata(t_jpatchline *x)
{
    if (x)
        notice(x, psym_watchpoint_gotmessage);
}

t_plixerr jpatchline_eventprobe_getdata(t_jpatchline *x, symbol **sel, long *count, atom **atoms)
{
    if (sel)
        *sel = nullptr;
    if (!x || !sel || !count || !atoms)
        return PLIX_ERR_INVALID_PTR;
    symbol *s = nullptr;
    long ac = *count;
    atom *av = *atoms;
    t_atom_long serial = 0;
    *count = 0;
    // A message the outlet sent before this cord was connected never went along it.
    if (x->l_outlet) {
        outlet_cache_getdata(x->l_outlet, &s, &ac, &av, &serial);
        if (x->l_outletserial < serial) {
            *sel = s;
            *count = ac;
            *atoms = av;
            return PLIX_ERR_NONE;
        }
        if (av && av != *atoms)
            sysmem_freeptr(av);
    }
    if (!*atoms || ac == 0)
        *atoms = nullptr;
    return PLIX_ERR_NONE;
}

/* ------------------------------------------------------------------------------------------ debugger */

void jpatchline_pulsate(t_jpatchline *x, t_atom_long flag)
{
    if (!x)
        return;
    x->l_pulsate = flag ? 1 : 0;
    notice(x, csym_pulsate);
}

t_plixerr jpatchline_addwiretap(t_jpatchline *x, long id, long flags)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    x->l_wiretapflags = flags;
    x->l_wiretapid = id;
    if (x->l_wiretap) {
        // The watchpoint keeps its number: a number asked of a cord that has one changes only the flags.
        g_jpatchline_seams.wiretap_setflags(x->l_wiretap, flags);
        x->l_wiretapid = g_jpatchline_seams.wiretap_getid(x->l_wiretap);
        notice(x, csym_linechanged);
        return PLIX_ERR_NONE;
    }
    if (!x->l_outlet || !x->l_box1 || !x->l_box2)
        return PLIX_ERR_NONE;
    object *w = g_jpatchline_seams.wiretap_new(x, id, flags);
    if (!w)
        return PLIX_ERR_GENERIC;
    x->l_wiretap = w;
    x->l_wiretapid = g_jpatchline_seams.wiretap_getid(w);
    object_attach_byptr_register(x, w, csym_nobox);
    notice(x, csym_addwiretap);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_removewiretap(t_jpatchline *x)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    x->l_wiretapid = 0;
    x->l_wiretapflags = 0;
    if (object *w = x->l_wiretap) {
        x->l_wiretap = nullptr;
        object_detach_byptr(x, w);
        g_jpatchline_seams.wiretap_remove(w);
    }
    notice(x, csym_removewiretap);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchline_disablewiretap(t_jpatchline *x)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (x->l_wiretap) {
        g_jpatchline_seams.wiretap_setflags(x->l_wiretap, 0);
        x->l_wiretapflags = 0;
    }
    notice(x, csym_linechanged);
    return PLIX_ERR_NONE;
}

void jpatchline_notify(t_jpatchline *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!x || msg != csym_attr_modified || (sender != x && (!x->l_wiretap || sender != x->l_wiretap)) || !data)
        return;
    if (attr_getname(static_cast<t_attr *>(data)) == csym_lastmessage)
        notice(x, psym_watchpoint_gotmessage);
}

PLIX_EXTERN_C_END
