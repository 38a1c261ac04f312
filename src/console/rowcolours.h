/*
** Which of the console view's thirteen colours a row is drawn in: the colour attributes of a viewer box in
** their order, the interface colour each follows, and the choice by the row's kind and place (even rows on the
** first background of their kind, odd rows on the second). Plain functions, any thread.
** Invariants: every answer is an index below ROWCOLOUR_COUNT; kinds outside post, error, warning and bug are
** taken as posts.
*/
#ifndef PLIX_CONSOLE_ROWCOLOURS_H
#define PLIX_CONSOLE_ROWCOLOURS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The colour attributes, in the order a viewer box keeps them. */
enum {
    ROWCOLOUR_BGCOLOR = 0,   /* "bgcolor": the list's ground, even post rows */
    ROWCOLOUR_STRIPE2,       /* "stripe2": odd post rows */
    ROWCOLOUR_ERRORBG1,      /* "errorbg1": even error rows */
    ROWCOLOUR_ERRORBG2,      /* "errorbg2": odd error rows */
    ROWCOLOUR_WARNTEXT,      /* "warntext": text and name of warnings */
    ROWCOLOUR_BUGTEXT,       /* "bugtext": text and name of bug rows */
    ROWCOLOUR_WARNBG1,       /* "warnbg1": even warning and bug rows */
    ROWCOLOUR_WARNBG2,       /* "warnbg2": odd warning and bug rows */
    ROWCOLOUR_SELECTIONBG,   /* "selectionbg": selected rows */
    ROWCOLOUR_POSTTEXT,      /* "posttext": text of posts */
    ROWCOLOUR_POSTOBJECT,    /* "postobject": name of posts */
    ROWCOLOUR_HILITETEXT,    /* "hilitetext": the name under the mouse */
    ROWCOLOUR_ERRORTEXT,     /* "errortext": text and name of errors */
    ROWCOLOUR_COUNT
};

/* The attribute name and the interface colour it is linked to, by index. */
extern const char *const rowcolour_attributes[ROWCOLOUR_COUNT];
extern const char *const rowcolour_named[ROWCOLOUR_COUNT];

/* The colours of the default theme, by index: what a console view shows where a theme lacks one. */
extern const double rowcolour_defaults[ROWCOLOUR_COUNT][4];

/* A row of that kind (POSTROW_POST .. POSTROW_BUG) at that index of the list. */
int rowcolour_background(long kind, long index);
int rowcolour_text(long kind);
/* The colour of the poster's name; its highlight under the mouse is always ROWCOLOUR_HILITETEXT. */
int rowcolour_name(long kind);

PLIX_EXTERN_C_END

#endif
