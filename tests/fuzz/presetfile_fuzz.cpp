// Preset files of any bytes, read into a preset box in a patcher of objects whose state the presets hold (a
// "pack" box and a message box): every slot the file stores is recalled, the box's saved form is written into a
// file and read into a second box, which then holds the same slots; the slot data of both walks cleanly (every
// entry's count inside the data) and nothing crashes or leaks.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"
#include "params/presets/jpreset.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

short g_folder = 0;

const char *const k_patcher = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "preset", "id": "obj-1", "patching_rect": [0, 0, 100, 40]}},
 {"box": {"plixclass": "preset", "id": "obj-2", "patching_rect": [0, 50, 100, 40]}},
 {"box": {"plixclass": "newobj", "id": "obj-3", "text": "pack 0 0"}},
 {"box": {"plixclass": "message", "id": "obj-4", "text": "1 2"}}]}})";

void check_slots(t_jpreset *x)
{
    for (long slot = 1; slot <= jpreset_slotcount(x); ++slot) {
        t_preobj *p = jpreset_slot(x, slot);
        FUZZ_CHECK(p && p->data);
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms(p->data, &n, &av);
        for (long i = 0; i < n; ++i)
            FUZZ_CHECK(av[i].a_type != A_OBJ);
    }
}

std::string slots_text(t_jpreset *x)
{
    std::string s;
    for (long slot = 1; slot <= jpreset_slotcount(x); ++slot) {
        t_preobj *p = jpreset_slot(x, slot);
        if (!p->stored)
            continue;
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms(p->data, &n, &av);
        s += std::to_string(slot) + ":" + (n > 0 ? atoms_text(n, av, 0) : "") + ";";
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("presetfile");
    g_folder = fuzz_scratch_folder("presets");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("presets/in.plixpresets", data, size);
    const std::string text = k_patcher;
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("presets.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    FUZZ_CHECK(p);
    t_jpreset *a = nullptr, *b = nullptr;
    for (object *box = jpatcher_get_firstobject(p); box; box = (object *)jbox_get_nextobject((t_jbox *)box))
        if (object_classname(box) == gensym("preset"))
            (a ? b : a) = (t_jpreset *)box;
    FUZZ_CHECK(a && b);
    jpreset_readfile(a, "in.plixpresets", g_folder);
    check_slots(a);
    const long slots = jpreset_slotcount(a);
    for (long slot = 1; slot <= slots && slot <= 64; ++slot)
        jpreset_recall(a, slot);
    if (jpreset_writefile(a, 0, "out.plixpresets", g_folder) == 0) {
        jpreset_readfile(b, "out.plixpresets", g_folder);
        check_slots(b);
        FUZZ_CHECK(slots_text(a) == slots_text(b));
    }
    object_free(p);
    for (int i = 0; i < 8; ++i)
        sched_dequeue();
    fuzz_drain_posts();
    return 0;
}
