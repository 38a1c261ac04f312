/*
** Shared state of the package registry and the installer: the roots, the registry, the package preferences,
** the removed-package set and the start-up pass flag. Main thread only.
*/
#ifndef PLIX_FILES_PACKAGES_PRIVATE_H
#define PLIX_FILES_PACKAGES_PRIVATE_H

#include "files/packages/packages.h"

#include <set>
#include <string>

struct _dictionary;

/* The roots in scan order (built-in, application, user), 0 where there is none. */
short packages_root(int index);
enum { PACKAGES_ROOT_BUILTIN = 0, PACKAGES_ROOT_APP = 1, PACKAGES_ROOT_USER = 2, PACKAGES_ROOT_COUNT = 3 };

/* The names forgotten since the application started. */
std::set<std::string> &packages_removedset();
/* Set while the start-up pass runs (and, as the pass is the first thing done, from the application's start
   until then): nothing is deferred, extensions are not loaded, lessons are not harvested. */
extern char g_packages_startuppass;

bool packages_safemode();
/* The info of a package by exact or case-insensitive name, or null. */
struct _dictionary *packages_findinfo(const char *name);
/* A plain folder name: not empty, no "/" or "\\", not "." or "..", not starting with ".". */
bool packages_plainname(const char *name);
/* The twenty search kinds and "snippets". */
extern const char *const g_packages_snippets;

/* The package watcher: stops and restarts every root's watcher around the installer's own changes. */
void packagewatcher_ensure(void);
void packagewatcher_stopall(void);
void packagewatcher_startall(void);

/* Forgets the registry, the package preferences, the translation table and the removed set, so the next
   build starts afresh (tests). */
void packages_reset(void);

/* The single "packages" instance (answers "getsubpaths"), or null before the roots were set up. */
object *packages_instance(void);

/* A number of the key, or def when missing or not a number; a text (string or symbol) of the key, or null.
   Both answer "missing" for a null dictionary. */
t_atom_long packages_longat(struct _dictionary *d, const char *key, t_atom_long def);
const char *packages_textat(struct _dictionary *d, const char *key);

/* The archive class ("plixzlib", nobox). */
void plixzlib_initclass(void);

#endif
