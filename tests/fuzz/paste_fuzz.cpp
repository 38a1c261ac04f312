// Any bytes on the clipboard pasted into a patcher with boxes, cords and a group, through the editing
// controller as the Edit menu does it: as they are, or wrapped into a fragment's box list, or after a "#P"
// (the first byte chooses), by Paste, Paste at a point or Paste Replace, then undone. Afterwards every box
// belongs to its patcher with an id no other box holds, every cord joins two of its boxes at ports they have,
// undoing gives back the boxes and cords there were, a named receiver outside the patcher heard nothing, and
// nothing crashes or leaks.
#include "fuzz_patcher.h"
#include "fuzz_support.h"

#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/clipboard/clipboard.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

const char *const k_patcher = R"({"patcher": {"boxes": [
 {"box": {"plixclass": "newobj", "id": "a", "text": "i 3", "patching_rect": [10, 10, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "b", "text": "+ 1", "patching_rect": [10, 60, 40, 22]}},
 {"box": {"plixclass": "message", "id": "m", "text": "bang", "patching_rect": [100, 10, 40, 22]}},
 {"box": {"plixclass": "newobj", "id": "pr", "text": "print top", "patching_rect": [10, 120, 60, 22]}}],
 "lines": [{"patchline": {"source": ["a", 0], "destination": ["b", 0]}},
           {"patchline": {"source": ["b", 0], "destination": ["pr", 0]}}],
 "boxgroups": [{"boxes": ["a", "b"]}]}})";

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    clipboard_usememory(1);
    fuzz_outside_make();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0; // a longer text only repeats what a short one reaches
    const unsigned mode = data[0] % 3, how = (data[0] / 3) % 3;
    std::string text((const char *)data + 1, size - 1);
    if (mode == 1)
        text = "{\"boxes\" : [ " + text + " ] }";
    else if (mode == 2)
        text = "#P " + text;
    loadbang_clearqueue();
    auto *p = (t_jpatcher *)lowload_jpatcher_frombuffer(k_patcher, (long)std::strlen(k_patcher));
    FUZZ_CHECK(p != nullptr);
    fuzz_drain();
    auto *c = (t_jpatchercontroller *)p->p_controller;
    FUZZ_CHECK(c != nullptr);
    const long boxes = (long)linklist_getsize(p->p_boxes), lines = (long)linklist_getsize(p->p_lines);
    object *clip = clipboard_new();
    FUZZ_CHECK(clip != nullptr);
    clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TEXT, text.data());
    clipboard_datatypes(clip);
    clipboard_objectcount(clip);
    object_free(clip);
    object *savedP = csym_pound_P->s_thing, *savedB = csym_pound_B->s_thing;
    if (how == 0) {
        jpatchercontroller_paste(c);
    } else if (how == 1) {
        jpatchercontroller_pasteat(c, 300, 200);
    } else {
        atom target;
        atom_setobj(&target, jpatcher_getboxfromid(p, gensym("m")));
        jpatchercontroller_pastereplaceboxes_imp(c, gensym("pastereplace"), 1, &target);
    }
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
    fuzz_drain();
    fuzz_drain_posts();
    return 0;
}
