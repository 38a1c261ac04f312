/*
** Object creation by name and plug-in object bundles. newload turns a box's first word into an object: a
** loaded "box" class, a creator named by the object name table, a plug-in bundle (".qxo", type 'iLaX') found
** on the search path, or an abstraction file, in that order; a name none of them gives is reported once as
** "No such object". Bundles load through the platform's bundle layer with the standard error stream
** captured; a failed bundle is remembered until the main thread's low-priority queue next runs, so a burst
** of boxes of one broken bundle reports it once. Everything here runs on the main thread.
*/
#ifndef PLIX_FILES_PLUGINS_PLUGINS_H
#define PLIX_FILES_PLUGINS_PLUGINS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* ---- Creation by name ------------------------------------------------------------------------------------ */

/* The "anything" method of the new-object pseudo-object: the new object or null; the preset of
   loader_setpath is cleared afterwards whatever happened. */
void *newload(symbol *name, short ac, atom *av);
/* The search itself; with setclass non-zero an abstraction patcher is sent "setclass". */
void *newload_internal(symbol *name, short ac, atom *av, long setclass);
/* Loads the bundle file name in path and makes an instance of the class name (or of the file's name without
   its plug-in suffix); null while memory is short or when nothing could be made. */
void *extload(const char *filename, short path, symbol *classname, short ac, atom *av, long ignored);

/* An instance of the loaded "box" class of that name (exact, then without case, then without a plug-in
   suffix). *found is 1 when a class was found (or memory is short), whether or not an instance came. */
void *auxtable_search(long *found, symbol *name, short ac, atom *av);
/* An instance of a "box" class named like the file, loading it when needed; null when none. */
void *auxtable_checkname(const char *filename, short ac, atom *av);
/* The registered name of the loaded "box" class of that name (without case), or null. */
symbol *auxtable_checksym(symbol *name);

/* ---- Loading bundles ------------------------------------------------------------------------------------- */

/* 0 when the bundle file name in path was loaded (from an open collective or as a ".qxo" bundle), else
   an error: -1, or the file layer's code when the file cannot be reached. */
long external_load(const char *filename, short path, symbol *classname);
/* A bundle file opened as a document (dropped, or named on the command line): loaded under the name table's
   object name for the file; 0 done. The loaders reach it through their hook. */
long plugins_load_file(const char *name, short path, t_fourcc type);
/* The bundle loader: mem must be null; 0 loaded and its entry point run, else -1 after posting why. */
long external_bundleload(void *mem, const char *filename, const char *classname, short path);
/* Old code-fragment files are never loaded: posts why when g_plix_nocfmload is on; always 0. */
long external_fragload(void *ignored, const char *filename, void *ignored2, short path, long ignored3);
/* When non-zero (the default) a request to load an old code-fragment file is reported. */
extern short g_plix_nocfmload;

/* The load-failure cache: full names of bundles whose load failed, emptied by a low-priority deferred call
   queued at every failure. check answers 1 only for a remembered bundle. */
void external_loadfailset(short path, const char *filename);
long external_loadfailcheck(short path, const char *filename);
void external_loadfailclear(void);

/* Standard error capture around a bundle's executable load: open starts it (once), close restores the
   stream, post posts each captured non-empty line as " %s" and forgets the text. */
void install_openredirect(void);
void install_closeredirect(void);
void install_postredirect(void);

/* ---- Retired entry points ------------------------------------------------------------------------------------ */

void Install(void);                 /* does nothing */
void newobject_reset(void);         /* does nothing */
long force_install(void);           /* posts "force_install: no longer supported" as a bug line; 0 */

/* ---- Start-up ---------------------------------------------------------------------------------------------- */

/* Points the kernel's class loader (class_load) and plug-in suffix removal, and the loaders' opening of a
   bundle file as a document, at this module. Called with the file layer's kernel seams, before the kernel
   starts. */
void plugins_fill_kernel_seams(void);

PLIX_EXTERN_C_END

#include "files/plugins/seams.h"

#endif
