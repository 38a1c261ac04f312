/*
** File kinds and the object name table. A file kind ("patcher", "helpfile", "object" ...) is a named family
** of suffix and type pairs with a parent, children, a defined folder name and an icon; the first kind to
** register a pair owns it, kinds are never removed. The name table maps object names to the files that
** define them, their help names and a value, and files to their object names; help categories collect the
** general help of a box. All of it is main-thread data, filled at start-up, without locks.
*/
#ifndef PLIX_FILES_KINDS_KINDS_H
#define PLIX_FILES_KINDS_KINDS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _hashtab;
struct _jsurface;

/* ---- File kinds ------------------------------------------------------------------------------------------ */

/* One suffix and type pair of a kind (both symbols; the type as four letters). */
typedef struct _filekind_pair {
    symbol *suffix;
    symbol *type;
} t_filekind_pair;

/* A kind: an object of the class "filekind" (nobox). Attributes: "name", "parent" (read-only: the parent's
   name or the empty symbol), "showextension", "definedfoldername", "definedpath" (read-only: the id of a
   system folder of the defined folder name, 0 without one) and "iconfile" (hidden, set by the kernel). */
typedef struct _filekind {
    object ob;
    symbol *name;
    struct _filekind *parent;        /* null for none */
    char showextension;              /* 0 at creation */
    symbol *definedfoldername;       /* the empty symbol for none */
    struct _linklist *children;      /* child kinds in attach order (not owned) */
    struct _linklist *pairs;         /* t_filekind_pair records in registration order (owned) */
    symbol *iconfile;                /* "<name>_icon.png" at creation */
    struct _jsurface *icon;          /* loaded on first use; one reference held by the kind */
} t_filekind;

/* Registers the class, makes the kind-name and type maps and installs filekind_shutdown as a quit task;
   every call below that needs the class calls it first. A second call does nothing. */
void filekind_initclass(void);
/* Makes a kind and stores it under its name (replacing nothing: an existing kind of that name is answered).
   Null for a null or empty name. */
t_filekind *filekind_new(symbol *name);
/* Adds the pair to the kind, making the kind when new; the pair's owner becomes the kind when the pair had
   none. -1 for a missing kind name, suffix or type, else 0. */
t_plixerr filekind_add(symbol *kindname, symbol *suffix, symbol *type);
/* The application object's "definekind": a kind name, then "@parent" symbol, "@showextension" integer,
   "@folder" symbol. An unknown parent is ignored; no arguments or an empty name does nothing. */
void filekind_define(object *app, symbol *s, long ac, atom *av);
/* Attaches child to parent (once), removing it from an earlier parent's children. */
void filekind_addchild(t_filekind *parent, t_filekind *child);
/* The type map: the owner of a suffix and type (0 found, -1 not). suffixstore maps the pair to the kind:
   with owns 0 only when the pair has no owner yet (the first registration owns it), with owns non-zero
   replacing any owner; 0 when stored, -1 when not. The map never frees kinds. */
t_plixerr filekind_suffixlookup(symbol *suffix, symbol *type, t_filekind **kind);
t_plixerr filekind_suffixstore(symbol *suffix, symbol *type, t_filekind *kind, long owns);
/* The owning kind's name (0) or the empty symbol (-1). */
t_plixerr filekind_suffixtokindname(symbol *suffix, symbol *type, symbol **name);
/* The kind of a file in a folder (the folder's names decide between a kind's children); 0, or -1 with
   *kind null when the file has none. path -1: no folder test. */
t_plixerr filekind_getobj(const char *name, short path, t_filekind **kind);
/* The kind's name (0); without a kind "folder" for a folder, "file" otherwise, and -1. */
t_plixerr filekind_getname(const char *name, short path, symbol **out);
/* filekind_getname for a name the caller has just found to be a plain file in the folder (neither a folder
   nor a package): the same answer without the disk's folder tests (the content is still read when the suffix
   alone does not decide the type). */
t_plixerr filekind_getname_plainfile(const char *name, short path, symbol **out);
/* The kind of a file name, or of the type (0 for none) when the suffix has no registered type; *out "file"
   unless a kind is found (0); -1 otherwise. */
t_plixerr filekind_getname_fromfilename(const char *name, t_fourcc type, symbol **out);
/* The file's type by sniffing (the empty symbol when undecided) and the lower-cased suffix of that type,
   else of the name; 0, or -1 for missing arguments. */
t_plixerr filekind_gettypeandsuffix(const char *name, short path, symbol **type, symbol **suffix);
/* The kind's types, one per pair in pair order (a new array freed with sysmem_freeptr when *alloc is 1);
   -1 for an unknown kind; a kind without pairs answers 0, count 0, null array and flag 0. */
t_plixerr filekind_getfiletypes(symbol *kindname, long *count, t_fourcc **types, char *alloc);
/* All kind names sorted (a new array freed with sysmem_freeptr; null and 0 when there are none). */
t_plixerr filekind_getnames(long *count, symbol ***names);
/* The kind's icon surface with one reference for the caller (release it through the graphics layer), or
   null. Unknown names load "<name>_icon.png" (or "bogus_icon.png" for null) without keeping it. An icon
   file "<stem>.png" that cannot be read is drawn from the SVG file "<stem>.svg" beside it when there is one. */
struct _jsurface *filekind_nametoicon(symbol *kindname);
/* A new surface (one reference, the caller's) of the SVG drawing in the file, drawn at its own size (at most
   FILEKIND_ICON_MAXSIDE pixels a side, keeping its proportions); null when the file is missing or unreadable
   or the drawing is empty. */
#define FILEKIND_ICON_MAXSIDE 256
struct _jsurface *filekind_drawsvgicon(const char *name, short path);
/* Sets the icon file of an existing kind (0), -1 for an unknown kind. */
t_plixerr filekind_iconfileforname(symbol *kindname, symbol *filename);
/* Posts "current kind mappings:" and " %s -> %s" for every entry of the type map. */
void filekind_dump(void);
/* The class free function: drops the kind's icon reference and frees its lists. */
void filekind_free(t_filekind *x);
/* Frees both maps and the kinds (the quit task). Calls after it find no kinds; filekind_initclass makes
   empty maps again. */
void filekind_shutdown(void);

/* ---- Object name table ----------------------------------------------------------------------------------- */

/* One registration of "objectfile". */
typedef struct _nametab_entry {
    symbol *objectname;   /* the name typed in a box */
    symbol *filename;     /* the file that defines it, without suffix */
    symbol *helpname;     /* the help file name; the file name when none was given */
    long value;           /* the fourth argument of "objectfile" */
} t_nametab_entry;

#define NAMETAB_FILENAME_SIZE 512
#define NAMETAB_HELPNAME_SIZE 256

/* Makes the three name tables (object name -> entry, file name -> entry list, help name -> file name). */
void nametab_init(void);
/* Registers an entry (helpname null or empty: the file name, with no help-name mapping). Registering an
   object name again replaces its entry for look-ups and appends a further entry to its file's list. */
void nametab_add(symbol *objectname, symbol *filename, symbol *helpname, long value);
/* The application object's "objectfile": object name, file name, optional help name, optional value. */
void nametab_objectfile(object *app, symbol *s, long ac, atom *av);
/* out (NAMETAB_FILENAME_SIZE): the file name, or the object name itself; 1 when an entry exists. */
long nametab_filename(char *out, symbol *objectname);
/* out (NAMETAB_HELPNAME_SIZE): the help name, or empty text; 1 when an entry exists. */
long nametab_helpname(char *out, symbol *objectname);
/* The entry's value, 0 when none. */
long nametab_helptab(symbol *objectname);
/* The file name registered for a help name, or null. */
symbol *nametab_filename_for_helpname(symbol *helpname);
/* The entries of a file (its name with a plug-in, patcher or text suffix removed, also given in *stripped
   when asked): the table's own list of t_nametab_entry, or null. */
struct _linklist *nametab_oblist(const char *filename, symbol **stripped);
/* One more than the number of object names registered for the file (1 when none). */
long nametab_objectcount(const char *filename);
/* The first object name of the file (1), else the stripped file name (0). */
long nametab_objectname(const char *filename, symbol **objectname);
/* Adds the entry's object name to the aliases of the class being installed unless a "box" class of that
   name (without case) is loaded. */
void nametab_makealias(t_nametab_entry *entry);
void nametab_makealiases(symbol *filename);
/* Object names beginning with (prefix non-zero) or containing text, with case; a new array freed with
   sysmem_freeptr (null and 0 without a match). Texts shorter than two characters leave the outputs alone. */
void nametab_getmatches(const char *text, long *count, symbol ***names, long prefix);

/* Help categories: the application object's "classnamehelpcategory", "texthelpcategory",
   "taghelpcategory", "generalhelpcategory" (key, category) and "categoryhelp" (category, help file, help
   item). Missing or non-symbol arguments are ignored. */
void nametab_defineclassnamehelpcategory(object *app, symbol *key, symbol *category);
void nametab_definetexthelpcategory(object *app, symbol *key, symbol *category);
void nametab_definetaghelpcategory(object *app, symbol *key, symbol *category);
void nametab_definegeneralhelpcategory(object *app, symbol *key, symbol *category);
void nametab_definehelpnameforcategory(object *app, symbol *category, symbol *helpfile, symbol *helpitem);
/* Appends sym to key's symbol list in table (a _hashtab of _atomarray), making the list when missing. */
void nametab_appendsym(struct _hashtab *table, symbol *key, symbol *sym);
/* Appends the category's help files and items to the two lists (t_linklist of symbols). */
void nametab_entriesforcategory(symbol *category, struct _linklist *files, struct _linklist *items);
/* The general help of a box: the number of help files; when non-zero and asked for, new arrays of the
   help files and help items (freed with sysmem_freeptr). */
long nametab_generalhelpforbox(object *box, long *count, symbol ***helpfiles, symbol ***helpitems);

/* Frees every table of the name table and the help categories (for shutdown and tests). */
void nametab_shutdown(void);
/* Points the kernel's class set-up at nametab_makealiases (the file layer's kernel seams). */
void nametab_fill_kernelseams(void);

PLIX_EXTERN_C_END

#include "files/kinds/seams.h"

#endif
