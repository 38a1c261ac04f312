// The hub tests' dial box, patchers and test host (see hub_fixture_helper.h).
#include "params/hub/hub_fixture_helper.h"

#include <gtest/gtest.h>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstring>

namespace {

plixclass *s_dial, *s_plug, *s_buffer, *s_audio, *s_device;

// A failed record still yields a dial, just without a "_parameter" entry; record_of then answers
// null and hubdial_box reports it.
void *dial_new(symbol *, long, atom *)
{
    auto *x = (HubDial *)object_alloc(s_dial);
    if (!x)
        return nullptr;
    if (t_param_object *r = param_object_new(&x->ob))
        object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    return x;
}

t_plixerr dial_valueof_get(HubDial *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->value);
}

// Takes the first atom only. An empty set answers 0 but leaves both value and count alone, so sets
// counts just the values that were stored.
t_plixerr dial_valueof_set(HubDial *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return 0;
    x->value = atom_getfloat(av);
    ++x->sets;
    return 0;
}

t_plixerr dial_getvalueof(HubDial *x, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->value);
}

// Goes through the attribute setter so that both routes share one count; the attribute argument is
// unused there, hence null.
t_plixerr dial_setvalueof(HubDial *x, long ac, atom *av)
{
    return dial_valueof_set(x, nullptr, ac, av);
}

void *plug_automationoutput(HostInterface *x)
{
    return x->buffer;
}

void *plug_audiobuffer(HostInterface *x)
{
    return x->audio;
}

t_plixerr plug_context_get(HostInterface *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, 1);
}

// Null tells the caller that the buffer is full: with capacity 2, the third write stores nothing.
// An accepted write answers a non-null marker that is not to be dereferenced.
void *buffer_write(HostBuffer *x, long, long, t_param_automation_record *rec)
{
    if ((long)x->records->size() >= x->capacity)
        return nullptr;
    x->records->push_back(*rec);
    // The raw bytes are taken from the caller's record, because copying a struct need not preserve
    // its padding, and the tests check that the bytes after the value are zero.
    const auto *b = (const unsigned char *)rec;
    x->bytes->emplace_back(b, b + sizeof *rec);
    return (void *)1;
}

void audio_schedtime(HostAudio *x, int64_t *t)
{
    *t = x->now;
}

t_plixerr device_getdevicestate(HostDevice *x, symbol *, long, atom *, atom *rv)
{
    atom_setlong(rv, x->state);
    return 0;
}

// Counts every question, including those it has no state for. With only index 0 mapped to 3, index
// 0 answers the long 3 and index 1 the symbol "unknown"; a call without arguments looks up -1.
t_plixerr device_getparameterstate(HostDevice *x, symbol *, long ac, atom *av, atom *rv)
{
    ++x->asked;
    const long index = ac > 0 ? (long)atom_getlong(av) : -1;
    auto it = x->parameter_states->find(index);
    if (it == x->parameter_states->end())
        atom_setsym(rv, gensym("unknown"));
    else
        atom_setlong(rv, it->second);
    return 0;
}

void device_focus(HostDevice *x, long index)
{
    x->focused->push_back(index);
}

void device_deviceselected(HostDevice *x, long)
{
    ++x->deviceselected;
}

void device_bankschanged(HostDevice *x)
{
    ++x->bankschanged;
}

// Returns void because the ASSERT macros need it, so a failure here ends this function and not the
// caller.
void make_classes()
{
    // Later calls stop here, which keeps the classes from being registered twice in one process.
    if (s_dial)
        return;
    s_dial = class_new("hubdial", PLIX_METHOD(dial_new), nullptr, (long)sizeof(HubDial), nullptr, A_GIMME, 0);
    ASSERT_NE(s_dial, nullptr);
    // The obex calls find the dial's storage through this offset, so it has to be set before the
    // first dial is made and stores its record.
    class_obexoffset_set(s_dial, (long)offsetof(HubDial, obex));
    object *a = attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(dial_valueof_get),
                              PLIX_METHOD(dial_valueof_set));
    ASSERT_NE(a, nullptr);
    class_addattr(s_dial, a);
    class_addmethod(s_dial, PLIX_METHOD(dial_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(s_dial, PLIX_METHOD(dial_setvalueof), "setvalueof", A_CANT, 0);
    // Registered under "box", unlike the host classes below, because dials are created by name
    // from a box's text.
    class_register(gensym("box"), s_dial);

    s_plug = class_new("hubtest_plug", nullptr, nullptr, (long)sizeof(HostInterface), nullptr, 0);
    s_buffer = class_new("hubtest_buffer", nullptr, nullptr, (long)sizeof(HostBuffer), nullptr, 0);
    s_audio = class_new("hubtest_audio", nullptr, nullptr, (long)sizeof(HostAudio), nullptr, 0);
    s_device = class_new("xvt_device", nullptr, nullptr, (long)sizeof(HostDevice), nullptr, 0);
    ASSERT_TRUE(s_plug && s_buffer && s_audio && s_device);
    class_addmethod(s_plug, PLIX_METHOD(plug_automationoutput), "automationoutput", A_CANT, 0);
    class_addmethod(s_plug, PLIX_METHOD(plug_audiobuffer), "audiobuffer", A_CANT, 0);
    object *ctx = attribute_new("plugcontext", gensym("long"), 0, PLIX_METHOD(plug_context_get), nullptr);
    ASSERT_NE(ctx, nullptr);
    class_addattr(s_plug, ctx);
    class_addmethod(s_buffer, PLIX_METHOD(buffer_write), "write", A_CANT, 0);
    class_addmethod(s_audio, PLIX_METHOD(audio_schedtime), "server_getschedtime", A_CANT, 0);
    class_addmethod(s_device, PLIX_METHOD(device_getdevicestate), "getdevicestate", A_GIMMEBACK, 0);
    class_addmethod(s_device, PLIX_METHOD(device_getparameterstate), "getparameterstate", A_GIMMEBACK, 0);
    class_addmethod(s_device, PLIX_METHOD(device_focus), "focus", A_CANT, 0);
    class_addmethod(s_device, PLIX_METHOD(device_deviceselected), "deviceselected", A_CANT, 0);
    class_addmethod(s_device, PLIX_METHOD(device_bankschanged), "bankschanged", A_CANT, 0);
    for (plixclass *c : {s_plug, s_buffer, s_audio, s_device})
        class_register(csym_nobox, c);
}

t_jpatcher *new_patcher()
{
    return (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
}

} // namespace

t_jbox *hubdial_box(t_jpatcher *p, const char *varname)
{
    make_classes();
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym("hubdial"));
    if (varname)
        dictionary_appendsym(bd, gensym("varname"), gensym(varname));
    // From here the box dictionary belongs to d, so freeing d below releases both.
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    // Starting from a null object means a call that succeeds without filling in its answer still
    // gives a null box.
    atom_setobj(&rv, nullptr);
    const t_plixerr err = jpatcher_newobject(p, gensym("newobject"), 1, &arg, &rv);
    object_free(d);
    auto *b = err == 0 ? (t_jbox *)atom_getobj(&rv) : nullptr;
    EXPECT_NE(b, nullptr);
    EXPECT_NE(b ? record_of(b) : nullptr, nullptr);
    return b;
}

HubDial *hubdial_of(t_jbox *b)
{
    return b ? (HubDial *)b->b_firstin : nullptr;
}

// Accepts a null box or one without an object, so calls can be chained on a box that was not made.
t_param_object *record_of(t_jbox *b)
{
    object *r = nullptr;
    if (!b || !b->b_firstin || object_obex_lookup(b->b_firstin, gensym("_parameter"), &r) != 0)
        return nullptr;
    return (t_param_object *)r;
}

t_jbox *named_dial(t_jpatcher *p, const char *longname)
{
    t_jbox *b = hubdial_box(p);
    if (t_param_object *r = record_of(b)) {
        EXPECT_EQ(object_attr_setsym(r, gensym("parameter_longname"), gensym(longname)), 0);
    }
    return b;
}

void parameter_phase(t_jpatcher *p)
{
    object_notify(p, gensym("loadbang_parameter"), nullptr);
}

t_param_hub *hub_of(t_jpatcher *p, bool make)
{
    return (t_param_hub *)parameter_get_hub_for_patcher((object *)p, make ? 1 : 0);
}

// The first atom names the attribute and the rest are its values: "parameter_range 10 20" parses
// to three atoms, and the setter gets two, starting at av + 1. A text that does not parse or holds
// no atoms answers -1.
t_plixerr hub_param_set(t_param_object *r, const char *text)
{
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, text) != 0 || ac < 1)
        return -1;
    const t_plixerr err = object_attr_setvalueof(r, atom_getsym(av), ac - 1, av + 1);
    sysmem_freeptr(av);
    return err;
}

t_param_object *set_dial(t_jpatcher *p, const char *longname, const std::vector<const char *> &settings)
{
    t_param_object *r = record_of(named_dial(p, longname));
    EXPECT_NE(r, nullptr) << longname;
    // Settings are applied in the order given, and a refused one is reported without stopping the
    // rest. With no record they are skipped and null is returned, so callers check the result.
    for (const char *text : settings)
        if (r) {
            EXPECT_EQ(hub_param_set(r, text), 0) << text;
        }
    return r;
}

t_param_hub *gathered_hub(t_jpatcher *p)
{
    t_param_hub *hub = hub_of(p);
    EXPECT_NE(hub, nullptr);
    if (hub) {
        // Gathering has to come before the swap, which makes the gathered list the current one
        // that list_names and list_indexes read.
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
    }
    return hub;
}

HubPatcher::HubPatcher()
{
    make_classes();
    p = new_patcher();
}

HubPatcher::~HubPatcher()
{
    if (p)
        object_free(p);
}

HostPatcher::HostPatcher(long capacity)
{
    make_classes();
    plug = (HostInterface *)object_alloc(s_plug);
    auto *buffer = (HostBuffer *)object_alloc(s_buffer);
    auto *audio = (HostAudio *)object_alloc(s_audio);
    device = (HostDevice *)object_alloc(s_device);
    // Leaves p null, which is how a test sees that the host was not built.
    if (!plug || !buffer || !audio || !device)
        return;
    buffer->capacity = capacity;
    // object_alloc runs no C++ constructors, so the containers are held by pointer, created here
    // and deleted by hand in the destructor.
    buffer->records = new std::vector<t_param_automation_record>;
    buffer->bytes = new std::vector<std::vector<unsigned char>>;
    plug->buffer = buffer;
    plug->audio = audio;
    device->parameter_states = new std::map<long, long>;
    device->focused = new std::vector<long>;
    p = new_patcher();
    if (!p)
        return;
    // Kept as references: the test host outlives the patcher and frees itself.
    object_obex_storeflags(p, gensym("##pluginterface##"), &plug->ob, 1);
    object_obex_storeflags(p, gensym("##plugdevice##"), &device->ob, 1);
}

HostPatcher::~HostPatcher()
{
    // The patcher goes first, while the plug interface and device its obex refers to still exist.
    if (p)
        object_free(p);
    if (plug) {
        // The buffer and audio objects are reached only through plug, so they are freed before it,
        // and the buffer's vectors before the buffer.
        if (HostBuffer *b = plug->buffer) {
            delete b->records;
            delete b->bytes;
            object_free(b);
        }
        if (plug->audio)
            object_free(plug->audio);
        object_free(plug);
    }
    if (device) {
        delete device->parameter_states;
        delete device->focused;
        object_free(device);
    }
}

// A null hub, or one with no current list, gives an empty vector.
std::vector<std::string> list_names(t_param_hub *hub)
{
    std::vector<std::string> out;
    if (!hub || !hub->current || !hub->current->list)
        return out;
    const long n = (long)linklist_getsize(hub->current->list);
    for (long i = 0; i < n; ++i)
        out.push_back(((t_param_object *)linklist_getindex(hub->current->list, i))->longname->s_name);
    return out;
}

// Walks the same list in the same order as list_names, so entry i of both describes the same
// record as long as no swap comes between.
std::vector<long> list_indexes(t_param_hub *hub)
{
    std::vector<long> out;
    if (!hub || !hub->current || !hub->current->list)
        return out;
    const long n = (long)linklist_getsize(hub->current->list);
    for (long i = 0; i < n; ++i)
        out.push_back(((t_param_object *)linklist_getindex(hub->current->list, i))->index);
    return out;
}
