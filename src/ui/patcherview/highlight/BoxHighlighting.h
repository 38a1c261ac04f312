/*
** The highlight calls on a canvas box, whatever component shows it: the patcher view's box component, or
** any box that implements BoxHighlightTarget. A box that is neither is left alone (the calls answer false).
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXHIGHLIGHTING_H
#define PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXHIGHLIGHTING_H

class PatcherCanvasBox;

/* Highlights outlet (isOutlet) or inlet index of the box, -1 for none; repaints. */
bool boxhighlight_setport(PatcherCanvasBox *box, int index, bool isOutlet);
/* Marks the box as under the mouse, or clears the mark; repaints. */
bool boxhighlight_setmouseover(PatcherCanvasBox *box, bool over);
/* Marks the box as showing an inspector button, or clears it; repaints. */
bool boxhighlight_setinspector(PatcherCanvasBox *box, bool shown);
/* The margin the box component's canvas rectangle has around the box; 0 for other boxes. */
double boxhighlight_margin(const PatcherCanvasBox *box);

#endif
