// MIDI packets from drivers, of any bytes and lengths, through the system MIDI object's ring and the
// scheduler's hand-on into every kind of input object on two loopback ports; and the same bytes sent out a
// byte at a time, gathered into messages by the loopback driver. The input is a run of records: a byte of
// flags (bit 0 the port, bit 1 stamped now, bit 2 sent out rather than queued in), two bytes of length (up to
// 4,095), then that many bytes. Every value an input object sends is in range for its outlet, nothing is
// dropped, and the ring is empty after the polls. Nothing may crash or leak.
#include "fuzz_support.h"

#include "devices/midi/sysmidi.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

/* A checker on one outlet: the highest value that outlet may send. */
struct t_range {
    object r_ob;
    t_atom_long r_low, r_high;
};

plixclass *s_range = nullptr;

void range_int(t_range *x, t_atom_long n)
{
    FUZZ_CHECK(n >= x->r_low && n <= x->r_high);
}

struct Watched {
    const char *text;
    std::vector<std::pair<t_atom_long, t_atom_long>> outlets;   // the range of each, left to right
};

std::vector<object *> s_objects, s_checkers;
t_midiportinfo *s_in[2], *s_out[2];

void make(const char *cls, const std::vector<atom> &args, const std::vector<std::pair<t_atom_long, t_atom_long>> &r)
{
    auto *o = static_cast<object *>(
        object_new_typed(gensym("box"), gensym(cls), (long)args.size(), const_cast<atom *>(args.data())));
    FUZZ_CHECK(o != nullptr);
    s_objects.push_back(o);
    for (size_t k = 0; k < r.size(); k++) {
        auto *c = static_cast<t_range *>(object_alloc(s_range));
        c->r_low = r[k].first;
        c->r_high = r[k].second;
        void *outlet = outlet_nth(o, (long)k);
        FUZZ_CHECK(outlet != nullptr);
        FUZZ_CHECK(outlet_add(static_cast<t_outlet *>(outlet), &c->r_ob) == 0);
        s_checkers.push_back(&c->r_ob);
    }
}

atom sym(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

void poll_all()
{
    for (int i = 0; i < 100000 && sysmidi_haspacket(); i++) {
        double now = systimer_gettime();
        sched_takepoll(1, &now);
    }
    FUZZ_CHECK(!sysmidi_haspacket());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_range = class_new("midipackets_fuzz_range", nullptr, nullptr, sizeof(t_range), nullptr, 0);
    class_addmethod(s_range, PLIX_METHOD(range_int), "int", A_LONG, 0);
    const char *names[2][2] = {{"from loopback 1", "to loopback 1"}, {"from loopback 2", "to loopback 2"}};
    for (int p = 0; p < 2; p++) {
        s_in[p] = sysmidi_nametoport(gensym(names[p][0]), 1);
        s_out[p] = sysmidi_nametoport(gensym(names[p][1]), 0);
        FUZZ_CHECK(s_in[p] && s_out[p]);
    }
    typedmess(sysmidi_getinstance(), gensym("autosetup"), 0, nullptr);
    const std::pair<t_atom_long, t_atom_long> data{0, 127}, channel{1, 32}, byte{0, 255};
    for (const char *port : {"from loopback 1", "from loopback 2"}) {
        make("notein", {sym(port)}, {data, data, {1, 16}});
        make("polyin", {sym(port)}, {data, data, {1, 16}});
        make("ctlin", {sym(port)}, {data, data, {1, 16}});
        make("pgmin", {sym(port)}, {{1, 128}, {1, 16}});
        make("touchin", {sym(port)}, {data, {1, 16}});
        make("bendin", {sym(port)}, {data, {1, 16}});
        make("midiin", {sym(port)}, {byte});
        make("sysexin", {sym(port)}, {byte});
        make("rtin", {sym(port)}, {{0xF8, 0xFF}});
    }
    make("notein", {}, {data, data, channel});   // every port, channels across them
    make("ctlin", {}, {data, data, channel});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const t_atom_long dropped = sysmidi_droppedpackets();
    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t flags = data[at];
        size_t length = ((size_t)data[at + 1] | ((size_t)data[at + 2] << 8)) & 0xFFF;
        at += 3;
        if (length > size - at)
            length = size - at;
        const int p = flags & 1;
        if (flags & 4) {
            for (size_t i = 0; i < length; i++)
                sysmidi_sendbytes(s_out[p], 1, data[at + i], 0, 0);
        } else {
            sysmidi_enqbigpacket(s_in[p], data + at, (long)length, flags & 2, 0);
        }
        at += length;
        if (flags & 8)
            poll_all();   // now and then while the records come, so packets also meet a ring half full
    }
    poll_all();
    FUZZ_CHECK(sysmidi_droppedpackets() == dropped);
    fuzz_drain_posts();
    return 0;
}
