/*
** What the object box's files share: its instance record (the box header followed by its fill colour) and
** the class flag with which a class says it takes new box text in place. Main thread only.
*/
#ifndef PLIX_PATCHER_OBJECTBOX_JNEWOBJ_PRIVATE_H
#define PLIX_PATCHER_OBJECTBOX_JNEWOBJ_PRIVATE_H

#include "patcher/patcher_records.h"

/* A class with this flag gets the new text of its box sent to the existing object when the first word stays
   its name, instead of being replaced. */
#define JNEWOBJ_CLASS_FLAG_NEWTEXT 0x80000

typedef struct _jnewobj {
    t_jbox j_box;
    t_jrgba j_bgcolor;              /* fill colour */
} t_jnewobj;

/* The "newobj" class once jnewobj_initclass has run, else null. */
plixclass *jnewobj_class(void);

#endif
