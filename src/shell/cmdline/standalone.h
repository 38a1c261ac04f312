/*
** The standalone start and the small entry points kept for plug-in hosts, the device edition and
** application builders. A standalone is an application whose resources folder holds a collective named
** after its executable ("<executable>.qxf"); it opens that collective from the main-thread queue once
** start-up is done. The collective reader is reached through a seam (empty: nothing opens).
*/
#ifndef PLIX_SHELL_CMDLINE_STANDALONE_H
#define PLIX_SHELL_CMDLINE_STANDALONE_H

#include "kernel/types.h"
#include "platform/platform_bundles.h"

PLIX_EXTERN_C_BEGIN

#define SINGLE_FILENAME_BYTES 512

/* The collective's file name into buf (at least SINGLE_FILENAME_BYTES; cut to fit, always ended). */
void single_filename(char *buf);
long single_check(void);             /* 1 when the collective exists in the resources folder */
void single_open(void);              /* the same test, remembered for single_checkappforfiles */
/* Opens and loads the collective when it was found and still exists; the collective, or null. Queued on
** the main-thread queue by a standalone's start-up. */
void *single_checkappforfiles(void);
/* The collective reader's open with loading (empty: nothing opens). */
extern void *(*g_single_xpcoll_open)(const char *name, short path, t_fourcc type, long load);

/* The bundle holding the code at the address: the application's own bundle when an enclosing bundle is it,
** else the innermost bundle around the code's file; null when that file lies in no bundle ("Contents"). A
** bundle is a folder holding "Contents"; the application's own is the one whose "Contents" holds the running
** executable. The caller releases it (platform_bundle_release, unload 0). */
platform_bundle *GetCurrentlyExecutingBundleOfFunction(const void *code);
platform_bundle *GetCurrentlyExecutingBundle(void); /* the same for the application's own code */
long BundleIsPlix(const platform_bundle *b);        /* 1 when it is the application's own bundle, else 0 */

void collective_load(void);          /* empty */
void plug_setoptions(long audio, long midi, void *extra);
void plug_getoptions(long *audio, long *midi, void **extra);
void plug_init(void);                /* empty */
void plug_free(void);                /* empty */
void xvt_init(void);                 /* empty */
long xvt_idle(void);                 /* runs the main-thread queue once; 0 */
void appbuilder_register(void);      /* empty */
void appbuilder_keyword(void);       /* empty */
long plix_debug_is_debugger_attached(void); /* 0 */

PLIX_EXTERN_C_END

#endif
