// The parameter settings a box keeps in its file (the "valueof" entry of its saved attribute-attributes) of
// any bytes read as JSON, made into the record of a dial-like box switched into parameter mode. Every setting of
// its "valueof" is read back and every value text made; the record must keep its invariants, mode is switched
// off and on again, and the patcher with its box is freed. Nothing may crash or leak.
#include "fuzz_jsondict.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "data/boxtext/boxtext.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "patcher/patcher_services.h"
#include "params/plain_dial.h"

#include <cstddef>
#include <cstdint>

namespace {

void set_mode(object *o, long on)
{
    atom a;
    atom_setlong(&a, on);
    object_attr_setvalueof(o, csym_parameter_enable, 1, &a);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("paramsettings");
    plixclass *dials = plain_dial::dial_class("fuzzdial");
    FUZZ_CHECK(dials != nullptr);
    FUZZ_CHECK(class_attr_get(dials, csym_parameter_enable) != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *settings) {
        auto *p = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        FUZZ_CHECK(p != nullptr);
        object *box = newobject_fromboxtext(p, "newobj @text fuzzdial");
        FUZZ_CHECK(box != nullptr);
        object *o = jbox_get_object(box);
        FUZZ_CHECK(o != nullptr);
        t_dictionary *saved = dictionary_new();
        FUZZ_CHECK(saved != nullptr);
        dictionary_appenddictionary(saved, gensym("valueof"), (object *)dictionary_clone(settings));
        object_obex_store(o, gensym("saved_attribute_attributes"), (object *)saved);
        set_mode(o, 1);
        t_param_object *rec = object_parameter_getparameter(o);
        FUZZ_CHECK(rec != nullptr && param_object_check(rec));
        object *valueof = object_attr_get(o, gensym("valueof"));
        FUZZ_CHECK(valueof != nullptr);
        long n = 0;
        symbol **names = nullptr;
        if (object_attr_getnames(valueof, &n, &names) == 0) {
            for (long i = 0; i < n; ++i) {
                long ac = 0;
                atom *av = nullptr;
                object_attr_getvalueof(valueof, names[i], &ac, &av);
                sysmem_freeptr(av);
            }
            sysmem_freeptr(names);
        }
        char *text = nullptr;
        if (object_parameter_string_get(o, &text, rec->linear_value) == 0)
            sysmem_freeptr(text);
        for (long index = 0; index <= PARAM_INFO_LINEAR; ++index) {
            long ac = 0;
            atom *av = nullptr;
            object_parameter_getinfo(o, index, &ac, &av);
            sysmem_freeptr(av);
        }
        set_mode(o, 0);
        set_mode(o, 1);
        FUZZ_CHECK(param_object_check(object_parameter_getparameter(o)));
        object_free(p);
    });
    return 0;
}
