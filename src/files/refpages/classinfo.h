/*
** The class-information provider: a box class's reference page "<name>.plixref.xml", found on the search
** path and read into its dictionary (data/xml/refpage_xml.h), kept in a cache until it is invalidated. A
** class name is outside text: it is only ever a file name, so one with a folder separator or a leading dot
** finds nothing. Lookups that find nothing are cached too. The cache owns every dictionary it answers: a
** caller keeps one no longer than the next invalidation. Main thread.
*/
#ifndef PLIX_FILES_REFPAGES_CLASSINFO_H
#define PLIX_FILES_REFPAGES_CLASSINFO_H

#include "kernel/types.h"

struct _dictionary;

PLIX_EXTERN_C_BEGIN

/* The class information of the name in the class namespace ("box" when null or empty), or null. Only "box"
   classes have pages; a page that cannot be read posts "reference page %s refused: %s" once. */
struct _dictionary *refpage_classinfo_get(symbol *classnamespace, symbol *classname);

/* Empties the cache ("invalidaterefcache"): every dictionary answered before is freed. */
void refpage_classinfo_invalidate(void);

/* The number of names the cache holds, found or not. */
long refpage_classinfo_cached(void);

/* The folders of reference generation ("setrefgensourcepath", "setrefgendestinationpath", "setrefgentestpath"):
   path ids stored for it, 0 when none. */
void refpage_setsourcepath(short path);
void refpage_setdestinationpath(short path);
void refpage_settestpath(short path);
short refpage_sourcepath(void);
short refpage_destinationpath(void);
short refpage_testpath(void);

PLIX_EXTERN_C_END

#endif
