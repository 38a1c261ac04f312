// Box dictionaries of any bytes (JSON, as the "box" entries of patcher files) made into placeholder boxes in a
// patcher, as the patcher does for a class that fails to load, then saved with "appendtodictionary". The saved
// dictionary must be the one read, key order and nested values included: "plixclass" names the missing class
// (first when the file had none), "id" is the box's own when the one read could not be kept, and "#P" and
// "realclass" (added by the patcher) and "arguments" are not written. A cord to a port beyond the count still connects.
#include "fuzz_support.h"

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/placeholder/placeholder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

t_jpatcher *s_patcher;

std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    if (dictionary_serializeblob(d, &h) != 0 || !h)
        return "<not written>";
    std::string s(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
    sysmem_freehandle(h);
    return s;
}

/* The text of a symbol or string entry, read without converting it; null for any other value. */
const char *entry_text(t_dictionary_entry *e)
{
    if (e->value.a_type == A_SYM)
        return e->value.a_w.w_sym ? e->value.a_w.w_sym->s_name : nullptr;
    if (atomisstring(&e->value))
        return string_getptr((t_string *)e->value.a_w.w_obj);
    return nullptr;
}

/* The name an "id" entry gives the box: its text, or the first item's of a list. */
const char *name_text(t_dictionary_entry *e)
{
    if (atomisatomarray(&e->value)) {
        long n = 0;
        atom *v = nullptr;
        atomarray_getatoms((t_atomarray *)e->value.a_w.w_obj, &n, &v);
        if (n < 1 || (v[0].a_type != A_SYM && !atomisstring(&v[0])))
            return nullptr;
        return v[0].a_type == A_SYM ? (v[0].a_w.w_sym ? v[0].a_w.w_sym->s_name : nullptr)
                                    : string_getptr((t_string *)v[0].a_w.w_obj);
    }
    return entry_text(e);
}

template <typename F>
void each_entry(t_dictionary *d, F f)
{
    for (t_llelem *el = d->d_linklist->l_head; el; el = el->next)
        if (el->thing && !el->marked)
            f(static_cast<t_dictionary_entry *>(el->thing));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    t_dictionary *d = dictionary_fromjson(text.c_str());
    if (!d) {
        fuzz_drain_posts();
        return 0;
    }
    symbol *realclass = gensym("fuzzmissing");
    symbol *plixclass = gensym("plixclass"), *id = gensym("id"), *pound_P = gensym("#P"),
           *rc = gensym("realclass"), *arguments = gensym("arguments");
    each_entry(d, [&](t_dictionary_entry *e) {
        const char *t = e->key == plixclass ? entry_text(e) : nullptr;
        if (t)
            realclass = gensym(t);
    });

    // As the patcher makes a placeholder: a read-only copy with the patcher and the missing class added.
    t_dictionary *copy = dictionary_clone(d);
    FUZZ_CHECK(copy);
    dictionary_appendobject_flags(copy, pound_P, (object *)s_patcher, DICTIONARY_FLAG_REF);
    dictionary_appendsym(copy, rc, realclass);
    dictionary_readonly(copy, 1);
    atom a;
    atom_setobj(&a, (object *)copy);
    auto *x = (t_juibogus *)object_new_typed(gensym("box"), gensym("juibogus"), 1, &a);
    object_free(copy);
    FUZZ_CHECK(x);
    x->j_box.b_bogus = 1;
    FUZZ_CHECK(x->j_box.b_patcher == s_patcher);
    FUZZ_CHECK(x->j_realclass == realclass);

    t_dictionary *expect = dictionary_new();
    bool hasclass = false;
    each_entry(d, [&](t_dictionary_entry *e) { hasclass = hasclass || e->key == plixclass; });
    if (!hasclass)
        dictionary_appendsym(expect, plixclass, realclass);
    each_entry(d, [&](t_dictionary_entry *e) {
        if (e->key == pound_P || e->key == rc || e->key == arguments)
            return;
        if (e->key == plixclass) {
            dictionary_appendsym(expect, plixclass, realclass);
            return;
        }
        const char *t = e->key == id ? name_text(e) : nullptr;
        if (e->key == id && !(t && x->j_box.b_id && std::strcmp(t, x->j_box.b_id->s_name) == 0)) {
            dictionary_appendsym(expect, id, x->j_box.b_id);
            return;
        }
        symbol *keys[2] = {e->key, nullptr};
        dictionary_copyentries(d, expect, keys);
    });

    t_dictionary *saved = dictionary_new();
    object_method(x, gensym("appendtodictionary"), saved);
    std::string want = json_of(expect), got = json_of(saved);
    if (want != got)
        std::fprintf(stderr, "read:\n%s\nsaved:\n%s\n", want.c_str(), got.c_str());
    FUZZ_CHECK(want == got);
    object_free(saved);
    object_free(expect);

    // Ports a cord names beyond the count are made, up to the bound.
    long n = (long)(size % 9);
    FUZZ_CHECK(jbogus_makeinlet(&x->j_box, n) == jbox_getinlet(&x->j_box, n));
    FUZZ_CHECK(jbogus_makeoutlet(&x->j_box, n) == jbox_getoutlet(&x->j_box, n));
    FUZZ_CHECK(jbox_numoutlets(&x->j_box) >= n + 1);
    FUZZ_CHECK(!jbogus_makeoutlet(&x->j_box, JBOGUS_MAXPORTS));

    object_free(x);
    object_free(d);
    fuzz_drain_posts();
    return 0;
}
