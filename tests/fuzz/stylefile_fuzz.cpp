// Style files of any bytes: JSON text read into a dictionary, made into a style and written back in the
// style dictionary form. What one write gives must read back into a style that writes the same text again,
// and every attribute of the style must answer a look-up without an object to ask for. The same bytes as a
// file of a style library folder: read into the library (or skipped), listed in the style menu with titles
// that hold the whole names, and chosen from it.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/containers/hashtab.h"
#include "patcher/patcher_editing.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylelibrary.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

short s_stylefuzz_folder = 0;

/* The bytes as the one file of a library folder, read as start-up reads it, then listed and chosen. */
void as_library_file(const std::string &bytes)
{
    fuzz_scratch_put("library/fuzz.plixstyle", bytes);
    style_loadstylesfromfolder(s_stylefuzz_folder, 0, 0);
    long row = 0, section = 0;
    std::vector<StyleMenuRow> rows = style_menurows(nullptr, gensym(""), 0, &row, &section);
    for (const StyleMenuRow &r : rows) {
        if (r.kind != StyleMenuRow::Item || r.number < STYLE_MENU_LIBRARY)
            continue;
        symbol *name = nullptr;
        style_handlemenu(nullptr, r.number, &name);
        FUZZ_CHECK(name != nullptr);
        const char *title = nullptr;
        style_menutitle(nullptr, name, &title);
        FUZZ_CHECK(title && std::string(title).compare(0, std::string(name->s_name).size(), name->s_name) == 0);
    }
    std::unique_lock<std::shared_mutex> lock(style_lock());
    if (t_hashtab *t = style_fixedtable(STYLE_TABLE_LIBRARY))
        hashtab_clear(t);
}

/* The style of d written in the dictionary form, as JSON text; "" when nothing could be written. */
std::string written(t_style *s, t_dictionary **out)
{
    *out = dictionary_new();
    if (!*out)
        return "";
    style_appendtodictionary(s, *out);
    t_handle h = nullptr;
    std::string text;
    if (dictionary_serializeblob(*out, &h) == 0 && h)
        text = *h;
    sysmem_freehandle(h);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("stylefile");
    s_stylefuzz_folder = fuzz_scratch_folder("library");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    as_library_file(text);
    t_dictionary *in = dictionary_fromjson(text.c_str());
    if (!in) {
        fuzz_drain_posts();
        return 0;
    }
    t_style *first = style_fromdictionary(in);
    FUZZ_CHECK(first != nullptr);
    t_dictionary *once = nullptr, *twice = nullptr;
    std::string a = written(first, &once);
    t_style *second = once ? style_fromdictionary(once) : nullptr;
    FUZZ_CHECK(second != nullptr);
    std::string b = written(second, &twice);
    FUZZ_CHECK(!a.empty() && a == b);
    FUZZ_CHECK(second->s_name == first->s_name && second->s_multi == first->s_multi);
    for (const char *attr : {"fontname", "fontsize", "bgcolor", "bgfillcolor", "textcolor_inverse"}) {
        for (long room : {0L, 4L}) {
            atom buf[4];
            long ac = room;
            atom *av = room ? buf : nullptr;
            if (style_getvalueof(second, gensym(attr), gensym(attr), gensym("newobj"), &ac, &av, nullptr) == 0)
                FUZZ_CHECK(ac > 0 && (!room || ac <= room));
            if (!room && av)
                sysmem_freeptr(av);
        }
    }
    object_free(second);
    object_free(first);
    object_free(twice);
    object_free(once);
    object_free(in);
    fuzz_drain_posts();
    return 0;
}
