/*
** The box half of the accessor interface: rectangles, positions and sizes for a view or by name, the box
** flags and names through the box's attributes, and the calls that read the header itself (hint and
** annotation texts, the prototype name) or ask the box's class (understanding, auto-completion). Getters
** answer 0 or null for a null box or a missing attribute; setters answer the attribute setter's error code.
** Main thread, like every box call.
** Invariant: the two-step setters (presentation, then patching) stop at the first error, so a box without
** the presentation attribute keeps its patching geometry.
*/
#include "patcher/document/jpatcher_accessors.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>

namespace {

// The assert samples only two entries, and a build with NDEBUG tests nothing, so the symbol table
// must be filled before any accessor in this file runs.
const t_accessor_symbols &boxacc_syms()
{
    const t_accessor_symbols *t = jpatcher_accessor_syms();
    assert(t && t->presentation_rect && t->patching_rect);
    return *t;
}

/* The rectangle attribute a view shows the box by: presentation's when the view presents, else patching's. */
symbol *boxacc_rect_for_view(object *view)
{
    // The view is tested first, so a null view never reaches the attribute read and gets the
    // patching rectangle.
    return view && object_attr_getchar(view, boxacc_syms().presentation) ? boxacc_syms().presentation_rect
                                                                         : boxacc_syms().patching_rect;
}

char boxacc_get_char(t_jbox *b, symbol *name)
{
    return b ? object_attr_getchar(b, name) : 0;
}
t_plixerr boxacc_set_char(t_jbox *b, symbol *name, char v)
{
    // A null box is answered here with -1; otherwise the result is whatever object_attr_setchar
    // returns.
    return b ? object_attr_setchar(b, name, v) : -1;
}

/* The getters of two values answer 0 when two were read, else -1; outputs are written only then. */
t_plixerr boxacc_get_pair(t_jbox *b, symbol *name, double *out0, double *out1)
{
    // Sizes are read through here too, with the width travelling in pt.x and the height in pt.y: a
    // size of 120 by 22 arrives as {120, 22} and leaves through out0 and out1 in that order.
    t_pt pt;
    if (!b || object_attr_getpt(b, name, &pt) != PLIX_ERR_NONE)
        return -1;
    // Either output may be null, and the other one is still written.
    if (out0)
        *out0 = pt.x;
    if (out1)
        *out1 = pt.y;
    return PLIX_ERR_NONE;
}

t_plixerr boxacc_set_pair(t_jbox *b, symbol *name, double v0, double v1)
{
    const t_pt pt = {v0, v1};
    return b ? object_attr_setpt(b, name, &pt) : -1;
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ==== Geometry ============================================================================= */

t_plixerr jbox_set_rect_for_view(t_jbox *b, object *view, const t_rect *r)
{
    // The view only selects the attribute name. The box and the rectangle are passed on untested,
    // so what happens to a null one is decided by object_attr_set_rect.
    return object_attr_set_rect(b, boxacc_rect_for_view(view), r);
}

t_plixerr jbox_get_rect_for_sym(t_jbox *b, symbol *name, t_rect *out)
{
    return object_attr_get_rect(b, name, out);
}
t_plixerr jbox_set_rect_for_sym(t_jbox *b, symbol *name, const t_rect *r)
{
    return object_attr_set_rect(b, name, r);
}

t_plixerr jbox_set_rect(t_jbox *b, const t_rect *r)
{
    // Nothing is rolled back: if the patching write fails after the presentation write succeeded,
    // the new presentation rectangle stays and the error is returned.
    const t_plixerr err = object_attr_set_rect(b, boxacc_syms().presentation_rect, r);
    return err != PLIX_ERR_NONE ? err : object_attr_set_rect(b, boxacc_syms().patching_rect, r);
}

t_plixerr jbox_set_position(t_jbox *b, const t_pt *pt)
{
    const t_plixerr err = object_attr_setpt(b, boxacc_syms().presentation_position, pt);
    return err != PLIX_ERR_NONE ? err : object_attr_setpt(b, boxacc_syms().patching_position, pt);
}

t_plixerr jbox_get_patching_position(t_jbox *b, t_pt *out)
{
    // The test of out has to come before &out->x and &out->y are formed; the null box is left to
    // boxacc_get_pair.
    return out ? boxacc_get_pair(b, boxacc_syms().patching_position, &out->x, &out->y) : -1;
}
t_plixerr jbox_set_patching_position(t_jbox *b, const t_pt *pt)
{
    // The point is taken apart here, so it must be tested first; jbox_set_position instead hands
    // its pointer on whole.
    return pt ? boxacc_set_pair(b, boxacc_syms().patching_position, pt->x, pt->y) : -1;
}
t_plixerr jbox_get_presentation_position(t_jbox *b, t_pt *out)
{
    return out ? boxacc_get_pair(b, boxacc_syms().presentation_position, &out->x, &out->y) : -1;
}
t_plixerr jbox_set_presentation_position(t_jbox *b, const t_pt *pt)
{
    return pt ? boxacc_set_pair(b, boxacc_syms().presentation_position, pt->x, pt->y) : -1;
}

t_plixerr jbox_set_size(t_jbox *b, const t_size *size)
{
    // Same order and same stop at the first error as jbox_set_position, so the return value does
    // not say which of the two writes failed.
    const t_plixerr err = object_attr_setsize(b, boxacc_syms().presentation_size, size);
    return err != PLIX_ERR_NONE ? err : object_attr_setsize(b, boxacc_syms().patching_size, size);
}

t_plixerr jbox_get_patching_size(t_jbox *b, t_size *out)
{
    // Width must be passed first and height second, matching the x and y slots used by
    // boxacc_get_pair.
    return out ? boxacc_get_pair(b, boxacc_syms().patching_size, &out->width, &out->height) : -1;
}
t_plixerr jbox_set_patching_size(t_jbox *b, const t_size *size)
{
    return size ? boxacc_set_pair(b, boxacc_syms().patching_size, size->width, size->height) : -1;
}
t_plixerr jbox_get_presentation_size(t_jbox *b, t_size *out)
{
    return out ? boxacc_get_pair(b, boxacc_syms().presentation_size, &out->width, &out->height) : -1;
}
t_plixerr jbox_set_presentation_size(t_jbox *b, const t_size *size)
{
    return size ? boxacc_set_pair(b, boxacc_syms().presentation_size, size->width, size->height) : -1;
}

/* ==== Names, fonts and flags =============================================================== */

t_plixerr jbox_set_fontname(t_jbox *b, symbol *name)
{
    return b ? object_attr_setsym(b, boxacc_syms().fontname, name) : -1;
}
symbol *jbox_get_hint(t_jbox *b)
{
    return b ? object_attr_getsym(b, boxacc_syms().hint) : nullptr;
}
t_plixerr jbox_set_varname(t_jbox *b, symbol *name)
{
    return b ? object_attr_setsym(b, boxacc_syms().varname, name) : -1;
}

char jbox_get_canhilite(t_jbox *b)
{
    // Like the other flag getters below, this cannot tell a cleared flag from a null box or a
    // missing attribute, since each of these reads as 0.
    return boxacc_get_char(b, boxacc_syms().canhilite);
}
char jbox_get_drawfirstin(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().drawfirstin);
}
char jbox_get_growy(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().growy);
}
char jbox_get_growboth(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().growboth);
}
char jbox_get_nogrow(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().nogrow);
}
char jbox_get_drawinlast(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().drawinlast);
}
char jbox_get_background(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().background);
}
t_plixerr jbox_set_background(t_jbox *b, char v)
{
    return boxacc_set_char(b, boxacc_syms().background, v);
}
char jbox_get_ignoreclick(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().ignoreclick);
}
t_plixerr jbox_set_ignoreclick(t_jbox *b, char v)
{
    return boxacc_set_char(b, boxacc_syms().ignoreclick, v);
}
char jbox_get_outline(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().outline);
}
t_plixerr jbox_set_outline(t_jbox *b, char v)
{
    return boxacc_set_char(b, boxacc_syms().outline, v);
}
char jbox_get_mousedragdelta(t_jbox *b)
{
    return boxacc_get_char(b, boxacc_syms().mousedragdelta);
}
t_plixerr jbox_set_mousedragdelta(t_jbox *b, char v)
{
    return boxacc_set_char(b, boxacc_syms().mousedragdelta, v);
}

/* ==== What the header keeps beyond attributes ============================================== */

const char *jbox_get_hintstring(t_jbox *b)
{
    // The pointer is the box's own text, not a copy: the caller must not free it, and it goes
    // stale at the next jbox_set_hintstring, which frees the old text. With no hint the answer is
    // an empty literal, never null.
    return b && b->b_hint ? b->b_hint : "";
}
const char *jbox_get_annotation(t_jbox *b)
{
    // The same borrowing rule holds here, with jbox_set_annotation as the call that frees the
    // text.
    return b && b->b_annotation ? b->b_annotation : "";
}

long jbox_get_hinttrack(t_jbox *)
{
    post("jbox_get_hintrack: no longer supported");
    return 0;
}

t_plixerr jbox_set_hinttrack(t_jbox *, long flag)
{
    // Switching tracking off succeeds silently, since it asks for the state that already holds.
    // Any other flag posts a message and fails; the box is not looked at either way.
    if (!flag)
        return PLIX_ERR_NONE;
    post("jbox_set_hintrack: no longer supported");
    return -1;
}

long jbox_get_understanding(t_jbox *b, symbol *selector)
{
    if (!b || !selector)
        return 0;
    atom arg, rv;
    atom_setsym(&arg, selector);
    // The result is preset to 0, so a method that leaves rv alone counts as "not understood". The
    // return code of the typed call is not used.
    atom_setlong(&rv, 0);
    object_method_typed(b, boxacc_syms().understands, 1, &arg, &rv);
    // Any nonzero answer is folded to 1, so a method that replies 5 still gives 1.
    return atom_getlong(&rv) != 0 ? 1 : 0;
}

object *jbox_get_autocompletion(t_jbox *b)
{
    // A class without this method is an ordinary case and yields null.
    method m = b ? zgetfn((object *)b, boxacc_syms().autocompletion) : nullptr;
    if (!m)
        return nullptr;
    object *provider = nullptr;
    // The stored pointer is untyped, so the class's method must really take a box and an object **
    // for this call to be valid. Its return value is dropped; the answer comes back through
    // provider, which stays null if the method does not write it.
    reinterpret_cast<void *(*)(t_jbox *, object **)>(reinterpret_cast<void (*)(void)>(m))(b, &provider);
    return provider;
}

void jbox_set_prototypename(t_jbox *b, symbol *name)
{
    // A null name is stored as csym_emptyname, so after this call the field of a non-null box is
    // not null.
    if (b)
        b->b_prototypename = name ? name : csym_emptyname;
}

long jclipboard_datatypes(void)
{
    // A temporary clipboard object is made just for this question; if it cannot be made, the
    // answer is 0, the same as no types.
    object *clip = (object *)object_new_typed(boxacc_syms().nobox, boxacc_syms().clipboard, 0, nullptr);
    if (!clip)
        return 0;
    // The method's pointer-sized return value carries an integer, hence the cast through
    // t_ptr_int. It must be fetched before the object is freed.
    const long types = (long)(t_ptr_int)object_method(clip, boxacc_syms().datatypes);
    object_free(clip);
    return types;
}

PLIX_EXTERN_C_END
