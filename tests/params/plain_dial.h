// The dial-like box class that the parameter benchmarks and fuzz targets build on: an object with an obex and a
// value, answering getvalueof and setvalueof (so the class is parameter-capable), whose free takes its record out
// of its obex first. Header-only, with no test framework, so targets without one can use it. Invariant: the class
// of a name is made once per process; a later call answers the first one.
#pragma once

#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstddef>
#include <map>
#include <string>

namespace plain_dial {

/* The record may already have let go of its owner (it hears of the free first): the owner takes it out of its
   own table before freeing it. Any dial-like class's free does this. */
inline void free_record(object *x)
{
    object *record = nullptr;
    if (object_obex_lookup(x, gensym("_parameter"), &record) == 0 && record) {
        hashtab_chuckkey(object_obex_get(x), gensym("_parameter"));
        object_free(record);
    }
}

/* Any dial-like struct with a double `value`: its getvalueof. */
template <typename Dial> t_plixerr getvalueof(Dial *x, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->value);
}

struct Dial {
    object ob;
    void *obex;
    double value;
};

inline std::map<std::string, plixclass *> &classes()
{
    static std::map<std::string, plixclass *> made;
    return made;
}

/* The class registered in "box" as name; null when it could not be made. */
inline plixclass *dial_class(const char *name)
{
    auto found = classes().find(name);
    if (found != classes().end())
        return found->second;
    plixclass *c = class_new(
        name, PLIX_METHOD(+[](symbol *s, long, atom *) -> void * {
            auto it = classes().find(s ? s->s_name : "");
            return it != classes().end() ? object_alloc(it->second) : nullptr;
        }),
        PLIX_METHOD(+[](Dial *x) { free_record(&x->ob); }), (long)sizeof(Dial), nullptr, A_GIMME, 0);
    if (!c)
        return nullptr;
    class_obexoffset_set(c, (long)offsetof(Dial, obex));
    class_addmethod(c, PLIX_METHOD(getvalueof<Dial>), "getvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(+[](Dial *x, long ac, atom *av) -> t_plixerr {
                        if (ac > 0 && av)
                            x->value = atom_getfloat(av);
                        return 0;
                    }),
                    "setvalueof", A_CANT, 0);
    classes()[name] = c;
    class_register(csym_box, c);
    return c;
}

} // namespace plain_dial
