/*
** What creation by name and bundle loading ask of subsystems that come later (collectives, packages, bundle
** properties) or sit above the file layer. Each member is filled by its owner when it starts; an empty
** member is the "not found" written beside it, so until then no collective lends a class, no package is
** named for a missing object and no bundle version is checked.
*/
#ifndef PLIX_FILES_PLUGINS_SEAMS_H
#define PLIX_FILES_PLUGINS_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

typedef struct plugins_seams {
    /* xpcoll_extload: 0 when an open collective provided the class of the bundle file, anything else
       when not. Empty: no collective has it. */
    long (*xpcoll_extload)(const char *filename, short path, symbol *classname);
    /* packages_getserverpackages: the dictionary of the server's packages (not owned), or null. Empty: null. */
    struct _dictionary *(*packages_getserverpackages)(void);
    /* classfilename_verify_version: compares a loaded bundle with its shipped copy. Empty: nothing. */
    void (*classfilename_verify_version)(const char *filename, short path, const char *classname, long flag);
} plugins_seams;

extern plugins_seams g_plugins_seams;

PLIX_EXTERN_C_END

#endif
