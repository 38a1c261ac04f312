/*
** Collectives: one file ('qx@c', ".qxf") carrying a patcher and the files it needs. The file is a header
** chunk, the entries' bytes, then a directory chunk; every integer is big-endian. An open collective is a
** volume: a positive path id under which its entries are found by name and type and opened as byte ranges.
** Every length and offset read from a collective is checked against the file before it is used, entry data
** lies within the first 2 GiB, and entry names are plain file names (see xpcoll_plainname).
*/
#ifndef PLIX_FILES_COLLECTIVES_H
#define PLIX_FILES_COLLECTIVES_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Entry flags as stored in the directory; other bits are kept as read. */
enum {
    XPCOLL_FLAG_LOADATOPEN = 0x01,
    XPCOLL_FLAG_RESOURCE = 0x02, /* never found by name */
    XPCOLL_FLAG_LEGACYRES = 0x04,
    XPCOLL_FLAG_EXTRACT = 0x08,
    XPCOLL_FLAG_MAINPATCHER = 0x10, /* what a look-up without a name finds */
    XPCOLL_FLAG_LOWPRIORITY = 0x20  /* a file of the same name outside the collective wins */
};

/* Error codes of the reader beside -1 (a wrong or unreadable chunk). */
enum {
    XPCOLL_ERR_MALFORMED = -2, /* a length, offset or name that does not fit the file */
    XPCOLL_ERR_TOOLARGE = -3   /* entry data past 2 GiB */
};

#define XPCOLL_MAXNAME 511 /* bytes of a text field before its NUL */
#define XPCOLL_MEMORYFOLDER 0x7FFF

typedef struct _xpcoll t_xpcoll;

/* One entry of a collective; released with the collective's entry list. */
typedef struct _xpcentry {
    t_xpcoll *e_coll;
    symbol *e_key;    /* the file name with ASCII letters lower-cased; null when unnamed */
    int32_t e_offset; /* from the start of the collective's file; never negative once read */
    t_fourcc e_type;
    int32_t e_size;
    t_fourcc e_restype;
    symbol *e_resname;
    long e_flags;
    long e_resid;
    long e_version;
    symbol *e_author;
    t_fourcc e_creator;
    long e_creatorversion;
    long e_compression;
    long e_checksum;
    symbol *e_decoder;  /* the empty symbol when none */
    symbol *e_filename; /* as stored, case kept; null when unnamed */
    uint32_t e_moddate; /* seconds since 1904, local time; 0 none */
    short e_diskpath;
    uint32_t e_diskmoddate;
    long e_disksize;
    long e_mergeaction; /* 2 for a new entry */
    struct _xpcentry *e_next;
} t_xpcentry;

typedef long (*xpcoll_clientfn)(void *arg, t_xpcoll *coll, void *loaded);

/* An open collective: a kernel object of the class "xpcoll". */
struct _xpcoll {
    object c_ob;
    symbol *c_name;
    t_xpcentry *c_entries; /* directory order, then the order added */
    short c_vol;           /* 0 while being written: never found by volume */
    short c_folder;        /* XPCOLL_MEMORYFOLDER for a collective held in memory */
    t_filehandle c_file;
    short c_loadac;
    atom *c_loadav;
    long c_resfile; /* always 0: legacy resource files are not read */
    short c_loading;
    long c_refcount;
    void *c_clientarg;
    xpcoll_clientfn c_clientfn;
    long c_flags; /* bit 0: passed over by searches by name */
    long c_conflicts, c_unresolved, c_countsstale;
    short c_tempfolder;
    uint64_t c_filesize; /* the file's length when the directory was read */
    struct _xpcoll *c_nextopen;
};

/* ---- Chunks ---------------------------------------------------------------------------------------------- */

/* One chunk being read. A chunk read from the file owns its payload; a sub-chunk points into its parent's
   payload. Invariant: c_cursor <= c_length - 8 and the payload holds c_length - 8 bytes. */
typedef struct _xpcchunk {
    struct _xpcchunk *c_parent;
    unsigned char *c_payload;
    uint32_t c_length; /* as stored, header included */
    t_fourcc c_type;
    uint64_t c_filepos; /* of the payload, for a chunk read from the file */
    uint32_t c_cursor;
    char c_owned;
} t_xpcchunk;

/* 0 with a new chunk; -1 at the end of the parent or file, XPCOLL_ERR_MALFORMED for a length below 8 or
   past the parent's payload or the file's end, -1 when the payload cannot be read. */
long xpcoll_getchunk(t_xpcoll *x, t_xpcchunk *parent, t_xpcchunk **out);
void xpcoll_freechunk(t_xpcchunk *c);
long xpcoll_get32bit(t_xpcoll *x, t_xpcchunk *parent, uint32_t *value); /* 0, or -1 past the end */
long xpcoll_getchunk32bit(t_xpcchunk *c, uint32_t *value);
/* 0 with the text (NFC when it holds bytes of 128 or more) in out (XPCOLL_MAXNAME + 1 bytes); -1 at the
   chunk's end, XPCOLL_ERR_MALFORMED for a text without NUL or longer than XPCOLL_MAXNAME. */
long xpcoll_getchunkstring(t_xpcchunk *c, char *out);
long xpcoll_readheader(t_xpcoll *x, uint64_t *diroffset);
/* Appends one entry per 'dire' chunk; 0 or an error code (the entries read so far stay listed). */
long xpcoll_loaddirectory(t_xpcoll *x);

void xpcoll_writechunkheader(t_xpcoll *x, t_fourcc type, uint32_t length);
void xpcoll_writechunk(t_xpcoll *x, t_fourcc type, void (*content)(t_xpcoll *x, void *arg), void *arg);
void xpcoll_writechunkstring(t_xpcoll *x, t_fourcc type, const char *text);
void xpcoll_writeheader(t_xpcoll *x, uint64_t diroffset);
void xpcoll_writedirectory(t_xpcoll *x);
void xpcoll_writeentry(t_xpcoll *x, t_xpcentry *e);
void xpcoll_writedirentry(t_xpcoll *x, t_xpcentry *e);

/* 1 when the name can stand for a file inside a folder: not empty, at most XPCOLL_MAXNAME bytes, no "\",
   no control characters, no component "." or "..", no leading or doubled "/". A "/" is only allowed in
   the forms bundles and folders are stored under (base "/zipfile", "/zipfolder", "/plist", "/executable",
   "/resource", "/resfile/" name), with each part itself plain. Whoever writes files named by entries
   checks the part it writes with xpcoll_plainname again. */
long xpcoll_entryname_ok(const char *name);
long xpcoll_plainname(const char *name); /* 1 for a plain name without "/" at all */

/* ---- Open collectives -------------------------------------------------------------------------------------- */

/* Start-up: the class, the volume counter at 10, the empty open list, and the file layer's seams. */
void xpcoll_init(void);
void xpcoll_close(void);
/* What the path layer, the loaders and the recent files ask of collectives: the folder and name of the
** collective of a volume (0, or -1 when none); a look-up of a name in the open collectives (0 found:
** its volume and type, *low 1 for an entry of low priority); the volume and the temporary folder of the
** collective whose patcher the current event builds (0: none); a collective file opened as a document (the
** collective, or null), or from the recent files. */
long xpcoll_collpathname(short vol, short *path, char *name);
long xpcoll_locate(const char *name, short *vol, t_fourcc *type, const t_fourcc *typelist, short count, long *low);
short xpcoll_loadingvolume(void);
short xpcoll_loadingtempfolder(void);
void *xpcoll_opendocument(const char *name, short path, long show, short ac, atom *av);
void xpcoll_openrecent(const char *name, short path, long show);

/* 'qx@c' files only: any other type is a legacy resource-file collective, refused with an error. The
   collective is loaded when load is set. Null with an error posted on failure. */
t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, long load, short ac, atom *av);
/* Over an open file handle (the caller's until this succeeds; on failure it stays the caller's). */
t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle fh, long load, short ac, atom *av);
/* The open collective holding the name; else, with data and create, a new one in memory holding the data
   (copied; it stays the caller's) as its one entry, freed 60 s after its last reference goes. */
t_xpcoll *xpcoll_fromnameddata(t_handle data, long create, symbol *name);
long xpcoll_load(t_xpcoll *x, short ac, atom *av);
long xpcoll_openfile(const char *name, short vol, t_filehandle *fh, short perm);
short xpcoll_getvol(t_xpcoll *x);
void xpcoll_reference(t_xpcoll *x);
void xpcoll_dereference(t_xpcoll *x);
void xpcoll_setclientcallback(t_xpcoll *x, void *arg, xpcoll_clientfn fn);
/* What a collective's load asks of the application. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct xpcoll_seams {
    /* Whether the patchers a collective's load shows get windows that cannot be closed: on in a standalone whose
       top-level patchers may not be closed. Empty: off. */
    long (*noclose)(void);
} xpcoll_seams;
extern const xpcoll_seams g_xpcoll_seams_defaults;
extern xpcoll_seams g_xpcoll_seams;

t_xpcoll *xpcoll_fromvolid(short vol);
t_xpcoll *xpcoll_fromname(symbol *name);
long xpcoll_filesearch(const char *name, short vol, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                       short numtypes, long *lowpriority);
long xpcoll_gettype(const char *name, short vol, const t_fourcc *typelist, short numtypes, t_fourcc *type);
long xpcoll_sourcetype(const char *name, short vol);
t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, const char *name);
t_xpcentry *xpcoll_gettypenamedentry(t_xpcoll *x, const char *name, t_fourcc type);
/* A new array (sysmem_freeptr) of the named entries whose key holds the fragment; none: count 0, no array. */
void xpcoll_getmatchingentries(t_xpcoll *x, const char *fragment, t_xpcentry ***out, long *count);
/* A read-only handle limited to the entry's bytes; it holds a reference on the collective until closed. */
long xpcoll_openentry(t_xpcoll *x, t_xpcentry *e, t_filehandle *fh);
void xpcoll_setdebug(long on);

long xpcoll_haslowpriority(t_xpcoll *x);
long xpcoll_getentryflags(t_xpcoll *x, const char *name);
void xpcoll_setentryflags(t_xpcoll *x, const char *name, long flags);
long xpcoll_renameentry(t_xpcoll *x, const char *oldname, const char *newname); /* 0 done, -1 none or bad */

/* ---- Writing ------------------------------------------------------------------------------------------------ */

/* The file is written through a temporary file that replaces the target when the collective's file is
   closed by xpcoll_endwrite. 0 with the collective, or -1 with an error posted. */
long xpcoll_beginwrite(const char *name, short path, t_xpcoll **out);
long xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle fh, t_xpcoll **out);
/* The new entry, or null when the name is not a plain entry name or the data would pass 2 GiB. */
t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc restype, long resid,
                             long flags, uint32_t moddate);
t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle fh, t_fourcc type, uint32_t moddate,
                                 long flags);
/* Writes the directory and closes the file; 0, or the close's error (the target is then left as it was). */
long xpcoll_endwrite(t_xpcoll *x);

/* ---- Temporary folders, assets and plug-in bundles (collassets.cpp) ------------------------------------------
   Entries that must exist as real files are unpacked into temporary folders: the shared folder "qxt" in the
   application's temporary folder (made afresh once per run; bundles rebuilt from collectives go there) and
   one folder per collective inside it, made when first needed and deleted with the collective. Every name
   written there is checked with xpcoll_plainname first: an entry that would land elsewhere is refused and
   nothing is written. */

/* Makes "qxt" afresh; xpcoll_tempfolder makes it on its first call and answers its path id (0: failed). */
void xpcoll_createtempfolder(void);
short xpcoll_tempfolder(void);
/* A new folder "<name without its last suffix>_coll_<unique>" inside "qxt" for the collective, or 0. */
short xpcoll_temppath_forinstance(t_xpcoll *x);
short xpcoll_gettemppath_forinstance(t_xpcoll *x);
/* The collective's folder, made when the first entry needs unpacking (most collectives never need one, and
   each folder costs a path id for the rest of the run); 0 when it cannot be made, and not tried again. */
short xpcoll_tempfolder_ensure(t_xpcoll *x);
/* Deletes the folder, its contents and the cache of it (when the record is freed). */
void xpcoll_tempfolder_detach(t_xpcoll *x);
/* Unpacks what must be a real file: entries of the kind "java", zipped folders ("<folder>/zipfolder") and
   entries flagged XPCOLL_FLAG_EXTRACT; then rebuilds the cache of the collective's folder. */
void xpcoll_copyassets(t_xpcoll *x);
/* Finds a name in the cache of what was unpacked: 0 with the folder and type, else -1. */
long xpcoll_tempcache_locate(t_xpcoll *x, const char *name, short *outpath, t_fourcc *outtype,
                             const t_fourcc *typelist, short count);
long xpcoll_extracttotempfolder(t_xpcoll *x, t_xpcentry *e); /* 0 or -1 */
/* 1 when "<folder>/zipfolder" (or "<bundle stem>/zipfile") was unzipped into dest, else 0. */
long xpcoll_unzipfolder(t_xpcoll *x, const char *foldername, short dest);
long xpcoll_unzipmachoextern(t_xpcoll *x, const char *bundlename, short dest);
/* 0 when the class of the bundle file came from the collective of volume path (the loader's answer
   otherwise); -1 when path is no collective volume or it holds no such bundle. */
long xpcoll_extload(const char *filename, symbol *classname, short path);
/* Rebuilds the bundle stored under the look-up name as the folder bundlename in dest: 0 or an error code. */
long xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *e, const char *lookupname, const char *bundlename, short dest,
                             long setdate);
long xpcentry_ismachosubfile(t_xpcentry *e); /* 1 for a part of a stored bundle */
/* What merging a collective asks of its assets: 1 when the entry of that file name was unpacked into the
** temporary-folder cache; the bundle folders of its entries unpacked into folder; the bundle of an entry
** rebuilt in folder keeping the entry's date (0, or an error code). */
long xpcoll_unpackedintemp(t_xpcoll *x, const char *filename);
void xpcoll_unzipfolders(t_xpcoll *x, short folder);
long xpcoll_writemergedextern(t_xpcoll *x, t_xpcentry *e, short folder);

PLIX_EXTERN_C_END

#endif
