/*
** The "alsaseq" MIDI driver, a plug-in bundle and the default driver: the ALSA sequencer client "Plix".
** Every other client's readable port becomes an input port and every writable one an output port; the
** sequencer's announcements of ports coming and going become "driverchanged"; "createinport" and
** "createoutport" make virtual ports of our own that other programs connect to. Available only when the
** sequencer opens (no /dev/snd/seq: the driver is left out, silently).
** Invariants: the driver's thread reads the port map under its lock, which the main thread holds to change
** it, and clears a record there before the system MIDI object frees it; ports change on the main thread only.
*/
#include "devices/midi/sysmidi.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

/* A port as the sequencer names it: client and port number in one. */
inline long address(int client, int port)
{
    return ((long)client << 16) | (long)port;
}

struct Known {
    t_midiportinfo *port = nullptr;   // the system MIDI record
    snd_midi_event_t *coder = nullptr; // outputs: bytes to events
    int own = -1;                      // our own port (virtual ports, and the receiving one), or -1
};

struct State {
    snd_seq_t *seq = nullptr;
    int client = -1;
    int inport = -1;                   // where the other clients' ports are joined to
    std::mutex lock;                   // the maps, and each coder
    std::map<long, Known> inputs;      // by the sending port's address, or our virtual port's
    std::map<long, Known> outputs;     // by the receiving port's address, or our virtual port's
    std::thread reader;
    int wake[2] = {-1, -1};
    std::atomic<bool> stopping{false};
    t_qelem *rescan = nullptr;
};

typedef struct _alsaseq {
    t_mididriver a_driver;
    State *a_state;
} t_alsaseq;

plixclass *s_class = nullptr;

std::string port_name(snd_seq_client_info_t *ci, snd_seq_port_info_t *pi)
{
    return std::string(snd_seq_client_info_get_name(ci)) + ": " + snd_seq_port_info_get_name(pi);
}

/* The other clients' ports now, by address and name, as inputs (readable) and outputs (writable). */
void scan(State *st, std::map<long, std::string> *ins, std::map<long, std::string> *outs)
{
    snd_seq_client_info_t *ci;
    snd_seq_port_info_t *pi;
    snd_seq_client_info_alloca(&ci);
    snd_seq_port_info_alloca(&pi);
    snd_seq_client_info_set_client(ci, -1);
    while (snd_seq_query_next_client(st->seq, ci) >= 0) {
        const int c = snd_seq_client_info_get_client(ci);
        if (c == st->client || c == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(pi, c);
        snd_seq_port_info_set_port(pi, -1);
        while (snd_seq_query_next_port(st->seq, pi) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(pi);
            if (!(snd_seq_port_info_get_type(pi) & SND_SEQ_PORT_TYPE_MIDI_GENERIC) || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            const long a = address(c, snd_seq_port_info_get_port(pi));
            if ((caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ))
                (*ins)[a] = port_name(ci, pi);
            if ((caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE))
                (*outs)[a] = port_name(ci, pi);
        }
    }
}

void add_known(t_alsaseq *x, std::map<long, Known> &map, long a, const std::string &name, long direction, long flags,
               int own)
{
    Known k;
    k.own = own;
    k.port = sysmidi_createport(sysmidi_uniqueid(), a, gensym(name.c_str()), &x->a_driver.d_ob, direction, flags);
    if (!k.port)
        return;
    k.port->p_data1 = a;
    if (!direction && snd_midi_event_new(256, &k.coder) == 0)
        snd_midi_event_no_status(k.coder, 1);
    std::lock_guard<std::mutex> hold(x->a_state->lock);
    map[a] = k;
}

/* Brings the port lists in line with the sequencer: new ports made, ports gone marked and deleted. */
void sync_ports(t_alsaseq *x, bool tell)
{
    State *st = x->a_state;
    std::map<long, std::string> ins, outs;
    scan(st, &ins, &outs);
    bool changed = false;
    const long flags = SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED;
    for (int direction = 1; direction >= 0; direction--) {
        std::map<long, Known> &map = direction ? st->inputs : st->outputs;
        const std::map<long, std::string> &now = direction ? ins : outs;
        std::vector<t_midiportinfo *> gone;
        {
            std::lock_guard<std::mutex> hold(st->lock);
            for (auto it = map.begin(); it != map.end();) {
                if (it->second.own < 0 && !now.count(it->first)) {
                    gone.push_back(it->second.port);
                    if (it->second.coder)
                        snd_midi_event_free(it->second.coder);
                    it = map.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (const auto &p : now)
            if (!map.count(p.first)) {
                add_known(x, map, p.first, p.second, direction, flags, -1);
                changed = true;
                if (direction && st->inport >= 0)
                    snd_seq_connect_from(st->seq, st->inport, (int)(p.first >> 16), (int)(p.first & 0xffff));
            }
        for (t_midiportinfo *p : gone)
            if (p)
                p->p_deletemark = 1;
        if (!gone.empty()) {
            sysmidi_deletemarked(direction);
            changed = true;
        }
    }
    if (changed && tell)
        object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

void rescan_now(t_alsaseq *x)
{
    if (x->a_state->seq)
        sync_ports(x, true);
}

/* The reader thread: events to packets; announcements to a rescan on the main thread. */
void read_events(t_alsaseq *x)
{
    State *st = x->a_state;
    snd_midi_event_t *decoder = nullptr;
    if (snd_midi_event_new(4096, &decoder) != 0)
        return;
    snd_midi_event_no_status(decoder, 1);
    const int n = snd_seq_poll_descriptors_count(st->seq, POLLIN);
    std::vector<pollfd> fds((size_t)n + 1);
    snd_seq_poll_descriptors(st->seq, fds.data(), (unsigned)n, POLLIN);
    fds[(size_t)n] = {st->wake[0], POLLIN, 0};
    unsigned char bytes[4096];
    while (!st->stopping.load()) {
        if (poll(fds.data(), fds.size(), -1) <= 0)
            continue;
        if (fds[(size_t)n].revents)
            break;
        snd_seq_event_t *ev = nullptr;
        while (snd_seq_event_input(st->seq, &ev) >= 0 && ev) {
            switch (ev->type) {
            case SND_SEQ_EVENT_PORT_START:
            case SND_SEQ_EVENT_PORT_EXIT:
            case SND_SEQ_EVENT_PORT_CHANGE:
            case SND_SEQ_EVENT_CLIENT_START:
            case SND_SEQ_EVENT_CLIENT_EXIT:
                qelem_set(st->rescan);
                break;
            default: {
                // A system exclusive comes whole, of any length; the others as the decoder gives them.
                const bool sysex = ev->type == SND_SEQ_EVENT_SYSEX;
                const long count = sysex ? (long)ev->data.ext.len : snd_midi_event_decode(decoder, bytes, sizeof bytes, ev);
                const unsigned char *data = sysex ? static_cast<const unsigned char *>(ev->data.ext.ptr) : bytes;
                if (count <= 0 || !data)
                    break;
                // Our own virtual ports name where they were written to; the others where they came from.
                const long own = address(st->client, ev->dest.port), from = address(ev->source.client, ev->source.port);
                std::lock_guard<std::mutex> hold(st->lock);
                auto it = ev->dest.port != st->inport ? st->inputs.find(own) : st->inputs.find(from);
                if (it != st->inputs.end() && it->second.port)
                    sysmidi_enqbigpacket(it->second.port, data, count, 1, 0);
                break;
            }
            }
            if (snd_seq_event_input_pending(st->seq, 0) <= 0)
                break;
        }
    }
    snd_midi_event_free(decoder);
}

long alsaseq_sendbytes(t_mididriver *driver, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    State *st = reinterpret_cast<t_alsaseq *>(driver)->a_state;
    if (!st || !st->seq || !port || !__atomic_load_n(&port->p_enabled, __ATOMIC_RELAXED))
        return 0;
    const long bytes[3] = {b1, b2, b3};
    std::lock_guard<std::mutex> hold(st->lock);
    auto it = st->outputs.find((long)port->p_data1);
    if (it == st->outputs.end() || !it->second.coder)
        return 0;
    Known &k = it->second;
    for (long i = 0; i < count && i < 3; i++) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        if (snd_midi_event_encode_byte(k.coder, (int)bytes[i], &ev) != 1)
            continue;
        snd_seq_ev_set_direct(&ev);
        // The library's address macros store ints into its byte fields: set them as bytes.
        if (k.own >= 0) {
            ev.source.port = (unsigned char)k.own;
            ev.dest.client = (unsigned char)SND_SEQ_ADDRESS_SUBSCRIBERS;
            ev.dest.port = (unsigned char)SND_SEQ_ADDRESS_UNKNOWN;
        } else {
            ev.source.port = (unsigned char)st->inport;
            ev.dest.client = (unsigned char)(it->first >> 16);
            ev.dest.port = (unsigned char)(it->first & 0xff);
        }
        snd_seq_event_output_direct(st->seq, &ev);
    }
    return 0;
}

/* ---- Messages ---- */

void *alsaseq_new(symbol *, long, atom *)
{
    auto *x = static_cast<t_alsaseq *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->a_driver.d_sendbytes = alsaseq_sendbytes;
    x->a_state = new State;
    return x;
}

void alsaseq_stop(t_alsaseq *x)
{
    State *st = x->a_state;
    if (!st)
        return;
    if (st->reader.joinable()) {
        st->stopping.store(true);
        const char b = 1;
        if (write(st->wake[1], &b, 1) < 0)
            cpost("alsaseq: the reader thread could not be woken\n");
        st->reader.join();
    }
    if (st->seq) {
        snd_seq_close(st->seq);
        st->seq = nullptr;
    }
}

void alsaseq_free(t_alsaseq *x)
{
    State *st = x->a_state;
    if (!st)
        return;
    alsaseq_stop(x);
    for (auto *map : {&st->inputs, &st->outputs})
        for (auto &k : *map)
            if (k.second.coder)
                snd_midi_event_free(k.second.coder);
    if (st->rescan)
        qelem_free(st->rescan);
    for (int fd : st->wake)
        if (fd >= 0)
            close(fd);
    delete st;
    x->a_state = nullptr;
}

void alsaseq_mididriverinfo(t_alsaseq *x)
{
    x->a_driver.d_name = gensym("alsaseq");
    x->a_driver.d_available = 0;
    State *st = x->a_state;
    if (st->seq)
        return;
    if (access("/dev/snd/seq", R_OK | W_OK) != 0)
        return;
    if (snd_seq_open(&st->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        st->seq = nullptr;
        return;
    }
    snd_seq_set_client_name(st->seq, "Plix");
    st->client = snd_seq_client_id(st->seq);
    st->inport = snd_seq_create_simple_port(st->seq, "Plix in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (st->client < 0 || st->inport < 0 || pipe(st->wake) != 0) {
        snd_seq_close(st->seq);
        st->seq = nullptr;
        return;
    }
    x->a_driver.d_available = 1;
}

void alsaseq_setup(t_alsaseq *x, object *)
{
    State *st = x->a_state;
    if (!st->seq)
        return;
    st->rescan = qelem_new(x, PLIX_METHOD(rescan_now));
    snd_seq_connect_from(st->seq, st->inport, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
    sync_ports(x, false);
    st->reader = std::thread(read_events, x);
}

/* The other clients' readable ports are joined to ours as they come (sync_ports); nothing waits here. */
void alsaseq_nothing(t_alsaseq *)
{
}

void alsaseq_portenable(t_alsaseq *, t_midiportinfo *, long)
{
}

void alsaseq_saveprefs(t_alsaseq *, symbol *, void *)
{
}

void alsaseq_setupdialog(t_alsaseq *)
{
    post("alsaseq: join the sequencer's ports with its own tools (aconnect, or a patch bay)");
}

void create(t_alsaseq *x, symbol *s, long ac, atom *av, bool input)
{
    State *st = x->a_state;
    if (ac < 1 || !av || av[0].a_type != A_SYM || !st->seq)
        return;
    symbol *name = av[0].a_w.w_sym;
    const unsigned caps = input ? SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE
                                : SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    const int own = snd_seq_create_simple_port(st->seq, name->s_name, caps,
                                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (own < 0) {
        error("alsaseq: %s: the sequencer refused the port %s", s->s_name, name->s_name);
        return;
    }
    add_known(x, input ? st->inputs : st->outputs, address(st->client, own), name->s_name, input ? 1 : 0,
              SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_CREATED | SYSMIDI_PORT_SAVED, own);
    object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

void alsaseq_createinport(t_alsaseq *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, true);
}

void alsaseq_createoutport(t_alsaseq *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, false);
}

/* Only our own virtual ports can go. */
void alsaseq_delete(t_alsaseq *x, t_midiportinfo *port, long direction, short *result)
{
    State *st = x->a_state;
    if (!port || !result || !st->seq)
        return;
    std::map<long, Known> &map = direction ? st->inputs : st->outputs;
    int own = -1;
    {
        std::lock_guard<std::mutex> hold(st->lock);
        auto it = map.find((long)port->p_data1);
        if (it == map.end() || it->second.own < 0)
            return;
        own = it->second.own;
        if (it->second.coder)
            snd_midi_event_free(it->second.coder);
        map.erase(it);
    }
    snd_seq_delete_simple_port(st->seq, own);
    *result = 1;
    object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

} // namespace

extern "C" void ext_main(void *)
{
    plixclass *c = class_new("alsaseq", PLIX_METHOD(alsaseq_new), PLIX_METHOD(alsaseq_free), (long)sizeof(t_alsaseq),
                             nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_mididriverinfo), "mididriverinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_setup), "setup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_nothing), "openports", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_stop), "stop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_portenable), "portenable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_saveprefs), "saveprefs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_setupdialog), "setupdialog", 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_createinport), "createinport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_createoutport), "createoutport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_delete), "deleteinport", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(alsaseq_delete), "deleteoutport", A_CANT, 0);
    class_register(csym_nobox, c);
    s_class = c;
}
