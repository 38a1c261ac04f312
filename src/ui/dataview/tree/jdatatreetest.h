/*
** "jdatatreetest": the box that exercises the data tree. It shows the default search folder as a tree (a
** folder is an item that opens, a file a leaf; names beginning with "." left out), one hierarchy per view,
** and posts what its callbacks hear. Invariant: every item below the root holds one record, freed when the
** item is freed; the root's record lives with the box. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_JDATATREETEST_H
#define PLIX_UI_DATAVIEW_TREE_JDATATREETEST_H

#include "kernel/types.h"

struct _jdatatree;
struct _jdatatreeitem;

/* What each item of the test box holds. */
typedef struct _jdatatreetest_record {
    char r_folder;      /* 1: a folder (r_path is its own id), 0: a file (r_path is the folder holding it) */
    short r_path;
    symbol *r_name;
} t_jdatatreetest_record;

/* Folders deeper than this below the root are shown closed and empty: a folder reached again through a link
   would otherwise be listed without end. */
enum { JDATATREETEST_MAXDEPTH = 32 };

PLIX_EXTERN_C_BEGIN

void jdatatreetest_initclass(void); /* by jdatatree_initclass */
/* The box's hierarchy for a new view: the root item named after the default folder and everything below. */
struct _jdatatreeitem *jdatatreetest_populate(struct _jdatatree *tree);

PLIX_EXTERN_C_END

#endif
