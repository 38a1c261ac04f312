/*
** One snapshot as a dictionary and as a ".plixsnap" file (type 'qx@s'): the writer that builds the dictionary
** (and its file), the reader that checks one, and the helpers that name a snapshot's file, give it its folder
** and identity, find it again and delete it.
** Invariants: a snapshot file never holds a top-level "fileref" (its dictionary form may); a reader holds a
** parsed dictionary or none; a snapshot's file is deleted only where its reference says it lies, when it is a
** ".plixsnap" snapshot file whose identity is the one the reference records, and never found by a search.
*/
#ifndef PLIX_PARAMS_SNAPSHOTS_SNAPSHOT_FILE_H
#define PLIX_PARAMS_SNAPSHOTS_SNAPSHOT_FILE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

#define SNAPSHOT_SUFFIX ".plixsnap"
#define SNAPSHOT_FILETYPE PLIX_FOURCC('q', 'x', '@', 's')
#define SNAPSHOT_VERSION 2

typedef struct _snapshotwriter {
    object ob;
    symbol *name;
    symbol *origin;
    symbol *type;
    symbol *subtype;
    struct _dictionary *dictionary;   /* owned; rebuilt by snapshotwriter_createdict */
    struct _dictionary *payload;      /* owned copy, or null */
    struct _dictionary *list;         /* owned copy of the "snapshotlist", or null */
    symbol *filename;                 /* the empty symbol when none */
    symbol *folderpath;               /* the empty symbol when none */
    int64_t filepos;                  /* -1: the file holds one snapshot */
    char embed;
} t_snapshotwriter;

typedef struct _snapshotreader {
    object ob;
    struct _dictionary *dictionary;   /* owned, or null */
    struct _dictionary *payload;      /* its "snapshot", borrowed */
    struct _dictionary *list;         /* its "snapshotlist", borrowed */
    symbol *filetype, *type, *subtype;
    int64_t version, minorversion;
    symbol *name, *origin;
    symbol *filename, *folderpath;    /* from its "fileref" */
    int64_t filepos;
    int64_t compressed;
    char borrowed;                    /* the dictionary is not the reader's */
} t_snapshotreader;

/* The two classes ("nobox"); made on first use, or here at start-up. 0. */
long snapshotwriter_initclass(void);

/* ---- The writer (freed with object_free) */
/* Null when type or subtype is null. */
t_snapshotwriter *snapshotwriter_new(symbol *name, symbol *origin, const char *type, const char *subtype, char embed);
/* A writer of a snapshot dictionary: its fields, its file reference, its payload (from its file when the
** dictionary has none) and its list. Null without a dictionary. */
t_snapshotwriter *snapshotwriter_fromsnapshot(struct _dictionary *d);
void snapshotwriter_addpayload(t_snapshotwriter *x, struct _dictionary *payload);
/* As addpayload, taking the dictionary over instead of copying it. */
void snapshotwriter_takepayload(t_snapshotwriter *x, struct _dictionary *payload);
void snapshotwriter_addlist(t_snapshotwriter *x, struct _dictionary *list);
void snapshotwriter_addfileref(t_snapshotwriter *x, symbol *filename, symbol *folderpath, int64_t filepos);
void snapshotwriter_ensure_suffix(t_snapshotwriter *x);
void snapshotwriter_setembed(t_snapshotwriter *x, char embed);
void snapshotwriter_setorigin(t_snapshotwriter *x, symbol *origin);
void snapshotwriter_resetfilename(t_snapshotwriter *x);
t_plixerr snapshotwriter_createdict(t_snapshotwriter *x, long withfileref);
/* A new dictionary the caller frees, with the file reference (the writer's own, handed over: a new one is made
** for the writer). 0. */
t_plixerr snapshotwriter_buildtodictionary(t_snapshotwriter *x, struct _dictionary **out);
/* As snapshotwriter_buildtodictionary, the payload moved into the new dictionary rather than copied: the writer
** holds none afterwards (for a writer given up once its snapshot is built). */
t_plixerr snapshotwriter_buildtodictionary_taking(t_snapshotwriter *x, struct _dictionary **out);
/* The JSON text without the file reference, in a new handle the caller frees. */
t_plixerr snapshotwriter_buildtohandle(t_snapshotwriter *x, t_handle *out);
/* Writes the file (made or replaced whole, type 'qx@s'). An error code. */
t_plixerr snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path);
/* Names the file when it has no name (a new one in its folder, the snapshot folder without one) and writes
** it. 0, or -1 when no folder resolves. */
t_plixerr snapshotwriter_writefilesnapshot(t_snapshotwriter *x);

/* ---- The reader (freed with object_free) */
t_snapshotreader *snapshotreader_new(void);
/* Over a copy of d; null when it is not a snapshot. */
t_snapshotreader *snapshotreader_from_dictionary(struct _dictionary *d);
t_snapshotreader *snapshotreader_from_filename(const char *filename, short path);
/* The reader of the file the reader's reference names (at its folder); null when it does not resolve. */
t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x);
/* A name or path name looked up among snapshot files (also with ".plixsnap" added); null or the empty symbol
** shows the open dialog. The dictionary it gives out carries a reference to the file found. */
t_snapshotreader *snapshotreader_from_userpath(symbol *name, long import);
/* 0, or -1 when a required key is missing or the version is above 2. */
t_plixerr snapshotreader_parse(t_snapshotreader *x, struct _dictionary *d);
long snapshotreader_fitstype(t_snapshotreader *x, long count, symbol **types, long allowlist);
/* Out copies the caller frees, or null. */
void snapshotreader_getsnapshot(t_snapshotreader *x, struct _dictionary **out);
void snapshotreader_getpayload(t_snapshotreader *x, struct _dictionary **out);
/* The payload without a copy: the dictionary's own (*owned 0), or one read from its file (*owned 1, the caller
** frees it); null when there is none. */
struct _dictionary *snapshotreader_payloadref(t_snapshotreader *x, long *owned);
/* A reader over d itself, which the reader does not own and d must outlive; null when d is no snapshot. */
t_snapshotreader *snapshotreader_over(struct _dictionary *d);
void snapshotreader_getlist(t_snapshotreader *x, struct _dictionary **out);
symbol *snapshotreader_getname(t_snapshotreader *x);
symbol *snapshotreader_getorigin(t_snapshotreader *x);
long snapshotreader_haspayload(t_snapshotreader *x);
long snapshotreader_haslist(t_snapshotreader *x);
symbol *snapshotreader_getfileid(t_snapshotreader *x);

/* ---- Snapshot dictionaries */
symbol *snapshot_getname(struct _dictionary *d);
symbol *snapshot_getorigin(struct _dictionary *d);
symbol *snapshot_gettype(struct _dictionary *d);
symbol *snapshot_getsubtype(struct _dictionary *d);
char snapshot_getembed(struct _dictionary *d);
void snapshot_setname(struct _dictionary *d, symbol *name);
/* Does nothing: a stored snapshot keeps the embed flag it was written with. */
void snapshot_setembed(struct _dictionary *d, char embed);
symbol *snapshot_getfileid(struct _dictionary *d);
void snapshot_getfilepathandname(struct _dictionary *d, symbol **folderpath, symbol **filename);
/* The snapshot's file: at its stored folder first, then along the search path. 0, or an error (-1 without a
** file name); name holds MAX_FILENAME_CHARS bytes. */
t_plixerr snapshot_getfilenameandvol(struct _dictionary *d, char *name, short *path);
long snapshot_fileexists(struct _dictionary *d);
/* Deletes the snapshot's own file (see the invariants) and takes it out of the file database; 0 when a file was
** deleted, -1 when nothing was. */
t_plixerr snapshot_deletefile(struct _dictionary *d);
void snapshot_append_fileref(struct _dictionary *d, symbol *name, symbol *filename, symbol *folderpath, symbol *origin,
                             int64_t filepos);
/* The MD5 of the file's full name, the origin and the position ("-1" for a file of one snapshot). */
symbol *snapshot_createfileid(const char *filename, short path, symbol *origin, int64_t filepos);
/* The folder file snapshots go to without one of their own; the empty symbol when none can be had. */
symbol *snapshot_snapshotfolder(void);
/* A file name not yet used in the writer's folder: "<name>.plixsnap", then "_<yyyymmdd>", then "_<n>". */
symbol *snapshot_newname(t_snapshotwriter *x);
/* The file of an export: the path name's, or the save dialog's. 0, or 1 when cancelled. */
long snapshot_userpathtofilename(symbol *pathname, symbol *snapshotname, char *filename, short *path);

PLIX_EXTERN_C_END

#endif
