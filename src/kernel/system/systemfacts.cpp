/*
** The system's facts as kernel values. The platform layer reads them; here they become symbols, string
** objects in an atom array that owns them, and a dictionary of atom lists.
*/
#include "kernel/system/systemfacts.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <string>
#include <utility>
#include <vector>

extern "C" {

// Collects the string objects in a vector first, because atomarray_new wants the finished count
// and a block of atoms. With no arguments no array is made and the answer is null.
struct _atomarray *cocoa_utils_get_arguments(void)
{
    std::vector<atom> av;
    platform_arguments(
        [](void *ctx, const char *arg) -> int {
            t_string *str = string_new(arg);
            if (!str)
                return 0;
            atom a;
            atom_setobj(&a, str);
            static_cast<std::vector<atom> *>(ctx)->push_back(a);
            return 1;
        },
        &av);
    if (av.empty())
        return nullptr;
    t_atomarray *x = atomarray_new((long)av.size(), av.data());
    if (!x) {
        // No array has taken the strings over at this point, so each one is freed here or it would
        // leak.
        for (atom &a : av)
            object_free(a.a_w.w_obj);
        return nullptr;
    }
    // From here the array owns the strings, and the caller frees only the array.
    atomarray_flags(x, ATOMARRAY_FLAG_FREECHILDREN);
    return x;
}

struct _dictionary *cocoa_utils_get_environment(void)
{
    std::vector<std::pair<std::string, std::string>> vars;
    long count = platform_environment(
        [](void *ctx, const char *name, const char *value) {
            // Both texts are copied into std::string, so nothing depends on the callback's
            // pointers once it returns.
            static_cast<std::vector<std::pair<std::string, std::string>> *>(ctx)->emplace_back(name, value);
        },
        &vars);
    if (count == 0)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    for (const auto &v : vars) {
        // Each atom takes at least one character of its text.
        size_t room = v.second.size();
        // The value's length bounds its atom count, up to a ceiling of TEXT_TOATOMS_MAX.
        if (room > TEXT_TOATOMS_MAX)
            room = TEXT_TOATOMS_MAX;
        // An empty value gives room 0; the one spare slot keeps av.data() pointing at real
        // storage.
        std::vector<atom> av(room ? room : 1);
        short ac = 0;
        text_toatoms(v.second.c_str(), &ac, av.data());
        dictionary_appendatoms(d, gensym(v.first.c_str()), ac, av.data());
    }
    return d;
}

symbol *cocoa_utils_get_hostname(void)
{
    char name[256];
    platform_hostname(name, sizeof name);
    return gensym(name);
}

symbol *cocoa_utils_get_processname(void)
{
    return gensym(platform_processname());
}

symbol *cocoa_utils_get_systemversion(void)
{
    // The text is only scratch: the symbol made from it is what outlives the call.
    char text[512];
    platform_systemversion(text, sizeof text);
    return gensym(text);
}

} // extern "C"
