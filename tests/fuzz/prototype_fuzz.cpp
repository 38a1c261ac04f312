// Prototype files of any bytes: written into a class folder of a prototype folder (as a ".plixproto" JSON
// file or as older message text; the first byte chooses), gathered, read back by name and applied to a box of
// a patcher as the box's context menu does it, then undone. Afterwards every box belongs to its patcher with
// an id no other box holds, every cord joins two of its boxes at ports they have, undoing gives back the
// boxes and cords there were, a named receiver outside the patcher heard nothing, and nothing crashes or leaks.
#include "fuzz_patcher.h"
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/prototypes/prototypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

const char *const k_patcher = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "newobj", "id": "a", "text": "i 3", "patching_rect": [10, 10, 40, 22]}},
 {"box": {"plixclass": "message", "id": "m", "text": "bang", "patching_rect": [100, 10, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "pr", "text": "print top", "patching_rect": [10, 120, 60, 22]}}],
 "lines": [{"patchline": {"source": ["m", 0], "destination": ["pr", 0]}},
           {"patchline": {"source": ["a", 0], "destination": ["pr", 0]}}]}})";

short s_folder = 0;

void check_patcher(t_jpatcher *p)
{
    std::set<symbol *> ids;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        FUZZ_CHECK(b && b->b_patcher == p && b->b_id);
        FUZZ_CHECK(ids.insert(b->b_id).second);
    }
    fuzz_check_cords(p);
}

/* The class a prototype of box b is looked up under, as applying one finds it. */
std::string class_of(t_jbox *b)
{
    symbol *cls = object_classname(jbox_getobject(b));
    if (!cls || !cls->s_name[0])
        cls = object_classname(b);
    return cls ? cls->s_name : "";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("prototype");
    s_folder = fuzz_scratch_folder("protos");
    fuzz_outside_make();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0; // a longer file only repeats what a short one reaches
    const bool json = (data[0] & 1) == 0;
    const unsigned which = (data[0] >> 1) % 3; // the box the prototype is for
    const std::string bytes((const char *)data + 1, size - 1);
    loadbang_clearqueue();
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(p != nullptr);
    fuzz_drain();
    auto *c = (t_jpatchercontroller *)p->p_controller;
    FUZZ_CHECK(c != nullptr);
    const long boxes = (long)linklist_getsize(p->p_boxes), lines = (long)linklist_getsize(p->p_lines);
    auto *b = (t_jbox *)linklist_getindex(p->p_boxes, (long)which);
    FUZZ_CHECK(b != nullptr);
    const std::string cls = class_of(b);
    FUZZ_CHECK(!cls.empty() && cls.find('/') == std::string::npos);

    fuzz_scratch_empty("protos");
    fuzz_scratch_put("protos/" + cls + (json ? "/fuzzed.plixproto" : "/fuzzed.txt"), bytes);
    prototype_gatherfolders(&s_folder, 1);
    FUZZ_CHECK(prototype_getnamed(gensym(cls.c_str()), gensym("fuzzed")) != nullptr);
    // Both readers answer for any bytes: a dictionary only from the JSON file, a buffer from either.
    t_dictionary *d = nullptr;
    if (prototype_getdictionary(gensym(cls.c_str()), gensym("fuzzed"), &d) == 0) {
        FUZZ_CHECK(json && d != nullptr);
        object_free(d);
    } else {
        FUZZ_CHECK(d == nullptr);
    }
    t_binbuf *text = nullptr;
    if (prototype_getbinbuf(gensym(cls.c_str()), gensym("fuzzed"), &text) == 0) {
        FUZZ_CHECK(text != nullptr);
        object_free(text);
    } else {
        FUZZ_CHECK(text == nullptr);
    }

    object *savedP = csym_pound_P->s_thing, *savedB = csym_pound_B->s_thing;
    jpatchercontroller_applyboxprototype(c, b, gensym("fuzzed"), 0);
    // Text that opened a patcher and never closed it leaves the build context: it is put back as a loader would.
    csym_pound_P->s_thing = savedP;
    csym_pound_B->s_thing = savedB;
    fuzz_drain();
    check_patcher(p);
    FUZZ_CHECK(fuzz_outside_heard() == 0);
    while (linklist_getsize(c->c_undomanager->m_undostack) > 0 && jpatchercontroller_undo(c) == 0) {
    }
    fuzz_drain();
    check_patcher(p);
    FUZZ_CHECK(linklist_getsize(p->p_boxes) == boxes && linklist_getsize(p->p_lines) == lines);
    fuzz_free_patcher(p);
    prototype_forget();
    fuzz_drain();
    fuzz_drain_posts();
    return 0;
}
