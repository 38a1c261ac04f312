/*
** The newest-object register and the offers of the text evaluator. Objects are made for boxes while a patcher
** is built, and that building belongs to the main thread: "#P", "#B", the fresh-box flag and g_plix_newest are
** its construction context, which no other thread reads or changes (other threads keep a register of their
** own). An offer is an object that a message to the creation receiver "#N" made during one evaluation of
** message text; only that evaluation may claim it, once, and an offer never outlives its object.
*/
#ifndef PLIX_KERNEL_NEWEST_H
#define PLIX_KERNEL_NEWEST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* 1 on the thread whose construction context "#P", "#B" and the fresh-box flag are (the main thread). */
long newest_isconstructionthread(void);
/* "#P"'s thing for an object made on this thread: null on any thread but the main thread. */
object *newest_constructionpatcher(void);

/* This thread's newest-object register (g_plix_newest on the main thread). */
object *newest_get(void);
void newest_set(object *o);

/* An evaluation frame: the text evaluator enters one around each evaluation. A collecting frame (a box
** constructor running its saved messages) takes the unclaimed offer of an evaluation nested directly in it;
** any other frame's offer ends with it. */
void newest_frame_enter(long collecting);
void newest_frame_leave(void);
/* The creation receiver answered o for a message of the innermost frame; allocations is the count this thread
** had made (newest_allocations) before the message: an object answered without any allocation existed before
** and is not offered. */
void newest_offer(object *o, unsigned long allocations);
/* The innermost frame's offer, taken (null when it has none). */
object *newest_claim(void);
/* How many objects this thread has allocated (wraps). */
unsigned long newest_allocations(void);
void newest_countallocation(void);
/* o is being freed: no offer and no register of this thread names it any more. */
void newest_forget(object *o);

PLIX_EXTERN_C_END

#endif
