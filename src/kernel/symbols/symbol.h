/*
** The symbol table. Every name is an interned symbol made by gensym; equal names are the same pointer,
** so names are compared by address everywhere. Symbols are never freed or moved, and a symbol's name
** never changes; only its thing pointer belongs to whoever binds something to the name.
*/
#ifndef PLIX_KERNEL_SYMBOL_H
#define PLIX_KERNEL_SYMBOL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define SYMTAB_STATIC_COUNT 533      /* static symbols, fixed in the program's data */
#define SYMTAB_STATIC_SLOTS 1973     /* open-addressed table holding the static symbols */
#define SYMTAB_CHAINS 32749          /* hash chains in use for run-time symbols */
#define SYMTAB_CHAINHEADS 32768      /* chain heads allocated */
#define SYMTAB_STRINGBLOCK 32768     /* bytes per block of names */
#define SYMTAB_SYMBLOCK 160          /* run-time records per block */
#define SYMTAB_MAXNAME 32767         /* longer names are cut to this many characters */
#define SYMTAB_MAXDOLLSYM 1023       /* longest name getdollsym builds */

/* The static symbols in stored order: "plix" first, the empty name last. */
extern symbol symtab_static_symbols[SYMTAB_STATIC_COUNT];

/* Building. */
void mess_init(void);                 /* builds the table and the common symbols; later calls do nothing */

/* Interning and lookup; any thread. */
symbol *gensym(const char *s);        /* the unique symbol for the text, made when new; null only when the
                                         table cannot grow. Null text is the empty name. Names of
                                         SYMTAB_MAXNAME or more characters are cut to SYMTAB_MAXNAME first,
                                         so the same long text always gives the same symbol. */
symbol *lookupsym(const char *s, long *chain); /* the symbol or null (then *chain, when given, is the
                                         name's chain index); makes nothing; no "---" substitution */
t_ptr_size rawhash(const char *s);    /* hash over at most 16 characters ("obj:" names: their last 16) */
t_atom_long symtab_total(void);       /* posts the static count; returns the number of symbols */

/* "---" context substitution for patcher loading: with substitution on, a name beginning with exactly
   three dashes is interned with the dashes replaced by the three-digit context number. Main thread. */
void utils_setcontext(void *x, t_atom_long n);  /* keeps the last three decimal digits; x is ignored */
short utils_usecontext(short flag);   /* substitution on (non-zero) or off; returns the previous state */
long utils_getcontextnumber(void);    /* 0 to 999 */
int32_t utils_contextinuse(void);     /* the substitution flag, 0 or 1 */

/* "$" arguments inside symbols: for a name beginning with an argument digit d (such as 1-freq), the symbol
   of argument d's text followed by the rest of the name (at most SYMTAB_MAXDOLLSYM characters); null when
   there is no such argument. argv is numbered as the evaluator numbers "$" arguments: argv[d]. */
symbol *getdollsym(symbol *s, t_atom_long argc, atom *argv);

void helpstring(void);                /* does nothing; kept for plug-ins */

PLIX_EXTERN_C_END

#endif
