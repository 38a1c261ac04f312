// Watchpoint List column widths of any bytes: read as the window reads "tapwindow.plixpref" the first time it
// opens and restored into its table. Whatever the bytes, every column's width stays within its bounds, the
// columns that cannot be hidden show, and the columns are the seven the table was made with.
#include "fuzz_support.h"

#include "console/debugger/tapwindow.h"
#include "console/debugger/wiretap.h"
#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/dataview/jdataview.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

object *s_tapwidths_patcher = nullptr;
object *s_tapwidths_viewer = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    wiretap_initclass();
    s_tapwidths_patcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    FUZZ_CHECK(s_tapwidths_patcher);
    s_tapwidths_viewer = newobject_sprintf(s_tapwidths_patcher, "@plixclass tapviewer @patching_rect 0. 0. 380. 400.");
    FUZZ_CHECK(s_tapwidths_viewer && tapviewer_getdataview(s_tapwidths_viewer));
    fuzz_drain_posts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text((const char *)data, size);
    t_jdataview *dv = tapviewer_getdataview(s_tapwidths_viewer);
    if (t_dictionary *d = dictionary_fromjson(text.c_str())) {
        tapviewer_restorewidths(s_tapwidths_viewer, d);
        object_free(d);
    }
    FUZZ_CHECK(jdataview_getnumcolumns(dv) == 7);
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(dv); i++) {
        t_jcolumn *c = jdataview_getnthcolumn(dv, i);
        FUZZ_CHECK(c);
        FUZZ_CHECK(jcolumn_getwidth(c) >= jcolumn_getminwidth(c) && jcolumn_getwidth(c) <= jcolumn_getmaxwidth(c));
        FUZZ_CHECK(jcolumn_gethideable(c) || jcolumn_getvisible(c));
    }
    fuzz_drain_posts();
    return 0;
}
