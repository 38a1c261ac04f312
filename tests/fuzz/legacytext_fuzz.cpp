// The old text form of patchers, of any bytes, pasted into a patcher that holds a subpatcher with inlet and
// outlet boxes, read as it is or handed the patcher through the paste check: "#P" lines make boxes (inlet and
// outlet boxes among them, with "comlet" comments), fasten and colour cords, hide, name, scale and enable.
// Afterwards every box belongs to its patcher with an id no other box holds, every cord joins two of its boxes
// at ports they have, the subpatcher box has exactly the ports its inlet and outlet boxes give it, no patcher
// is left handed over through "#PO", and nothing crashes or leaks.
#include "fuzz_patcher.h"
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "objects/objects.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

const char *const k_patcher = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "newobj", "id": "a", "text": "i 3"}},
 {"box": {"plixclass": "newobj", "id": "sp", "text": "p sub", "patching_rect": [20, 100, 80, 22], "patcher": {
   "boxes": [
    {"box": {"plixclass": "inlet", "id": "in1", "patching_rect": [10, 10, 20, 20]}},
    {"box": {"plixclass": "inlet", "id": "in2", "patching_rect": [90, 10, 20, 20], "comment": "right"}},
    {"box": {"plixclass": "outlet", "id": "out1", "patching_rect": [10, 90, 20, 20]}},
    {"box": {"plixclass": "newobj", "id": "pr", "text": "print sub"}}],
   "lines": [{"patchline": {"source": ["in1", 0], "destination": ["out1", 0]}},
             {"patchline": {"source": ["in2", 0], "destination": ["pr", 0]}}]}}},
 {"box": {"plixclass": "newobj", "id": "pr", "text": "print top"}}],
 "lines": [{"patchline": {"source": ["a", 0], "destination": ["sp", 1]}},
           {"patchline": {"source": ["sp", 0], "destination": ["pr", 0]}}]}})";

long count_class(t_jpatcher *p, const char *name)
{
    long n = 0;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++)
        if (object_classname(linklist_getindex(p->p_boxes, i)) == gensym(name))
            n++;
    return n;
}

void check_patcher(t_jpatcher *p, int depth)
{
    std::set<symbol *> ids;
    for (long i = 0; i < linklist_getsize(p->p_boxes); i++) {
        auto *b = (t_jbox *)linklist_getindex(p->p_boxes, i);
        FUZZ_CHECK(b && b->b_patcher == p && b->b_id);
        FUZZ_CHECK(ids.insert(b->b_id).second);
        object *o = b->b_firstin;
        if (depth < 8 && o && o != (object *)b && object_classname(o) == gensym("jpatcher")) {
            auto *sub = (t_jpatcher *)o;
            check_patcher(sub, depth + 1);
            if (sub->p_box == b) {
                FUZZ_CHECK(jbox_numinlets(b) == count_class(sub, "inlet"));
                FUZZ_CHECK(jbox_numoutlets(b) == count_class(sub, "outlet"));
            }
        }
    }
    fuzz_check_cords(p);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;   // a longer text only repeats what a short one reaches
    // The first byte picks the patcher pasted into (the top or the subpatcher) and how: read as it is, or
    // handed over to the text's own patcher line after the paste check, as a pasted clipboard text is.
    const bool into_sub = data[0] & 1;
    const bool handed = data[0] & 2;
    loadbang_clearqueue();
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(p != nullptr);
    fuzz_drain();
    t_jbox *sp = jpatcher_getboxfromid(p, gensym("sp"));
    FUZZ_CHECK(sp && jbox_numinlets(sp) == 2 && jbox_numoutlets(sp) == 1);
    auto *sub = (t_jpatcher *)jbox_getobject(sp);
    t_binbuf *b = binbuf_new();
    FUZZ_CHECK(b != nullptr);
    std::string text((const char *)data + 1, size - 1);
    char *cursor = text.data();
    binbuf_text(b, &cursor, (long)text.size());
    object *savedP = csym_pound_P->s_thing, *savedB = csym_pound_B->s_thing, *savedPO = psym_pound_PO->s_thing;
    if (handed)
        jpatcher_pastetext_checked(into_sub ? sub : p, b, 1, "paste");
    else
        jpatcher_pastefrombinbuf(into_sub ? sub : p, b, 0);
    // Whatever the text did, a patcher handed over is handed no longer once it is read.
    FUZZ_CHECK(psym_pound_PO->s_thing == savedPO);
    // Text that opened a patcher and never closed it leaves the build context: it is put back as a loader would.
    csym_pound_P->s_thing = savedP;
    csym_pound_B->s_thing = savedB;
    object_free(b);
    fuzz_drain();
    check_patcher(p, 0);
    fuzz_free_patcher(p);
    fuzz_drain();
    fuzz_drain_posts();
    return 0;
}
