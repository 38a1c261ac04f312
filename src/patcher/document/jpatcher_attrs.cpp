/*
** The patcher's attributes and messages: registration of the generated tables on the "jpatcher" class, the
** attribute getters and setters, and the messages that change who may edit a patcher. Main thread only.
** Invariants: `locked` never changes after the defaults set it; a global patcher name in the name table maps
** to the one patcher whose field holds it; a title is at most 511 bytes and never ends inside a character.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/seams.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cassert>
#include <cstring>
#include <string>
#include <utility>

namespace {

using patcher_private::MAX_DEPTH;
using patcher_private::named;
using patcher_private::top_of;
using patcher_private::tr;

// Counted in bytes without the ending null, so a title with multi-byte characters holds fewer than
// 511 characters.
const size_t TITLE_MAX = 511;

// One colour for the whole process, not a field of the patcher: setting it through one patcher
// changes what every patcher's getter answers.
t_jrgba s_boguscolor = {0.73, 0.62, 0.52, 0.35};

/* A flag of the atoms: 0 or 1; false without a value. */
bool flag_of(long ac, atom *av, char *out)
{
    if (ac < 1 || !av)
        return false;
    *out = atom_getlong(av) ? 1 : 0;
    return true;
}

// Red, green, blue and alpha, in that order. Fewer than four atoms are refused and out is left
// untouched, so a three-value colour without alpha fails instead of getting a default.
bool color_of(long ac, atom *av, t_jrgba *out)
{
    if (ac < 4 || !av)
        return false;
    *out = t_jrgba{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    return true;
}

object *first_of(t_linklist *l)
{
    return l && linklist_getsize(l) > 0 ? (object *)linklist_getindex(l, 0) : nullptr;
}

object *last_of(t_linklist *l)
{
    // The index of the last item is the size less one: three items give index 2. An empty or
    // missing list gives n = 0 and a null answer, never index -1.
    long n = l ? (long)linklist_getsize(l) : 0;
    return n > 0 ? (object *)linklist_getindex(l, n - 1) : nullptr;
}

/* The attribute record's name: one setter serves several colours. */
symbol *attr_field_name(void *attr)
{
    return attr ? ((t_attr *)attr)->name : nullptr;
}

/* The nearest patcher, going up through embedding boxes, with a file of its own; null when none. */
t_jpatcher *file_holder(t_jpatcher *x)
{
    // Starts at x itself, so a patcher with its own file is its own holder. The depth limit ends
    // the climb with null even if the embedding links were to form a loop.
    for (int depth = 0; x && depth < MAX_DEPTH; depth++) {
        if (x->p_path != 0)
            return x;
        // A patcher in no box ends the climb: x becomes null and the loop condition stops it.
        x = x->p_box ? x->p_box->b_patcher : nullptr;
    }
    return nullptr;
}

// Looked up afresh at each call instead of being cached, because the table can be gone at quit. A
// caller must check for null.
t_hashtab *global_names()
{
    return (t_hashtab *)object_findregistered(csym_nobox, psym___pattr_marker_tab);
}

// The step that jpatcher_noedit and jpatcher_allowedit hand to jpatcher_traverse. data points to
// one char, 1 to forbid editing or 0 to allow it, which lives on the caller's stack for the length
// of the traversal.
long set_noedit_fn(t_jpatcher *p, void *data)
{
    p->p_noedit = *(char *)data;
    return 0;
}

/* Cords without a colour of their own read the patcher's when they paint: each is told to update. */
void update_cords(t_jpatcher *x)
{
    // One snapshot of the list: reading it by index would walk it from the head for every cord.
    for (void *l : jpatcher_listitems(x->p_lines))
        if (l)
            jpatcher_updateline_func((t_jpatchline *)l, nullptr);
}

} // namespace

extern "C" {

void jpatcher_addattributes(plixclass *c)
{
    classtable_addattrs(c, g_jpatcher_attrs, g_jpatcher_attrs_count, 0, tr);
}

void jpatcher_addmessages(plixclass *c)
{
    classtable_addmessages(c, g_jpatcher_messages, g_jpatcher_messages_count, 0);
}

/* ---------------------------------------------------------------- setters and getters */

t_plixerr jpatcher_attrset_readonly(t_jpatcher *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

// A missing value counts as success here, while most setters below answer an error for it.
t_plixerr jpatcher_attrset_openinpresentation(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return PLIX_ERR_NONE;   // ignored without a value
    x->p_openinpresentation = atom_getlong(argv) ? 1 : 0;
    jpatcher_redraw(x);
    return PLIX_ERR_NONE;
}

// All the atoms become one text, so a title of several words needs no quotes. No atoms, or a
// conversion that fails, gives the empty title; the getters of the full title then fall back to
// the patcher's name.
t_plixerr jpatcher_attrsettitle(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    std::string text;
    if (argc > 0 && argv) {
        long size = 0;
        char *buf = nullptr;
        if (atom_gettext(argc, argv, &size, &buf, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && buf)
            text = buf;
        // The buffer was allocated by atom_gettext and belongs to this function; text holds its
        // own copy by now.
        sysmem_freeptr(buf);
    }
    if (text.size() > TITLE_MAX) {
        size_t n = TITLE_MAX;
        // text[n] is the first byte to be dropped. In UTF-8 a byte of the form 10xxxxxx continues
        // a character, so n moves back to that character's first byte. With a two-byte character
        // at 510 and 511, text[511] is a continuation, n becomes 510 and the whole character goes;
        // if text[511] starts a character, the cut stays at 511.
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;   // never cut a character in two
        text.resize(n);
    }
    x->p_title = gensym(text.c_str());
    assert(std::strlen(x->p_title->s_name) <= TITLE_MAX);
    jpatcher_patchernotify(x, csym_title);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_filepath(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_sym(argc, argv, x ? jpatcher_getfilepath(x) : nullptr);
}

// Needs all four of left, top, width and height; with fewer the old rectangle stays whole.
t_plixerr jpatcher_attrset_openrect(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 4 || !argv)
        return PLIX_ERR_GENERIC;
    jpatcher_setopenrect(x, atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
                         atom_getfloat(argv + 3));
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_devicewidth(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // Stored without a condition, unlike in jpatcher_setopenrect: a width other than 0 set here
    // makes later opening rectangles update the device width too.
    x->p_devicewidth = atom_getfloat(argv);
    jpatcher_redraw(x);
    return PLIX_ERR_NONE;
}

// One setter for the four default cord colours. The name in the attribute record picks the field,
// so a new colour attribute that uses this setter needs a branch here or it is refused.
t_plixerr jpatcher_attrset_plcolor(t_jpatcher *x, void *attr, long argc, atom *argv)
{
    t_jrgba c;
    symbol *name = attr_field_name(attr);
    if (!x || !color_of(argc, argv, &c))
        return PLIX_ERR_GENERIC;
    if (name == csym_default_plcolor)
        x->p_default_plcolor = c;
    else if (name == csym_default_sigplcolor)
        x->p_default_sigplcolor = c;
    else if (name == csym_default_matrixplcolor)
        x->p_default_matrixplcolor = c;
    else if (name == psym_default_multichannelplcolor)
        x->p_default_multichannelplcolor = c;
    else
        return PLIX_ERR_GENERIC;
    // Reached after a field was really changed; the unknown name has returned above, so no cord is
    // updated for nothing.
    update_cords(x);
    return PLIX_ERR_NONE;
}

// Works like jpatcher_attrset_plcolor for the two inlet and outlet colours, but redraws the
// patcher instead of updating each cord.
t_plixerr jpatcher_attrset_iocolor(t_jpatcher *x, void *attr, long argc, atom *argv)
{
    t_jrgba c;
    symbol *name = attr_field_name(attr);
    if (!x || !color_of(argc, argv, &c))
        return PLIX_ERR_GENERIC;
    if (name == csym_locked_iocolor)
        x->p_locked_iocolor = c;
    else if (name == csym_unlocked_iocolor)
        x->p_unlocked_iocolor = c;
    else
        return PLIX_ERR_GENERIC;
    jpatcher_redraw(x);
    return PLIX_ERR_NONE;
}

void jpatcher_getboguscolor(t_jrgba *out)
{
    if (out)
        *out = s_boguscolor;
}

t_plixerr jpatcher_attrget_boguscolor(t_jpatcher *, void *, long *argc, atom **argv)
{
    // Copied into an array in the order color_of reads, so what the getter answers can be given
    // back to the setter unchanged.
    const double v[4] = {s_boguscolor.red, s_boguscolor.green, s_boguscolor.blue, s_boguscolor.alpha};
    return atom_answer_floats(argc, argv, 4, v);
}

t_plixerr jpatcher_attrset_boguscolor(t_jpatcher *x, void *, long argc, atom *argv)
{
    t_jrgba c;
    if (!color_of(argc, argv, &c))
        return PLIX_ERR_GENERIC;
    s_boguscolor = c;
    // The colour belongs to no patcher, so a null x is no error: the colour changes and there is
    // just nothing to redraw.
    if (x)
        jpatcher_redraw(x);
    return PLIX_ERR_NONE;
}

// One value serves both axes: "20" gives 20 by 20. Each axis is judged alone: "15 0.5" sets x to
// 15, keeps the old y, posts an error for y and answers an error although x did change.
t_plixerr jpatcher_attrset_gridsize(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    double gx = atom_getfloat(argv);
    double gy = argc > 1 ? atom_getfloat(argv + 1) : gx;
    jpatcher_setgridsize(x, gx, gy);
    // jpatcher_setgridsize keeps the old spacing for a value of 1 or less (NaN too): say which was refused.
    t_plixerr r = PLIX_ERR_NONE;
    // Written as !(g > 1) and not g <= 1 because every comparison with NaN is false: this form
    // catches NaN, the other would let it pass without a word.
    for (const auto &[axis, g] : {std::pair<const char *, double>{"x", gx}, {"y", gy}}) {
        if (!(g > 1)) {
            object_error(&x->p_ob, "gridsize: %s spacing %g refused: a grid spacing must be more than 1", axis, g);
            r = PLIX_ERR_GENERIC;
        }
    }
    return r;
}

// Shared by the two scroll flags. The callers pass a null field together with a null x, so x must
// be checked before field is written. The notice carries the attribute's name, so a listener can
// tell which flag was set.
static t_plixerr set_scroll(t_jpatcher *x, char *field, const char *notice, long argc, atom *argv)
{
    char v = 0;
    if (!x || !flag_of(argc, argv, &v))
        return PLIX_ERR_GENERIC;
    *field = v;
    jpatcher_patchernotify(x, gensym(notice));
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_enablehscroll(t_jpatcher *x, void *, long argc, atom *argv)
{
    return set_scroll(x, x ? &x->p_enablehscroll : nullptr, "enablehscroll", argc, argv);
}

t_plixerr jpatcher_attrset_enablevscroll(t_jpatcher *x, void *, long argc, atom *argv)
{
    return set_scroll(x, x ? &x->p_enablevscroll : nullptr, "enablevscroll", argc, argv);
}

t_plixerr jpatcher_attrset_toolbarvisible(t_jpatcher *x, void *, long argc, atom *argv)
{
    char v = 0;
    if (!x || !flag_of(argc, argv, &v))
        return PLIX_ERR_GENERIC;
    x->p_toolbarvisible = v;
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_tallnewobj(t_jpatcher *x, void *, long argc, atom *argv)
{
    char v = 0;
    if (!x || !flag_of(argc, argv, &v))
        return PLIX_ERR_GENERIC;
    // Stored before the boxes are told, so that a box which looks at the patcher during its update
    // finds the new value.
    x->p_tallnewobj = v;
    for (void *b : jpatcher_listitems(x->p_boxes))
        if (b)
            jpatcher_updatetallnewobj((t_jbox *)b, x);
    return PLIX_ERR_NONE;
}

// Anything but a symbol, or no value at all, means no toolbar.
t_plixerr jpatcher_attrset_toolbarid(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    symbol *id = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
    // Null and the empty symbol both mean no toolbar, so going from one to the other is no change
    // and sends no notice.
    if (id == x->p_toolbarid || (!named(id) && !named(x->p_toolbarid)))
        return PLIX_ERR_NONE;
    x->p_toolbarid = id ? id : csym_emptyname;
    // A status bar shown "as the toolbar says" goes when the new toolbar does not ask for one.
    long flags = 0;
    // Bit 0 of the flags is the toolbar's wish for a status bar. When toolbar_getflags answers
    // other than 0, the flags are not known and the bar is left as it is. For example, flags 2
    // lacks the bit and hides the bar, flags 3 has it and keeps the bar.
    bool lacksbar = !named(id) || (g_jpatcher_seams.toolbar_getflags(id, &flags) == 0 && !(flags & 1));
    // The value 2 means the bar follows the toolbar. Any other value was not the toolbar's choice
    // and survives the change.
    if (lacksbar && x->p_statusbarvisible == 2)
        x->p_statusbarvisible = 0;
    jpatcher_patchernotify(x, csym_toolbarid);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_showontab(t_jpatcher *x, void *, long *argc, atom **argv)
{
    long v = 0;
    // A patcher that never got a tab object answers 0 instead of making one for the question.
    if (x && x->p_tabobject)
        v = patchertabimpl_getshowontab(x->p_tabobject) ? 1 : 0;
    return atom_answer_long(argc, argv, v);
}

t_plixerr jpatcher_attrset_showontab(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    // No value counts as 0, not as an error.
    long v = argc > 0 && argv && atom_getlong(argv) ? 1 : 0;
    // The tab object is made once and then kept: hiding the tab later just changes its flag.
    if (x->p_tabobject) {
        patchertabimpl_setshowontab(x->p_tabobject, v);
        return PLIX_ERR_NONE;
    }
    x->p_tabobject = patchertabimpl_new(x, v);
    if (!x->p_tabobject) {
        // Without patcher tabs a patcher is shown on none, which is all that 0 asks.
        if (!v)
            return PLIX_ERR_NONE;
        object_notavailable(x, "showontab");
        return PLIX_ERR_GENERIC;
    }
    // A patcher already in a box joins its parent's tabs now. One that is not yet embedded is
    // added by jpatcher_imbed, which looks for p_tabobject once the box is known.
    if (x->p_box && x->p_box->b_patcher)
        jpatcher_addtab(x->p_box->b_patcher, x->p_tabobject);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_showrootpatcherontab(t_jpatcher *x, void *, long argc, atom *argv)
{
    char v = 0;
    if (!x || !flag_of(argc, argv, &v))
        return PLIX_ERR_GENERIC;
    x->p_showrootpatcherontab = v;
    jpatcher_set_showrootpatcherontab(x, v);
    return PLIX_ERR_NONE;
}

// Shared by description and tags. No value clears the field to the empty symbol, so after a call
// the field is never null.
static t_plixerr set_described(t_jpatcher *x, symbol **field, const char *key, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    symbol *s = argc > 0 && argv ? atom_getsym(argv) : nullptr;
    *field = s ? s : csym_emptyname;
    // The file information keeps its own copy of the text, so it must be updated with the field or
    // the two would disagree.
    if (x->p_fileinfo)
        dictionary_appendstring(x->p_fileinfo, gensym(key), (*field)->s_name);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_description(t_jpatcher *x, void *, long argc, atom *argv)
{
    return set_described(x, x ? &x->p_description : nullptr, "description", argc, argv);
}

t_plixerr jpatcher_attrset_tags(t_jpatcher *x, void *, long argc, atom *argv)
{
    return set_described(x, x ? &x->p_tags : nullptr, "tags", argc, argv);
}

// The sense is reversed: 0, or no value, puts the patcher into the workspace, and any other number
// takes it out.
t_plixerr jpatcher_attrset_workspacedisabled(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    if (argc < 1 || !argv || !atom_getlong(argv)) {
        g_jpatcher_seams.workspace_add(x);
        x->p_workspacedisabled = 0;
    } else {
        g_jpatcher_seams.workspace_remove(x);
        x->p_workspacedisabled = 1;
    }
    return PLIX_ERR_NONE;
}

// Gives up the old name, then claims the new one. The name kept may differ from the one asked for,
// because jpatcher_uniqueglobalpatchername has the last word; read the field back instead of
// assuming the argument was used.
t_plixerr jpatcher_attrset_globalpatchername(t_jpatcher *x, void *, long argc, atom *argv)
{
    t_hashtab *names = global_names();
    if (!x || !names)
        return PLIX_ERR_GENERIC;   // the table goes at quit
    object *holder = nullptr;
    // The entry goes only if it points to this patcher; otherwise another patcher's name would be
    // removed. Doing this first also means the patcher's own old entry does not count as a clash
    // when it is given the same name again.
    if (named(x->p_globalpatchername) && hashtab_lookup(names, x->p_globalpatchername, &holder) == 0 &&
        holder == (object *)x)
        hashtab_chuckkey(names, x->p_globalpatchername);
    symbol *name = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
    // An empty name, a number or no value leaves the patcher without a global name; its old entry
    // is already gone.
    if (!named(name)) {
        x->p_globalpatchername = csym_emptyname;
        return PLIX_ERR_NONE;
    }
    symbol *unique = jpatcher_uniqueglobalpatchername(x, name);
    if (!named(unique))
        unique = name;
    // Stored as a reference: the table finds the patcher by name but does not own it.
    hashtab_storeflags(names, unique, (object *)x, OBJ_FLAG_REF);
    x->p_globalpatchername = unique;
#ifndef NDEBUG
    assert(hashtab_lookup(names, unique, &holder) == 0 && holder == (object *)x);
#endif
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_locked(t_jpatcher *x, void *, long, atom *)
{
    // The lock that editing follows is each view's own; the patcher's flag stays as made.
    return x ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr jpatcher_attrget_presentation(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_long(argc, argv, x ? jpatcher_getpresentation(x) : 0);
}

t_plixerr jpatcher_attrset_presentation(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    jpatcher_setpresentation(x, atom_getlong(argv) ? 1 : 0);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_count(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_long(argc, argv, x && x->p_boxes ? (t_atom_long)linklist_getsize(x->p_boxes) : 0);
}

// The step functions answer 0 and count through the pointer, so the total is read from count and
// not from their results. A null x gives an empty list and so 0.
static t_atom_long count_boxes(t_jpatcher *x, long (*step)(t_jbox *, long *))
{
    long count = 0;
    for (void *b : jpatcher_listitems(x ? x->p_boxes : nullptr))
        if (b)
            step((t_jbox *)b, &count);
    return count;
}

t_plixerr jpatcher_attrget_fgcount(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_long(argc, argv, count_boxes(x, jpatcher_countfgboxes));
}

t_plixerr jpatcher_attrget_bgcount(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_long(argc, argv, count_boxes(x, jpatcher_countbgboxes));
}

t_plixerr jpatcher_attrget_numviews(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_long(argc, argv, x && x->p_views ? (t_atom_long)linklist_getsize(x->p_views) : 0);
}

t_plixerr jpatcher_attrget_numwindowviews(t_jpatcher *x, void *, long *argc, atom **argv)
{
    t_atom_long count = 0;
    long n = x && x->p_views ? (long)linklist_getsize(x->p_views) : 0;
    for (long i = 0; i < n; i++) {
        object *v = (object *)linklist_getindex(x->p_views, i);
        // A view may lack the attribute, so it is looked up before its value is read. Views that
        // do not own their window are left out, which makes this count at most that of numviews.
        if (v && object_attr_get(v, psym_viewownswindow) && object_attr_getlong(v, psym_viewownswindow))
            count++;
    }
    return atom_answer_long(argc, argv, count);
}

t_plixerr jpatcher_attrget_firstobject(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? first_of(x->p_boxes) : nullptr);
}

t_plixerr jpatcher_attrget_lastobject(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? last_of(x->p_boxes) : nullptr);
}

t_plixerr jpatcher_attrget_firstline(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? first_of(x->p_lines) : nullptr);
}

t_plixerr jpatcher_attrget_firstview(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? first_of(x->p_views) : nullptr);
}

// Tries three sources in turn: the associated object's own title, the patcher's title, then its
// name. With no title set and the name "synth" the answer is "synth".
t_plixerr jpatcher_attr_getfulltitle(t_jpatcher *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    symbol *t = nullptr;
    // An association need not know the message, so it is asked for its method first; one without
    // it leaves t null and the patcher's own title is used.
    if (x->p_association && zgetfn(x->p_association, csym_titleassoc))
        t = (symbol *)object_method(x->p_association, csym_titleassoc, x);
    if (!named(t))
        t = named(x->p_title) ? x->p_title : x->p_name;
    return atom_answer_sym(argc, argv, t);
}

t_plixerr jpatcher_attrget_filename(t_jpatcher *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    // A patcher without a file name of its own answers its title, so a result here does not prove
    // that a file exists.
    return atom_answer_sym(argc, argv, named(x->p_filename) ? x->p_filename : x->p_title);
}

// Unlike filepath, this climbs to the file that would hold the patcher: a subpatcher two levels
// inside a saved patcher answers that patcher's path. With no file on the way up the symbol is
// null.
t_plixerr jpatcher_attrget_savefilepath(t_jpatcher *x, void *, long *argc, atom **argv)
{
    t_jpatcher *holder = file_holder(x);
    return atom_answer_sym(argc, argv, holder ? jpatcher_getfilepath(holder) : nullptr);
}

t_plixerr jpatcher_attrget_pathname(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_sym(argc, argv, x ? jpatcher_getpathname(x) : nullptr);
}

// Answers more than the flag: an abstraction is also closed to editing until p_editedabstraction
// is set, which jpatcher_allowmod does. With noedit 0, abstraction 1 and edited 0 the answer is 1;
// once edited is 1 it is 0.
t_plixerr jpatcher_attrgetnoedit(t_jpatcher *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    return atom_answer_long(argc, argv, x->p_noedit || (x->p_abstraction && !x->p_editedabstraction) ? 1 : 0);
}

// A one-way switch: 1 forbids editing, while 0 is answered with an error and changes nothing.
t_plixerr jpatcher_attrset_noedit(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || !atom_getlong(argv))
        return PLIX_ERR_GENERIC;   // only "allowedit" lifts the flag
    jpatcher_noedit(x);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrset_collective(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || atom_gettype(argv) != A_OBJ)
        return PLIX_ERR_GENERIC;
    jpatcher_setcoll(x, (object *)atom_getobj(argv));
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_dirty(t_jpatcher *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    return atom_answer_long(argc, argv, jpatcher_getdirty(x) ? 1 : 0);
}

t_plixerr jpatcher_attrset_dirty(t_jpatcher *x, void *, long, atom *)
{
    // Saving and "clean" decide the dirty state; setting it by name changes nothing.
    return x ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

t_plixerr jpatcher_attrset_bglocked(t_jpatcher *x, void *, long argc, atom *argv)
{
    char v = 0;
    if (!x || !flag_of(argc, argv, &v))
        return PLIX_ERR_GENERIC;
    x->p_bglocked = v;
    jpatcher_patchernotify(x, csym_bglocked);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_rect(t_jpatcher *x, void *, long *argc, atom **argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    t_rect r;
    // When no rectangle can be had from jpatcher_getrect_imp, the default rectangle kept in the
    // record is answered, so r is set on both paths.
    if (jpatcher_getrect_imp(x, &r, 0) != PLIX_ERR_NONE)
        r = x->p_defrect;
    const double v[4] = {r.x, r.y, r.width, r.height};
    return atom_answer_floats(argc, argv, 4, v);
}

t_plixerr jpatcher_attrset_rect(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 4 || !argv)
        return PLIX_ERR_GENERIC;
    jpatcher_setrect(x, atom_getfloat(argv), atom_getfloat(argv + 1), atom_getfloat(argv + 2),
                     atom_getfloat(argv + 3));
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_parentpatcher(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? jpatcher_getparentpatcher(x) : nullptr);
}

t_plixerr jpatcher_attrget_toppatcher(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_obj(argc, argv, x ? top_of(x) : nullptr);
}

t_plixerr jpatcher_attrget_plixclass(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_sym(argc, argv, x ? object_classname(x) : nullptr);
}

t_plixerr jpatcher_attrget_parentclass(t_jpatcher *x, void *, long *argc, atom **argv)
{
    t_jpatcher *parent = x ? jpatcher_getparentpatcher(x) : nullptr;
    return atom_answer_sym(argc, argv, parent ? object_classname(parent) : nullptr);
}

t_plixerr jpatcher_attrget_filetype(t_jpatcher *x, void *, long *argc, atom **argv)
{
    return atom_answer_sym(argc, argv, x ? jpatcher_getfiletype(x) : nullptr);
}

// Anything but an object, or no value, passes null on, which is how a patcher is taken out of its
// project.
t_plixerr jpatcher_attrset_project(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    object *project = argc > 0 && argv && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    jpatcher_setproject(x, project);
    return PLIX_ERR_NONE;
}

t_plixerr jpatcher_attrget_zoomfactor(t_jpatcher *x, void *, long *argc, atom **argv)
{
    const double z = x ? jpatcher_getzoomfactor(x) : 0.;
    return atom_answer_float(argc, argv, z);
}

t_plixerr jpatcher_attrset_zoomfactor(t_jpatcher *x, void *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    jpatcher_setzoomfactor(x, atom_getfloat(argv));
    return PLIX_ERR_NONE;
}

/* ---------------------------------------------------------------- geometry kept in the record */

void jpatcher_setopenrect(t_jpatcher *x, double left, double top, double width, double height)
{
    if (!x)
        return;
    x->p_openrect = t_rect{left, top, width, height};
    // A device keeps its size in step with the rectangle it opens with; a patcher that is no device (size 0)
    // does not become one.
    if (x->p_devicewidth != 0)
        x->p_devicewidth = width;
    if (x->p_deviceheight != 0)
        x->p_deviceheight = height;
    jpatcher_redraw(x);
}

// Each axis is set by itself, and a value of 1 or less, or NaN, leaves that axis as it was.
// Nothing is reported here; jpatcher_attrset_gridsize does that for the user.
void jpatcher_setgridsize(t_jpatcher *x, double gx, double gy)
{
    // Both spacings equal to the present ones means no change and no notice.
    if (!x || (gx == x->p_gridsize.width && gy == x->p_gridsize.height))
        return;
    if (gx > 1)
        x->p_gridsize.width = gx;
    if (gy > 1)
        x->p_gridsize.height = gy;
    jpatcher_patchernotify(x, csym_snaptogrid);
}

// Has the form of a step over the boxes: it adds to *count, which the caller must set to 0 first.
// With jpatcher_countbgboxes it splits the boxes in two, each box counted by one of them.
long jpatcher_countfgboxes(t_jbox *b, long *count)
{
    if (b && count && !b->b_background)
        (*count)++;
    return 0;
}

long jpatcher_countbgboxes(t_jbox *b, long *count)
{
    if (b && count && b->b_background)
        (*count)++;
    return 0;
}

t_jpatcher *jpatcher_get_toppatcher(t_jpatcher *x)
{
    return x ? top_of(x) : nullptr;
}

// Goes through the attribute by name instead of the field, so the attribute's getter, if it has
// one, decides the answer. jpatcher_getlocked below is a different function that answers 0.
char jpatcher_get_locked(t_jpatcher *x)
{
    return x ? (char)object_attr_getlong(x, csym_locked) : 0;
}

t_plixerr jpatcher_set_locked(t_jpatcher *x, char locked)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    return object_attr_setlong(x, csym_locked, locked);
}

/* ---------------------------------------------------------------- edit permissions */

void jpatcher_noedit(t_jpatcher *x)
{
    if (!x)
        return;
    char v = 1;
    long result = 0;
    // The flag is set through a traversal and not just on x, so the patchers it visits are closed
    // together.
    jpatcher_traverse(x, set_noedit_fn, &v, &result);
}

void *jpatcher_allowedit(t_jpatcher *x, symbol *please)
{
    if (!x)
        return nullptr;
    // Symbols are unique, so comparing pointers compares the words. Without the right word nothing
    // changes and the expected word itself is answered; null means that editing was allowed.
    if (please != psym_please)
        return psym_please;
    char v = 0;
    long result = 0;
    jpatcher_traverse(x, set_noedit_fn, &v, &result);
    return nullptr;
}

// Climbs from x to the nearest patcher with a file, because changes inside a subpatcher are saved
// in that file. That owner is marked as edited, not just x, and the traversal then starts from it.
void jpatcher_allowmod(t_jpatcher *x)
{
    t_jpatcher *owner = x;
    int depth = 0;
    while (owner && owner->p_path == 0 && depth++ < MAX_DEPTH)
        owner = jpatcher_getparentpatcher(owner);
    if (!owner)
        return;   // nothing here has a file to edit in place
    owner->p_editedabstraction = 1;
    long result = 0;
    jpatcher_traverse_flags(owner, jpatcher_allowmod_fun, nullptr, &result, 1);
    // The warning is shown on the owner, and skipped when there is no text for it.
    if (owner->p_legacycreation) {
        const char *text = g_jpatcher_seams.clue_text("jpatcher", "allowmodwarning");
        if (text && *text)
            jpatcher_error_obtrusive(owner, (object *)owner, text, nullptr, nullptr, nullptr);
    }
}

// Ties a patcher to the box that shows it, tells the boxes inside, then takes over the parent's
// edit state. p_box is set first, since the boxes and listeners told below may ask the patcher
// where it sits.
void jpatcher_imbed(t_jpatcher *x, t_jbox *box)
{
    if (!x || !box)
        return;
    // A second box is refused with an error on that box, and the first link stays. An edited
    // abstraction may be moved to a new box.
    if (x->p_box && !x->p_editedabstraction) {
        object_error((object *)box, "patcher: already in a box");
        return;
    }
    x->p_box = box;
    // The box asked us instead of setting up its inlets and outlets: they are the patcher's, those its inlet
    // and outlet boxes made, and nothing of the patcher itself is drawn as a first inlet.
    if (box->b_firstin == (object *)x) {
        box->b_drawfirstin = 0;
        jbox_io(box);
    }
    // A snapshot, read once: by index every box would walk the list from its head. A box that an earlier
    // box's answer took away is not asked.
    for (void *b : jpatcher_listitems(x->p_boxes))
        if (b && jpatcher_hasbox(x, b) && zgetfn((object *)b, csym_imbed))
            object_method((object *)b, csym_imbed, box);
    jpatcher_patchernotify(x, csym_imbed);
    object_notify(x, csym_imbed, box);
    t_jpatcher *parent = box->b_patcher;
    if (!parent)
        return;
    // The three flags are inherited one way: a parent can set them, but its 0 never clears what
    // the patcher already has. A closed patcher put into an open one stays closed.
    if (!x->p_noedit)
        x->p_noedit = parent->p_noedit;
    if (!x->p_abstraction)
        x->p_abstraction = parent->p_abstraction;
    if (!x->p_editedabstraction)
        x->p_editedabstraction = parent->p_editedabstraction;
    // Completes jpatcher_attrset_showontab for a patcher whose tab was made before it had a box.
    if (x->p_tabobject)
        jpatcher_addtab(parent, x->p_tabobject);
}

/* ---------------------------------------------------------------- record accessors of the old interface */

long jpatcher_getlinecount(t_jpatcher *x)
{
    return x ? (long)x->p_linecount : 0;
}

void *jpatcher_getparent(t_jpatcher *)
{
    return nullptr;
}

t_jbox *jpatcher_getvnewobj(t_jpatcher *x)
{
    return x ? x->p_box : nullptr;
}

// Null for a patcher in no box, and also for one whose box is in no patcher yet.
t_jpatcher *jpatcher_getvnewobjparent(t_jpatcher *x)
{
    return x && x->p_box ? x->p_box->b_patcher : nullptr;
}

symbol *jpatcher_getname(t_jpatcher *x)
{
    return x ? x->p_name : nullptr;
}

void jpatcher_setname(t_jpatcher *x, symbol *name)
{
    if (!x)
        return;
    // Listeners get the title notice because the name is what jpatcher_attr_getfulltitle shows
    // when there is no title.
    x->p_name = name ? name : csym_emptyname;
    jpatcher_patchernotify(x, csym_title);
}

void jpatcher_settitle(t_jpatcher *x, symbol *title)
{
    if (!x)
        return;
    x->p_title = title ? title : csym_emptyname;
    jpatcher_patchernotify(x, csym_title);
}

long jpatcher_getcompiledflag(t_jpatcher *x)
{
    return x ? x->p_compiled : 0;
}

void jpatcher_setcompiledflag(t_jpatcher *x, long flag)
{
    if (x)
        x->p_compiled = flag ? 1 : 0;
}

long jpatcher_getfreed(t_jpatcher *x)
{
    return x ? x->p_freed : 0;
}

long jpatcher_getlocked(t_jpatcher *)
{
    return 0;
}

object *jpatcher_getassoc(t_jpatcher *x)
{
    return x ? x->p_association : nullptr;
}

void jpatcher_setassoc(t_jpatcher *x, object *association)
{
    if (x)
        x->p_association = association;
}

// Copies the extension and answers 0, or answers the length needed, without the ending null. The
// text has 8 bytes, so a buffer of 9 is filled and gives 0, while one of 8 gets an empty string
// and gives 8. A null buffer or a size of 0 or less just asks for the length.
long jpatcher_extension(t_jpatcher *, char *buffer, long size)
{
    static const char ext[] = ".plixpat";
    const long need = (long)sizeof ext - 1;
    if (!buffer || size <= 0)
        return need;
    if (need < size) {
        // sizeof ext counts the ending null, so 9 bytes are copied and the buffer ends properly;
        // the test need < size has made room for it.
        std::memcpy(buffer, ext, sizeof ext);
        return 0;
    }
    buffer[0] = 0;
    return need;
}

void jpatcher_addpvar(t_jpatcher *x, object *pvar)
{
    // Looked up before it is appended, so adding the same object twice leaves one entry and one
    // jpatcher_deletepvar takes it out fully.
    if (x && pvar && x->p_pvars && linklist_objptr2index(x->p_pvars, pvar) < 0)
        linklist_append(x->p_pvars, pvar);
}

void jpatcher_deletepvar(t_jpatcher *x, object *pvar)
{
    if (x && pvar && x->p_pvars)
        linklist_chuckobject(x->p_pvars, pvar);
}

// The patcher is its own one subpatcher: index 0 answers x, any other index null, which ends a
// caller's loop over the indexes.
void *jpatcher_subpatcher(t_jpatcher *x, long index, void *)
{
    return index == 0 ? x : nullptr;
}

void jpatcher_snaptogrid_notify(t_jpatcher *x)
{
    if (x)
        jpatcher_patchernotify(x, csym_snaptogrid);
}

void *jpatcher_msg_getdontshowsubpatcher(t_jpatcher *)
{
    // The message returns a pointer, so the number travels inside it: a caller must cast it back
    // to an integer and never follow it.
    return (void *)(t_ptr_int)jpatcher_get_dontshowsubpatcher();
}

void jpatcher_msg_setdontshowsubpatcher(t_jpatcher *, long flag)
{
    // The setting is not kept in the patcher, so the patcher that receives the message plays no
    // part. Any number but 0 becomes 1.
    jpatcher_set_dontshowsubpatcher(flag ? 1 : 0);
}

} // extern "C"
