// Shared helpers of the object-model tests.
#include "kernel/objcore_helper.h"

#include <cstddef>

static void *probe_new()
{
    return nullptr;
}

plixclass *probe_class(const char *name)
{
    plixclass *c = class_new(name, PLIX_METHOD(probe_new), nullptr, sizeof(probe), nullptr, 0);
    // Class data needs the slot's place inside each probe, which class_new is not told.
    class_obexoffset_set(c, offsetof(probe, extra));
    return c;
}
