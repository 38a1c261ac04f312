/*
** The named-colour table, its change notices and the listeners that keep linked attributes in step.
** Invariants: the table owns every colour and holds exactly one per id, the id it is stored under; every
** change of a colour is followed by one notice for its id (no message, the id as data).
*/
#include "graphics/themes/jcolor.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>


namespace {

// Keeps named colours in one hash table keyed by id symbol and pushes their changes into linked
// object attributes. Loading a theme or setting a colour updates the table first and then sends a
// notice from the table with the id as data. A listener attached to the table looks that id up in
// its own links and writes the on colour into its owner's attributes. Class set-up makes the table
// and both classes, and must come before colours or listeners exist, so the functions that create
// them call it themselves. Saving walks the sorted ids and builds a dictionary from the table.
plixclass *s_jcolor_class = nullptr;
plixclass *s_listener_class = nullptr;
// Null until jcolor_initclass has run, which is why lookups and notices test it first.
t_hashtab *s_table = nullptr;

// Nothing to release: the colours are stored inline, and the label and category point at symbol
// text the colour does not own.
void jcolor_free(t_jcolor *) {}

void notify_id(symbol *id)
{
    // The null message marks a colour change; jcolorlistener_notify ignores notices that carry a
    // message.
    if (s_table)
        object_notify(s_table, nullptr, id);
}

/* Sets the attribute to four float atoms, as linked attributes expect. */
void attr_setcolor(object *o, symbol *attrname, const t_jrgba &c)
{
    atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    object_attr_setvalueof(o, attrname, 4, av);
}

/* The entry's atoms as a colour; a missing entry is opaque black. */
t_jrgba entry_colour(t_dictionary *d, symbol *key)
{
    long ac = 0;
    atom *av = nullptr;
    t_jrgba c;
    // Zeroing the count on failure sends jcolor_atoms2color to its default colour, whatever the
    // failed read left in ac.
    if (dictionary_getatoms(d, key, &ac, &av))
        ac = 0;
    jcolor_atoms2color(ac, av, &c);
    return c;
}

void append_colour(t_dictionary *d, const char *key, const t_jrgba &c)
{
    atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    dictionary_appendatoms(d, gensym(key), 4, av);
}

const char *text_of(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    // The key is tested first, and a value that cannot be read as a symbol also counts as missing.
    // The text returned belongs to the symbol, not to the dictionary.
    if (!dictionary_hasentry(d, gensym(key)) || dictionary_getsym(d, gensym(key), &s) || !s)
        return nullptr;
    return s->s_name;
}

void listener_class_init()
{
    if (s_listener_class)
        return;
    plixclass *c = class_new("jcolorlistener", nullptr, PLIX_METHOD(jcolorlistener_free),
                             (long)sizeof(t_jcolorlistener), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(jcolorlistener_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_listener_class = c;
}

} // namespace

extern "C" {

void jcolor_initclass(void)
{
    // The class pointer doubles as the done flag. Without this return, a second call would replace
    // the table, and with it the stored colours and the listeners' attachment.
    if (s_jcolor_class)
        return;
    assert(systhread_ismainthread());
    plixclass *c = class_new("jcolor", nullptr, PLIX_METHOD(jcolor_free), (long)sizeof(t_jcolor), nullptr, 0);
    class_register(csym_nobox, c);
    s_jcolor_class = c;
    s_table = hashtab_new(0);
    listener_class_init();
}

t_hashtab *jcolor_table(void)
{
    return s_table;
}

// Stores a colour without sending a notice; a caller that wants listeners to follow sends one
// afterwards, as jcolor_fromdictionary does. A null on or off colour becomes opaque black.
t_jcolor *jcolor_new(symbol *id, const t_jrgba *on, const t_jrgba *off, int64_t flags, const char *label,
                     const char *category)
{
    jcolor_initclass();
    if (!id || !s_table)
        return nullptr;
    auto *x = (t_jcolor *)object_alloc(s_jcolor_class);
    if (!x)
        return nullptr;
    x->c_id = id;
    x->c_on = on ? *on : t_jrgba{0, 0, 0, 1};
    x->c_off = off ? *off : t_jrgba{0, 0, 0, 1};
    x->c_flags = flags;
    // Going through gensym swaps the caller's buffer for the symbol's own text, so the buffer may
    // be freed or reused after the call.
    x->c_label = label ? gensym(label)->s_name : nullptr;
    x->c_category = category ? gensym(category)->s_name : nullptr;
    // The store frees the colour it replaces.
    if (hashtab_store(s_table, id, (object *)x)) {
        // The table did not take the colour, so it is still owned here and has to be freed.
        object_free(x);
        return nullptr;
    }
    assert(jcolor_lookup(id) == x);
    return x;
}

t_jcolor *jcolor_lookup(symbol *id)
{
    object *o = nullptr;
    // A nonzero result from hashtab_lookup means the id has no entry.
    if (!s_table || !id || hashtab_lookup(s_table, id, &o))
        return nullptr;
    auto *c = (t_jcolor *)o;
    assert(c && c->c_id == id);
    return c;
}

t_plixerr jcolor_getcolor(symbol *id, t_jrgba *on, t_jrgba *off)
{
    t_jcolor *c = jcolor_lookup(id);
    if (!c)
        return PLIX_ERR_GENERIC;
    if (on)
        *on = c->c_on;
    if (off && !(c->c_flags & JCOLOR_FLAG_NOOFF))
        *off = c->c_off;
    return PLIX_ERR_NONE;
}

void jcolor_setcolor(symbol *id, const t_jrgba *on, const t_jrgba *off)
{
    t_jcolor *c = jcolor_lookup(id);
    if (!c)
        return;
    if (on)
        c->c_on = *on;
    if (off && !(c->c_flags & JCOLOR_FLAG_NOOFF))
        c->c_off = *off;
    notify_id(id);
}

void jcolor_atoms2color(long ac, const atom *av, t_jrgba *c)
{
    if (!c)
        return;
    if (ac < 3 || !av) {
        *c = {0, 0, 0, 1};
        return;
    }
    double v[4] = {0, 0, 0, 1};
    // Each atom is converted by its own type, so floats and integers may be mixed. Integers 255,
    // 128, 0 give 1, about 0.502 and 0, with alpha staying 1 from the initial array. Nothing is
    // clamped, so an integer 510 gives 2, and atoms after the fourth are ignored.
    for (long i = 0; i < 4 && i < ac; i++)
        v[i] = av[i].a_type == A_FLOAT ? av[i].a_w.w_float : (double)atom_getlong(av + i) / 255.0;
    *c = {v[0], v[1], v[2], v[3]};
}

void jcolor_fromdictionary(t_dictionary *entry)
{
    symbol *id = nullptr;
    if (!entry || dictionary_getsym(entry, csym_id, &id) || !id)
        return;
    t_jrgba on = entry_colour(entry, psym_oncolor);
    t_atom_long flags = 0;
    if (dictionary_getlong(entry, csym_flags, &flags))
        flags = 0;
    t_jrgba off = {0, 0, 0, 1};
    // The presence of an off colour is decided by the entry itself: flags 0 with no off colour is
    // stored as flags 1, and the black default is then never handed out by jcolor_getcolor.
    if (dictionary_hasentry(entry, psym_offcolor))
        off = entry_colour(entry, psym_offcolor);
    else
        flags |= JCOLOR_FLAG_NOOFF;
    jcolor_new(id, &on, &off, (int64_t)flags, text_of(entry, "label"), text_of(entry, "category"));
    // Sent after the store, because receivers look the id up again and must find the new colour.
    notify_id(id);
}

void jcolor_getnames(long *count, symbol ***ids)
{
    if (!count || !ids)
        return;
    *count = 0;
    *ids = nullptr;
    // A failed read resets both outputs, so the caller never gets a count without its array.
    if (s_table && hashtab_getkeys(s_table, count, ids)) {
        *count = 0;
        *ids = nullptr;
    }
}

/* ---- Listeners */

t_jcolorlistener *jcolorlistener_new(object *owner)
{
    jcolor_initclass();
    auto *x = (t_jcolorlistener *)object_alloc(s_listener_class);
    if (!x)
        return nullptr;
    x->l_owner = owner;
    x->l_links = hashtab_new(0);
    if (x->l_links)
        hashtab_readonly(x->l_links, 1);
    // Subscribes to the table's notices, which arrive in jcolorlistener_notify;
    // jcolorlistener_free undoes it.
    object_attach_byptr_register(x, s_table, csym_nobox);
    return x;
}

void jcolorlistener_free(t_jcolorlistener *x)
{
    // Detaching comes first, so no notice can reach the listener while its links are being freed.
    if (s_table)
        object_detach_byptr(x, s_table);
    if (x->l_links)
        object_free(x->l_links);   // frees each id's set of names with it
    x->l_links = nullptr;
}

void jcolorlistener_link(t_jcolorlistener *x, symbol *id, symbol *attrname)
{
    if (!x || !x->l_links || !id || !attrname)
        return;
    object *set = nullptr;
    // The first link for an id creates its set of names; later links for the same id find that set
    // and add to it.
    if (hashtab_lookup(x->l_links, id, &set)) {
        set = (object *)hashtab_new(0);
        if (!set)
            return;
        hashtab_readonly((t_hashtab *)set, 1);
        hashtab_store(x->l_links, id, set);
    }
    // The attribute name is the key, so linking the same attribute to an id twice still gives one
    // update per notice.
    hashtab_storelong((t_hashtab *)set, attrname, 1);
}

void *jcolorlistener_notify(t_jcolorlistener *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg || !data || !x->l_links)
        return nullptr;
    auto *id = (symbol *)data;
    object *set = nullptr;
    t_jcolor *c = jcolor_lookup(id);
    // Ids this owner has not linked end here, since the table sends every listener the notices for
    // all ids.
    if (!c || hashtab_lookup(x->l_links, id, &set))
        return nullptr;
    // A setter may link or unlink attributes: walk a copy of the names, with the colour read once.
    t_jrgba on = c->c_on;
    long n = 0;
    symbol **names = nullptr;
    if (hashtab_getkeys((t_hashtab *)set, &n, &names))
        return nullptr;
    for (long i = 0; i < n; i++)
        attr_setcolor(x->l_owner, names[i], on);
    sysmem_freeptr(names);
    return nullptr;
}

void jcolor_linkcolor(object *owner, symbol *id, symbol *attrname)
{
    if (!owner || !id || !attrname)
        return;
    jcolor_initclass();
    object *l = nullptr;
    // The listener is kept in the owner's obex under the null key, so one listener serves all
    // links of that owner. Linking two attributes attaches to the table once.
    if (object_obex_lookup(owner, nullptr, &l) || !l) {
        l = (object *)jcolorlistener_new(owner);
        if (!l)
            return;
        // A listener that could not be stored has no owner to keep it; freeing it also detaches it
        // from the table.
        if (object_obex_store(owner, nullptr, l)) {
            object_free(l);
            return;
        }
    }
    assert(object_classname(l) == psym_jcolorlistener);
    jcolorlistener_link((t_jcolorlistener *)l, id, attrname);
    // An id not in the table yet leaves the attribute as it is until the id's first notice.
    if (t_jcolor *c = jcolor_lookup(id))
        attr_setcolor(owner, attrname, c->c_on);
}

/* ---- Theme files */

t_plixerr jcolor_loadtheme(const char *filename, short path, long flags)
{
    t_dictionary *d = nullptr;
    t_plixerr err = dictionary_read(filename, path, &d);
    // A read that reports success but yields no dictionary is turned into the generic error, so
    // the caller does not take it for a loaded theme.
    if (err || !d) {
        if (d)
            object_free(d);
        return err ? err : (t_plixerr)PLIX_ERR_GENERIC;
    }
    long ac = 0;
    atom *av = nullptr;
    // Entries are merged into the table: ids the file does not mention keep their present colours,
    // and items that are not dictionaries are skipped.
    if (dictionary_getatoms(d, psym_colors, &ac, &av) == 0 && av) {
        // A notice's receiver may read the table but never this dictionary: the atoms stay valid.
        for (long i = 0; i < ac; i++) {
            if (atomisdictionary(av + i))
                jcolor_fromdictionary((t_dictionary *)atom_getobj(av + i));
        }
    }
    object *styles = nullptr;
    if ((flags & JCOLOR_THEME_STYLES) && dictionary_getdictionary(d, psym_styledefaults, &styles) == 0 && styles)
        g_jcolor_seams.styledefaults_fromdictionary((t_dictionary *)styles);
    object_free(d);
    // The file was read: whether it held colours or styles is no failure of the load.
    return PLIX_ERR_NONE;
}

t_dictionary *jcolor_create_current_theme_dictionary(long flags)
{
    long n = 0;
    symbol **ids = nullptr;
    jcolor_getnames(&n, &ids);
    if (n <= 0 || !ids) {
        sysmem_freeptr(ids);
        return nullptr;
    }
    // Hash order is not meaningful, so sorting gives the same colours the same order in the file
    // on each save.
    symbolarray_sort(n, ids);
    t_dictionary *d = dictionary_new();
    t_atomarray *colors = atomarray_new(0, nullptr);
    // Both containers are made before either is filled, so a failure only has to free whichever
    // one exists, and the ids.
    if (!d || !colors) {
        if (d)
            object_free(d);
        if (colors)
            object_free(colors);
        sysmem_freeptr(ids);
        return nullptr;
    }
    // With this flag the array frees the entry dictionaries appended to it, so the loop does not
    // free them itself.
    atomarray_flags(colors, ATOMARRAY_FLAG_FREECHILDREN);
    for (long i = 0; i < n; i++) {
        t_jcolor *c = jcolor_lookup(ids[i]);
        t_dictionary *e = c ? dictionary_new() : nullptr;
        // A colour that cannot be looked up or given a dictionary is left out, and the rest are
        // still written.
        if (!e)
            continue;
        dictionary_appendsym(e, csym_id, c->c_id);
        append_colour(e, "oncolor", c->c_on);
        // Leaving the off colour out is enough to record the flag: on loading,
        // jcolor_fromdictionary sets it again for an entry without one.
        if (!(c->c_flags & JCOLOR_FLAG_NOOFF))
            append_colour(e, "offcolor", c->c_off);
        if (c->c_category)
            dictionary_appendsym(e, csym_category, gensym(c->c_category));
        if (c->c_label)
            dictionary_appendsym(e, csym_label, gensym(c->c_label));
        atom a;
        atom_setobj(&a, e);
        atomarray_appendatom(colors, &a);
    }
    sysmem_freeptr(ids);
    dictionary_appendatomarray(d, psym_colors, (object *)colors);
    if (flags & JCOLOR_THEME_STYLES) {
        if (t_dictionary *styles = g_jcolor_seams.styledefaults_todictionary())
            dictionary_appenddictionary(d, psym_styledefaults, (object *)styles);
    }
    return d;
}

t_plixerr jcolor_savetheme(const char *filename, short path, long flags)
{
    // An empty table returns before the writer is called, so an existing theme file is not
    // replaced by an empty one.
    t_dictionary *d = jcolor_create_current_theme_dictionary(flags);
    if (!d)
        return PLIX_ERR_GENERIC;
    // The writer stages the text in a temporary file and renames it over the old one only when complete.
    t_plixerr err = dictionary_write(d, filename, path);
    object_free(d);
    return err;
}

} // extern "C"
