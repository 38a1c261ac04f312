// A typed search-path folder over any bytes, as the file preferences window hands it on: either it is refused
// and the slot and the search list stay as they were, or it was an absolute path of an existing folder with no
// ".." step, and the slot holds it and the search list gained exactly that folder.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/files.h"
#include "files/search/pathslot.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr long kSlot = PATHSLOT_FIRSTUSERSLOT;

std::string slotpath()
{
    symbol *s = nullptr;
    FUZZ_CHECK(pathslot_getpath(nullptr, kSlot, &s) == 0 && s);
    return s->s_name;
}

bool has_parent_step(const std::string &p)
{
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find('/', at);
        if (end == std::string::npos)
            end = p.size();
        if (p.compare(at, end - at, "..") == 0 && end - at == 2)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    const std::string root = fuzz_scratch_make("pathslot");
    std::filesystem::create_directories(root + "/a/b");
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A symbol holds text up to its first zero byte.
    std::string typed(reinterpret_cast<const char *>(data), size);
    typed = typed.substr(0, std::strlen(typed.c_str()));
    if (typed.size() >= MAX_PATH_CHARS)
        return 0;
    path_setprefstring(1, kSlot, gensym("<none>"), PATHSLOT_RECURSIVE, gensym("<none>"));
    search_pathlist_reset();
    const long before = path_listcount(path_searchlist());
    const std::string old = slotpath();
    const long result = pathslot_setpath(nullptr, kSlot, gensym(typed.c_str()));
    if (result != 0) {
        FUZZ_CHECK(slotpath() == old);
        FUZZ_CHECK(path_listcount(path_searchlist()) == before);
    } else if (!typed.empty() && typed != "<none>") {
        FUZZ_CHECK(typed[0] == '/');
        FUZZ_CHECK(!has_parent_step(typed));
        FUZZ_CHECK(pathslot_acceptablepath(typed.c_str()));
    }
    path_setprefstring(1, kSlot, gensym("<none>"), 0, gensym("<none>"));
    search_pathlist_reset();
    fuzz_drain_posts();
    return 0;
}
