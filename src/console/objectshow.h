/*
** Taking the user to an object: the patcher that holds it, the patcher view that shows it (opened when
** asked), and tinting, selecting or inspecting its box there. Also what the console's rows use to reach
** their posters. Main thread only; every object is tested for validity before it is followed.
*/
#ifndef PLIX_CONSOLE_OBJECTSHOW_H
#define PLIX_CONSOLE_OBJECTSHOW_H

#include "console/postrow.h"

PLIX_EXTERN_C_BEGIN

#define OBJECTSHOW_MAXOBJECTS 256

/* The patcher that holds x ("#P", or that of the object a box holds), or null. */
struct object *object_patcher(struct object *x);
/* The patcher view that shows x: with open, one is found or opened and brought forward; without, the
** patcher's first view as it is (maybe null). Null when x has no patcher. */
struct object *object_reveal(struct object *x, long open);
/* Sends view "tinge" with the objects (at most 256), the text atom (or null) and the flags 1, 1, 0. */
void object_tinge(struct object *view, long count, struct object **objects, atom *text);
void object_show(long count, struct object **objects, atom *text);
void object_show_ifvisible(long count, struct object **objects, atom *text);
/* Sends the view of the first object "inspector" with the boxes of those objects that have one. */
void object_inspect(long count, struct object **objects);
/* Unlocks the view of the row's poster and leaves exactly its box selected. */
void object_select(void *ignored, const postrow *row);
void postrow_reveal(const postrow *row);
void postrow_select(const postrow *row);

PLIX_EXTERN_C_END

#endif
