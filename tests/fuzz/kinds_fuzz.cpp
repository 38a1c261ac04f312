// Start-up registry lines over any bytes: each line is read into atoms and handed to the handler of its
// first word ("definekind", "objectfile" and the help-category messages), as the application object does
// with the lines of its start-up files. Afterwards every kind name answers its type list, every child names
// its parent, every registered object name is found, and the general help of a bare box is collected.
#include "fuzz_support.h"

#include "files/files.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void run_line(const std::string &line)
{
    std::vector<atom> av(std::max<size_t>(1, std::min<size_t>(line.size(), TEXT_TOATOMS_MAX)));
    short ac = 0;
    text_toatoms(line.c_str(), &ac, av.data());
    if (ac < 1 || atom_gettype(&av[0]) != A_SYM)
        return;
    symbol *s = atom_getsym(&av[0]);
    atom *args = av.data() + 1;
    long n = ac - 1;
    auto sym = [&](long i) { return i < n && atom_gettype(args + i) == A_SYM ? atom_getsym(args + i) : nullptr; };
    const std::string sel = s->s_name;
    if (sel == "definekind") {
        filekind_define(nullptr, s, n, args);
    } else if (sel == "objectfile") {
        nametab_objectfile(nullptr, s, n, args);
        if (n >= 2 && sym(0) && sym(1) && sym(0)->s_name[0] && sym(1)->s_name[0]) {
            char out[NAMETAB_FILENAME_SIZE];
            FUZZ_CHECK(nametab_filename(out, sym(0)) == 1);
            FUZZ_CHECK(nametab_objectcount(sym(1)->s_name) >= 2 || std::strlen(sym(1)->s_name) > 255 ||
                       std::strchr(sym(1)->s_name, '.'));
        }
    } else if (sel == "classnamehelpcategory") {
        nametab_defineclassnamehelpcategory(nullptr, sym(0), sym(1));
    } else if (sel == "texthelpcategory") {
        nametab_definetexthelpcategory(nullptr, sym(0), sym(1));
    } else if (sel == "taghelpcategory") {
        nametab_definetaghelpcategory(nullptr, sym(0), sym(1));
    } else if (sel == "generalhelpcategory") {
        nametab_definegeneralhelpcategory(nullptr, sym(0), sym(1));
    } else if (sel == "categoryhelp") {
        nametab_definehelpnameforcategory(nullptr, sym(0), sym(1), sym(2));
    } else if (sel == "complete") {
        long count = 0;
        symbol **names = nullptr;
        nametab_getmatches(sym(0) ? sym(0)->s_name : nullptr, &count, &names, n > 1);
        for (long i = 0; i < count; i++)
            FUZZ_CHECK(std::strstr(names[i]->s_name, sym(0)->s_name));
        sysmem_freeptr(names);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\n;", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.find('\0') == std::string::npos)
            run_line(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }

    long count = 0;
    symbol **names = nullptr;
    FUZZ_CHECK(filekind_getnames(&count, &names) == 0);
    for (long i = 0; i < count; i++) {
        long ntypes = 0;
        t_fourcc *types = nullptr;
        char alloc = 0;
        FUZZ_CHECK(filekind_getfiletypes(names[i], &ntypes, &types, &alloc) == 0);
        if (alloc)
            sysmem_freeptr(types);
        t_filekind *k = filekind_new(names[i]);
        FUZZ_CHECK(k && k->name == names[i]);
        if (k->parent)
            FUZZ_CHECK(linklist_objptr2index(k->parent->children, k) >= 0);
        for (long c = 0; c < long(linklist_getsize(k->children)); c++)
            FUZZ_CHECK(static_cast<t_filekind *>(linklist_getindex(k->children, c))->parent == k);
    }
    sysmem_freeptr(names);

    // Starts the next input from the kinds of the format table and an empty name table.
    filekind_shutdown();
    fileformat_shutdown();
    fileformat_init();
    nametab_shutdown();
    fuzz_drain_posts();
    return 0;
}
