/*
** The placeholder classes: "jbogus" (a bare object inside an object box) and "juibogus" (a box of its own for a
** class that failed to load). Both swallow every message and grow the ports cords ask for. A "juibogus" box
** keeps a pristine copy of its dictionary, never read through converting getters (texts stay texts), and
** writes each key back as read unless its attribute changed after the box was made; "arguments" is never
** written back.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "files/kinds/kinds.h"
#include "patcher/box/textfield.h"

#include <cassert>
#include <cstring>
#include <new>
#include <vector>


/* What a "juibogus" box remembers of its making. */
struct juibogus_saved {
    t_dictionary *saved = nullptr;   /* the box dictionary as read, without "#P" and "realclass" */
    t_dictionary *live = nullptr;    /* the copy the attributes were set from; their object values point here */
    t_dictionary *made = nullptr;    /* what the box header wrote right after the box was made */
    struct snap {
        symbol *key;
        std::vector<atom> value;     /* the attribute's value once the box was ready */
        bool asread;                 /* that value is what the dictionary said (a replaced id is not) */
    };
    std::vector<snap> snaps;         /* one per key of saved that names an attribute of the box */
};

namespace {

plixclass *s_jbogus_class;
plixclass *s_juibogus_class;

struct bogus_symbols {
    symbol *box, *jbogus, *juibogus, *pound_P, *pound_B, *realclass, *arguments, *plixclass, *id, *varname,
        *atom_, *long_, *save, *bogus, *object_bogus_color;
};

const bogus_symbols &bogus_syms()
{
    static const bogus_symbols s = {csym_box,      csym_jbogus,    csym_juibogus, csym_pound_P,
                           csym_pound_B,       csym_realclass, csym_arguments, csym_plixclass,
                           csym_id,       csym_varname,   csym_atom,      csym_long,
                           csym_save,     csym_bogus,     psym_object_bogus_color};
    return s;
}

/* Messages a placeholder receives and drops: it stands for an object that is not there. */
void ignore(object *) {}

std::vector<atom> attr_value(object *o, symbol *name)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<atom> v;
    if (object_attr_getvalueof(o, name, &ac, &av) == PLIX_ERR_NONE && av)
        v.assign(av, av + ac);
    sysmem_freeptr(av);
    return v;
}

bool same_atom(const atom &a, const atom &b)
{
    if (a.a_type != b.a_type)
        return false;
    switch (a.a_type) {
    case A_LONG:
        return a.a_w.w_long == b.a_w.w_long;
    case A_FLOAT:
        return std::memcmp(&a.a_w.w_float, &b.a_w.w_float, sizeof(a.a_w.w_float)) == 0;
    case A_SYM:
        return a.a_w.w_sym == b.a_w.w_sym;
    default:
        return a.a_w.w_obj == b.a_w.w_obj;
    }
}

bool same_atoms(const std::vector<atom> &a, const std::vector<atom> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!same_atom(a[i], b[i]))
            return false;
    return true;
}

/* The text of a symbol or string value, or null. */
const char *jbogus_text_of(const atom &a)
{
    if (a.a_type == A_SYM)
        return a.a_w.w_sym ? a.a_w.w_sym->s_name : nullptr;
    if (atomisstring(&a))
        return string_getptr((t_string *)a.a_w.w_obj);
    return nullptr;
}

/* The name an "id" or "varname" entry gives the box: its text, or the first item's of a list (the box takes
   that one); null when it gives none. */
const char *name_of_entry(const atom &a)
{
    if (atomisatomarray(&a)) {
        long n = 0;
        atom *v = nullptr;
        atomarray_getatoms((t_atomarray *)a.a_w.w_obj, &n, &v);
        return n > 0 ? jbogus_text_of(v[0]) : nullptr;
    }
    return jbogus_text_of(a);
}

t_dictionary_entry *jbogus_entry_of(t_dictionary *d, symbol *key)
{
    return d ? dictionary_getentry(d, key) : nullptr;
}

/* Appends entry e of a dictionary to d as it is: owned objects cloned, references shared. */
void jbogus_copy_entry(t_dictionary *d, t_dictionary *from, t_dictionary_entry *e)
{
    atom v = e->value;
    if (v.a_type != A_OBJ || !v.a_w.w_obj) {
        dictionary_appendatom_flags(d, e->key, &v, 0);
    } else if (e->flags & (DICTIONARY_FLAG_REF | DICTIONARY_FLAG_REF2)) {
        dictionary_appendatom_flags(d, e->key, &v, e->flags);
    } else {
        symbol *keys[2] = {e->key, nullptr};
        dictionary_copyentries(from, d, keys);
    }
}

/* The entries of d in order (the dictionary's own list: never converts a value). */
template <typename F>
void each_entry(t_dictionary *d, F f)
{
    if (!d || !d->d_linklist)
        return;
    for (t_llelem *el = d->d_linklist->l_head; el; el = el->next)
        if (el->thing && !el->marked)
            f(static_cast<t_dictionary_entry *>(el->thing));
}

juibogus_saved *saved_new(t_dictionary *d)
{
    auto *s = new (std::nothrow) juibogus_saved;
    if (!s)
        return nullptr;
    std::vector<symbol *> keys;
    each_entry(d, [&keys](t_dictionary_entry *e) {
        if (e->key != bogus_syms().pound_P && e->key != bogus_syms().realclass)
            keys.push_back(e->key);
    });
    keys.push_back(nullptr);
    s->saved = dictionary_new();
    s->live = dictionary_new();
    if (!s->saved || !s->live) {
        if (s->saved)
            object_free(s->saved);
        if (s->live)
            object_free(s->live);
        delete s;
        return nullptr;
    }
    if (keys.size() > 1) {
        dictionary_copyentries(d, s->saved, keys.data());
        dictionary_copyentries(d, s->live, keys.data());
    }
    return s;
}

void saved_free(juibogus_saved *s)
{
    if (!s)
        return;
    if (s->saved)
        object_free(s->saved);
    if (s->live)
        object_free(s->live);
    if (s->made)
        object_free(s->made);
    delete s;
}

/* What the box is like once ready: the value of every attribute the dictionary named, and what the header
   writes. Edits after this point are what saving writes over the dictionary's own values. */
void saved_snapshot(t_juibogus *x)
{
    juibogus_saved *s = x->j_saved;
    each_entry(s->saved, [x, s](t_dictionary_entry *e) {
        if (e->key == bogus_syms().plixclass || !object_attr_get(x, e->key))
            return;
        juibogus_saved::snap sn{e->key, attr_value((object *)x, e->key), true};
        if (e->key == bogus_syms().id || e->key == bogus_syms().varname) {
            // Names the patcher had to replace (a paste, a clash) are saved as they are now.
            // A name the box did not take at all (none is given to a box that cannot be named) stays as read.
            const char *was = name_of_entry(e->value);
            const char *now = sn.value.size() == 1 ? jbogus_text_of(sn.value[0]) : nullptr;
            sn.asread = !now || !*now || (was && std::strcmp(was, now) == 0);
        }
        s->snaps.push_back(sn);
    });
    s->made = dictionary_new();
    if (s->made)
        jbox_appendtodictionary(&x->j_box, s->made);
}

const juibogus_saved::snap *snap_of(juibogus_saved *s, symbol *key)
{
    for (const auto &sn : s->snaps)
        if (sn.key == key)
            return &sn;
    return nullptr;
}

/* 1 when two entry values are equal, nested values included (texts and symbols by their text). */
bool same_value(const atom &a, const atom &b);

bool same_dictionary(t_dictionary *a, t_dictionary *b)
{
    std::vector<t_dictionary_entry *> ea, eb;
    each_entry(a, [&ea](t_dictionary_entry *e) { ea.push_back(e); });
    each_entry(b, [&eb](t_dictionary_entry *e) { eb.push_back(e); });
    if (ea.size() != eb.size())
        return false;
    for (size_t i = 0; i < ea.size(); i++)
        if (ea[i]->key != eb[i]->key || !same_value(ea[i]->value, eb[i]->value))
            return false;
    return true;
}

bool same_value(const atom &a, const atom &b)
{
    const char *ta = jbogus_text_of(a), *tb = jbogus_text_of(b);
    if (ta || tb)
        return ta && tb && std::strcmp(ta, tb) == 0;
    if (atomisatomarray(&a) && atomisatomarray(&b)) {
        long na = 0, nb = 0;
        atom *va = nullptr, *vb = nullptr;
        atomarray_getatoms((t_atomarray *)a.a_w.w_obj, &na, &va);
        atomarray_getatoms((t_atomarray *)b.a_w.w_obj, &nb, &vb);
        if (na != nb)
            return false;
        for (long i = 0; i < na; i++)
            if (!same_value(va[i], vb[i]))
                return false;
        return true;
    }
    if (atomisdictionary(&a) && atomisdictionary(&b))
        return same_dictionary((t_dictionary *)a.a_w.w_obj, (t_dictionary *)b.a_w.w_obj);
    return same_atom(a, b);
}

struct addattrs_record {
    t_dictionary *d;
    t_jbox *b;
};

/* The box a placeholder's ports belong to, and the object that owns them. */
object *port_owner(t_jbox *b)
{
    return b ? b->b_firstin : nullptr;
}

/* A cord of a damaged file names a port no placeholder makes: said once per cord, the cord is refused. */
void too_many(t_jbox *b, const char *what, long n)
{
    object_error((object *)b, "placeholder: no %s %ld (a placeholder makes at most %d)", what, n + 1,
                 JBOGUS_MAXPORTS);
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- classes */

static void jbogus_helpname_method(object *o, char *text) { jbogus_helpname(o, text); }

long jbogus_initclass(void)
{
    if (s_jbogus_class)
        return 0;
    const bogus_symbols &y = bogus_syms();
    plixclass *c = class_new("jbogus", PLIX_METHOD(jbogus_new), nullptr, (long)sizeof(object), nullptr, 0);
    if (!c)
        return -1;
    class_setnoinlet(c);
    class_addmethod(c, PLIX_METHOD(ignore), "bang", 0);
    class_addmethod(c, PLIX_METHOD(ignore), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jbogus_helpname_method), "helpname", A_CANT, 0);
    class_register(y.box, c);
    s_jbogus_class = c;

    c = class_new("juibogus", PLIX_METHOD(juibogus_new), PLIX_METHOD(juibogus_free), (long)sizeof(t_juibogus),
                  nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_setnoinlet(c);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "bang", 0);
    class_addmethod(c, PLIX_METHOD(ignore), "int", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "float", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(ignore), "mousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(juibogus_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(juibogus_postname), "postname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(juibogus_helpname), "helpname", A_CANT, 0);
    // The box writes back what it was made from, in the order it was read (see juibogus_appendtodictionary).
    class_addmethod(c, PLIX_METHOD(juibogus_appendtodictionary), "appendtodictionary", A_CANT, 0);
    class_addattr(c, attr_offset_new("realclass", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_juibogus, j_realclass)));
    class_register(y.box, c);
    // No class defaults join a placeholder's dictionary: they would be written back as if the file said them.
    if (t_dictionary *proto = dictionary_prototypefromclass(c)) {
        dictionary_readonly(proto, 0);
        dictionary_clear(proto);
        dictionary_readonly(proto, 1);
    }
    s_juibogus_class = c;
    return 0;
}

object *jbogus_new(void)
{
    if (!s_jbogus_class)
        jbogus_initclass();
    return (object *)object_alloc(s_jbogus_class);
}

long object_addattrs_fromdictionary_cb(void *entry, void *record)
{
    auto *e = static_cast<t_dictionary_entry *>(entry);
    auto *r = static_cast<addattrs_record *>(record);
    if (!e || !r || !r->b || !e->key)
        return 0;
    const bogus_symbols &y = bogus_syms();
    if (e->key == y.arguments || e->key == y.pound_P || object_attr_get(r->b, e->key))
        return 0;
    object *a = attribute_new(e->key->s_name, y.atom_, 0, nullptr, nullptr);
    if (!a)
        return 0;
    if (object_addattr(r->b, a) != PLIX_ERR_NONE) {
        object_free(a);
        return 0;
    }
    object_attr_addattr_parse(r->b, e->key->s_name, "save", y.long_, 0, "1");
    object_attr_addattr_parse(r->b, e->key->s_name, "bogus", y.long_, 0, "1");
    return 0;
}

void *juibogus_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d)
        return nullptr;
    if (!s_juibogus_class)
        jbogus_initclass();
    // Taken before the header reads the dictionary: reading may add keys ("patching_rect") or replace
    // "#n" arguments, and the file must get back what it said.
    juibogus_saved *saved = saved_new(d);
    if (!saved)
        return nullptr;
    auto *x = static_cast<t_juibogus *>(object_alloc(s_juibogus_class));
    if (!x) {
        saved_free(saved);
        return nullptr;
    }
    x->j_saved = saved;
    if (jbox_new(&x->j_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | 0x8 | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    addattrs_record r = {saved->live, &x->j_box};
    each_entry(saved->live, [&r](t_dictionary_entry *e) { object_addattrs_fromdictionary_cb(e, &r); });
    // The attributes take their values from the box's own copy, which lives as long as they do.
    attr_dictionary_process(x, saved->live);
    atom rc;
    if (dictionary_getatom(d, bogus_syms().realclass, &rc) == PLIX_ERR_NONE) {
        const char *t = jbogus_text_of(rc);
        if (t)
            x->j_realclass = gensym(t);
    }
    jbox_ready(&x->j_box);
    saved_snapshot(x);
    return x;
}

void juibogus_free(t_jbox *b)
{
    if (!b)
        return;
    auto *x = reinterpret_cast<t_juibogus *>(b);
    jbox_free(b);
    saved_free(x->j_saved);
    x->j_saved = nullptr;
}

void juibogus_appendtodictionary(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    auto *x = reinterpret_cast<t_juibogus *>(b);
    juibogus_saved *s = x->j_saved;
    const bogus_symbols &y = bogus_syms();
    if (!s) {
        jbox_appendtodictionary(b, d);
        return;
    }
    if (x->j_realclass && !dictionary_hasentry(s->saved, y.plixclass))
        dictionary_appendsym(d, y.plixclass, x->j_realclass);
    each_entry(s->saved, [&](t_dictionary_entry *e) {
        // The arguments the box was made with belong to the patcher that made it: never written back.
        if (e->key == y.arguments)
            return;
        if (e->key == y.plixclass && x->j_realclass) {
            dictionary_appendsym(d, y.plixclass, x->j_realclass);
            return;
        }
        const juibogus_saved::snap *sn = snap_of(s, e->key);
        if (sn && (!sn->asread || !same_atoms(sn->value, attr_value((object *)x, e->key)))) {
            if (dictionary_appendattribute(d, e->key, e->key, (object *)x) == PLIX_ERR_NONE)
                return;
        }
        jbogus_copy_entry(d, s->saved, e);
    });
    // Keys the header writes that the dictionary did not have: only those set since the box was made.
    t_dictionary *now = dictionary_new();
    if (!now)
        return;
    jbox_appendtodictionary(b, now);
    each_entry(now, [&](t_dictionary_entry *e) {
        if (e->key == y.plixclass || dictionary_hasentry(s->saved, e->key))
            return;
        t_dictionary_entry *was = jbogus_entry_of(s->made, e->key);
        if (!was || !same_value(was->value, e->value))
            jbogus_copy_entry(d, now, e);
    });
    object_free(now);
}

/* ---------------------------------------------------------------- ports on demand */

void *jbogus_makeinlet(t_jbox *b, long n)
{
    object *o = port_owner(b);
    if (!o || n < 0)
        return nullptr;
    if (n >= JBOGUS_MAXPORTS) {
        too_many(b, "inlet", n);
        return nullptr;
    }
    void *in = jbox_getinlet(b, n);
    if (in)
        return in;
    // Appended first and placed once: placing after each one grew with the cube of the count.
    for (long have = jbox_numinlets(b); have <= n; have++)
        if (!inlet_append(o, o, nullptr, nullptr))
            break;
    jbox_io(b);
    in = jbox_getinlet(b, n);
    jbox_redraw(b);
    return in;
}

struct outlet *jbogus_makeoutlet(t_jbox *b, long n)
{
    object *o = port_owner(b);
    if (!o || n < 0)
        return nullptr;
    if (n >= JBOGUS_MAXPORTS) {
        too_many(b, "outlet", n);
        return nullptr;
    }
    t_outlet *out = jbox_getoutlet(b, n);
    if (out)
        return out;
    for (long have = jbox_numoutlets(b); have <= n; have++)
        if (!outlet_append(o, nullptr, nullptr))
            break;
    jbox_io(b);
    out = jbox_getoutlet(b, n);
    jbox_redraw(b);
    return out;
}

/* ---------------------------------------------------------------- names */

symbol *juibogus_postname(t_jbox *b)
{
    return b ? reinterpret_cast<t_juibogus *>(b)->j_realclass : nullptr;
}

void juibogus_helpname(t_jbox *b, char *text)
{
    if (!text)
        return;
    symbol *rc = b ? reinterpret_cast<t_juibogus *>(b)->j_realclass : nullptr;
    const char *t = rc ? rc->s_name : "";
    std::strncpy(text, t, NAMETAB_HELPNAME_SIZE - 1);
    text[NAMETAB_HELPNAME_SIZE - 1] = 0;
}

void jbogus_helpname(object *o, char *text)
{
    if (!text)
        return;
    std::strcpy(text, "jbogus");
    object *box = nullptr;
    if (!o || object_obex_lookup(o, bogus_syms().pound_B, &box) != PLIX_ERR_NONE || !box)
        return;
    const char *t = textfield_gettext(reinterpret_cast<t_jbox *>(box)->b_textfield);
    while (t && (*t == ' ' || *t == '\t' || *t == '\n'))
        t++;
    if (!t || !*t)
        return;
    char first[256];
    size_t n = 0;
    while (t[n] && t[n] != ' ' && t[n] != '\t' && t[n] != '\n' && n < sizeof first - 1)
        n++;
    std::memcpy(first, t, n);
    first[n] = 0;
    char help[NAMETAB_HELPNAME_SIZE] = "";
    if (nametab_helpname(help, gensym(first)) && help[0])
        std::strcpy(text, help);
    else
        std::strcpy(text, first);
}

} // extern "C"
