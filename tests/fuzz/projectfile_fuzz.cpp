// Project files over any bytes: the bytes are read as a project file is (the JSON reader, whose own target
// is json_fuzz) and applied to a project in the target's scratch folder. Whatever they say, every item the
// project then holds has a name within the item record and sits in the category that takes its kind, the
// project keeps its own name and folder, and what "serialize" writes reads back into the same text. Search
// path entries are read but never walked recursively (an input may name "/"). Every folder an input names
// is taken inside the scratch folder: the read-back check holds only while the folders the two reads find stay
// as they were, and outside folders ("/tmp" among them) change under other processes between the reads.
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

/* A stored folder taken inside the scratch folder, in the same form: an absolute name ("/x", "~/x" or
   "volume:/x") is put under the scratch folder's own name, a relative one loses its ".." steps. */
std::string confined(const std::string &path)
{
    const std::string &root = fuzz_scratch_root();
    if (path.empty())
        return path;
    const size_t colon = path.find(':'), slash = path.find('/');
    if (path[0] == '/')
        return root + path;
    if (path[0] == '~')
        return root + "/" + path.substr(1);
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
        return root + "/" + path.substr(colon + 1);
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(start, end - start);
        out += step == ".." ? std::string(".") : step;
        if (end < path.size())
            out += '/';
        start = end + 1;
    }
    return out;
}

void confine_entry(t_dictionary *entry)
{
    for (const char *key : {"path", "bootpath", "projectrelativepath"}) {
        const char *text = nullptr;
        if (dictionary_getstring(entry, gensym(key), &text) == 0 && text)
            dictionary_appendsym(entry, gensym(key), gensym(confined(text).c_str()));
    }
}

/* Calls f on each dictionary held by the dictionary under key. */
template <typename F> void each_dictionary(t_dictionary *d, const char *key, F f)
{
    object *held = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &held) != 0 || !held)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys((t_dictionary *)held, &n, &keys) != 0)
        return;
    for (long i = 0; i < n; i++) {
        object *entry = nullptr;
        if (dictionary_getdictionary((t_dictionary *)held, keys[i], &entry) == 0 && entry)
            f((t_dictionary *)entry);
    }
    dictionary_freekeys((t_dictionary *)held, n, keys);
}

/* Search-path entries may name any folder ("/", or "../.." above the scratch folder): read them inside the
   scratch folder and never recursively, so that one input cannot walk the machine's whole file tree. Items'
   own folders are taken inside the scratch folder too. */
void confine(t_dictionary *d)
{
    each_dictionary(d, "searchpath", [](t_dictionary *entry) {
        confine_entry(entry);
        if (dictionary_hasentry(entry, gensym("recursive")))
            dictionary_appendlong(entry, gensym("recursive"), 0);
    });
    object *contents = nullptr;
    if (dictionary_getdictionary(d, gensym("contents"), &contents) != 0 || !contents)
        return;
    long n = 0;
    symbol **categories = nullptr;
    if (dictionary_getkeys((t_dictionary *)contents, &n, &categories) != 0)
        return;
    for (long i = 0; i < n; i++)
        each_dictionary((t_dictionary *)contents, categories[i]->s_name, [](t_dictionary *item) {
            object *single = nullptr;
            if (dictionary_getdictionary(item, gensym("singleton"), &single) == 0 && single)
                confine_entry((t_dictionary *)single);
        });
    dictionary_freekeys((t_dictionary *)contents, n, categories);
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
        confine(d);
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
