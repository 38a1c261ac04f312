/*
** The "chooser" box: a one-column scrolling list of text items in which a user picks one item (or several)
** and which outputs the index and the item of the pick; items come by messages, by the "items" attribute or
** from a folder, a collection or a file kind (browser/chooser/chooseritems.h). The box owns a data view model
** with one column "list" and is its client; each patcher view shows it with a data view component. Rows can
** be dragged out as files ("chooserdrag" objects) and previewed in a linked player.
** Invariants: row ids are item index + 1, and the model holds ids 1 .. count after every main-queue run; the
** item lock is never held while the model or an outlet is called; the model and the views are touched only
** on the main thread (a message on another thread leaves its selection and its view update to the main
** queue, one rebuild per queue run however many items were added).
*/
#ifndef PLIX_UI_WINDOWS_RESULTS_CHOOSER_H
#define PLIX_UI_WINDOWS_RESULTS_CHOOSER_H

#include "kernel/types.h"

struct _jdataview;

PLIX_EXTERN_C_BEGIN

/* Registers "chooser" (box) and "chooserdrag" (nobox); once, on the main thread. */
void chooser_initclass(void);

PLIX_EXTERN_C_END

/* Tests: the box's data view model (null for another object), its item count, the number of model rebuilds
   run so far, and one main-queue pass of its pending view work. */
struct _jdataview *chooser_getdataview(object *box);
long chooser_itemcount(object *box);
long chooser_rebuildcount(object *box);
void chooser_flush(object *box);

#endif
