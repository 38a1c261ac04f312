// Fuzz target for the typed loader over any bytes: the input is written as a file and loaded as 'TEXT' (with
// a message-text name and with a JSON patcher name) and as 'JSON', as a nested abstraction load, and as JSON
// text from memory. A stand-in "jpatcher" class takes the parsed patchers; its boxes "in ..." load the
// input again (the recursion check must refuse it) and "#N" makes patchers from message text. Every load
// must end with the in-load flag clear, no load depth left and every patcher made freed.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

plixclass *s_patcher;
plixclass *s_creator;
object *s_creatorobj;
std::vector<object *> s_live; /* every stand-in patcher not yet freed */
short s_folder = 0;

void *patcher_new(symbol *, long ac, atom *av)
{
    object *x = static_cast<object *>(object_alloc(s_patcher));
    if (!x)
        return nullptr;
    s_live.push_back(x);
    t_dictionary *pd = ac == 1 ? static_cast<t_dictionary *>(atom_getobj(av)) : nullptr;
    object *arr = nullptr;
    if (!pd || dictionary_getatomarray(pd, gensym("boxes"), &arr) || !arr)
        return x;
    long n = 0;
    atom *v = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(arr), &n, &v);
    for (long i = 0; i < n && i < 4; i++) {
        object *entry = static_cast<object *>(atom_getobj(&v[i]));
        object *box = nullptr;
        const char *text = nullptr;
        if (!entry || object_classname(entry) != gensym("dictionary") ||
            dictionary_getdictionary(reinterpret_cast<t_dictionary *>(entry), gensym("box"), &box) || !box ||
            dictionary_getstring(reinterpret_cast<t_dictionary *>(box), gensym("text"), &text) || !text)
            continue;
        if (std::string(text).rfind("in", 0) == 0)
            intload_type("in.plixpat", s_folder, PLIX_FOURCC('J', 'S', 'O', 'N'), 0, 0, nullptr, 0);
    }
    return x;
}

void patcher_free(object *x)
{
    s_live.erase(std::remove(s_live.begin(), s_live.end(), x), s_live.end());
}

/* The "#N" receiver: every message makes a stand-in patcher. */
void *creator_anything(symbol *, long, atom *)
{
    return object_new_typed(csym_box, csym_jpatcher, 0, nullptr);
}

void check_and_free()
{
    FUZZ_CHECK(g_loader_inlowload == 0);
    FUZZ_CHECK(g_jpatcher_loaddepth == 0);
    FUZZ_CHECK(g_plix_no_unlock == 0);
    while (!s_live.empty())
        object_free(s_live.back());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_patcher = class_new("jpatcher", PLIX_METHOD(patcher_new), PLIX_METHOD(patcher_free), sizeof(object), nullptr,
                          A_GIMME, 0);
    class_register(csym_box, s_patcher);
    s_creator = class_new("fuzz_lowload_creator", nullptr, nullptr, sizeof(object), nullptr, 0);
    class_addmethod(s_creator, PLIX_METHOD(creator_anything), "anything", A_GIMME, 0);
    s_creatorobj = static_cast<object *>(object_alloc(s_creator));
    csym_pound_N->s_thing = s_creatorobj;
    fuzz_scratch_make("lowload");
    s_folder = fuzz_scratch_folder("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("in.txt", data, size);
    fuzz_scratch_put("in.plixpat", data, size);
    const t_fourcc text = PLIX_FOURCC('T', 'E', 'X', 'T');
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');

    loader_startrecursecheck();
    lowload_type("in.txt", s_folder, text, 0, nullptr, 1);
    check_and_free();
    loader_startrecursecheck();
    lowload_type("in.plixpat", s_folder, text, 0, nullptr, 1);
    check_and_free();
    fileload_type("in.plixpat", s_folder, json);
    check_and_free();
    atom arg;
    atom_setlong(&arg, 5);
    loader_startrecursecheck();
    intload_type("in.txt", s_folder, text, 0, 1, &arg, 0);
    check_and_free();
    lowload_jpatcher_frombuffer(reinterpret_cast<const char *>(data), long(size));
    check_and_free();
    fuzz_drain_posts();
    return 0;
}
