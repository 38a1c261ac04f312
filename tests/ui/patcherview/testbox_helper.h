// Making a box of one of the tests' own box classes in a patcher, as a patcher file makes one: from a
// dictionary holding the class's name, the box's rectangle and the whole-number entries the class reads.
#pragma once

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"

#include <initializer_list>
#include <utility>

/* A box of the box class `cls` (registered already) in the patcher at (x, y, w, h), its dictionary holding
   the entries `longs` (name and value) after the rectangle; null when the class refused it. */
inline void *testbox_make(t_jpatcher *p, const char *cls, double x, double y, double w, double h,
                          std::initializer_list<std::pair<const char *, long>> longs = {})
{
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendsym(d, gensym("plixclass"), gensym(cls));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    for (const auto &e : longs)
        dictionary_appendlong(d, gensym(e.first), e.second);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    void *b = object_new_typed(gensym("box"), gensym(cls), 2, av);
    object_free(d);
    return b;
}
