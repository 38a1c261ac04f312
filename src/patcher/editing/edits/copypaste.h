/*
** Copy, cut and paste through the "clipboard" object, paste at a point, and the older message text's paste.
** Invariants: after any of these the patcher's offset is (0, 0) and the controller's offset-disabled flag is
** what it was before; pasted older text reaches only the patcher pasted into and the boxes it makes.
*/
#ifndef PLIX_PATCHER_EDITING_EDITS_COPYPASTE_H
#define PLIX_PATCHER_EDITING_EDITS_COPYPASTE_H

#include "patcher/patcher_editing.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

t_plixerr jpatchercontroller_copyboxes(t_jpatchercontroller *c, long argc, atom *argv, long compressed);
t_plixerr jpatchercontroller_cutboxes(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_paste(t_jpatchercontroller *c);
/* Pastes the clipboard with its top-left corner at (x, y) of the patcher. */
t_plixerr jpatchercontroller_pasteat(t_jpatchercontroller *c, double x, double y);
/* The older message text as one undoable paste; flag 1 when the text brings its own patcher line. 0, or -1
   (nothing evaluated, the refused receiver named in an error of the patcher) when a message of it is sent to
   anything but "#N", "#P", "#B", "#PO" or "#XXX" (the header line "plix v2" aside), or says anything but the
   messages that build a patcher to the patcher. */
t_plixerr jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *c, struct _binbuf *b, long flag, long flags);
/* Whether older text b may be pasted (flag as for jpatchercontroller_pastefrombinbuf): 0 when every message
   goes where pasting may send; 1 with the first receiver outside the patcher and its boxes written into name
   (size bytes); 2 with the first patcher message that does not build ("#P write", a "#P pop" ending a
   patcher the text did not open, anything said to "#P" after the text ended the patcher pasted into). */
long jpatcher_pastetext_check(struct _binbuf *b, long flag, char *name, long size);
/* Older text b evaluated into p (no undo step) when jpatcher_pastetext_check lets it through; else -1 and an
   error of p beginning with what, naming the refused part. "#XXX" hears nothing but the sink meanwhile. */
t_plixerr jpatcher_pastetext_checked(t_jpatcher *p, struct _binbuf *b, long flag, const char *what);
/* 1 when jpatcher_pastetext_check refuses b (flag 0), with what it names in name; else 0. */
long jpatcher_pastetext_refused(struct _binbuf *b, char *name, long size);

/* A dropped file (found by name along the search path) pasted at (x, y): a JSON patcher or snippet's "patcher"
   dictionary (with asgroup, as one new box group named after the file), any other patcher file as older text.
   A file that cannot be found or read pastes nothing. 0. */
t_plixerr jpatchercontroller_dopastefileat(t_jpatchercontroller *c, symbol *pathname, void *unused, long asgroup,
                                           double x, double y);
t_plixerr jpatchercontroller_pastefileat(t_jpatchercontroller *c, symbol *pathname, void *unused, double x,
                                         double y);
/* The registered dictionary of that name pasted at (x, y): 0; -1 and "no dict for <name>" when there is none. */
t_plixerr jpatchercontroller_pastedictionaryat(t_jpatchercontroller *c, symbol *name, void *unused, double x,
                                               double y);

PLIX_EXTERN_C_END

#endif
