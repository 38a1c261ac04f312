/*
** The canvas's scaling command: it toggles the overlay that scales the selected boxes (mode 0), the spacing
** between them (mode 1) or makes room below and to the right of a point (mode 2). The overlay is not built
** yet: the command says so and changes nothing, and no overlay is ever active. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALING_H
#define PLIX_UI_PATCHERVIEW_EDITMENU_BOXSCALING_H

class PatcherComponent;

namespace BoxScaling {

enum class Mode { objects = 0, spacing = 1, makeSpace = 2 };

/* Toggles the scaling overlay of the canvas in that mode; until the overlay exists it posts
   "scale: not available yet" for the canvas's view. */
void toggle(PatcherComponent &canvas, Mode mode);

} // namespace BoxScaling

#endif
