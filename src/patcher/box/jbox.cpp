/*
** The box header: what jbox_initclass gives a box class, and the life of a box (jbox_new, jbox_ready,
** jbox_free) with its frozen "#n" values, instance attributes, saved attribute-attributes, legacy defaults,
** first-inlet object and redraw requests. Invariants: a box that jbox_new accepted has a patcher and an id
** unique in it; state bit JBOX_STATE_READY is set only by jbox_ready. Main thread only.
*/
#include "patcher/box/jbox_private.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"
#include "patcher/files/filecoords.h"

#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <unordered_set>
#include <cstddef>
#include <cstring>

namespace {

using patcher_private::subdictionary;

jbox_symbols s_syms;
bool s_syms_made;
t_atom_long s_jbox_instances;
// The boxes made and not yet freed, by address: asked whether a pointer kept without ownership (a patcher's
// creating box) still names a box, without reading it. Main thread, like every box call.
std::unordered_set<const void *> &live_boxes()
{
    static std::unordered_set<const void *> boxes;
    return boxes;
}
t_atom_long s_bytes;   // instance sizes of the boxes alive

/* The class's prototype dictionary (read-only, owned by the class), or null. */
t_dictionary *class_prototype(t_jbox *b)
{
    plixclass *c = object_class(b);
    return c ? (t_dictionary *)class_extra_lookup(c, jbox_syms().prototype) : nullptr;
}

void apply(t_dictionary *d, t_jbox *b, symbol *key)
{
    dictionary_getattribute(d, key, key, (object *)b);
}

/* The box text read from d["text"], else d["textfield"]["text"]; null when neither holds one. */
const char *box_text(t_dictionary *d)
{
    const char *text = nullptr;
    if (dictionary_getstring(d, jbox_syms().text, &text) == PLIX_ERR_NONE && text)
        return text;
    symbol *s = nullptr;
    if (dictionary_getsym(d, jbox_syms().text, &s) == PLIX_ERR_NONE && s)
        return s->s_name;
    t_dictionary *tf = subdictionary(d, jbox_syms().textfield);
    if (tf && dictionary_getstring(tf, jbox_syms().text, &text) == PLIX_ERR_NONE && text)
        return text;
    if (tf && dictionary_getsym(tf, jbox_syms().text, &s) == PLIX_ERR_NONE && s)
        return s->s_name;
    return nullptr;
}

/* Keeps the text as it was before "#n" replacement in the owned, invisible instance attribute "frozen_text". */
void store_frozen_text(t_jbox *b, const char *text)
{
    object *a = attribute_new("frozen_text", csym_object, 0, nullptr, nullptr);
    if (!a || object_addattr(b, a) != PLIX_ERR_NONE) {
        if (a)
            object_free(a);
        return;
    }
    object_attr_addattr_parse(b, "frozen_text", "invisible", csym_long, 0, "1");
    t_string *str = string_new(text);
    if (str)
        object_attr_setobj(b, jbox_syms().frozen_text, (object *)str);
}

void free_frozen_text(t_jbox *b)
{
    if (!object_attr_get(b, jbox_syms().frozen_text))
        return;
    object *str = object_attr_getobj(b, jbox_syms().frozen_text);
    object_attr_setobj(b, jbox_syms().frozen_text, nullptr);
    if (str)
        object_free(str);
}

/* Step 4.4 of jbox_new: "#n" in every value but the text, remembering what each value was. */
void replace_dictionary_args(t_jbox *b, t_dictionary *d, long argc, atom *argv)
{
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &nkeys, &keys) != PLIX_ERR_NONE)
        return;
    t_dictionary *replaced = nullptr;
    for (long i = 0; i < nkeys; i++) {
        symbol *key = keys[i];
        if (key == jbox_syms().text || key == jbox_syms().replaced_args)
            continue;
        long oc = 0;
        atom *ov = nullptr;
        if (!dictionary_replaceargs(d, key, argc, argv, '#', 0, &oc, &ov))
            continue;
        if (!replaced) {
            replaced = subdictionary(d, jbox_syms().replaced_args);
            if (!replaced) {
                replaced = dictionary_new();
                if (replaced && dictionary_appenddictionary(d, jbox_syms().replaced_args, (object *)replaced)) {
                    object_free(replaced);
                    replaced = nullptr;
                }
            }
        }
        if (replaced)
            dictionary_appendatoms_flags(replaced, key, oc, ov, DICTIONARY_FLAG_OWNEDCLONE);
        if (object_attr_get(b, key)) {
            object_attr_addattr_parse(b, key->s_name, "frozen", csym_char, 0, "1");
            object_attr_addattr_parse(b, key->s_name, "autofrozen", csym_char, 0, "1");
            object_attr_addattr_atoms(b, key->s_name, "freezevalue", csym_atom, 0, oc, ov);
        }
        sysmem_freeptr(ov);
    }
    dictionary_freekeys(d, nkeys, keys);
}

/* presentation_rect is taken only from the dictionary itself and only with a real size. */
void apply_presentation_rect(t_jbox *b, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, jbox_syms().presentation_rect, &ac, &av) != PLIX_ERR_NONE || ac < 4 || !av)
        return;
    if (atom_getfloat(av + 2) > 0. && atom_getfloat(av + 3) > 0.)
        object_attr_setvalueof(b, jbox_syms().presentation_rect, ac, av);
}

/* The first value under key, whether stored alone or as a list of one. */
bool read_first(t_dictionary *d, symbol *key, atom *out)
{
    long ac = 0;
    atom *av = nullptr;
    if (!d || dictionary_getatoms(d, key, &ac, &av) != PLIX_ERR_NONE || ac < 1 || !av)
        return false;
    *out = av[0];
    return true;
}

t_atom_long read_long(t_dictionary *d, symbol *key, t_atom_long def)
{
    atom a;
    if (!read_first(d, key, &a) || (atom_gettype(&a) != A_LONG && atom_gettype(&a) != A_FLOAT))
        return def;
    return atom_getlong(&a);
}

symbol *read_sym(t_dictionary *d, symbol *key)
{
    atom a;
    if (!read_first(d, key, &a))
        return nullptr;
    symbol *s = nullptr;
    if (atom_gettype(&a) == A_SYM)
        s = atom_getsym(&a);
    else if (atomisstring(&a) && string_getptr((t_string *)atom_getobj(&a)))
        s = gensym(string_getptr((t_string *)atom_getobj(&a)));
    return s == jbox_syms().emptysym ? nullptr : s;
}

/* Redraws every box of the patcher of the peer class but the one asking: one pass over the list. */
struct peers_request {
    t_jbox *asking;
    plixclass *c;
};

void redraw_if_peer(t_jbox *o, peers_request *r)
{
    if (o && o != r->asking && object_class(o) == r->c)
        jbox_redraw(o);
}

/* The debug statistics: the box count, and while statistics are on the bytes the box records hold. */
void publish_jbox_count()
{
    g_jpatcher_seams.debug_setstat("jbox_instances", s_jbox_instances);
    if (g_jpatcher_seams.debug_isenabled())
        g_jpatcher_seams.debug_setstat("jbox_bytecount", s_bytes);
}

void request_redraw(t_jbox *b, char level)
{
    if (!b)
        return;
    // A contents request never lowers a whole-box request still waiting for the redraw pass.
    if (b->b_redrawstate < level)
        b->b_redrawstate = level;
    t_jpatcher *p = b->b_patcher;
    if (p && p->p_redrawqelem && jpatcher_hasvisibleview(p))
        sysqelem_set((t_sysqelem *)p->p_redrawqelem);
}

} // namespace

/* ---- Shared with jbox_attrs.cpp ---- */

const jbox_symbols &jbox_syms(void)
{
    if (!s_syms_made) {
        jbox_symbols &y = s_syms;
        y.emptysym = csym_emptyname;
        y.nobox = csym_nobox;
        y.box = csym_box;
        y.pound_B = csym_pound_B;
        y.pound_P = csym_pound_P;
        y.patching_rect = csym_patching_rect;
        y.presentation_rect = csym_presentation_rect;
        y.rect = csym_rect;
        y.patching_position = csym_patching_position;
        y.presentation_position = csym_presentation_position;
        y.presentation = csym_presentation;
        y.hint = csym_hint;
        y.hidden = csym_hidden;
        y.fontname = csym_fontname;
        y.fontface = csym_fontface;
        y.fontsize = csym_fontsize;
        y.color = csym_color;
        y.varname = csym_varname;
        y.id = csym_id;
        y.background = csym_background;
        y.ignoreclick = csym_ignoreclick;
        y.boxalpha = csym_boxalpha;
        y.annotation = csym_annotation;
        y.hinttrack = csym_hinttrack;
        y.prototypename = csym_prototypename;
        y.orderbefore = csym_orderbefore;
        y.orderfront = csym_orderfront;
        y.fixwidth = csym_fixwidth;
        y.linecount = csym_linecount;
        y.presentation_linecount = csym_presentation_linecount;
        y.nextfocus = psym_nextfocus;
        y.prevfocus = psym_prevfocus;
        y.text = csym_text;
        y.textfield = csym_textfield;
        y.plixclass = csym_plixclass;
        y.newobj = csym_newobj;
        y.message = csym_message;
        y.comment = csym_comment;
        y.arguments = csym_arguments;
        y.replaced_args = csym_replaced_args;
        y.frozen_text = csym_frozen_text;
        y.instance_attributes = csym_instance_attributes;
        y.frozen_box_attributes = csym_frozen_box_attributes;
        y.frozen_pendingattrs = csym_frozen_pendingattrs;
        y.saved_attribute_attributes = psym_saved_attribute_attributes;
        y.valueof = psym_valueof;
        y.boxtextinfo = psym_boxtextinfo;
        y.textjustification = psym_textjustification;
        y.textcolor = csym_textcolor;
        y.jspainterfile = psym_jspainterfile;
        y.jspainter = psym_jspainter;
        y.ready = psym_ready;
        y.newobject = csym_newobject;
        y.free_ = csym_free;
        y.imbed = csym_imbed;
        y.legacydefault = psym_legacydefault;
        y.legacyexception = psym_legacyexception;
        y.legacydefaults = psym_legacydefaults;
        y.grabfocus = csym_grabfocus;
        y.startprogress = psym_startprogress;
        y.stopprogress = psym_stopprogress;
        y.opaque = csym_opaque;
        y.useimagebuffer = csym_useimagebuffer;
        y.filename = csym_filename;
        y.resetbox = psym_resetbox;
        y.js_init_global_vars = psym___JS_INIT_GLOBAL_VARS__;
        y.js = psym_js;
        y.droprole_locked = csym_droprole_locked;
        y.droprole_unlocked = csym_droprole_unlocked;
        y.locked = csym_locked;
        y.bold = csym_bold;
        y.italic = csym_italic;
        y.bold_italic = psym_bold_italic;
        y.semicolon = csym_char_semicolon;
        y.comma = csym_char_comma;
        y.methods = csym_methods;
        y.prototype = csym_prototype;
        y.obex_container = csym_obex_container;
        y.textfield_class = csym_textfield;
        s_syms_made = true;
    }
    return s_syms;
}

long jbox_patcher_arguments(t_jpatcher *p, long *ac, atom **av)
{
    *ac = 0;
    *av = nullptr;
    if (!p || !object_attr_get(p, jbox_syms().arguments))
        return 0;
    if (object_attr_getvalueof(p, jbox_syms().arguments, ac, av) != PLIX_ERR_NONE || *ac <= 0) {
        sysmem_freeptr(*av);
        *ac = 0;
        *av = nullptr;
        return 0;
    }
    return 1;
}

namespace {

/* What the steps of a box's construction share. */
struct box_making {
    t_jbox *b = nullptr;
    plixclass *c = nullptr;
    object *newest = nullptr;       /* the newest object before the box: put back at the end */
    t_jpatcher *p = nullptr;
    t_dictionary *d = nullptr;      /* the box dictionary: the caller's, or owned */
    t_dictionary *owned = nullptr;  /* a copy of the class prototype made here */
    bool deferred = false;          /* no visible view: measuring waits */
    const char *text = nullptr;
    symbol *idread = nullptr;
    t_jbox *orderbefore = nullptr;
    t_atom_long orderfront = 0, fixwidth = 0, linecount = 1, plinecount = 1;
    long pargc = 0;
    atom *pargv = nullptr;          /* the patcher's arguments, freed at the end */
};

/* Step 1: the patcher, from the box dictionary for a class made with one, else the first argument (with the
   dictionary after it). False, with an error posted, when there is none: nothing can be completed then. */
bool find_patcher(box_making &m, long argc, atom *argv)
{
    if (m.c && (m.c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        m.d = (t_dictionary *)object_dictionaryarg(argc, argv);
        object *po = nullptr;
        if (m.d)
            dictionary_getobject(m.d, jbox_syms().pound_P, &po);
        m.p = (t_jpatcher *)po;
        if (!m.p) {
            // The class constructor frees the box.
            error("no patcher in box dictionary constructor");
            return false;
        }
        return true;
    }
    if (argc >= 1 && argv && atom_gettype(argv) == A_OBJ)
        m.p = (t_jpatcher *)atom_getobj(argv);
    if (argc >= 2 && argv)
        m.d = (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1);
    if (!m.p) {
        error("box: no patcher");
        return false;
    }
    return true;
}

/* Without a dictionary the class prototype stands in; it is copied so the class's own stays untouched. */
void take_prototype_dictionary(box_making &m)
{
    if (m.d)
        return;
    t_dictionary *proto = class_prototype(m.b);
    if (proto) {
        m.owned = dictionary_clone(proto);
        if (m.owned)
            dictionary_readonly(m.owned, 0);
    }
    m.d = m.owned;
}

/* Steps 2 and 3: the header's fields, from the flags and the patcher's defaults. */
void init_header(box_making &m, long flags)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    t_jpatcher *p = m.p;
    b->b_patcher = p;
    b->b_hidden = p->p_hidenewboxes != 0;
    b->b_varname = y.emptysym;
    b->b_id = y.emptysym;
    b->b_prototypename = y.emptysym;
    b->b_drawfirstin = (flags & JBOX_DRAWFIRSTIN) != 0;
    b->b_outline = (flags & JBOX_NODRAWBOX) == 0;
    b->b_drawinlast = (flags & JBOX_DRAWINLAST) != 0;
    b->b_nogrow = (flags & JBOX_NOGROW) != 0;
    b->b_growy = (flags & JBOX_GROWY) != 0;
    b->b_growboth = (flags & JBOX_GROWBOTH) != 0;
    b->b_ignoreclick = (flags & JBOX_IGNORELOCKCLICK) != 0;
    b->b_canhilite = (flags & JBOX_HILITE) != 0 || object_attr_get(b, y.nextfocus) != nullptr;
    b->b_background = (flags & JBOX_BACKGROUND) != 0;
    b->b_mousedragdelta = (flags & JBOX_MOUSEDRAGDELTA) != 0;
    b->b_drawiolocked = (flags & JBOX_DRAWIOLOCKED) != 0;
    b->b_drawbackground = (flags & JBOX_DRAWBACKGROUND) != 0;
    b->b_inspectbox = (flags & JBOX_INSPECTBOX) != 0;
    b->b_color.red = b->b_color.green = b->b_color.blue = b->b_color.alpha = 1.;
    b->b_useimagebuffer = 1;
    b->b_fontname = p->p_fontname ? p->p_fontname : psym_DejaVu_Sans;
    b->b_fontsize = p->p_fontsize > 0. ? p->p_fontsize : 12.;
    b->b_fontface = (char)p->p_fontface;
    b->b_textjustification = p->p_textjustification;
    if (flags & JBOX_BINBUF)
        b->b_binbuf = atombuf_new(0, nullptr);
    m.deferred = !jpatcher_hasvisibleview(p);
    if (m.deferred)
        b->b_state = JBOX_STATE_DEFERMEASURE;
}

/* Step 4, first: the box text (its "#n" replaced by the patcher's arguments) and the style. */
void read_text(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    jbox_patcher_arguments(m.p, &m.pargc, &m.pargv);
    m.text = box_text(m.d);
    if (m.text && b->b_binbuf) {
        b->b_objectboxtext = read_sym(m.d, y.plixclass) == y.newobj;
        char *cursor = const_cast<char *>(m.text);
        atombuf_text_flags(&b->b_binbuf, &cursor, (long)std::strlen(m.text), b->b_objectboxtext ? 3 : 0);
        if (m.pargc && b->b_binbuf && atombuf_replaceargs(b->b_binbuf, m.pargc, m.pargv, '#', 0))
            store_frozen_text(b, m.text);
    }
    object_style_init((object *)b);
    if (m.pargc)
        replace_dictionary_args(b, m.d, m.pargc, m.pargv);
}

/* Step 4, then: the rectangles, from "rect" (the dictionary's or the prototype's) when there is no
   "patching_rect"; the look. */
void read_geometry(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    t_dictionary *d = m.d;
    if (!dictionary_hasentry(d, y.patching_rect)) {
        long ac = 0;
        atom *av = nullptr;
        t_dictionary *proto = class_prototype(b);
        if (dictionary_getatoms(d, y.rect, &ac, &av) == PLIX_ERR_NONE ||
            (proto && dictionary_getatoms(proto, y.rect, &ac, &av) == PLIX_ERR_NONE))
            // A copy: objects among the values stay owned by the entry they came from.
            dictionary_appendatoms_flags(d, y.patching_rect, ac, av, DICTIONARY_FLAG_OWNEDCLONE);
    }
    patcher_filecoords_clampbox((object *)b, d);
    apply(d, b, y.patching_rect);
    apply(d, b, y.patching_position);
    apply(d, b, y.presentation);
    apply_presentation_rect(b, d);
    apply(d, b, y.presentation_position);
    apply(d, b, y.hint);
    // A patcher hiding new boxes keeps them hidden whatever the class's default says.
    if (!b->b_hidden)
        apply(d, b, y.hidden);
    apply(d, b, y.fontname);
    apply(d, b, y.fontface);
    apply(d, b, y.fontsize);
    apply(d, b, y.color);
    apply(d, b, y.varname);
}

/* Step 4, last: the id read, the rest of the look, the order, the text's line counts and the focus chain;
   while measuring waits, the counts are kept on the box for later. */
void read_order_and_counts(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    t_dictionary *d = m.d;
    m.idread = read_sym(d, y.id);
    apply(d, b, y.background);
    apply(d, b, y.ignoreclick);
    apply(d, b, y.boxalpha);
    apply(d, b, y.annotation);
    apply(d, b, y.hinttrack);
    if (symbol *pn = read_sym(d, y.prototypename))
        b->b_prototypename = pn;
    if (symbol *ob = read_sym(d, y.orderbefore))
        m.orderbefore = jpatcher_getboxfromid(m.p, ob);
    m.orderfront = read_long(d, y.orderfront, 0);
    m.fixwidth = read_long(d, y.fixwidth, 0);
    m.linecount = read_long(d, y.linecount, 1);
    m.plinecount = read_long(d, y.presentation_linecount, 1);
    apply(d, b, y.nextfocus);
    apply(d, b, y.prevfocus);
    if (!m.deferred)
        return;
    // The usual counts (no fixed width, one line in each view) keep no record: a deferred box without one is
    // measured with them when first shown, so most boxes of a big patcher opened without a view cost nothing.
    if (m.fixwidth == 0 && m.linecount == 1 && m.plinecount == 1)
        return;
    // Stored as a raw block so the table frees it with the box.
    auto *info = (t_jbox_textinfo *)sysmem_newptrclear(sizeof(t_jbox_textinfo));
    if (!info)
        return;
    info->fixwidth = m.fixwidth;
    info->linecount = m.linecount;
    info->presentation_linecount = m.plinecount;
    if (object_obex_storeflags(b, y.boxtextinfo, (object *)info, OBJ_FLAG_MEMORY) != PLIX_ERR_NONE)
        sysmem_freeptr(info);
}

/* Step 4: the box dictionary. */
void read_dictionary(box_making &m)
{
    read_text(m);
    read_geometry(m);
    read_order_and_counts(m);
}

/* Step 5: the id, never one another box of the patcher holds. Checked against the id table alone: a walk of
   the box list for each box made a file's load quadratic. */
void assign_id(box_making &m)
{
    t_jbox *b = m.b;
    if (m.idread && !jpatcher_idtaken(m.p, m.idread)) {
        b->b_id = m.idread;
        return;
    }
    symbol *fresh = jpatcher_newobjid(m.p);
    b->b_id = fresh ? fresh : jbox_syms().emptysym;
    if (m.idread && fresh)
        jpatcher_appendnamechange(m.p, m.idread, fresh);
}

/* Step 7: the text field, its justification and its text. */
void make_textfield(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    t_dictionary *d = m.d;
    atom a;
    atom_setobj(&a, b);
    b->b_textfield = (object *)object_new_typed(y.nobox, y.textfield_class, 1, &a);
    if (!(d && dictionary_hasentry(d, y.textjustification) &&
          dictionary_getattribute(d, y.textjustification, y.textjustification, (object *)b) == PLIX_ERR_NONE))
        jbox_settextjustification(b, b->b_textjustification);
    if (b->b_binbuf)
        jbox_updatetextfield_lock(b, 0, nullptr);
    else if (m.text && *m.text)
        jbox_settext(b, m.text);
    if (d)
        apply(d, b, y.textcolor);
}

/* Steps 8 and 9: the painter, and the size from the text unless measuring waits. */
void fit_size(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    if (m.d)
        apply(m.d, b, y.jspainterfile);
    if (m.deferred)
        return;
    if (m.fixwidth)
        jbox_bfixwidth(b, 0, nullptr);
    if (!b->b_growboth && m.linecount > 0)
        jbox_reline(b, y.patching_rect, (long)m.linecount);
    if (b->b_presentation && m.plinecount > 0)
        jbox_reline(b, y.presentation_rect, (long)m.plinecount);
}

/* Steps 10 to 12: into the patcher, in its place; the newest object back; boxes other than text boxes
   registered under a unique name. */
void link_and_register(box_making &m)
{
    const jbox_symbols &y = jbox_syms();
    t_jbox *b = m.b;
    jpatcher_linkbox(m.p, b);
    if (m.orderbefore && m.orderbefore != b)
        jbox_orderbefore(b, m.orderbefore);
    else if (m.orderfront)
        jbox_bringtofront(b);
    g_plix_newest = m.newest;
    symbol *cname = m.c ? m.c->c_sym : nullptr;
    if (cname == y.newobj || cname == y.message || cname == y.comment)
        return;
    object_register(y.box, symbol_unique(), b);
    if (m.c && (m.c->c_flags & CLASS_FLAG_NEWDICTIONARY))
        object_attach_byptr(b, b);
}

} // namespace

extern "C" {

/* ---- Class set-up ---- */

/* "bfixwidth" is a variable-list message: the dispatcher passes the selector before the count, which the
   fitting calls do not take. */
void jbox_bfixwidth_msg(t_jbox *b, symbol *, long argc, atom *argv)
{
    jbox_bfixwidth(b, argc, argv);
}

void jbox_set_to_defaultsize_msg(t_jbox *b, symbol *, long argc, atom *argv)
{
    jbox_set_to_defaultsize(b, argc, argv);
}


void jbox_initclass(plixclass *c, long flags)
{
    if (!c)
        return;
    jbox_syms();
    class_set_ui(c);
    if (flags & JBOX_MULTITOUCH)
        class_set_multitouch(c);
    class_obexoffset_set(c, (long)offsetof(t_jbox, b_obex));

    jbox_initclass_attrs(c, flags);
    jbox_initclass_messages(c, flags);
}

/* ---- Construction ---- */

t_plixerr jbox_new(t_jbox *b, long flags, long argc, atom *argv)
{
    if (!b)
        return PLIX_ERR_INVALID_PTR;
    box_making m;
    m.b = b;
    m.c = object_class(b);
    m.newest = g_plix_newest;
    // 1. Zero the header past the object part; find the patcher and the box dictionary.
    std::memset(&b->b_patcher, 0, sizeof(t_jbox) - offsetof(t_jbox, b_patcher));
    if (!find_patcher(m, argc, argv))
        return PLIX_ERR_GENERIC;
    take_prototype_dictionary(m);
    object_obex_store(b, jbox_syms().pound_B, (object *)b);
    init_header(m, flags);                                   // 2.-3.
    if (m.d)                                                 // 4.
        read_dictionary(m);
    assign_id(m);                                            // 5.
    if (m.d) {                                               // 6. what the dictionary adds to the attributes
        jbox_getinstanceattributes(b, m.d);
        jbox_markfrozenattributes(b, m.d);
        jbox_cacheattrattributes(b, m.d);
        jbox_boxview_cachesavedattributes(b, m.d);
    }
    if (flags & JBOX_TEXTFIELD)                              // 7.
        make_textfield(m);
    fit_size(m);                                             // 8.-9.
    link_and_register(m);                                    // 10.-12.
    s_jbox_instances++;                                           // 13.
    live_boxes().insert(b);
    s_bytes += m.c ? (t_atom_long)m.c->c_size : 0;
    publish_jbox_count();
    sysmem_freeptr(m.pargv);
    if (m.owned)
        object_free(m.owned);
    return PLIX_ERR_NONE;
}

/* Whether the entry's value is a dictionary or has an atom naming an object. */
static bool value_holds_objects(t_dictionary *d, symbol *key)
{
    if (dictionary_entryisdictionary(d, key))
        return true;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, key, &ac, &av) != PLIX_ERR_NONE)
        return false;
    for (long k = 0; k < ac; k++)
        if (atom_gettype(av + k) == A_OBJ)
            return true;
    return false;
}

void jbox_getinstanceattributes(t_jbox *b, t_dictionary *d)
{
    t_dictionary *ia = subdictionary(d, jbox_syms().instance_attributes);
    if (!b || !ia)
        return;
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(ia, &nkeys, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < nkeys; i++) {
        // An instance attribute holds plain atoms. A value that is a dictionary, or atoms naming objects, would be
        // held by pointer into the dictionary the box is made from, which goes once the box is made: refused.
        if (value_holds_objects(ia, keys[i])) {
            object_error((object *)b, "instance attribute %s: a dictionary or object value is not kept",
                         keys[i]->s_name);
            continue;
        }
        object *a = attribute_new(keys[i]->s_name, csym_atom, 0x300, nullptr, nullptr);
        if (!a)
            continue;
        if (object_addattr(b, a) != PLIX_ERR_NONE) {
            object_free(a);
            continue;
        }
        object_attr_addattr_parse(b, keys[i]->s_name, "instanceattr", csym_long, 0, "1");
        dictionary_getattribute(ia, keys[i], keys[i], (object *)b);
    }
    dictionary_freekeys(ia, nkeys, keys);
}

void jbox_markattributefrozen(t_jbox *b, symbol *attrname)
{
    if (!b || !attrname)
        return;
    object *list = nullptr;
    object_obex_lookup(b, jbox_syms().frozen_pendingattrs, &list);
    if (!list) {
        t_linklist *l = linklist_new();
        if (!l)
            return;
        linklist_flags(l, 1);  // symbols, never freed
        object_obex_store(b, jbox_syms().frozen_pendingattrs, (object *)l);
        list = (object *)l;
    }
    linklist_append((t_linklist *)list, attrname);
}

void jbox_markfrozenattributes(t_jbox *b, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (!b || dictionary_getatoms(d, jbox_syms().frozen_box_attributes, &ac, &av) != PLIX_ERR_NONE || !av)
        return;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) == A_SYM) {
            jbox_markattributefrozen(b, atom_getsym(av + i));
        } else if (atomisstring(av + i)) {
            const char *t = string_getptr((t_string *)atom_getobj(av + i));
            if (t)
                jbox_markattributefrozen(b, gensym(t));
        }
    }
}

void jbox_process_frozen_pendingattrs(t_jbox *b)
{
    object *list = nullptr;
    if (!b || object_obex_lookup(b, jbox_syms().frozen_pendingattrs, &list) != PLIX_ERR_NONE || !list)
        return;
    auto *l = (t_linklist *)list;
    symbol *autofrozen = psym_autofrozen, *freezevalue = ksym_freezevalue;
    t_atom_long n = linklist_getsize(l);
    for (t_atom_long i = 0; i < n; i++) {
        auto *name = (symbol *)linklist_getindex(l, (long)i);
        if (!name || !object_attr_get(b, name))
            continue;
        // Frozen already while loading ("#n" replaced): the value as read stays the frozen one, and the user's
        // freeze is no longer automatic, so the name is listed again when saved.
        if (object_attr_attr_getlong(b, name, autofrozen) && object_attr_attr_get(b, name, freezevalue)) {
            atom off;
            atom_setlong(&off, 0);
            object_attr_attr_setvalueof(b, name, autofrozen, 1, &off);
            continue;
        }
        long ac = 0;
        atom *av = nullptr;
        object_attr_getvalueof(b, name, &ac, &av);
        object_attr_addattr_parse(b, name->s_name, "frozen", csym_char, 0, "1");
        object_attr_addattr_atoms(b, name->s_name, "freezevalue", csym_atom, 0, ac, av);
        sysmem_freeptr(av);
    }
    object_obex_chuck(b, jbox_syms().frozen_pendingattrs);
    object_free(l);
}

void jbox_cacheattrattributes(t_jbox *b, t_dictionary *d)
{
    t_dictionary *saved = subdictionary(d, jbox_syms().saved_attribute_attributes);
    if (!b || !saved)
        return;
    t_dictionary *copy = dictionary_clone(saved);
    if (!copy)
        return;
    dictionary_readonly(copy, 0);
    long pargc = 0;
    atom *pargv = nullptr;
    t_dictionary *valueof = subdictionary(copy, jbox_syms().valueof);
    if (valueof && jbox_patcher_arguments(b->b_patcher, &pargc, &pargv)) {
        long nkeys = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(valueof, &nkeys, &keys) == PLIX_ERR_NONE) {
            for (long i = 0; i < nkeys; i++) {
                long oc = 0;
                atom *ov = nullptr;
                dictionary_replaceargs(valueof, keys[i], pargc, pargv, '#', 0, &oc, &ov);
                sysmem_freeptr(ov);
            }
            dictionary_freekeys(valueof, nkeys, keys);
        }
    }
    sysmem_freeptr(pargv);
    object_obex_store(b, jbox_syms().saved_attribute_attributes, (object *)copy);
}

void jbox_getattrattributes(t_jbox *b)
{
    object *o = nullptr;
    if (!b || object_obex_lookup(b, jbox_syms().saved_attribute_attributes, &o) != PLIX_ERR_NONE || !o)
        return;
    auto *saved = (t_dictionary *)o;
    long nattrs = 0;
    symbol **attrs = nullptr;
    if (dictionary_getkeys_ordered(saved, &nattrs, &attrs) == PLIX_ERR_NONE) {
        for (long i = 0; i < nattrs; i++) {
            t_dictionary *inner = subdictionary(saved, attrs[i]);
            // The box's own copy of a class attribute takes the values, or every box of the class would.
            if (!inner || !object_attr_get(b, attrs[i]) || object_attr_enforcelocal(b, attrs[i]) != PLIX_ERR_NONE)
                continue;
            long nkeys = 0;
            symbol **keys = nullptr;
            if (dictionary_getkeys_ordered(inner, &nkeys, &keys) != PLIX_ERR_NONE)
                continue;
            for (long k = 0; k < nkeys; k++) {
                long ac = 0;
                atom *av = nullptr;
                if (dictionary_getatoms(inner, keys[k], &ac, &av) != PLIX_ERR_NONE)
                    continue;
                if (object_attr_attr_get(b, attrs[i], keys[k]))
                    object_attr_attr_setvalueof(b, attrs[i], keys[k], ac, av);
                else
                    object_attr_addattr_atoms(b, attrs[i]->s_name, keys[k]->s_name, csym_atom, 0, ac, av);
            }
            dictionary_freekeys(inner, nkeys, keys);
        }
        dictionary_freekeys(saved, nattrs, attrs);
    }
    object_obex_chuck(b, jbox_syms().saved_attribute_attributes);
    object_free(saved);
}

/* ---- Readiness and release ---- */

void jbox_ready(t_jbox *b)
{
    if (!b || !b->b_patcher)
        return;
    assert(b->b_id && b->b_id != jbox_syms().emptysym);  // jbox_new gave it one
    jbox_process_frozen_pendingattrs(b);
    jbox_getattrattributes(b);
    if (jbox_canshowboxview(b))
        jbox_boxview_restoreattributes(b);
    jbox_io(b);
    if (b->b_textfield)
        object_attr_setchar(b->b_textfield, jbox_syms().ready, 1);
    object_obex_autostimulate_set(b, 1);
    jbox_validaterects(b);
    jpatcher_boxnotify(b->b_patcher, b, jbox_syms().newobject);
    g_plix_newest = (object *)b;
    b->b_state |= JBOX_STATE_READY;
}

void jbox_free(t_jbox *b)
{
    if (!b)
        return;
    jbox_drop_forget(b);
    // A box that jbox_new refused has no patcher and counted nothing.
    const bool made = b->b_patcher != nullptr;
    if (made) {
        jpatcher_boxnotify(b->b_patcher, b, jbox_syms().free_);
        jpatcher_unlinkbox(b->b_patcher, b);
        jbox_boxview_free(b);
    }
    free_frozen_text(b);
    if (b->b_textfield) {
        object *tf = b->b_textfield;
        b->b_textfield = nullptr;
        object_free(tf);
    }
    if (b->b_binbuf) {
        atombuf_free(b->b_binbuf);
        b->b_binbuf = nullptr;
    }
    sysmem_freeptr(b->b_annotation);
    b->b_annotation = nullptr;
    sysmem_freeptr(b->b_hint);
    b->b_hint = nullptr;
    if (g_plix_newest == (object *)b)
        g_plix_newest = nullptr;
    if (made) {
        assert(s_jbox_instances > 0);
        plixclass *c = object_class(b);
        s_jbox_instances--;
        live_boxes().erase(b);
        s_bytes -= c ? (t_atom_long)c->c_size : 0;
        publish_jbox_count();
    }
}

t_atom_long jbox_instancecount(void) { return s_jbox_instances; }

long jbox_islive(const void *b)
{
    return b && live_boxes().count(b) ? 1 : 0;
}

/* ---- First-inlet object ---- */

object *jbox_getobject(t_jbox *b)
{
    if (!b)
        return nullptr;
    return b->b_firstin ? b->b_firstin : (object *)b;
}

object *jbox_get_object(object *b)
{
    return jbox_getobject((t_jbox *)b);
}

long isnewex(object *o)
{
    return o && object_classname(o) == csym_newobj ? 1 : 0;
}

char jbox_get_bogus(t_jbox *b) { return b ? b->b_bogus : 0; }

void jbox_setinlet(t_jbox *b, object *o)
{
    if (!b)
        return;
    jbox_redraw(b);
    b->b_drawfirstin = 0;
    b->b_firstin = o;
    b->b_ob.o_inlet = nullptr;
    b->b_ob.o_outlet = nullptr;
    if (!o)
        return;
    method imbed = zgetfn(o, jbox_syms().imbed);
    if (imbed) {
        imbed(o, b);
        return;
    }
    jbox_iosetup(b, o);
}

void jbox_iosetup(t_jbox *b, object *o)
{
    if (!b)
        return;
    plixclass *c = o ? object_class(o) : nullptr;
    b->b_drawfirstin = (c && c->c_noinlet) ? 0 : 1;
    jbox_io(b);
}

/* ---- Legacy defaults and the legacy "color" message ---- */

void jbox_processlegacydefaults(t_jbox *b, t_dictionary *d, long flags)
{
    if (!b || !d)
        return;
    // An empty seam answers 1: no patcher is loading, so nothing is legacy.
    if (g_boxtext_patcherseams.dictionary_modernui(nullptr))
        return;
    const jbox_symbols &y = jbox_syms();
    bool legacy = (flags & 1) != 0;
    if (!legacy) {
        long nkeys = 0;
        symbol **keys = nullptr;
        if (dictionary_getkeys_ordered(d, &nkeys, &keys) == PLIX_ERR_NONE) {
            for (long i = 0; i < nkeys && !legacy; i++)
                legacy = object_attr_get(b, keys[i]) && object_attr_attr_get(b, keys[i], y.legacydefault) &&
                         !object_attr_attr_getlong(b, keys[i], y.legacyexception);
            dictionary_freekeys(d, nkeys, keys);
        }
    }
    if (!legacy)
        return;
    plixclass *c = object_class(b);
    auto *table = c ? (t_hashtab *)class_extra_lookup(c, y.legacydefaults) : nullptr;
    if (!table)
        return;
    long n = 0;
    symbol **attrs = nullptr;
    if (hashtab_getkeys(table, &n, &attrs) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        symbol *key = nullptr;
        if (dictionary_hasentry(d, attrs[i]) || hashtab_lookupsym(table, attrs[i], &key) != PLIX_ERR_NONE || !key)
            continue;
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_attr_getvalueof(b, attrs[i], y.legacydefault, &ac, &av) == PLIX_ERR_NONE && ac > 0)
            dictionary_appendatoms_flags(d, key, ac, av, DICTIONARY_FLAG_OWNEDCLONE);
        sysmem_freeptr(av);
    }
    sysmem_freeptr(attrs);
}

void jbox_legacycolormessage(t_jbox *b, symbol *, long argc, atom *argv)
{
    if (!b || !argv)
        return;
    atom c[4];
    if (argc == 1) {
        t_atom_long n = atom_getlong(argv);
        long index = n <= 0 ? 0 : n >= 15 ? 15 : (long)n;
        t_jrgba rgba;
        jbox_palette_color(index, &rgba);
        atom_setfloat(c, rgba.red);
        atom_setfloat(c + 1, rgba.green);
        atom_setfloat(c + 2, rgba.blue);
        atom_setfloat(c + 3, rgba.alpha);
    } else if (argc == 3 || argc == 4) {
        for (long i = 0; i < 3; i++) {
            double v = atom_getfloat(argv + i);
            atom_setfloat(c + i, v > 1. ? v * 0.00392156862745098 : v);
        }
        atom_setfloat(c + 3, argc == 4 ? atom_getfloat(argv + 3) : 1.);
    } else {
        return;
    }
    object_attr_setvalueof(b, jbox_syms().color, 4, c);
}

/* ---- Redraw requests and patcher messages ---- */

void jbox_redraw(t_jbox *b) { request_redraw(b, JBOX_REDRAW_ALL); }

void jbox_redrawcontents(t_jbox *b) { request_redraw(b, JBOX_REDRAW_CONTENTS); }

void jbox_redrawpeers(t_jbox *b)
{
    if (!b || !b->b_patcher || b->b_patcher->p_freeing || !b->b_patcher->p_boxes)
        return;
    peers_request r = {b, object_class(b)};
    linklist_funall(b->b_patcher->p_boxes, PLIX_METHOD(redraw_if_peer), &r);
}

void jbox_grabfocus(t_jbox *b)
{
    if (!b || !b->b_patcher)
        return;
    // A patcher without a view to focus has no handler; asking it would only post "doesn't understand".
    if (!zgetfn((object *)b->b_patcher, jbox_syms().grabfocus))
        return;
    atom a;
    atom_setobj(&a, b);
    object_method_typed(b->b_patcher, jbox_syms().grabfocus, 1, &a, nullptr);
}

void jbox_startprogress(t_jbox *b, t_atom_long arg)
{
    if (b && b->b_patcher)
        object_method(b->b_patcher, jbox_syms().startprogress, b, arg);
}

void jbox_stopprogress(t_jbox *b)
{
    if (b && b->b_patcher)
        object_method(b->b_patcher, jbox_syms().stopprogress, b);
}

} // extern "C"
