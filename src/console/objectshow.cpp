/*
** Showing, revealing, selecting and inspecting objects (objectshow.h). A view is found among the patcher's
** own views; one embedded in a "bpatcher" box is the last resort, after a window of the same patcher, a view
** the patcher's associated object opens, and a new window.
*/
#include "console/objectshow.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <vector>

namespace {

object *patcher_entry(object *x)
{
    object *p = nullptr;
    if (object_obex_lookup(x, csym_pound_P, &p) == PLIX_ERR_NONE && p)
        return p;
    return nullptr;
}

// The patcher of x without testing x (the first step of reveal), else as object_patcher.
object *patcher_of(object *x)
{
    if (!x)
        return nullptr;
    if (object *p = patcher_entry(x))
        return p;
    plixclass *c = object_class(x);
    // Only a box is asked for the object it holds: one of the newobj class or of a class flagged
    // as a user interface object. An object that is its own box is not looked up a second time.
    if (object_classname(x) == csym_newobj || (c && (c->c_flags & CLASS_FLAG_UIOBJECT))) {
        object *held = jbox_get_object(x);
        if (held && held != x && postrow_validobject(held))
            return patcher_entry(held);
    }
    return nullptr;
}

object *box_of(object *x)
{
    object *b = nullptr;
    if (postrow_validobject(x) && object_obex_lookup(x, csym_pound_B, &b) == PLIX_ERR_NONE && b)
        return b;
    return nullptr;
}

// The view the patcher's associated object opens ("openassoc"), or null.
object *assoc_view(object *p)
{
    // Null comes back at the first step that fails: no valid associated object, no openassoc
    // method, or an answer that is not a valid object. Callers can therefore use the result
    // without testing it again.
    auto *assoc = static_cast<object *>(object_method(p, csym_getassoc));
    if (!postrow_validobject(assoc) || !zgetfn(assoc, csym_openassoc))
        return nullptr;
    auto *v = static_cast<object *>(object_method(assoc, csym_openassoc, p));
    return postrow_validobject(v) ? v : nullptr;
}

bool is_embedded(object *view)
{
    if (!zgetfn(view, csym_getholder))
        return false;
    auto *holder = static_cast<object *>(object_method(view, csym_getholder));
    return postrow_validobject(holder) && object_classname(holder) == csym_bpatcher_holder;
}

} // namespace

extern "C" {

object *object_patcher(object *x)
{
    return postrow_validobject(x) ? patcher_of(x) : nullptr;
}

// The view is chosen first and made visible afterwards. Without open the function stops before
// both steps, so nothing is created, shown or sent to an associated object.
object *object_reveal(object *x, long open)
{
    object *p = patcher_of(x);
    if (!postrow_validobject(p))
        return nullptr;
    auto *jp = reinterpret_cast<t_jpatcher *>(p);
    if (!open)
        return jpatcher_get_firstview(jp);
    object *view = nullptr;
    if (jpatcher_containedwithin(jp, csym_bpatcher, 0)) {
        object *embedded = nullptr;
        const long n = object_attr_getlong(p, csym_numviews);
        // The search ends at the first view that is not embedded; the first embedded one is only
        // remembered. With views embedded, embedded, window, the third is taken and the first is
        // left as the fallback.
        for (long i = 0; i < n && !view; i++) {
            auto *v = static_cast<object *>(object_method(p, csym_getnthview, (void *)(t_ptr_int)i));
            if (!postrow_validobject(v))
                continue;
            if (is_embedded(v)) {
                if (!embedded)
                    embedded = v;
            } else {
                view = v;
            }
        }
        if (!view)
            view = assoc_view(p);
        if (!view) {
            atom av[1];
            atom_setobj(av, p);
            view = static_cast<object *>(object_new_typed(csym_nobox, csym_patcherview, 1, av));
        }
        if (!view)
            view = embedded;
    } else {
        view = jpatcher_get_firstview(jp);
    }
    // The associated object has the last word for every patcher: its view replaces the one found
    // above and is returned without the showtab and vis steps.
    if (object *v = assoc_view(p))
        return v;
    if (view) {
        // A view without tabs has nothing to show: it is made visible all the same.
        long shown = 1;
        // A showtab answer of 0 leaves out the vis message; the view is returned either way.
        if (zgetfn(view, psym_showtab))
            shown = (long)(t_ptr_int)object_method(view, psym_showtab);
        if (shown != 0)
            object_method(view, csym_vis);
        return view;
    }
    // With no view at all the patcher itself is told to show, and only then is its first view
    // read. That may still be null, so callers test the result.
    object_method(p, csym_vis);
    return jpatcher_get_firstview(jp);
}

void object_tinge(object *view, long count, object **objects, atom *text)
{
    if (!postrow_validobject(view) || count <= 0 || !objects)
        return;
    // Objects past the limit are left out silently: of 300, the first 256 are sent.
    count = std::min<long>(count, OBJECTSHOW_MAXOBJECTS);
    std::vector<atom> av(static_cast<size_t>(count));
    // An object held by a box goes as its box: the view reads an object of a box class as a box itself.
    for (long i = 0; i < count; i++) {
        object *box = box_of(objects[i]);
        atom_setobj(&av[static_cast<size_t>(i)], box ? box : objects[i]);
    }
    object_method(view, csym_tinge, (void *)(t_ptr_int)count, av.data(), text, (void *)(t_ptr_int)1,
                  (void *)(t_ptr_int)1, (void *)(t_ptr_int)0);
}

void object_show(long count, object **objects, atom *text)
{
    if (count <= 0 || !objects)
        return;
    // The first object alone decides the view. The others are sent to that same view, whichever
    // patcher holds them.
    if (object *view = object_reveal(objects[0], 1))
        object_tinge(view, count, objects, text);
}

void object_show_ifvisible(long count, object **objects, atom *text)
{
    if (count <= 0 || !objects)
        return;
    if (object *view = object_reveal(objects[0], 0))
        object_tinge(view, count, objects, text);
}

void object_inspect(long count, object **objects)
{
    if (count <= 0 || !objects)
        return;
    object *view = object_reveal(objects[0], 1);
    if (!view)
        return;
    std::vector<atom> av;
    // The limit counts objects looked at, not boxes found: with 300 objects, a box belonging to
    // number 257 is not sent even if none of the earlier ones has a box.
    for (long i = 0; i < count && i < OBJECTSHOW_MAXOBJECTS; i++)
        if (object *b = box_of(objects[i])) {
            av.emplace_back();
            atom_setobj(&av.back(), b);
        }
    if (!zgetfn(view, csym_inspector)) {
        object_notavailable(nullptr, "inspector");
        return;
    }
    // When no object has a box the message still goes out, with a count of 0 and a null list,
    // because data() of an empty vector is nothing to pass on.
    object_method_typed(view, csym_inspector, static_cast<long>(av.size()), av.empty() ? nullptr : av.data(),
                        nullptr);
}

void object_select(void *, const postrow *row)
{
    if (!row || !postrow_validobject(row->pr_object))
        return;
    // The view is revealed even for a poster without a box; in that case its lock and its
    // selection stay as they were.
    object *box = box_of(row->pr_object);
    object *view = object_reveal(row->pr_object, 1);
    if (!view || !box)
        return;
    // The view is unlocked before the box is selected. Setting the attribute to a single atom
    // replaces the list of selected boxes rather than adding to it.
    object_attr_setlong(view, csym_locked, 0);
    atom a;
    atom_setobj(&a, box);
    object_attr_setvalueof(view, csym_selectedboxes, 1, &a);
}

void postrow_reveal(const postrow *row)
{
    if (!row || !postrow_validobject(row->pr_object))
        return;
    object *poster = row->pr_object;
    // The string object belongs to this function and lives until object_show has returned, so the
    // atom that points at it must not outlast the call. If it cannot be made, the poster is shown
    // without text.
    t_string *s = string_new(row->pr_text);
    atom text;
    atom_setobj(&text, s);
    object_show(1, &poster, s ? &text : nullptr);
    if (s)
        object_free(s);
}

void postrow_select(const postrow *row)
{
    if (row && postrow_validobject(row->pr_object))
        object_select(nullptr, row);
}

} // extern "C"
