/*
** Named dictionaries: registration in the "dictionary" namespace, references, naming of dict and dictwrap
** objects, sending dictionaries and other objects through outlets as symbols, and validation against a
** pattern. A dictionary's life is its object reference count: every holder took one reference (by making,
** registering or dictobj_findregistered_retain) and gives it back with dictobj_release.
*/
#include "data/dictobj.h"
#include "data/data_private.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/registry/registry.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using data_private::is_dictionary;

/* "obj:dictionary:<name>", the single-symbol reference receivers resolve with object_findregistered. */
symbol *singlesym(symbol *name)
{
    symbol *s = reg_object_singlesym(csym_dictionary, name);
    if (s)
        return s;
    error("could not create registered object single symbol for %s", name->s_name);
    // The fallback spells the same form by hand: the name foo gives "obj:dictionary:foo".
    std::string text = std::string("obj:dictionary:") + name->s_name;
    return gensym(text.c_str());
}

/* "u" and nine decimal digits: the form of symbol_unique's names. */
bool looks_generated(symbol *s)
{
    const char *t = s->s_name;
    // The length is tested first, so the loop stays inside the text. u123456789 matches and
    // u12345678 does not; a name a user typed in this form counts as generated as well.
    if (std::strlen(t) != 10 || t[0] != 'u')
        return false;
    for (int i = 1; i < 10; i++)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- registering and finding */

t_dictionary *dictobj_register(t_dictionary *d, symbol **name)
{
    if (!d)
        return nullptr;
    symbol *s = name ? *name : nullptr;
    if (!s || s == csym_emptyname)
        s = symbol_unique();
    t_dictionary *r = static_cast<t_dictionary *>(object_register(csym_dictionary, s, d));
    // Written back even when r is null, so a caller can still name the dictionary in its error
    // message, as dictobj_setname does.
    if (name)
        *name = s;
    return r;
}

t_plixerr dictobj_unregister(t_dictionary *d)
{
    return d ? object_unregister(d) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_dictionary *dictobj_findregistered_retain(symbol *name)
{
    if (!name)
        return nullptr;
    // Found and retained in one region, so that an unregistration cannot slip between the two.
    critical_enter(nullptr);
    object *o = static_cast<object *>(object_findregistered(csym_dictionary, name));
    // Another kind of object registered under the name counts as not found and gets no reference.
    if (is_dictionary(o))
        object_retain(o);
    else
        o = nullptr;
    critical_exit(nullptr);
    return reinterpret_cast<t_dictionary *>(o);
}

t_plixerr dictobj_release(t_dictionary *d)
{
    return d ? object_release(d) : (t_plixerr)PLIX_ERR_GENERIC;
}

t_dictionary *dictobj_findregistered_clone(symbol *name)
{
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d)
        return nullptr;
    // The reference taken above keeps the original alive while it is being copied; it is given
    // back whether or not the copy succeeded.
    t_dictionary *copy = static_cast<t_dictionary *>(object_clone(d));
    dictobj_release(d);
    return copy;
}

symbol *dictobj_namefromptr(t_dictionary *d)
{
    symbol *ns = nullptr, *name = nullptr;
    // An object registered only in some other namespace counts as unnamed here.
    if (!d || object_findregisteredbyptr(&ns, &name, d) != 0 || ns != csym_dictionary)
        return nullptr;
    return name;
}

t_plixerr dictobj_getnames(long all, long *count, symbol ***names)
{
    if (!count || !names)
        return PLIX_ERR_GENERIC;
    *count = 0;
    *names = nullptr;
    long n = 0;
    symbol **found = nullptr;
    if (object_register_getnames(csym_dictionary, &n, &found) != 0)
        return PLIX_ERR_GENERIC;
    long kept = 0;
    // The names are filtered in place: kept never passes i, so no name is overwritten before it
    // has been read.
    for (long i = 0; i < n; i++)
        if (all || !looks_generated(found[i]))
            found[kept++] = found[i];
    // With nothing kept the array is freed here, and the caller sees the null and zero already
    // stored above.
    if (kept == 0) {
        sysmem_freeptr(found);
        return PLIX_ERR_NONE;
    }
    symbolarray_sort(kept, found);
    *count = kept;
    *names = found;
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_setname(t_dictobj *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    symbol *name = (argc > 0 && argv && argv[0].a_type == A_SYM) ? argv[0].a_w.w_sym : csym_emptyname;
    if (!name || name == csym_emptyname)
        name = symbol_unique();
    // Setting the name already held changes nothing, so no reference is taken or given back.
    if (name == x->d_name)
        return PLIX_ERR_NONE;
    t_dictionary *d = dictobj_findregistered_retain(name);
    if (!d) {
        d = dictionary_new();
        // Another thread may register the same name after the search above. dictobj_register then
        // answers with that dictionary, already retained for us, so d has to be replaced by the
        // answer.
        if (d)
            d = dictobj_register(d, &name);
        // On failure x keeps its old name and dictionary, since neither field has been touched
        // yet.
        if (!d) {
            object_error(&x->d_ob, "could not make a dictionary named %s", name->s_name);
            return PLIX_ERR_GENERIC;
        }
    }
    t_dictionary *old = x->d_dictionary;
    x->d_name = name;
    x->d_dictionary = d;
    // Last: the old dictionary may be freed here, its name with it.
    if (old)
        dictobj_release(old);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- making atoms sendable */

long dictobj_atom_safety_flags(atom *a, long flags)
{
    // Atoms that hold no object, or a null one, are left as they are and answer 0.
    if (!a || a->a_type != A_OBJ || !a->a_w.w_obj)
        return 0;
    object *o = a->a_w.w_obj;
    symbol *cls = object_classname(o);
    symbol *out;
    if (cls == csym_dictionary) {
        t_dictionary *d = reinterpret_cast<t_dictionary *>(o);
        symbol *name = dictobj_namefromptr(d);
        if (name) {
            // Once the atom is a symbol it no longer keeps the dictionary alive by itself. The
            // reference taken in mode 1 does, until dictobj_atom_release gives it back.
            if (flags == 1)
                object_retain(d);
            out = singlesym(name);
        } else if (flags == 1) {
            name = nullptr;
            t_dictionary *r = dictobj_register(d, &name);
            // A fresh unique name is never taken, so d itself is what got registered.
            out = r ? singlesym(name) : ksym_angle_dictionary_object;
        } else {
            // Mode 0 never registers anything, so an unnamed dictionary is reduced to a
            // placeholder and its contents do not travel.
            out = ksym_angle_dictionary_object;
        }
    } else if (cls == csym_atomarray) {
        out = ksym_angle_atomarray_object;
    } else if (cls == csym_string) {
        out = ksym_angle_string_object;
    } else {
        out = ksym_angle_other_object;
    }
    // The object pointer in the atom is overwritten, so a caller that still needs the object must
    // pass a copy of the atom, as dictobj_outlet_atoms_prefix does.
    atom_setsym(a, out);
    return 1;
}

long dictobj_atom_safety(atom *a)
{
    return dictobj_atom_safety_flags(a, 0);
}

void dictobj_atom_release(atom *a)
{
    if (!a)
        return;
    if (a->a_type == A_OBJ) {
        if (is_dictionary(a->a_w.w_obj))
            dictobj_release(reinterpret_cast<t_dictionary *>(a->a_w.w_obj));
        return;
    }
    if (a->a_type != A_SYM || !a->a_w.w_sym)
        return;
    symbol *ns = nullptr, *name = nullptr;
    // The 15 characters of the prefix are compared first, so ordinary symbols never reach the
    // registry.
    if (std::strncmp(a->a_w.w_sym->s_name, "obj:dictionary:", 15) != 0 ||
        reg_object_singlesym_split(a->a_w.w_sym, &ns, &name) != 0 || ns != csym_dictionary)
        return;
    // The lookup adds no reference of its own, so the release below gives back the one taken when
    // the atom was made sendable.
    object *o = static_cast<object *>(object_findregistered(ns, name));
    if (is_dictionary(o))
        dictobj_release(reinterpret_cast<t_dictionary *>(o));
}

/* ---------------------------------------------------------------- sending */

void *outlet_atoms_prefix(t_outlet *x, symbol *s, long argc, atom *argv)
{
    if (!x || argc < 0 || (argc > 0 && !argv))
        return nullptr;
    // The outlet functions take a short count. Without the clamp 40000 atoms would become a
    // negative count; with it the first 32767 go out.
    short n = (short)(argc > SHRT_MAX ? SHRT_MAX : argc);
    if (s && s != csym_emptyname)
        return outlet_anything(x, s, n, argv);
    return outlet_atoms(x, n, argv);
}

void *outlet_atomarray(t_outlet *x, t_atomarray *aa)
{
    if (!x || !aa)
        return nullptr;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(aa, &ac, &av);
    // An array of foo 1 2 goes out as the message foo with 1 2, while 1 2 goes out as list 1 2.
    // The selector is not counted among the atoms, hence ac - 1.
    if (ac > 0 && av[0].a_type == A_SYM && av[0].a_w.w_sym)
        return outlet_anything(x, av[0].a_w.w_sym, (short)(ac - 1 > SHRT_MAX ? SHRT_MAX : ac - 1), av + 1);
    return outlet_anything(x, csym_list, (short)(ac > SHRT_MAX ? SHRT_MAX : ac), av);
}

void dictobj_outlet_atoms_prefix(t_outlet *x, symbol *s, long argc, atom *argv)
{
    if (!x || argc < 0 || (argc > 0 && !argv))
        return;
    // Only the first atom decides: a list that begins with a number or symbol goes out unchanged,
    // even when an object follows later.
    if (argc == 0 || argv[0].a_type != A_OBJ) {
        outlet_atoms_prefix(x, s, argc, argv);
        return;
    }
    object *o = argv[0].a_w.w_obj;
    if (argc == 1) {
        if (!o)
            return;
        if (!is_dictionary(o)) {
            // The placeholder goes into a copy, so the caller's atom keeps its object.
            atom copy = argv[0];
            dictobj_atom_safety_flags(&copy, 0);
            outlet_atoms_prefix(x, s, 1, &copy);
            return;
        }
        t_dictionary *d = reinterpret_cast<t_dictionary *>(o);
        // Held over the delivery: a receiver may release the sender's reference while it runs.
        object_retain(d);
        symbol *name = dictobj_namefromptr(d);
        // An unnamed dictionary is registered under a new unique name so that receivers can look
        // it up. If that fails, name is null and nothing is sent.
        if (!name && !dictobj_register(d, &name))
            name = nullptr;
        if (name) {
            atom msg[2];
            atom_setsym(msg, csym_dictionary);
            atom_setsym(msg + 1, name);
            outlet_atoms_prefix(x, s, 2, msg);
        }
        dictobj_release(d);
        return;
    }
    // Working on a copy leaves the caller's atoms holding their objects. Each dictionary in the
    // list is named in mode 1, and those references are not given back here.
    std::vector<atom> copy(argv, argv + argc);
    for (atom &a : copy)
        dictobj_atom_safety_flags(&a, 1);
    outlet_atoms_prefix(x, s, argc, copy.data());
}

void dictobj_outlet_atoms(t_outlet *x, long argc, atom *argv)
{
    dictobj_outlet_atoms_prefix(x, nullptr, argc, argv);
}

/* ---------------------------------------------------------------- validation */

long dictobj_validate(t_dictionary *pattern, t_dictionary *d)
{
    if (!pattern || !d)
        return 0;
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(pattern, &n, &keys);
    long ok = 1;
    for (long i = 0; i < n && ok; i++) {
        long pc = 0, dc = 0;
        atom *pv = nullptr, *dv = nullptr;
        // A key that is absent or has no atoms fails even where the pattern says "*": the wildcard
        // accepts any value, but the key must be there. A pattern without keys accepts every
        // dictionary.
        if (dictionary_getatoms(d, keys[i], &dc, &dv) != 0 || dc < 1) {
            ok = 0;
            break;
        }
        dictionary_getatoms(pattern, keys[i], &pc, &pv);
        if (pc >= 1 && pv[0].a_type == A_SYM && pv[0].a_w.w_sym == ksym_char_star)
            continue;
        // Values in d may be longer than the pattern's, and the extra atoms are not looked at: the
        // pattern 1 2 accepts 1 2 3 but refuses 1.
        if (dc < pc) {
            ok = 0;
            break;
        }
        // Types must agree before values count, so the integer 1 does not match the float 1.0.
        // Values are compared through w_long whatever the type; a nested dictionary is therefore
        // not compared key by key.
        for (long j = 0; j < pc; j++)
            if (pv[j].a_type != dv[j].a_type || pv[j].a_w.w_long != dv[j].a_w.w_long) {
                ok = 0;
                break;
            }
    }
    // Mismatches leave the loop by break rather than return, so the key array is freed on every
    // way out.
    dictionary_freekeys(pattern, n, keys);
    return ok;
}

} // extern "C"
