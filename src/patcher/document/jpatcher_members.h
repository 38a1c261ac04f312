/*
** Who is linked in a patcher, kept beside its box and cord lists so that a question about one box or cord
** need not walk the whole patcher: the set of linked boxes, the set of linked cords, and for each box the
** cords that end on it, in cord-list order. The linking calls keep it; its answers are exactly those of the
** plain walks over the lists. Main thread.
*/
#ifndef PLIX_PATCHER_DOCUMENT_MEMBERS_H
#define PLIX_PATCHER_DOCUMENT_MEMBERS_H

#include "patcher/patcher_records.h"

#include <vector>

/* ---- Kept by the linking calls (jpatcher.cpp) and the cord's own changes (jpatchline.cpp) ---- */

void jpatcher_members_linkbox(t_jpatcher *x, t_jbox *b);
void jpatcher_members_unlinkbox(t_jpatcher *x, t_jbox *b);
/* A cord entered the cord list at its head. */
void jpatcher_members_linkline(t_jpatcher *x, t_jpatchline *l);
void jpatcher_members_unlinkline(t_jpatcher *x, t_jpatchline *l);
/* A cord's boxes were changed from old1 (source) and old2 (destination) to what it holds now; nothing for a
   cord that is not linked. */
void jpatcher_members_lineends(t_jpatcher *x, t_jpatchline *l, t_jbox *old1, t_jbox *old2);
/* The cord l took another place in the cord list (every other cord keeps its order). */
void jpatcher_members_linemoved(t_jpatcher *x, t_jpatchline *l);
/* Frees what the patcher keeps (nothing when it has nothing). */
void jpatcher_members_free(t_jpatcher *x);

/* ---- Questions ---- */

/* Whether b is a box of x's box list now; false for null. Never reads b. */
bool jpatcher_hasbox(t_jpatcher *x, const void *b);
/* Whether l is a cord of x's cord list now; false for null. Never reads l. */
bool jpatcher_hascord(t_jpatcher *x, const void *l);
/* The cords of x's cord list with b as source or destination, in list order (newest first); empty for a
   null box or a patcher without a cord list. */
std::vector<t_jpatchline *> jpatcher_cordsof(t_jpatcher *x, t_jbox *b);

/* Asserts that what is kept agrees with the lists (a debug aid; the tests call it). */
void jpatcher_members_check(t_jpatcher *x);

#endif
