/*
** Reads the patcher's part of what the content component paints ("openinpresentation", the locked and
** editing background colours, device size, "openrect", "gridsize") from the patcher itself. The view's part
** (locked, "presentation", "grid", holder) is the canvas's to fill from its view.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTMODELREADER_H
#define PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTMODELREADER_H

#include "ui/patcherview/content/PatcherContentOwner.h"

struct _jpatcher;

/* Fills the patcher's fields of m; a null patcher leaves m as it is. An editing colour or grid size that
   cannot be read is left unset, which paints white and no grid. */
void readPatcherContentModel(struct _jpatcher *patcher, PatcherContentModel &m);

#endif
