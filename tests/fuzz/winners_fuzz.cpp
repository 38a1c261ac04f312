// The completion's winners file over any bytes: the bytes are read as the file is (the JSON reader), and the
// winners are taken from what it made. Whatever it says, every winner is a non-empty name found in some
// group's "winners" array, and ordering names with those winners keeps every name once.
#include "fuzz_jsondict.h"

#include "kernel/symbols/plixsyms.h"
#include "ui/patcherview/completion/CompletionOrder.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

/* Every name the file's "winners" arrays hold, walked independently of the reader under test. */
std::set<symbol *> listed(t_dictionary *file)
{
    std::set<symbol *> out;
    fuzz_each_key(file, [&](symbol *key) {
        object *group = nullptr;
        if (!dictionary_entryisdictionary(file, key) || dictionary_getdictionary(file, key, &group) != 0 || !group)
            return;
        long argc = 0;
        atom *argv = nullptr;
        if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(group), psym_winners, &argc, &argv) != 0)
            return;
        for (long i = 0; i < argc; i++)
            if (atom_gettype(argv + i) == A_SYM)
                out.insert(atom_getsym(argv + i));
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("winners");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *file) {
        const completion::NameSet winners = completion::winnersFrom(file);
        const std::set<symbol *> all = listed(file);
        std::vector<symbol *> names;
        for (symbol *s : winners) {
            FUZZ_CHECK(s && s->s_name[0]);
            FUZZ_CHECK(all.count(s) == 1);
            names.push_back(s);
        }
        names.push_back(gensym("fuzzname"));
        std::sort(names.begin(), names.end(), [](symbol *a, symbol *b) { return std::string(a->s_name) < b->s_name; });
        const std::vector<symbol *> given = names;
        const std::string word = names.front()->s_name[0] ? std::string(names.front()->s_name, 1) : std::string();
        FUZZ_CHECK(completion::orderNames(word, names, nullptr, &winners) == given.size());
        std::vector<symbol *> sorted = names;
        std::sort(sorted.begin(), sorted.end(), [](symbol *a, symbol *b) { return std::string(a->s_name) < b->s_name; });
        FUZZ_CHECK(sorted == given);
    });
    fuzz_drain_posts();
    return 0;
}
