/*
** What an object box tells the box editor while its name is typed: which token the caret is in, the
** names that complete it (the catalogue of registered box classes and the loaders' known files, and the
** typed-name history), and the text with a name replaced. The class reference information is not kept
** yet, so the information messages answer 0 and leave their outputs alone. Main thread only.
*/
#ifndef PLIX_PATCHER_OBJECTBOX_NEWOBJ_COMPLETION_H
#define PLIX_PATCHER_OBJECTBOX_NEWOBJ_COMPLETION_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* What a completing object answers to "getargumentinfo" and "getattributeinfo": arrays it allocates with
   sysmem_newptr, which the asker frees (the texts belong to the class and are not freed). Text pointers may
   be null. */
typedef struct _acargumentinfo {
    symbol *name;
    const char *fullname;
    const char *type;
    const char *digest;
    const char *description;
    t_atom_long optional;   /* non-zero: optional */
} t_acargumentinfo;

typedef struct _acattributeinfo {
    symbol *name;
    const char *type;
    const char *description;
    const char *digest;
    char marked;            /* written by the asker */
    t_atom_long size;       /* the number of values */
    const char *defaultvalue;
} t_acattributeinfo;

/* The most names a namespace query of a patcher domain returns. */
#define NEWOBJ_COMPLETION_MAXDOMAINNAMES 1024

/* 0 while the class name is typed (the caret is in or right after the first word), 2 when a later word
   begins with "@", else 1; *tokenstart: the first character after leading spaces. */
long newobj_tokenmode(const char *text, long cursor, long *tokenstart);
/* The new name followed by the current text from the first space after its first word; a new text the
   caller frees with sysmem_freeptr; both selection ends at the name's length, which is the answer. */
long newobj_replacenametext(const char *newname, const char *current, char **out, long *selstart, long *selend);
/* The candidates of pattern for the box's namespace in mode (0 name, 1 argument, 2 attribute, 3 any):
   parallel new arrays of names and kinds (freed with sysmem_freeptr; null and 0 when none) and, for the box
   namespace, a new table from name to history date (object_free; null when the history has none). */
void newobj_autocompletion_query(t_jbox *b, const char *pattern, long mode, long *count, symbol ***names,
                                 symbol ***kinds, struct _hashtab **history);
/* Adds the completion and information messages to the object box class. */
void newobj_completion_addmethods(plixclass *c);

PLIX_EXTERN_C_END

#endif
