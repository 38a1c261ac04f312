/*
** What the style files share: the symbols, the one reader-writer lock over every style table and style value,
** and the calls that expect that lock to be held already. Rule: a public style call takes the lock itself and
** only ever calls the *_locked forms below while holding it; nothing that holds the lock calls out to code
** that could take it again (std::shared_mutex is not recursive).
*/
#ifndef PLIX_PATCHER_STYLES_BOXSTYLE_PRIVATE_H
#define PLIX_PATCHER_STYLES_BOXSTYLE_PRIVATE_H

#include "patcher/patcher_editing.h"

#include <mutex>
#include <shared_mutex>

struct _hashtab;
struct _dictionary;

struct style_symbols {
    symbol *empty, *style, *parentstyle, *stylemap, *stylemaptab, *style_attrlookup, *style_getparent,
        *get_default, *set_default, *get_filterset, *inheritab, *styletab, *multi, *name, *classname, *dflt,
        *global, *gradient, *type, *color, *color1, *color2, *angle, *proportion, *fill, *defaultattr,
        *setdefaultattr, *get, *set, *paint, *save, *label, *category, *stylenames, *jpatcher, *pound_P,
        *attr_modified, *dictionary_marker, *styles, *pointer, *setmethod, *symbol_t, *long_t, *float64_t,
        *char_t;
};
const style_symbols &style_syms();

/* Every style table, every style's values, flags and parent, every object's inheritance flags and named
   style: written only under the exclusive lock, read under the shared one. The lock is taken before the
   locks of the containers it guards, never after one: a style freed by a table being cleared (under that
   table's lock) takes no style lock. */
std::shared_mutex &style_lock();

/* Which fixed table a style is stored in (the library folders, the application's own styles, and the
   hidden ones among those). */
enum { STYLE_TABLE_LIBRARY = 0, STYLE_TABLE_FACTORY = 1, STYLE_TABLE_HIDDEN = 2 };
struct _hashtab *style_fixedtable(long which);   /* null before set-up */
/* Stores x in a fixed table under its name (the table owns it from then on); for the style library loader. */
void style_storeintable(long which, t_style *x);

long style_isstyle(object *obj);        /* 1 for an object of the class "style" */
plixclass *style_class_get(void);

/* ---- With the lock held (shared for reading, exclusive for changing) ---- */
t_inheritab *inheritab_get(object *obj);                       /* null without a record */
long inheritab_getflags_locked(object *obj, symbol *attrname);
void inheritab_setflag_locked(object *obj, symbol *attrname, long mask, long on, long extra);
symbol *style_namedstyle_locked(object *obj);                  /* the empty symbol for none */
t_style *style_lookup_locked(object *obj, symbol *name);
struct _hashtab *style_gethashtab_locked(object *obj, long create);
t_plixerr style_getparent_locked(t_style *x, object *obj, t_style **parent);
t_plixerr style_getvalueof_locked(t_style *x, symbol *attrname, symbol *name, symbol *classname, long *argc,
                                  atom **argv, object *obj);
void style_setvalueof_locked(t_style *x, symbol *attrname, symbol *classname, long argc, atom *argv);
long style_equal_locked(t_style *a, t_style *b);
void style_appendtodictionary_locked(t_style *x, struct _dictionary *d);

/* Bounds of the getter's walk. A named style's ancestry longer than STYLE_ANCESTRY_MAX (a parent cycle among
   saved styles) ends there and the chain goes on at the object's parent, as for a missing parent; the whole
   walk (objects and styles together) stops after STYLE_CHAIN_MAX steps without a value. */
enum { STYLE_ANCESTRY_MAX = 32, STYLE_CHAIN_MAX = 256 };

#endif
