/*
** The "dict" box: messages that read and change the named dictionary it holds, its creation (name, file and
** dictionary-object arguments, embedded contents from the box dictionary) and the change notice that keeps
** every holder of one name informed. Invariants: a live instance is in s_instances exactly once and holds
** exactly one reference to d_dictionary, the dictionary registered under d_name.
*/
#include "data/dictobject/dictobject.h"
#include "data/data_private.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Size dictobj_assist assumes for the caller's text buffer. The buffer arrives as a bare pointer,
// so a smaller one cannot be detected there.
enum { ASSIST_SIZE = 512 };

// Null until dictobj_initclass has run. It is also the mark that the class is already set up, and
// dictobj_new makes no box while it is null.
plixclass *s_dict_class;
/* Every dict and dictwrap alive, not owned: the change notice walks it. */
t_linklist *s_instances;

using data_private::is_dictionary;

/* The key as the user typed it: a symbol's text or an integer's decimal text. */
std::string typed_key(const atom *a)
{
    // No atom, a float or an unknown type all end as empty text without an error. Callers that
    // must tell a bad key from an empty one test the type first, as key_ok does.
    if (!a)
        return std::string();
    if (a->a_type == A_LONG) {
        char buf[32];
        snprintf_zero(buf, sizeof buf, "%lld", (long long)a->a_w.w_long);
        return buf;
    }
    if (a->a_type == A_SYM && a->a_w.w_sym)
        return a->a_w.w_sym->s_name;
    // The type is tested before the string check, so the object pointer is only read from an atom
    // that holds one.
    if (a->a_type == A_OBJ && atomisstring(a)) {
        const char *text = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
        return text ? text : "";
    }
    return std::string();
}

/* Keys reach the path parser as symbols; an integer key is its decimal text. */
atom key_atom(const atom *a)
{
    // The integer 12 becomes the symbol "12", so a key typed as a number and the same digits as a
    // symbol reach the same entry.
    atom k;
    atom_setsym(&k, gensym(typed_key(a).c_str()));
    return k;
}

/* A key is text or an integer; anything else would be stored under the empty key, so it is refused. */
bool key_ok(t_dictobj *x, const atom *a)
{
    // Takes symbols, integers and string objects. A float such as 1.5 is refused with an error,
    // whatever d_quiet says.
    if (a->a_type == A_SYM || a->a_type == A_LONG || atomisstring(a))
        return true;
    object_error(&x->d_ob, "a key must be a symbol or an integer");
    return false;
}

// Carries the name through the single pointer argument that linklist_funall hands to modify_one.
struct modify_ctx {
    symbol *name;
};

// Runs once for each live instance and skips those holding another name. The instance that made
// the change is not left out, so it notifies its own listeners by the same route.
void modify_one(void *o, void *arg)
{
    t_dictobj *other = static_cast<t_dictobj *>(o);
    const modify_ctx *ctx = static_cast<modify_ctx *>(arg);
    if (other->d_name != ctx->name)
        return;
    object_notify(other, csym_modified, other->d_dictionary);
    if (!other->d_embed)
        return;
    object *patcher = nullptr;
    // Only an embedding holder marks its patcher as changed, because only then does
    // dictobj_appendtodictionary write the contents into it. Without embed a change leaves nothing
    // new to save.
    if (object_obex_lookup(other, csym_pound_P, &patcher) == PLIX_ERR_NONE && patcher)
        object_attr_setlong(patcher, csym_dirty, 1);
}

/* Stores one converted value by its type. 0, or -1 after the error for a type that cannot be stored. */
t_plixerr store_single(t_dictobj *x, t_dictionary *d, symbol *key, atom *value)
{
    switch (value->a_type) {
    case A_LONG:
        return dictionary_appendlong(d, key, value->a_w.w_long);
    case A_FLOAT:
        return dictionary_appendfloat(d, key, value->a_w.w_float);
    case A_SYM:
        return dictionary_appendsym(d, key, value->a_w.w_sym);
    case A_OBJ:
        return dictionary_appendobject(d, key, value->a_w.w_obj);
    default:
        object_error(&x->d_ob, "can't set key with this data type");
        return PLIX_ERR_GENERIC;
    }
}

/* One element of a stored list replaced in place; an object the list owned goes with it. */
void set_element(t_dictobj *x, t_dictionary *d, symbol *key, long index, atom *value, const std::string &typed)
{
    long n = 0;
    atom *av = nullptr;
    // The caller only comes here with index 0 or more, so the upper end is what is tested: with 3
    // stored atoms index 2 is the last, and index 3 is refused, silently when d_quiet is set.
    if (dictionary_getatoms(d, key, &n, &av) != PLIX_ERR_NONE || index >= n) {
        if (!x->d_quiet)
            object_error(&x->d_ob, "index out of range for key %s", typed.c_str());
        return;
    }
    atom conv;
    // Converted after the range check, so that a refused index leaves no converted object behind
    // without an owner.
    dictobj_convertatoms(1, value, nullptr, &conv);
    object *array = nullptr;
    if (dictionary_getatomarray(d, key, &array) != PLIX_ERR_NONE || !array) {
        // A single value: element 0 is the whole value.
        store_single(x, d, key, &conv);
        return;
    }
    t_atomarray *aa = reinterpret_cast<t_atomarray *>(array);
    // Keeps the old atom before its slot is overwritten, since afterwards the array no longer
    // leads to the object it held.
    atom old = aa->av[index];
    atomarray_setindex(aa, index, &conv);
    // The old object is freed only when the array owns its children and the new value is a
    // different object. Freeing it when both are the same would leave the slot pointing at freed
    // memory.
    if (old.a_type == A_OBJ && old.a_w.w_obj && (aa->flags & ATOMARRAY_FLAG_FREECHILDREN) &&
        !(conv.a_type == A_OBJ && conv.a_w.w_obj == old.a_w.w_obj))
        object_free(old.a_w.w_obj);
}

/* Clones the named dictionary into x's; true when the contents were replaced. */
bool clone_from(t_dictobj *x, symbol *name)
{
    // False without a word for a missing name or dictionary. Callers use the result to decide
    // whether a change notice is due.
    if (!name || !x->d_dictionary)
        return false;
    if (name == x->d_name) {
        object_warn(&x->d_ob, "cannot clone dictionary '%s' to itself.", name->s_name);
        return false;
    }
    // The source is retained for the length of the copy and released again whether the copy worked
    // or not.
    t_dictionary *src = dictobj_findregistered_retain(name);
    if (!src)
        return false;
    // Copies into the existing dictionary rather than swapping the pointer: the other holders of
    // d_name share that pointer, and it must stay the one registered under the name.
    t_plixerr r = dictionary_clone_to_existing(src, x->d_dictionary);
    dictobj_release(src);
    return r == PLIX_ERR_NONE;
}

void send_dictionary(t_dictobj *x)
{
    // The wrapper gets no outlets in dictobj_new, so this test makes the call do nothing there.
    if (!x->d_outlet_dict || !x->d_name)
        return;
    atom a;
    // What goes out is the message "dictionary" with the name, not the contents. A receiver looks
    // the dictionary up by that name.
    atom_setsym(&a, x->d_name);
    outlet_anything(x->d_outlet_dict, csym_dictionary, 1, &a);
}

/* The scheduled read of a file named at creation: deferred calls pass a short count. */
void import_deferred(void *owner, symbol *s, short ac, atom *av)
{
    dictobj_import(static_cast<t_dictobj *>(owner), s, ac, av);
}

using data_private::add_attr;

// The value is given as text and parsed as the named type, so the long 1 is written "1".
void attr_attr(plixclass *c, const char *name, const char *attrattr, const char *type, const char *text)
{
    class_attr_addattr_parse(c, name, attrattr, gensym(type), 0, text);
}

// Attaches an attribute to a method's own object. A name the class does not have yet is passed
// over silently, so the method must be added first.
void method_attr(plixclass *c, const char *name, const char *attrattr, const char *type, const char *text)
{
    object *mo = class_getmethod_object(c, gensym(name));
    if (mo)
        object_addattr_parse(mo, attrattr, gensym(type), 0, text);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- life */

plixclass *dictobj_class(void)
{
    return s_dict_class;
}

// Serves both classes, chosen by the name s. The order matters: outlets first, then attributes,
// then the name if no attribute gave one, then embedded contents, and the instance list last.
t_dictobj *dictobj_new(symbol *s, long argc, atom *argv)
{
    const bool wrap = s == ksym_dictwrap;
    plixclass *c = wrap ? dictwrap_class() : s_dict_class;
    if (!c)
        return nullptr;
    // An argument count without a matching array is treated as no arguments at all.
    if (argc < 0 || (argc > 0 && !argv))
        argc = 0;
    // Counts the atoms before the first attribute. For "foo bar.json @embed 1" argc is 4 and
    // leading is 2, so foo is the name and bar.json the file.
    const long leading = argc > 0 ? attr_args_offset(static_cast<short>(argc), argv) : 0;
    t_dictobj *x = static_cast<t_dictobj *>(object_alloc(c));
    if (!x)
        return nullptr;
    if (!wrap) {
        // The outlets are made in the reverse of the order in which dictobj_assist numbers them:
        // names, made first, is index 3 there, and dictionary, made last, is index 0. Changing one
        // order means changing the other.
        x->d_outlet_names = outlet_new(x, nullptr);
        x->d_outlet_keys = outlet_new(x, nullptr);
        x->d_outlet_value = outlet_new(x, nullptr);
        x->d_outlet_dict = outlet_new(x, "dictionary");
        // The proxy gives the box a second inlet, numbered 1. dictobj_dict tells the two apart by
        // that number.
        x->d_proxy = proxy_new(x, 1, nullptr);
    }
    // Used when neither an argument nor an attribute names the object, so that it has a dictionary
    // of its own.
    symbol *name = symbol_unique();
    symbol *file = nullptr;
    bool fromobject = false;
    if (leading > 0) {
        const atom *a0 = argv;
        if (a0->a_type == A_SYM || atomisstring(a0)) {
            name = gensym(typed_key(a0).c_str());
            if (leading > 1 && (argv[1].a_type == A_SYM || atomisstring(argv + 1)))
                file = gensym(typed_key(argv + 1).c_str());
        } else if (atomisdictionary(a0)) {
            // Set even when the object turns out not to be registered. In that case the unique
            // name stays, and the embedded contents are still not loaded.
            fromobject = true;
            symbol *registered = dictobj_namefromptr(reinterpret_cast<t_dictionary *>(a0->a_w.w_obj));
            if (registered)
                name = registered;
        }
    }
    // Attributes are handled before the name argument is applied, so a name given as an attribute
    // wins and the argument is then ignored.
    if (argc > leading)
        attr_args_process(x, static_cast<short>(argc), argv);
    if (!x->d_name)
        object_attr_setsym(x, csym_name, name);
    if (!x->d_dictionary) {
        // The name could not be taken: an object without its dictionary would answer nothing at all.
        object_free(x);
        return nullptr;
    }
    // Embedded contents are copied over what the dictionary holds. With a dictionary object as
    // argument that would overwrite the very dictionary the caller passed, so the step is skipped.
    if (!fromobject) {
        object *boxdict = csym_pound_D->s_thing;
        if (is_dictionary(boxdict))
            dictobj_frompatcherdictionary(x, reinterpret_cast<t_dictionary *>(boxdict));
    }
    // The file is read after creation has returned, and later than the embedded contents, so what
    // the file holds comes on top of them.
    if (file && file != csym_emptyname) {
        atom f;
        atom_setsym(&f, file);
        defer_medium(x, PLIX_METHOD(import_deferred), csym_read, 1, &f);
    }
    // The invariant the change notice rests on: instances are matched by d_name alone, which only
    // works when equal names mean the same dictionary.
    assert(dictobj_namefromptr(x->d_dictionary) == x->d_name);
    // Entered last, so the change notice never visits a half-built object and one given up above
    // was never in the list.
    if (s_instances)
        linklist_append(s_instances, x);
    return x;
}

// Each member is tested on its own and set to null once given up, because a box abandoned during
// creation arrives here with some of them never filled.
void dictobj_free(t_dictobj *x)
{
    if (!x)
        return;
    // The watcher goes first because it reports file changes to this object, which is about to
    // lose its dictionary.
    if (x->d_filewatcher) {
        object_free(x->d_filewatcher);
        x->d_filewatcher = nullptr;
    }
    // Takes x out of the list without freeing it, as the list does not own its entries. This comes
    // before the dictionary is released, so that a change notice can no longer reach x.
    if (s_instances)
        linklist_chuckobject(s_instances, x);
    if (x->d_textcache) {
        object_free(x->d_textcache);
        x->d_textcache = nullptr;
    }
    // Released, not freed: other holders of the same name may still have their own references.
    if (x->d_dictionary) {
        dictobj_release(x->d_dictionary);
        x->d_dictionary = nullptr;
    }
    if (x->d_editor) {
        object_free(x->d_editor);
        x->d_editor = nullptr;
    }
    if (x->d_proxy) {
        object_free(static_cast<object *>(x->d_proxy));
        x->d_proxy = nullptr;
    }
}

/* ---------------------------------------------------------------- change notice */

void dictobj_modify(t_dictobj *x, t_dictionary *changed)
{
    if (!x || !x->d_dictionary)
        return;
    // A path key can lead to a nested dictionary. It gets a notice of its own, as its listeners do
    // not hear the one sent for the top dictionary.
    if (changed && changed != x->d_dictionary)
        object_notify(changed, csym_modified, nullptr);
    object_notify(x->d_dictionary, csym_modified, nullptr);
    modify_ctx ctx = {x->d_name};
    if (s_instances)
        linklist_funall(s_instances, PLIX_METHOD(modify_one), &ctx);
}

/* ---------------------------------------------------------------- messages */

void dictobj_bang(t_dictobj *x)
{
    send_dictionary(x);
}

void dictobj_clear(t_dictobj *x)
{
    // Emptied in place, so every holder of the name sees the empty dictionary at once.
    if (!x->d_dictionary)
        return;
    dictionary_clear(x->d_dictionary);
    dictobj_modify(x, x->d_dictionary);
}

void dictobj_clone(t_dictobj *x, symbol *name)
{
    // No notice when nothing was copied, for instance for an unknown name or the object's own.
    if (clone_from(x, name))
        dictobj_modify(x, x->d_dictionary);
}

void dictobj_dict(t_dictobj *x, symbol *name)
{
    // Read before anything else, since the number belongs to the message being handled and the
    // output below can set off further messages.
    const long inlet = proxy_getinlet(&x->d_ob);
    const bool cloned = clone_from(x, name);
    // The left inlet sends even when nothing was cloned. Given its own name, the box posts the
    // warning and still passes its name on. The right inlet only stores.
    if (inlet == 0)
        send_dictionary(x);
    if (cloned)
        dictobj_modify(x, x->d_dictionary);
}

void dictobj_get(t_dictobj *x, symbol *, long argc, atom *argv)
{
    if (argc < 1 || !argv || !x->d_dictionary || !key_ok(x, argv))
        return;
    symbol *key = gensym(typed_key(argv).c_str());
    long ac = 0;
    atom *av = nullptr;
    char errstr[DICTIONARY_ERRSTR_SIZE] = "";
    // The key goes in whole and the look-up resolves any path itself. Its error text starts empty,
    // so a first character means that it failed with a reason.
    dictionary_get_ex(x->d_dictionary, key, &ac, &av, errstr);
    // Posted whatever d_quiet says. The quiet setting only silences the message for an empty
    // result below.
    if (errstr[0])
        object_error(&x->d_ob, "%s", errstr);
    if (ac > 0 && av) {
        // The look-up hands out the stored atoms: send a copy so the stored value never changes here.
        std::vector<atom> out(av, av + ac);
        // An atom without a type goes out as the integer 0. The change is made in the copy only.
        for (atom &a : out)
            if (a.a_type == A_NOTHING)
                atom_setlong(&a, 0);
        if (x->d_outlet_value)
            dictobj_outlet_atoms_prefix(x->d_outlet_value, key, ac, out.data());
    } else if (!x->d_quiet) {
        object_error(&x->d_ob, "index out of range for key %s", key->s_name);
    }
}

void dictobj_set(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    if (argc < 1 || !argv || !x->d_dictionary || !key_ok(x, argv))
        return;
    // The two messages share this code and differ only here: "replace" asks dictobj_key_parse to
    // create, while "set" and the internal calls that pass csym_set do not.
    const long create = s == csym_replace ? 1 : 0;
    atom k = key_atom(argv);
    const std::string typed = typed_key(argv);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    long index = -1;
    // On success d2 is the dictionary that holds the last part of the path, which may be nested,
    // key is that last part, and index stays negative unless one element of a list was named.
    if (dictobj_key_parse(&x->d_ob, x->d_dictionary, &k, create, &d2, &key, &index) != PLIX_ERR_NONE || !d2)
        return;
    long nv = argc - 1;
    atom *values = argv + 1;
    // One element takes exactly one value: index 2 with the values 5 and 6 is refused, and so is
    // index 2 with none.
    if (index >= 0 && nv != 1) {
        object_error(&x->d_ob, "wrong number of values for setting array member %s", typed.c_str());
        return;
    }
    if (nv == 1 && index >= 0) {
        set_element(x, d2, key, index, values, typed);
    } else if (nv == 1) {
        atom conv;
        dictobj_convertatoms(1, values, nullptr, &conv);
        if (store_single(x, d2, key, &conv) != PLIX_ERR_NONE)
            return;
    } else if (nv == 0) {
        // A key without values is still stored, holding the single symbol csym_emptyname.
        dictionary_appendsym(d2, key, csym_emptyname);
    } else {
        // "set k dictionary foo" stores a clone of the dictionary registered as foo, so later
        // changes to foo do not reach k. If foo is not registered, copy stays null and the two
        // words are stored as an ordinary list.
        t_dictionary *copy = nullptr;
        if (values[0].a_type == A_SYM && values[0].a_w.w_sym == csym_dictionary && values[1].a_type == A_SYM)
            copy = dictobj_findregistered_clone(values[1].a_w.w_sym);
        if (copy) {
            dictionary_appenddictionary(d2, key, reinterpret_cast<object *>(copy));
        } else {
            std::vector<atom> conv(static_cast<size_t>(nv));
            dictobj_convertatoms(nv, values, nullptr, conv.data());
            dictionary_appendatoms(d2, key, nv, conv.data());
        }
    }
    // Passes d2 rather than the top dictionary, so that a nested one is notified too.
    dictobj_modify(x, d2);
}

void dictobj_append(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    // Takes text keys only. An integer key is ignored here without an error, unlike in
    // dictobj_set.
    if (argc < 1 || !argv || !x->d_dictionary || !(argv[0].a_type == A_SYM || atomisstring(argv)))
        return;
    atom k = key_atom(argv);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    long index = -1;
    // Parses with create set to 1, so the path is in place when the last branch hands over to
    // dictobj_set, which parses again without it.
    if (dictobj_key_parse(&x->d_ob, x->d_dictionary, &k, 1, &d2, &key, &index) != PLIX_ERR_NONE || !d2)
        return;
    const long nv = argc - 1;
    std::vector<atom> added(static_cast<size_t>(nv));
    object *array = nullptr;
    long n = 0;
    atom *av = nullptr;
    // A stored list grows in place: the atoms it already holds are neither converted nor copied
    // again.
    if (dictionary_getatomarray(d2, key, &array) == PLIX_ERR_NONE && array) {
        if (nv > 0) {
            dictobj_convertatoms(nv, argv + 1, nullptr, added.data());
            atomarray_appendatoms(reinterpret_cast<t_atomarray *>(array), nv, added.data());
        }
    } else if (dictionary_getatoms(d2, key, &n, &av) == PLIX_ERR_NONE && n > 0) {
        // A single value has no array to extend, so a new list is built and replaces it. With 1
        // stored and 2 3 appended, n is 1 and nv is 2, and the list becomes 1 2 3.
        std::vector<atom> all(static_cast<size_t>(n + nv));
        dictobj_convertatoms(n, av, nullptr, all.data());
        for (long i = 0; i < n; i++) {
            // An object that was not copied belongs to the old value, which is freed when replaced.
            atom &a = all[static_cast<size_t>(i)];
            if (a.a_type == A_OBJ && av[i].a_type == A_OBJ && a.a_w.w_obj == av[i].a_w.w_obj) {
                object *copy = static_cast<object *>(object_clone(a.a_w.w_obj));
                if (!copy) {
                    object_error(&x->d_ob, "cannot append to key %s: its value cannot be copied", key->s_name);
                    return;
                }
                atom_setobj(&a, copy);
            }
        }
        // The new atoms are converted into the places behind the n old ones.
        if (nv > 0)
            dictobj_convertatoms(nv, argv + 1, nullptr, all.data() + n);
        dictionary_appendatoms(d2, key, n + nv, all.data());
    } else {
        // Nothing is stored under the key, so appending is the same as setting. dictobj_set sends
        // the change notice itself, hence the return before the one below.
        dictobj_set(x, csym_set, argc, argv);
        return;
    }
    (void)s;
    dictobj_modify(x, d2);
}

void dictobj_parse(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    if (argc < 1 || !argv || argv[0].a_type != A_SYM || !x->d_dictionary)
        return;
    t_dictionary *made = nullptr;
    // The atoms are parsed into a separate dictionary first and then copied in, which keeps the
    // registered pointer unchanged.
    dictobj_dictionaryfromatoms_extended(&made, s, argc, argv);
    if (made)
        dictionary_clone_to_existing(made, x->d_dictionary);
    dictobj_modify(x, x->d_dictionary);
    if (made)
        object_free(made);
}

void dictobj_setparse(t_dictobj *x, symbol *s, long argc, atom *argv)
{
    if (argc < 2 || !argv || argv[1].a_type != A_SYM || !x->d_dictionary)
        return;
    t_dictionary *made = nullptr;
    // The first atom is the key, so parsing starts at the second, which must be a symbol.
    dictobj_dictionaryfromatoms_extended(&made, s, argc - 1, argv + 1);
    if (!made)
        return; // nothing usable was parsed: the key keeps what it held
    // Rebuilt as a "set" message with the key and one dictionary object, so that paths and list
    // indexes work as they do for any other value.
    atom a[2];
    a[0] = argv[0];
    atom_setobj(a + 1, made);
    dictobj_set(x, csym_set, 2, a); // stores a copy and sends the change notice
    object_free(made);
}

void dictobj_remove(t_dictobj *x, symbol *k)
{
    if (!k || !x->d_dictionary)
        return;
    atom ka;
    atom_setsym(&ka, k);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    long index = -1;
    // Parsed with create 0: removing a key must not build the path that leads to it.
    if (dictobj_key_parse(&x->d_ob, x->d_dictionary, &ka, 0, &d2, &key, &index) != PLIX_ERR_NONE || !d2)
        return;
    // With d_quiet set, a key that could not be deleted posts no error, and the change notice goes
    // out all the same.
    if (dictionary_deleteentry(d2, key) == PLIX_ERR_NONE || x->d_quiet)
        dictobj_modify(x, d2);
    else
        object_error(&x->d_ob, "failed to remove key named '%s'", k->s_name);
}

void dictobj_contains_box(t_dictobj *x, symbol *key)
{
    atom k, rv;
    // A missing key is looked up as csym_emptyname. The answer starts as 0, so a look-up that
    // stores nothing reports "not contained".
    atom_setsym(&k, key ? key : csym_emptyname);
    atom_setlong(&rv, 0);
    dictwrap_contains(x, csym_contains, 1, &k, &rv);
    if (x->d_outlet_keys)
        outlet_int(x->d_outlet_keys, atom_getlong(&rv));
}

/* The value's atoms, the holder and the index for "getsize" and "gettype"; false when there are none. */
static bool sized_value(t_dictobj *x, symbol *k, long *n, atom **av, long *index)
{
    if (!k || !x->d_dictionary)
        return false;
    atom ka;
    atom_setsym(&ka, k);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    *index = -1;
    if (dictobj_key_parse(&x->d_ob, x->d_dictionary, &ka, 0, &d2, &key, index) != PLIX_ERR_NONE || !d2)
        return false;
    // The atoms handed back are the stored ones, not a copy. They may only be read, and only until
    // the value changes.
    if (dictionary_getatoms(d2, key, n, av) != PLIX_ERR_NONE || *n <= 0 || !*av)
        return false;
    // Negative indexes count as none; one past the value reads nothing.
    return *index < *n;
}

static void answer(t_dictobj *x, symbol *key, atom *rv)
{
    // The key is sent as the message name with the answer as its one argument. The wrapper has no
    // outlet, so there the answer is only in rv.
    if (x->d_outlet_value)
        outlet_anything(x->d_outlet_value, key, 1, rv);
}

t_plixerr dictobj_getsize(t_dictobj *x, symbol *key, atom *rv)
{
    long n = 0, index = -1;
    atom *av = nullptr;
    // Set before anything can fail, so that rv is readable also when an error is returned. A
    // failure sends nothing from the outlet.
    atom_setlong(rv, 0);
    if (!sized_value(x, key, &n, &av, &index))
        return PLIX_ERR_GENERIC;
    // Without an index the size is the number of atoms, 3 for a list of three. With an index only
    // a dictionary has a size, its number of entries. Any other element, a number or a symbol,
    // gives 0.
    t_atom_long size = n;
    if (index >= 0) {
        atom *e = av + index;
        size = e->a_type == A_OBJ && is_dictionary(e->a_w.w_obj)
                   ? dictionary_getentrycount(reinterpret_cast<t_dictionary *>(e->a_w.w_obj))
                   : 0;
    }
    atom_setlong(rv, size);
    answer(x, key, rv);
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_gettype(t_dictobj *x, symbol *key, atom *rv)
{
    long n = 0, index = -1;
    atom *av = nullptr;
    atom_setlong(rv, 0);
    if (!sized_value(x, key, &n, &av, &index))
        return PLIX_ERR_GENERIC;
    // An indexed element gives its own type. Without an index two or more atoms make an array,
    // while a value of one atom gives the type of that atom.
    symbol *type = index >= 0 ? dictobj_atomtotype(av + index) : n >= 2 ? ksym_array : dictobj_atomtotype(av);
    if (!type)
        return PLIX_ERR_GENERIC;
    atom_setsym(rv, type);
    answer(x, key, rv);
    return PLIX_ERR_NONE;
}

// The box form of the message: dictobj_getsize has already sent the answer from the outlet, so rv
// is dropped here.
void dictobj_getsize_box(t_dictobj *x, symbol *key)
{
    atom rv;
    dictobj_getsize(x, key, &rv);
}

void dictobj_gettype_box(t_dictobj *x, symbol *key)
{
    atom rv;
    dictobj_gettype(x, key, &rv);
}

void dictobj_keys(t_dictobj *x, t_atom_long sort)
{
    atom a, rv;
    atom_setlong(&a, sort);
    atom_setlong(&rv, 0);
    // The wrapper's method does the work, so both classes list the same keys. Anything but an
    // object in rv means there is no array to send or free.
    if (dictwrap_keys(x, csym_getkeys, 1, &a, &rv) != PLIX_ERR_NONE || rv.a_type != A_OBJ)
        return;
    t_atomarray *aa = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
    if (x->d_outlet_keys)
        outlet_atomarray(x->d_outlet_keys, aa);
    // The array was made for this call and belongs to it, so it is freed once the outlet is done,
    // and also when there is no outlet.
    object_free(aa);
}

void dictobj_names(t_dictobj *x, t_atom_long all)
{
    atom a, rv;
    atom_setlong(&a, all);
    atom_setlong(&rv, 0);
    // Works as dictobj_keys does: the array comes from the wrapper's method and is freed here
    // after sending.
    if (dictwrap_names(x, psym_getnames, 1, &a, &rv) != PLIX_ERR_NONE || rv.a_type != A_OBJ)
        return;
    t_atomarray *aa = reinterpret_cast<t_atomarray *>(rv.a_w.w_obj);
    if (x->d_outlet_names)
        outlet_atomarray(x->d_outlet_names, aa);
    object_free(aa);
}

/* ---------------------------------------------------------------- saving and value access */

void dictobj_frompatcherdictionary(t_dictobj *x, t_dictionary *boxdict)
{
    object *data = nullptr;
    if (!x || !x->d_dictionary || !boxdict)
        return;
    // A box saved without embedded contents has no such entry, and the dictionary then keeps what
    // it holds.
    if (dictionary_getdictionary(boxdict, csym_data, &data) == PLIX_ERR_NONE && is_dictionary(data))
        dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(data), x->d_dictionary);
}

// The counterpart of dictobj_frompatcherdictionary: both use the entry named by csym_data, so
// contents saved here are found again at creation.
void dictobj_appendtodictionary(t_dictobj *x, t_dictionary *boxdict)
{
    if (!x || !boxdict || !x->d_embed || !x->d_dictionary)
        return;
    // A clone goes into the box dictionary, because the original is shared by name and must not
    // end up owned by the saved patcher data.
    t_dictionary *copy = dictionary_clone(x->d_dictionary);
    // If the box dictionary refuses the clone, it still belongs to this function and is freed.
    // Setting copy to null lets one message cover this case and a failed clone.
    if (copy && dictionary_appenddictionary(boxdict, csym_data, reinterpret_cast<object *>(copy)) != 0) {
        object_free(copy);
        copy = nullptr;
    }
    if (!copy)
        object_error(&x->d_ob, "could not save the dictionary's contents with the patcher");
}

void dictobj_assist(t_dictobj *, void *, long io, long index, char *s)
{
    static const char *const inlets[] = {"dictionary input clones and sends, bang sends",
                                         "dictionary input clones but does not send"};
    static const char *const outlets[] = {"dictionary", "value for an invidual key in response to the 'get' message",
                                          "list of keys in response to 'getkeys' message",
                                          "list of dictionaries in response to 'getnames' message"};
    if (!s)
        return;
    // Here io 1 means inlets and 2 outlets. An index outside the tables leaves the caller's buffer
    // untouched.
    if (io == 1 && index >= 0 && index < 2)
        snprintf_zero(s, ASSIST_SIZE, "%s", inlets[index]);
    else if (io == 2 && index >= 0 && index < 4)
        snprintf_zero(s, ASSIST_SIZE, "%s", outlets[index]);
}

t_plixerr dictobj_getvalueof(t_dictobj *x, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_GENERIC;
    // An atom supplied by the caller is used. Otherwise one is allocated with sysmem_newptr, and
    // freeing it is left to the caller.
    if (!(*ac > 0 && *av)) {
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
        if (!*av)
            return PLIX_ERR_GENERIC;
    }
    *ac = 1;
    // Hands out the live dictionary, not a clone, and takes no extra reference for it.
    atom_setobj(*av, x->d_dictionary);
    return PLIX_ERR_NONE;
}

t_plixerr dictobj_setvalueof(t_dictobj *x, long ac, atom *av)
{
    // Unusable input is ignored and still reported as success.
    if (!x || ac < 1 || !av || !atomisdictionary(av) || !x->d_dictionary)
        return PLIX_ERR_NONE;
    t_dictionary *src = reinterpret_cast<t_dictionary *>(av->a_w.w_obj);
    // dictobj_getvalueof hands out this same pointer, so it can come straight back. Copying a
    // dictionary onto itself is skipped, but the name is sent either way.
    if (src != x->d_dictionary)
        dictionary_clone_to_existing(src, x->d_dictionary);
    send_dictionary(x);
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- class */

long dictobj_initclass(void)
{
    // A second call does nothing, so the class cannot be registered twice.
    if (s_dict_class)
        return 0;
    plixclass *c = class_new("dict", PLIX_METHOD(dictobj_new), PLIX_METHOD(dictobj_free), (long)sizeof(t_dictobj),
                             nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(dictobj_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(dictobj_clear), "clear", 0);
    class_addmethod(c, PLIX_METHOD(dictobj_clone), "clone", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_dict), "dictionary", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_getsize_box), "getsize", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_gettype_box), "gettype", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_get), "get", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_set), "set", A_GIMME, 0);
    // Shares its function with "set", which reads the message name to tell them apart.
    class_addmethod(c, PLIX_METHOD(dictobj_set), "replace", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_append), "append", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_parse), "parse", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_setparse), "setparse", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_remove), "remove", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_contains_box), "contains", A_SYM, 0);
    // A plain "getkeys" is accepted: the missing number arrives as 0.
    class_addmethod(c, PLIX_METHOD(dictobj_keys), "getkeys", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_names), "getnames", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_import), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_import), "readany", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_import), "import", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_export), "write", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_export), "export", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_writeagain), "writeagain", 0);
    // "readagain" reads the recorded file again: it must never write over it.
    class_addmethod(c, PLIX_METHOD(dictobj_readagain), "readagain", 0);
    // Messages marked A_CANT are for calls from code. They cannot be sent by typing them in a
    // patcher.
    class_addmethod(c, PLIX_METHOD(dictobj_filechanged), "filechanged", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_pullcoll), "pull_from_coll", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_pushcoll), "push_to_coll", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_appendtodictionary), "appendtodictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_dblclick), "edit", 0);
    class_addmethod(c, PLIX_METHOD(dictobj_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_wclose), "wclose", 0);
    class_addmethod(c, PLIX_METHOD(dictobj_edclose), "edclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_eddidsave), "eddidsave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_okclose), "okclose", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_getsyntax), "getsyntax", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_assist), "assist", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stdinletinfo), "inletinfo", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_getvalueof), "getvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictobj_setvalueof), "setvalueof", A_CANT, 0);
    // Must stay below the class_addmethod calls, since method_attr looks the methods up by name.
    for (const char *m : {"gettype", "parse", "readany", "setparse", "wclose"})
        method_attr(c, m, "introduced", "symbol", "7.0.0");

    // Goes through dictobj_setname rather than straight into the field, because a new name also
    // means another dictionary. The embed and quiet attributes have no accessor and are plain char
    // fields.
    add_attr(c, "name", "symbol", PLIX_METHOD(dictobj_setname), (long)offsetof(t_dictobj, d_name));
    attr_attr(c, "name", "category", "symbol", "Dictionary");
    attr_attr(c, "name", "label", "symbol", "Name");
    attr_attr(c, "name", "basic", "long", "1");
    add_attr(c, "embed", "char", nullptr, (long)offsetof(t_dictobj, d_embed));
    attr_attr(c, "embed", "category", "symbol", "Storage");
    attr_attr(c, "embed", "label", "symbol", "Embed");
    attr_attr(c, "embed", "style", "symbol", "onoff");
    attr_attr(c, "embed", "basic", "long", "1");
    attr_attr(c, "embed", "save", "long", "1");
    add_attr(c, "quiet", "char", nullptr, (long)offsetof(t_dictobj, d_quiet));
    attr_attr(c, "quiet", "label", "symbol", "Quiet");
    attr_attr(c, "quiet", "basic", "long", "1");
    attr_attr(c, "quiet", "introduced", "symbol", "7.0.0");

    for (const char *p : {"<dictionary-object>", "<atomarray-object>", "<string-object>", "<other-object>"})
        gensym(p);
    // Made before the class can create objects, as dictobj_new enters each one here. The list
    // serves dict and dictwrap alike.
    if (!s_instances)
        s_instances = linklist_new();
    class_register(csym_box, c);
    s_dict_class = c;
    return dictwrap_initclass();
}

} // extern "C"
