// Name paths and id paths of any bytes (scripting messages and saved names reach them) split and resolved
// in a small tree: a patcher with named boxes, one holding a subpatcher. A split path has no empty piece and
// no separator inside a piece and stays within its limits; a box found lies in the patcher said to hold it.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The box is the first member, so one pointer serves as object, t_jbox and t_fuzzbox, which the
// casts below rely on.
typedef struct _fuzzbox {
    t_jbox b;
    t_jpatcher *sub;
} t_fuzzbox;

plixclass *s_class;

// Reached through object_new_typed in named_box: argv holds the patcher and then the box's
// dictionary, and jbox_new takes both from there.
void *fuzzbox_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_fuzzbox *)object_alloc(s_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    jbox_ready(&x->b);
    return x;
}

void fuzzbox_free(t_fuzzbox *x) { jbox_free(&x->b); }

// Gives the patcher inside the box at index 0 and null for higher indexes, so a caller counting
// upwards stops after one.
void *fuzzbox_subpatcher(t_fuzzbox *x, long index, void *) { return index == 0 ? x->sub : nullptr; }

// Makes a box in p through the registered class, so the class must be registered first. The
// dictionary is only needed while the box is built and is freed here.
t_fuzzbox *named_box(t_jpatcher *p, const char *name)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym("namepathfuzz_box"));
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *x = (t_fuzzbox *)object_new_typed(gensym("box"), gensym("namepathfuzz_box"), 2, av);
    object_free(d);
    FUZZ_CHECK(x);
    symbol *s = gensym(name);
    jbox_setname(&x->b, s);
    // When the patcher does not find the box under its new name, the name and the table entry are
    // set by hand, as a reference, so that lookups by name have something to find.
    if (jpatcher_getnamedbox(p, s) != &x->b) {
        x->b.b_varname = s;
        hashtab_storeflags(p->p_namedboxes, s, (object *)x, OBJ_FLAG_REF);
    }
    return x;
}

// Built once at start-up and shared by all inputs, which only look things up in it.
t_jpatcher *s_top, *s_sub;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_class = class_new("namepathfuzz_box", PLIX_METHOD(fuzzbox_new), PLIX_METHOD(fuzzbox_free),
                        (long)sizeof(t_fuzzbox), nullptr, A_GIMME, 0);
    jbox_initclass(s_class, 0);
    class_addmethod(s_class, PLIX_METHOD(fuzzbox_subpatcher), "subpatcher", A_CANT, 0);
    class_register(gensym("box"), s_class);
    s_top = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    s_sub = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    FUZZ_CHECK(s_top && s_sub);
    named_box(s_top, "a");
    named_box(s_top, "gain.2");
    t_fuzzbox *holder = named_box(s_top, "sub");
    // The two patchers are linked both ways: the holder's "subpatcher" method leads down to s_sub,
    // and p_box leads from s_sub back up to its box.
    holder->sub = s_sub;
    s_sub->p_box = &holder->b;
    named_box(s_sub, "b");
    named_box(s_sub, "x.1");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    text = text.c_str();   // a symbol ends at the first null byte
    symbol *name = gensym(text.c_str());

    symbol **v = nullptr;
    long n = jpatcher_namepath_symarray_new(name, &v);
    FUZZ_CHECK(n >= 0 && n <= 255);
    // The array is null exactly when there are no pieces. With n == 2, v[0] and v[1] are pieces
    // and v[2] is the closing null checked below.
    FUZZ_CHECK((n == 0) == (v == nullptr));
    for (long i = 0; i < n; i++) {
        FUZZ_CHECK(v[i] && v[i]->s_name[0]);
        FUZZ_CHECK(std::strlen(v[i]->s_name) <= 511);
        FUZZ_CHECK(!std::strchr(v[i]->s_name, ':'));
    }
    if (v) {
        FUZZ_CHECK(v[n] == nullptr);
        sysmem_freeptr(v);
    }

    // The same name is tried from the top and from inside the subpatcher, so resolving starts at
    // both levels.
    for (t_jpatcher *from : {s_top, s_sub}) {
        symbol *attr = nullptr;
        t_jpatcher *holder = nullptr;
        t_jbox *b = jpatcher_resolvebox_ex(from, name, &attr, &holder);
        if (b) {
            FUZZ_CHECK(holder && b->b_patcher == holder);
        }
        t_jpatcher *p = jpatcher_resolvepatcher(from, name);
        FUZZ_CHECK(!p || p == s_top || p == s_sub);
        t_jpatcher *instance = s_top;
        t_jbox *nb = jpatcher_getnamedbox_ex(from, name, &instance);
        // This lookup must stay in the patcher it was given, while the box path below may end in
        // either one.
        FUZZ_CHECK(!nb || nb->b_patcher == from);
        t_jbox *ib = jpatcher_resolvebox_boxpath(from, name);
        FUZZ_CHECK(!ib || ib->b_patcher == s_top || ib->b_patcher == s_sub);
    }
    fuzz_drain_posts();
    return 0;
}
