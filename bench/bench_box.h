// The box the patcher benchmarks fill their patchers with: a user-interface box with two inlets (itself and a
// proxy) and one outlet, registered in "box" as "benchbox" the first time it is asked for. Each benchmark is a
// program of its own, so one name serves them all.
#pragma once

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

namespace bench_box {

struct benchbox {
    t_jbox b;
    void *proxy;
    t_outlet *out;
};

inline plixclass *&the_class()
{
    static plixclass *c = nullptr;
    return c;
}

inline void *benchbox_new(symbol *, long argc, atom *argv)
{
    auto *x = static_cast<benchbox *>(object_alloc(the_class()));
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = reinterpret_cast<object *>(x);
    x->proxy = proxy_new(x, 1, nullptr);
    x->out = outlet_append(reinterpret_cast<object *>(x), nullptr, nullptr);
    jbox_ready(&x->b);
    return x;
}

inline void benchbox_free(benchbox *x)
{
    jbox_free(&x->b);
    object_free(x->proxy);
}

/* The class's name, registering it the first time. */
inline symbol *class_name()
{
    if (!the_class()) {
        the_class() = class_new("benchbox", PLIX_METHOD(benchbox_new), PLIX_METHOD(benchbox_free),
                                static_cast<long>(sizeof(benchbox)), nullptr, A_GIMME, 0);
        jbox_initclass(the_class(), 0);
        class_register(gensym("box"), the_class());
    }
    return gensym("benchbox");
}

} // namespace bench_box
