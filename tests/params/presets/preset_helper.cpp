// The preset box tests' classes and patcher (see preset_helper.h).
#include "params/presets/preset_helper.h"

#include <gtest/gtest.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"
#include "params/presets/preset_collect.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstdio>

namespace preset_helper_impl {

// Null until make_preset_classes has run. The creation functions allocate from these pointers, and
// s_dial also serves as the mark that all three classes are made.
plixclass *s_dial, *s_obj, *s_storage;

void *dial_new(symbol *, long argc, atom *argv)
{
    // A dial can only be built from the box dictionary in its arguments; without one, creation
    // ends with null before anything is allocated.
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = (PresetDial *)object_alloc(s_dial);
    if (!x)
        return nullptr;
    // Nobody else holds the dial yet, so a failed box set-up must free it here before returning
    // null.
    if (jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The dial is box and receiver in one, so messages to its first inlet go to the object itself.
    // This is set before jbox_ready declares the box finished.
    x->box.b_firstin = (object *)x;
    jbox_ready(&x->box);
    return x;
}

void dial_free(PresetDial *x)
{
    jbox_free(&x->box);
}

// Bound to both "int" and "set", so sets counts recalled messages whichever of the two an entry
// names.
void dial_int(PresetDial *x, t_atom_long n)
{
    x->value = n;
    ++x->sets;
}

// Called while a preset box is storing: the value is handed to the running collection and becomes
// the slot's entry. A recall sends it back through dial_int.
void dial_preset(PresetDial *x)
{
    preset_int((object *)x, x->value);
}

void *obj_new(symbol *, long, atom *)
{
    return object_alloc(s_obj);
}

void obj_int(PresetObj *x, t_atom_long n)
{
    x->value = n;
    ++x->received;
}

// Reports through preset_set where the dial uses preset_int, so the two test classes cover both
// calls.
void obj_preset(PresetObj *x)
{
    preset_set((object *)x, x->value);
}

void *storage_new(symbol *, long, atom *)
{
    auto *x = (TestStorage *)object_alloc(s_storage);
    if (x) {
        // object_alloc provides plain memory and runs no C++ constructors, so the vectors are held
        // by pointer, made here and deleted in storage_free.
        x->used = new std::vector<long>;
        x->heard = new std::vector<std::string>;
    }
    return x;
}

void storage_free(TestStorage *x)
{
    delete x->used;
    delete x->heard;
}

// Logs messages that have no method of their own, as selector and arguments: "store 3", or just
// "delete" when there are none.
void storage_anything(TestStorage *x, symbol *s, long ac, atom *av)
{
    std::string t = s->s_name;
    if (ac > 0)
        t += " " + atoms_text(ac, av, 0);
    x->heard->push_back(t);
}

// "int" has its own typed method and never reaches storage_anything, so the word is added here to
// give the log one format.
void storage_int(TestStorage *x, t_atom_long n)
{
    x->heard->push_back("int " + std::to_string(n));
}

// Allocates one atom more than it reports, so an empty list still asks for memory: {2, 5} takes
// room for three and reports 2, and {} takes room for one and reports 0. No pointer is kept here,
// so the array is the caller's to free.
t_plixerr storage_usedslotlist(TestStorage *x, long *ac, atom **av)
{
    *ac = (long)x->used->size();
    *av = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * (x->used->size() + 1)));
    for (size_t i = 0; i < x->used->size(); ++i)
        atom_setlong(*av + i, (*x->used)[i]);
    return 0;
}

void *storage_slotname(TestStorage *, long slot)
{
    return slot == 3 ? gensym("chorus") : nullptr;
}

// Called for each PresetPatcher, but the classes are made only the first time.
void make_preset_classes()
{
    if (s_dial)
        return;
    s_dial = class_new("presetdial", PLIX_METHOD(dial_new), PLIX_METHOD(dial_free), (long)sizeof(PresetDial), nullptr,
                       A_GIMME, 0);
    // Goes together with dial_new, which refuses arguments that hold no dictionary.
    s_dial->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_dial, 0);
    class_addmethod(s_dial, PLIX_METHOD(dial_int), "int", A_LONG, 0);
    class_addmethod(s_dial, PLIX_METHOD(dial_int), "set", A_LONG, 0);
    class_addmethod(s_dial, PLIX_METHOD(dial_preset), "preset", 0);
    class_register(csym_box, s_dial);
    s_obj = class_new("presetobj", PLIX_METHOD(obj_new), nullptr, (long)sizeof(PresetObj), nullptr, A_GIMME, 0);
    class_addmethod(s_obj, PLIX_METHOD(obj_int), "int", A_LONG, 0);
    class_addmethod(s_obj, PLIX_METHOD(obj_int), "set", A_LONG, 0);
    class_addmethod(s_obj, PLIX_METHOD(obj_preset), "preset", 0);
    // Registered among the boxes although it is a plain object: the patcher wraps it in a "newobj"
    // box whose text names the class.
    class_register(csym_box, s_obj);
    s_storage = class_new("teststorage", PLIX_METHOD(storage_new), PLIX_METHOD(storage_free), (long)sizeof(TestStorage),
                          nullptr, A_GIMME, 0);
    class_addmethod(s_storage, PLIX_METHOD(storage_anything), "anything", A_GIMME, 0);
    class_addmethod(s_storage, PLIX_METHOD(storage_int), "int", A_LONG, 0);
    // A_CANT marks methods that take raw pointers or C values instead of atoms, so they are meant
    // to be called from C and not by a typed message.
    class_addmethod(s_storage, PLIX_METHOD(storage_usedslotlist), "usedslotlist", A_CANT, 0);
    class_addmethod(s_storage, PLIX_METHOD(storage_slotname), "slotname_get", A_CANT, 0);
    class_register(csym_box, s_storage);
}

// Takes over d and frees it, so callers must not use the dictionary afterwards. The result atom
// starts as a null object, so a creation that delivers nothing reads as null.
object *new_box(t_jpatcher *p, t_dictionary *d)
{
    atom a, rv;
    atom_setobj(&a, d);
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return (object *)atom_getobj(&rv);
}

t_dictionary *box_dict(const char *cls, double x, double y, double w, double h)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym(cls));
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    return d;
}

} // namespace preset_helper_impl

using namespace preset_helper_impl;

PresetPatcher::PresetPatcher(const char *)
{
    make_preset_classes();
    p = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    // The checks use EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow. After a failure preset stays null.
    EXPECT_NE(p, nullptr);
    object *b = p ? new_box(p, box_dict("preset", 200, 20, 100, 40)) : nullptr;
    EXPECT_NE(b, nullptr);
    if (b && object_classname(b) == gensym("preset"))
        preset = (t_jpreset *)b;
}

PresetPatcher::~PresetPatcher()
{
    if (p)
        object_free(p);
    // Runs what freeing the patcher left in the queue, so it does not spill into the next test.
    run_queue();
}

PresetDial *PresetPatcher::dial(double x, double y)
{
    auto *d = (PresetDial *)new_box(p, box_dict("presetdial", x, y, 20, 20));
    EXPECT_NE(d, nullptr);
    return d;
}

PresetObj *PresetPatcher::obj(const char *varname)
{
    t_dictionary *d = box_dict("newobj", 20, 200, 60, 22);
    dictionary_appendsym(d, gensym("text"), gensym("presetobj"));
    if (varname)
        dictionary_appendsym(d, gensym("varname"), gensym(varname));
    object *b = new_box(p, d);
    EXPECT_NE(b, nullptr);
    // Returns the object inside the box and not the box itself; box_of finds the way back when a
    // cable is made.
    return b ? (PresetObj *)jbox_get_object(b) : nullptr;
}

TestStorage *PresetPatcher::storage(const char *varname)
{
    t_dictionary *d = box_dict("newobj", 20, 300, 60, 22);
    dictionary_appendsym(d, gensym("text"), gensym("teststorage"));
    dictionary_appendsym(d, gensym("varname"), gensym(varname));
    object *b = new_box(p, d);
    EXPECT_NE(b, nullptr);
    return b ? (TestStorage *)jbox_get_object(b) : nullptr;
}

t_jbox *PresetPatcher::box_of(void *o) const
{
    object *b = nullptr;
    if (object_obex_lookup(o, csym_pound_B, &b) == 0 && b)
        return (t_jbox *)b;
    return (t_jbox *)o;
}

void PresetPatcher::connect(void *from, long outlet, void *to, long inlet)
{
    EXPECT_NE(jpatcher_doconnectobj(p, box_of(from), outlet, box_of(to), inlet), nullptr);
}

// A slot that does not exist, one without data and one with no atoms all give the same empty text,
// so use jpreset_getstate to tell a stored slot from an empty one.
std::string slot_text(t_jpreset *x, long slot)
{
    t_preobj *o = jpreset_slot(x, slot);
    if (!o || !o->data)
        return "";
    long n = 0;
    atom *av = nullptr;
    atomarray_getatoms(o->data, &n, &av);
    return n > 0 ? atoms_text(n, av, 0) : "";
}

void run_queue()
{
    // Queued work may queue more, so one pass is not enough. The fixed 64 passes make sure the
    // call returns even if something keeps queueing itself.
    for (int i = 0; i < 64; ++i)
        sched_dequeue();
}
