/*
** Making, removing and replacing boxes through the editing controller: what those edits ask of subsystems
** built after them. The calls themselves are declared in patcher/patcher_editing.h. An empty seam entry
** answers the "nothing" written beside it. Main thread only.
*/
#ifndef PLIX_PATCHER_EDITING_EDITS_BOXES_H
#define PLIX_PATCHER_EDITING_EDITS_BOXES_H

#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _dictionary;

typedef struct jpatchercontroller_boxes_seams {
    /* 1 when o is on the debugger's message stack. Empty: 0 (nothing is ever held). */
    long (*debugger_holds)(object *o);
    /* The "autoconnectusesmouseposition" preference. Empty: 0 (off). */
    long (*autoconnect_usesmouse)(void);
    /* The mouse position in the view's canvas coordinates; 0 when known. Empty: unknown (-1). */
    t_plixerr (*mouse_position)(object *view, t_pt *out);
    /* Adds the box to the "recent" object collection of the class namespace. Empty: nothing. */
    void (*add_recent)(symbol *ns, t_jbox *b);
    /* The prototype dictionary named name of a class, new for the caller; 0 when found. Empty:
       prototype_getdictionary. */
    t_plixerr (*prototype_dictionary)(symbol *classname, symbol *name, struct _dictionary **out);
    /* The prototype's message text, new for the caller; 0 when found. Empty: prototype_getbinbuf. */
    t_plixerr (*prototype_text)(symbol *classname, symbol *name, struct _binbuf **out);
} jpatchercontroller_boxes_seams;
extern jpatchercontroller_boxes_seams g_jpatchercontroller_boxes_seams;

/* Processing flags of new boxes. */
enum {
    NEWOBJ_FRONT = 1,          /* bring to the front (not during undo or redo) */
    NEWOBJ_SCROLL = 2,         /* scroll the view to show them */
    NEWOBJ_ATOFFSET = 4,       /* top-left of their span onto the patcher's offset; never recorded */
    NEWOBJ_FIXWIDTH = 8,
    NEWOBJ_SELECT = 16,
    NEWOBJ_AVOID = 32,         /* move clear of overlapping boxes */
    NEWOBJ_VISIBLE = 64,       /* keep them in the visible area */
    NEWOBJ_NORECORD = 512,     /* the caller records */
    NEWOBJ_AUTOCONNECT = 1024,
    NEWOBJ_RECENT = 2048
};

PLIX_EXTERN_C_END

#endif
