// Object box text of any bytes (as typed, pasted or read from the "text" of a file's box) made into an object
// box in a patcher with arguments. The box always comes back, keeps its patcher, and holds either an object or
// a placeholder; "#B" and the fresh-box flag are as they were. The text is then re-entered, and the changed-
// attributes transform run over it, before the box is freed.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

t_jpatcher *s_patcher;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (s_patcher)
        object_addattr_parse(s_patcher, "arguments", gensym("atom"), 0, "1001 7 seven 2.5");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_patcher)
        return 0;
    std::string text((const char *)data, size);
    text = text.c_str();   // a text ends at its first zero byte
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym("newobj"));
    dictionary_appendstring(d, gensym("text"), text.c_str());
    dictionary_appendobject_flags(d, gensym("#P"), (object *)s_patcher, DICTIONARY_FLAG_REF);
    atom a;
    atom_setobj(&a, d);
    object *savedB = csym_pound_B->s_thing;
    auto *b = (t_jbox *)object_new_typed(gensym("box"), gensym("newobj"), 1, &a);
    object_free(d);
    FUZZ_CHECK(csym_pound_B->s_thing == savedB);
    FUZZ_CHECK(g_jnewobj_fresh_poundb == 0);
    if (b && object_classname_compare(b, gensym("newobj"))) {
        FUZZ_CHECK(b->b_patcher == s_patcher);
        FUZZ_CHECK(b->b_firstin != nullptr);
        t_dictionary *out = nullptr;
        object_transform_changedattrs(b, gensym("transform_changedattrs"), &out);
        FUZZ_CHECK(out != nullptr);
        object_free(out);
        // Re-entering the same text changes the object in place or replaces the box through the patcher.
        symbol *id = jbox_get_id(b);
        jnewobj_enter(b);
        t_jbox *now = jpatcher_getboxfromid(s_patcher, id);
        if (now)
            object_free(now);
    } else if (b) {
        object_free(b);   // the text named a class with a box of its own
    }
    fuzz_drain_posts();
    return 0;
}
