/*
** Files, coll exchange and the editor window of the dict object and its wrapper: the services of later layers
** they use (a seam record the owners fill at start-up; an empty entry is the documented nothing), the suffix
** rule, the work the message handlers schedule on the main thread, and the coll row layout they read.
*/
#ifndef PLIX_DATA_DICTOBJ_FILES_H
#define PLIX_DATA_DICTOBJ_FILES_H

#include "data/dictobject/dictobject.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

#define DICTOBJ_TYPE_JSON PLIX_FOURCC('J', 'S', 'O', 'N')
#define DICTOBJ_TYPE_YAML PLIX_FOURCC('Y', 'A', 'M', 'L')
#define DICTOBJ_TYPE_DICT PLIX_FOURCC('D', 'I', 'C', 'T')
#define DICTOBJ_NAME_SIZE 2048   /* file names and paths, terminator included */

/* What the dict object needs of the file layer (filled by it at start-up) and of the windows layer. */
typedef struct dictobj_seams {
    /* Look-up along the search path (also full names): name rewritten to the name found; 0 found.
       Empty: nothing is ever found. */
    short (*locatefile_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
    /* The absolute file-system path of a file (out DICTOBJ_NAME_SIZE bytes); 0. Empty: -1. */
    short (*toabsolutesystempath)(short path, const char *name, char *out);
    /* A file watcher telling owner "filechanged" (file name, path id), and starting it. Empty: no watcher,
       so files are never read again by themselves. */
    object *(*filewatcher_new)(object *owner, short path, const char *name);
    long (*filewatcher_start)(object *watcher);
    /* Dialogs: 0 when a file or place was chosen. Empty: every dialog is cancelled. */
    short (*open_dialog)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
    void (*saveas_promptset)(const char *prompt);
    short (*saveasdialog_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
    /* An alert on a window with up to three buttons: the number of the button chosen (1 the first).
       Empty: as cancelled (0). */
    short (*wind_advise_explain)(object *wind, const char *text, const char *explanation, const char *b1,
                                 const char *b2, const char *b3);
} dictobj_seams;
extern dictobj_seams g_dictobj_seams;

/* Makes name (a buffer of size bytes) and *type agree: 'JSON' gets ".json" unless it ends so, 'YAML' gets
   ".yaml" unless it ends in ".yaml" or ".yml"; type 0 is decided by the suffix (none known: ".json" appended,
   'JSON'); other types change nothing. Suffixes compare without regard to case; a name the suffix would not
   fit is left as it is. */
void dictobj_enforce_filesuffix(char *name, long size, t_fourcc *type);

/* The work itself, on the main thread. doimport: with atoms, the first names the file (two or more atoms:
   the watcher is kept), without, the open dialog. doexport: name null or empty shows the save dialog; type
   0 lets the suffix decide, 'YAML' writes YAML whatever the name. Both 0, or the error. */
t_plixerr dictobj_doimport(t_dictobj *x, symbol *s, long argc, atom *argv);
t_plixerr dictobj_doexport(t_dictobj *x, symbol *name, t_fourcc type);
t_plixerr dictobj_dopullcoll(t_dictobj *x, symbol *name);
t_plixerr dictobj_dopushcoll(t_dictobj *x, symbol *name);
void dictobj_dowclose(t_dictobj *x);

/* ---- Coll exchange. The object bound to a coll's name (the name's thing) is of class "coll" and begins
   with this layout; its rows are t_dictobj_collrow blocks in its list. */
enum { DICTOBJ_COLLKEY_INT = 1, DICTOBJ_COLLKEY_SYM = 2 };

typedef struct _dictobj_collrow {
    t_atom_long count;     /* atoms that follow */
    short keyflags;        /* DICTOBJ_COLLKEY_INT, DICTOBJ_COLLKEY_SYM */
    t_atom_long intkey;
    symbol *symkey;
    atom atoms[1];         /* count atoms (the block is made long enough) */
} t_dictobj_collrow;

typedef struct _dictobj_colldata {
    object ob;
    symbol *name;                 /* the name it is bound to */
    struct _linklist *rows;       /* t_dictobj_collrow blocks, in order */
} t_dictobj_colldata;

PLIX_EXTERN_C_END

#endif
