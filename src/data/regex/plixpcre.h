/*
** The regular-expression object (class "plixpcre", "nobox"): one compiled Perl-compatible pattern (UTF-8)
** and an optional substitution text. "execute" finds every match left to right and answers the matched
** texts and groups as atoms; with a substitution it also builds the text with every match replaced.
** A failed "set" keeps the pattern in force. No lock: one thread uses an object at a time.
*/
#ifndef PLIX_DATA_REGEX_PLIXPCRE_H
#define PLIX_DATA_REGEX_PLIXPCRE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _string;
struct _atomarray;

/* Groups beyond this many are not reported ("too many substrings" is posted). */
#define PLIXPCRE_MAXGROUPS 255

typedef struct _plixpcre {
    object ob;
    void *p_code;              /* the compiled pattern (JIT-compiled when available), or null */
    void *p_match;             /* match room for the whole group set, made with the pattern */
    struct _string *p_subst;   /* the substitution text, or null */
} t_plixpcre;

/* Registers the class with "execute", "set" and "set_substitution_string" (none callable from a
** patcher). Once; later calls do nothing. 0. */
long plixpcre_init(void);

/* The constructor behind object_new(csym_nobox, gensym("plixpcre"), pattern, substitution): a given
** pattern is compiled at once (a failure is posted and leaves no pattern); the substitution is kept only
** when a pattern was given. Either may be null. */
t_plixpcre *plixpcre_new(const char *pattern, const char *substitution);
void plixpcre_free(t_plixpcre *x);

/* "set": compiles the pattern and installs it. 0; -1 (posted, the previous pattern kept) on failure. */
long plixpcre_set(t_plixpcre *x, const char *pattern);
/* "set_substitution_string": the object's new copy of the text (null text: no substitution). */
struct _string *plixpcre_set_substitution_string(t_plixpcre *x, const char *text);

/* "execute": every match of the pattern in text (UTF-8, zero-terminated).
** 0 when at least one match was recorded: *results (the caller frees it, which frees the group arrays)
** holds per match its text as one atom, followed, when the pattern has groups, by an atom array of the
** texts of groups 1..n (an unset group is the empty symbol). A text that reads as exactly one number or
** symbol is that atom, any other the symbol of the whole text.
** When subst is given and a substitution is set, *subst is a new string the caller frees: the text with
** every match replaced ("%n" group n, "%%" a percent sign, "%0" nothing).
** Otherwise a negative library code (-1: no match, no pattern, no results pointer), *results and *subst
** untouched. */
long plixpcre_execute(t_plixpcre *x, const char *text, struct _atomarray **results, struct _string **subst);

PLIX_EXTERN_C_END

#endif
