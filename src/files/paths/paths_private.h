/*
** Shared inside the path layer: the special folders' native names that name conversion needs, the
** reference layout behind t_fsref, and the table's switches for measuring it. Not for other modules.
*/
#ifndef PLIX_FILES_PATHS_PRIVATE_H
#define PLIX_FILES_PATHS_PRIVATE_H

#include "files/files.h"

#include <string>
#include <sys/stat.h>

/* Folders named by special volumes, by their name kinds; PATHS_PREFS_FOLDER is the preferences folder
   (the plug-in information volumes live under it). */
enum { PATHS_PREFS_FOLDER = 100 };
/* The folder's native full name without a final separator; false when it cannot be found. */
bool paths_specialfolder_native(int kind, std::string *out);

/* What a t_fsref holds: the identity and the real native name as its folder and last name (interned
   symbols: they never move). The root folder has an empty folder and name. */
struct paths_fsref {
    uint32_t magic;         /* PATHS_FSREF_MAGIC when valid */
    uint32_t mode;          /* st_mode */
    uint64_t dev;
    uint64_t ino;
    struct symbol *folder;
    struct symbol *name;
    int64_t atime, mtime, ctime;
    uint64_t size;
};
#define PATHS_FSREF_MAGIC 0x46535246u
static_assert(sizeof(paths_fsref) <= sizeof(t_fsref), "a reference fits the opaque record");
static_assert(alignof(paths_fsref) <= alignof(t_fsref), "the opaque record is aligned for it");

/* Makes a reference from a native name; follow resolves a last component that is a link. 0 or a code. */
short paths_fsref_make(const char *native, bool follow, t_fsref *ref);
/* Makes a reference from a known real name and status. */
void paths_fsref_set(t_fsref *ref, const char *real, const struct stat *st);
/* The same from the real folder's symbol (empty for the root) and the entry's name. */
void paths_fsref_setin(t_fsref *ref, struct symbol *folder, struct symbol *name, const struct stat *st);
const paths_fsref *paths_fsref_get(const t_fsref *ref); /* null when not valid */
bool paths_fsref_same(const t_fsref *a, const t_fsref *b);
/* The reference's name in composed form (FSRefMakePathFormC); 0 or -1. out holds MAX_PATH_CHARS. */
short FSRefMakePathFormC(const t_fsref *ref, char *out, long size);

/* The file reference of a name in a folder; with id 0 a full name stands for itself, other names are
   in the default folder. Collective volumes fail. 0 or -1. */
short paths_fileref_at(short path, const char *name, t_fileref *f, short resolve);
/* A folder's record by id with its id and reference only (its full name left empty, to be filled when
   needed): for questions about a name in the folder, which never read the full name. 0, or -1 as
   path_getrecord. */
short paths_getrecord_ref(short path, t_pathobject *out);
/* The native full name of a reference. */
std::string paths_fsref_native(const t_fsref *ref);

/* The table: with the index on (the default), registration and look-up by name go through a hash of the
   keys kept beside the slot array; off, they scan the slots. Ids and answers are the same either way. */
void pathtable_useindex(bool on);
/* The table's copy of the default folder (the first folder of the default list, which owns the truth and
   writes this copy whenever it changes): id 0 resolves through it on any thread. */
short pathtable_getdefaultid(void);
void pathtable_setdefaultid(short path);
/* Empties the table (tests and measurements only; ids handed out before become unknown). */
void pathtable_reset(void);

/* Special folders: forget what was found (tests). */
void paths_standardfolders_reset(void);

#endif
