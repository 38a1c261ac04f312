/*
** The object category finder: a process-wide list of categories, each with the class names filed under it,
** both in case-insensitive alphabetical order (names equal without regard to case keep their order of
** arrival). Classes are filed by the application object's "oblist"; "findertest" posts the whole list.
** Nothing removes an entry: the list lasts from the first filing to the end of the run. Main thread.
*/
#ifndef PLIX_BROWSER_CATALOGUE_FINDER_H
#define PLIX_BROWSER_CATALOGUE_FINDER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct symbol;

/* Files the class under the category (symbols compared by identity); a class filed twice is listed twice.
   Always 0. Null or empty names are refused (the console says which), nothing is filed. */
long finder_symaddclass(symbol *category, symbol *classname);
/* Posts "cat: <category>" for each category, then " <class>" for each of its classes; nothing when empty. */
void finder_test(void);
/* count := the number of categories; when not 0, *categories := a new block (sysmem_freeptr) of them in
   order. */
void finder_getcategories(long *count, symbol ***categories);
/* When the category exists: a new block (sysmem_freeptr) of its classes in order and their count;
   otherwise count 0 and classes untouched. */
void finder_getclasses(symbol *category, long *count, symbol ***classes);
/* The plug-in interface's retired entry point: does nothing. */
void finder_addclass(const char *category, const char *classname);

/* Tests: forgets every category. */
void finder_reset_for_tests(void);

PLIX_EXTERN_C_END

#endif
