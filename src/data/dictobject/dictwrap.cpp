/*
** "dictwrap": the dict object for scripts. Same instance, constructor and handlers as the box, but no outlets
** and no proxy; every method answers through one result atom (0 or -1). Objects put in the result atom are
** new and the caller's, except the "stringify" text, which stays the wrapper's (d_textcache).
*/
#include "data/dictobject/dictobject.h"
#include "data/data_private.h"

#include "kernel/containers/dictionary.h"
#include "data/dictobj.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Gives scripts value-returning versions of the box's messages. A script method presets the result
// atom to the integer 0, then either runs the matching dictobj handler on the same instance or
// reads the dictionary itself and overwrites that 0. Lookups resolve their key through
// dictobj_key_parse, and what "get" finds leaves through dictwrap_atoms_rval, which may in turn
// create another instance of this class. So dictwrap_initclass has to run before a dictionary can
// be answered; the pointer below also serves as its "already done" mark.
plixclass *s_wrap_class;

// Presetting means an early return leaves a readable 0 rather than an uninitialised atom. A null
// rv is accepted, so methods can call this before they test it.
void none(atom *rv)
{
    if (rv)
        atom_setlong(rv, 0);
}

/* Keys reach the path parser as symbols; an integer key is its decimal text. */
atom key_of(const atom *a)
{
    atom k;
    // The integer 12 becomes the symbol "12"; every other atom type passes through unchanged.
    if (a->a_type == A_LONG) {
        std::string text = std::to_string((long long)a->a_w.w_long);
        atom_setsym(&k, gensym(text.c_str()));
    } else {
        k = *a;
    }
    return k;
}

using data_private::add_attr;

} // namespace

extern "C" {

plixclass *dictwrap_class(void)
{
    return s_wrap_class;
}

t_plixerr dictwrap_clear(t_dictobj *x, symbol *, long, atom *, atom *rv)
{
    none(rv);
    dictobj_clear(x);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_remove(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    // Without an argument nothing is removed and the answer is still success.
    if (argc > 0 && argv)
        dictobj_remove(x, atom_getsym(argv));
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_clone(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (argc > 0 && argv)
        dictobj_clone(x, atom_getsym(argv));
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_atoms_rval(long argc, atom *argv, atom *rv)
{
    if (!rv || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // Only a lone dictionary is wrapped; in a list of two or more, dictionaries go into the
    // atomarray as they are.
    if (argc == 1 && atomisdictionary(argv)) {
        // The wrapper is made without arguments and filled by cloning, so a script that changes
        // the answer does not change the dictionary it came from.
        t_dictobj *w = static_cast<t_dictobj *>(object_new_typed(csym_nobox, ksym_dictwrap, 0, nullptr));
        if (!w)
            return PLIX_ERR_GENERIC;
        dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(argv->a_w.w_obj), w->d_dictionary);
        atom_setobj(rv, w);
        return PLIX_ERR_NONE;
    }
    // A plain atom copy: no reference is taken here, so an object in it is shared with whoever
    // supplied the atoms.
    if (argc == 1) {
        *rv = *argv;
        return PLIX_ERR_NONE;
    }
    t_atomarray *aa = atomarray_new(argc, argv);
    if (!aa)
        return PLIX_ERR_GENERIC;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_get(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (argc < 1 || !argv || !x->d_dictionary || !rv)
        return PLIX_ERR_GENERIC;
    atom k = key_of(argv);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    long index = -1;
    // Passing the object itself lets a bad path be reported in its name, unlike in
    // dictwrap_contains. On success d2 is the dictionary that directly holds key, which may be a
    // nested one.
    if (dictobj_key_parse(&x->d_ob, x->d_dictionary, &k, 0, &d2, &key, &index) != PLIX_ERR_NONE || !d2)
        return PLIX_ERR_GENERIC;
    long n = 0;
    atom *av = nullptr;
    if (dictionary_getatoms_ext(d2, key, 1, &n, &av) != PLIX_ERR_NONE || n < 1 || !av)
        return PLIX_ERR_GENERIC;
    // An index still at -1 means the path named none, so the whole value is answered.
    if (index < 0)
        return dictwrap_atoms_rval(n, av, rv);
    // With three atoms, index 2 answers the last one; index 3 answers -1 and rv keeps its 0.
    if (index >= n)
        return PLIX_ERR_GENERIC;
    // Going through the same helper with a count of 1 gives a dictionary picked out of a list its
    // own wrapper too.
    return dictwrap_atoms_rval(1, av + index, rv);
}

t_plixerr dictwrap_set(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    // The selector is passed on because this method is bound to both "set" and "replace". The
    // handler returns nothing, so the 0 below says only that there was a dictionary to work on,
    // not that a value was stored.
    dictobj_set(x, s, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_append(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    dictobj_append(x, s, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_parse(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    // Text that fails to parse does not show in the answer, since this handler returns no status.
    dictobj_parse(x, s, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_setparse(t_dictobj *x, symbol *s, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    dictobj_setparse(x, s, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_keys(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary || !rv)
        return PLIX_ERR_GENERIC;
    long n = 0;
    symbol **keys = nullptr;
    // An empty dictionary takes this path as well: the answer is -1 with rv at 0, not an empty
    // array.
    if (dictionary_getkeys_ordered(x->d_dictionary, &n, &keys) != PLIX_ERR_NONE || n < 1 || !keys) {
        dictionary_freekeys(x->d_dictionary, n, keys);
        return PLIX_ERR_GENERIC;
    }
    // Sorting is optional: a nonzero first argument asks for it, otherwise the dictionary's own
    // order stays.
    if (argc > 0 && argv && atom_getlong(argv) != 0)
        symbolarray_sort(n, keys);
    std::vector<atom> atoms(static_cast<size_t>(n));
    for (long i = 0; i < n; i++)
        atom_setsym(&atoms[static_cast<size_t>(i)], keys[i]);
    // The atoms now hold the symbols, so the key array can go; releasing it before the atomarray
    // is made keeps a failure there from leaking it.
    dictionary_freekeys(x->d_dictionary, n, keys);
    t_atomarray *aa = atomarray_new(n, atoms.data());
    if (!aa)
        return PLIX_ERR_GENERIC;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_contains(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    if (argc < 1 || !argv)
        return PLIX_ERR_NONE;
    atom k = key_of(argv);
    t_dictionary *d2 = nullptr;
    symbol *key = nullptr;
    atom found;
    // Asking is not an error: the path is resolved without posting.
    if (dictobj_key_parse(reinterpret_cast<object *>(-1L), x->d_dictionary, &k, 0, &d2, &key, nullptr) ==
            PLIX_ERR_NONE &&
        d2 && dictionary_getatom(d2, key, &found) == PLIX_ERR_NONE && rv)
        atom_setlong(rv, 1);
    // An absent key or an unresolvable path is a valid "no": rv keeps 0 and the status is still
    // success. Only an object without a dictionary answers -1.
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_names(t_dictobj *, symbol *, long argc, atom *argv, atom *rv)
{
    none(rv);
    if (!rv)
        return PLIX_ERR_GENERIC;
    long count = 0;
    symbol **names = nullptr;
    // Any nonzero argument is reduced to 1, so 5 and 1 ask for the same list.
    const long all = argc > 0 && argv ? (long)(atom_getlong(argv) != 0) : 0;
    t_plixerr err = dictobj_getnames(all, &count, &names);
    if (err != PLIX_ERR_NONE)
        return err;
    std::vector<atom> atoms(static_cast<size_t>(count));
    for (long i = 0; i < count; i++)
        atom_setsym(&atoms[static_cast<size_t>(i)], names[i]);
    sysmem_freeptr(names);
    // Unlike dictwrap_keys, an empty list is a success here and answers an empty atomarray.
    t_atomarray *aa = atomarray_new(count, count ? atoms.data() : nullptr);
    if (!aa)
        return PLIX_ERR_GENERIC;
    atom_setobj(rv, aa);
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_getsize(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    atom scratch;
    // The scratch atom gives the handler a place to write even when the caller wants no result.
    atom *out = rv ? rv : &scratch;
    none(out);
    if (argc > 0 && argv) {
        atom k = key_of(argv);
        // The handler's status is dropped: a key that cannot be resolved reads as size 0 with
        // success.
        dictobj_getsize(x, atom_getsym(&k), out);
    }
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_gettype(t_dictobj *x, symbol *, long argc, atom *argv, atom *rv)
{
    atom scratch;
    atom *out = rv ? rv : &scratch;
    none(out);
    if (argc > 0 && argv) {
        atom k = key_of(argv);
        // For an unresolved key the script sees the integer 0 where a type would be, again with
        // success.
        dictobj_gettype(x, atom_getsym(&k), out);
    }
    return PLIX_ERR_NONE;
}

t_plixerr dictwrap_stringify(t_dictobj *x, symbol *, long, atom *, atom *rv)
{
    none(rv);
    if (!x->d_dictionary)
        return PLIX_ERR_GENERIC;
    t_jsonwriter *w = jsonwriter_new();
    if (!w)
        return PLIX_ERR_GENERIC;
    t_handle h = nullptr;
    t_plixerr err = jsonwriter_writedictionary(w, x->d_dictionary);
    if (err == PLIX_ERR_NONE)
        err = jsonwriter_getoutput(w, &h);
    const char *text = err == PLIX_ERR_NONE && h && *h ? *h : nullptr;
    if (text) {
        // Later calls rewrite the same string object, so a result kept from an earlier call then
        // shows the new text.
        if (x->d_textcache)
            string_replace(x->d_textcache, text);
        else
            x->d_textcache = string_new(text);
    }
    // The writer is freed on success and failure alike; from here on text is only compared with
    // null, not read.
    object_free(w);
    // A failed run answers -1 even if an older text is still cached, so stale output is not passed
    // off as current.
    if (!text || !x->d_textcache)
        return PLIX_ERR_GENERIC;
    if (rv)
        atom_setobj(rv, x->d_textcache);
    return PLIX_ERR_NONE;
}

long dictwrap_initclass(void)
{
    if (s_wrap_class)
        return 0;
    plixclass *c = class_new("dictwrap", PLIX_METHOD(dictobj_new), PLIX_METHOD(dictobj_free),
                             (long)sizeof(t_dictobj), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    struct entry {
        method fn;
        const char *name;
    };
    // Several names may share one function, which then has only the selector to tell them apart,
    // as with "import_json" and "import_yaml".
    const entry methods[] = {
        {PLIX_METHOD(dictwrap_clear), "clear"},
        {PLIX_METHOD(dictwrap_remove), "remove"},
        {PLIX_METHOD(dictwrap_clone), "clone"},
        {PLIX_METHOD(dictwrap_get), "get"},
        {PLIX_METHOD(dictwrap_set), "set"},
        {PLIX_METHOD(dictwrap_set), "replace"},
        {PLIX_METHOD(dictwrap_append), "append"},
        {PLIX_METHOD(dictwrap_parse), "parse"},
        {PLIX_METHOD(dictwrap_setparse), "setparse"},
        {PLIX_METHOD(dictwrap_keys), "getkeys"},
        {PLIX_METHOD(dictwrap_contains), "contains"},
        {PLIX_METHOD(dictwrap_names), "getnames"},
        {PLIX_METHOD(dictwrap_getsize), "getsize"},
        {PLIX_METHOD(dictwrap_gettype), "gettype"},
        {PLIX_METHOD(dictwrap_stringify), "stringify"},
        {PLIX_METHOD(dictwrap_import), "import_json"},
        {PLIX_METHOD(dictwrap_import), "import_yaml"},
        {PLIX_METHOD(dictwrap_import), "readany"},
        {PLIX_METHOD(dictwrap_export), "export_json"},
        {PLIX_METHOD(dictwrap_export), "export_yaml"},
        {PLIX_METHOD(dictwrap_writeagain), "writeagain"},
        {PLIX_METHOD(dictwrap_pullcoll), "pull_from_coll"},
        {PLIX_METHOD(dictwrap_pushcoll), "push_to_coll"},
    };
    // A_GIMMEBACK calls with selector, count, atoms and result atom. The table's casts hide the
    // real signatures from the compiler, so each function listed must have exactly that form.
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_GIMMEBACK, 0);
    // This has to follow the loop above, since it looks up the method objects created there.
    for (const char *m : {"set", "replace", "append", "parse", "setparse"}) {
        object *mo = class_getmethod_object(c, gensym(m));
        if (mo)
            object_addattr_parse(mo, "atomex", csym_long, 0, "1");
    }
    // A new name means another dictionary, so the change goes through dictobj_setname; "quiet" is
    // given only its field offset.
    add_attr(c, "name", "symbol", PLIX_METHOD(dictobj_setname), (long)offsetof(t_dictobj, d_name));
    add_attr(c, "quiet", "char", nullptr, (long)offsetof(t_dictobj, d_quiet));
    c->c_flags |= CLASS_FLAG_SPECIAL;
    class_register(csym_nobox, c);
    // Set last, so a failed class_new leaves it null and a later call tries again.
    s_wrap_class = c;
    return 0;
}

} // extern "C"
