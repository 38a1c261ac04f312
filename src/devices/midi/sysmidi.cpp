/*
** The system MIDI object (class "sysmidi", the thing of "#SM"): start-up and the drivers, the port records,
** the settings messages, ports made and deleted on request, the packets in and out, and the notices that tell
** every MIDI object of a changed or deleted port.
** Invariants: only the main thread changes the port lists and settings; the ring is touched only under the
** global scheduler's clock mutex; a port's packets leave the ring, and every object has been told, before its
** record is freed, all while the scheduler's timer region is held so that no poll hands one of them on.
*/
#include "devices/midi/loopback.h"
#include "devices/midi/sysmidi.h"
#include "devices/midi/sysmidi_private.h"

#include "files/files.h"
#include "files/plugins/plugins.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/legacy/legacy.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unordered_set>
#include <vector>

namespace sysmidi_private {

// Published by sysmidi_init only once the ring and the lists exist, and set back to null by
// free_instance before the object is freed.
std::atomic<t_sysmidi *> s_instance{nullptr};
// Serves twice: as the file sysmidi_init looks for when the driver folder yields nothing, and as
// the driver that create_onrequest takes when the message names none.
const char *const k_defaultdriver = "alsaseq";
// Filled by make_symbols at the start of sysmidi_init. Selectors are compared by pointer with
// these, so nothing here may be used before that.
syms S;

// Any nonzero direction means the inputs, 0 the outputs. Null before the system object exists,
// which callers must allow for.
t_linklist *ports(long direction)
{
    t_sysmidi *x = instance();
    return x ? (direction ? x->s_inports : x->s_outports) : nullptr;
}

// Reads the object as a t_mididriver, so every driver object has to begin with that layout. A null
// driver or an unset name gives the empty symbol, so a caller can read s_name without a test.
symbol *driver_name(object *driver)
{
    auto *d = reinterpret_cast<t_mididriver *>(driver);
    return d && d->d_name ? d->d_name : csym_emptyname;
}

// Compares names without regard to case, and the first driver in list order wins. The walk runs on
// past a match, so that linklist_walk_end always closes it.
object *driver_named(const char *name)
{
    t_sysmidi *x = instance();
    if (!x || !name)
        return nullptr;
    t_linklist_walk w;
    object *found = nullptr;
    linklist_walk_begin(x->s_drivers, &w);
    while (auto *d = static_cast<object *>(linklist_walk_next(&w)))
        if (!found && strcasecmp(driver_name(d)->s_name, name) == 0)
            found = d;
    linklist_walk_end(&w);
    return found;
}

} // namespace sysmidi_private

namespace {

using namespace sysmidi_private;

plixclass *s_class = nullptr;
std::atomic<t_atom_long> s_nextid{1};
// Packets refused by sysmidi_enqbigpacket or lost in sysmidi_rcvpacket. A ring thrown away for a
// bad header counts once, however much it held.
std::atomic<t_atom_long> s_dropped{0};
// Counts two kinds of allocation: the times a queued packet made the ring grow, and the blocks
// made for packets handed out by sysmidi_rcvpacket.
std::atomic<t_atom_long> s_blocks{0};

/* The poll's own packets: taken out of the ring a batch at a time under one lock, then handed out one a call.
   Only the poll (inside the scheduler's timer region) and a port's deletion (which holds that region) touch
   it; the timer thread reads only how much is left. A cache line of its own: the poll writes it at every packet,
   and the drivers' threads read the variables beside it at every packet they queue. */
struct alignas(64) PacketCache {
    std::vector<unsigned char> bytes;   // whole packets, header and bytes, as in the ring
    size_t at = 0;                      // the next packet
    std::atomic<size_t> left{0};        // bytes not handed out yet
};
PacketCache s_cache;
constexpr int64_t kBatchPacket = 256;   // longer packets are taken straight from the ring
// Tested before each packet is added, so a batch can pass it by at most one packet: at 16383 bytes
// one more is still taken, a header and up to 256 bytes.
constexpr size_t kBatchBytes = 16384;

/* The global scheduler's clock mutex, which guards the ring. The global scheduler is made once and lasts the
   whole run, so its mutex is fetched once: the scheduler's fields share a cache line with its time, which the
   poll writes at every pass, and every packet queued would otherwise read that line. Null before it exists. */
t_systhread_mutex ring_mutex()
{
    // Two threads that find this null at the same moment both fetch and store the same mutex, so
    // the race does no harm.
    static std::atomic<t_systhread_mutex> kept{nullptr};
    t_systhread_mutex m = kept.load(std::memory_order_acquire);
    if (__builtin_expect(m != nullptr, 1))
        return m;
    t_scheduler *g = scheduler_getglobal();
    m = g ? scheduler_get_clock_mutex(g) : nullptr;
    // A null is not kept, so that a call made before the scheduler exists does not stop later ones
    // from finding the mutex.
    if (m)
        kept.store(m, std::memory_order_release);
    return m;
}

/* Drops the cached packets of the port (a deletion, inside the timer region). */
void cache_purge(const t_midiportinfo *port)
{
    if (s_cache.left.load(std::memory_order_acquire) == 0)
        return;
    std::vector<unsigned char> kept;
    // Starting at the cursor rather than at 0 also leaves out the packets already handed out. With
    // packets of ports P, Q and P still waiting and P deleted, only Q's is copied, and the cursor
    // goes back to 0.
    size_t at = s_cache.at;
    while (at + sizeof(sysmidi_packetheader) <= s_cache.bytes.size()) {
        sysmidi_packetheader h;
        std::memcpy(&h, s_cache.bytes.data() + at, sizeof h);
        // Packets lie end to end without padding, so the header's length is the only way to the
        // next one. The header is copied out with memcpy because it may lie at any alignment.
        const size_t whole = sizeof h + (size_t)h.length;
        if (h.port != port)
            kept.insert(kept.end(), s_cache.bytes.begin() + (long)at, s_cache.bytes.begin() + (long)(at + whole));
        at += whole;
    }
    s_cache.bytes.swap(kept);
    s_cache.at = 0;
    s_cache.left.store(s_cache.bytes.size(), std::memory_order_release);
}

/* Moves a batch of short packets from the ring into the cache (under the clock mutex). */
void cache_fill(SysmidiRing *ring)
{
    // Called only when nothing is left in the cache, so clearing loses no packet. The vector keeps
    // its capacity, which later batches use again.
    s_cache.bytes.clear();
    s_cache.at = 0;
    sysmidi_packetheader h;
    // The batch ends at the first long packet instead of skipping it, which keeps packets in the
    // order they were queued. A header whose bytes are not all in the ring also ends it, and is
    // left for sysmidi_rcvpacket to judge.
    while (s_cache.bytes.size() < kBatchBytes && ring->peekheader(&h) && h.length >= 0 && h.length <= kBatchPacket &&
           h.length <= ring->unread() - (int)sizeof h) {
        const size_t at = s_cache.bytes.size();
        s_cache.bytes.resize(at + sizeof h + (size_t)h.length);
        ring->takebytes(s_cache.bytes.data() + at, (int64_t)sizeof h + h.length);
    }
    // Stored last, with release, so that whoever sees bytes left also sees the batch they belong
    // to.
    s_cache.left.store(s_cache.bytes.size(), std::memory_order_release);
}

// gensym gives the same symbol for the same name, which is what lets the rest of the code compare
// selectors as pointers. Must run before make_class and before any driver is loaded.
void make_symbols()
{
    S.pound_SM = gensym("#SM");
    S.pound_SM_DI = gensym("#SM_DI");
    S.pound_MD = gensym("#MD");
    S.innum = gensym("innum");
    S.outnum = gensym("outnum");
    S.inportupdate = gensym("inportupdate");
    S.outportupdate = gensym("outportupdate");
    S.inportdeleted = gensym("inportdeleted");
    S.outportdeleted = gensym("outportdeleted");
    S.driverchanged = gensym("driverchanged");
    S.sysmidi_changed = gensym("sysmidi_changed");
    S.createport = gensym("createport");
    S.portabbrev = gensym("portabbrev");
    S.portoffset = gensym("portoffset");
    S.portenable = gensym("portenable");
    S.mappingenable = gensym("mappingenable");
    S.driverselect = gensym("driverselect");
    S.midi = gensym("midi");
    S.createinport = gensym("createinport");
    S.createoutport = gensym("createoutport");
    S.deleteinport = gensym("deleteinport");
    S.deleteoutport = gensym("deleteoutport");
    S.mididriverinfo = gensym("mididriverinfo");
    S.setup = gensym("setup");
    S.openports = gensym("openports");
    S.saveprefs = gensym("saveprefs");
    S.stop = gensym("stop");
    S.setupdialog = gensym("setupdialog");
    S.infolist = gensym("infolist");
    S.savedportname = gensym("##sysmidi_savedportname##");
    S.savedportabbrev = gensym("##sysmidi_savedportabbrev##");
    S.plugcontext = gensym("plugcontext");
}

bool is_input(symbol *direction)
{
    return direction == S.innum;
}

bool has_driver(t_sysmidi *x)
{
    return x && linklist_getsize(x->s_drivers) > 0;
}

long count_ports(t_linklist *list)
{
    return list ? (long)linklist_getsize(list) : 0;
}

// Sixteen channels a port, held in a short. 3 ports give 48 and 2047 give 32752, but 2048 would
// give 32768, one more than a short holds, so from there on the count stays at 32767. To be called
// after every change to a port list.
void set_channels(t_sysmidi *x)
{
    const long in = count_ports(x->s_inports), out = count_ports(x->s_outports);
    x->s_inchans = (short)(in > 2047 ? 32767 : 16 * in);
    x->s_outchans = (short)(out > 2047 ? 32767 : 16 * out);
}

/* The first port of the list the test accepts, or null. */
template <typename Test> t_midiportinfo *first_port(t_linklist *list, Test test)
{
    if (!list)
        return nullptr;
    // The test is not called again after a match, but the walk still runs to its end so that
    // linklist_walk_end is reached.
    t_midiportinfo *found = nullptr;
    t_linklist_walk w;
    linklist_walk_begin(list, &w);
    while (auto *p = static_cast<t_midiportinfo *>(linklist_walk_next(&w)))
        if (!found && test(p))
            found = p;
    linklist_walk_end(&w);
    return found;
}

/* ---- Telling the objects ---- */

struct update_walk {
    t_sysmidiupdate *u;
    // Shared by every patcher's walk and by the walk of the port objects, so that an object
    // reached by several ways is told once.
    std::unordered_set<void *> *told;
};

// The two kinds of notice have different signatures: a deletion handler gets the port alone, its
// direction being in the selector, and an update handler gets port and direction. A set u_sysmidi
// marks a deletion. An object without the method is passed over.
void tell_one(object *o, t_sysmidiupdate *u)
{
    method m = zgetfn(o, u->u_selector);
    if (!m)
        return;
    if (u->u_sysmidi)
        m(o, u->u_port);
    else
        m(o, u->u_port, u->u_direction);
}

long tell_item(void *data, void *item)
{
    auto *w = static_cast<update_walk *>(data);
    auto *o = static_cast<object *>(item);
    // The magic is checked before the object is asked for a method. insert(o).second is true only
    // the first time, so an object met again in another patcher is skipped.
    if (o && o->o_magic == OB_MAGIC && w->told->insert(o).second)
        tell_one(o, w->u);
    return 0;
}

long tell_patcher(t_jpatcher *patcher, void *data)
{
    auto *p = reinterpret_cast<object *>(patcher);
    if (p && zgetfn(p, gensym("iterate"))) {
        long stopped = 0;
        object_method(p, gensym("iterate"), PLIX_METHOD(tell_item), data, 2, &stopped);
    }
    return 0;
}

// Tells the objects in patchers first, then the port objects not yet told, then the watchers of
// the system object. For a deletion the record is already out of its list but not yet freed:
// handlers may read it during the call and must let go of it before they return.
void tell_objects(t_midiportinfo *port, long direction, bool deleted)
{
    // Lives on this call's stack, so a watcher that gets its address through object_notify may use
    // it only until its notify method returns.
    t_sysmidiupdate u;
    u.u_port = port;
    u.u_direction = direction ? 1 : 0;
    u.u_sysmidi = deleted ? reinterpret_cast<object *>(instance()) : nullptr;
    u.u_selector = deleted ? (direction ? S.inportdeleted : S.outportdeleted)
                           : (direction ? S.inportupdate : S.outportupdate);
    std::unordered_set<void *> told;
    update_walk w{&u, &told};
    patcher_eachdo(tell_patcher, &w);
    // Every MIDI port object hears of it, shown in a window or not: one that kept a freed port would crash.
    midicommon_eachobject(u.u_direction, [](t_midicommon *o, void *arg) {
        auto *walk = static_cast<update_walk *>(arg);
        if (walk->told->insert(o).second)
            tell_one(&o->m_ob, walk->u);
    }, &w);
    // And whatever watches the system MIDI object (the MIDI Setup window, shown or not): data is the record.
    if (t_sysmidi *x = instance())
        object_notify(x, u.u_selector, &u);
}

/* ---- Drivers ---- */

void call_setup(object *driver, t_sysmidi *x)
{
    method m = getfn(driver, S.setup);
    m(driver, x);
}

// Setup comes first, so while it runs the driver is not yet in the list and driver_named does not
// find it. Preferences are restored after that, and the channels are counted last, when the ports
// made by either step are in the lists. From here on the list owns the driver, and sysmidi_free
// frees it.
void add_driver(t_sysmidi *x, object *driver)
{
    call_setup(driver, x);
    linklist_append(x->s_drivers, driver);
    sysmidi_restoreprefs(driver);
    set_channels(x);
}

/* A driver plug-in's object, once asked whether it is available: kept (1), or freed (0). */
long try_driver(t_sysmidi *x, const char *filename, short path)
{
    char classname[MAX_FILENAME_CHARS];
    std::strncpy(classname, filename, sizeof classname - 1);
    // strncpy writes no terminator when the name fills the buffer, so one is put there.
    classname[sizeof classname - 1] = 0;
    // "alsaseq.qxo" gives the class name "alsaseq". A name with another extension, or with none,
    // is used as it is.
    if (char *dot = std::strrchr(classname, '.'))
        if (strcasecmp(dot, ".qxo") == 0)
            *dot = 0;
    // A driver's class is an internal one ("nobox"), which no object box can make.
    symbol *cls = gensym(classname);
    // While the plug-in loads and its object is made, "#SM_DI" points to the system object, so
    // that the driver's code can find it. The former value is put back afterwards, whether or not
    // the driver could be made.
    object *old = S.pound_SM_DI->s_thing;
    S.pound_SM_DI->s_thing = &x->s_ob;
    object *d = nullptr;
    if (external_load(filename, path, cls) == 0)
        d = static_cast<object *>(object_new_typed(csym_nobox, cls, 0, nullptr));
    S.pound_SM_DI->s_thing = old;
    if (!d)
        return 0;
    // An object that does not answer "mididriverinfo" is not taken for a driver, and is freed
    // before its fields are read as those of a t_mididriver.
    method info = zgetfn(d, S.mididriverinfo);
    if (!info) {
        object_free(d);
        return 0;
    }
    // Called before d_available is read, since this is the driver's chance to fill in its record.
    info(d);
    if (!reinterpret_cast<t_mididriver *>(d)->d_available) {
        object_free(d);
        return 0;
    }
    add_driver(x, d);
    return 1;
}

void free_instance(void *)
{
    // The exchange lets only one caller get the pointer, so the object is freed once. As
    // instance() is null from here on, calls that drivers make back into this code while they are
    // being freed find no system object and return early.
    t_sysmidi *x = s_instance.exchange(nullptr, std::memory_order_acq_rel);
    if (!x)
        return;
    // Cleared only when it still points to this object, so that another object bound to the symbol
    // keeps its place.
    if (S.pound_SM->s_thing == &x->s_ob)
        S.pound_SM->s_thing = nullptr;
    object_free(x);
}

/* ---- Messages ---- */

void sysmidi_notify(t_sysmidi *x, symbol *, symbol *msg, void *, void *)
{
    // A driver reports "driverchanged" here. The channel counts are renewed before the news goes
    // on as "sysmidi_changed", so watchers read the new counts.
    if (msg == S.driverchanged) {
        set_channels(x);
        object_notify(x, S.sysmidi_changed, nullptr);
    }
}

// Numbers the ports of each list afresh in list order: the third input gets abbreviation 3 and
// channel offset 32, and so does the third output. Both values are clipped to a short, the offset
// from the 2049th port on (16 * 2048 is 32768).
void sysmidi_autosetup(t_sysmidi *x)
{
    for (t_linklist *list : {x->s_inports, x->s_outports}) {
        long n = 0;
        t_linklist_walk w;
        linklist_walk_begin(list, &w);
        while (auto *p = static_cast<t_midiportinfo *>(linklist_walk_next(&w))) {
            n++;
            p->p_abbrev = (short)(n > 32767 ? 32767 : n);
            p->p_chanoffset = (short)(16 * (n - 1) > 32767 ? 32767 : 16 * (n - 1));
        }
        linklist_walk_end(&w);
    }
    g_sysmidi_seams.midisetup_invalidate();
}

void sysmidi_revert(t_sysmidi *)
{
    post("sysmidi: revert");
}

void sysmidi_systemsetup(t_sysmidi *x)
{
    if (!has_driver(x))
        return;
    linklist_methodall(x->s_drivers, S.setupdialog);
}

void sysmidi_pclose(t_sysmidi *)
{
}

void open_later(t_sysmidi *, symbol *, short, atom *)
{
    sysmidi_setup();
}

// The window is not shown inside the message itself: defer_low puts open_later at the back of the
// main thread's queue.
void sysmidi_open(t_sysmidi *x)
{
    defer_low(x, PLIX_METHOD(open_later), nullptr, 0, nullptr);
}

bool abbrev_taken(long direction, long n)
{
    return first_port(ports(direction), [n](t_midiportinfo *p) { return p->p_abbrev == n; }) != nullptr;
}

// Values from messages are wider than the port's fields. A plain cast would wrap, turning 40000
// into -25536, where this gives 32767.
short clip_short(t_atom_long v)
{
    return (short)(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// 0 may be shared by several ports, while another number must be free within its direction. If
// inputs hold 1 and 2, asking for 2 on the first changes nothing and tells nobody, but an output
// may have 2 as well. A port's own present number counts as taken too.
void set_abbrev(t_midiportinfo *p, long direction, t_atom_long n)
{
    if (n != 0 && abbrev_taken(direction, (long)n))
        return;
    p->p_abbrev = clip_short(n);
    sysmidi_updateobjects(p, direction);
}

// Unlike abbreviations, offsets may coincide, so that several ports can share the same channels.
void set_offset(t_midiportinfo *p, long direction, t_atom_long offset)
{
    p->p_chanoffset = clip_short(offset);
    sysmidi_updateobjects(p, direction);
}

// Any direction symbol other than "innum" means the outputs. An index with no port is ignored
// without an error, as is the whole message when there is no driver.
void sysmidi_abbrev(t_sysmidi *x, symbol *direction, t_atom_long index, t_atom_long n)
{
    const long dir = is_input(direction) ? 1 : 0;
    t_midiportinfo *p = has_driver(x) ? sysmidi_indextoport((long)index, dir) : nullptr;
    if (p)
        set_abbrev(p, dir, n);
}

void sysmidi_offset(t_sysmidi *x, symbol *direction, t_atom_long index, t_atom_long offset)
{
    const long dir = is_input(direction) ? 1 : 0;
    t_midiportinfo *p = has_driver(x) ? sysmidi_indextoport((long)index, dir) : nullptr;
    if (p)
        set_offset(p, dir, offset);
}

void sysmidi_portabbrev(t_sysmidi *x, symbol *direction, symbol *name, t_atom_long n)
{
    const long dir = is_input(direction) ? 1 : 0;
    t_midiportinfo *p = has_driver(x) ? sysmidi_nametoport_flags(name, dir, 0) : nullptr;
    if (p)
        set_abbrev(p, dir, n);
}

void sysmidi_portoffset(t_sysmidi *x, symbol *direction, symbol *name, t_atom_long offset)
{
    const long dir = is_input(direction) ? 1 : 0;
    t_midiportinfo *p = has_driver(x) ? sysmidi_nametoport_flags(name, dir, 0) : nullptr;
    if (p)
        set_offset(p, dir, offset);
}

/* "portenable" and "mappingenable": the flag of the port so named, then every object told. */
void set_flag_byname(t_sysmidi *x, symbol *name, t_atom_long onoff, t_atom_long output,
                     void (*set)(t_midiportinfo *, long))
{
    // The message's last argument is nonzero for an output, the reverse of the direction used in
    // the rest of the code, hence the swap. The flag is set before the objects are told, so they
    // read the new value.
    const long dir = output ? 0 : 1;
    t_midiportinfo *p = has_driver(x) ? sysmidi_nametoport_flags(name, dir, 0) : nullptr;
    if (!p)
        return;
    set(p, onoff ? 1 : 0);
    sysmidi_updateobjects(p, dir);
}

void sysmidi_portenable_msg(t_sysmidi *x, symbol *name, t_atom_long onoff, t_atom_long output)
{
    set_flag_byname(x, name, onoff, output, sysmidi_doportenable);
}

void sysmidi_mappingenable_msg(t_sysmidi *x, symbol *name, t_atom_long onoff, t_atom_long output)
{
    set_flag_byname(x, name, onoff, output, sysmidi_domappingenable);
}

void enable_index(t_sysmidi *x, long direction, t_atom_long index, t_atom_long onoff)
{
    t_midiportinfo *p = has_driver(x) ? sysmidi_indextoport((long)index, direction) : nullptr;
    if (p)
        sysmidi_doportenable(p, onoff ? 1 : 0);
}

void sysmidi_enable(t_sysmidi *x, t_atom_long index, t_atom_long onoff)
{
    enable_index(x, 1, index, onoff);
}

void sysmidi_outenable(t_sysmidi *x, t_atom_long index, t_atom_long onoff)
{
    enable_index(x, 0, index, onoff);
}

void sysmidi_driverselect(t_sysmidi *, symbol *)
{
}

// Serves both "createinport" and "createoutport": create_onrequest reads the direction from the
// selector. The null leaves the choice of driver to the message.
void sysmidi_createinport(t_sysmidi *, symbol *s, long ac, atom *av)
{
    create_onrequest(s, ac, av, nullptr);
}

// The selector does double duty: it names the message in the errors and is the method looked up in
// the port's own driver. A driver that lacks the method, or leaves result at 0, keeps the port.
void delete_onrequest(symbol *s, long ac, atom *av, long direction)
{
    if (ac < 1 || !av) {
        error("sysmidi: %s: missing arguments", s->s_name);
        return;
    }
    if (av[0].a_type != A_SYM) {
        error("sysmidi: %s: bad arguments", s->s_name);
        return;
    }
    symbol *name = av[0].a_w.w_sym;
    t_midiportinfo *p = sysmidi_nametoport_flags(name, direction, 0);
    if (!p) {
        error("sysmidi: %s: no port %s", s->s_name, name->s_name);
        return;
    }
    method m = p->p_driver ? zgetfn(p->p_driver, s) : nullptr;
    if (!m) {
        error("sysmidi: %s: driver doesn't delete ports", s->s_name);
        return;
    }
    short result = 0;
    m(p->p_driver, p, direction, &result);
    if (!result) {
        // Prints the symbol from the message and not the record's name, because the driver has run
        // since and the record may be gone.
        error("sysmidi: %s: port %s cannot be deleted", s->s_name, name->s_name);
        return;
    }
    // The driver may have deleted the port itself meanwhile (with a partner): mark it only when it is left.
    if (sysmidi_nametoport_flags(name, direction, 0) == p) {
        p->p_deletemark = 1;
        // Removes every marked port of this direction, not just this one, and frees the record: p
        // must not be used afterwards.
        sysmidi_deletemarked(direction);
    }
}

void sysmidi_deleteinport(t_sysmidi *, symbol *s, long ac, atom *av)
{
    delete_onrequest(s, ac, av, 1);
}

void sysmidi_deleteoutport(t_sysmidi *, symbol *s, long ac, atom *av)
{
    delete_onrequest(s, ac, av, 0);
}

// Brings typedmess into the shape defer calls, so that sysmidi_driver can hand a driver its
// message later.
void driver_typed(object *driver, symbol *s, short ac, atom *av)
{
    typedmess(driver, s, ac, av);
}

void sysmidi_driver(t_sysmidi *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return;
    if (av[0].a_type != A_SYM) {
        error("sysmidi_driver: bad message");
        return;
    }
    // A null object skips the plugcontext test, so the ports are opened here if they are not open
    // yet, before any driver gets the message.
    sysmidi_openports(nullptr);
    symbol *selector = av[0].a_w.w_sym;
    // The first atom becomes the selector and the rest its arguments: "driver foo 1 2" sends foo
    // with 2 atoms to each driver that has such a method. Clipped because the count is passed on
    // as a short.
    const short rest = (short)(ac - 1 > 32767 ? 32767 : ac - 1);
    t_linklist_walk w;
    linklist_walk_begin(x->s_drivers, &w);
    while (auto *d = static_cast<object *>(linklist_walk_next(&w)))
        if (zgetfn(d, selector))
            defer(d, PLIX_METHOD(driver_typed), selector, rest, av + 1);
    linklist_walk_end(&w);
}

void portinfo(long direction, symbol *name, symbol *receiver)
{
    t_midiportinfo *p = sysmidi_nametoport_flags(name, direction, 0);
    if (!p) {
        error(direction ? "sysmidi: inportinfo: no port %s" : "sysmidi: outportinfo: no port %s", name->s_name);
        return;
    }
    // An unknown port is reported as an error, but a receiver symbol with no valid object behind
    // it is passed over quietly.
    object *to = receiver ? receiver->s_thing : nullptr;
    if (!to || to->o_magic != OB_MAGIC)
        return;
    // The receiver tells these eight values apart by position alone, so their order is part of the
    // message.
    atom av[8];
    atom_setsym(av, p->p_name);
    atom_setsym(av + 1, driver_name(p->p_driver));
    atom_setlong(av + 2, p->p_id);
    atom_setlong(av + 3, p->p_abbrev);
    atom_setlong(av + 4, p->p_chanoffset);
    // Read atomically like every other use of the flag, since threads that queue packets look at
    // it without a lock.
    atom_setlong(av + 5, __atomic_load_n(&p->p_enabled, __ATOMIC_RELAXED));
    atom_setlong(av + 6, p->p_created);
    atom_setlong(av + 7, p->p_mappingenable);
    typedmess(to, S.infolist, 8, av);
}

void sysmidi_inportinfo(t_sysmidi *, symbol *name, symbol *receiver)
{
    portinfo(1, name, receiver);
}

void sysmidi_outportinfo(t_sysmidi *, symbol *name, symbol *receiver)
{
    portinfo(0, name, receiver);
}

// Hands out the live list, not a copy: it changes as ports come and go, and it still belongs to
// the system object.
t_linklist *sysmidi_getinports(t_sysmidi *x)
{
    return x->s_inports;
}

t_linklist *sysmidi_getoutports(t_sysmidi *x)
{
    return x->s_outports;
}

void sysmidi_adddriver_msg(t_sysmidi *x, symbol *, object *driver)
{
    if (driver)
        add_driver(x, driver);
}

// Port records are plain memory from sysmem_newptrclear, not objects, so they are freed as memory;
// drivers go through object_free.
void free_port(void *p, void *)
{
    sysmem_freeptr(p);
}

void free_driver(object *d, void *)
{
    object_free(d);
}

// Drivers go first, while the port records still exist, then the records, then the ring, whose
// packet headers point to those records. The null tests cover an object freed before its lists
// were made.
void sysmidi_free(t_sysmidi *x)
{
    if (x->s_drivers) {
        linklist_funall(x->s_drivers, PLIX_METHOD(free_driver), nullptr);
        linklist_chuck(x->s_drivers);
    }
    for (t_linklist *list : {x->s_inports, x->s_outports})
        if (list) {
            linklist_funall(list, PLIX_METHOD(free_port), nullptr);
            linklist_chuck(list);
        }
    delete x->s_ring;
    x->s_ring = nullptr;
}

plixclass *make_class()
{
    // No constructor is given: the one instance is made by object_alloc in sysmidi_init, which
    // fills in its fields by hand.
    plixclass *c = class_new("sysmidi", nullptr, PLIX_METHOD(sysmidi_free), (long)sizeof(t_sysmidi), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_autosetup), "autosetup", 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_revert), "revert", 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_systemsetup), "systemsetup", 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_pclose), "pclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_open), "open", 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_abbrev), "abbrev", A_SYM, A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_offset), "offset", A_SYM, A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_portabbrev), "portabbrev", A_SYM, A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_portoffset), "portoffset", A_SYM, A_SYM, A_LONG, 0);
    // A_DEFLONG gives 0 when the last argument is left out, so "portenable name 1" is about an
    // input.
    class_addmethod(c, PLIX_METHOD(sysmidi_portenable_msg), "portenable", A_SYM, A_LONG, A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_mappingenable_msg), "mappingenable", A_SYM, A_LONG, A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_enable), "enable", A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_outenable), "outenable", A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_driverselect), "driverselect", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_createinport), "createinport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_createinport), "createoutport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_deleteinport), "deleteinport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_deleteoutport), "deleteoutport", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_driver), "driver", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_inportinfo), "inportinfo", A_SYM, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_outportinfo), "outportinfo", A_SYM, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_getinports), "getinports", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_getoutports), "getoutports", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sysmidi_adddriver_msg), "adddriver", A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

} // namespace

namespace sysmidi_private {

// When only is given it is the driver used, whatever the message names. No record is made here:
// after the checks the whole message, name included, goes on to the driver under the same
// selector, and making the port is left to the driver.
void create_onrequest(symbol *s, long ac, atom *av, object *only)
{
    if (ac < 1 || !av) {
        error("sysmidi: %s: missing arguments", s->s_name);
        return;
    }
    if (av[0].a_type != A_SYM) {
        error("sysmidi: %s: bad arguments", s->s_name);
        return;
    }
    const long direction = s == S.createinport ? 1 : 0;
    symbol *name = av[0].a_w.w_sym;
    // Names have to be unique within a direction only, so an input and an output may share one.
    if (sysmidi_nametoport_flags(name, direction, 0)) {
        error("sysmidi: %s: port %s already exists", s->s_name, name->s_name);
        return;
    }
    // A second argument that is not a symbol is treated as missing, and the default driver is
    // used.
    const char *drivername = ac >= 2 && av[1].a_type == A_SYM ? av[1].a_w.w_sym->s_name : k_defaultdriver;
    object *driver = only ? only : driver_named(drivername);
    if (!driver) {
        error("sysmidi: %s: no driver %s", s->s_name, drivername);
        return;
    }
    method m = zgetfn(driver, s);
    if (!m) {
        error("sysmidi: %s: %s does not support dynamic port creation", s->s_name, driver_name(driver)->s_name);
        return;
    }
    typedmess(driver, s, (short)(ac > 32767 ? 32767 : ac), av);
}

} // namespace sysmidi_private

extern "C" {

// Does nothing while an instance exists. The order matters: symbols, class, ring and lists, then
// the instance is published, and only then are drivers loaded, because their setup may call back
// into this code.
void sysmidi_init(void)
{
    if (instance())
        return;
    make_symbols();
    // Kept for the whole run, so that a later start after the instance was freed does not register
    // the class twice.
    if (!s_class)
        s_class = make_class();
    auto *x = static_cast<t_sysmidi *>(object_alloc(s_class));
    if (!x)
        return;
    x->s_ring = new SysmidiRing(SYSMIDI_RINGSTART);
    object_register(csym_nobox, symbol_unique(), x);
    g_sysmidi_seams.quittask_install(PLIX_METHOD(free_instance), nullptr);
    // Holds until the ports are counted: the first call of set_channels replaces it.
    x->s_inchans = x->s_outchans = 16;
    x->s_drivers = linklist_new();
    linklist_flags(x->s_drivers, OBJ_FLAG_REF);
    x->s_inports = linklist_new();
    linklist_flags(x->s_inports, OBJ_FLAG_DATA);
    x->s_outports = linklist_new();
    linklist_flags(x->s_outports, OBJ_FLAG_DATA);
    x->s_portsopen = 0;
    // Must come before any driver is loaded: sysmidi_createport goes through instance() and would
    // return null to a driver that makes its ports during setup.
    s_instance.store(x, std::memory_order_release);
    S.pound_SM->s_thing = &x->s_ob;

    short folder = 0;
    long added = 0;
    if (path_sysnameinpath("mididrivers", &folder) == 0)
        added = sysmidi_loaddriverfolder(folder);
    // Reached when the folder is missing and also when none of its drivers could be used. The
    // default driver's file is looked up, and then every plug-in in the folder that holds it is
    // tried.
    if (added == 0) {
        char name[MAX_FILENAME_CHARS];
        std::snprintf(name, sizeof name, "%s", k_defaultdriver);
        short where = 0;
        t_fourcc type = 0;
        const t_fourcc types[1] = {PLIX_FOURCC('i', 'L', 'a', 'X')};
        if (locatefile_extended(name, &where, &type, types, 1) == 0)
            added = sysmidi_loaddriverfolder(where);
    }
    // The loopback ports come last, so that a real port is the first, the one an object takes by default.
    if (object *loop = loopback_new())
        add_driver(x, loop);
    if (!has_driver(x))
        error("No midi driver folder or default driver");
    set_channels(x);
}

// Returns how many drivers were kept, not how many files were tried, which is what lets
// sysmidi_init fall back when none of them is available.
long sysmidi_loaddriverfolder(short path)
{
    t_sysmidi *x = instance();
    t_pathfolder *f = x ? path_openfolder(path) : nullptr;
    if (!f)
        return 0;
    long added = 0;
    t_fourcc type = 0;
    char name[MAX_FILENAME_CHARS];
    while (path_foldernextfile(f, &type, name, 0))
        if (type == PLIX_FOURCC('i', 'L', 'a', 'X'))
            added += try_driver(x, name, path);
    path_closefolder(f);
    return added;
}

void sysmidi_adddriver(symbol *, object *driver)
{
    t_sysmidi *x = instance();
    if (x && driver)
        add_driver(x, driver);
}

// Two walks on purpose: the preferences of every driver are saved before any driver is stopped,
// since stopping one could change ports that are still to be saved.
void sysmidi_stop(void)
{
    t_sysmidi *x = instance();
    if (!x)
        return;
    t_linklist_walk w;
    linklist_walk_begin(x->s_drivers, &w);
    while (auto *d = static_cast<object *>(linklist_walk_next(&w)))
        sysmidi_saveprefs(d);
    linklist_walk_end(&w);
    linklist_walk_begin(x->s_drivers, &w);
    while (auto *d = static_cast<object *>(linklist_walk_next(&w)))
        if (method m = zgetfn(d, S.stop))
            m(d);
    linklist_walk_end(&w);
}

object *sysmidi_getinstance(void)
{
    return reinterpret_cast<object *>(instance());
}

t_midiportinfo *sysmidi_createport(t_atom_long id, t_atom_long driverid, symbol *name, object *driver,
                                   long direction, long flags)
{
    t_sysmidi *x = instance();
    if (!x)
        return nullptr;
    // Cleared memory, so that the fields not set below, the delete mark among them, start at 0.
    auto *p = reinterpret_cast<t_midiportinfo *>(sysmem_newptrclear((t_ptr_size)sizeof(t_midiportinfo)));
    if (!p)
        return nullptr;
    p->p_name = name ? name : csym_emptyname;
    p->p_driver = driver;
    p->p_driverid = driverid;
    p->p_id = id;
    p->p_enabled = (flags & SYSMIDI_PORT_ENABLED) ? 1 : 0;
    p->p_created = (flags & SYSMIDI_PORT_CREATED) ? 1 : 0;
    p->p_saved = (flags & SYSMIDI_PORT_SAVED) ? 1 : 0;
    // Mapping starts on for inputs and off for outputs.
    p->p_mappingenable = direction ? 1 : 0;
    p->p_state[0] = -1;   // no status byte yet: data bytes alone make no message
    // Appended only when the record is filled in, as anything that walks the list may read it from
    // now on. The list owns the record: callers get a pointer that is good until the port is
    // deleted.
    linklist_append(direction ? x->s_inports : x->s_outports, p);
    set_channels(x);
    midiports_changed();
    return p;
}

// Atomic, so two threads cannot get the same number. The first call gives 1.
t_atom_long sysmidi_uniqueid(void)
{
    return s_nextid.fetch_add(1);
}

// Deletes the marked ports one by one. Each is taken out of the ring, the cache and the list, then
// announced, then freed, so that no packet or lookup leads to freed memory.
void sysmidi_deletemarked(long direction)
{
    t_sysmidi *x = instance();
    if (!x)
        return;
    t_linklist *list = direction ? x->s_inports : x->s_outports;
    t_scheduler *g = scheduler_getglobal();
    // Searches from the start each time and keeps no walk open, because the handlers called in
    // between may change the list. With the first and third of three ports marked, the passes find
    // the first, then the third, then none.
    for (;;) {
        t_midiportinfo *p = first_port(list, [](t_midiportinfo *q) { return q->p_deletemark != 0; });
        if (!p)
            break;
        // The timer region keeps every poll out (one may be handing on a packet of this port); the clock mutex
        // keeps the drivers' threads out of the ring while its packets leave it.
        t_critical region = g ? scheduler_get_timer_critical(g) : nullptr;
        if (g)
            critical_enter(region);
        // Taken inside the timer region and let go before the objects are told, so no handler runs
        // with the ring locked.
        if (g) {
            t_systhread_mutex m = scheduler_get_clock_mutex(g);
            systhread_mutex_lock(m);
            x->s_ring->purge(p);
            systhread_mutex_unlock(m);
        } else {
            x->s_ring->purge(p);
        }
        // Done after the ring. The region is still held, so no poll can move a packet of this port
        // from ring to cache between the two.
        cache_purge(p);
        // Unlinked before the objects are told, so that a handler looking for a port by name or
        // index no longer finds this one.
        linklist_chuckobject(list, p);
        set_channels(x);
        midiports_changed();
        tell_objects(p, direction, true);
        sysmem_freeptr(p);
        if (g)
            critical_exit(region);
    }
}

void sysmidi_iterate(method fn, void *arg, long direction)
{
    t_linklist *list = ports(direction);
    if (!list || !fn)
        return;
    t_linklist_walk w;
    linklist_walk_begin(list, &w);
    while (void *p = linklist_walk_next(&w))
        fn(p, arg);
    linklist_walk_end(&w);
}

t_linklist *sysmidi_getports(long direction)
{
    return ports(direction);
}

void sysmidi_doportenable(t_midiportinfo *port, long onoff)
{
    if (!port)
        return;
    // The driver gets the former state as an argument and finds the new one in the record, so it
    // can tell a change from a repeat. Relaxed order is enough, since the flag stands alone and
    // guards no other data.
    const char old = __atomic_load_n(&port->p_enabled, __ATOMIC_RELAXED);
    __atomic_store_n(&port->p_enabled, (char)(onoff ? 1 : 0), __ATOMIC_RELAXED);
    if (port->p_driver) {
        method m = getfn(port->p_driver, S.portenable);
        m(port->p_driver, port, (t_ptr_int)old);
    }
}

void sysmidi_domappingenable(t_midiportinfo *port, long onoff)
{
    if (!port)
        return;
    port->p_mappingenable = onoff ? 1 : 0;
    midiports_changed();
}

void sysmidi_updateobjects(t_midiportinfo *port, long direction)
{
    if (instance() && port)
        tell_objects(port, direction, false);
}

// Opens the ports once: after s_portsopen is set, later calls return at once. Given an object, it
// goes on only if the object's plugcontext is 2; a null object skips that test.
void sysmidi_openports(object *x)
{
    t_sysmidi *sm = instance();
    if (!sm || sm->s_portsopen)
        return;
    if (x && object_attr_getlong(x, S.plugcontext) != 2)
        return;
    t_linklist_walk w;
    linklist_walk_begin(sm->s_drivers, &w);
    while (auto *d = static_cast<object *>(linklist_walk_next(&w)))
        if (method m = zgetfn(d, S.openports))
            m(d);
    linklist_walk_end(&w);
    sm->s_portsopen = 1;
}

long sysmidi_hasdriver(void)
{
    return has_driver(instance()) ? 1 : 0;
}

long sysmidi_usingdriver(void)
{
    return sysmidi_hasdriver();
}

void sysmidi_setup(void)
{
    g_sysmidi_seams.midisetup_show();
}

/* ---- Packets ---- */

void sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, long length, long stampnow, double time)
{
    // Packets for a disabled port are ignored and not counted as dropped, whereas a negative
    // length, or a length without bytes, is counted.
    t_sysmidi *x = instance();
    if (!x || !port || !__atomic_load_n(&port->p_enabled, __ATOMIC_RELAXED))
        return;
    if (length < 0 || (length > 0 && !bytes)) {
        s_dropped.fetch_add(1);
        return;
    }
    sysmidi_packetheader h;
    // The header goes into the ring as raw bytes, so its padding is given a set value too.
    std::memset(&h, 0, sizeof h);
    h.port = port;
    h.flags = stampnow ? SYSMIDI_STAMPNOW : 0;
    h.length = length;
    h.time = time;
    t_systhread_mutex m = ring_mutex();
    if (!m)
        return;
#if PLIX_INVARIANTS
    assert(m == scheduler_get_clock_mutex(scheduler_getglobal()) && "the global scheduler keeps its clock mutex");
#endif
    systhread_mutex_lock(m);
    // Read under the same lock as the put, so that the difference shows growth caused by this
    // packet and not by another thread's.
    const long grew = x->s_ring->growths();
    const bool queued = x->s_ring->put(h, bytes);
    const bool growth = x->s_ring->growths() != grew;
    systhread_mutex_unlock(m);
    // Woken after the lock is let go: the timer thread looks at the ring under the lock before it waits, so
    // it either saw this packet or is waiting for this signal.
    if (queued)
        systimer_signal();
    if (growth)
        s_blocks.fetch_add(1);
    if (!queued)
        s_dropped.fetch_add(1);
}

long sysmidi_haspacket(void)
{
    t_sysmidi *x = instance();
    // Both places are asked, because a batch moved to the cache no longer counts as unread in the
    // ring although its packets are still to be handed out.
    return x && (x->s_ring->unread() > 0 || s_cache.left.load(std::memory_order_acquire) > 0) ? 1 : 0;
}

// Returns 0 with hdr and body filled in, or -1 when there is nothing to hand on. The bytes are in
// d_block when it is set, which is then the caller's to free, and otherwise in d_bytes. Packets
// that cannot be given memory are counted and skipped, and the loop goes on to the next.
long sysmidi_rcvpacket(sysmidi_packethdr *hdr, sysmidi_packetdata *body)
{
    t_sysmidi *x = instance();
    t_scheduler *g = scheduler_getglobal();
    if (!hdr || !body || !x || !g)
        return -1;
    sysmidi_packetheader h;
    for (;;) {
        // The cache comes before the ring because its packets were queued earlier; the other way
        // round would change their order.
        if (s_cache.left.load(std::memory_order_acquire) > 0) {
            // From the batch: short packets, whole.
            std::memcpy(&h, s_cache.bytes.data() + s_cache.at, sizeof h);
            const unsigned char *src = s_cache.bytes.data() + s_cache.at + sizeof h;
            // Moved on before memory is asked for, so that a failed allocation skips this packet
            // instead of meeting it again. src stays good, as nothing changes the batch until the
            // next fill.
            s_cache.at += sizeof h + (size_t)h.length;
            s_cache.left.store(s_cache.bytes.size() - s_cache.at, std::memory_order_release);
            unsigned char *dst = body->d_bytes;
            body->d_block = nullptr;
            if (h.length > SYSMIDI_INLINEBYTES) {
                dst = reinterpret_cast<unsigned char *>(sysmem_newptr((t_ptr_size)h.length));
                if (!dst) {
                    s_dropped.fetch_add(1);
                    continue;
                }
                body->d_block = dst;
                s_blocks.fetch_add(1);
            }
            std::memcpy(dst, src, (size_t)h.length);
            break;
        }
        // An empty ring is seen so without the clock mutex: a poll that finds nothing leaves the lock to the
        // drivers' threads. A packet queued meanwhile is the next poll's.
        if (x->s_ring->unreadhint() == 0)
            return -1;
        t_systhread_mutex m = ring_mutex();
        systhread_mutex_lock(m);
        if (!x->s_ring->peekheader(&h)) {
            systhread_mutex_unlock(m);
            return -1;
        }
        // If a header says 100 bytes and only 60 follow it, there is no telling where the next
        // header begins, so the whole ring is emptied.
        if (h.length < 0 || h.length > x->s_ring->unread() - (int)sizeof h) {
            // Never written so: the ring is out of step. What it holds cannot be read as packets.
            x->s_ring->takebytes(nullptr, x->s_ring->unread());
            systhread_mutex_unlock(m);
            s_dropped.fetch_add(1);
            if (g_plix_debug)
                post("MIDI packet header contains bad length %ld", (long)h.length);
            return -1;
        }
        // This cannot loop for ever: the header has just been found short and complete, so
        // cache_fill takes at least this one packet and the next pass serves it from the cache. A
        // packet of 256 bytes goes this way, one of 257 gets its own block below.
        if (h.length <= kBatchPacket) {
            cache_fill(x->s_ring);
            systhread_mutex_unlock(m);
            continue;
        }
        // A long packet, straight from the ring into a block of its own.
        x->s_ring->takeheader(&h);
        unsigned char *dst = reinterpret_cast<unsigned char *>(sysmem_newptr((t_ptr_size)h.length));
        if (!dst) {
            // The bytes still leave the ring, so that the next header is read where it begins.
            x->s_ring->takebytes(nullptr, h.length);
            systhread_mutex_unlock(m);
            s_dropped.fetch_add(1);
            continue;
        }
        x->s_ring->takebytes(dst, h.length);
        systhread_mutex_unlock(m);
        body->d_block = dst;
        s_blocks.fetch_add(1);
        break;
    }
    // Stamped now: the time it is taken out.
    if (h.flags & SYSMIDI_STAMPNOW)
        clock_getftime(&h.time);
    hdr->h_port = h.port;
    hdr->h_flags = h.flags;
    hdr->h_count = (long)h.length;
    hdr->h_time = h.time;
    if (g_plix_debug)
        post("got data %ld bytes port %ld", (long)h.length, (long)(t_ptr_int)h.port);
    return 0;
}

long sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3)
{
    // A missing system object, port, driver or send function gives 0, the same as a driver that
    // returns 0 itself.
    if (!instance() || !port || !port->p_driver)
        return 0;
    auto *d = reinterpret_cast<t_mididriver *>(port->p_driver);
    return d->d_sendbytes ? d->d_sendbytes(d, port, count, b1, b2, b3) : 0;
}

t_atom_long sysmidi_droppedpackets(void)
{
    return s_dropped.load();
}

t_atom_long sysmidi_packetblocks(void)
{
    return s_blocks.load();
}

long sysmidi_ringcapacity(void)
{
    t_sysmidi *x = instance();
    return x ? x->s_ring->capacity() : 0;
}

} // extern "C"
