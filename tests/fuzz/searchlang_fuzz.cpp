// Search texts of any bytes through the search language: tokenised (refused whole when a keyword, a value or
// the nesting is too long), optimised and parsed. Every token's parent is the group whose list holds it, no
// term is empty, and what the parser writes has exactly one bound value per placeholder and prepares in SQLite
// (short of the database's own limits on expression depth and placeholders), so no byte of a value ever
// becomes SQL.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "browser/db/db.h"
#include "browser/search/search_language.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

t_database *s_searchfuzz_db = nullptr;

// Checks the tree's links and answers its depth.
long check_tree(t_linklist *list, t_searchterm_token *parent)
{
    long deepest = 0;
    for (long i = 0; i < (long)linklist_getsize(list); i++) {
        auto *t = static_cast<t_searchterm_token *>(linklist_getindex(list, i));
        FUZZ_CHECK(t != nullptr);
        FUZZ_CHECK(t->parent == parent);
        if (t->type == SEARCHTERM_TERM) {
            FUZZ_CHECK(t->value && *t->value);
            FUZZ_CHECK(std::strlen(t->value) <= SEARCHTERM_VALUE_MAX);
        } else {
            FUZZ_CHECK(t->members != nullptr);
            deepest = std::max(deepest, 1 + check_tree(t->members, t));
        }
        if (t->kind)
            FUZZ_CHECK(*t->kind && std::strlen(t->kind) <= SEARCHTERM_KEYWORD_MAX);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The file database is made in the data folder: the scratch folder's, never the user's.
    setenv("XDG_DATA_HOME", fuzz_scratch_make("searchlang").c_str(), 1);
    fuzz_startup();
    db_init();
    FUZZ_CHECK(db_open(gensym("searchfuzz"), nullptr, &s_searchfuzz_db) == 0);
    FUZZ_CHECK(db_query(s_searchfuzz_db, nullptr,
                        "CREATE TABLE _things (_filename, _name, _kind, _type, _typedesc, _added, _created, "
                        "_modified, _tags, _desc, _filtertext, _path, _status, _package, _icon, _meta, _refs, "
                        "_aliasof); CREATE TABLE _environment (_key, _value)") == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    t_linklist *tokens = unibrowser_search_searchstring_to_tokenlist(text.c_str());
    if (!tokens) {
        fuzz_drain_posts();
        return 0;
    }
    FUZZ_CHECK(check_tree(tokens, nullptr) <= SEARCHTERM_DEPTH_MAX);
    t_string *optimized = string_new("");
    t_dictionary *elements = dictionary_new();
    unibrowser_search_optimize(tokens, optimized, elements, nullptr);
    check_tree(tokens, nullptr);
    t_unibrowser_queryinfo qi(tokens, false);
    qi.head.text = "SELECT _filename FROM _things WHERE ";
    if (unibrowser_search_parse(&qi, nullptr) == 0) {
        t_sqlpiece q = qi.querystring();
        FUZZ_CHECK((size_t)std::count(q.text.begin(), q.text.end(), '?') == q.values.size());
        std::vector<const char *> v;
        for (const std::string &s : q.values)
            v.push_back(s.c_str());
        char *e = db_query_expanded(s_searchfuzz_db, q.text.c_str(), (long)v.size(), v.data());
        // Only a query too big for the database's limits may fail to prepare.
        FUZZ_CHECK(e != nullptr || q.values.size() > 150);
        if (e)
            sysmem_freeptr(e);
    }
    object_free(optimized);
    object_free(elements);
    object_free(tokens);
    fuzz_drain_posts();
    return 0;
}
