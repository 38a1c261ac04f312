/*
** The selection info record the view fills for the menus: 23 consecutive signed 64-bit counts, in this order
** and no other (callers may read it as an array). Field 9 is never written by the canvas.
*/
#ifndef PLIX_UI_PATCHERVIEW_EDITMENU_PATCHERSELECTIONINFO_H
#define PLIX_UI_PATCHERVIEW_EDITMENU_PATCHERSELECTIONINFO_H

#include <cstdint>

typedef struct _pvselinfo {
    int64_t boxes;              /* 1 selected boxes */
    int64_t cords;              /* 2 selected cords */
    int64_t hiddenBoxes;        /* 3 */
    int64_t hiddenCords;        /* 4 */
    int64_t clickableBoxes;     /* 5 "ignoreclick" off */
    int64_t settableIgnoring;   /* 6 "ignoreclick" on and settable by the user */
    int64_t backgroundBoxes;    /* 7 */
    int64_t colouredBoxes;      /* 8 a "color" can be read, or the style names one */
    int64_t unused9;            /* 9 not written here */
    int64_t infoBoxes;          /* 10 understand "info" */
    int64_t fixWidthBoxes;      /* 11 have "bfixwidth" */
    int64_t subpatcherBoxes;    /* 12 */
    int64_t presentationBoxes;  /* 13 */
    int64_t watchedCords;       /* 14 cords with a watchpoint */
    int64_t watchFlag0;         /* 15 of those, flag bit 0 */
    int64_t watchFlag1;         /* 16 of those, flag bit 1 */
    int64_t watchAnyFlag;       /* 17 of those, any flag */
    int64_t sameClass;          /* 18 1: every selected box of one class, or only cords selected */
    int64_t editing;            /* 19 1: a box's text is edited in place */
    int64_t cordsWithMidpoints; /* 20 */
    int64_t disabledCords;      /* 21 */
    int64_t signalCords;        /* 22 */
    int64_t doubleClickBoxes;   /* 23 understand "dblclick" */
} t_pvselinfo;

static_assert(sizeof(t_pvselinfo) == 23 * sizeof(int64_t), "the selection info is 23 packed counts");

#endif
