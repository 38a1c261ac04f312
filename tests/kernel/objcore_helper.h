// Small helpers shared by the object-model tests: a posted-line capture and a probe object whose methods
// record what they received.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

struct probe {
    object ob;
    struct _hashtab *extra;   // extra-table slot (c_obexoffset points here)
    long calls;
    symbol *lastsel;
    long argc;
    t_atom_long longs[8];
    double doubles[8];
    symbol *sym;
    object *obj;
};

/* A fresh class of that name with the probe layout and an extra-table slot; not registered. */
plixclass *probe_class(const char *name);
