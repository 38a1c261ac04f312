/*
** The loaders: files and names into patchers. Every road into a patcher passes through lowload_type, which
** reads a file by its four-character type; the front ends around it open dropped files, the open dialog's
** choice, names on the search path and abstractions with arguments. Main thread only. Every patcher is made
** with exactly LOADER_ARGCOUNT argument atoms; load-bangs fire once, after the outermost load has ended.
** Included from files/files.h.
*/
#ifndef PLIX_FILES_LOAD_LOAD_H
#define PLIX_FILES_LOAD_LOAD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _dictionary;
struct _hashtab;
struct _linklist;

/* Argument atoms every patcher is made with: "#0" to "#9". */
#define LOADER_ARGCOUNT 10
/* Number of elements argpad always gives: the unique number and nine arguments. */
#define ARGPAD_COUNT LOADER_ARGCOUNT
/* Characters of a name fileload_extended keeps (terminator included). */
#define FILELOAD_NAMECHARS 512

/* Subpatchers nested deeper than this are not made, and an old-form text whose patchers ("#N vpatcher" up to
** its "#P pop") nest deeper is not read; each refusal names the depth. A JSON patcher file nests four levels
** a subpatcher, so this many fit in what the JSON reader takes (JSONREADER_MAXDEPTH). */
#define PATCHER_MAXNESTING 1000
/* Patchers nest through their boxes, and so does everything that walks them (loading, saving, freeing, the
** walks of their subpatchers): each level goes on on a stack segment of its own when less than this is left
** (systhread_callwithstack), so however deep subpatchers nest a thread's own stack holds a bounded share. */
#define PATCHER_STACK_NEED (256 * 1024)

/* Format codes handed to a new patcher's "filename" message. */
enum { LOADER_FORMAT_TEXT = 0, LOADER_FORMAT_BINBUF = 1, LOADER_FORMAT_FASTBINARY = 2 };

/* ---- Process-wide flags the loaders set and the patcher model reads --------------------------------- */

extern char g_plix_no_unlock;          /* the patcher being made cannot be unlocked for editing */
extern char g_plix_hidethisobject;     /* cleared before each load */
extern t_atom_long g_plix_dollzerocount; /* numbers abstraction instances; 1000 at start */
extern long g_jpatcher_loaddepth;      /* JSON patcher loads under way (nesting) */
extern char g_loader_inlowload;        /* set while an outermost load is under way */

/* ---- Argument vectors ------------------------------------------------------------------------------- */

/* The ten symbols "#0" .. "#9" into out (LOADER_ARGCOUNT atoms): a top-level patcher keeps its placeholders. */
void crosshatch(atom *out);
/* outav[0] = the long g_plix_dollzerocount (then advanced by one); outav[1..9] = the first nine arguments,
** the long 0 where there are fewer; arguments beyond nine are dropped; *outac = 10. */
void argpad(short ac, const atom *av, short *outac, atom *outav);

/* How deep the patchers of an old-form text nest: the most "#N vpatcher" frames open at once before their
** "#P pop". */
long loader_framedepth(struct _binbuf *b);

/* ---- Front ends (a result that is an object is the loaded patcher, or null) ------------------------- */

/* Opens a dropped, double-clicked or command-line file by its kind: 1 when handled, 0 otherwise. A file
** whose type is decided as plain text but which holds a JSON patcher opens as one, whatever its name. */
short dropload(const char *name, short path);
/* What a drop did: the type it decided for the file (0 when its information could not be read) and the
** patcher it made (null when the file's kind makes none, or the load failed). */
typedef struct dropload_outcome {
    t_fourcc type;
    void *patcher;
} dropload_outcome;
/* dropload, telling what it did (out may be null). */
short dropload_withoutcome(const char *name, short path, dropload_outcome *out);
/* Start-up is complete; nothing is ever deferred, so this does nothing. */
void dropload_markready(void);
/* Runs the open dialog and opens the choice, showing it. */
void menuload(void);
/* Opens one chosen file by kind (dialog type: the type the dialog was asked for). */
void *menuload_doload(const char *name, short path, t_fourcc dialogtype, t_fourcc filetype);
void *fileload(const char *name, short path);
void *fileload_type(const char *name, short path, t_fourcc type);
/* The common document load: type 0 reads the type from the file; *out (may be null) is set to 0. */
void *fileload_extended(const char *name, short path, t_fourcc type, short ac, atom *av, short *out);
/* With flag set, the patcher of an open window showing the file; else (or when none) loads it. */
void *fileload_unique(const char *name, short path, t_fourcc type, long flag);
/* Finds a patcher file by name on the search path, loads and shows it. */
void *stringload(const char *name);
void *stringload_unique(const char *name, long unique);
/* Finds a file by name (patcher, collective, device, snippet kinds) and loads it with the arguments. */
void *nameload(const char *name, short ac, atom *av, long show);
void *nameload_unique(const char *name, short ac, atom *av, long show, long unique);
void *nameload_unique_internal(const char *name, short path, t_fourcc type, short ac, atom *av, long show,
                               long unique);
/* Loads an abstraction file (intload reads its type); the ignored value is kept for callers. */
void *intload(const char *name, short path, long ignored, short ac, atom *av, long edit);
void *intload_type(const char *name, short path, t_fourcc type, long ignored, short ac, atom *av, long edit);
/* Loads without a recursion reset and without opening non-patcher text in the editor. */
void *primload(const char *name, short path);
void *primload_type(const char *name, short path, t_fourcc type);
/* Loads a start-up file with "//" bound to the application object: 1 when a patcher resulted. */
short startupfile(const char *name, short path, t_fourcc type);

/* ---- The typed loader -------------------------------------------------------------------------------- */

/* Reads the file by its type (JSON patcher, message text, binary, device file); null on failure or for a
** type that is not loaded (no message then). edit: a file that is not a patcher opens in the text editor. */
void *lowload_type(const char *name, short path, t_fourcc type, short ac, atom *av, long edit);
/* The outermost-load bracket. preload answers 1 for a nested load, 0 for the outermost one. */
long lowload_preload(short path);
void lowload_postload(void *patcher, long nested);

/* ---- JSON patcher files (namespace null or empty: "box") --------------------------------------------- */

void *jpatcher_load(const char *name, short path, short ac, atom *av);
void *jpatcher_load_namespace(const char *name, short path, short ac, atom *av, symbol *classnamespace);
void *jpatcher_load_frombuffer(const char *name, short path, const char *text, long length, short ac, atom *av);
void *jpatcher_load_frombuffer_namespace(const char *name, short path, const char *text, long length, short ac,
                                         atom *av, symbol *classnamespace);
/* The file dictionary's "patcher" entry is edited in place (arguments, filename, vol, classnamespace). */
void *jpatcher_load_fromdictionary(const char *name, short path, struct _dictionary *filedict, short ac,
                                   atom *av);
void *jpatcher_load_fromdictionary_namespace(const char *name, short path, struct _dictionary *filedict,
                                             short ac, atom *av, symbol *classnamespace);
/* A patcher from JSON text as an outermost load (no name, path 0, no arguments, cannot be unlocked). */
void *lowload_jpatcher_frombuffer(const char *text, long length);
void *lowload_jpatcher_frombuffer_withobexprototype(const char *text, long length, struct _hashtab *prototype);
/* 1 when the file's first bytes (up to 256) hold "\"patcher\"", else 0. */
long jpatcher_dictionaryfile_isjpatcher(const char *name, short path);
/* The "patcher" dictionary of the file being loaded when nothing reads it after this load (no cache keeps it):
** the patcher may free each box's and cord's entry once it has made it. Null otherwise. */
struct _dictionary *jpatcher_load_consumable(void);
/* One parse cache across many loads: a parsed file is read once per name and path id. */
void jpatcher_bulk_load_begin(void);
void jpatcher_bulk_load_end(void);

/* ---- Load-bangs ---------------------------------------------------------------------------------------- */

/* Suspends load-bangs (nesting): the new count. */
long loadbang_suspend(void);
/* The last resume, outside a load, sends the queued load-bangs. The new count. */
long loadbang_resume(void);

/* ---- Recursion list (file-name symbols of the loads under way, innermost last) ------------------------- */

void loader_startrecursecheck(void);
/* 1 when the name is in the list; otherwise appends it and answers 0. Names compare as given. */
long loader_checkrecurse(const char *name);
void loader_collapserecurse(void);

/* ---- Switches and queries ------------------------------------------------------------------------------ */

/* Sets the old-reader switch (non-zero: the loaders leave the tokenizer's rules alone); the previous value. */
long loader_setdisablesetoldreadatom(long value);
/* The patcher of the open top-level window showing that file, or null. */
void *loader_findtoplevelwindow(const char *name, short path);
/* The type and path preset for the next creation by name (newload); type 0 means none is preset.
** loader_setpath sets both; loader_getpath reads them (either out may be null). */
void loader_setpath(t_fourcc type, short path);
void loader_getpath(t_fourcc *type, short *path);

PLIX_EXTERN_C_END

#include "files/load/seams.h"

#endif
