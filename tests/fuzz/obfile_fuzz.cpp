// The file object over any bytes: the input is written to a file, opened by an "obfile" in each byte
// order, and read line by line (no line holds a break, the position only moves forward and stays within
// the file), as text with each break request, and as every kind of value with counts taken from the input.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string g_file;

// Frees what a read answered: an atom array or a string object.
void drop(atom *rv)
{
    if (rv->a_type == A_OBJ && atom_getobj(rv))
        freeobject(static_cast<object *>(atom_getobj(rv)));
}

atom number(t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("obfile");
    g_file = fuzz_scratch_path("input.bin");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("input.bin", data, size);

    atom args[2];
    atom_setsym(&args[0], gensym(g_file.c_str()));
    atom_setsym(&args[1], gensym("read"));
    object *x = static_cast<object *>(object_new_typed(gensym("nobox"), gensym("obfile"), 2, args));
    FUZZ_CHECK(x);
    FUZZ_CHECK(object_attr_getlong(x, gensym("isopen")) == 1);
    FUZZ_CHECK(object_attr_getlong(x, gensym("eof")) == t_atom_long(size));

    // Lines: each answer is free of breaks and the position moves forward until the end.
    const t_atom_long max = size ? 1 + data[0] % 40 : 512;
    t_atom_long pos = 0;
    for (size_t n = 0; n <= size + 1; n++) {
        atom a = number(max), rv;
        object_method_typed(x, gensym("readline"), 1, &a, &rv);
        if (rv.a_type == A_NOTHING)
            break;
        FUZZ_CHECK(rv.a_type == A_SYM);
        FUZZ_CHECK(!std::strpbrk(rv.a_w.w_sym->s_name, "\r\n"));
        FUZZ_CHECK(std::strlen(rv.a_w.w_sym->s_name) <= size_t(max));
        t_atom_long now = object_attr_getlong(x, gensym("position"));
        FUZZ_CHECK(now > pos && now <= t_atom_long(size));
        pos = now;
    }
    FUZZ_CHECK(object_attr_getlong(x, gensym("position")) == t_atom_long(size));

    for (long brk : {0L, 1L, 2L, 4L, 8L}) {
        object_attr_setlong(x, gensym("position"), 0);
        atom a = number(brk), rv;
        object_method_typed(x, gensym("readtext"), brk ? 1 : 0, &a, &rv);
        drop(&rv);
    }

    static const char *const reads[] = {"readbytes", "readchars", "readstring", "readint16",
                                        "readint32", "readfloat32", "readfloat64"};
    for (const char *order : {"native", "big", "little"}) {
        object_attr_setsym(x, gensym("byteorder"), gensym(order));
        object_attr_setlong(x, gensym("position"), 0);
        for (size_t i = 0; i < 14; i++) {
            t_atom_long count = i < size ? t_atom_long(int8_t(data[i])) : t_atom_long(i);
            atom a = number(count), rv;
            object_method_typed(x, gensym(reads[i % 7]), 1, &a, &rv);
            if (rv.a_type == A_OBJ) {
                t_atomarray *arr = static_cast<t_atomarray *>(atom_getobj(&rv));
                FUZZ_CHECK(atomarray_getsize(arr) >= 1 && atomarray_getsize(arr) <= count);
            }
            drop(&rv);
            FUZZ_CHECK(object_attr_getlong(x, gensym("position")) <= t_atom_long(size));
        }
    }
    freeobject(x);
    fuzz_drain_posts();
    return 0;
}
