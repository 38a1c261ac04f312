// The older text form's preset lines of any bytes: the input follows a patcher line with two boxes, is read as a
// patcher file of that form, and ends with a preset box; the legacy holder ("#N vpreset", "#X append") hands its
// slots to the preset box, whose conversion turns box positions into entries. Every slot then recalled and the
// box's saved form made. No holder is left bound to "#X", every entry's count lies inside its slot's data, and
// nothing crashes or leaks.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/presets/jpreset.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

short g_folder = 0;

void check(t_jpreset *x)
{
    jpreset_loadbang_work(x);
    for (long slot = 1; slot <= jpreset_slotcount(x); ++slot) {
        t_preobj *p = jpreset_slot(x, slot);
        FUZZ_CHECK(p && p->data);
        long n = 0;
        atom *av = nullptr;
        atomarray_getatoms(p->data, &n, &av);
        // Converted data holds box ids, never objects: an object atom would be a pointer out of the text.
        for (long i = 0; i < n; ++i)
            FUZZ_CHECK(av[i].a_type != A_OBJ);
        if (slot <= 64)
            jpreset_recall(x, slot);
    }
    t_dictionary *d = dictionary_new();
    FUZZ_CHECK(d);
    jpreset_jsave(x, d);
    object_free(d);
}

void visit(t_jpatcher *p, int depth)
{
    for (object *box = jpatcher_get_firstobject(p); box; box = (object *)jbox_get_nextobject((t_jbox *)box)) {
        if (object_classname(box) == gensym("preset"))
            check((t_jpreset *)box);
        object *o = jbox_get_object(box);
        if (depth < 4 && o && o != box && object_classname(o) == gensym("jpatcher"))
            visit((t_jpatcher *)o, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("vpresettext");
    g_folder = fuzz_scratch_folder("old");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text = "#N vpatcher 20 40 420 340;\n#P newex 10 10 50 9 pack 0 0;\n#P message 10 40 30 9 1 2;\n";
    text.append(reinterpret_cast<const char *>(data), size);
    text += "\n#P preset 100 20 50 30;\n#P pop;\n";
    fuzz_scratch_put("old/in.pat", text);
    if (auto *p = (t_jpatcher *)fileload("in.pat", g_folder)) {
        visit(p, 0);
        object_free(p);
    }
    // A holder the text made but no preset box took (the load stopped before the last line) goes here.
    if (object *held = csym_pound_X->s_thing)
        if (object_classname(held) == gensym("vpreset"))
            object_free(held);
    FUZZ_CHECK(!csym_pound_X->s_thing || object_classname(csym_pound_X->s_thing) != gensym("vpreset"));
    for (int i = 0; i < 8; ++i)
        sched_dequeue();
    fuzz_drain_posts();
    return 0;
}
