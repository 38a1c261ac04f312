/*
** Two boxes that exercise the data view from a patcher: "jdatatest", a table of two sections with one column
** of every kind (text, numeric, client-painted, check box, a control chosen per row), and "fcb", an editable
** grid of numbers. Each owns a data view model, is its client, and shows it in every view of its patcher.
** Invariants: a box's row ids are unique (new rows take ids after every id held); the fcb grid holds
** rows x columns values and marks at all times. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_VIEW_JDATATEST_H
#define PLIX_UI_DATAVIEW_VIEW_JDATATEST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers "jdatatest" and "fcb" in the box namespace; once. */
void jdatatest_initclass(void);
void fcb_initclass(void);

/* Lets every view of the model go (as each patcher view's "freepatcherview" would), so that nothing on
   screen refers to the model once its box frees it. */
void jdatatest_releaseviews(struct _jdataview *model);

/* The data view model of a jdatatest or fcb box (tests), null for another object. */
struct _jdataview *jdatatest_getdataview(object *box);

PLIX_EXTERN_C_END

#endif
