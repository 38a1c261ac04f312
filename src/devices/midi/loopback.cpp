/*
** The loopback MIDI driver (loopback.h). Each pair keeps its two ports, the bytes gathered into messages and
** a lock: a send holds it while it queues the messages at the pair's input, and deleting the pair clears both
** ports under it, so no driver call uses a port after the system MIDI object frees it.
** Invariants: pairs are freed only with the driver; a port's third driver word points at its pair.
*/
#include "devices/midi/loopback.h"

#include "devices/midi/midistream.h"
#include "devices/midi/sysmidi.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct LoopbackPair {
    std::mutex lock;
    t_midiportinfo *in = nullptr;    // "from ...": where the bytes arrive
    t_midiportinfo *out = nullptr;   // "to ...": where they are sent
    MidiStream stream;
};

typedef struct _loopback {
    t_mididriver l_driver;
    std::vector<std::unique_ptr<LoopbackPair>> *l_pairs;
    long l_made;                     // pairs made so far, for their numbers
} t_loopback;

plixclass *s_class = nullptr;

LoopbackPair *pair_of(t_midiportinfo *port)
{
    return port ? reinterpret_cast<LoopbackPair *>((t_ptr_int)port->p_data3) : nullptr;
}

long loopback_sendbytes(t_mididriver *, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    LoopbackPair *pair = pair_of(port);
    if (!pair || count < 1)
        return 0;
    const long bytes[3] = {b1, b2, b3};
    std::lock_guard<std::mutex> hold(pair->lock);
    if (!pair->out || !__atomic_load_n(&pair->out->p_enabled, __ATOMIC_RELAXED))
        return 0;
    for (long i = 0; i < count && i < 3; i++)
        pair->stream.feed((unsigned char)bytes[i], [pair](const unsigned char *m, size_t n) {
            sysmidi_enqbigpacket(pair->in, m, (long)n, 1, 0);
        });
    return 0;
}

/* The partner's name: "from X" for "to X" and back; otherwise the other prefix before the name. */
std::string partner_name(const std::string &name, bool input)
{
    const std::string mine = input ? "from " : "to ", theirs = input ? "to " : "from ";
    if (name.compare(0, mine.size(), mine) == 0)
        return theirs + name.substr(mine.size());
    return theirs + name;
}

void make_pair(t_loopback *x, symbol *in, symbol *out, long flags)
{
    auto pair = std::make_unique<LoopbackPair>();
    const long n = ++x->l_made;
    object *self = &x->l_driver.d_ob;
    pair->in = sysmidi_createport(sysmidi_uniqueid(), n, in, self, 1, flags);
    pair->out = sysmidi_createport(sysmidi_uniqueid(), n, out, self, 0, flags);
    for (t_midiportinfo *p : {pair->in, pair->out})
        if (p)
            p->p_data3 = (t_atom_long)(t_ptr_int)pair.get();
    x->l_pairs->push_back(std::move(pair));
}

void *loopback_new_instance()
{
    auto *x = static_cast<t_loopback *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->l_driver.d_sendbytes = loopback_sendbytes;
    x->l_pairs = new std::vector<std::unique_ptr<LoopbackPair>>();
    x->l_made = 0;
    return x;
}

void loopback_free(t_loopback *x)
{
    delete x->l_pairs;
    x->l_pairs = nullptr;
}

void loopback_mididriverinfo(t_loopback *x)
{
    x->l_driver.d_name = gensym("loopback");
    x->l_driver.d_available = 1;
}

void loopback_setup(t_loopback *x, object *)
{
    char in[64], out[64];
    for (long i = 1; i <= LOOPBACK_PAIRS; i++) {
        std::snprintf(in, sizeof in, "from loopback %ld", i);
        std::snprintf(out, sizeof out, "to loopback %ld", i);
        make_pair(x, gensym(in), gensym(out), SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED);
    }
}

void loopback_nothing(t_loopback *)
{
}

void loopback_portenable(t_loopback *, t_midiportinfo *, long)
{
}

void loopback_saveprefs(t_loopback *, symbol *, void *)
{
}

void loopback_setupdialog(t_loopback *)
{
    post("loopback: what is sent to \"to loopback N\" arrives at \"from loopback N\"; nothing to set up");
}

/* A pair made on request: the named port and its partner, both saved as made on request. */
void create(t_loopback *x, symbol *s, long ac, atom *av, bool input)
{
    if (ac < 1 || !av || av[0].a_type != A_SYM)
        return;
    symbol *name = av[0].a_w.w_sym;
    symbol *partner = gensym(partner_name(name->s_name, input).c_str());
    if (sysmidi_nametoport(partner, input ? 0 : 1)) {
        error("loopback: %s: the partner port %s already exists", s->s_name, partner->s_name);
        return;
    }
    const long flags = SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_CREATED | SYSMIDI_PORT_SAVED;
    make_pair(x, input ? name : partner, input ? partner : name, flags);
    object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

void loopback_createinport(t_loopback *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, true);
}

void loopback_createoutport(t_loopback *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, false);
}

/* Either port of a pair deletes both: the partner here, the asked one by the system MIDI object. */
void loopback_delete(t_loopback *x, t_midiportinfo *port, long direction, short *result)
{
    LoopbackPair *pair = pair_of(port);
    if (!pair || !result)
        return;
    t_midiportinfo *partner = nullptr;
    {
        std::lock_guard<std::mutex> hold(pair->lock);
        partner = direction ? pair->out : pair->in;
        pair->in = pair->out = nullptr;
        pair->stream.reset();
    }
    if (partner) {
        partner->p_deletemark = 1;
        sysmidi_deletemarked(direction ? 0 : 1);
    }
    *result = 1;
    object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

} // namespace

extern "C" object *loopback_new(void)
{
    if (!s_class) {
        plixclass *c = class_new("loopback", nullptr, PLIX_METHOD(loopback_free), (long)sizeof(t_loopback), nullptr,
                                 0);
        class_addmethod(c, PLIX_METHOD(loopback_mididriverinfo), "mididriverinfo", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_setup), "setup", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_nothing), "openports", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_nothing), "stop", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_portenable), "portenable", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_saveprefs), "saveprefs", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_setupdialog), "setupdialog", 0);
        class_addmethod(c, PLIX_METHOD(loopback_createinport), "createinport", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(loopback_createoutport), "createoutport", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(loopback_delete), "deleteinport", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(loopback_delete), "deleteoutport", A_CANT, 0);
        class_register(csym_nobox, c);
        s_class = c;
    }
    auto *x = static_cast<object *>(loopback_new_instance());
    if (x)
        loopback_mididriverinfo(reinterpret_cast<t_loopback *>(x));
    return x;
}
