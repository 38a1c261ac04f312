/*
** What the loaders call of the layers above and beside them that are built later: the built-in objects'
** load-bang queue and "opened" objects, the text editor, the patcher model and its windows, the open dialog,
** plug-in bundles, collectives, device files, lessons, projects and packages. Each entry is filled by its
** owner when it starts; an empty entry is the documented "nothing" written beside it (no queue, no editor,
** no window, nothing found).
*/
#ifndef PLIX_FILES_LOAD_SEAMS_H
#define PLIX_FILES_LOAD_SEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _hashtab;

/* The built-in objects' load-bang queue and "opened" objects. Empty: no queue, nobody is told (0). */
typedef struct files_loadbangseams {
    void (*clearqueue)(void);                         /* loadbang_clearqueue */
    void (*dequeue)(void);                            /* loadbang_dequeue: oldest first, then emptied */
    void (*patcher)(void *patcher);                   /* loadbang_patcher: walks its boxes; null: nothing */
    long (*opened_load)(const char *name, short path, t_fourcc type); /* 1 when an "opened" object heard */
} files_loadbangseams;

/* The text editor. Empty: nothing opens (-1 from openfile). */
typedef struct files_editorseams {
    long (*openfile)(const char *name, short path);   /* jed_openfile; 0 opened, -1 unreadable */
    void (*binbuf)(struct _binbuf *b);                /* jed_binbuf: an untitled window with the text */
} files_editorseams;

/* The patcher model and its windows. Empty: no window is open, no prototype is kept. */
typedef struct files_loadpatcherseams {
    /* jpatcher_windowalreadyopen: the top-level patcher shown for the file (path 0: any folder), or null */
    void *(*windowalreadyopen)(const char *name, short path);
    /* the "patcher" of the first top-level window whose "filepath" is that symbol, or null */
    void *(*toplevelwindow_forfilepath)(symbol *filepath);
    /* jpatcher_setnextobexprototype: the previous prototype */
    struct _hashtab *(*setnextobexprototype)(struct _hashtab *prototype);
    /* the namespace whose "jpatcher" class the loaders make patchers of; null: "nobox", where the patcher
       model registers it (a stand-in class elsewhere replaces it) */
    symbol *patcher_namespace;
} files_loadpatcherseams;

/* Documents the loaders hand to their owners. Empty: the kinds are not known yet and answer "not found"
** (null, or -1 from the dialog). */
typedef struct files_documentseams {
    /* the open dialog (key 'mopn') over the types: 0 with the choice, non-zero when cancelled */
    long (*open_dialog)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
    /* plug-in bundles: the object name of the file in the name table, then its bundle loaded; 0 done */
    long (*external_load_file)(const char *name, short path, t_fourcc type);
    void *(*xpcoll_open)(const char *name, short path, long show, short ac, atom *av);  /* collective */
    /* device patcher files: loader_loadtqxd_tohandle (the patcher block's data, the caller frees it; 0
       read) and lowload_jpatcher_fromtqxd_data (the patcher made from that data, or null) */
    long (*loadtqxd_tohandle)(const char *name, short path, t_handle *h);
    void *(*jpatcher_fromtqxd_data)(symbol *name, const char *data, long size, struct _hashtab *prototype);
    void *(*lesson_open)(const char *name, short path, long show);
    void *(*project_load)(const char *name, short path);
    void *(*project_unpack)(const char *name, short path);
    long (*packages_unpack)(const char *name, short path);
} files_documentseams;

extern files_loadbangseams g_files_loadbangseams;
extern files_editorseams g_files_editorseams;
extern files_loadpatcherseams g_files_loadpatcherseams;
extern files_documentseams g_files_documentseams;

PLIX_EXTERN_C_END

#endif
