/*
** The typed-name history: per key symbol, the names the user typed into boxes, most recent first, kept for
** the process and in "userhistory.plixpref" of the preferences folder (read once at first use, written at
** shutdown). Invariants: a key's list holds each text at most once and at most USERHISTORY_MAXENTRIES
** entries (the oldest go); dates strictly fall along a list. Main thread only.
*/
#ifndef PLIX_APP_PREFS_USERHISTORY_H
#define PLIX_APP_PREFS_USERHISTORY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* The most entries one key keeps. */
#define USERHISTORY_MAXENTRIES 500

typedef struct _historyentry {
    object h_ob;
    symbol *h_text;
    symbol *h_kind;
    symbol *h_othertext;   /* the empty symbol when there is none */
    t_atom_long h_date;    /* the key's sequence number when made: larger is more recent */
} t_historyentry;

/* Makes the tables, registers "historyentry" and reads the file, once; later calls do nothing. */
void userhistory_init(void);
/* Records text under key at the front (an entry with the same text leaves its place); othertext may be null. */
void userhistory_add(symbol *key, symbol *text, symbol *kind, symbol *othertext);
/* The entries of key whose text contains search (case-sensitive), in list order, as a new array of copies
   the caller frees with sysmem_freeptr; *count 0 and no array when none match. A key never used writes
   nothing. */
void userhistory_search(symbol *key, const char *search, long *count, t_historyentry **entries);
/* Adds the keys of a dictionary of the file's form, as the dictionary reader makes it; a key that has entries
   already keeps them and takes nothing, and entries without a text, or that are not dictionaries, are skipped. */
void userhistory_restorefrom(struct _dictionary *file);
/* Writes the file when any key has entries (called at application shutdown). */
void userhistory_save(void);
/* Forgets everything, so the next use reads the file again (tests). */
void userhistory_reset_for_tests(void);

PLIX_EXTERN_C_END

#endif
