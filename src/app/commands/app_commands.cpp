/*
** The application's command handlers that need nothing above the application layer: new patchers made by
** class name, the open dialog through the file layer, and the key-command tables. Invariants: each record
** belongs to exactly one inner key-command table (a later "definecommand" of the same context and name frees
** the old one); the instruction table names only records that a key-command table holds. Main thread.
*/
#include "app/commands/app_commands.h"

#include "files/load/load.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <unordered_map>
#include <vector>

namespace {

struct KeyCommandTables {
    t_hashtab *contexts = nullptr;   // context symbol -> inner table (name -> t_atomarray record)
    t_hashtab *insertobj = nullptr;  // class name -> key-command name
    std::unordered_map<t_atomarray *, symbol *> instructions;
};

KeyCommandTables &tables()
{
    static KeyCommandTables t;
    return t;
}

t_hashtab *inner_table(symbol *context, bool make)
{
    KeyCommandTables &t = tables();
    if (!t.contexts) {
        if (!make)
            return nullptr;
        t.contexts = hashtab_new(0);
    }
    object *inner = nullptr;
    if (hashtab_lookup(t.contexts, context, &inner) == PLIX_ERR_NONE && inner)
        return reinterpret_cast<t_hashtab *>(inner);
    if (!make)
        return nullptr;
    t_hashtab *made = hashtab_new(0);
    // Read-only: a lookup's record is not freed by the table's own clearing (records live for the process).
    hashtab_flags(made, 2);
    hashtab_store(t.contexts, context, reinterpret_cast<object *>(made));
    return made;
}

t_atomarray *find_record(long ac, atom *av)
{
    if (ac < 2 || !av || atom_gettype(av) != A_SYM || atom_gettype(av + 1) != A_SYM)
        return nullptr;
    t_hashtab *inner = inner_table(atom_getsym(av), false);
    object *rec = nullptr;
    if (!inner || hashtab_lookup(inner, atom_getsym(av + 1), &rec) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_atomarray *>(rec);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void plix_newjpatcher(t_plix *x, symbol *s, long, atom *)
{
    assert(systhread_ismainthread());
    if (!g_appobject_seams.patcher_newdefault())
        object_error(&x->p_ob, "%s: could not make a patcher", s ? s->s_name : "new");
}

void plix_open(t_plix *, symbol *, long, atom *)
{
    // What the chosen file opens is not the doing of the event that chose the menu item.
    t_eventcontext *saved = eventcontext_set(nullptr);
    menuload();
    eventcontext_set(saved);
}

void plix_definecommand(t_plix *x, symbol *s, long ac, atom *av)
{
    if (ac <= 2 || !av || atom_gettype(av) != A_SYM || atom_gettype(av + 1) != A_SYM ||
        atom_gettype(av + 2) != A_SYM) {
        object_error(&x->p_ob, "%s: bad or missing arguments", s ? s->s_name : "definecommand");
        return;
    }
    symbol *name = atom_getsym(av);
    symbol *context = atom_getsym(av + 1);
    std::vector<atom> rec((size_t)ac - 2 + 2);
    atom_setlong(&rec[0], ac - 3);
    atom_setlong(&rec[1], 0);
    for (long i = 2; i < ac; i++)
        rec[(size_t)i] = av[i];
    t_atomarray *record = atomarray_new((long)rec.size(), rec.data());
    if (!record)
        return;
    t_hashtab *inner = inner_table(context, true);
    object *old = nullptr;
    if (hashtab_lookup(inner, name, &old) == PLIX_ERR_NONE && old) {
        tables().instructions.erase(reinterpret_cast<t_atomarray *>(old));
        hashtab_chuckkey(inner, name);
        object_free(old);
    }
    hashtab_store(inner, name, reinterpret_cast<object *>(record));
    if (atom_getsym(av + 2) == psym_insertobj && ac > 3 && atom_gettype(av + 3) == A_SYM) {
        KeyCommandTables &t = tables();
        if (!t.insertobj)
            t.insertobj = hashtab_new(0);
        hashtab_storesym(t.insertobj, atom_getsym(av + 3), name);
    }
}

t_plixerr plix_lookupcommand(t_plix *, symbol *, long ac, atom *av, atom *rv)
{
    if (!rv)
        return PLIX_ERR_GENERIC;
    if (t_atomarray *record = find_record(ac, av))
        atom_setobj(rv, record);
    else
        atom_setsym(rv, csym_emptyname);
    return PLIX_ERR_NONE;
}

void plix_definecommandinstructions(t_plix *x, symbol *s, long ac, atom *av)
{
    t_atomarray *record = ac > 2 ? find_record(ac, av) : nullptr;
    if (!record || atom_gettype(av + 2) != A_SYM) {
        object_error(&x->p_ob, "%s: bad or missing arguments", s ? s->s_name : "definecommandinstructions");
        return;
    }
    tables().instructions[record] = atom_getsym(av + 2);
}

t_plixerr plix_lookupcommandinstructions(t_plix *, symbol *, long ac, atom *av, atom *rv)
{
    if (!rv)
        return PLIX_ERR_GENERIC;
    symbol *found = csym_emptyname;
    if (t_atomarray *record = find_record(ac, av)) {
        auto it = tables().instructions.find(record);
        if (it != tables().instructions.end())
            found = it->second;
    }
    atom_setsym(rv, found);
    return PLIX_ERR_NONE;
}

symbol *interface_lookupinsertobj(symbol *classname)
{
    symbol *name = nullptr;
    KeyCommandTables &t = tables();
    if (!classname || !t.insertobj || hashtab_lookupsym(t.insertobj, classname, &name) != PLIX_ERR_NONE)
        return nullptr;
    return name;
}

long interface_keycommand_enabled(t_atomarray *record, symbol *classnamespace)
{
    long ac = 0;
    atom *av = nullptr;
    if (!record || atomarray_getatoms(record, &ac, &av) != PLIX_ERR_NONE || ac < 3 || atom_gettype(av + 2) != A_SYM)
        return 0;
    symbol *action = atom_getsym(av + 2);
    if (action == psym_keycommandmenu || action == psym_zoomkey || classnamespace == csym_box)
        return 1;
    if (action == psym_insertobj && ac > 3 && atom_gettype(av + 3) == A_SYM && classnamespace)
        return class_findbyname(classnamespace, atom_getsym(av + 3)) != nullptr;
    return 0;
}

PLIX_EXTERN_C_END
