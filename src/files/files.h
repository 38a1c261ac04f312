/*
** The file layer: every folder the system touches is named by a path id (below 0 a folder on disk, 0 the
** default folder, above 0 a collective's volume), names convert between the path styles, files are found,
** described, opened, created, copied, moved and deleted through a folder id and a name, and the special
** folders are found. Calls answer 0 on success and -1 (or a platform file code) otherwise; full names are
** UTF-8 of at most MAX_PATH_CHARS bytes with the terminator; longer names are refused, never cut, wherever
** a name reaches the file system. Any thread may call these; the path table is locked inside. This is the
** module's one public header: the file-format table, asynchronous files and file watchers come with it.
*/
#ifndef PLIX_FILES_FILES_H
#define PLIX_FILES_FILES_H

#include <stdint.h>

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define MAX_PATH_CHARS 2048      /* a full name, terminator included */
#define MAX_FILENAME_CHARS 512   /* a file name, terminator included */

/* The id that names no folder: every path call given it fails. */
#define PATH_NOFOLDER ((short)32767)

/* Permissions of path_opensysfile. */
enum { PATH_READ_PERM = 1, PATH_WRITE_PERM = 2, PATH_RW_PERM = 3 };

/* ---- Path names: styles, conformance and conversion ------------------------------------------------- */

/* Output styles of path_nameconform. */
enum {
    PATH_STYLE_PLIX = 0,      /* the system's own: "Volume:/a/b" */
    PATH_STYLE_NATIVE = 1,    /* POSIX */
    PATH_STYLE_COLON = 2,     /* "Volume:a:b" */
    PATH_STYLE_SLASH = 3,
    PATH_STYLE_BACKSLASH = 4
};

/* Name kinds (the kind of an input, and the target kind of path_nameconform). */
enum {
    PATH_TYPE_IGNORE = 0,     /* keep the input's kind */
    PATH_TYPE_ABSOLUTE = 1,
    PATH_TYPE_RELATIVE = 2,   /* relative to the application folder */
    PATH_TYPE_BOOT = 3,       /* POSIX with the native and slash styles */
    PATH_TYPE_SUPPORT = 4,        /* the support volume "Nrv" */
    PATH_TYPE_PATH = 5,       /* as 3; a native name that begins with '/' is kept as it is */
    PATH_TYPE_DESKTOP = 6,
    PATH_TYPE_TILDE = 7,      /* home */
    PATH_TYPE_TEMPFOLDER = 8,
    PATH_TYPE_USERMAX = 9,    /* the user's product folder "Ziduveri" */
    PATH_TYPE_PLIXDB = 10,    /* the file database's form */
    PATH_TYPE_PLUGINFO = 11   /* "Nrv_AU", "Nrv_VST", "Nrv_VST3" */
};

/* Converts a name in any style and of any kind into the style and kind asked for. out holds
   MAX_PATH_CHARS bytes; the intermediate name is cut at 2,047 characters. 0, or -1 with out empty when a
   needed folder is missing, a special volume is asked for in the form of another, or the name lies outside
   the folder the kind requires. */
short path_nameconform(const char *src, char *dst, long style, long type);
/* Resolves "." and ".." in place; the first component (volume, relative prefix or root) stays. */
void path_normalize(char *name, char sep);
short path_getstyle(const char *name);             /* 3, 4, 2, or -1 when there is neither '/' nor ':' */
char path_getseparator(const char *name);          /* the first separator (':' + '/' counts as '/'), or 0 */
void path_finalseparator(char *name, long style);  /* appends the style's separator unless one ends it */
/* 1 when the name holds "/", ":" or a backslash, else 0; *fullpath (may be null) is 1 when the name counts
   as a full path: it begins with ":" or with "./" or ".\\", or its first separator is at its start or is
   ":" or a backslash. */
short path_namehasseparators(const char *name, char *fullpath);
short path_nameisrelative(const char *name, short *form); /* 1 for "./" ".\\" (form 2) or ":" (form 1) */
void path_namefrompathname(const char *name, char *out);  /* after the last separator; out MAX_PATH_CHARS */
void path_lastname(const char *name, char *out);          /* last component without a final separator */
void path_concat(char *out, const char *folder, const char *name, char sep); /* out MAX_PATH_CHARS */
void path_splitnames(const char *name, char *folder, char *file);            /* both MAX_PATH_CHARS */
short path_toabsolutesystempath(short path, const char *name, char *out);   /* out MAX_PATH_CHARS */
short path_tourl(const char *name, char *out);   /* "file://..." (spaces as %20); -1 when not found */
/* The full native name as new UTF-16 (sysmem_freeptr); length in units. */
short path_topotentialunicodename(short path, const char *name, uint16_t **out, long *outlen);
short path_fromunicodepathname(const uint16_t *name, short *path, char *filename, short mustexist);
void path_test(const char *name);                /* posts "result is %d" and the name found */
/* The boot volume's name (this system's root folder): "Computer". */
const char *path_getbootname(void);
void path_getboot(void);

/* ---- Path table and path ids ----------------------------------------------------------------------- */

/* The platform's opaque reference to one file or folder: 80 bytes, aligned for the words inside. */
typedef struct t_fsref {
    uint64_t hidden[10];
} t_fsref;

/* One folder. Records in the table never change once entered but for their cached name and key, which
   change only under the table lock; readers get copies. */
typedef struct _pathobject {
    short p_id;                     /* 0 while not entered in the table */
    t_fsref p_ref;
    char p_name[MAX_PATH_CHARS];    /* full native name, empty until needed */
    struct symbol *p_key;           /* the name reversed and lower-cased; null while p_name is empty */
} t_pathobject;

short path_getpath(short path, const char *name, short *outpath);
short path_getpath_pack(short path, const char *name, short *outpath);
short path_getname(short path, char *name, short *outpath); /* name MAX_PATH_CHARS */
short path_frompathname(const char *name, short *path, char *filename);
short path_frompotentialpathname(const char *name, short *path, char *filename);
short path_topathname(short path, const char *name, char *out);
short path_topotentialname(short path, const char *name, char *out, short check);
short path_tofsref(short path, const char *name, t_fsref *ref);
short path_fromfsref(const t_fsref *ref);
short pathname_fromfsref(short *path, char *name, const t_fsref *ref);
short path_isroot(short path);
short path_getdefault(void);
/* Sets the default folder (the first folder of the default list). */
void path_setdefault(short path, short recursive);
short path_collpathnamefrompath(short vol, short *outpath, char *outname);

/* Copies the record of an id out of the table (id 0: the default folder's); -1 when there is none. */
short path_getrecord(short path, t_pathobject *out);
/* (Re)allocates the table to the capacity; lock: take the table lock. 0, or -1 out of memory. */
short path_allocate_internal(long capacity, long lock);
/* The table's record of an id, or null. The record may be re-filled by other threads; copy it out with
   path_getrecord before reading its name. */
t_pathobject *path_indexlookup(short path);

short pathobject_fromfsref(t_pathobject *p, const t_fsref *ref);
short pathobject_fromstring(t_pathobject *p, const char *name);
short pathobject_tostring(t_pathobject *p, char *out);
short pathobject_getname(t_pathobject *p, char *out);
short pathobject_getparent(t_pathobject *p, t_pathobject *out);
short pathobject_subfolder(t_pathobject *p, const char *name, t_pathobject *out);
short pathobject_isroot(t_pathobject *p);
short pathobject_equal(t_pathobject *a, t_pathobject *b);   /* 1 the same folder, else 0 */
short pathobject_topotentialname(t_pathobject *p, const char *name, char *out, short check);
short pathobject_genpath_dir(t_pathobject *p);              /* the id, registering the folder; 0 failure */
short pathobject_lookup(t_pathobject *p);
short path_newfrompathobject(t_pathobject *p);

/* ---- File references, file information and folder iteration ---------------------------------------- */

enum {
    FILEREF_FOLDER = 1,       /* flags */
    FILEREF_PACKAGE = 2,
    FILEREF_TYPEKNOWN = 4
};

typedef struct _fileref {
    uint64_t f_flags;
    short f_parent;
    t_fsref f_ref;
    struct symbol *f_name;
    t_fourcc f_type;
    t_fourcc f_creator;
    long f_package;           /* 0 unknown, 1 package, 2 not a package */
    uint64_t f_created;       /* seconds since 1 January 1904 UTC */
    uint64_t f_modified;
    uint64_t f_accessed;
    uint64_t f_size;
    struct symbol *f_folder;  /* the real folder that holds the name (an alias's own folder), or null */
} t_fileref;

/* File information handed to callers and plug-ins. */
enum { PATH_FILEINFO_ALIAS = 1, PATH_FILEINFO_FOLDER = 2, PATH_FILEINFO_PACKAGE = 4 };
typedef struct _fileinfo {
    t_fourcc type;
    t_fourcc creator;
    uint32_t unused;
    uint32_t flags;
} t_fileinfo;

typedef struct _pathfolder t_pathfolder;

/* Folder iteration flags. */
enum { PATH_REPORTPACKAGEASFOLDER = 1, PATH_FOLDER_SNIFF = 2, PATH_NOALIASRESOLUTION = 4 };

short fileref_fromstring(t_fileref *f, const char *name);
short fileref_frompath(t_fileref *f, short path, const char *name);
short fileref_fromfsref(t_fileref *f, const t_fsref *ref, short resolve);
short pathobject_getfileref_name_doit(t_pathobject *p, t_fileref *f, const char *name, short resolve);
short fileref_resolvealias(t_fileref *f, short chains, short *isfolder, short *wasalias);
short fileref_getname(t_fileref *f, char *out);       /* out MAX_PATH_CHARS */
short fileref_getparent(t_fileref *f, t_pathobject *out);
short fileref_getparentpath(t_fileref *f);
short fileref_ispackage(t_fileref *f);
t_fourcc fileref_getfiletype(t_fileref *f, short sniff);
short fileref_getdatesandsize(t_fileref *f, uint64_t *mod, uint64_t *acc, uint64_t *cre, uint64_t *size);

short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const t_fourcc *typelist,
                            short numtypes, short sniff);
short path_fileinfo(const char *name, short path, t_fileinfo *info);
short path_setfileinfo(const char *name, short path, const t_fileinfo *info);
short path_getplixfiletype(const char *name, short path, t_fourcc *type);
short path_fileisresource(const char *ignored, short path);
short path_exists(short path, const char *name);      /* 1 or 0 */
short path_namesfolder(short path, const char *name, short notpackage); /* 1 or 0 */
short path_infoforopensysfile(t_filehandle fh, char *name, short *path);

short path_getfiledatesandsize(const char *name, short path, uint64_t *cre, uint64_t *mod, uint64_t *acc,
                               uint64_t *size);
short path_getfilemoddate(const char *name, short path, uint64_t *date);
short path_getfilecreationdate(const char *name, short path, uint64_t *date);
short path_getfilesize(const char *name, short path, uint64_t *size);
short path_getmoddate(short path, uint64_t *date);
short path_setfilemoddate(const char *name, short path, uint64_t date);
short pathobject_getfiledatesandsize(t_pathobject *p, const char *name, uint64_t *cre, uint64_t *mod,
                                     uint64_t *acc, uint64_t *size);
short pathobject_getfilemoddate(t_pathobject *p, const char *name, uint64_t *date);
short pathobject_getfilecreationdate(t_pathobject *p, const char *name, uint64_t *date);
short pathobject_getfilesize(t_pathobject *p, const char *name, uint64_t *size);
short pathobject_getmoddate(t_pathobject *p, uint64_t *date);
short pathobject_setfilemoddate(t_pathobject *p, const char *name, uint64_t date);
short pathobject_getfileinfo(t_pathobject *p, const char *name, t_fileinfo *info, const t_fourcc *typelist,
                             short numtypes, short sniff);

t_pathfolder *path_openfolder(short path);
t_pathfolder *path_openfolder_flags(short path, long flags);
short path_foldernextfile(t_pathfolder *f, t_fourcc *type, char *name, short flags); /* 1, 0 at the end */
short path_foldernextfileref(t_pathfolder *f, t_fileref *out);
void path_closefolder(t_pathfolder *f);
/* The listing read again from its first entry (the folder is not read again). */
void path_rewindfolder(t_pathfolder *f);

/* Kept listings, for a batch of many look-ups in the same folders (a project's load): between
   path_listings_begin and the matching path_listings_end, on the main thread, the first plain listing of a
   folder (path_openfolder) is kept; later plain listings of it are copies of it, and a folder asked about
   often (references, information, dates of a name in it) is listed once and answered from its listing.
   A kept listing holds only while the file layer's own change count (platform_files_changecount) stands
   where it was when the folder was read: any file or folder made, written, moved or removed through the file
   layer meanwhile makes the next question read the disk again. Batches nest; the outermost end forgets every
   listing. Other threads, and the main thread outside a batch, always read the disk. */
void path_listings_begin(void);
void path_listings_end(void);
long path_listings_kept(void); /* the folders whose listing is kept now (0 outside a batch) */

/* ---- File and folder operations, temporary files ---------------------------------------------------- */

/* Files opened for writing are written to a temporary file beside the target that replaces it when the
   stream closes without a failed write; until then, and after a failure, the old file stays whole. */
short path_opensysfile(const char *name, short path, t_filehandle *fh, short perm);
/* 0; -1 for a name or folder refused; else the file's code (platform_fileio.h: -34 disk full...). */
short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh);
short pathobject_createfile_imp(t_pathobject *p, const char *name, t_filehandle *fh, t_fourcc type,
                                short perm, short create);
void path_setexistingfile(const char *name, short path);
/* Files have no resource part on this system: the resource file of a name is the file itself (opened as
   path_opensysfile does and marked SYSFILE_RESFILE); creating one fails as a missing fork would. */
short path_openressysfile(const char *name, short path, t_filehandle *fh, short perm);
short path_openresfile(const char *name, short path, short *ref, short perm);
short path_createressysfile(const char *name, short path, t_fourcc type, t_filehandle *fh);

short path_createfolder(short path, const char *name, short *newpath);
short path_createnewfolder(short path, const char *name, short *newpath);
short pathobject_createfolder(t_pathobject *parent, const char *name, t_pathobject *out, short recreate);
short path_copyfolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath);
short path_mergefolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath);
/* excluded: null, or names (count of them) left out of the copy, each matched against whole entry names at
   every depth. A copy (not a merge) replaces the destination whole or, failing, leaves it as it was; a
   destination inside the source is refused with an error. */
short path_do_copyfolder(short srcpath, short dstpath, const char *name, long recurse, short *newpath,
                         long merge, const char *const *excluded, long nexcluded);
short path_deletefolder(short path, const char *name);

short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname);
short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname);
short path_renamefile(const char *name, short path, const char *newname);
short path_deletefile(const char *name, short path);
/* Copies the source's contents over the target in the same folder (made when missing); equal names do
   nothing. The target is replaced whole or not at all. Posts and returns the error: "%s: error %d renaming
   file", "%s: file is read-only" (-5000), "%s: error %d creating file". */
short path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type);

/* The temporary folder of this process ("plix-<uid>/temp64-<pid>", mode 0700, under $XDG_RUNTIME_DIR or
   else /tmp); 0 when it cannot be made. The first call sweeps folders of processes that no longer run. */
short path_tempfolder(void);
short path_tempfilename(const char *suffix, char *name, short *path);  /* name MAX_FILENAME_CHARS */
short path_copytotempfile(short path, const char *name, short *outpath, char *outname);
void path_appendtempfile(short path, const char *name);
void path_deletetempfiles(void);
/* The process's last word on its temporary folder: removes it whole (with files nobody listed), and the
   user's "plix-<uid>" folder when nothing else is left in it. The path id made for the folder must not be
   used afterwards; a later path_tempfolder makes a new folder. Nothing happens when none was made. */
void path_removetempfolder(void);

/* ---- Special folders and start-up paths ------------------------------------------------------------- */

short path_getappfileref(t_fileref *out);
short path_getapppath(void);
short path_resourcespath(void);
short path_getsupportpath(void);
short path_userfolder(void);
short path_desktopfolder(void);
short path_userdocfolder(void);
short path_userplixfolder(void);
const char *path_userplixfoldername(void);
short path_systemplixfolder(void);
short path_appsupport_nrvfolder(void);
short path_examplesfolder(void);
short path_isknownlocation(short path);
short path_isstandalone(void);

void path_init(void);
void path_initprefs(void);
void path_copyexamples(void);
void path_saveprefpaths(void);
void path_setpermanent(void);
void path_getplugpaths(void);
void path_getapppaths(void);
void path_buildresources(void);
short path_xvt_getapppath(char *out);
short path_xvt_apppath(t_pathobject *out);
short path_xvt_appl_isplix(const char *name);

/* ---- The file layer's start-up ------------------------------------------------------------------------ */

/* Makes the file-format table and fills the path layer's seams from the modules of this layer that
   answer them (the file-format table); plix_startup calls it once the kernel runs. */
void files_startup(void);
/* The file layer's half of the kernel's seams (kernel_seams.cpp); plix_startup's first step. */
void files_fill_kernel_seams(void);

PLIX_EXTERN_C_END

/* The rest of the file layer's public calls: what the path layer asks of its neighbours, the file-format
   table with its sniffers, asynchronous files, file watchers, look-up, the loaders, file kinds, the object
   name table, file-usage reporting, and creation by name with plug-in bundles. */
#include "files/paths/seams.h"
#include "files/formats/fileformat.h"
#include "files/async/asyncfile.h"
#include "files/watch/filewatcher.h"
#include "files/search/search.h"
#include "files/load/load.h"
#include "files/kinds/kinds.h"
#include "files/usage/usage.h"
#include "files/plugins/plugins.h"
#include "files/packages/packages.h"
#include "files/collectives/collectives.h"
#include "files/devicefiles/devicefiles.h"
#include "files/collectives/collmerge.h"
#include "files/dependencies/dependencies.h"

#endif
