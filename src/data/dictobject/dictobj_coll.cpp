/*
** Copying rows between the dict object and a named coll. The coll class lives outside this system: its rows
** are read in place, so the object bound to the name is checked to be a live object of class "coll" bound
** under that very name before any field of it is touched. Runs on the main thread.
*/
#include "data/dictobject/dictobj_files.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cinttypes>
#include <cstdio>
#include <vector>

namespace {

/* The coll data bound to name, or null after posting why not. */
t_dictobj_colldata *coll_data(t_dictobj *x, symbol *name)
{
    object *o = name ? name->s_thing : nullptr;
    if (!o || o->o_magic != OB_MAGIC) {
        object_error((object *)x, "%s is not an object reference", name ? name->s_name : "");
        return nullptr;
    }
    t_dictobj_colldata *c = (t_dictobj_colldata *)o;
    if (object_classname(o) != gensym("coll") || c->name != name || !c->rows) {
        object_error((object *)x, "%s is not a valid coll reference", name->s_name);
        return nullptr;
    }
    return c;
}

struct PullState {
    t_dictionary *d;
};

void pull_row(t_dictobj_collrow *row, PullState *st)
{
    symbol *key = nullptr;
    if (row->keyflags & DICTOBJ_COLLKEY_SYM) {
        key = row->symkey;
    } else if (row->keyflags & DICTOBJ_COLLKEY_INT) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%" PRId64, (int64_t)row->intkey); /* the whole 64-bit key */
        key = gensym(buf);
    }
    if (!key)
        return;
    dictionary_deleteentry(st->d, key); /* so a pulled key moves to the end */
    long count = row->count > 0 ? (long)row->count : 0;
    /* objects in a row stay the coll's: the dictionary gets copies */
    dictionary_appendatoms_flags(st->d, key, count, row->atoms, DICTIONARY_FLAG_OWNEDCLONE);
}

void pullcoll_deferred(t_dictobj *x, symbol *name, short, atom *)
{
    dictobj_dopullcoll(x, name);
}

void pushcoll_deferred(t_dictobj *x, symbol *name, short, atom *)
{
    dictobj_dopushcoll(x, name);
}

symbol *first_symbol(long argc, atom *argv)
{
    return argc > 0 && argv[0].a_type == A_SYM ? argv[0].a_w.w_sym : nullptr;
}

} // namespace

extern "C" {

t_plixerr dictobj_dopullcoll(t_dictobj *x, symbol *name)
{
    t_dictobj_colldata *c = coll_data(x, name);
    if (!c)
        return PLIX_ERR_GENERIC;
    PullState st = {x->d_dictionary};
    linklist_funall(c->rows, PLIX_METHOD(pull_row), &st);
    dictobj_modify(x, x->d_dictionary);
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_dopushcoll(t_dictobj *x, symbol *name)
{
    if (!coll_data(x, name))
        return PLIX_ERR_GENERIC;
    atom args[2];
    atom_setsym(&args[0], name);
    atom_setlong(&args[1], 1);
    object *coll = (object *)object_new_typed(csym_box, gensym("coll"), 2, args);
    if (!coll)
        return PLIX_ERR_GENERIC;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(x->d_dictionary, &n, &keys);
    std::vector<atom> msg;
    for (long i = 0; i < n; i++) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms_ext(x->d_dictionary, keys[i], 1, &ac, &av) || ac <= 0)
            continue;
        msg.clear();
        atom k;
        atom_setsym(&k, keys[i]);
        msg.push_back(k);
        for (long j = 0; j < ac; j++) {
            object *o = av[j].a_type == A_OBJ ? av[j].a_w.w_obj : nullptr;
            if (o && object_classname(o) == csym_dictionary) {
                atom a;
                atom_setsym(&a, csym_dictionary);
                msg.push_back(a);
                if (symbol *dn = dictobj_namefromptr((t_dictionary *)o)) {
                    atom_setsym(&a, dn);
                    msg.push_back(a);
                }
            } else {
                msg.push_back(av[j]);
            }
        }
        object_method_typed(coll, gensym("store"), (long)msg.size(), msg.data(), nullptr);
    }
    if (keys)
        dictionary_freekeys(x->d_dictionary, n, keys);
    object_free(coll);
    return PLIX_ERR_NONE;
}

void dictobj_pullcoll(t_dictobj *x, symbol *name)
{
    atom a;
    atom_setsym(&a, name);
    defer(x, PLIX_METHOD(pullcoll_deferred), name, 1, &a);
}

void dictobj_pushcoll(t_dictobj *x, symbol *name)
{
    atom a;
    atom_setsym(&a, name);
    defer(x, PLIX_METHOD(pushcoll_deferred), name, 1, &a);
}

t_plixerr dictwrap_pullcoll(t_dictobj *x, symbol *, long argc, atom *argv, atom *)
{
    symbol *name = first_symbol(argc, argv);
    if (name)
        dictobj_pullcoll(x, name);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_pushcoll(t_dictobj *x, symbol *, long argc, atom *argv, atom *)
{
    symbol *name = first_symbol(argc, argv);
    if (name)
        dictobj_pushcoll(x, name);
    return PLIX_ERR_NONE;
}

} // extern "C"
