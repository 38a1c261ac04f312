/*
** A group is selected as one: when a box joins a canvas's selection, the other boxes of its group join too.
** Invariant: only boxes of the canvas's own patcher are added, each once. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_GROUPS_BOXGROUPSELECTION_H
#define PLIX_UI_PATCHERVIEW_GROUPS_BOXGROUPSELECTION_H

class PatcherComponent;
class PatcherCanvasBox;

void boxgroup_selectmembers(PatcherComponent &canvas, PatcherCanvasBox *box);

#endif
