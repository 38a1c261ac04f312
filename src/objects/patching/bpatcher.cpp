/*
** The embedded patcher box ("bpatcher"): shows a whole patcher inside a rectangle of its parent and takes its
** inlets and outlets from the inlet and outlet boxes inside. The patcher comes from a file found by name (with
** arguments) or is embedded: stored in the parent's file with the box. Invariants: the box's object is the shown
** patcher exactly while one is shown (else the box itself, marked as a placeholder); a shown patcher's box is
** this box; replacing the patcher keeps the parent's cords whose ports still exist. Main thread.
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "patcher/legacy/legacy.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using objects_private::aa;

const long k_maxargs = 256;
/* Patchers are nested at most this deep (the loader's limit), so a walk up from a box ends by then. */
const long k_maxholders = PATCHER_MAXNESTING + 1;

typedef struct _jbpatcher {
    t_jbox b_box;
    symbol *b_name;              /* "<none>" when there is none */
    t_jpatcher *b_shown;         /* the patcher drawn in the box, or null */
    long b_argc;
    atom b_argv[k_maxargs];
    t_atom_long b_ready;         /* attributes applied: names and switches act from then on */
    t_jrgba b_bgcolor;
    short b_fromfile;
    short b_path;
    char b_embed;
    char b_extract;
    t_fourcc b_type;
    t_jpatcher *b_outer;         /* with extraction: the loaded patcher holding the shown one; owned */
    object *b_savedlink;         /* "#BP"'s thing before this box took it, while its old-form contents are read */
    long b_haslink;              /* "#BP" is this box's until "pop" */
} t_jbpatcher;

plixclass *s_bpatcher_class = nullptr;

symbol *none()
{
    return csym_angle_none;
}

bool is_patcher(object *o)
{
    return o && object_classname(o) == csym_jpatcher;
}

bool named(symbol *s)
{
    return s && s->s_name[0] && s != none();
}

/* A notice from the box to its clients; the box hears it itself and passes it to the box header. */
void tell(t_jbpatcher *x, symbol *msg)
{
    object_notify(x, msg, nullptr);
}

/* Frees what is shown, first taking the parent's cords off the box (their ports go with the patcher). */
void free_shown(t_jbpatcher *x)
{
    t_jbox *box = &x->b_box;
    t_jpatcher *parent = box->b_patcher;
    if (parent && parent->p_lines && !parent->p_freeing) {
        std::vector<t_jpatchline *> doomed;
        for (long i = 0; i < linklist_getsize(parent->p_lines); i++) {
            auto *l = static_cast<t_jpatchline *>(linklist_getindex(parent->p_lines, i));
            if (l && (l->l_box1 == box || l->l_box2 == box))
                doomed.push_back(l);
        }
        for (t_jpatchline *l : doomed)
            object_free(l);
    }
    t_jpatcher *shown = x->b_shown, *outer = x->b_outer;
    box->b_firstin = &box->b_ob;
    box->b_ob.o_inlet = nullptr;
    box->b_ob.o_outlet = nullptr;
    x->b_shown = nullptr;
    x->b_outer = nullptr;
    if (shown && shown->p_box == box)
        shown->p_box = nullptr;
    if (outer)
        object_free(outer);
    else if (shown)
        object_free(shown);
}

/* The first embedded patcher box of l with its patcher: its patcher is shown instead of l. */
t_jpatcher *extract(t_jbpatcher *x, t_jpatcher *l)
{
    for (long i = 0; i < linklist_getsize(l->p_boxes); i++) {
        auto *b = static_cast<t_jbox *>(linklist_getindex(l->p_boxes, i));
        if (!b || object_class(b) != s_bpatcher_class)
            continue;
        auto *inner = reinterpret_cast<t_jbpatcher *>(b);
        if (!inner->b_embed || !inner->b_shown)
            continue;
        t_jpatcher *s = inner->b_shown;
        t_rect r = x->b_box.b_patching_rect;
        jbox_setrect(&x->b_box, csym_patching_rect, r.x, r.y, b->b_patching_rect.width, b->b_patching_rect.height);
        if (b->b_presentation) {
            r = x->b_box.b_presentation_rect;
            jbox_setrect(&x->b_box, csym_presentation_rect, r.x, r.y, b->b_presentation_rect.width,
                         b->b_presentation_rect.height);
        }
        // Detached from the inner box: freeing the outer patcher must not free it.
        inner->b_shown = nullptr;
        b->b_firstin = &b->b_ob;
        b->b_ob.o_inlet = nullptr;
        b->b_ob.o_outlet = nullptr;
        s->p_box = nullptr;
        x->b_outer = l;
        return s;
    }
    return l;
}

/* Whether p is the box's own patcher or one holding it: shown inside the box, it would show itself without end. */
bool holds_box(t_jbpatcher *x, object *p)
{
    t_jpatcher *q = x->b_box.b_patcher;
    for (long depth = 0; q && depth < k_maxholders; depth++, q = jpatcher_getparentpatcher(q))
        if ((object *)q == p)
            return true;
    return false;
}

void setpatcher(t_jbpatcher *x, object *p)
{
    if (p && p == (object *)x->b_shown)
        return;
    t_jbox *box = &x->b_box;
    t_jpatcher *parent = box->b_patcher;
    if (is_patcher(p) && holds_box(x, p)) {
        // The patcher stays where it is: it is not this box's to take or free.
        object_error((object *)x, "%s", str_tr("a patcher can't be shown inside itself"));
        return;
    }
    if (is_patcher(p)) {
        long nbag = 0;
        t_dictionary **bag = nullptr;
        if (x->b_shown && parent)
            jpatcher_baglines(parent, box, &nbag, &bag);
        if (x->b_shown)
            tell(x, psym_freecontainedview);
        free_shown(x);
        auto *np = reinterpret_cast<t_jpatcher *>(p);
        if (x->b_extract)
            np = extract(x, np);
        x->b_shown = np;
        box->b_bogus = 0;
        box->b_firstin = (object *)np;
        object_obex_storeflags(np, csym_pound_B, (object *)box, OBJ_FLAG_REF);
        if (parent)
            object_obex_storeflags(np, csym_pound_P, (object *)parent, OBJ_FLAG_REF);
        object_method(np, csym_imbed, box);
        if (x->b_embed)
            object_method(np, ksym_setname, csym_bpatcher);
        tell(x, psym_rebuildcontainedview);
        if (x->b_embed) {
            x->b_fromfile = 0;
        } else {
            x->b_fromfile = 1;
            object_method(np, psym_setclass);
        }
        if (named(x->b_name)) {
            atom fa[2];
            atom_setsym(fa, x->b_name);
            atom_setlong(fa + 1, x->b_embed ? 0 : x->b_path);
            object_method_typed(np, csym_filename, 2, fa, nullptr);
        }
        if (bag) {
            jpatcher_restorelines(parent, nbag, bag);
            for (long i = 0; i < nbag; i++)
                if (bag[i])
                    object_free(bag[i]);
            sysmem_freeptr(bag);
        }
    } else {
        if (x->b_shown)
            tell(x, psym_freecontainedview);
        free_shown(x);
        box->b_bogus = 1;
        if (p)
            object_error((object *)x, "what was loaded is not a patcher!");
    }
    jbox_redraw(box);
}

void fromdictionary(t_jbpatcher *x, t_dictionary *d)
{
    object *savedP = csym_pound_P->s_thing;
    csym_pound_P->s_thing = (object *)x->b_box.b_patcher;
    object *made = nullptr;
    if (!d) {
        made = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    } else {
        object *inner = nullptr;
        t_dictionary *pd = dictionary_getdictionary(d, csym_patcher, &inner) == 0 && inner
                               ? reinterpret_cast<t_dictionary *>(inner)
                               : d;
        t_dictionary *copy = dictionary_clone(pd);
        if (copy) {
            if (x->b_argc > 0)
                dictionary_appendatoms(copy, csym_arguments, x->b_argc, x->b_argv);
            atom a;
            atom_setobj(&a, copy);
            made = (object *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
            object_free(copy);
        }
    }
    csym_pound_P->s_thing = savedP;
    setpatcher(x, made ? made : nullptr);
}

void *load(t_jbpatcher *x, const char *name, short path, t_fourcc type)
{
    const char savedshow = jpatcher_get_dontshowsubpatcher();
    object *savedP = csym_pound_P->s_thing;
    jpatcher_set_dontshowsubpatcher(1);
    csym_pound_P->s_thing = (object *)x->b_box.b_patcher;
    void *o = lowload_type(name, path, type, (short)x->b_argc, x->b_argv, 0);
    csym_pound_P->s_thing = savedP;
    jpatcher_set_dontshowsubpatcher(savedshow);
    return o;
}

/* 0 when the file is in the parent patcher's folder or is found on the search path, else -1. */
long checkpath(t_jbpatcher *x, const char *name, short path)
{
    t_jpatcher *parent = x->b_box.b_patcher;
    if (path && parent && parent->p_path && path == (short)parent->p_path)
        return 0;
    char found[MAX_PATH_CHARS];
    std::snprintf(found, sizeof found, "%s", name);
    short where = 0;
    t_fourcc type = 0;
    return locatefile_extended(found, &where, &type, nullptr, 0) == 0 && where == path ? 0 : -1;
}

/* Whether the file (name in folder path) is that of the box's own patcher or of one holding it. */
bool file_holds_box(t_jbpatcher *x, const char *name, short path)
{
    symbol *s = gensym(name);
    t_jpatcher *q = x->b_box.b_patcher;
    for (long depth = 0; q && depth < k_maxholders; depth++, q = jpatcher_getparentpatcher(q))
        if (q->p_filename == s && (short)q->p_path == path)
            return true;
    return false;
}

/* Inside an edit of the parent, the patcher about to be replaced is recorded as the step's undo state. */
void save_undo(t_jbpatcher *x)
{
    t_jpatcher *parent = x->b_box.b_patcher;
    auto *c = parent ? reinterpret_cast<t_jpatchercontroller *>(parent->p_controller) : nullptr;
    if (!c || !c->c_opencommand || !x->b_shown)
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    jpatcher_appendtodictionary(x->b_shown, d);
    atom a;
    atom_setobj(&a, d);
    jpatchercontroller_savevalue(c, 0, (object *)x, psym_patcherdictionary, 1, &a);
}

/* Loads the patcher named n (nothing for none) and shows it; with saveundo, an edit of the parent in progress
   can bring back what was shown. */
void doreplace(t_jbpatcher *x, symbol *n, bool saveundo)
{
    if (x->b_shown) {
        tell(x, psym_freecontainedview);
        if (saveundo)
            save_undo(x);
    }
    if (!named(n)) {
        x->b_name = none();
        setpatcher(x, nullptr);
        return;
    }
    static const t_fourcc types[3] = {PLIX_FOURCC('J', 'S', 'O', 'N'), PLIX_FOURCC('p', 'l', 'x', 'b'),
                                      PLIX_FOURCC('T', 'E', 'X', 'T')};
    char found[MAX_PATH_CHARS];
    short path = 0;
    t_fourcc type = 0;
    bool ok = std::strlen(n->s_name) < MAX_FILENAME_CHARS;
    if (ok) {
        std::snprintf(found, sizeof found, "%s", n->s_name);
        ok = locatefile_extended(found, &path, &type, types, 3) == 0;
        if (!ok) {   // found without its suffix
            std::snprintf(found, sizeof found, "%s", n->s_name);
            if (char *dot = std::strrchr(found, '.')) {
                *dot = 0;
                ok = locatefile_extended(found, &path, &type, types, 3) == 0;
            }
        }
    }
    if (!ok) {
        object_error((object *)x, format_tr("bpatcher: error loading patcher %s"), n->s_name);
        setpatcher(x, nullptr);
        return;
    }
    // A file of another patcher type gives way to the ".plixpat" of the same name beside it.
    if (type != PLIX_FOURCC('J', 'S', 'O', 'N')) {
        std::string sibling = found;
        const size_t dot = sibling.rfind('.');
        if (dot != std::string::npos && dot > 0)
            sibling.resize(dot);
        sibling += ".plixpat";
        if (sibling.size() < MAX_FILENAME_CHARS && path_exists(path, sibling.c_str())) {
            std::snprintf(found, sizeof found, "%s", sibling.c_str());
            type = PLIX_FOURCC('J', 'S', 'O', 'N');
        }
    }
    if (file_holds_box(x, found, path)) {
        object_error((object *)x, format_tr("bpatcher: %s holds this box: a patcher can't be shown inside itself"),
                     n->s_name);
        x->b_name = n;
        setpatcher(x, nullptr);
        return;
    }
    void *o = load(x, found, path, type);
    if (!o)
        object_error((object *)x, format_tr("bpatcher: error loading patcher %s"), n->s_name);
    x->b_name = n;
    x->b_path = path;
    x->b_type = type;
    setpatcher(x, (object *)o);
    if (checkpath(x, found, path) != 0)
        object_warn((object *)x, format_tr("%s: patcher is not in the search path"), n->s_name);
}

/* Reloads the file after it changed on disk, or after the arguments changed; embedded patchers have no file. */
void reload(t_jbpatcher *x)
{
    if (x->b_embed || !named(x->b_name))
        return;
    if (!x->b_shown) {
        doreplace(x, x->b_name, false);
        return;
    }
    object *target = (object *)(x->b_outer ? x->b_outer : x->b_shown);
    if (zgetfn(target, psym_preparetofree))
        object_method(target, psym_preparetofree);
    object *savedB = csym_pound_B->s_thing;
    csym_pound_B->s_thing = (object *)x;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->b_name->s_name);
    short path = x->b_path;
    t_fourcc type = x->b_type;
    // The file is looked for again where it was found; a moved file is found by name.
    if (!path_exists(path, name) && locatefile_extended(name, &path, &type, &type, 1) != 0)
        path = x->b_path;
    void *o = load(x, name, path, type);
    csym_pound_B->s_thing = savedB;
    if (!o)
        object_error((object *)x, format_tr("bpatcher: error loading patcher %s"), x->b_name->s_name);
    setpatcher(x, (object *)o);
}

/* ---------------------------------------------------------------- attributes */

t_plixerr setname(t_jbpatcher *x, void *, long ac, atom *av)
{
    symbol *s = ac > 0 && av && atom_gettype(av) == A_SYM ? atom_getsym(av) : none();
    if (!s->s_name[0])
        s = none();
    x->b_name = s;   // loaded when the box hears of the change (its notify)
    return PLIX_ERR_NONE;
}

t_plixerr setembed(t_jbpatcher *x, void *, long ac, atom *av)
{
    const char v = ac > 0 && av && atom_getlong(av) ? 1 : 0;
    if (v == x->b_embed)
        return PLIX_ERR_NONE;
    x->b_embed = v;
    // An embedded patcher has no file to name.
    object_attr_setdisabled(x, csym_name, v);
    if (!x->b_ready)
        return PLIX_ERR_NONE;
    if (v) {
        if (!x->b_shown)
            fromdictionary(x, nullptr);
        x->b_fromfile = 0;
        if (x->b_shown) {
            object_method(x->b_shown, ksym_setname, csym_bpatcher);
            object_method(x->b_shown, psym_clearclass);
            x->b_shown->p_path = 0;
        }
    } else {
        doreplace(x, x->b_name, true);
    }
    return PLIX_ERR_NONE;
}

t_plixerr setbgcolor(t_jbpatcher *x, void *, long ac, atom *av)
{
    if (ac < 3 || !av)
        return PLIX_ERR_GENERIC;
    jrgba_set(&x->b_bgcolor, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
              ac > 3 ? atom_getfloat(av + 3) : 1.);
    jbox_redraw(&x->b_box);
    return PLIX_ERR_NONE;
}

t_plixerr getpatcherdictionary(t_jbpatcher *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    t_dictionary *d = dictionary_new();
    if (d && x->b_shown)
        jpatcher_appendtodictionary(x->b_shown, d);
    atom_setobj(*av, d);
    *ac = 1;
    return PLIX_ERR_NONE;
}

t_plixerr setpatcherdictionary(t_jbpatcher *x, void *, long ac, atom *av)
{
    if (ac != 1 || !av || atom_gettype(av) != A_OBJ || !object_classname_compare(atom_getobj(av), csym_dictionary))
        return PLIX_ERR_GENERIC;
    fromdictionary(x, static_cast<t_dictionary *>(atom_getobj(av)));
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- messages */

/* Opens another view of the shown patcher. */
void bp_showview(t_jbpatcher *x)
{
    object *v = x->b_shown ? jpatcher_makeview(x->b_shown, nullptr) : nullptr;
    if (v && zgetfn(v, csym_vis))
        object_method(v, csym_vis);
}

void bp_jsave(t_jbpatcher *x, t_dictionary *d)
{
    if (d && x->b_embed && x->b_shown)
        jpatcher_appendtodictionary(x->b_shown, d);
}

void bp_replace(t_jbpatcher *x, symbol *s)
{
    x->b_name = s && s->s_name[0] ? s : none();
    doreplace(x, x->b_name, false);
}

void bp_setpatcher(t_jbpatcher *x, object *p)
{
    setpatcher(x, p);
}

symbol *bp_pname(t_jbpatcher *x)
{
    return named(x->b_name) ? x->b_name : csym_bpatcher;
}

symbol *bp_getmenuclassname(t_jbpatcher *)
{
    return csym_bpatcher;
}

long bp_one(t_jbpatcher *)
{
    return 1;
}

long bp_hittest(t_jbpatcher *x)
{
    return x->b_shown || !object_attr_getlong(x, psym_clickthrough) ? 1 : 0;
}

bool edited_abstraction(t_jbpatcher *x)
{
    return x->b_shown && object_attr_getlong(x->b_shown, psym_editedabstraction) != 0;
}

void *bp_notify(t_jbpatcher *x, symbol *s, symbol *msg, void *sender, void *data)
{
    if (!x->b_ready)
        return nullptr;
    if (msg == csym_attr_modified && sender == x) {
        symbol *attr = data && zgetfn((object *)data, csym_getname) ? (symbol *)object_method(data, csym_getname)
                                                                     : nullptr;
        if (attr == csym_bgcolor)
            object_attr_touch(x, csym_bgmode);   // whoever follows the background mode hears of the colour
        if (attr == csym_name) {
            // What an edit could not otherwise bring back (embedded contents, unsaved edits) is kept for undo.
            doreplace(x, x->b_name, x->b_embed || edited_abstraction(x));
        } else if (attr == csym_args) {
            if (x->b_embed || edited_abstraction(x))
                jpatcher_error_obtrusive(x->b_box.b_patcher, (object *)x,
                                         str_tr("args will be updated when patcher is reloaded"), nullptr, nullptr,
                                         nullptr);
            else
                reload(x);
        }
    } else if (msg == csym_attr_modified && sender && object_classname((object *)sender) == csym_patcherview) {
        symbol *attr = data && zgetfn((object *)data, csym_getname) ? (symbol *)object_method(data, csym_getname)
                                                                     : nullptr;
        if (attr == csym_dirty) {
            // A patcher with unsaved edits keeps its file and arguments until it is saved or reverted.
            const long dirty = x->b_shown && object_attr_getlong(x->b_shown, csym_dirty) ? 1 : 0;
            object_attr_setdisabled(x, csym_args, dirty);
            object_attr_setdisabled(x, csym_name, dirty || x->b_embed);
        }
    }
    return jbox_notify(&x->b_box, s, msg, sender, data);
}

/* Sent by the shown patcher when its file changed on disk. */
void bp_pupdate(t_jbpatcher *x, void *, void *)
{
    reload(x);
}

/* The old text form: x y w h, offset x y, then the file name, a flags integer and the arguments. */
long bp_stdargs(t_dictionary *d, symbol *, long ac, atom *av)
{
    if (!d || ac < 6 || !av)
        return 0;
    atom r[4];
    for (int i = 0; i < 4; i++)
        atom_setlong(r + i, atom_getlong(av + i));
    dictionary_appendatoms(d, csym_patching_rect, 4, r);
    dictionary_appendatoms(d, csym_offset, 2, av + 4);
    long i = 6;
    if (i < ac && atom_gettype(av + i) == A_SYM)
        dictionary_appendsym(d, csym_name, atom_getsym(av + i++));
    if (i < ac && atom_gettype(av + i) == A_LONG) {
        const t_atom_long f = atom_getlong(av + i++);
        dictionary_appendlong(d, csym_border, f & 1);
        dictionary_appendlong(d, csym_embed, (f >> 1) & 1);
        dictionary_appendlong(d, csym_noscroll, (f >> 2) & 1);
    }
    if (i < ac)
        dictionary_appendatoms(d, csym_args, ac - i, av + i);
    return 0;
}

/* The contents of an old-form embedded box have been read: the patcher made last is the one shown, and "#BP"
   goes back to whoever had it before. */
void bp_pop(t_jbpatcher *x, long)
{
    object *newest = newest_get();
    if (is_patcher(newest) && newest != (object *)x->b_shown) {
        newest_keep(newest);   // this box holds it now: the text that made it must not free it
        setpatcher(x, newest);
    }
    if (x->b_haslink) {
        psym_pound_BP->s_thing = x->b_savedlink;
        x->b_savedlink = nullptr;
        x->b_haslink = 0;
    }
}

/* The context menu: item 0 asks for the labels (into labels[0..1], count into *item); 1 opens the original
   file, or a new patcher holding a copy; 2 opens another view of the shown patcher. */
void bp_contextmenu(t_jbpatcher *x, long *item, symbol **labels)
{
    if (!item)
        return;
    if (*item == 0) {
        *item = 0;
        if (!x->b_shown)
            return;
        const char *what = x->b_embed ? str_tr("Embedded Patcher") : x->b_name->s_name;
        const bool original = !x->b_embed && x->b_fromfile;
        char text[1024];
        if (labels) {
            sprintf_tr(text, sizeof text, original ? "Open Original %s" : "New Patcher With Contents of %s",
                          what);
            labels[0] = gensym(text);
            sprintf_tr(text, sizeof text, "New View of %s", what);
            labels[1] = gensym(text);
        }
        *item = 2;
        return;
    }
    if (!x->b_shown)
        return;
    if (*item == 1) {
        if (!x->b_embed && x->b_fromfile && named(x->b_name)) {
            fileload(x->b_name->s_name, x->b_path);
            return;
        }
        t_jpatcher *fresh = jpatcher_newdefault();
        t_dictionary *d = dictionary_new();
        if (fresh && d && jpatcher_appendtodictionary(x->b_shown, d) == 0)
            jpatchercontroller_pastefromdictionary(reinterpret_cast<t_jpatchercontroller *>(fresh->p_controller), d, 0);
        if (d)
            object_free(d);
    } else if (*item == 2) {
        bp_showview(x);
    }
}

/* A dragged patcher or help file may replace the shown patcher. */
long bp_acceptsdrag_unlocked(t_jbpatcher *x, object *drag, object *)
{
    if (!drag)
        return 0;
    if (!object_method(drag, csym_matchdragrole, csym_patcher, 0) &&
        !object_method(drag, csym_matchdragrole, csym_helpfile, 0))
        return 0;
    object_method(drag, csym_add, x, psym_drag_replace, str_tr("Set Patcher"), 0);
    return 1;
}

/* The drop: the box takes the dragged file's name as one undo step. */
void bp_drag_replace(t_jbpatcher *x, object *drag, t_ptr_int index)
{
    auto *text = drag ? static_cast<const char *>(object_method(drag, psym_getitemstring, index, 0)) : nullptr;
    if (!text || !*text)
        return;
    t_jpatcher *parent = x->b_box.b_patcher;
    auto *c = parent ? reinterpret_cast<t_jpatchercontroller *>(parent->p_controller) : nullptr;
    atom target, value;
    atom_setobj(&target, x);
    atom_setsym(&value, gensym(text));
    if (!c) {
        object_attr_setvalueof(x, csym_name, 1, &value);
        return;
    }
    jpatchercontroller_begintransaction_localized(c, psym_dragpatcher);
    jpatchercontroller_setattr(c, 1, &target, csym_name, -1, 1, &value);
    jpatchercontroller_endtransaction(c);
}

object *bp_dragtarget(t_jbpatcher *x, long patcher)
{
    return patcher ? (object *)x->b_shown : (object *)x;
}

/* A moved file is found by name again; its new folder is kept. */
void bp_updatepath(t_jbpatcher *x)
{
    if (!x->b_fromfile || x->b_embed || !named(x->b_name))
        return;
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", x->b_name->s_name);
    if (path_exists(x->b_path, name))
        return;
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) == 0)
        x->b_path = path;
}

/* What the file database offers this box: patchers, to replace the shown one. */
t_linklist *bp_getfilesquery(t_jbpatcher *)
{
    t_linklist *l = linklist_new();
    atom pair[2];
    atom_setsym(pair, psym_bpatchers);
    atom_setsym(pair + 1, csym_replace);
    if (l)
        linklist_append(l, atomarray_new(2, pair));
    return l;
}

void bp_editobject(t_jbpatcher *x)
{
    bp_showview(x);
}

object *bp_getboxview(t_jbpatcher *x)
{
    return x->b_shown ? jpatcher_getboxview(x->b_shown) : nullptr;
}

/* Double-clicking the shown patcher where it has nothing opens it in a window of its own. */
void bp_mousedoubleclick(t_jbpatcher *x, object *view, t_pt pt, long)
{
    if (!x->b_shown || !view || !g_jbox_view_seams.boxview_displayed(&x->b_box))
        return;
    double ox = 0, oy = 0;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_get(x, csym_offset) && object_attr_getvalueof(x, csym_offset, &ac, &av) == PLIX_ERR_NONE &&
        ac >= 2) {
        ox = atom_getfloat(av);
        oy = atom_getfloat(av + 1);
    }
    if (av)
        sysmem_freeptr(av);
    long kind = 0, part = 0;
    t_jbox *hit = nullptr;
    // The boxes inside are where the contained view shows them (its own lock and presentation).
    object *contained = jboxview_find_containedview(&x->b_box, view);
    jpatcher_hittest(x->b_shown, contained ? contained : view, &kind, &hit, &part, pt.x - ox, pt.y - oy);
    if (!hit)
        bp_showview(x);
}

/* The box as an ordinary patcher box: its contents when embedded, its file otherwise. */
long bp_transform_topatcher(t_jbox *b, symbol *, t_dictionary **out)
{
    if (!out)
        return PLIX_ERR_GENERIC;
    *out = nullptr;
    auto *x = reinterpret_cast<t_jbpatcher *>(b);
    if (x->b_shown && x->b_embed) {
        *out = dictionary_sprintf("@plixclass newobj @text patcher");
        if (*out)
            jpatcher_appendtodictionary(x->b_shown, *out);
    } else if (x->b_shown) {
        *out = dictionary_sprintf("@plixclass newobj @text %s", x->b_name->s_name);
    } else {
        *out = dictionary_sprintf("@plixclass patcher");
    }
    return *out ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

/* ---------------------------------------------------------------- life */

void *jbpatcher_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    object *parent = nullptr;
    if (!d || dictionary_getobject(d, csym_pound_P, &parent) != 0 || !parent)
        return nullptr;
    auto *x = static_cast<t_jbpatcher *>(object_alloc(s_bpatcher_class));
    if (!x)
        return nullptr;
    x->b_name = none();
    x->b_path = (short)reinterpret_cast<t_jpatcher *>(parent)->p_path;
    // The old box text: "bpatcher <file>" names the file when no name is given.
    symbol *candidate = nullptr;
    symbol *boxtext = nullptr;
    if (dictionary_getsym(d, psym_boxtext, &boxtext) == 0 && boxtext) {
        std::string t = boxtext->s_name;
        size_t sp = t.find(' ');
        if (sp != std::string::npos) {
            size_t start = t.find_first_not_of(' ', sp);
            if (start != std::string::npos)
                candidate = gensym(t.substr(start, t.find(' ', start) - start).c_str());
        }
    }
    if (jbox_new(&x->b_box, JBOX_NODRAWBOX | JBOX_GROWBOTH | JBOX_INSPECTBOX, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->b_box.b_firstin = &x->b_box.b_ob;
    x->b_box.b_bogus = 1;
    x->b_box.b_useimagebuffer = 0;
    // The view record and its attributes exist from here, so the dictionary below reaches them too.
    if (jboxview_can_display_containingview(&x->b_box)) {
        object_attr_setlong(x, psym_viewvisibility, 1);
        jboxview_enable_containedviewattrs(&x->b_box, 1);
    }
    t_atom_long extract = 0;
    dictionary_getlong(d, psym_extract, &extract);
    x->b_extract = extract ? 1 : 0;
    x->b_ready = 0;
    attr_dictionary_process(x, d);
    if (candidate && x->b_name == none())
        x->b_name = candidate;
    x->b_ready = 1;
    object *savedB = csym_pound_B->s_thing;
    csym_pound_B->s_thing = (object *)x;
    if (dictionary_hasentry(d, csym_patcher))
        fromdictionary(x, d);
    else if (named(x->b_name))
        doreplace(x, x->b_name, false);
    else if (x->b_embed)
        fromdictionary(x, nullptr);
    csym_pound_B->s_thing = savedB;
    jbox_ready(&x->b_box);
    if (x->b_embed && !dictionary_hasentry(d, csym_patcher)) {
        // The old text form reads the contents after the box, then sends "#BP" "pop".
        x->b_savedlink = psym_pound_BP->s_thing;
        x->b_haslink = 1;
        psym_pound_BP->s_thing = (object *)x;
    }
    return x;
}

void jbpatcher_free(t_jbpatcher *x)
{
    // Freed before its contents were read: the link is not left dangling.
    if (x->b_haslink && psym_pound_BP->s_thing == (object *)x)
        psym_pound_BP->s_thing = x->b_savedlink;
    free_shown(x);
    jbox_free(&x->b_box);
}

} // namespace

extern "C" void jbpatcher_initclass(void)
{
    if (s_bpatcher_class)
        return;
    plixclass *c = class_new("bpatcher", PLIX_METHOD(jbpatcher_new), PLIX_METHOD(jbpatcher_free),
                             (long)sizeof(t_jbpatcher), nullptr, A_GIMME, 0);
    if (!c)
        return;
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_setnoinlet(c);
    jbox_initclass(c, JBOX_BOXVIEW);
    if (object *a = attr_offset_new("name", csym_symbol, 0, nullptr, PLIX_METHOD(setname),
                                    (long)offsetof(t_jbpatcher, b_name));
        a && class_addattr(c, a) == PLIX_ERR_NONE) {
        aa(c, "name", "default", "symbol", "<none>");
        aa(c, "name", "save", "long", "1");
        aa(c, "name", "order", "long", "1");
        aa(c, "name", "style", "symbol", "patcher");
        aa(c, "name", "label", "symbol", "\"Patcher File\"");
        aa(c, "name", "basic", "long", "1");
        aa(c, "name", "category", "symbol", "Patcher");
    }
    if (object *a = attr_offset_array_new("args", csym_atom, k_maxargs, 0, nullptr, nullptr,
                                          (long)offsetof(t_jbpatcher, b_argc), (long)offsetof(t_jbpatcher, b_argv));
        a && class_addattr(c, a) == PLIX_ERR_NONE) {
        aa(c, "args", "order", "long", "2");
        aa(c, "args", "save", "long", "1");
        aa(c, "args", "style", "symbol", "text_large");
        aa(c, "args", "label", "symbol", "Argument(s)");
        aa(c, "args", "category", "symbol", "Patcher");
    }
    if (object *a = attr_offset_new("embed", csym_char, 0, nullptr, PLIX_METHOD(setembed),
                                    (long)offsetof(t_jbpatcher, b_embed));
        a && class_addattr(c, a) == PLIX_ERR_NONE) {
        aa(c, "embed", "order", "long", "3");
        aa(c, "embed", "basic", "long", "1");
        aa(c, "embed", "default", "long", "0");
        aa(c, "embed", "save", "long", "1");
        aa(c, "embed", "style", "symbol", "onoff");
        aa(c, "embed", "label", "symbol", "\"Embed Patcher in Parent\"");
        aa(c, "embed", "category", "symbol", "Patcher");
    }
    if (object *a = attr_offset_array_new("bgcolor", csym_float64, 4, 0, nullptr, PLIX_METHOD(setbgcolor), 0,
                                          (long)offsetof(t_jbpatcher, b_bgcolor));
        a && class_addattr(c, a) == PLIX_ERR_NONE) {
        aa(c, "bgcolor", "paint", "long", "1");
        aa(c, "bgcolor", "default", "float64", "1. 1. 1. 1.");
        aa(c, "bgcolor", "save", "long", "1");
        aa(c, "bgcolor", "style", "symbol", "rgba");
        aa(c, "bgcolor", "label", "symbol", "\"Background Color\"");
        aa(c, "bgcolor", "category", "symbol", "Color");
    }
    aa(c, "patching_rect", "default", "float64", "0. 0. 128. 128.");
    if (object *a = attr_offset_new("patcherdictionary", csym_object, 0, PLIX_METHOD(getpatcherdictionary),
                                    PLIX_METHOD(setpatcherdictionary), 0);
        a && class_addattr(c, a) == PLIX_ERR_NONE)
        aa(c, "patcherdictionary", "invisible", "long", "1");
    if (object *a = attr_offset_new("extract", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jbpatcher, b_extract));
        a && class_addattr(c, a) == PLIX_ERR_NONE) {
        aa(c, "extract", "invisible", "long", "1");
        aa(c, "extract", "default", "long", "0");
        aa(c, "extract", "save", "long", "1");
    }
    class_addmethod(c, PLIX_METHOD(bp_stdargs), "stdargs", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_jsave), "jsave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_replace), "replace", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(bp_setpatcher), "setpatcher", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_pname), "pname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_getmenuclassname), "getmenuclassname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_one), "candisplayview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_one), "hideobjecttransforms", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_one), "defaultvisibility", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_hittest), "hittest", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_pupdate), "pupdate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_pop), "pop", A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(bp_contextmenu), "contextmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_acceptsdrag_unlocked), "acceptsdrag_unlocked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_drag_replace), "drag_replace", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_dragtarget), "dragtarget", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_updatepath), "updatepath", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_getfilesquery), "getfilesquery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_editobject), "editobject", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_getboxview), "getboxview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(bp_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
    class_addtransform(c, bp_transform_topatcher, "transform_topatcher", nullptr, "Bpatcher to Patcher", nullptr);
    class_register(csym_box, c);
    s_bpatcher_class = c;
}
