// Mapping files (".plixmap") of any bytes: read and checked; a file that reads has only records that read, each
// written again as a dictionary and read back to the same record, and the whole form written as a file again
// reads back. A refused file hands nothing out.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Set once in LLVMFuzzerInitialize and only read after that; in.plixmap is read from this folder
// and out.plixmap is written to it.
short g_folder = 0;

// The order of the arguments matters: a is the record first read, b the one read back from its
// written form.
bool same(const t_parameter_mapinfo *a, const t_parameter_mapinfo *b)
{
    // Names match by symbol address, not by spelling. An exponent within PARAMETER_MAP_EPS of 1
    // may come back as exactly 1.0, but a b that is merely near 1 has to equal a; a NaN exponent
    // matches nothing.
    return a->srctype == b->srctype && a->srcname == b->srcname && a->dstname == b->dstname && a->min == b->min &&
           a->zod == b->zod && a->steps == b->steps && a->flags == b->flags && a->active == b->active &&
           a->relative == b->relative && a->trigger == b->trigger && a->pickup == b->pickup &&
           (a->exponent == b->exponent || (std::fabs(a->exponent - 1.0) <= PARAMETER_MAP_EPS && b->exponent == 1.0));
}

// Walks two levels, source kind and then parameter, with a record dictionary under each parameter.
// It relies on the caller having run parameter_map_form_check first, so an entry that is not a
// dictionary counts as a failure here.
void each_record(t_dictionary *form)
{
    long nk = 0;
    symbol **kinds = nullptr;
    if (dictionary_getkeys_ordered(form, &nk, &kinds) != 0)
        return;
    for (long i = 0; i < nk; ++i) {
        object *kd = nullptr;
        FUZZ_CHECK(dictionary_getdictionary(form, kinds[i], &kd) == 0 && kd);
        long np = 0;
        symbol **params = nullptr;
        if (dictionary_getkeys_ordered((t_dictionary *)kd, &np, &params) != 0)
            continue;
        for (long j = 0; j < np; ++j) {
            object *rd = nullptr;
            FUZZ_CHECK(dictionary_getdictionary((t_dictionary *)kd, params[j], &rd) == 0 && rd);
            char why[256];
            t_parameter_mapinfo *m =
                parameter_mapinfo_fromdictionary(nullptr, kinds[i], params[j], (t_dictionary *)rd, why, sizeof why);
            FUZZ_CHECK(m);
            FUZZ_CHECK(strlen(m->srcname->s_name) <= PARAMETER_MAP_SRCNAME_MAX);
            t_dictionary *again = parameter_mapinfo_todictionary(m, 1);
            FUZZ_CHECK(again);
            // No kind or parameter key is passed this time, so the record has to be rebuilt from
            // what the written dictionary holds.
            t_parameter_mapinfo *back = parameter_mapinfo_fromdictionary(nullptr, nullptr, nullptr, again, why, sizeof why);
            FUZZ_CHECK(back && same(m, back));
            // Records are plain memory and go to sysmem_freeptr; the dictionary is an object and
            // needs object_free.
            sysmem_freeptr(back);
            sysmem_freeptr(m);
            object_free(again);
        }
        dictionary_freekeys((t_dictionary *)kd, np, params);
    }
    dictionary_freekeys(form, nk, kinds);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("mapfile");
    g_folder = fuzz_scratch_folder("maps");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The length is passed along because the input has no terminator and may hold zero bytes.
    fuzz_scratch_put("maps/in.plixmap", std::string(reinterpret_cast<const char *>(data), size));
    t_dictionary *file = nullptr;
    const long r = parameter_map_file_read("in.plixmap", g_folder, &file);
    FUZZ_CHECK((r == 0) == (file != nullptr));
    if (file) {
        object *form = nullptr;
        // A file that reads but has no "parameter_map" dictionary passes with nothing further
        // checked.
        if (dictionary_getdictionary(file, gensym("parameter_map"), &form) == 0 && form) {
            char why[256];
            FUZZ_CHECK(parameter_map_form_check((t_dictionary *)form, why, sizeof why) == 0);
            each_record((t_dictionary *)form);
            FUZZ_CHECK(parameter_map_file_write((t_dictionary *)form, "out.plixmap", g_folder) == 0);
            t_dictionary *back = nullptr;
            // Only readability is checked here; the contents are not compared with form.
            FUZZ_CHECK(parameter_map_file_read("out.plixmap", g_folder, &back) == 0 && back);
            object_free(back);
        }
        // form was looked up inside file and is never freed by itself, so file goes last.
        object_free(file);
    }
    fuzz_drain_posts();
    return 0;
}
