// A chooser's "items" value over any bytes, as a saved patcher hands it over: the bytes are parsed into atoms
// and split into items at the commas; the list the items make, its attribute form read back and split again,
// sorting, deleting, looking up and the name rules of the item sources. Whatever the bytes, no more items come
// out than runs between commas, the attribute form puts one comma between consecutive items, a sort keeps the
// same items, and a search text is never longer than its bound nor carries a double quote.
#include "fuzz_support.h"

#include "browser/chooser/chooseritems.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    long ac = 0;
    atom *av = nullptr;
    if (atom_setparse(&ac, &av, text.c_str()) != PLIX_ERR_NONE) {
        sysmem_freeptr(av);
        return 0;
    }
    long commas = 0;
    for (long i = 0; i < ac; i++)
        commas += av[i].a_type == A_COMMA ? 1 : 0;
    std::vector<std::string> items = chooseritems_fromatoms(ac, av);
    sysmem_freeptr(av);
    FUZZ_CHECK((long)items.size() <= commas + 1);

    ChooserItems list;
    list.assign(items);
    FUZZ_CHECK(list.count() == (long)items.size());
    long back = 0;
    atom *form = nullptr;
    chooseritems_getatoms(list, &back, &form);
    FUZZ_CHECK(back >= 1 && form);
    long formcommas = 0;
    for (long i = 0; i < back; i++)
        formcommas += form[i].a_type == A_COMMA ? 1 : 0;
    FUZZ_CHECK(formcommas == (items.empty() ? 0 : (long)items.size() - 1));
    const std::vector<std::string> again = chooseritems_fromatoms(back, form);
    sysmem_freeptr(form);
    FUZZ_CHECK((long)again.size() <= formcommas + 1);

    std::vector<std::string> before = list.snapshot();
    list.sort((long)(size % 3) - 1);
    std::vector<std::string> after = list.snapshot();
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    FUZZ_CHECK(before == after);
    if (!items.empty()) {
        FUZZ_CHECK(list.find(list.snapshot().front()) == 0);
        FUZZ_CHECK(list.remove({0, 0, -1, (long)items.size(), 0x7fffffffL}) == 1);
    }

    ChooserSourceSettings s;
    s.collection = size % 2 ? text : std::string();
    s.filekind = text;
    s.factorycontent = size % 5 == 0;
    std::string query;
    if (chooseritems_querytext(s, nullptr, query)) {
        FUZZ_CHECK(query.size() <= 2047);
        FUZZ_CHECK(text.find('"') == std::string::npos);
    }
    const t_fourcc code = chooseritems_typecode(text.c_str());
    FUZZ_CHECK(chooseritems_typename(code).size() == 4);
    (void)chooseritems_filefilter(text, text.c_str());
    return 0;
}
