/*
** What the files of the object defaults share: the defaults object's record and its tables. Main thread only.
** Invariants: byname owns every entry; classes indexes the same entries by class and attribute; pending is
** empty unless a transaction is open.
*/
#ifndef PLIX_PATCHER_DEFAULTS_OBJDEFAULTS_PRIVATE_H
#define PLIX_PATCHER_DEFAULTS_OBJDEFAULTS_PRIVATE_H

#include "patcher/defaults/objdefaults.h"

#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

struct defaults_symbols {
    symbol *defaults, *defs, *pound_P, *jpatcher, *patcher_category, *empty, *atom_, *object_, *symbol_, *long_, *label,
        *style, *category, *enumvals, *defaultname, *nodefaultname, *valuechanged, *transaction;
};

/* One default attribute: the class attribute it is for and its value (several atoms: a container). */
struct default_entry {
    symbol *classname = nullptr;
    symbol *attrname = nullptr;
    symbol *name = nullptr;
    std::vector<atom> value;
    bool container = false;
    plixclass *cls = nullptr; /* the registered class, whose prototype follows the application's default */
};

/* A change kept by an open transaction: the first old value, the last new one. */
struct defaults_recorded {
    symbol *classname = nullptr;
    symbol *attrname = nullptr;
    symbol *name = nullptr;
    std::vector<atom> oldvalue;
    std::vector<atom> newvalue;
};

struct defaults_state {
    std::unordered_map<symbol *, std::unordered_map<symbol *, default_entry *>> classes;
    std::unordered_map<symbol *, std::unique_ptr<default_entry>> byname;
    bool transaction = false;
    std::unordered_map<symbol *, std::unordered_map<symbol *, defaults_recorded>> pending;
};

typedef struct _defaults {
    object d_ob;
    defaults_state *d_state;
} t_defaults;

const defaults_symbols &defaults_syms();
defaults_state *defaults_state_of(object *d);
default_entry *defaults_entry(object *d, symbol *classname, symbol *attrname);
default_entry *defaults_entry_byname(object *d, symbol *name);
void defaults_record(defaults_state *st, default_entry *e, const std::vector<atom> &next);
/* Sets the application instance's dirty flag; the flag it had. */
bool defaults_setting_dirty(bool dirty);
/* The application-wide instance when it was made, else null (never makes it). */
object *defaults_getinstance_ifmade();
/* A symbol attribute-attribute of d's attribute, or null. */
symbol *defaults_attrattr_sym(object *d, symbol *name, symbol *attrattr);

PLIX_EXTERN_C_BEGIN
/* The number of distinct categories defined so far. */
long defaults_categorycount(void);
PLIX_EXTERN_C_END

#endif
