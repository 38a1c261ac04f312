/*
** Object bundles on Linux: a bundle is a folder "<name>.qxo" holding "Contents/Info.plist" and its executable
** "Contents/Linux/<name>.so". The executable is loaded with the dynamic loader (symbols bound now, kept local
** to the bundle) and checked first against this process's machine, so a bundle built for another machine
** fails with a clear reason instead of the loader's. A loaded executable is never unloaded once its entry
** point has run: the classes it registered point into it. Main thread only.
*/
#ifndef PLIX_PLATFORM_BUNDLES_H
#define PLIX_PLATFORM_BUNDLES_H

#include <stddef.h>

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _platform_bundle platform_bundle;

/* A bundle record for the folder at the full native name (a final '/' allowed); null when the name is not a
   folder, has no name before its suffix, or is too long. Nothing is loaded yet. */
platform_bundle *platform_bundle_create(const char *folder);
/* The full native name of the bundle's executable ("<folder>/Contents/Linux/<stem>.so"). */
const char *platform_bundle_executablepath(const platform_bundle *b);
/* Loads the executable: 0, or -1 with the reason (the dynamic loader's text, or the machine mismatch) in
   err (errsize bytes, always terminated). Loading twice answers 0 without loading again. */
int platform_bundle_load(platform_bundle *b, char *err, size_t errsize);
/* The address of a function the bundle's own executable defines (never one of its dependencies'), or null. */
void *platform_bundle_function(const platform_bundle *b, const char *name);
/* Frees the record; with unload set a loaded executable is unloaded too, else it stays for good. */
void platform_bundle_release(platform_bundle *b, int unload);

/* ---- ELF headers --------------------------------------------------------------------------------------- */

/* The identity of a machine as ELF headers give it: word size class, byte order and machine number. */
typedef struct platform_elfid {
    unsigned char e_class;   /* ELFCLASS32 or ELFCLASS64 */
    unsigned char e_data;    /* ELFDATA2LSB or ELFDATA2MSB */
    unsigned short e_machine;
} platform_elfid;

enum {
    PLATFORM_ELF_NOTELF = 0,       /* too short, no ELF magic, or an unknown class or byte order */
    PLATFORM_ELF_SAMEMACHINE = 1,  /* class, byte order and machine equal the reference's */
    PLATFORM_ELF_OTHERMACHINE = 2  /* a well-formed header for another class, byte order or machine */
};

/* Reads the identity from the first size bytes of a file (any bytes, any size); 1 when they begin a
   well-formed ELF header, else 0 with out untouched. */
int platform_elf_readid(const unsigned char *head, size_t size, platform_elfid *out);
/* Compares the header in the bytes with the reference identity: one of the answers above. */
int platform_elf_check(const unsigned char *head, size_t size, const platform_elfid *self);
/* This process's identity (read once from its own executable; the compiled-for machine when that fails). */
const platform_elfid *platform_elf_self(void);

PLIX_EXTERN_C_END

#endif
