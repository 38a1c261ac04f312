/*
** The object box ("newobj", alias "newex"): a box that keeps the typed text, makes the object the text names
** through its patcher's class factory, takes that object's inlets and outlets and saves both. A text that makes
** nothing leaves a placeholder object with the bogus flag set, so cords and saved data survive. Invariants: the
** box owns its first-inlet object (freed with the box); "#B" and the fresh-box flag are restored on every way
** out of the constructor. Main thread only.
*/
#include "patcher/objectbox/jnewobj_private.h"
#include "patcher/objectbox/newobj_completion.h"
#include "app/prefs/objectcollection.h"
#include "app/prefs/userhistory.h"
#include "kernel/services/eventcontext.h"

#include "app/appobject/appsettings.h"
#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/atombuf.h"
#include "kernel/text/binbuf.h"
#include "kernel/containers/atomarray.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/text/atomtext.h"
#include "patcher/box/jbox_private.h"
#include "patcher/box/textfield.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

using patcher_private::class_namespace_of;

plixclass *s_jnewobj_class = nullptr;
t_hashtab *s_substitutions = nullptr;   // class name -> owned text (a memory block)

struct newobj_symbols {
    symbol *empty, *box, *nobox, *p, *patcher, *jpatcher, *newobj, *newex, *donewobj, *pound_P, *pound_B,
        *noeval, *save, *save2, *patcher_key, *arguments, *vol, *newobj_subpatcher_template, *subpatcher_template,
        *box_key, *classnamespace, *saved_object_attributes, *frozen_object_attributes, *parameter_enable,
        *saved_attribute_attributes, *patching_rect, *presentation_rect, *patching_position,
        *presentation_position, *id, *varname, *hidden, *orderfront, *orderbefore, *presentation, *text, *boxtext,
        *frozen_text, *appendtodictionary, *plixclass, *newobject, *replace, *name, *old_object,
        *old_classname, *old_dictionary, *boxes, *linecount, *presentation_linecount, *background, *ignoreclick,
        *annotation, *hint, *dblclick, *mousedoubleclick, *settextmargins, *tallnewobj, *frozen, *imbed,
        *editwhenunlocked, *autofixwidth, *editonclick, *wordwrap, *fontsize, *fontname;
};

const newobj_symbols &newobj_syms()
{
    static newobj_symbols y;
    static bool made = false;
    if (!made) {
        y.empty = csym_emptyname;
        y.box = csym_box;
        y.nobox = csym_nobox;
        y.p = csym_p;
        y.patcher = csym_patcher;
        y.jpatcher = csym_jpatcher;
        y.newobj = csym_newobj;
        y.newex = csym_newex;
        y.donewobj = csym_donewobj;
        y.pound_P = csym_pound_P;
        y.pound_B = csym_pound_B;
        y.noeval = csym_noeval;
        y.save = csym_save;
        y.save2 = csym_save2;
        y.patcher_key = csym_patcher;
        y.arguments = csym_arguments;
        y.vol = csym_vol;
        y.newobj_subpatcher_template = psym_newobj_subpatcher_template;
        y.subpatcher_template = psym_subpatcher_template;
        y.box_key = psym_pound_box;
        y.classnamespace = psym_classnamespace;
        y.saved_object_attributes = csym_saved_object_attributes;
        y.frozen_object_attributes = csym_frozen_object_attributes;
        y.parameter_enable = csym_parameter_enable;
        y.saved_attribute_attributes = psym_saved_attribute_attributes;
        y.patching_rect = csym_patching_rect;
        y.presentation_rect = csym_presentation_rect;
        y.patching_position = csym_patching_position;
        y.presentation_position = csym_presentation_position;
        y.id = csym_id;
        y.varname = csym_varname;
        y.hidden = csym_hidden;
        y.orderfront = csym_orderfront;
        y.orderbefore = csym_orderbefore;
        y.presentation = csym_presentation;
        y.text = csym_text;
        y.boxtext = psym_boxtext;
        y.frozen_text = csym_frozen_text;
        y.appendtodictionary = csym_appendtodictionary;
        y.plixclass = csym_plixclass;
        y.newobject = csym_newobject;
        y.replace = csym_replace;
        y.name = csym_name;
        y.old_object = psym___newobj_old_object__;
        y.old_classname = psym_newobj_old_object_classname;
        y.old_dictionary = psym_newobj_old_object_dictionary;
        y.boxes = csym_boxes;
        y.linecount = csym_linecount;
        y.presentation_linecount = csym_presentation_linecount;
        y.background = csym_background;
        y.ignoreclick = csym_ignoreclick;
        y.annotation = csym_annotation;
        y.hint = csym_hint;
        y.dblclick = csym_dblclick;
        y.mousedoubleclick = csym_mousedoubleclick;
        y.settextmargins = psym_settextmargins;
        y.tallnewobj = psym_tallnewobj;
        y.frozen = csym_frozen;
        y.imbed = csym_imbed;
        y.editwhenunlocked = psym_editwhenunlocked;
        y.autofixwidth = csym_autofixwidth;
        y.editonclick = csym_editonclick;
        y.wordwrap = csym_wordwrap;
        y.fontsize = csym_fontsize;
        y.fontname = csym_fontname;
        made = true;
    }
    return y;
}

/* "#B" and the fresh-box flag as they were before a box was made; restored whatever way the maker leaves. */
struct poundb_scope {
    object *saved_B;
    char saved_fresh;
    explicit poundb_scope(t_jbox *b) : saved_B(csym_pound_B->s_thing), saved_fresh(g_jnewobj_fresh_poundb)
    {
        csym_pound_B->s_thing = (object *)b;
        g_jnewobj_fresh_poundb = 1;
    }
    ~poundb_scope()
    {
        csym_pound_B->s_thing = saved_B;
        g_jnewobj_fresh_poundb = saved_fresh;
    }
    poundb_scope(const poundb_scope &) = delete;
    poundb_scope &operator=(const poundb_scope &) = delete;
};

t_atom_long dict_long(t_dictionary *d, symbol *key)
{
    t_atom_long v = 0;
    if (d)
        dictionary_getlong(d, key, &v);
    return v;
}

t_dictionary *dict_sub(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, key, &o) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)o;
}

bool is_p_or_patcher(symbol *s)
{
    return s == newobj_syms().p || s == newobj_syms().patcher;
}

/* The first atom of the box text when it is a symbol, else null. */
symbol *first_symbol(t_jbox *b)
{
    atom a;
    if (!b || !b->b_binbuf || atombuf_firstatom(b->b_binbuf, &a) != 0 || atom_gettype(&a) != A_SYM)
        return nullptr;
    return atom_getsym(&a);
}

/* The UI class a symbol names in the namespace, or null; the object box itself never counts. */
plixclass *ui_class_named(symbol *ns, symbol *name)
{
    if (!name || is_p_or_patcher(name))
        return nullptr;
    plixclass *c = class_findbyname_casefree(ns, name);
    if (!c || !class_is_ui(c) || c == s_jnewobj_class || c->c_sym == newobj_syms().newobj ||
        c->c_sym == newobj_syms().newex)
        return nullptr;
    return c;
}

/* Whether name is the object box's own class (or its older alias) in the namespace ns. */
bool names_object_box(symbol *ns, symbol *name)
{
    if (!name)
        return false;
    if (name == newobj_syms().newobj || name == newobj_syms().newex)
        return true;
    plixclass *c = class_findbyname_casefree(ns, name);
    return c && (c == s_jnewobj_class || c->c_sym == newobj_syms().newobj || c->c_sym == newobj_syms().newex);
}

/* Copies the first two numbers of d's rect (or position) under position in nd, unless nd has either. */
void copy_position(t_dictionary *nd, t_dictionary *d, symbol *position, symbol *rect)
{
    if (dictionary_hasentry(nd, position) || dictionary_hasentry(nd, rect))
        return;
    long ac = 0;
    atom *av = nullptr;
    if ((dictionary_getatoms(d, position, &ac, &av) != PLIX_ERR_NONE || ac < 2) &&
        (dictionary_getatoms(d, rect, &ac, &av) != PLIX_ERR_NONE || ac < 2))
        return;
    atom xy[2];
    atom_setfloat(xy, atom_getfloat(av));
    atom_setfloat(xy + 1, atom_getfloat(av + 1));
    dictionary_appendatoms(nd, position, 2, xy);
}

void copy_entry(t_dictionary *nd, t_dictionary *d, symbol *key, symbol *as)
{
    if (!dictionary_hasentry(d, key) || dictionary_hasentry(nd, as))
        return;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) == PLIX_ERR_NONE && ac > 0)
        dictionary_appendatoms_flags(nd, as, ac, av, DICTIONARY_FLAG_OWNEDCLONE);
}

/* Step 3: the box of the user-interface class the text names, made by the patcher in place of the object box
   (which is freed). Null when the patcher cannot make it. */
t_jbox *make_ui_box(t_jbox *b, t_jpatcher *p, plixclass *c, t_dictionary *d)
{
    const newobj_symbols &y = newobj_syms();
    t_dictionary *nd = dictionary_new();
    if (!nd) {
        if (csym_pound_B->s_thing == (object *)b)
            csym_pound_B->s_thing = nullptr;
        object_free(b);
        return nullptr;
    }
    dictionary_appendsym(nd, y.plixclass, c->c_sym);
    long ac = (long)atombuf_count(b->b_binbuf);
    if (ac > 1)
        attr_args_dictionary(nd, (short)(ac - 1 > 32767 ? 32767 : ac - 1), b->b_binbuf->a_argv + 1);
    dictionary_appendobject_flags(nd, y.pound_P, (object *)p, DICTIONARY_FLAG_REF);
    copy_position(nd, d, y.patching_position, y.patching_rect);
    copy_position(nd, d, y.presentation_position, y.presentation_rect);
    copy_entry(nd, d, y.id, y.id);
    copy_entry(nd, d, y.varname, y.varname);
    copy_entry(nd, d, y.hidden, y.hidden);
    copy_entry(nd, d, y.orderfront, y.orderfront);
    copy_entry(nd, d, y.orderbefore, y.orderbefore);
    copy_entry(nd, d, y.presentation, y.presentation);
    if (!dictionary_hasentry(nd, y.boxtext)) {
        const char *text = nullptr;
        symbol *stext = nullptr;
        if (dictionary_getstring(d, y.text, &text) == PLIX_ERR_NONE && text)
            dictionary_appendstring(nd, y.boxtext, text);
        else if (dictionary_getsym(d, y.text, &stext) == PLIX_ERR_NONE && stext)
            dictionary_appendstring(nd, y.boxtext, stext->s_name);
    }
    dictionary_copyunique_defaults(nd, c);
    // The object box gives up its id first, so the new box may take it; "#B" must not name it once freed.
    if (csym_pound_B->s_thing == (object *)b)
        csym_pound_B->s_thing = nullptr;
    object_free(b);
    atom a, rv;
    atom_setobj(&a, nd);
    atom_setlong(&rv, 0);
    t_jbox *made = nullptr;
    if (jpatcher_newobject(p, y.newobject, 1, &a, &rv) == PLIX_ERR_NONE && atom_gettype(&rv) == A_OBJ)
        made = (t_jbox *)atom_getobj(&rv);
    object_free(nd);
    return made;
}

/* Step 4, subpatcher: a "jpatcher" made with this box as its box. */
object *make_subpatcher(t_jbox *b, t_jpatcher *p, t_dictionary *d)
{
    const newobj_symbols &y = newobj_syms();
    t_dictionary *sub = dict_sub(d, y.patcher_key);
    t_dictionary *made = nullptr;
    t_dictionary *arg = d;
    long pac = 0;
    atom *pav = nullptr;
    if (sub) {
        if (jbox_patcher_arguments(p, &pac, &pav))
            dictionary_appendatoms(sub, y.arguments, pac, pav);
        dictionary_appendlong(sub, y.vol, 0);
    } else {
        made = dictionary_sprintf("@visible 1 @locked 0");
        if (!made)
            return nullptr;
        if (p->p_subpatcher_template && p->p_subpatcher_template != y.empty)
            dictionary_appendsym(made, y.newobj_subpatcher_template, p->p_subpatcher_template);
        arg = made;
    }
    dictionary_appendobject_flags(arg, y.box_key, (object *)b, DICTIONARY_FLAG_REF);
    // The patcher takes its parent and its box from "#P" and "#B" while it is made.
    object *savedP = csym_pound_P->s_thing;
    csym_pound_P->s_thing = (object *)p;
    csym_pound_B->s_thing = (object *)b;
    atom a;
    atom_setobj(&a, arg);
    object *x = (object *)object_new_typed(y.nobox, y.jpatcher, 1, &a);
    csym_pound_P->s_thing = savedP;
    g_plix_newest = x;
    if (sub)
        dictionary_deleteentry(sub, y.arguments);
    dictionary_chuckentry(arg, y.box_key);
    sysmem_freeptr(pav);
    if (made)
        object_free(made);
    return x;
}

/* Step 4, stored messages: the "save" atoms of an older file, evaluated without a receiver. The object is the
   one their creation message made, if any. */
object *eval_saved_messages(t_jpatcher *p, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, newobj_syms().save, &ac, &av) != PLIX_ERR_NONE || ac <= 0)
        return nullptr;
    t_atombuf *buf = atombuf_new(ac, av);
    if (!buf)
        return nullptr;
    long pac = 0;
    atom *pav = nullptr;
    if (jbox_patcher_arguments(p, &pac, &pav))
        atombuf_replaceargs(buf, pac, pav, '$', 0);
    newest_frame_enter(1);
    atombuf_eval(buf, 0, nullptr, nullptr);
    object *o = newest_claim();
    newest_frame_end(nullptr);   // anything else the messages made is nobody's
    sysmem_freeptr(pav);
    atombuf_free(buf);
    return o;
}

/* The patcher o was made for, the one being built when it was made (for a patcher, the one it was made in), or
   null when that is not known. */
t_jpatcher *made_for(object *o)
{
    if (object_classname_compare(o, newobj_syms().jpatcher))
        return ((t_jpatcher *)o)->p_creator;
    object *op = nullptr;
    return object_obex_lookup(o, newobj_syms().pound_P, &op) == PLIX_ERR_NONE ? (t_jpatcher *)op : nullptr;
}

/* Whether b may take o as its object: never b's own patcher or one above it, a box, or an object that another
   box or patcher holds already. Freeing the box frees its object, so taking any of those would free memory
   still in use. */
bool adoptable(t_jbox *b, t_jpatcher *p, object *o)
{
    if (!o || o == (object *)b || object_class(o) == s_jnewobj_class)
        return false;
    int depth = 0;
    for (t_jpatcher *up = p; up && depth < 4096; up = jpatcher_getparentpatcher(up), depth++)
        if ((object *)up == o)
            return false;
    t_jbox *holder = jpatcher_getjboxfromobj(o);
    if (holder && holder != b)
        return false;
    return !object_classname_compare(o, newobj_syms().jpatcher) || !((t_jpatcher *)o)->p_box ||
           ((t_jpatcher *)o)->p_box == b;
}

/* Step 8: the saved attributes of the object (and the frozen ones), "parameter_enable" last. */
void apply_saved_attributes(t_jbox *b, object *o, t_dictionary *d)
{
    const newobj_symbols &y = newobj_syms();
    long sac = 0;
    atom *sav = nullptr;
    if (dictionary_getatoms(d, y.save2, &sac, &sav) == PLIX_ERR_NONE && sac > 0)
        aeval(sac, sav, 0, nullptr, nullptr);
    bool enable = false;
    t_dictionary *sets[2] = {dict_sub(d, y.saved_object_attributes), dict_sub(d, y.frozen_object_attributes)};
    for (int k = 0; k < 2; k++) {
        t_dictionary *s = sets[k];
        if (!s)
            continue;
        long n = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(s, &n, &keys) != PLIX_ERR_NONE)
            continue;
        for (long i = 0; i < n; i++) {
            if (keys[i] == y.parameter_enable) {
                enable = enable || dict_long(s, keys[i]) != 0;
                continue;
            }
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(s, keys[i], &ac, &av) != PLIX_ERR_NONE)
                continue;
            object_attr_setvalueof(o, keys[i], ac, av);
            if (k == 1)
                object_attr_freeze(o, keys[i], 1);
        }
        dictionary_freekeys(s, n, keys);
    }
    if (enable) {
        object *target = object_attr_get(o, y.parameter_enable) ? o : (object *)b;
        object_attr_setlong(target, y.parameter_enable, 1);
    }
    t_dictionary *aa = dict_sub(d, y.saved_attribute_attributes);
    if (aa) {
        long n = 0;
        symbol **attrs = nullptr;
        if (dictionary_getkeys_ordered(aa, &n, &attrs) == PLIX_ERR_NONE) {
            for (long i = 0; i < n; i++) {
                t_dictionary *inner = dict_sub(aa, attrs[i]);
                // The object's own copy of a class attribute takes the values, not every object of the class.
                if (!inner || !object_attr_get(o, attrs[i]) || object_attr_enforcelocal(o, attrs[i]) != PLIX_ERR_NONE)
                    continue;
                long m = 0;
                symbol **keys = nullptr;
                if (dictionary_getkeys_ordered(inner, &m, &keys) != PLIX_ERR_NONE)
                    continue;
                for (long k = 0; k < m; k++) {
                    long ac = 0;
                    atom *av = nullptr;
                    if (dictionary_getatoms(inner, keys[k], &ac, &av) != PLIX_ERR_NONE)
                        continue;
                    if (object_attr_attr_setvalueof(o, attrs[i], keys[k], ac, av) == PLIX_ERR_NONE)
                        continue;
                    // An attribute-attribute the object does not declare itself: it was saved because it
                    // was marked for saving, so it is made again with that mark and saved the next time.
                    symbol *type = csym_atom;
                    if (ac == 1)
                        type = gensym(atom_gettype(av) == A_LONG ? "long" : atom_gettype(av) == A_FLOAT ? "float64"
                                                                  : atom_gettype(av) == A_SYM ? "symbol" : "atom");
                    if (object_attr_addattr_atoms(o, attrs[i]->s_name, keys[k]->s_name, type, 0, ac, av) ==
                        PLIX_ERR_NONE) {
                        if (object *attr = object_attr_get(o, attrs[i]))
                            object_attr_addattr_parse(attr, keys[k]->s_name, "save", csym_long, 0, "1");
                    }
                }
                dictionary_freekeys(inner, m, keys);
            }
            dictionary_freekeys(aa, n, attrs);
        }
    }
}

/* Sets the patcher's name from the words after "p" or "patcher" in the text (atoms ac, av). */
void name_subpatcher(t_jpatcher *x, long ac, atom *av)
{
    if (!x || ac <= 0 || !av)
        return;
    if (zgetfn((object *)x, atom_getsym(av)) && object_attr_get(x, newobj_syms().name)) {
        // The patcher's own "p" and "patcher" messages set its "name" attribute, once it has one.
        aeval(ac, av, 0, nullptr, (object *)x);
        return;
    }
    std::string name = atoms_text(ac - 1, av + 1, 0);
    x->p_name = gensym(name.c_str());
}

void setup_textfield(t_jbox *b)
{
    object *tf = b->b_textfield;
    if (!tf)
        return;
    const newobj_symbols &y = newobj_syms();
    if (object_attr_get(tf, y.editwhenunlocked))
        object_attr_setlong(tf, y.editwhenunlocked, 1);
    if (object_attr_get(tf, y.autofixwidth))
        object_attr_setlong(tf, y.autofixwidth, 1);
    if (object_attr_get(tf, y.editonclick))
        object_attr_setlong(tf, y.editonclick, 0);
    // An object box's text is one line: Return enters it (Shift+Return too) instead of breaking the line.
    if (object_attr_get(tf, csym_wantsreturn))
        object_attr_setlong(tf, csym_wantsreturn, 0);
    jnewobj_settextmargins(b, b->b_patcher);
}

/* Placeholder object in b; the bogus flag says whether it stands for a failed text. */
object *jnewobj_make_placeholder(t_jbox *b, char bogus)
{
    object *o = jbogus_new();
    b->b_bogus = bogus;
    return o;
}

/* The typed text of the box dictionary, or null. */
const char *dict_text(t_dictionary *d)
{
    const char *text = nullptr;
    symbol *s = nullptr;
    if (dictionary_getstring(d, newobj_syms().text, &text) == PLIX_ERR_NONE && text)
        return text;
    if (dictionary_getsym(d, newobj_syms().text, &s) == PLIX_ERR_NONE && s)
        return s->s_name;
    return nullptr;
}

/* Whether the text holds a comma or a semicolon that is neither quoted nor escaped: object-box text reads both
   as ordinary characters, so the atoms alone cannot tell. */
bool has_separator(const char *text)
{
    bool quoted = false;
    for (const char *s = text; s && *s; s++) {
        if (*s == '\\' && s[1]) {
            s++;
            continue;
        }
        if (*s == '"')
            quoted = !quoted;
        else if (!quoted && (*s == ',' || *s == ';'))
            return true;
    }
    return false;
}

/* Everything the constructor does after the box header is ready; answers the box to hand back. */
t_jbox *jnewobj_make(t_jbox *b, t_jpatcher *p, t_dictionary *d)
{
    const newobj_symbols &y = newobj_syms();
    const t_atom_long donewobj = dict_long(d, y.donewobj);
    symbol *ns = class_namespace_of(p);
    const t_atom_long noeval = dict_long(d, y.noeval);
    if (!donewobj)
        g_plix_newest = nullptr;

    // 3. A user-interface class named by the text makes its own box (not while a file loads).
    if (g_jpatcher_loaddepth == 0) {
        if (plixclass *c = ui_class_named(ns, first_symbol(b)))
            return make_ui_box(b, p, c, d);
    }

    // 4. The object.
    object *o = nullptr;
    bool placeholder = false;
    symbol *first = first_symbol(b);
    const long count = (long)atombuf_count(b->b_binbuf);
    // Only an object made for this box, by what this call ran, becomes its object; the newest-object register
    // may name anything made earlier (right after a load, the loaded patcher itself).
    if (!donewobj && first && is_p_or_patcher(first) && ns == y.box) {
        o = make_subpatcher(b, p, d);
    } else if (dictionary_hasentry(d, y.save)) {
        o = eval_saved_messages(p, d);
    } else if (!donewobj) {
        if ((count > 1 && (atombuf_misc(b->b_binbuf) & 2)) || has_separator(dict_text(d))) {
            object_error((object *)b, "object box has comma or semicolon");
        } else if (names_object_box(ns, first)) {
            // Run as an object's text, the object box's own class would make a second box in the patcher, beside
            // this one and outside whatever made this one (an edit's undo step, a paste).
            object_error((object *)b, "%s: an object box cannot hold another object box", first->s_name);
        } else if (noeval || count == 0) {
            placeholder = true;
        } else {
            object *factory = jpatcher_getclassfactory(p);
            g_plix_newest = nullptr;
            void *made = factory ? atombuf_eval(b->b_binbuf, 0, nullptr, factory) : nullptr;
            o = made == g_plix_newest ? (object *)made : nullptr;
        }
    } else {
        // The older text form: the object its "#N" line made, earlier in the same text, for this patcher.
        o = newest_claim();
        t_jpatcher *maker = o ? made_for(o) : nullptr;
        if (maker && maker != p && adoptable(b, p, o)) {
            // Made while another patcher was being built (one the text has closed since), it names that patcher,
            // which the reading frees when no box took it: nobody else holds the object, so it goes now.
            object_error((object *)b, "%s: made for another patcher: not taken by this box",
                         object_classname(o)->s_name);
            object_free(o);
            o = nullptr;
        }
    }
    if (o && !adoptable(b, p, o))
        o = nullptr;

    // 6. An object of a user-interface class is not kept in an object box: its class makes its own box.
    if (o && class_is_ui(object_class(o))) {
        plixclass *c = object_class(o);
        object_free(o);
        g_plix_newest = nullptr;
        return make_ui_box(b, p, c, d);
    }

    // 5. Nothing made: a placeholder keeps the text, the cords and the saved data.
    if (!o)
        o = jnewobj_make_placeholder(b, placeholder ? 0 : 1);

    // 7. The object becomes the box's first-inlet object.
    if (o) {
        jbox_setinlet(b, o);
        if (object_classname_compare(o, y.jpatcher) && !zgetfn(o, y.imbed) && !((t_jpatcher *)o)->p_box)
            ((t_jpatcher *)o)->p_box = b;   // what the patcher's "imbed" does once it has one
        object_obex_storeflags(o, y.pound_B, (object *)b, OBJ_FLAG_REF);
        object *op = nullptr;
        if (object_obex_lookup(o, y.pound_P, &op) != PLIX_ERR_NONE || !op)
            object_obex_storeflags(o, y.pound_P, (object *)p, OBJ_FLAG_REF);
        if (placeholder) {
            jbogus_makeinlet(b, 0);
            jbogus_makeoutlet(b, 0);
        }
    }
    g_plix_newest = nullptr;

    // 8. Saved state of the object.
    if (o && !b->b_bogus)
        apply_saved_attributes(b, o, d);

    // 9. The text field.
    setup_textfield(b);

    // 10. A subpatcher takes its name from the text.
    if (o && object_classname_compare(o, y.jpatcher) && first && is_p_or_patcher(first))
        name_subpatcher((t_jpatcher *)o, count, b->b_binbuf->a_argv);

    // 11. The box attributes, and the box is ready.
    attr_dictionary_process(b, d);
    jbox_ready(b);
    return b;
}

/* A C string of the text field's text, or null. */
const char *box_textfield_text(t_jbox *b)
{
    return b && b->b_textfield ? textfield_gettext(b->b_textfield) : nullptr;
}

/* The first word of a text (up to a space, tab, return or newline), at most 1,023 characters. */
std::string first_word(const char *text)
{
    std::string w;
    for (const char *s = text; *s && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n' && w.size() < 1023; s++)
        w.push_back(*s);
    return w;
}

bool text_begins_with_patcher(const char *text)
{
    std::string w = first_word(text);
    return w == "p" || w == "patcher";
}

/* Copies an attribute value of the box into the dictionary. */
void copy_box_attr(t_dictionary *d, t_jbox *b, symbol *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(b, name, &ac, &av) == PLIX_ERR_NONE && ac > 0)
        dictionary_appendatoms(d, name, ac, av);
    sysmem_freeptr(av);
}

/* Step 5-8 of "enter": the patcher replaces the box by one made from the new text, keeping its cords. An
   abstraction made again from its changed file takes its state from the file, never from the old instance,
   so the old instance is not written out for it (with 1,000 instances that was a quarter of the reload). */
void enter_replace(t_jbox *b, const char *text, const std::string &name, bool ui)
{
    const newobj_symbols &y = newobj_syms();
    t_dictionary *d = dictionary_sprintf("@plixclass %s", "newobj");
    if (!d)
        return;
    object *o = b->b_firstin;
    t_dictionary *olddict = nullptr;
    t_dictionary *oldinfo = nullptr;
    object *savedold = y.old_object->s_thing;
    const bool reloaded = o && o == (object *)g_jnewobj_changedfile;
    g_jnewobj_changedfile = nullptr;   // what the new object's making enters again is an ordinary entry
    if (o && !b->b_bogus && !reloaded && zgetfn(o, y.appendtodictionary)) {
        olddict = dictionary_new();
        if (olddict) {
            object_method(o, y.appendtodictionary, olddict);
            oldinfo = dictionary_new();
            if (oldinfo) {
                dictionary_appendsym(oldinfo, y.old_classname, object_classname(o));
                dictionary_appenddictionary(oldinfo, y.old_dictionary, (object *)olddict);
                olddict = nullptr;   // now oldinfo's
                y.old_object->s_thing = (object *)oldinfo;
            }
        }
    }
    if (!ui) {
        copy_box_attr(d, b, y.patching_rect);
        copy_box_attr(d, b, y.presentation_rect);
        dictionary_appendlong(d, y.linecount, -1);
        dictionary_appendlong(d, y.presentation_linecount, -1);
        static const char *styled[] = {"fontname", "fontsize", "fontface", "textjustification",
                                       "color",    "bgcolor",  "textcolor", "style"};
        for (const char *n : styled)
            if (object_attr_get(b, gensym(n)) && object_attr_getdirty(b, gensym(n)))
                copy_box_attr(d, b, gensym(n));
        copy_box_attr(d, b, y.background);
        copy_box_attr(d, b, y.hidden);
        copy_box_attr(d, b, y.ignoreclick);
        if (b->b_varname && b->b_varname != y.empty)
            dictionary_appendsym(d, y.varname, b->b_varname);
        if (b->b_annotation && *b->b_annotation)
            dictionary_appendstring(d, y.annotation, b->b_annotation);
        if (b->b_hint && *b->b_hint)
            dictionary_appendstring(d, y.hint, b->b_hint);
        jbox_append_boxview_attributes(b, d);
    }
    dictionary_appendstring(d, y.text, substitute_lookup(gensym(name.c_str()), text));

    t_dictionary *wrap = dictionary_new();
    t_dictionary *entry = dictionary_new();
    t_atomarray *boxes = atomarray_new(0, nullptr);
    if (wrap && entry && boxes) {
        atomarray_flags(boxes, 1);   // the array owns the box entry it holds
        dictionary_appenddictionary(entry, y.box, (object *)d);
        d = nullptr;
        atom e;
        atom_setobj(&e, entry);
        atomarray_appendatom(boxes, &e);
        entry = nullptr;
        dictionary_appendatomarray(wrap, y.boxes, (object *)boxes);
        boxes = nullptr;
        jpatcher_appendappversiontodictionary(b->b_patcher, wrap);
        atom av[2];
        atom_setobj(av, wrap);
        atom_setobj(av + 1, b);
        jpatcher_replace(b->b_patcher, y.replace, 2, av);
    }
    if (boxes)
        object_free(boxes);
    if (entry)
        object_free(entry);
    if (wrap)
        object_free(wrap);
    if (d)
        object_free(d);
    if (olddict)
        object_free(olddict);
    if (oldinfo)
        object_free(oldinfo);
    y.old_object->s_thing = savedold;
}

/* ---- Messages ---- */

void jnewobj_preset(t_jbox *) {}

void jnewobj_color(t_jbox *b, t_atom_long n)
{
    atom a;
    atom_setlong(&a, n + 1);
    jbox_legacycolormessage(b, csym_color, 1, &a);
}

long jnewobj_getimage(t_jbox *) { return 0; }

void jnewobj_setimage(t_jbox *) {}

/* The top and bottom margins of the box's text: the text field's own when it keeps them, else those that
   jnewobj_settextmargins gives. */
void text_margins(t_jbox *b, double *top, double *bottom)
{
    *top = *bottom = (b->b_patcher && b->b_patcher->p_tallnewobj) ? 6. : 4.;
    long ac = 0;
    atom *av = nullptr;
    if (b->b_textfield && object_attr_get(b->b_textfield, csym_textmargins) &&
        object_attr_getvalueof(b->b_textfield, csym_textmargins, &ac, &av) == PLIX_ERR_NONE && ac >= 4 && av) {
        *top = atom_getfloat(av + 1);
        *bottom = atom_getfloat(av + 3);
    }
    if (av)
        sysmem_freeptr(av);
}

/* The body (fill, then a bar in the border colour over each text margin) goes into the view's current
   context, the text over it through the text field; the headless stand-in field has no "paint", and
   without the ui there is no context, so nothing is drawn then. */
void jnewobj_paint(t_jbox *b, object *view)
{
    if (!b || !view)
        return;
    if (t_jgraphics *g = g_jpatchline_seams.view_get_jgraphics(view)) {
        t_rect r;
        jbox_get_rect_for_view(b, view, &r);
        double top = 0, bottom = 0;
        text_margins(b, &top, &bottom);
        // A wide margin keeps its last line for the text's own room.
        if (top > 4)
            top -= 1;
        if (bottom > 4)
            bottom -= 1;
        t_jrgba fill = reinterpret_cast<t_jnewobj *>(b)->j_bgcolor, bar = b->b_color;
        object_attr_getjrgba(b, csym_bgcolor, &fill);
        object_attr_getjrgba(b, csym_color, &bar);
        if (b->b_bogus) {
            t_jrgba first = fill, second = bar;
            if (jcolor_getcolor(psym_object_bogus_color, &first, &second) == PLIX_ERR_NONE) {
                fill = first;
                bar = second;
            }
        }
        jgraphics_new_path(g);
        jgraphics_rectangle(g, 0, 0, r.width, r.height);
        jgraphics_set_source_jrgba(g, &fill);
        jgraphics_fill(g);
        jgraphics_rectangle(g, 0, 0, r.width, top);
        jgraphics_rectangle(g, 0, r.height - bottom, r.width, bottom);
        jgraphics_set_source_jrgba(g, &bar);
        jgraphics_fill(g);
    }
    object *tf = b->b_textfield;
    if (tf && zgetfn(tf, csym_paint))
        object_method(tf, csym_paint, view);
}

void jnewobj_mousedoubleclick(t_jbox *b, object *view, t_pt pt, long modifiers)
{
    object *o = b ? b->b_firstin : nullptr;
    if (!o || o == (object *)b)
        return;
    if (method f = zgetfn(o, newobj_syms().dblclick)) {
        f(o);
        return;
    }
    if (zgetfn(o, newobj_syms().mousedoubleclick))
        object_method(o, newobj_syms().mousedoubleclick, view, &pt, modifiers);
}

/* Called as the console calls it, with the box alone: the name is the answer. */
symbol *jnewobj_postname(t_jbox *b)
{
    if (!b)
        return newobj_syms().empty;
    if (!b->b_bogus)
        return b->b_firstin && b->b_firstin != (object *)b ? object_classname(b->b_firstin) : newobj_syms().empty;
    symbol *s = first_symbol(b);
    return s ? s : newobj_syms().empty;
}

long jnewobj_noautolockunselected(t_jbox *b)
{
    return jbox_canshowboxview(b) ? 0 : 1;
}

void jnewobj_updatetextmargins(t_jbox *b)
{
    if (b)
        jnewobj_settextmargins(b, b->b_patcher);
}

t_plixerr jnewobj_attr_setbgcolor(t_jnewobj *x, void *, long ac, atom *av)
{
    if (!x || !av || ac < 3)
        return PLIX_ERR_GENERIC;
    x->j_bgcolor.red = atom_getfloat(av);
    x->j_bgcolor.green = atom_getfloat(av + 1);
    x->j_bgcolor.blue = atom_getfloat(av + 2);
    x->j_bgcolor.alpha = ac >= 4 ? atom_getfloat(av + 3) : 1.;
    jbox_redraw(&x->j_box);
    return PLIX_ERR_NONE;
}

void aa_parse(plixclass *c, const char *attr, const char *aa, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, aa, gensym(type), 0, value);
}

} // namespace

extern "C" {

struct _jpatcher *g_jnewobj_changedfile = nullptr;

/* ---- Class ---- */

long jnewobj_initclass(void)
{
    if (s_jnewobj_class)
        return 0;
    plixclass *c = class_new("newobj", PLIX_METHOD(jnewobj_new), PLIX_METHOD(jnewobj_free), (long)sizeof(t_jnewobj),
                             nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_TEXTFIELD | JBOX_COLOR | JBOX_FIXWIDTH | JBOX_TEXTJUSTIFICATIONATTR | JBOX_BOXVIEW);

    aa_parse(c, "patching_rect", "default", "float64", "0. 0. 100. 0.");
    // "bordercolor" is another name for the border colour: not saved, not shown.
    if (object *color = class_attr_get(c, csym_color)) {
        object *alias = attr_offset_array_new("bordercolor", csym_float64, 4, (long)ATTRFLAG_BOXATTR, nullptr,
                                              PLIX_METHOD(jbox_attrsetcolor), 0, (long)offsetof(t_jbox, b_color));
        (void)color;
        if (alias && class_addattr(c, alias) == PLIX_ERR_NONE) {
            aa_parse(c, "bordercolor", "alias", "symbol", "color");
            aa_parse(c, "bordercolor", "save", "long", "0");
            aa_parse(c, "bordercolor", "nodefaultname", "long", "1");
            aa_parse(c, "bordercolor", "invisible", "long", "1");
        } else if (alias) {
            object_free(alias);
        }
        aa_parse(c, "color", "label", "symbol", "\"Border Color\"");
        aa_parse(c, "color", "msgattrname", "symbol", "bordercolor");
        aa_parse(c, "color", "preview", "symbol", "horizontal_lines");
        class_attr_stylemap(c, "color", "accentcolor");
        class_attr_setstyle(c, "color");
    }
    if (class_attr_get(c, csym_textcolor)) {
        class_attr_stylemap(c, "textcolor", "textcolor_inverse");
        aa_parse(c, "textcolor", "preview", "symbol", "text_letter");
        aa_parse(c, "textcolor", "legacydefault", "float64", "0. 0. 0. 1.");
        class_attr_setstyle(c, "textcolor");
    }
    for (const char *n : {"fontname", "fontface", "fontsize", "textjustification"})
        if (class_attr_get(c, gensym(n)))
            class_attr_setstyle(c, n);
    if (class_attr_get(c, psym_jspainterfile))
        aa_parse(c, "jspainterfile", "invisible", "long", "1");

    object *bg = attr_offset_array_new("bgcolor", csym_float64, 4, 0, nullptr,
                                       PLIX_METHOD(jnewobj_attr_setbgcolor), 0, (long)offsetof(t_jnewobj, j_bgcolor));
    if (bg && class_addattr(c, bg) == PLIX_ERR_NONE) {
        aa_parse(c, "bgcolor", "paint", "long", "1");
        aa_parse(c, "bgcolor", "style", "symbol", "rgba");
        aa_parse(c, "bgcolor", "label", "symbol", "\"Background Color\"");
        aa_parse(c, "bgcolor", "save", "long", "1");
        aa_parse(c, "bgcolor", "preview", "symbol", "rect_fill");
        aa_parse(c, "bgcolor", "category", "symbol", "Color");
        aa_parse(c, "bgcolor", "legacydefault", "float64", "1. 1. 1. 1.");
        class_attr_setstyle(c, "bgcolor");
    } else if (bg) {
        object_free(bg);
    }
    // Attributes whose older files stored no value take the "legacydefault" instead.
    t_hashtab *legacy = hashtab_new(0);
    if (legacy) {
        hashtab_storeflags(legacy, csym_textcolor, (object *)csym_textcolor, OBJ_FLAG_DATA);
        hashtab_storeflags(legacy, csym_bgcolor, (object *)csym_bgcolor, OBJ_FLAG_DATA);
        hashtab_flags(legacy, OBJ_FLAG_DATA);
        if (class_extra_store(c, psym_legacydefaults, legacy) != PLIX_ERR_NONE)
            object_free(legacy);
    }

    class_addmethod(c, PLIX_METHOD(jnewobj_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_jsave), "jsave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_preset), "preset", 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_color), "color", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_getimage), "getimage", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_setimage), "setimage", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_enter), "enter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_enter), "pupdate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_postname), "postname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_noautolockunselected), "noautolockunselected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jnewobj_updatetextmargins), "updatetextmargins", A_CANT, 0);
    newobj_completion_addmethods(c);
    // No "notify" yet, as for every box (jbox_initclass): the kernel skips a client without the method.

    jnewobj_addstandardtransforms(c);
    class_register(newobj_syms().box, c);
    // The application's "definesubstitution" stores its texts here.
    if (g_appsettings_seams.substitute_set == g_appsettings_seams_defaults.substitute_set)
        g_appsettings_seams.substitute_set = substitute_set;
    class_alias(c, newobj_syms().newex);
    s_jnewobj_class = c;
    return 0;
}

/* ---- Construction and release ---- */

void *jnewobj_new(symbol *, long argc, atom *argv)
{
    if (!s_jnewobj_class)
        jnewobj_initclass();
    auto *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d || !s_jnewobj_class)
        return nullptr;
    auto *x = (t_jnewobj *)object_alloc(s_jnewobj_class);
    if (!x)
        return nullptr;
    t_jbox *b = &x->j_box;
    t_jbox *result = nullptr;
    {
        poundb_scope scope(b);
        x->j_bgcolor = t_jrgba{1., 1., 1., 1.};
        jbox_processlegacydefaults(b, d, 0);
        const long flags = JBOX_NODRAWBOX | JBOX_TEXTFIELD | JBOX_BINBUF | JBOX_DRAWIOLOCKED | JBOX_DRAWBACKGROUND;
        if (jbox_new(b, flags, argc, argv) != PLIX_ERR_NONE) {
            object_free(x);
            return nullptr;
        }
        result = jnewobj_make(b, b->b_patcher, d);
    }
    assert(!result || result->b_patcher);   // whatever box comes back lives in a patcher
    return result;
}

void jnewobj_free(t_jbox *b)
{
    if (!b)
        return;
    // The cords of the box go first: unplugging one removes a connection from an outlet of the inner
    // object, which is freed below.
    if (t_jpatcher *p = b->b_patcher; p && p->p_lines && !p->p_freeing) {
        for (t_jpatchline *l : jpatcher_cordsof(p, b))
            object_free(l);
    }
    object *o = b->b_firstin;
    b->b_firstin = nullptr;
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
    if (o && o != (object *)b) {
        if (object_classname_compare(o, newobj_syms().jpatcher) && ((t_jpatcher *)o)->p_box == b)
            ((t_jpatcher *)o)->p_box = nullptr;
        freeobject(o);
    }
    jbox_free(b);
}

/* ---- Re-entering the text ---- */

void jnewobj_enter(t_jbox *b)
{
    if (!b)
        return;
    if (!b->b_textfield) {
        object_error((object *)b, "jnewobj_enter: no textfield!");
        return;
    }
    const char *t = box_textfield_text(b);
    if (!t) {
        object_error((object *)b, "jnewobj_enter: textPtr is NULL!");
        return;
    }
    std::string text(t);   // the text field's buffer may change under what follows
    object *o = b->b_firstin && b->b_firstin != (object *)b ? b->b_firstin : nullptr;
    if (text.empty() && !o)
        return;
    const std::string name = first_word(text.c_str());
    // A name the user typed is remembered for completion (texts set by loading or scripting are not).
    if (!name.empty()) {
        const t_eventcontext *ec = eventcontext_get();
        if (ec && ec->e_variant == EVENTCONTEXT_VARIANT_ENTERTEXT)
            userhistory_add(gensym("newobj"), gensym(name.c_str()), gensym("object"), nullptr);
    }
    symbol *ns = class_namespace_of(b->b_patcher);
    if (!name.empty()) {
        const t_eventcontext *ec = eventcontext_get();
        if (ec && ec->e_variant == EVENTCONTEXT_VARIANT_ENTERTEXT)
            objectcollection_addtext(ns, csym_newobj, psym_recent, gensym(name.c_str()));
    }
    const bool ui = !is_p_or_patcher(gensym(name.c_str())) && ui_class_named(ns, gensym(name.c_str()));

    // In place: the same class taking new text, or a subpatcher that stays one.
    if (o && !b->b_bogus) {
        plixclass *c = object_class(o);
        const bool sameclass = c && (c->c_flags & JNEWOBJ_CLASS_FLAG_NEWTEXT) && name == c->c_sym->s_name;
        const bool subpatcher = jnewobj_containspatcher(b) && text_begins_with_patcher(text.c_str());
        if (sameclass || subpatcher) {
            object *frozen = object_attr_get(b, newobj_syms().frozen_text)
                                 ? object_attr_getobj(b, newobj_syms().frozen_text)
                                 : nullptr;
            if (frozen) {
                object_attr_setobj(b, newobj_syms().frozen_text, nullptr);
                object_free(frozen);
            }
            char *cursor = const_cast<char *>(text.c_str());
            atombuf_text_flags(&b->b_binbuf, &cursor, (long)text.size(), 3);
            if (!b->b_binbuf)
                return;
            jbox_updatetextfield(b);
            if (subpatcher && object_classname_compare(o, newobj_syms().jpatcher))
                name_subpatcher((t_jpatcher *)o, (long)atombuf_count(b->b_binbuf), b->b_binbuf->a_argv);
            else
                atombuf_eval(b->b_binbuf, 0, nullptr, o);
            return;
        }
    }
    enter_replace(b, text.c_str(), name, ui);
}

/* ---- Older text form ---- */

long jnewobj_stdargs(t_dictionary *d, symbol *s, long argc, atom *argv)
{
    if (!d)
        return 0;
    const newobj_symbols &y = newobj_syms();
    if (s == y.newobj)
        dictionary_appendlong(d, y.donewobj, 1);
    if (argc >= 3 && argv) {
        atom r[4];
        atom_setfloat(r, atom_getfloat(argv));
        atom_setfloat(r + 1, atom_getfloat(argv + 1));
        atom_setfloat(r + 2, atom_getfloat(argv + 2));
        atom_setfloat(r + 3, 0.);
        dictionary_appendatoms(d, y.patching_rect, 4, r);
    }
    if (argc >= 4 && argv) {
        t_atom_long fontword = atom_getlong(argv + 3);
        long size = (long)(fontword & 0xffff);
        long number = (long)((fontword >> 16) & 0xffff);
        t_jpatcher *p = (t_jpatcher *)csym_pound_P->s_thing;
        symbol *font = g_textfield_seams.fontinfo_getname(number);
        if (!font && p && p->p_fontrecord && p->p_fontrecord->f_number == number)
            font = p->p_fontrecord->f_name;
        if (font)
            dictionary_appendsym(d, y.fontname, font);
        if (size > 0)
            dictionary_appendfloat(d, y.fontsize, (double)size);
        if (p)
            dictionary_appendlong(d, y.linecount, p->p_linecount > 0 ? p->p_linecount : 1);
    }
    if (argc > 4 && argv) {
        std::string text = atoms_text(argc - 4, argv + 4, 0);
        dictionary_appendstring(d, y.text, text.c_str());
    }
    return 0;
}

long jnewobj_containspatcher(t_jbox *b)
{
    return is_p_or_patcher(first_symbol(b)) ? 1 : 0;
}

void jnewobj_settextmargins(t_jbox *b, t_jpatcher *p)
{
    if (!b || !b->b_textfield)
        return;
    const double tb = (p && p->p_tallnewobj) ? 6. : 4.;
    // Until the view's text field arrives, the stand-in keeps fixed margins and has no such message.
    if (zgetfn(b->b_textfield, newobj_syms().settextmargins))
        object_method(b->b_textfield, newobj_syms().settextmargins, 4., tb, 4., tb);
}

/* ---- Saving ---- */

void jnewobj_jsave(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    object *o = b->b_firstin && b->b_firstin != (object *)b ? b->b_firstin : nullptr;
    if (!o)
        return;
    const newobj_symbols &y = newobj_syms();
    // A patcher loaded from a file into another kind of text saves nothing here.
    if (object_classname_compare(o, y.jpatcher) && !jnewobj_containspatcher(b))
        return;
    if (zgetfn(o, y.save2)) {
        t_binbuf *bb = binbuf_new();
        if (bb) {
            object_method(o, y.save2, bb);
            long n = (long)binbuf_countatoms(bb);
            if (n > 0) {
                atom *av = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)n));
                long typeidx = 0, dataoff = 0, got = 0;
                if (av) {
                    while (got < n && binbuf_getatom(bb, &typeidx, &dataoff, av + got) == 0)
                        got++;
                    dictionary_appendatoms(d, y.save2, got, av);
                    sysmem_freeptr(av);
                }
            }
            object_free(bb);
        }
    }
    if (zgetfn(o, y.save)) {
        t_binbuf *bb = binbuf_new();
        if (bb) {
            object_method(o, y.save, bb);
            // The dictionary takes a copy of the atoms, never the message buffer itself.
            dictionary_appendbinbuf(d, y.save, bb);
            object_free(bb);
        }
    }
    if (zgetfn(o, y.appendtodictionary))
        object_method(o, y.appendtodictionary, d);
    jbox_appendobjectattributes(o, d, y.save, 0, y.saved_object_attributes);
    jbox_appendobjectattributes(o, d, y.frozen, 1, y.frozen_object_attributes);
    // The object's saved attribute-attributes join the box's in one entry (jbox_getattrattributes and
    // apply_saved_attributes each take the names they have when it is read back).
    jbox_mergeattrattributes(o, d);
}

/* ---- Class substitutions ---- */

void substitute_set(symbol *name, long argc, atom *argv)
{
    if (!name || argc <= 0 || !argv)
        return;
    if (!s_substitutions) {
        s_substitutions = hashtab_new(0);
        if (!s_substitutions)
            return;
    }
    std::string text = atoms_text(argc, argv, 0);
    char *copy = (char *)sysmem_newptr((t_ptr_size)(text.size() + 1));
    if (!copy)
        return;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    object *old = nullptr;
    if (hashtab_lookup(s_substitutions, name, &old) == PLIX_ERR_NONE) {
        hashtab_chuckkey(s_substitutions, name);
        sysmem_freeptr(old);
    }
    if (hashtab_storeflags(s_substitutions, name, (object *)copy, OBJ_FLAG_MEMORY) != PLIX_ERR_NONE)
        sysmem_freeptr(copy);
}

const char *substitute_lookup(symbol *name, const char *text)
{
    object *found = nullptr;
    if (s_substitutions && name && hashtab_lookup(s_substitutions, name, &found) == PLIX_ERR_NONE && found)
        return (const char *)found;
    return text;
}

} // extern "C"

plixclass *jnewobj_class(void)
{
    return s_jnewobj_class;
}
