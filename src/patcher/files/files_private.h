/*
** Shared inside the patcher's file code: the key table that reads and writes the patcher's fields by their
** file keys (the patcher's attributes are not registered as kernel attributes, so the file code goes to the
** record directly), and the registration of the file messages on the patcher class. Main thread only.
*/
#ifndef PLIX_PATCHER_FILES_PRIVATE_H
#define PLIX_PATCHER_FILES_PRIVATE_H

#include "patcher/patcher_records.h"

#include <cstddef>

struct _dictionary;
struct plixclass;

/* How a field is held in the record and in the file. */
enum jpatcher_filekind {
    FILEKEY_CHAR,      /* char, written as an integer */
    FILEKEY_INT32,     /* int32_t */
    FILEKEY_DOUBLE,    /* double */
    FILEKEY_SYM,       /* symbol *, never null once read */
    FILEKEY_RECT,      /* t_rect: four numbers */
    FILEKEY_SIZE,      /* t_size: two numbers, taken only when exactly two are given */
    FILEKEY_RGBA       /* t_jrgba: four numbers */
};

typedef struct jpatcher_filekey {
    const char *name;            /* the file key */
    jpatcher_filekind kind;
    size_t offset;               /* of the field in t_jpatcher */
    long min, max;               /* integers read are clipped to these when min < max */
} jpatcher_filekey;

/* The entry of a file key, or null when the patcher keeps no field under that key. */
const jpatcher_filekey *jpatcher_filekey_find(const char *name);
/* Every entry, in table order; *count receives their number. */
const jpatcher_filekey *jpatcher_filekey_all(long *count);
/* Appends the field's value under its key (nothing for an unknown key). */
void jpatcher_filekey_write(t_jpatcher *x, struct _dictionary *d, const char *name);
/* Reads the key into the field when the dictionary holds a value of a fitting kind; true when it did. */
bool jpatcher_filekey_read(t_jpatcher *x, struct _dictionary *d, const char *name);

/* The file type of a patcher of that class namespace: "JSON" for "box" (and none), else the fifth letter and
   the first three in upper case, '_' standing for each letter a short name lacks. */
symbol *jpatcher_filetype_fornamespace(symbol *ns);

/* The patcher at which the outermost save under way began, or null outside a save. */
t_jpatcher *jpatcher_files_savetop(void);

/* While x's text is written (after its boxes were), what the walk of its own boxes met, when x holds the boxes
   it met still: whether any box's object may hold a subpatcher, whether any is of a class loaded from a file,
   and (when dependencies is not null) whether any may name a dependency: an object that may hold a subpatcher,
   of a class name the box registry finds loaded from a file, or with a "fileusage" method. False when nothing
   is known. */
bool jpatcher_files_boxesmet(t_jpatcher *x, bool *subpatchers, bool *fileclasses, bool *dependencies = nullptr);

/* jpatcher_getdirty, with or without the walk into x's subpatchers (without: for a patcher known to hold none). */
long jpatcher_files_getdirty(t_jpatcher *x, bool subpatchers);

/* The patcher's file text, {"patcher": ...} as the JSON writer lays it out (zero-terminated), into a new
   handle the caller owns: the same bytes as jpatcher_appendtodictionary into an empty dictionary written by
   the JSON writer, but each of the patcher's own boxes and cords is written at once, straight from it (or,
   when its class makes its entry itself, from its dictionary, freed at once), so the whole patcher never
   stands as one dictionary. */
t_plixerr jpatcher_writetext(t_jpatcher *x, t_handle *out);

/* Gives the files layer's merges of collectives the patcher's side ("classupdate", "setcoll", "name", class
   updates of every patcher). Run by the patcher class's set-up; running it again changes nothing. */
void jpatcher_collseams_fill(void);
/* The collective a patcher was loaded from: its device files unfrozen for the patcher and project (nothing
   when the object is no collective), and its volume (0 when it is none). */
void jpatcher_collective_unfreeze(object *collective, t_jpatcher *p, object *project);
t_atom_long jpatcher_collective_vol(object *collective);

#endif
