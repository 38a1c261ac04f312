/*
** Properties of plug-in object bundles and the check of factory bundles against the shipped version. A
** bundle ("<name>.qxo") describes itself in "Contents/Info.plist": its version text under "CFBundleVersion"
** and a dictionary of text properties under "NrvObjectProperties". Properties are read once per file name
** and kept for the whole run, whatever folder a later request names. Main thread only; no lock.
*/
#ifndef PLIX_FILES_COLLECTIVES_BUNDLEPROPS_H
#define PLIX_FILES_COLLECTIVES_BUNDLEPROPS_H

#include <stddef.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* The version this system ships its factory bundles with: 8.0.5 as major * 256 + minor * 16 + patch. */
#define BUNDLEPROPS_SHIPPED_MAJOR 8
#define BUNDLEPROPS_SHIPPED_MINOR 0
#define BUNDLEPROPS_SHIPPED_PATCH 5
#define BUNDLEPROPS_SHIPPED_VERSION 0x805

#define BUNDLEPROPS_MAXKEY 255     /* bytes of a property key kept (cut at a character boundary) */
#define BUNDLEPROPS_MAXVALUE 511   /* bytes of a property value kept */
#define BUNDLEPROPS_MAXVERSION 63  /* bytes of the version text read */
#define BUNDLEPROPS_MAXPLIST (4L * 1024 * 1024) /* a larger Info.plist is not read */

/* ---- The information property list ------------------------------------------------------------------------ */

/* What a bundle's Info.plist says, parsed from its bytes. */
typedef struct _bundleplist t_bundleplist;

/* Parses any bytes; null when they are not a well-formed property list whose top element is a dictionary
   (inside "plist" or alone). Only text values count: a property or version of another kind is absent. */
t_bundleplist *bundleplist_parse(const char *bytes, size_t size);
void bundleplist_free(t_bundleplist *p);
/* The version text (at most BUNDLEPROPS_MAXVERSION bytes), or null when there is none or it is not text. */
const char *bundleplist_version(const t_bundleplist *p);
/* 1 when the list holds "NrvObjectProperties" as a dictionary (possibly empty). */
long bundleplist_hasproperties(const t_bundleplist *p);
/* The properties in file order (a repeated key appears each time); keys and values are valid UTF-8 cut to
   their limits. Index past the count: null. */
long bundleplist_propertycount(const t_bundleplist *p);
const char *bundleplist_propertykey(const t_bundleplist *p, long index);
const char *bundleplist_propertyvalue(const t_bundleplist *p, long index);
/* Reads "%d.%d.%d" from the text: numbers that are missing count as 0, numbers past the range of int are
   held at its bounds. Answers major * 256 + minor * 16 + patch (no masking). */
long long bundleplist_versionnumber(const char *text, int *major, int *minor, int *patch);

/* ---- Bundles ------------------------------------------------------------------------------------------------- */

/* A bundle on disk: its folder and, once asked, its information list. */
typedef struct _bundleinfo t_bundleinfo;

/* The bundle of that file name in that folder (the caller releases it); null when it is not a bundle folder. */
t_bundleinfo *classfilename_loadbundle(const char *filename, short path);
void classfilename_releasebundle(t_bundleinfo *b);
/* The bundle's information list (owned by the bundle), or null when Info.plist is missing, too large or
   not a property list. */
const t_bundleplist *bundleinfo_getinfo(t_bundleinfo *b);

/* ---- Properties ---------------------------------------------------------------------------------------------- */

/* The value of the key for the file the class was loaded from, or null. */
symbol *class_getproperty(plixclass *c, symbol *key);
symbol *classfilename_getproperty(const char *filename, symbol *key);
/* path 0: the file is looked for among plug-in object files along the search path. */
symbol *classfilename_getproperty_forfile(const char *filename, short path, symbol *key);
/* Reads the file's properties into table (key symbol -> value symbol): 0, or -1 when the file, its bundle
   or its information list is missing. readproperties locates the file when path is 0. */
long classfilename_readproperties(const char *filename, short path, struct _hashtab *table);
long classfilename_doreadproperties(const char *filename, short path, struct _hashtab *table);

/* 0 when path is 0, the bundle is not a factory bundle ("nrvfactoryexternal" "yes"), cannot be read, or has
   the shipped version; 1 when newer, -1 when older, reported as a bug line when report is non-zero. */
long classfilename_verify_version(const char *filename, short path, const char *classname, long report);


PLIX_EXTERN_C_END

#endif
