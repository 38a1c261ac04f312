/*
** The view's side of the find bar: opening the window's bar for a view, running the patcher's "find" when
** the text changes or the patcher gains or loses boxes (one run per queue service), keeping the results,
** stepping through them, selecting and flashing them, and going on into a subpatcher with matches. The bar
** belongs to the frame of the window's main view; every bar operation does nothing without that frame.
** Invariants: the result arrays and their counts change together; a result box freed since the search is
** a null entry until the next run, never a freed address; a freed view is no bar's master. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_FIND_PATCHERVIEW_FIND_H
#define PLIX_UI_PATCHERVIEW_FIND_PATCHERVIEW_FIND_H

#include "kernel/types.h"

#include <cstddef>

struct _patcherview;
struct _jbox;
class PatcherFindBar;

PLIX_EXTERN_C_BEGIN

/* The longest text handed to the patcher's "find", in bytes: longer texts are cut on a whole character. */
#define PATCHERVIEW_FIND_MAXTEXT 2047

/* Made with the view (the update element; no results, index -1) and freed with it. */
void patcherview_find_init(struct _patcherview *x);
void patcherview_find_free(struct _patcherview *x);

/* Opens the find bar of the main view's frame for the view (or, locked, for its "findmaster"). */
void patcherview_find(struct _patcherview *x);
/* The update element's task: the search run. */
void patcherview_findqfn(struct _patcherview *x);
/* Frees both result arrays and sets both counts to 0; nothing for a null view. */
void patcherview_clearsearchresults(struct _patcherview *x);

/* Notices from the view: a box was added to its patcher, a box is being freed, the view became active. */
void patcherview_find_boxadded(struct _patcherview *x);
void patcherview_find_boxfreed(struct _patcherview *x, struct _jbox *box);
void patcherview_find_activated(struct _patcherview *x);

/* The "find" command (Edit menu): opens the bar for the view and searches again; always enabled. */
t_plixerr patcherview_find_command(struct _patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_find_enable(struct _patcherview *x, symbol *command);

/* The messages of the view class (see the view's message table). */
void patcherview_updatefind(struct _patcherview *x);
void patcherview_executefind(struct _patcherview *x, const char *text);
void patcherview_findnextclicked(struct _patcherview *x);
void patcherview_findprevclicked(struct _patcherview *x);
void patcherview_findselectallclicked(struct _patcherview *x);
void patcherview_findtextchanged(struct _patcherview *x);
void patcherview_findreturnkeypressed(struct _patcherview *x);
void patcherview_findresults1clicked(struct _patcherview *x, double sx, double sy);
void patcherview_findresults2clicked(struct _patcherview *x, double sx, double sy);
void patcherview_finddoneclicked(struct _patcherview *x);
void *patcherview_find_enableselectall(struct _patcherview *x);
void *patcherview_find_active(struct _patcherview *x);
/* A new block (sysmem; the caller frees it) with the bar's text in UTF-8. */
void patcherview_getfindtext(struct _patcherview *x, char **out);
void patcherview_setfindtext(struct _patcherview *x, const char *text);
void patcherview_getfindflags(struct _patcherview *x, unsigned long *out);
void patcherview_setfindflags(struct _patcherview *x, unsigned long flags);
void patcherview_setfindresult1text(struct _patcherview *x, const char *text);
void patcherview_setfindresult2text(struct _patcherview *x, const char *text);
void patcherview_setfindenablement(struct _patcherview *x, long flag);

PLIX_EXTERN_C_END

/* The bar the view's find operations go to: that of the main view's frame; null without one. */
PatcherFindBar *patcherview_findbar(struct _patcherview *x);
/* The text cut to at most max bytes without splitting a UTF-8 character; the length kept. */
size_t patcherview_find_cuttext(const char *text, size_t length, size_t max);
/* The two result texts for the counts (result boxes; subpatchers with matches and, with one, its count). */
void patcherview_find_resulttexts(long count, long subpatchers, long long firstsubcount, char *text1, size_t size1,
                                  char *text2, size_t size2);

#endif
