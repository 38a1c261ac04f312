// Palette files of any bytes (JSON, as the colour picker's import reads them), taken as a palette of its own
// form and as a patcher of colour boxes: a palette made holds a label and at most thirty slots, each a
// dictionary whose colour information, when kept, is eleven atoms; a palette from a patcher holds whole
// colours, four numbers within 0..1 each, and says how many.
#include "fuzz_jsondict.h"

#include "kernel/containers/dictionary.h"
#include "ui/windows/colours/colorpalettes.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void palettefuzz_check_own(t_dictionary *p)
{
    symbol *label = nullptr;
    FUZZ_CHECK(dictionary_getsym(p, gensym("label"), &label) == 0 && label);
    long n = 0;
    atom *slots = nullptr;
    FUZZ_CHECK(dictionary_getatoms(p, gensym("usercolors"), &n, &slots) == 0);
    FUZZ_CHECK(n >= 0 && n <= COLORPOPUP_SLOTS);
    for (long i = 0; i < n; i++) {
        FUZZ_CHECK(atom_gettype(slots + i) == A_OBJ);
        auto *slot = static_cast<t_dictionary *>(atom_getobj(slots + i));
        FUZZ_CHECK(slot && object_classname(slot) == csym_dictionary);
        if (dictionary_hasentry(slot, gensym("colorinfo"))) {
            long ac = 0;
            atom *av = nullptr;
            FUZZ_CHECK(dictionary_getatoms(slot, gensym("colorinfo"), &ac, &av) == 0 && ac == 11);
        }
    }
}

void palettefuzz_check_frompatcher(t_dictionary *p)
{
    long n = 0;
    atom *colours = nullptr;
    FUZZ_CHECK(dictionary_getatoms(p, gensym("colors"), &n, &colours) == 0);
    FUZZ_CHECK(n % 4 == 0);
    for (long i = 0; i < n; i++) {
        const double v = atom_getfloat(colours + i);
        FUZZ_CHECK(std::isfinite(v) && v >= 0 && v <= 1);
    }
    t_atom_long count = -1;
    FUZZ_CHECK(dictionary_getlong(p, gensym("count"), &count) == 0 && count == n / 4);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_jsondict_startup("palettefile");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_with_json_dictionary(data, size, [](t_dictionary *d) {
        if (t_dictionary *own = colorpopup_palettefromdata(d, gensym("fuzz"))) {
            palettefuzz_check_own(own);
            object_free(own);
        }
        if (t_dictionary *boxes = colorpopup_palettefrompatcher(d, gensym("fuzz.plixpat"))) {
            palettefuzz_check_frompatcher(boxes);
            object_free(boxes);
        }
    });
    fuzz_drain_posts();
    return 0;
}
