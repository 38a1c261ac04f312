/*
** Quick-reference objects: from the reference and inspector menus, a control box for a message or attribute
** of a box's object, made 30 pixels above the box inside the "insertobject" transaction and connected to the
** chosen inlet; the view then selects the "$" arguments of its text for editing. Main thread.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/placeholder/placeholder.h"

#include "data/boxtext/boxtext.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

/* The message's argument part: "$1" up to "$1 $2 $3 $4 $5" for 1 to 5 argument types. */
std::string dollar_args(long n)
{
    // Counting starts at 1 and stops at 5, so 3 gives "$1 $2 $3", 7 gives the same as 5, and 0
    // gives an empty string. The space goes before each argument but the first, so the result has
    // none at either end.
    std::string s;
    for (long i = 1; i <= n && i <= 5; i++)
        s += (i > 1 ? " $" : "$") + std::to_string(i);
    return s;
}

// The type list ends at its first zero entry, or at MSG_MAXARG when it is full. Each entry before
// that counts as one argument whatever its type is.
long argument_types(const messlist *m)
{
    long n = 0;
    while (n < MSG_MAXARG && m->m_type[n])
        n++;
    return n;
}

} // namespace

extern "C" {

t_dictionary *jbox_quickref_dictionary(t_jbox *b, object *view, long inletnum, symbol *s, char *edittext,
                                       size_t size)
{
    // Cleared before any return, so a caller that gets null back still finds a terminated, empty
    // string.
    if (edittext && size)
        edittext[0] = 0;
    if (!b || !s)
        return nullptr;
    t_rect r;
    jbox_get_rect_for_view(b, view, &r);
    double x = r.x, y = r.y - 30.;
    // Inlet 0 keeps the box's left edge. For a later inlet the new box moves right to stand over
    // it, but never left of the box: with r.x 100 and inset 5, an inlet at 45 gives 140, while one
    // at 3 would give 98 and leaves 100.
    if (inletnum > 0) {
        t_rect in;
        if (jbox_ioplacement(b, nullptr, inletnum, &in, nullptr, 0) == PLIX_ERR_NONE) {
            double inset = b->b_patcher ? b->b_patcher->p_inletinset : 0.;
            double ix = r.x + in.x - inset;
            x = ix > x ? ix : x;
        }
    }
    std::string edit;
    t_dictionary *d = nullptr;
    object *o = jbox_getobject(b);
    // These three selectors are tested before any attribute look-up, so they get their own control
    // box even if an attribute has the same name. Nothing is left to edit, so edittext stays
    // empty.
    if (s == csym_bang || s == csym_int || s == csym_float) {
        const char *cls = s == csym_bang ? "button" : s == csym_int ? "number" : "flonum";
        d = dictionary_sprintf("@plixclass %s @patching_position %.6f %.6f", cls, x, y);
    } else if (object_attr_get(o, s) || object_attr_get(b, s)) {
        // The object's own attribute wins over one of the box with the same name. Only an
        // attribute found on the box alone gets the "sendbox " prefix in the edit text.
        const bool ofbox = !object_attr_get(o, s);
        object *owner = ofbox ? (object *)b : o;
        symbol *msgname = s;
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_attr_getvalueof(owner, s, psym_msgattrname, &ac, &av) == PLIX_ERR_NONE && ac > 0 &&
            atom_gettype(av) == A_SYM && atom_getsym(av) != csym_emptyname)
            msgname = atom_getsym(av);
        // Freed whether or not the name was replaced; the symbol was read out of the atoms before
        // this.
        sysmem_freeptr(av);
        // Attributes have no value formatter here, so the value is always the "$1" argument.
        edit = std::string("\"") + (ofbox ? "sendbox " : "") + msgname->s_name + " $1\"";
        d = dictionary_sprintf("@plixclass attrui @patching_position %.6f %.6f @attr %s", x, y, msgname->s_name);
    } else {
        const messlist *m = o ? object_mess(o, s) : nullptr;
        if (m == &g_mess_nonmethod)
            m = nullptr;   // the answer for a selector an object with methods of its own does not have
        const bool anything = s == csym_anything;
        std::string sel = anything ? "" : s->s_name;
        std::string text;
        // Only a method known to take no arguments ends here. When no method is found the count is
        // unknown, and the other branch assumes one argument.
        if (m && argument_types(m) == 0) {
            text = sel;   // a plain selector: nothing to edit
        } else {
            // Selector "set" with two argument types gives "set $1 $2", quotes included, for both
            // the box text and the edit text. For "anything" the selector part is empty, so the
            // text begins with the space before "$1".
            std::string args = dollar_args(m ? argument_types(m) : 1);
            edit = "\"" + sel + " " + args + "\"";
            text = edit;
        }
        d = dictionary_sprintf("@plixclass message @patching_position %.6f %.6f @text %s", x, y,
                               text.empty() ? "\"\"" : text.c_str());
    }
    if (edittext && size)
        std::snprintf(edittext, size, "%s", edit.c_str());
    return d;
}

t_jbox *jbox_quickref_makeobject(t_jbox *b, object *view, long inletnum, symbol *s)
{
    if (!b || !b->b_patcher || !s)
        return nullptr;
    char edit[4096];
    t_dictionary *d = jbox_quickref_dictionary(b, view, inletnum, s, edit, sizeof edit);
    if (!d)
        return nullptr;
    t_dictionary *wrapped = dictionary_new();
    if (!wrapped) {
        object_free(d);
        return nullptr;
    }
    // From here the wrapper holds d, so freeing the wrapper at the end is enough; d is freed by
    // hand only when no wrapper could be made.
    dictionary_appenddictionary(wrapped, csym_box, (object *)d);
    t_jpatcher *p = b->b_patcher;
    // Without a controller the box is still made, just outside a transaction. With one, the begin
    // here is matched by the end below even when no box came out.
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    if (c)
        jpatchercontroller_begintransaction(c, "insertobject");
    auto *nb = reinterpret_cast<t_jbox *>(newobject_fromdictionary((object *)p, wrapped));
    if (nb) {
        // The cord's arguments in order: patcher, source box, outlet 0, destination box, chosen
        // inlet. The new box feeds the old one; the result is not checked, so the new box stays
        // even if no cord is made.
        atom av[5];
        atom_setobj(av, (object *)p);
        atom_setobj(av + 1, (object *)nb);
        atom_setlong(av + 2, 0);
        atom_setobj(av + 3, (object *)b);
        atom_setlong(av + 4, inletnum);
        object_new_typed(csym_nobox, csym_jpatchline, 5, av);
    }
    if (c)
        jpatchercontroller_endtransaction(c);
    object_free(wrapped);
    if (nb && view && edit[0]) {
        long len = (long)std::strlen(edit);
        const char *dollar = std::strstr(edit, " $");
        // Both numbers refer to the text without its quotes. For "set $1 $2" the quoted length is
        // 11, so t is 9; " $" is found at 4, which is the place of the "$" itself once the opening
        // quote is gone.
        long t = len - 2;
        long pos = dollar ? (long)(dollar - edit) : len;
        if (!dollar)
            t = len;
        object_method(view, csym_begineditbox, nb);
        object_method(view, csym_seteditboxcaretposition, (void *)(t_ptr_int)(pos + t));
        object_method(view, csym_seteditboxhighlightedregion, (void *)(t_ptr_int)pos, (void *)(t_ptr_int)t);
    }
    return nb;
}

} // extern "C"
