// Project files over any bytes: the bytes are read as a project file is (the JSON reader, whose own target
// is json_fuzz) and applied to a project in the target's scratch folder. Whatever they say, every item the
// project then holds has a name within the item record and sits in the category that takes its kind, the
// project keeps its own name and folder, and what "serialize" writes reads back into the same text. Search
// path entries are read but never walked recursively (an input may name "/").
#include "fuzz_jsondict.h"

#include "browser/projects/project.h"
#include "browser/projects/project_file.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/text/jsonwriter.h"

#include <cstring>
#include <string>

namespace {

short s_folder = 0;

std::string text_of(t_dictionary *d)
{
    t_handle h = nullptr;
    FUZZ_CHECK(dictionary_serializeblob(d, &h) == 0 && h);
    std::string s(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
    sysmem_freehandle(h);
    return s;
}

long check_item(t_project *, t_project_dataspec *d, t_project_category *c, void *)
{
    FUZZ_CHECK(d->d_name && d->d_name->s_name[0] && std::strlen(d->d_name->s_name) < PROJECT_NAME_MAX);
    FUZZ_CHECK(d->d_kind && project_category_forkind(d->d_kind) == c);
    return 0;
}

/* Search-path entries may name any folder ("/", or "../.." above the scratch folder): read them as they
   are, but never recursively, so that one input cannot walk the machine's whole file tree. */
void shallow_searchpath(t_dictionary *d)
{
    object *sp = nullptr;
    if (dictionary_getdictionary(d, gensym("searchpath"), &sp) != 0 || !sp)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys((t_dictionary *)sp, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; i++) {
        object *entry = nullptr;
        if (dictionary_getdictionary((t_dictionary *)sp, keys[i], &entry) == 0 && entry &&
            dictionary_hasentry((t_dictionary *)entry, gensym("recursive")))
            dictionary_appendlong((t_dictionary *)entry, gensym("recursive"), 0);
    }
    dictionary_freekeys((t_dictionary *)sp, n, keys);
}

t_project *fresh()
{
    t_project *x = project_new(gensym("Fuzz"), s_folder, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
    FUZZ_CHECK(x != nullptr);
    return x;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("projectfile");
    fuzz_scratch_put("Fuzz/patchers/main.plixpat", "{}");
    fuzz_scratch_put("Fuzz/media/a.wav", "RIFF");
    s_folder = fuzz_scratch_folder("Fuzz");
    FUZZ_CHECK(s_folder != 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        shallow_searchpath(d);
        t_project *x = fresh();
        project_deserialize(x, d);
        FUZZ_CHECK(x->p_name == gensym("Fuzz") && x->p_folder == s_folder);
        project_iterate_specs(x, check_item, nullptr);
        t_dictionary *once = project_serialize(x);
        FUZZ_CHECK(once != nullptr);
        t_project *y = fresh();
        project_deserialize(y, once);
        t_dictionary *twice = project_serialize(y);
        FUZZ_CHECK(twice != nullptr);
        // The dates and the search path's own folder aside, a written project reads back as itself.
        dictionary_deleteentry(once, gensym("modificationdate"));
        dictionary_deleteentry(twice, gensym("modificationdate"));
        FUZZ_CHECK(text_of(once) == text_of(twice));
        object_free(once);
        object_free(twice);
        x->p_dirtystamp = 0; // nothing is written into the scratch folder
        y->p_dirtystamp = 0;
        object_free(x);
        object_free(y);
    });
    fuzz_drain_posts();
    return 0;
}
