// Parameter texts over any bytes (what users type into a parameter's value field, and the Custom units format
// a patcher file carries): the first byte picks the type and unit style, the rest up to a newline is the
// units format and after it the typed text. The value text of a few values through that format must stay
// terminated within its size; typed text either gives a value or leaves the result as it was; an edit string
// that reads as a value reads the same again; a note name is -1 or a note number. Nothing may crash or leak.
#include "fuzz_support.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "params/param_object.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Owner {
    object ob;
    void *obex;
};

plixclass *s_owner_class;

int make_owner_class()
{
    s_owner_class = class_new("paramtext_fuzz_owner", nullptr, nullptr, (long)sizeof(Owner), nullptr, 0);
    FUZZ_CHECK(s_owner_class != nullptr);
    class_obexoffset_set(s_owner_class, (long)offsetof(Owner, obex));
    class_register(csym_nobox, s_owner_class);
    return 0;
}

void set(t_param_object *p, const char *name, double v)
{
    atom a;
    atom_setfloat(&a, v);
    object_attr_setvalueof(p, gensym(name), 1, &a);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return make_owner_class();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const long type = data[0] % 3, style = (data[0] / 3) % 11;
    std::string rest(reinterpret_cast<const char *>(data + 1), size - 1);
    rest = rest.substr(0, rest.find('\0'));
    const size_t nl = rest.find('\n');
    const std::string units = rest.substr(0, nl), typed = nl == std::string::npos ? "" : rest.substr(nl + 1);

    auto *owner = (Owner *)object_alloc(s_owner_class);
    FUZZ_CHECK(owner != nullptr);
    t_param_object *p = param_object_new(&owner->ob);
    FUZZ_CHECK(p != nullptr);
    set(p, "parameter_type", (double)type);
    if (type == PARAM_TYPE_ENUM) {
        atom items[3];
        atom_setsym(items, gensym("a"));
        atom_setsym(items + 1, gensym(typed.substr(0, 64).c_str()));
        atom_setsym(items + 2, gensym("C3"));
        object_attr_setvalueof(p, gensym("parameter_enum"), 3, items);
    } else {
        set(p, "parameter_mmin", -200);
        set(p, "parameter_mmax", 20000);
    }
    set(p, "parameter_unitstyle", (double)style);
    atom u;
    atom_setsym(&u, gensym(units.c_str()));
    object_attr_setvalueof(p, gensym("parameter_units"), 1, &u);

    char buf[PARAM_TEXT_SIZE + 1];
    for (double v : {-200.0, -3.25, 0.0, 7.5, 61.0, 1500.0, 20000.0, (double)NAN}) {
        std::memset(buf, 'z', sizeof buf);
        if (param_object_parameter_valuetostring(p, buf, PARAM_TEXT_SIZE, v) == 0)
            FUZZ_CHECK(std::memchr(buf, '\0', PARAM_TEXT_SIZE) != nullptr);
        FUZZ_CHECK(buf[PARAM_TEXT_SIZE] == 'z');
        std::memset(buf, 'z', sizeof buf);
        if (param_object_parameter_valuetoeditstring(p, buf, PARAM_TEXT_SIZE, v) == 0)
            FUZZ_CHECK(std::memchr(buf, '\0', PARAM_TEXT_SIZE) != nullptr);
        FUZZ_CHECK(buf[PARAM_TEXT_SIZE] == 'z');
    }
    double r = 12345;
    if (param_object_parameter_stringtovalue(p, &r, typed.c_str()) != 0)
        FUZZ_CHECK(r == 12345 || (type == PARAM_TYPE_ENUM && r == -1));
    r = 12345;
    if (param_object_parameter_editstringtovalue(p, &r, typed.c_str()) == 0) {
        FUZZ_CHECK(!std::isnan(r));
        double again = 0;
        FUZZ_CHECK(param_object_parameter_editstringtovalue(p, &again, typed.c_str()) == 0 && again == r);
    } else {
        FUZZ_CHECK(r == 12345);
    }
    const long note = param_object_parameter_note2num(typed.c_str());
    FUZZ_CHECK(note >= -1 || typed.find_first_of("0123456789") != std::string::npos);
    object_free(p);
    object_free(owner);
    fuzz_drain_posts();
    return 0;
}
