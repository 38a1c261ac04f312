/*
** What the path layer needs of its neighbours that are built beside or above it: the file-format table,
** the collective reader, the search-path lists with file look-up and packages, and the file database.
** Each is a record of calls their owners fill when they start; an empty entry is the documented "nothing"
** (no type known, not a package, no collective, no list to add to, the name unchanged).
*/
#ifndef PLIX_FILES_PATHS_SEAMS_H
#define PLIX_FILES_PATHS_SEAMS_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The file-format table (filled by fileformat_fill_pathseams at start-up). Empty: no type is known from
   a suffix and only the built-in package suffixes (".qxo", ".component") make packages. */
struct _fileref;
typedef struct files_formatseams {
    /* fileformat_ispackage: 1 when the reference's folder is a package (*type the type registered for its
       suffix, else the package's own), else 0 */
    long (*ispackage)(struct _fileref *f, t_fourcc *type);
    /* fileformat_filetype_foldertest for a file: the type of the file name in the folder (sniffing
       ambiguous suffixes when asked); 0 found, else -1 */
    long (*filetype_foldertest)(const char *name, short path, t_fourcc *type, short sniff);
    /* fileformat_filetype: the same restricted to the types of the list; 0 found, else -1 */
    long (*filetype)(const char *name, short path, const t_fourcc *typelist, short numtypes, short sniff,
                     t_fourcc *type);
} files_formatseams;

/* The collective reader: path ids above 0. Empty: no collective is open, every such id fails. */
typedef struct files_collseams {
    long (*gettype)(short vol, const char *name, t_fourcc *type);              /* xpcoll_gettype */
    long (*openfile)(short vol, const char *name, t_filehandle *fh, short perm); /* xpcoll_openfile */
    long (*sourcetype)(short vol);                                              /* xpcoll_sourcetype */
    long (*collpathname)(short vol, short *path, char *name);  /* the folder and name of the collective */
} files_collseams;

/* The search-path lists, file look-up and packages. Empty: nothing is added, look-up finds only full
   names that exist. */
enum { FILES_LIST_SEARCH = 0, FILES_LIST_SUPPORT = 1 };
typedef struct files_searchseams {
    /* locatefile_extended: name (rewritten with the name found), out path and type; 0 found */
    long (*locatefile_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short n);
    /* adds a folder to a list: top and parent ids, recursive node, walk it now */
    void (*addfolder)(long list, short path, short top, short parent, long recursive, long walk);
    void (*skiplist)(long on, const char *name);   /* on with a name to skip; off frees the list */
    void (*packages_path_build)(void);
    const char *const *(*package_subfolders)(long *count); /* the package sub-folder names, or null */
} files_searchseams;

/* The file database. Empty: plixdb_pathname_conform is built from path_nameconform as documented, and the
   database hears of no folder or file (it answers nothing). */
typedef struct files_dbseams {
    short (*pathname_conform)(const char *src, char *dst);
    void (*update_setready)(long ready);
    void (*addfolder)(short path);                    /* plixdb_addfolder */
    void (*removefolder)(short path);                 /* plixdb_removefolder */
    void (*enablenotifications)(long on);             /* plixdb_enablenotifications */
    long (*addfile)(const char *absname);             /* plixdb_addfile; 0 done */
    long (*removefile)(const char *absname);          /* plixdb_removefile; 0 done */
    long (*user_singleton_add)(const char *absname);  /* plixdb_user_singleton_add */
    long (*user_singleton_remove)(const char *absname);
    long (*user_singleton_exists)(const char *absname); /* 1 when the file was added by the user alone */
    void (*transaction_start)(void);
    void (*transaction_end)(void);
} files_dbseams;

/* Open collectives as the look-up searches them, and the collective being loaded. Empty: no collective is
   open and no load from a collective is under way. */
typedef struct files_collsearchseams {
    /* looks the name up in the open collectives with the types; 0 found (*lowpriority 1 for an entry with
       the low-priority mark), with the volume and type */
    long (*locate)(const char *name, short *vol, t_fourcc *type, const t_fourcc *typelist, short count,
                   long *lowpriority);
    /* looks the name up in the collective of one volume (0: the first open collective holding it), files
       it unpacked first; 0 found, with the path, type and *lowpriority as locate gives them */
    long (*filesearch)(const char *name, short vol, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                       short count, long *lowpriority);
    /* the volume of the collective whose patcher is being built in the current event, or 0 */
    short (*loadingvolume)(void);
    /* the temporary folder of the instance of the collective being loaded in the current event, or 0 */
    short (*loadingtempfolder)(void);
} files_collsearchseams;

/* Projects, which answer look-ups while an event belongs to them. Empty: no event has a project. */
typedef struct files_projectseams {
    object *(*event_getproject)(void);
    long (*locatefile)(object *project, char *name, short *path, t_fourcc *type, const t_fourcc *typelist,
                       short count, long flags);            /* project_object_locatefile; 0 found */
    long (*getsearchpath)(object *project, long *count, short **paths); /* the project's "getsearchpath" */
    short (*getdefaultpotentialvol)(long which, char *out); /* project_getdefaultpotentialvol; 0 done */
} files_projectseams;

/* The patcher document model as the look-up needs it. Empty: no object has a patcher with a folder. */
typedef struct files_patcherseams {
    /* the folder of the top-level patcher of an object (the object itself when a patcher), or 0 */
    short (*toppatcher_path)(object *x);
} files_patcherseams;

/* The remote-object server. Empty: there is no server, no peer is authenticated, nothing is sent. */
typedef struct files_remoteseams {
    const char *(*getremoteurl)(void);                                   /* plixserver_getremoteurl */
    void *(*object_get)(const char *url, struct symbol *objid);          /* remote_object_get */
    void (*method_typed)(void *remote, struct symbol *s, long ac, atom *av); /* remote_object_method_typed */
    long (*peer_authenticated)(void);  /* 1 while the message being handled came from an authenticated peer */
} files_remoteseams;

extern files_formatseams g_files_formatseams;
extern files_collseams g_files_collseams;
extern files_searchseams g_files_searchseams;
extern files_dbseams g_files_dbseams;
extern files_collsearchseams g_files_collsearchseams;
extern files_projectseams g_files_projectseams;
extern files_patcherseams g_files_patcherseams;
extern files_remoteseams g_files_remoteseams;

/* The file database's form of a name: the seam's when set, else kind 11, then 4, 7, 2, 3, 1 (style 0),
   else the name unchanged. 0, or -1 when nothing converted it. */
short plixdb_pathname_conform(const char *src, char *dst);

PLIX_EXTERN_C_END

#endif
