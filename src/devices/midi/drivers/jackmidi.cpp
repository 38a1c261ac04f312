/*
** The "jackmidi" MIDI driver, a plug-in bundle: a JACK client "Plix" with the MIDI ports "in 1", "in 2",
** "out 1" and "out 2" (more on request), available when a JACK server answers (it never starts one). Ports
** are joined with JACK's own tools or the driver's "connect" and "disconnect" messages.
** The JACK process callback never blocks and never takes the scheduler's lock: what arrives passes a
** lock-free ring to the driver's thread, which queues it as packets; what is sent passes another ring, whole
** messages, which the callback writes into the output ports' buffers.
** Invariants: a slot's port is published before the slot count that shows it; a deleted slot is not read by
** the callback after two further cycles, and its JACK port is unregistered only then; the driver thread reads
** a slot's port record under the port lock, which a deletion takes to clear it.
*/
#include "devices/midi/midistream.h"
#include "devices/midi/sysmidi.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <semaphore.h>
#include <string>
#include <thread>
#include <vector>

namespace {

enum { MAXSLOTS = 256, RINGBYTES = 1 << 20, SYSEXCHUNK = 4096 };

struct Record {
    uint32_t slot;
    uint32_t size;
};

struct Slot {
    jack_port_t *jport = nullptr;
    t_midiportinfo *port = nullptr;   // under State::portlock for the driver thread
    std::atomic<bool> live{false};
    bool input = false;
    MidiStream stream{SYSEXCHUNK};    // under State::outlock
};

struct State {
    jack_client_t *client = nullptr;
    std::atomic<bool> gone{false};          // the server shut the client down
    Slot *slots[MAXSLOTS] = {};
    std::atomic<int> count{0};
    jack_ringbuffer_t *in = nullptr;        // callback -> driver thread
    jack_ringbuffer_t *out = nullptr;       // senders -> callback
    std::mutex outlock;                     // one sender at a time
    std::mutex portlock;
    sem_t wake;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<uint64_t> cycles{0};
    std::atomic<long> overflows{0};
};

typedef struct _jackmidi {
    t_mididriver j_driver;
    State *j_state;
} t_jackmidi;

plixclass *s_class = nullptr;

/* ---- The process callback (JACK's thread: no locks, no allocation) ---- */

void write_record(jack_ringbuffer_t *ring, uint32_t slot, const unsigned char *bytes, size_t size,
                  std::atomic<long> &overflows)
{
    const Record r{slot, (uint32_t)size};
    if (jack_ringbuffer_write_space(ring) < sizeof r + size) {
        overflows.fetch_add(1);
        return;
    }
    jack_ringbuffer_write(ring, reinterpret_cast<const char *>(&r), sizeof r);
    jack_ringbuffer_write(ring, reinterpret_cast<const char *>(bytes), size);
}

int process(jack_nframes_t frames, void *arg)
{
    auto *st = static_cast<State *>(arg);
    const int count = st->count.load(std::memory_order_acquire);
    for (int i = 0; i < count; i++) {
        Slot *s = st->slots[i];
        if (!s->input && s->live.load(std::memory_order_acquire))
            jack_midi_clear_buffer(jack_port_get_buffer(s->jport, frames));
    }
    // What was sent since the last cycle, at the start of this one.
    for (;;) {
        Record r;
        if (jack_ringbuffer_read_space(st->out) < sizeof r)
            break;
        jack_ringbuffer_peek(st->out, reinterpret_cast<char *>(&r), sizeof r);
        if (jack_ringbuffer_read_space(st->out) < sizeof r + r.size)
            break;   // its bytes are still being written
        jack_ringbuffer_read_advance(st->out, sizeof r);
        Slot *s = r.slot < (uint32_t)count ? st->slots[r.slot] : nullptr;
        jack_midi_data_t *dst = nullptr;
        if (s && !s->input && s->live.load(std::memory_order_acquire))
            dst = jack_midi_event_reserve(jack_port_get_buffer(s->jport, frames), 0, r.size);
        if (dst) {
            jack_ringbuffer_read(st->out, reinterpret_cast<char *>(dst), r.size);
        } else {
            jack_ringbuffer_read_advance(st->out, r.size);
            st->overflows.fetch_add(1);
        }
    }
    bool arrived = false;
    for (int i = 0; i < count; i++) {
        Slot *s = st->slots[i];
        if (!s->input || !s->live.load(std::memory_order_acquire))
            continue;
        void *buffer = jack_port_get_buffer(s->jport, frames);
        const uint32_t events = jack_midi_get_event_count(buffer);
        for (uint32_t e = 0; e < events; e++) {
            jack_midi_event_t ev;
            if (jack_midi_event_get(&ev, buffer, e) == 0 && ev.size > 0) {
                write_record(st->in, (uint32_t)i, ev.buffer, ev.size, st->overflows);
                arrived = true;
            }
        }
    }
    if (arrived)
        sem_post(&st->wake);
    st->cycles.fetch_add(1, std::memory_order_release);
    return 0;
}

void shutdown(void *arg)
{
    static_cast<State *>(arg)->gone.store(true);
}

/* The JACK library's own messages (a missing server at every start, among others) go to the system log only
   while the application's debug switch is on. */
void quiet(const char *text)
{
    if (g_plix_debug)
        cpost("jackmidi: %s\n", text);
}

/* ---- The driver thread: from the callback's ring to the system MIDI object's ---- */

void work(State *st)
{
    std::vector<unsigned char> bytes;
    while (!st->stopping.load()) {
        timespec until{};
        clock_gettime(CLOCK_REALTIME, &until);
        until.tv_nsec += 100 * 1000 * 1000;
        if (until.tv_nsec >= 1000 * 1000 * 1000) {
            until.tv_sec++;
            until.tv_nsec -= 1000 * 1000 * 1000;
        }
        sem_timedwait(&st->wake, &until);
        for (;;) {
            Record r;
            if (jack_ringbuffer_read_space(st->in) < sizeof r)
                break;
            jack_ringbuffer_peek(st->in, reinterpret_cast<char *>(&r), sizeof r);
            if (jack_ringbuffer_read_space(st->in) < sizeof r + r.size)
                break;
            jack_ringbuffer_read_advance(st->in, sizeof r);
            bytes.resize(r.size);
            jack_ringbuffer_read(st->in, reinterpret_cast<char *>(bytes.data()), r.size);
            std::lock_guard<std::mutex> hold(st->portlock);
            Slot *s = r.slot < (uint32_t)st->count.load(std::memory_order_acquire) ? st->slots[r.slot] : nullptr;
            if (s && s->port)
                sysmidi_enqbigpacket(s->port, bytes.data(), (long)bytes.size(), 1, 0);
        }
    }
}

/* ---- Ports ---- */

Slot *slot_of(State *st, t_midiportinfo *port)
{
    const t_atom_long i = port ? port->p_data3 : -1;
    return i >= 0 && i < st->count.load(std::memory_order_acquire) ? st->slots[i] : nullptr;
}

/* A JACK port and its record; false when JACK refuses it or there is no room. */
bool make_port(t_jackmidi *x, symbol *name, bool input, long flags)
{
    State *st = x->j_state;
    const int n = st->count.load();
    if (!st->client || n >= MAXSLOTS)
        return false;
    jack_port_t *jp = jack_port_register(st->client, name->s_name, JACK_DEFAULT_MIDI_TYPE,
                                         input ? JackPortIsInput : JackPortIsOutput, 0);
    if (!jp)
        return false;
    auto *s = new Slot;
    s->jport = jp;
    s->input = input;
    s->port = sysmidi_createport(sysmidi_uniqueid(), n, name, &x->j_driver.d_ob, input ? 1 : 0, flags);
    if (s->port)
        s->port->p_data3 = n;
    s->live.store(true);
    st->slots[n] = s;
    st->count.store(n + 1, std::memory_order_release);
    return true;
}

long jackmidi_sendbytes(t_mididriver *driver, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    State *st = reinterpret_cast<t_jackmidi *>(driver)->j_state;
    Slot *s = st ? slot_of(st, port) : nullptr;
    if (!s || s->input || !s->live.load() || st->gone.load() || !__atomic_load_n(&port->p_enabled, __ATOMIC_RELAXED))
        return 0;
    const long bytes[3] = {b1, b2, b3};
    const uint32_t index = (uint32_t)port->p_data3;
    std::lock_guard<std::mutex> hold(st->outlock);
    for (long i = 0; i < count && i < 3; i++)
        s->stream.feed((unsigned char)bytes[i], [st, index](const unsigned char *m, size_t n) {
            write_record(st->out, index, m, n, st->overflows);
        });
    return 0;
}

void notify_changed(t_jackmidi *x)
{
    object_method(sysmidi_getinstance(), csym_notify, gensym("driverchanged"), x, nullptr);
}

/* ---- Messages ---- */

void *jackmidi_new(symbol *, long, atom *)
{
    auto *x = static_cast<t_jackmidi *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->j_driver.d_sendbytes = jackmidi_sendbytes;
    x->j_state = new State;
    sem_init(&x->j_state->wake, 0, 0);
    return x;
}

void jackmidi_stop(t_jackmidi *x)
{
    State *st = x->j_state;
    if (!st)
        return;
    if (st->worker.joinable()) {
        st->stopping.store(true);
        sem_post(&st->wake);
        st->worker.join();
    }
    if (st->client) {
        if (!st->gone.load()) {
            jack_deactivate(st->client);
            jack_client_close(st->client);
        }
        st->client = nullptr;
    }
}

void jackmidi_free(t_jackmidi *x)
{
    State *st = x->j_state;
    if (!st)
        return;
    jackmidi_stop(x);
    for (Slot *s : st->slots)
        delete s;
    if (st->in)
        jack_ringbuffer_free(st->in);
    if (st->out)
        jack_ringbuffer_free(st->out);
    sem_destroy(&st->wake);
    delete st;
    x->j_state = nullptr;
}

void jackmidi_mididriverinfo(t_jackmidi *x)
{
    x->j_driver.d_name = gensym("jackmidi");
    x->j_driver.d_available = 0;
    State *st = x->j_state;
    if (st->client)
        return;
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    st->client = jack_client_open("Plix", JackNoStartServer, &status);
    if (!st->client)
        return;
    st->in = jack_ringbuffer_create(RINGBYTES);
    st->out = jack_ringbuffer_create(RINGBYTES);
    if (!st->in || !st->out || jack_set_process_callback(st->client, process, st) != 0) {
        jack_client_close(st->client);
        st->client = nullptr;
        return;
    }
    jack_on_shutdown(st->client, shutdown, st);
    x->j_driver.d_available = 1;
}

void jackmidi_setup(t_jackmidi *x, object *)
{
    State *st = x->j_state;
    if (!st->client)
        return;
    const long flags = SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED;
    for (const char *name : {"in 1", "in 2"})
        make_port(x, gensym(name), true, flags);
    for (const char *name : {"out 1", "out 2"})
        make_port(x, gensym(name), false, flags);
    st->worker = std::thread(work, st);
    if (jack_activate(st->client) != 0)
        error("jackmidi: the JACK server would not start the client");
}

void jackmidi_nothing(t_jackmidi *)
{
}

void jackmidi_portenable(t_jackmidi *, t_midiportinfo *, long)
{
}

void jackmidi_saveprefs(t_jackmidi *, symbol *, void *)
{
}

void jackmidi_setupdialog(t_jackmidi *)
{
    post("jackmidi: join the ports with JACK's own tools, or with the message \"driver connect <from> <to>\"");
}

void create(t_jackmidi *x, symbol *s, long ac, atom *av, bool input)
{
    if (ac < 1 || !av || av[0].a_type != A_SYM)
        return;
    symbol *name = av[0].a_w.w_sym;
    if (!make_port(x, name, input, SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_CREATED | SYSMIDI_PORT_SAVED)) {
        error("jackmidi: %s: JACK refused the port %s", s->s_name, name->s_name);
        return;
    }
    notify_changed(x);
}

void jackmidi_createinport(t_jackmidi *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, true);
}

void jackmidi_createoutport(t_jackmidi *x, symbol *s, long ac, atom *av)
{
    create(x, s, ac, av, false);
}

/* Only ports made on request go; the callback lets go of the slot before its JACK port is unregistered. */
void jackmidi_delete(t_jackmidi *x, t_midiportinfo *port, long, short *result)
{
    State *st = x->j_state;
    Slot *s = slot_of(st, port);
    if (!s || !port->p_created || !result)
        return;
    s->live.store(false, std::memory_order_release);
    {
        std::lock_guard<std::mutex> hold(st->portlock);
        s->port = nullptr;
    }
    const uint64_t start = st->cycles.load(std::memory_order_acquire);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!st->gone.load() && st->cycles.load(std::memory_order_acquire) < start + 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (st->client && !st->gone.load())
        jack_port_unregister(st->client, s->jport);
    s->jport = nullptr;
    *result = 1;
    notify_changed(x);
}

/* A port name of this client may be given short ("out 1"). */
std::string full_name(State *st, symbol *name)
{
    std::string n = name->s_name;
    if (n.find(':') == std::string::npos && st->client)
        n = std::string(jack_get_client_name(st->client)) + ":" + n;
    return n;
}

void join(t_jackmidi *x, symbol *s, long ac, atom *av, bool connect)
{
    State *st = x->j_state;
    if (ac < 2 || !av || av[0].a_type != A_SYM || av[1].a_type != A_SYM) {
        error("jackmidi: %s: two port names are needed", s->s_name);
        return;
    }
    if (!st->client || st->gone.load()) {
        error("jackmidi: %s: the JACK server is gone", s->s_name);
        return;
    }
    const std::string from = full_name(st, av[0].a_w.w_sym), to = full_name(st, av[1].a_w.w_sym);
    const int r = connect ? jack_connect(st->client, from.c_str(), to.c_str())
                          : jack_disconnect(st->client, from.c_str(), to.c_str());
    if (r != 0 && !(connect && r == EEXIST))
        error("jackmidi: %s: JACK refused to %s %s and %s", s->s_name, connect ? "connect" : "disconnect",
              from.c_str(), to.c_str());
}

void jackmidi_connect(t_jackmidi *x, symbol *s, long ac, atom *av)
{
    join(x, s, ac, av, true);
}

void jackmidi_disconnect(t_jackmidi *x, symbol *s, long ac, atom *av)
{
    join(x, s, ac, av, false);
}

} // namespace

extern "C" void ext_main(void *)
{
    plixclass *c = class_new("jackmidi", PLIX_METHOD(jackmidi_new), PLIX_METHOD(jackmidi_free),
                             (long)sizeof(t_jackmidi), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_mididriverinfo), "mididriverinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_setup), "setup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_nothing), "openports", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_stop), "stop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_portenable), "portenable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_saveprefs), "saveprefs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_setupdialog), "setupdialog", 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_createinport), "createinport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_createoutport), "createoutport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_delete), "deleteinport", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_delete), "deleteoutport", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_connect), "connect", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jackmidi_disconnect), "disconnect", A_GIMME, 0);
    class_register(csym_nobox, c);
    s_class = c;
}
