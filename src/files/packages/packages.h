/*
** Packages: folders in the package roots that bundle content ("package-info.json" describes each). The
** registry finds them, checks them against this platform, records where each copy lives and which domain it
** came from, keeps the user's enable state and preferred domain in "plixpackages.json", and puts the standard
** sub-folders of every enabled package on the search path. Archives install into the user package root (now,
** or at the next start when code that cannot be unloaded is involved), are backed up and removed; a watcher
** rebuilds the registry when a root changes. Main thread only; no locks. In safe mode nothing is built.
*/
#ifndef PLIX_FILES_PACKAGES_H
#define PLIX_FILES_PACKAGES_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _linklist;

/* Domains of a package copy (bits of "domain" and "domains"). */
enum {
    PACKAGE_DOMAIN_NONE = 0,      /* known only from a translation folder, or from an unknown root */
    PACKAGE_DOMAIN_BASE = 1,      /* one of the base packages in an application-side root */
    PACKAGE_DOMAIN_USER = 4,      /* in the user package root: the only removable copies */
    PACKAGE_DOMAIN_APP = 32       /* any other package in an application-side root */
};

/* What packages need of the layers above. Empty: no preferences folder (an empty package preference
   dictionary that is never written), no safe mode, nothing loaded, nothing told. */
typedef struct packages_seams {
    /* the preferences folder (preferences_path with an empty name); 0 and the id, or non-zero */
    short (*preferences_folder)(short create, short *path);
    long (*safemode)(void);                     /* non-zero: packages are skipped */
    void (*startup_doload)(short path);         /* loads a package's "init" or "extensions" folder */
    void (*extras_update)(void);                /* the Extras menu rebuilds its package part */
    void (*lessons_harvest)(void);              /* lessonbrowser_harvestlessons */
    void (*plixdb_config)(void);                /* the file database hears of a new registry */
    void (*quittask_install)(method fn, void *arg);
} packages_seams;
extern packages_seams g_packages_seams;

/* ---- The registry ---------------------------------------------------------------------------------- */

/* Sets up the roots, the "packages" class and the package watcher once. */
void packages_initpaths(void);
/* Builds the registry and puts the enabled packages' sub-folders on the search path. */
void packages_path_build(void);
/* A build, then the Extras menu, then (notify non-zero) the package manager. */
void packages_rebuild(long notify);
/* The sub-folder of that name ("." the package folder itself) of every enabled package, as path ids in a
   new list the caller frees (the items are plain numbers). extra < 0: that folder first; extra > 0: the
   application's own folder of the name first (for "." the support folder). */
struct _linklist *packages_createsubpathlist(const char *name, long extra);
/* The files ending in suffix in those folders: folders gets the list, files a dictionary from base name to
   a record (file name, base name, folder); either may be null (the result is then freed). 0. */
long packages_getsubpathcontents(const char *name, const char *suffix, long extra, struct _linklist **folders,
                                 struct _dictionary **files);
/* The record of one file of packages_getsubpathcontents (a raw block owned by the dictionary). */
typedef struct _package_file {
    symbol *filename;
    symbol *basename;
    short path;
} t_package_file;
short packages_getpackagepath(const char *name);            /* the package's folder, or 0 */
long packages_getenable(const char *name);                  /* 1 unless recorded disabled */
/* state 1 enables, 0 disables, -1 forgets the package's preferences */
void packages_enablepackage_internal(const char *name, long state, long notify);
long packages_getactivedomain(const char *name);            /* the preferred domain, 0 when none */
/* 0 done, 1 a restart is needed, -1 no package preferences */
long packages_setactivedomain(const char *name, long domain);
struct _dictionary *packages_cloneinfo(long compact);       /* a new dictionary for the caller */
symbol *packages_getlogicalname(symbol *name);
const char *const *packages_getsearchpaths(void);           /* the twenty search kinds, null-terminated */
void packages_settranslation(symbol *translation, short folder);
void *packages_getserverpackages(void);                     /* null: no package server */
long packages_hasupdates(void);                             /* 0 */
/* The registry itself (name -> info dictionary), or null before the first build. Not to be freed. */
struct _dictionary *packages_getinfodict(void);

/* ---- Installation, removal, watcher ---------------------------------------------------------------- */

/* Installs an archive: 0 installed, 1 scheduled for the next start, -1 failed. */
long packages_unpack(const char *name, short path, long overwrite, long stamp);
/* 0 removed, 1 scheduled for the next start, -1 not removable or not deleted. */
long packages_removepackage(symbol *name);
void packages_removepackage_infodict(symbol *name);
long packages_needsrestart(short packagefolder);
long packages_ismodified(symbol *name);
void packages_notifymanager(void);
/* The start-up pass: pending removals, then pending installs. */
void packages_startup(void);
short packages_userroot(void);                  /* the user package root (made when needed), or 0 */

/* The roots as this process sees them: the built-in root, the application root and the user package root
   (0 for none), replacing those set up from the standard folders; for tests. Call before the first build.
   Roots given so are not watched. */
void packages_setroots(short builtin, short app, short user);

/* The layer's start-up: fills the file layer's package seams. */
void packages_fill_seams(void);

PLIX_EXTERN_C_END

#endif
