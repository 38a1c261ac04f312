/*
** The dictionary viewer box "dict.view" (also "dictionaryview"): shows a dictionary read-only as a tree, one
** component per patcher view. A dictionary chosen by name ("dictionary", "bang") is referenced once and
** followed: its "modified" rebuilds the tree; one handed over by "setdictionary" is neither referenced nor
** followed. The developer window "dvwindow" shows a dictionary in a window of its own.
** Invariants: the box holds exactly one reference on a dictionary it found by name and none on one set
** directly; it keeps its latest component by SafePointer, never touching one its view has deleted.
** Look-ups by name run on the main thread (deferred from others); all else is main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEW_H
#define PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEW_H

#include "kernel/types.h"

class DictionaryViewComponent;
struct _dictionary;

PLIX_EXTERN_C_BEGIN

/* Registers "dict.view" with its alias and "dvwindow". Once; main thread. */
void dictionaryview_initclass(void);

/* The component of the box's latest view, or null once it has gone (tests and the window). */
DictionaryViewComponent *dictionaryview_getcomponent(object *box);
/* The dictionary the box shows, or null. */
struct _dictionary *dictionaryview_getdictionary(object *box);

/* Registers "dvwindow" (by dictionaryview_initclass). */
void dvwindow_initclass(void);

/* The window of "dvwindow": its patcher, or null while no window is open. */
object *dvwindow_getpatcher(object *x);
/* Its dictionary (the sample until one is read). */
struct _dictionary *dvwindow_getdictionary(object *x);

PLIX_EXTERN_C_END

#endif
