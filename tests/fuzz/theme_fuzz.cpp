// Theme files of any bytes, read from a file as the application reads them. A load answers 0 exactly when
// the text is a dictionary; after one, every entry the file gave an id is in the table, and while the table
// is small the whole table saved as a theme loads again and saves to the same text.
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "graphics/themes/jcolor.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

short s_folder = 0;

/* The full name of a file in the temporary folder. */
std::string full_name(const char *name)
{
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    if (path_topotentialname(s_folder, name, full, 0) ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        std::abort();
    return native;
}

bool write_input(const uint8_t *data, size_t size)
{
    std::FILE *f = std::fopen(full_name("in.plixtheme").c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

std::string file_text(const char *name)
{
    std::string text;
    std::FILE *f = std::fopen(full_name(name).c_str(), "rb");
    if (!f)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    std::fclose(f);
    return text;
}

/* Every dictionary entry of "colors" with a symbol id is in the table. */
void check_ids(t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym("colors"), &ac, &av) || !av)
        return;
    for (long i = 0; i < ac; i++) {
        if (!atomisdictionary(av + i))
            continue;
        symbol *id = nullptr;
        if (dictionary_getsym((t_dictionary *)atom_getobj(av + i), gensym("id"), &id) == 0 && id)
            FUZZ_CHECK(jcolor_lookup(id) != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    jcolor_initclass();
    s_folder = path_tempfolder();
    if (!s_folder)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FUZZ_CHECK(write_input(data, size));
    t_dictionary *expect = nullptr;
    t_plixerr readerr = dictionary_read("in.plixtheme", s_folder, &expect);
    t_plixerr err = jcolor_loadtheme("in.plixtheme", s_folder, JCOLOR_THEME_STYLES);
    FUZZ_CHECK((err == 0) == (readerr == 0 && expect != nullptr));
    if (err == 0 && expect)
        check_ids(expect);
    if (expect)
        object_free(expect);

    long n = 0;
    symbol **ids = nullptr;
    jcolor_getnames(&n, &ids);
    sysmem_freeptr(ids);
    if (err == 0 && n > 0 && n < 200) {
        FUZZ_CHECK(jcolor_savetheme("a.plixtheme", s_folder, 0) == 0);
        std::string first = file_text("a.plixtheme");
        FUZZ_CHECK(jcolor_loadtheme("a.plixtheme", s_folder, 0) == 0);
        FUZZ_CHECK(jcolor_savetheme("b.plixtheme", s_folder, 0) == 0);
        FUZZ_CHECK(file_text("b.plixtheme") == first);
    }
    fuzz_drain_posts();
    return 0;
}
