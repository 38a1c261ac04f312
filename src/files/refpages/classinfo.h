/*
** The class-information provider: a box class's reference page "<name>.plixref.xml", found on the search
** path and read into its dictionary (data/xml/refpage_xml.h), kept in a cache until it is invalidated. A
** class name is outside text and only ever becomes one file name in the folder searched: the characters a file
** name cannot hold are written in percent form (refpage_filename), and a name with a leading dot finds
** nothing. Lookups that find nothing are cached too. The cache owns every dictionary it answers: a
** caller keeps one no longer than the next invalidation. Main thread.
*/
#ifndef PLIX_FILES_REFPAGES_CLASSINFO_H
#define PLIX_FILES_REFPAGES_CLASSINFO_H

#include "kernel/types.h"

struct _dictionary;

PLIX_EXTERN_C_BEGIN

/* The page's file name for a class name, "<stem>.plixref.xml", into out (size bytes): the name with "%" and
   every character that cannot be part of a file name on some system ("/", "\\", ":", "*", "?", "\"", "<",
   ">", "|", control characters) written as "%" and two upper-case hexadecimal digits, so that "/" is filed
   as "%2F.plixref.xml" and "%" as "%25.plixref.xml"; no name maps to another's file. Answers 0, or -1 with
   out empty for a name refused: empty, beginning with "." (".", "..", "../x" and hidden files), or too long
   for out. scripts/gen_refpages.py writes the pages under the same names. */
long refpage_filename(const char *classname, char *out, long size);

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
