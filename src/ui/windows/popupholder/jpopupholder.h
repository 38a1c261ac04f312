/*
** The popup holder: the kernel object "jpopupholder" (in "nobox") that a patcher view made with that holder
** class is shown in, a borderless popup beside a toolbar button instead of a document window. It owns its
** JPopupHolderComponent and answers the holder messages the view sends. Invariants: the component lives from
** making to freeing; the owner view is null once it is freed, and the popup closes then. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_POPUPHOLDER_JPOPUPHOLDER_H
#define PLIX_UI_WINDOWS_POPUPHOLDER_JPOPUPHOLDER_H

#include "kernel/types.h"
#include "kernel/containers/dictionary.h"
#include "patcher/patcher_records.h"

class JPopupHolderComponent;
namespace juce { class Component; }

typedef struct _jpopupholder {
    object ph_ob;
    void *ph_obex;
    object *ph_view;                      /* the popup's patcher view; not owned */
    JPopupHolderComponent *ph_component;  /* owned */
    char ph_autodismiss;                  /* shown modally: a click outside closes it */
} t_jpopupholder;

/* Makes the class "jpopupholder" in "nobox"; needs the kernel running. Later calls do nothing. */
void jpopupholder_initclass(void);

/* The holder's window (null for null). */
JPopupHolderComponent *jpopupholder_getcomponent(t_jpopupholder *x);

/* Opens patcher in a popup beside anchor, a component on the screen standing for a toolbar button (held
** weakly) on a toolbar at barposition (0 bottom, 1 top, 2 left, 3 right), and shows it. ownerview (may be
** null) is the view whose window the popup belongs to: the popup closes when it goes. attrs (may be null;
** not taken) holds the holder's attribute settings. Answers the popup's patcher view, to be freed with
** object_free (its holder goes with it); null when the view or the holder could not be made. */
object *jpopupholder_open(t_jpatcher *patcher, juce::Component *anchor, long barposition, object *ownerview,
                          t_dictionary *attrs);

/* A patcher view of patcher in a popup holder, not shown yet: the holder's attributes are read from options
** (attribute text such as "@autodismiss 1", may be null) and ownerview (may be null) is the view whose window
** the popup belongs to. Answers the view, to be freed with object_free (its holder goes with it), or null. */
object *jpopupholder_newview(t_jpatcher *patcher, const char *options, object *ownerview);

#endif
