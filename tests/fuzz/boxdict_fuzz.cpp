// Box dictionaries of any bytes (the "box" entries of patcher files and pastes) read as JSON and made into
// boxes of a class with every optional group, inside an abstraction with arguments so "#n" values are
// replaced and frozen. Every attribute the box answers is read back; the box, its text field and its
// frozen values are freed. Nothing may crash or leak, and the box keeps the patcher and a unique id.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

plixclass *s_class;
t_jpatcher *s_patcher;

const long k_flags = JBOX_COLOR | JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_TEXTJUSTIFICATIONATTR | JBOX_LEGACYCOLOR |
                     JBOX_FIXWIDTH | JBOX_DRAWFIRSTIN;

void *fuzzbox_new(symbol *, long argc, atom *argv)
{
    auto *b = (t_jbox *)object_alloc(s_class);
    if (!b)
        return nullptr;
    if (jbox_new(b, k_flags, argc, argv) != 0) {
        object_free(b);
        return nullptr;
    }
    b->b_firstin = (object *)b;
    jbox_ready(b);
    return b;
}

void fuzzbox_free(t_jbox *b) { jbox_free(b); }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_class = class_new("fuzzbox", PLIX_METHOD(fuzzbox_new), PLIX_METHOD(fuzzbox_free), (long)sizeof(t_jbox),
                        nullptr, A_GIMME, 0);
    jbox_initclass(s_class, k_flags);
    class_register(gensym("box"), s_class);
    s_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    atom args[3];
    atom_setlong(args, 0);
    atom_setsym(args + 1, gensym("one"));
    atom_setfloat(args + 2, 2.5);
    object_addattr_atoms(s_patcher, "arguments", gensym("atom"), 0x300, 3, args);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    t_dictionary *d = nullptr;
    if (dictobj_dictionaryfromstring(&d, text.c_str(), 1, nullptr) != 0 || !d) {
        if (d)
            object_free(d);
        fuzz_drain_posts();
        return 0;
    }
    atom av[2];
    atom_setobj(av, s_patcher);
    atom_setobj(av + 1, d);
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("fuzzbox"), 2, av);
    if (b) {
        FUZZ_CHECK(b->b_patcher == s_patcher);
        FUZZ_CHECK(b->b_id && jpatcher_getboxfromid(s_patcher, b->b_id) == b);
        long n = 0;
        symbol **names = nullptr;
        if (object_attr_getnames(b, &n, &names) == 0) {
            for (long i = 0; i < n; i++) {
                long ac = 0;
                atom *out = nullptr;
                object_attr_getvalueof(b, names[i], &ac, &out);
                sysmem_freeptr(out);
            }
            sysmem_freeptr(names);
        }
        object_free(b);
    }
    object_free(d);
    fuzz_drain_posts();
    return 0;
}
