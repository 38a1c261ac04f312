/*
** The "dict" box and its scripting wrapper "dictwrap": both hold one reference to a dictionary registered
** under their "name" (the instance is t_dictobj of data/dictobj.h; a wrapper has no outlets and no proxy).
** Every change by message ends in the change notice: "modified" to every holder of the same name, and the
** patchers of those with "embed" on become dirty. File, coll and editor work runs on the main thread.
*/
#ifndef PLIX_DATA_DICTOBJECT_H
#define PLIX_DATA_DICTOBJECT_H

#include "data/dictobj.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* ---- Classes */
/* Registers "dict" in "box" and then "dictwrap" in "nobox" (through dictwrap_initclass). Once; 0. */
long dictobj_initclass(void);
long dictwrap_initclass(void);
plixclass *dictobj_class(void);     /* null before dictobj_initclass */
plixclass *dictwrap_class(void);

/* ---- Life (the constructor and free function of both classes; the class name tells which) */
t_dictobj *dictobj_new(symbol *s, long argc, atom *argv);
void dictobj_free(t_dictobj *x);

/* ---- Change notice: "modified" on changed (when not the object's own dictionary) and on the object's own,
** then on every dict and dictwrap of the same name, setting their patcher dirty when "embed" is on. */
void dictobj_modify(t_dictobj *x, struct _dictionary *changed);

/* ---- Messages of "dict" (also run by the wrapper) */
void dictobj_bang(t_dictobj *x);
void dictobj_clear(t_dictobj *x);
void dictobj_clone(t_dictobj *x, symbol *name);
void dictobj_dict(t_dictobj *x, symbol *name);
void dictobj_get(t_dictobj *x, symbol *s, long argc, atom *argv);
void dictobj_set(t_dictobj *x, symbol *s, long argc, atom *argv);       /* "set" and "replace" */
void dictobj_append(t_dictobj *x, symbol *s, long argc, atom *argv);
void dictobj_parse(t_dictobj *x, symbol *s, long argc, atom *argv);
void dictobj_setparse(t_dictobj *x, symbol *s, long argc, atom *argv);
void dictobj_remove(t_dictobj *x, symbol *key);
void dictobj_contains_box(t_dictobj *x, symbol *key);
void dictobj_getsize_box(t_dictobj *x, symbol *key);
void dictobj_gettype_box(t_dictobj *x, symbol *key);
void dictobj_keys(t_dictobj *x, t_atom_long sort);
void dictobj_names(t_dictobj *x, t_atom_long all);
/* The answers of "getsize" and "gettype", also sent from outlet 1 when there is one. -1 when the key cannot
** be resolved or holds nothing (*rv then the integer 0). */
t_plixerr dictobj_getsize(t_dictobj *x, symbol *key, atom *rv);
t_plixerr dictobj_gettype(t_dictobj *x, symbol *key, atom *rv);
/* Copies the "data" sub-dictionary of a box dictionary into the object's dictionary (embedded contents). */
void dictobj_frompatcherdictionary(t_dictobj *x, struct _dictionary *boxdict);
void dictobj_appendtodictionary(t_dictobj *x, struct _dictionary *boxdict);
void dictobj_assist(t_dictobj *x, void *b, long io, long index, char *s);
t_plixerr dictobj_getvalueof(t_dictobj *x, long *ac, atom **av);
t_plixerr dictobj_setvalueof(t_dictobj *x, long ac, atom *av);

/* ---- Files, coll exchange and the editor window (main thread; dictobj_files.cpp and its neighbours) */
void dictobj_import(t_dictobj *x, symbol *s, long argc, atom *argv);     /* "read", "readany", "import" */
void dictobj_export(t_dictobj *x, symbol *name);                          /* "write", "export" */
void dictobj_writeagain(t_dictobj *x);
void dictobj_readagain(t_dictobj *x);               /* reads the recorded file again; never writes */
void dictobj_filechanged(t_dictobj *x, char *filename, short path);      /* the watcher's notice */
void dictobj_pullcoll(t_dictobj *x, symbol *name);
void dictobj_pushcoll(t_dictobj *x, symbol *name);
void dictobj_dblclick(t_dictobj *x);                                       /* "edit", "dblclick" */
void dictobj_wclose(t_dictobj *x);
void dictobj_edclose(t_dictobj *x, char **text, long size);
void dictobj_eddidsave(t_dictobj *x, char *filename, short path);
void dictobj_okclose(t_dictobj *x, char *prompt, short *result);
void *dictobj_getsyntax(t_dictobj *x, symbol **out, object *editor);      /* ".js", also into *out */

/* ---- Methods of "dictwrap": selector, count, atoms and a result atom; 0 or -1. */
t_plixerr dictwrap_clear(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_remove(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_clone(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_get(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_set(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_append(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_parse(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_setparse(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_keys(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_contains(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_names(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_getsize(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_gettype(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_stringify(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
/* File and coll methods: they schedule the work and answer 0 ("import_json", "import_yaml", "readany";
** "export_json", "export_yaml"; "writeagain"; "pull_from_coll"; "push_to_coll"). */
t_plixerr dictwrap_import(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_export(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_writeagain(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_pullcoll(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr dictwrap_pushcoll(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv);
/* Answers atoms as one result: a dictionary becomes a new dictwrap holding a copy, one other atom itself,
** two or more a new "atomarray"; new objects belong to the caller. 0, or -1 for none. */
t_plixerr dictwrap_atoms_rval(long argc, atom *argv, atom *rv);

PLIX_EXTERN_C_END

#endif
