// The test driver, test ports and polls of the system MIDI tests.
#include "devices/midi/midi_helper.h"

#include "../../objects/routing_helper.h"
#include "app/prefs/prefs.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/midiseams.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "schedpoll.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Plays the part of a MIDI driver and turns what the system MIDI object asks of it into lines of a
// shared log that tests compare. testdriver() builds the class and its one instance on first use.
// TestPorts makes ports on that instance, and deletes them by setting p_deletemark and then
// calling sysmidi_deletemarked for the direction. The flood thread shares its port pointer with
// td_delete under s_flood.lock, so a port can go away while packets are still being queued on it.
// A test that starts a flood must also stop it before the process ends.
struct t_testdriver {
    t_mididriver d;
};

std::mutex s_loglock;
std::vector<std::string> s_log;
bool s_allowdelete = true;
std::string s_extra;
long s_extravalue = 0;
long s_remembered = 0;
object *s_driver = nullptr;

// stop and queued are atomic because the test's thread and the flood thread both use them without
// taking the lock.
struct Flood {
    std::mutex lock;
    t_midiportinfo *port = nullptr;   // under the lock; cleared when the driver deletes the port
    std::atomic<bool> stop{false};
    std::atomic<long> queued{0};
    std::thread thread;
};
Flood s_flood;

void note(const std::string &line)
{
    std::lock_guard<std::mutex> hold(s_loglock);
    s_log.push_back(line);
}

// Logs at most three bytes but answers the whole count. Count 2 with 0xC0 and 5 logs the bytes in
// decimal, "192 5", and answers 2.
long td_sendbytes(t_mididriver *, t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    std::string line = "send " + std::string(port->p_name->s_name);
    const long b[3] = {b1, b2, b3};
    for (long i = 0; i < count && i < 3; i++)
        line += " " + std::to_string(b[i]);
    note(line);
    return count;
}

// Runs as the "mididriverinfo" method and also straight from testdriver(), which needs d_name
// filled in before it adds the driver.
void td_info(t_testdriver *x)
{
    x->d.d_name = gensym("testmidi");
    x->d.d_available = 1;
}

void td_setup(t_testdriver *, object *)
{
}

void td_portenable(t_testdriver *, t_midiportinfo *p, long old)
{
    note("portenable " + std::string(p->p_name->s_name) + " " + std::to_string(old));
}

void td_saveprefs(t_testdriver *, symbol *md, t_binbuf *b)
{
    if (!s_extra.empty())
        textpreferences_addraw(b, "ssl", md, gensym(s_extra.c_str()), (int)s_extravalue);
}

void td_remember(t_testdriver *, t_atom_long n)
{
    s_remembered = (long)n;
}

// Serves both create messages: s decides the direction, 1 for "createinport" and 0 for
// "createoutport". Unless the first argument is a symbol, nothing is logged and no port is made.
void td_create(t_testdriver *x, symbol *s, long ac, atom *av)
{
    if (ac < 1 || av[0].a_type != A_SYM)
        return;
    note(std::string(s->s_name) + " " + av[0].a_w.w_sym->s_name);
    sysmidi_createport(sysmidi_uniqueid(), 0, av[0].a_w.w_sym, &x->d.d_ob, s == gensym("createinport") ? 1 : 0,
                       SYSMIDI_PORT_ENABLED | SYSMIDI_PORT_SAVED | SYSMIDI_PORT_CREATED);
}

void td_delete(t_testdriver *, t_midiportinfo *p, long direction, short *result)
{
    {
        // The flood thread holds this lock while it queues, so once the pointer is cleared no
        // further packet is queued on p. The pointer is dropped even when s_allowdelete then
        // refuses the deletion.
        std::lock_guard<std::mutex> hold(s_flood.lock);
        if (s_flood.port == p)
            s_flood.port = nullptr;
    }
    note(std::string(direction ? "deleteinport " : "deleteoutport ") + p->p_name->s_name);
    *result = s_allowdelete ? 1 : 0;
}

void td_anything(t_testdriver *, symbol *s, long ac, atom *av)
{
    std::string line = "driver " + std::string(s->s_name);
    // An atom that yields the empty name is taken for a number, so "ping foo 3" is logged as
    // "driver ping foo 3".
    for (long i = 0; i < ac; i++)
        line += " " + std::string(atom_getsym(av + i) != csym_emptyname ? atom_getsym(av + i)->s_name
                                                                     : std::to_string(atom_getlong(av + i)));
    note(line);
}

} // namespace

std::vector<std::string> &testdriver_log()
{
    return s_log;
}

void testdriver_clear()
{
    std::lock_guard<std::mutex> hold(s_loglock);
    s_log.clear();
}

object *testdriver()
{
    if (s_driver)
        return s_driver;
    plixclass *c = class_new("testmidi", nullptr, nullptr, (long)sizeof(t_testdriver), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(td_info), "mididriverinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_setup), "setup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_portenable), "portenable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_saveprefs), "saveprefs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_remember), "remember", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(td_create), "createinport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(td_create), "createoutport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(td_delete), "deleteinport", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_delete), "deleteoutport", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(td_anything), "ping", A_GIMME, 0);
    class_register(csym_nobox, c);
    auto *x = static_cast<t_testdriver *>(object_alloc(c));
    x->d.d_sendbytes = td_sendbytes;
    td_info(x);
    sysmidi_adddriver(x->d.d_name, &x->d.d_ob);
    s_driver = &x->d.d_ob;
    return s_driver;
}

void testdriver_allowdelete(bool allow)
{
    s_allowdelete = allow;
}

void testdriver_extraline(const std::string &selector, long value)
{
    s_extra = selector;
    s_extravalue = value;
}

long testdriver_remembered()
{
    return s_remembered;
}

void testdriver_flood(t_midiportinfo *port)
{
    // An earlier flood has to be joined first: assigning to a std::thread that is still joinable
    // terminates the process. With no thread running, the port can then be set without the lock.
    testdriver_floodstop();
    s_flood.port = port;
    s_flood.stop.store(false);
    s_flood.queued.store(0);
    s_flood.thread = std::thread([] {
        const unsigned char note[3] = {0x90, 60, 100};
        while (!s_flood.stop.load()) {
            // Held over both the null check and the queuing, so td_delete cannot clear the port
            // between them. After the port is cleared the loop keeps turning without queuing until
            // stop is set.
            std::lock_guard<std::mutex> hold(s_flood.lock);
            if (!s_flood.port)
                continue;
            sysmidi_enqbigpacket(s_flood.port, note, 3, 1, 0);
            s_flood.queued.fetch_add(1);
        }
    });
}

long testdriver_flooded()
{
    return s_flood.queued.load();
}

void testdriver_floodstop()
{
    if (!s_flood.thread.joinable())
        return;
    s_flood.stop.store(true);
    s_flood.thread.join();
    std::lock_guard<std::mutex> hold(s_flood.lock);
    s_flood.port = nullptr;
}

// Looks p up by its address alone without reading through it, so it can be asked about a port that
// has already been deleted.
static bool still_listed(t_midiportinfo *p, long direction)
{
    t_linklist *list = sysmidi_getports(direction);
    return list && linklist_objptr2index(list, p) >= 0;
}

TestPorts::~TestPorts()
{
    // Ports deleted during the test are still in made_, so each is looked up before its mark is
    // written.
    for (auto &m : made_)
        if (still_listed(m.first, m.second))
            m.first->p_deletemark = 1;
    sysmidi_deletemarked(1);
    sysmidi_deletemarked(0);
}

t_midiportinfo *TestPorts::add(const std::string &name, long direction, long flags)
{
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), 0, gensym(name.c_str()), testdriver(), direction, flags);
    made_.push_back({p, direction});
    return p;
}

// The entry stays in made_ afterwards; the destructor passes over it because the port is no longer
// listed.
void TestPorts::remove(t_midiportinfo *p)
{
    for (auto &m : made_)
        if (m.first == p && still_listed(p, m.second)) {
            p->p_deletemark = 1;
            sysmidi_deletemarked(m.second);
        }
}

PortSettingsKeeper::PortSettingsKeeper()
{
    for (long direction : {1L, 0L}) {
        t_linklist *list = sysmidi_getports(direction);
        for (long i = 0; list && i < (long)linklist_getsize(list); i++) {
            auto *p = static_cast<t_midiportinfo *>(linklist_getindex(list, i));
            kept_.push_back({p, direction, p->p_abbrev, p->p_chanoffset, p->p_enabled, p->p_mappingenable});
        }
    }
}

PortSettingsKeeper::~PortSettingsKeeper()
{
    for (const Kept &k : kept_)
        if (still_listed(k.port, k.direction)) {
            k.port->p_abbrev = k.abbrev;
            k.port->p_chanoffset = k.offset;
            k.port->p_enabled = k.enabled;
            k.port->p_mappingenable = k.mapping;
        }
}

void midi_flush()
{
    // The limit of 100000 polls ends the loop even if packets keep arriving as fast as they are
    // handed on, as they may during a flood.
    for (int i = 0; i < 100000 && g_sched_midiseams.haspacket(); i++)
        plixtest_poll_at(systimer_gettime());
}

void sysmidi_send(const std::string &message)
{
    rt_send(sysmidi_getinstance(), message);
}
