/*
** The newest-object register and the offers of the text evaluator. Objects are made for boxes while a patcher
** is built, and that building belongs to the main thread: "#P", "#B", the fresh-box flag and g_plix_newest are
** its construction context, which no other thread reads or changes (other threads keep a register of their
** own). An offer is an object that a message to the creation receiver "#N" made during one evaluation of
** message text; only that evaluation may claim it, once, and an offer never outlives its object. What such a
** message made and no box claimed belongs to the constructor or reader that collected the evaluation (it frees
** it with newest_frame_end), or, when nothing collected it, to whoever asked the evaluation for its result.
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
** constructor running its saved messages, a reader of older patcher text) takes what an evaluation nested
** directly in it made and left unclaimed: its offer, to claim, and the objects whose offers later messages
** replaced. Any other frame lets go of what it holds when it is left. */
void newest_frame_enter(long collecting);
void newest_frame_leave(void);
/* Leaves the innermost frame (the collecting frame its caller entered) and frees every object the frame still
** holds unclaimed, except keep (may be null), which the caller takes. */
void newest_frame_end(object *keep);
/* The creation receiver answered o for a message of the innermost frame; allocations is the count this thread
** had made (newest_allocations) before the message: an object answered without any allocation existed before
** and is not offered. */
void newest_offer(object *o, unsigned long allocations);
/* The innermost frame's offer, taken (null when it has none). */
object *newest_claim(void);
/* o has found an owner without a box claiming it (an embedded-patcher box taking the patcher made last): no
** frame offers it or frees it any more. Nothing for an object no frame holds. */
void newest_keep(object *o);
/* How many objects this thread has allocated (wraps). */
unsigned long newest_allocations(void);
void newest_countallocation(void);
/* o is being freed: no offer and no register of this thread names it any more. */
void newest_forget(object *o);

PLIX_EXTERN_C_END

#endif
