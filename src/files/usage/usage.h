/*
** File-usage reporting and the legacy recent lists. Each file-usage call appends one message to "#CX" to the
** caller's message buffer, which a collective or standalone builder evaluates with "#CX" bound to its
** dependency list; names travel as plain symbols, never as "#n" argument forms. The recent lists of patchers
** and projects are kept for their callers but nothing adds to them: they stay empty. Main thread only.
*/
#ifndef PLIX_FILES_USAGE_USAGE_H
#define PLIX_FILES_USAGE_USAGE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _atomarray;
struct _linklist;

/* ---- File usage: one "#CX" message appended to the handle per call; a null handle does nothing */

/* "#CX" "addfile" flags name path. With path 0 the name is looked up along the search path and the folder
   found (0 when none) is reported with the name found; otherwise only the name's last component. */
void fileusage_addfile(struct _binbuf *w, long flags, const char *name, short path);
/* "#CX" "addfiletype" flags name path type: as addfile, with the type as a symbol without trailing blanks. */
void fileusage_addfiletype(struct _binbuf *w, long flags, const char *name, short path, t_fourcc type);
void fileusage_addfilename(struct _binbuf *w, long flags, const char *name);     /* "addfilename" flags name */
void fileusage_addpathname(struct _binbuf *w, long flags, const char *name);     /* "addpathname" flags name */
void fileusage_addfolder(struct _binbuf *w, short path, long flag);              /* "addfolder" path flag */
void fileusage_copyfolder(struct _binbuf *w, const char *name, long flag);       /* "copyfolder" name flag */
void fileusage_makefolder(struct _binbuf *w, const char *name);                  /* "makefolder" name */
/* "#CX" "addpackage" name subfolders, the second symbol the package name followed by "_" and each symbol of
   the list (empty without one). Only for a package that can be located; otherwise posts "unable to locate
   package '%s', could not add to standalone" as an error and appends nothing. */
void fileusage_addpackage(struct _binbuf *w, const char *name, struct _atomarray *subfolders);
/* The name a file-usage message carries for (name, path), and in *outpath the folder it reports: see
   fileusage_addfile. */
struct symbol *fileusage_preparefilename(const char *name, short path, short *outpath);

/* ---- Legacy recent lists (always empty) */

/* One entry of a recent list, as the lists' callers see it. */
typedef struct _recentitem {
    char r_name[512];
    short r_path;
    long r_itemid;            /* the menu item id given when the list was put into a menu */
    struct symbol *r_fullpath;
} t_recentitem;

long recent_add(const char *name, short path, t_fourcc type, long flags);   /* adds nothing; 0 */
/* The application object's "recentfile" and "recentproject" (type, full path name[, long]): adds nothing. */
void recent_recentfile(object *x, struct symbol *s, long ac, atom *av);
void recent_open(void);
long recent_initializing(void);          /* 1 until the lists have been made */
/* Make the lists on first use and clear the menu item's enumerated entries. */
void recent_enumerate(object *menu, object *item);
void recent_project_enumerate(object *menu, object *item);
t_recentitem *recent_fromcmd(long itemid);                   /* null: the lists are empty */
t_recentitem *recent_project_fromcmd(long itemid);
t_recentitem *recent_fromname(struct symbol *fullpath);
t_recentitem *recent_project_fromname(struct symbol *fullpath);
/* *count 0 and *atoms null for an empty list; else a new array of full-path symbols (sysmem_freeptr). */
void recent_getlist(long *count, atom **atoms);
void recent_project_getlist(long *count, atom **atoms);
/* Reopens a file by its type: lessons, projects, zipped projects, collectives, else the loader. */
void recent_openfile(const char *name, short path, t_fourcc type);
void recent_save(void);                  /* does nothing */

/* ---- What these calls need of modules beside and above them. Empty entries do the "nothing" beside them. */
typedef struct files_usageseams {
    short (*packages_getpackagepath)(const char *name);       /* packages: the package's folder; empty 0 */
    void (*menu_clearenums)(object *menu, object *item);      /* jmenu_clearenums; empty: nothing */
    void (*lesson_open)(const char *name, short path, long show);   /* empty: nothing */
    void (*project_load)(const char *name, short path);             /* empty: nothing */
    void (*project_unpack)(const char *name, short path);           /* empty: nothing */
    void (*xpcoll_open)(const char *name, short path, long show);   /* opens a collective; empty: nothing */
    object *(*fileload)(const char *name, short path);              /* the loader; empty: null */
} files_usageseams;

extern files_usageseams g_files_usageseams;

PLIX_EXTERN_C_END

#endif
