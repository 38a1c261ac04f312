/*
** Selecting a group as one (see BoxGroupSelection.h). Adding a member re-enters the selection's callback,
** which finds the rest of the group already selected and stops there.
*/
#include "ui/patcherview/groups/BoxGroupSelection.h"

#include "kernel/containers/linklist.h"
#include "patcher/groups/jboxgroup.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

void boxgroup_selectmembers(PatcherComponent &canvas, PatcherCanvasBox *box)
{
    // The groups are looked up in the canvas's own patcher by the box pointer alone: a canvas without a
    // patcher has no groups, and its boxes need not be patcher boxes.
    t_jpatcher *p = box ? canvas.getHost().getPatcherForEditing() : nullptr;
    t_linklist *groups = p ? jpatcher_getgrouplist(p) : nullptr;
    if (!groups)
        return;
    void *b = box->getBoxObject();
    for (long i = (long)linklist_getsize(groups) - 1; i >= 0; i--) {
        auto *g = static_cast<t_jboxgroup *>(linklist_getindex(groups, i));
        if (!g || !g->g_boxes || linklist_objptr2index(g->g_boxes, b) < 0)
            continue;
        auto &selection = canvas.getSelectedBoxes();
        for (long k = 0; k < (long)linklist_getsize(g->g_boxes); k++) {
            PatcherCanvasBox *member = canvas.boxComponentFromBox(linklist_getindex(g->g_boxes, k));
            if (member && member != box && !selection.contains(member))
                selection.addToSelection(member);
        }
        return;
    }
}
