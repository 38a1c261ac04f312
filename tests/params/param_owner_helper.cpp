// The test owner of parameter records (see param_owner_helper.h).
#include "params/param_owner_helper.h"

#include <gtest/gtest.h>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "params/param_output.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

// Builds owner objects for tests, each paired with a parameter record in its obex, and sets or
// reads attributes through message text. The three classes are made on the first request for an
// owner and reused while s_plain is set. ParamFixtureRecord makes the owner, then the record,
// stores the record under "_parameter", and sets type, range and unit style in that order. Its
// destructor frees the owner alone, and owner_free takes the record along. The valued setter finds
// the same record through the obex to note the state it sees during a write.
plixclass *s_plain, *s_speaking, *s_valued;

void owner_free(ParamTestOwner *o)
{
    // The record hears of its owner's free first and lets go of it (orphaned), so it can no longer take itself
    // out of the owner's table: the owner does, then frees it.
    object *p = nullptr;
    if (object_obex_lookup(o, gensym("_parameter"), &p) == 0 && p) {
        hashtab_chuckkey(object_obex_get(o), gensym("_parameter"));
        object_free(p);
    }
}

t_plixerr owner_valuetostring(ParamTestOwner *, char *buf, long size, double linear)
{
    // The text is cut to size, terminator included; %g drops trailing zeros, so 2.5 gives "owner
    // says 2.5".
    std::snprintf(buf, (size_t)size, "owner says %g", linear);
    return 0;
}

t_plixerr owner_valueof_get(ParamTestOwner *o, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, o->value);
}

t_plixerr owner_valueof_set(ParamTestOwner *o, void *, long ac, atom *av)
{
    // An empty write answers success without being counted.
    if (ac < 1 || !av)
        return 0;
    object *p = nullptr;
    object_obex_lookup(o, gensym("_parameter"), &p);
    auto *rec = (t_param_object *)p;
    o->value = atom_getfloat(av);
    ++o->sets;
    // -2 marks a write that came while no record was found in the obex.
    o->last_state = rec ? param_get_setting_state(rec) : -2;
    o->last_notify = rec ? param_get_notify_state(rec) : -2;
    // Sets the record again while the outer write is still running, so value must already hold the
    // new number: where real and linear agree, receiving 4 sets 5.
    if (rec && o->reenter)
        param_object_parameter_tarvixval_setter(rec, param_object_real2linear(rec, o->value) + 1);
    return 0;
}

plixclass *make(const char *name, bool speaking)
{
    plixclass *c = class_new(name, nullptr, PLIX_METHOD(owner_free), (long)sizeof(ParamTestOwner), nullptr, 0);
    if (!c)
        return nullptr;
    class_obexoffset_set(c, (long)offsetof(ParamTestOwner, obex));
    // A_CANT because the method takes a raw buffer and a double, which atoms of a message cannot
    // carry.
    if (speaking)
        class_addmethod(c, PLIX_METHOD(owner_valuetostring), "valuetostring", A_CANT, 0);
    // The name alone decides this, so it must match the string passed in param_test_owner_new.
    if (std::string(name) == "param_test_owner_valued") {
        object *a = attribute_new("valueof", csym_float64, 0, PLIX_METHOD(owner_valueof_get),
                                  PLIX_METHOD(owner_valueof_set));
        EXPECT_NE(a, nullptr);
        if (a)
            class_addattr(c, a);
    }
    class_register(csym_nobox, c);
    return c;
}

} // namespace

ParamTestOwner *param_test_owner_new(bool speaking)
{
    if (!s_plain) {
        s_plain = make("param_test_owner", false);
        s_speaking = make("param_test_owner_speaking", true);
        s_valued = make("param_test_owner_valued", false);
    }
    plixclass *c = speaking ? s_speaking : s_plain;
    if (!c)
        return nullptr;
    auto *o = (ParamTestOwner *)object_alloc(c);
    if (o)
        object_register(csym_nobox, symbol_unique(), o);
    return o;
}

ParamTestOwner *param_test_owner_new_valued()
{
    param_test_owner_new(false);  // makes the classes
    if (!s_valued)
        return nullptr;
    auto *o = (ParamTestOwner *)object_alloc(s_valued);
    if (o)
        object_register(csym_nobox, symbol_unique(), o);
    return o;
}

void param_test_owner_free(ParamTestOwner *o)
{
    if (o)
        object_free(o);
}

ParamFixtureRecord::ParamFixtureRecord(long type, double lo, double hi, long unitstyle, bool speaking, bool valued)
{
    owner = valued ? param_test_owner_new_valued() : param_test_owner_new(speaking);
    EXPECT_NE(owner, nullptr);
    if (!owner)
        return;
    p = param_object_new(&owner->ob);
    EXPECT_NE(p, nullptr);
    if (!p)
        return;
    // From here the owner holds the record, and its valueof setter can find it.
    object_obex_store(owner, gensym("_parameter"), &p->ob);
    char text[128];
    std::snprintf(text, sizeof text, "parameter_type %ld", type);
    EXPECT_EQ(param_set(p, text), 0);
    // Other types skip lo and hi, so those arguments have no effect on an Enum or a Blob. %.17g
    // writes enough digits to read the same double back.
    if (type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT) {
        std::snprintf(text, sizeof text, "parameter_range %.17g %.17g", lo, hi);
        EXPECT_EQ(param_set(p, text), 0);
    }
    std::snprintf(text, sizeof text, "parameter_unitstyle %ld", unitstyle);
    EXPECT_EQ(param_set(p, text), 0);
}

ParamFixtureRecord::~ParamFixtureRecord()
{
    // The owner frees its record with it.
    param_test_owner_free(owner);
}

t_plixerr attr_set(void *o, const char *text)
{
    atom *av = nullptr;
    long ac = 0;
    if (atom_setparse(&ac, &av, text) != 0 || ac < 1 || av[0].a_type != A_SYM) {
        sysmem_freeptr(av);
        return -100;
    }
    // The first atom names the attribute, the rest are its values: "parameter_range 10 2" passes
    // two atoms. They lie inside av, which is therefore freed only afterwards.
    t_plixerr err = object_attr_setvalueof(o, av[0].a_w.w_sym, ac - 1, av + 1);
    sysmem_freeptr(av);
    return err;
}

std::string attr_text(void *o, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    std::string out;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) != 0)
        return "<failed>";
    for (long i = 0; i < ac; ++i) {
        char num[64];
        if (i)
            out += ' ';
        if (av[i].a_type == A_SYM)
            out += av[i].a_w.w_sym->s_name;
        else if (av[i].a_type == A_LONG)
            out += std::to_string((long long)av[i].a_w.w_long);
        else if (av[i].a_type == A_FLOAT) {
            std::snprintf(num, sizeof num, "%g", av[i].a_w.w_float);
            out += num;
        } else
            out += "<obj>";
    }
    // The getter was handed a null av and allocated the atoms, so they are released here.
    sysmem_freeptr(av);
    return out;
}
