/*
** The font panel object (fontpanel.h).
** Invariants: main thread only (asserted at the entry points); the target array is the panel's own; the two
** lists never hold more than FONTPANEL_LISTMAX names nor the empty one.
*/
#include "ui/windows/fonts/fontpanel.h"

#include "app/prefs/prefs.h"
#include "graphics/fonts/jfont.h"
#include "graphics/colour/jrgba.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/services/native/native_utils.h"

#include <cassert>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct t_fontpanel {
    object ob;
    // Array owned by the panel, holding borrowed object pointers: freeing the targets frees the
    // array and never the objects. It is null exactly when count is 0.
    object **targets;
    long count;
    // The view whose "fonttarget" attribute supplies the targets. It is borrowed, and the panel is
    // attached to it so that its free notification clears this pointer.
    object *client;
    // Set between the client's "startdrag" and "enddrag". Meanwhile the client's attribute changes
    // do not make the panel read its targets again.
    char dragging;
    // A dictionary used as an ordered set: the font names are the keys, and each value is just the
    // empty name.
    t_dictionary *recent;
    // The fixed-width part of the recent list, null until first asked for and rebuilt by each such
    // request.
    t_dictionary *recentfixed;
    t_dictionary *favorites;
};

plixclass *s_fontpanel_class;
// The single panel, made by the first fontpanel_getinstance. Code that must not create it, such as
// fontpanel_refresh, tests this pointer directly.
t_fontpanel *s_fontpanel;

const char *const k_fontpanel_recentfile = "recentfonts.plixfonts";
const char *const k_fontpanel_favoritefile = "favoritefonts.plixfonts";

// The application object is whatever the symbol "plix" is bound to, so this can be null and
// callers check it.
object *fontpanel_app() { return gensym("plix")->s_thing; }

/* Adds the name at the end of the list unless it is there; the oldest names go past the bound. */
void fontpanel_listadd(t_dictionary *d, symbol *name)
{
    // A name already present keeps its old place: adding it again does not make it the newest
    // entry.
    if (!d || !name || name == csym_emptyname || !*name->s_name || dictionary_hasentry(d, name))
        return;
    dictionary_appendsym(d, name, csym_emptyname);
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != 0)
        return;
    // The keys come oldest first, so the surplus is cut from the front. With one name over the
    // bound only keys[0] goes; at or below the bound the loop does not run.
    for (long i = 0; i < n - FONTPANEL_LISTMAX; i++)
        dictionary_deleteentry(d, keys[i]);
    // n is still the count that was fetched, as the key array needs, and not the number of entries
    // left after the deletions.
    dictionary_freekeys(d, n, keys);
}

/* A list read from its file: its names only, at most the bound, the newest kept. */
t_dictionary *fontpanel_readlist(const char *file, short folder, bool havefolder)
{
    // The result exists even when there is no folder or no readable file: it is then an empty
    // list. Null comes back only if the dictionary could not be made.
    t_dictionary *out = dictionary_new();
    t_dictionary *d = nullptr;
    if (!out || !havefolder || dictionary_read(file, folder, &d) != 0 || !d)
        return out;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == 0) {
        // Adding through fontpanel_listadd applies the same rules to a file as to a live choice:
        // empty names are dropped and a file that is too long loses its first names.
        for (long i = 0; i < n; i++)
            fontpanel_listadd(out, keys[i]);
        dictionary_freekeys(d, n, keys);
    }
    object_free(d);
    return out;
}

// Resets pointer and count together, so it can be called again on a panel without targets.
void fontpanel_freetargets(t_fontpanel *x)
{
    if (x->targets)
        sysmem_freeptr(x->targets);
    x->targets = nullptr;
    x->count = 0;
}

void fontpanel_updateplatform(t_fontpanel *x)
{
    // Nothing is sent while the system panel is hidden, which is why fontpanel_show makes it
    // visible before it sets the targets again.
    if (!x->count || !x->targets || !cocoa_utils_fontpanel_isvisible())
        return;
    // The panel shows the first target's values; the other targets only decide which of them are
    // flagged as mixed.
    object *first = x->targets[0];
    symbol *name = object_attr_getsym(first, gensym("fontname"));
    const long face = object_attr_getlong(first, gensym("fontface"));
    const double size = object_attr_getfloat(first, gensym("fontsize"));
    const long fixed = object_attr_getlong(first, gensym("fontpanel_isfixedwidth"));
    // Opaque black stands in when the first target has no "textcolor" attribute.
    t_jrgba colour = {0, 0, 0, 1};
    if (object_attr_get(first, gensym("textcolor")))
        object_attr_getjrgba(first, gensym("textcolor"), &colour);
    // Bit 1 marks differing names, 2 differing faces and 4 differing sizes. Targets that share a
    // name but differ in face and size give 2 + 4 = 6. At 7 nothing more can be learned, so the
    // loop stops early.
    long mixed = 0;
    for (long i = 1; i < x->count && mixed != 7; i++) {
        object *o = x->targets[i];
        if (object_attr_getsym(o, gensym("fontname")) != name)
            mixed |= 1;
        if (object_attr_getlong(o, gensym("fontface")) != face)
            mixed |= 2;
        if (object_attr_getfloat(o, gensym("fontsize")) != size)
            mixed |= 4;
    }
    // Without a font name there is nothing to select, and the system panel keeps what it showed.
    if (name && name != csym_emptyname)
        cocoa_utils_fontpanel_setselection(name->s_name, &colour, fixed, mixed, size);
}

bool fontpanel_atomsequal(long ac, atom *av, long bc, atom *bv)
{
    if (ac != bc)
        return false;
    for (long i = 0; i < ac; i++) {
        // The types must match as well as the values: a long 12 and a float 12.0 count as
        // different. Atoms that are not symbols, longs or floats always count as different, so the
        // caller then sets the attribute.
        if (atom_gettype(&av[i]) != atom_gettype(&bv[i]))
            return false;
        switch (atom_gettype(&av[i])) {
        case A_SYM: if (atom_getsym(&av[i]) != atom_getsym(&bv[i])) return false; break;
        case A_LONG: if (atom_getlong(&av[i]) != atom_getlong(&bv[i])) return false; break;
        case A_FLOAT: if (atom_getfloat(&av[i]) != atom_getfloat(&bv[i])) return false; break;
        default: return false;
        }
    }
    return true;
}

/* Sets the attribute on the targets: 1 when anything was set. */
long fontpanel_setattr(t_fontpanel *x, symbol *attr, long ac, atom *av)
{
    if (!x->count || !x->targets)
        return 0;
    object *first = x->targets[0];
    // The first target alone picks the path. A box in a patcher with a controller is changed
    // through that controller in one transaction; otherwise each target is set directly.
    t_jpatcher *patcher = class_is_box(object_class(first)) ? jbox_get_patcher((t_jbox *)first) : nullptr;
    t_jpatchercontroller *controller = patcher ? (t_jpatchercontroller *)patcher->p_controller : nullptr;
    if (controller) {
        // Only the targets whose value differs go into the transaction. One whose value cannot be
        // read counts as different, so the set is still tried on it.
        std::vector<atom> differ;
        for (long i = 0; i < x->count; i++) {
            long bc = 0;
            atom *bv = nullptr;
            const bool have = object_attr_getvalueof(x->targets[i], attr, &bc, &bv) == 0;
            if (!have || !fontpanel_atomsequal(ac, av, bc, bv)) {
                atom a;
                atom_setobj(&a, x->targets[i]);
                differ.push_back(a);
            }
            sysmem_freeptr(bv);
        }
        // Every target already has the value, so no empty transaction is opened, and 0 tells
        // fontpanel_notify to send no "fontinfochanged".
        if (differ.empty())
            return 0;
        jpatchercontroller_begintransaction_localized(controller, gensym("changefont"));
        jpatchercontroller_setattr(controller, (long)differ.size(), differ.data(), attr, -1, ac, av);
        jpatchercontroller_endtransaction(controller);
        return 1;
    }
    // No comparison is made on this path: every target is set, and the answer is 1 even if the
    // values were already equal.
    for (long i = 0; i < x->count; i++)
        object_attr_setvalueof(x->targets[i], attr, ac, av);
    return 1;
}

void fontpanel_checkselection(t_fontpanel *x)
{
    if (!x->client)
        return;
    long ac = 0;
    atom *av = nullptr;
    // The client is asked anew for its targets. If it cannot answer, the panel is left with none
    // rather than with stale ones. fontpanel_settarget takes the object pointers out of the atoms,
    // so av can be freed afterwards.
    if (object_attr_getvalueof(x->client, gensym("fonttarget"), &ac, &av) == 0)
        fontpanel_settarget(&x->ob, ac, av);
    else
        fontpanel_settarget(&x->ob, 0, nullptr);
    sysmem_freeptr(av);
}

void fontpanel_detachclient(t_fontpanel *x)
{
    // Detaching comes before the pointer is cleared, because the client is needed to name the
    // attachment that ends.
    if (x->client)
        object_detach_byptr(x, x->client);
    x->client = nullptr;
}

void *fontpanel_notify(t_fontpanel *x, symbol *, symbol *msg, void *sender, void *data)
{
    // The panel listens to two senders, its client and the application object. Messages from the
    // client are handled here and never reach the application part below.
    if (sender && sender == x->client) {
        if (msg == csym_free) {
            // The client is going away, so it is only forgotten, not detached, and the targets it
            // supplied are dropped with it.
            x->client = nullptr;
            fontpanel_freetargets(x);
        } else if (msg == gensym("startdrag")) {
            x->dragging = 1;
        } else if (msg == gensym("enddrag")) {
            // The flag is cleared and the targets are then read once, which makes up for all the
            // changes ignored during the drag.
            x->dragging = 0;
            fontpanel_checkselection(x);
        } else if (msg == csym_attr_modified && !x->dragging && data && zgetfn((object *)data, csym_getname)) {
            // For an attribute change, data is the attribute object, asked for its name only after
            // the check that it has such a method. Only the target, the selected boxes and the
            // edited box matter here.
            symbol *name = (symbol *)object_method(data, csym_getname);
            if (name == gensym("fonttarget") || name == csym_selectedboxes || name == gensym("editbox"))
                fontpanel_checkselection(x);
        }
        return nullptr;
    }
    object *app = fontpanel_app();
    if (!app || sender != app || msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    symbol *name = (symbol *)object_method(data, csym_getname);
    long changed = 0;
    long ac = 0;
    atom *av = nullptr;
    if (name == gensym("activewindow")) {
        // With no active window, or one without an associated object, assoc is null and
        // fontpanel_setview drops both the client and the targets.
        object *w = object_attr_getobj(app, name);
        object *assoc = w ? (object *)object_method(w, gensym("getassoc")) : nullptr;
        fontpanel_setview(&x->ob, assoc, 1);
    } else if (name == gensym("fontpanelfontname")) {
        symbol *font = object_attr_getsym(app, name);
        // The font joins the recent list even when there are no targets to set it on.
        fontpanel_addrecent(font);
        atom a;
        atom_setsym(&a, font ? font : csym_emptyname);
        changed = fontpanel_setattr(x, gensym("fontname"), 1, &a);
    } else if (name == gensym("fontpanelfontsize")) {
        atom a;
        atom_setfloat(&a, object_attr_getfloat(app, name));
        changed = fontpanel_setattr(x, gensym("fontsize"), 1, &a);
    } else if (name == gensym("fontpanelfontface")) {
        atom a;
        atom_setlong(&a, object_attr_getchar(app, name));
        changed = fontpanel_setattr(x, gensym("fontface"), 1, &a);
    } else if (name == gensym("fontpanelfontcolor")) {
        // The colour is passed on with as many atoms as the application object gives, while the
        // other choices are sent as one atom each.
        if (object_attr_getvalueof(app, name, &ac, &av) == 0)
            changed = fontpanel_setattr(x, gensym("textcolor"), ac, av);
        sysmem_freeptr(av);
    } else if (name == gensym("quitting")) {
        if (object_attr_getlong(app, name))
            cocoa_utils_fontpanel_show(0);
    }
    // Every target is told, including those that already had the value and were left out of the
    // transaction.
    if (changed)
        for (long i = 0; i < x->count; i++)
            object_method(x->targets[i], gensym("fontinfochanged"));
    return nullptr;
}

void fontpanel_show(t_fontpanel *x)
{
    cocoa_utils_fontpanel_show(1);
    // fontpanel_settarget frees the panel's array before it builds the new one, so the current
    // targets are first copied into atoms. Setting them again sends their font to the panel, which
    // is now visible.
    std::vector<atom> copy;
    for (long i = 0; i < x->count; i++) {
        atom a;
        atom_setobj(&a, x->targets[i]);
        copy.push_back(a);
    }
    fontpanel_settarget(&x->ob, (long)copy.size(), copy.data());
}

void fontpanel_hide(t_fontpanel *) { cocoa_utils_fontpanel_show(0); }

void fontpanel_set(t_fontpanel *x, long count, atom *targets, object *view)
{
    // The view goes first, because changing it can clear the targets. The 0 skips reading the
    // view's own targets, as the caller's list replaces them on the next line.
    fontpanel_setview(&x->ob, view, 0);
    fontpanel_settarget(&x->ob, count, targets);
}

} // namespace

object *fontpanel_getinstance(void)
{
    assert(systhread_ismainthread());
    if (s_fontpanel)
        return &s_fontpanel->ob;
    // The class is kept apart from the instance, so a call that fails to allocate the panel leaves
    // the class ready for the next try.
    if (!s_fontpanel_class) {
        plixclass *c = class_new("fontpanel", nullptr, nullptr, (long)sizeof(t_fontpanel), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(fontpanel_notify), "notify", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fontpanel_show), "show", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fontpanel_hide), "hide", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(fontpanel_set), "set", A_CANT, 0);
        class_register(csym_nobox, c);
        s_fontpanel_class = c;
    }
    auto *x = static_cast<t_fontpanel *>(object_alloc(s_fontpanel_class));
    if (!x)
        return nullptr;
    x->targets = nullptr;
    x->count = 0;
    x->client = nullptr;
    x->dragging = 0;
    x->recentfixed = nullptr;
    short folder = 0;
    const bool havefolder = preferences_path(nullptr, 1, &folder) == 0;
    x->recent = fontpanel_readlist(k_fontpanel_recentfile, folder, havefolder);
    x->favorites = fontpanel_readlist(k_fontpanel_favoritefile, folder, havefolder);
    // The panel is registered under a unique name before it attaches to the application object,
    // whose attribute changes then reach fontpanel_notify.
    object_register(csym_nobox, symbol_unique(), x);
    if (object *app = fontpanel_app())
        object_attach_byptr_register(x, app, csym_nobox);
    s_fontpanel = x;
    return &x->ob;
}

void fontpanel_setview(object *panel, object *view, long check)
{
    auto *x = reinterpret_cast<t_fontpanel *>(panel);
    if (!x)
        return;
    if (x->client) {
        if (view == x->client)
            return;
        if (view) {
            // A view may belong to an owner that knows whether it shows the panel's present
            // targets. If the owner's "matchinspectees" answers nonzero, client and targets stay
            // as they are, so bringing such a window to the front does not lose the selection.
            object *owner = object_attr_getobj(view, gensym("owner"));
            if (owner && zgetfn(owner, gensym("matchinspectees")) && x->count) {
                std::vector<atom> t((size_t)x->count);
                for (long i = 0; i < x->count; i++)
                    atom_setobj(&t[(size_t)i], x->targets[i]);
                if (object_method(owner, gensym("matchinspectees"), x->count, t.data()))
                    return;
            }
        }
        fontpanel_detachclient(x);
    }
    if (!view) {
        fontpanel_freetargets(x);
        return;
    }
    // Only a patcher view, or a window whose class marks it as a font client (see
    // fontpanel_clientwindow_initclass), becomes the client.
    if (object_classname(view) == gensym("patcherview") || object_attr_getlong(view, csym_fontpanel_isclientwindow)) {
        object_attach_byptr_register(x, view, csym_nobox);
        x->client = view;
        if (check)
            fontpanel_checkselection(x);
    }
}

void fontpanel_settarget(object *panel, long count, atom *targets)
{
    auto *x = reinterpret_cast<t_fontpanel *>(panel);
    if (!x)
        return;
    // The old targets go first, so an empty list, or one without a usable object, simply clears
    // the panel.
    fontpanel_freetargets(x);
    std::vector<object *> objs;
    // Atoms that are not objects, and null objects, are skipped: a list of a box, a number and
    // another box yields two targets.
    for (long i = 0; i < count && targets; i++)
        if (atom_gettype(&targets[i]) == A_OBJ && atom_getobj(&targets[i]))
            objs.push_back(static_cast<object *>(atom_getobj(&targets[i])));
    if (objs.empty())
        return;
    x->targets = reinterpret_cast<object **>(sysmem_newptr((t_ptr_size)(objs.size() * sizeof(object *))));
    if (!x->targets)
        return;
    std::memcpy(x->targets, objs.data(), objs.size() * sizeof(object *));
    // The count is set only once the array is filled, so a failed allocation leaves null and 0.
    x->count = (long)objs.size();
    fontpanel_updateplatform(x);
}

void fontpanel_refresh(void)
{
    if (s_fontpanel)
        fontpanel_updateplatform(s_fontpanel);
}

void fontpanel_shutdown(void)
{
    // A panel that was never created has no lists to save, and it is not created here just to
    // write them.
    if (!s_fontpanel)
        return;
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    dictionary_write(s_fontpanel->recent, k_fontpanel_recentfile, folder);
    dictionary_write(s_fontpanel->favorites, k_fontpanel_favoritefile, folder);
}

void fontpanel_addrecent(symbol *name)
{
    if (object *p = fontpanel_getinstance())
        fontpanel_listadd(reinterpret_cast<t_fontpanel *>(p)->recent, name);
}

void fontpanel_addfavorite(symbol *name)
{
    if (object *p = fontpanel_getinstance())
        fontpanel_listadd(reinterpret_cast<t_fontpanel *>(p)->favorites, name);
}

t_dictionary *fontpanel_getrecent(long fixedwidthonly)
{
    auto *x = reinterpret_cast<t_fontpanel *>(fontpanel_getinstance());
    if (!x)
        return nullptr;
    // The panel keeps ownership of either list. The fixed-width one is freed and rebuilt on each
    // such request, so its pointer is good only until the next one.
    if (!fixedwidthonly)
        return x->recent;
    if (x->recentfixed)
        object_free(x->recentfixed);
    x->recentfixed = dictionary_new();
    long n = 0;
    symbol **keys = nullptr;
    if (x->recentfixed && dictionary_getkeys_ordered(x->recent, &n, &keys) == 0) {
        for (long i = 0; i < n; i++)
            if (jfont_isfixedwidth(keys[i]->s_name))
                dictionary_appendsym(x->recentfixed, keys[i], csym_emptyname);
        dictionary_freekeys(x->recent, n, keys);
    }
    return x->recentfixed;
}

t_dictionary *fontpanel_getfavorites(void)
{
    auto *x = reinterpret_cast<t_fontpanel *>(fontpanel_getinstance());
    return x ? x->favorites : nullptr;
}

symbol *fontpanel_enforce_fixedwidth(symbol *name)
{
    // A fixed-width name comes back unchanged; null or any other font is replaced by the default
    // fixed-width name.
    if (name && jfont_isfixedwidth(name->s_name))
        return name;
    return gensym(jfont_get_default_fixedwidth_name());
}

long fontpanel_gettargets(object *panel, object ***targets)
{
    auto *x = reinterpret_cast<t_fontpanel *>(panel);
    // The caller gets the panel's own array, not a copy. It must not free it, and any later change
    // of targets invalidates it.
    if (targets)
        *targets = x ? x->targets : nullptr;
    return x ? x->count : 0;
}

/* ---- font-client windows ---- */

namespace {

/* The font a client window's class keeps no field for lives in a dictionary the window's extra table holds
   (freed with the window); what was never set answers these. */
symbol *clientinfo_key() { return gensym("fontpanel_clientinfo"); }

t_dictionary *clientinfo(object *w, bool make)
{
    object *d = nullptr;
    if (object_obex_lookup(w, clientinfo_key(), &d) == 0 && d)
        return reinterpret_cast<t_dictionary *>(d);
    // Reads pass make as false, so asking for a font never creates a dictionary; only
    // clientinfo_set does.
    if (!make)
        return nullptr;
    t_dictionary *nd = dictionary_new();
    // If the window does not take the dictionary, it still belongs to this function and is freed
    // here, and the caller sees null.
    if (nd && object_obex_store(w, clientinfo_key(), reinterpret_cast<object *>(nd)) != PLIX_ERR_NONE) {
        object_free(nd);
        nd = nullptr;
    }
    return nd;
}

t_plixerr clientinfo_answerdefault(symbol *name, long *ac, atom **av)
{
    if (name == gensym("fontname"))
        return atom_answer_sym(ac, av, gensym(jfont_get_default_fixedwidth_name()));
    if (name == gensym("fontsize"))
        return atom_answer_float(ac, av, 12.0);
    if (name == gensym("fontcolor")) {
        const double black[4] = {0, 0, 0, 1};
        return atom_answer_floats(ac, av, 4, black);
    }
    // The face and the fixed-width flag, like any other name, default to 0.
    return atom_answer_long(ac, av, 0);
}

t_plixerr clientinfo_get(object *w, object *attr, long *ac, atom **av)
{
    symbol *name = reinterpret_cast<symbol *>(object_method(attr, csym_getname));
    t_dictionary *d = clientinfo(w, false);
    long n = 0;
    atom *stored = nullptr;
    // A missing dictionary, a missing entry and an empty entry all answer with the default.
    if (!name || !d || dictionary_getatoms(d, name, &n, &stored) != PLIX_ERR_NONE || n <= 0)
        return clientinfo_answerdefault(name, ac, av);
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    // The stored atoms are copied, so the caller's result is separate from the dictionary's entry.
    for (long i = 0; i < n; i++)
        (*av)[i] = stored[i];
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr clientinfo_set(object *w, object *attr, long ac, atom *av)
{
    symbol *name = reinterpret_cast<symbol *>(object_method(attr, csym_getname));
    if (!name || ac <= 0 || !av)
        return PLIX_ERR_INVALID_PTR;
    t_dictionary *d = clientinfo(w, true);
    // For example, six atoms for "fontcolor" are stored as four and two atoms for "fontsize" as
    // one; three colour atoms stay three.
    if (!d)
        return PLIX_ERR_GENERIC;
    // The colour keeps its four components; every other attribute its one value.
    return dictionary_appendatoms(d, name, name == gensym("fontcolor") ? std::min(ac, 4L) : 1, av);
}

// A client window is its own font target, so the panel's choices are set on the window itself.
t_plixerr clientwindow_gettarget(object *w, object *, long *ac, atom **av) { return atom_answer_obj(ac, av, w); }
t_plixerr clientwindow_getisclient(object *, object *, long *ac, atom **av) { return atom_answer_long(ac, av, 1); }
long clientwindow_enabled(object *, symbol *) { return 1; }

} // namespace

void fontpanel_clientwindow_initclass(plixclass *c)
{
    assert(systhread_ismainthread());
    if (!c)
        return;
    auto add = [c](object *a) {
        // An attribute the class refuses still belongs to this function and is freed.
        if (a && class_addattr(c, a) != PLIX_ERR_NONE)
            object_free(a);
    };
    add(attribute_new("fonttarget", csym_object, (long)ATTRFLAG_NOSET, PLIX_METHOD(clientwindow_gettarget), nullptr));
    add(attribute_new("fontpanel_isclientwindow", csym_char, (long)ATTRFLAG_NOSET,
                      PLIX_METHOD(clientwindow_getisclient), nullptr));
    const struct {
        const char *name;
        symbol *type;
    } kept[] = {{"fontname", csym_symbol},
                {"fontface", csym_char},
                {"fontsize", csym_float64},
                {"fontcolor", csym_float64},
                {"fontpanel_isfixedwidth", csym_char}};
    // A class that already has one of these attributes keeps its own; only the missing ones get
    // the dictionary-backed getter and setter.
    for (const auto &k : kept)
        if (!class_attr_get(c, gensym(k.name)))
            add(attribute_new(k.name, k.type, 0, PLIX_METHOD(clientinfo_get), PLIX_METHOD(clientinfo_set)));
    class_addcommand(c, PLIX_METHOD(fontpanel_clientwindow_show), PLIX_METHOD(clientwindow_enabled), nullptr,
                     "showfontpanel");
    class_addcommand(c, PLIX_METHOD(fontpanel_clientwindow_hide), PLIX_METHOD(clientwindow_enabled), nullptr,
                     "hidefontpanel");
}

t_plixerr fontpanel_clientwindow_show(object *window, symbol *, long, atom *, atom *rv)
{
    assert(systhread_ismainthread());
    object *panel = fontpanel_getinstance();
    long ac = 0;
    atom *av = nullptr;
    if (panel && window && object_attr_getvalueof(window, gensym("fonttarget"), &ac, &av) == PLIX_ERR_NONE) {
        // "set" hands over the window and its targets first; "show" then opens the system panel
        // and sends the targets again, since a hidden panel ignored them.
        object_method(panel, gensym("set"), (void *)(t_ptr_int)ac, av, window);
        object_method(panel, gensym("show"));
    }
    if (av)
        sysmem_freeptr(av);
    // The command reports itself handled even when the window had no font target and nothing was
    // shown.
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

t_plixerr fontpanel_clientwindow_hide(object *, symbol *, long, atom *, atom *rv)
{
    assert(systhread_ismainthread());
    if (object *panel = fontpanel_getinstance())
        object_method(panel, gensym("hide"));
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

void fontpanel_clientwindow_setfontinfo(object *window, symbol *name, long face, double size)
{
    assert(systhread_ismainthread());
    if (!window)
        return;
    // A null name leaves the window's font name alone, while size and face are always set.
    if (name)
        object_attr_setsym(window, gensym("fontname"), name);
    object_attr_setfloat(window, gensym("fontsize"), size);
    object_attr_setlong(window, gensym("fontface"), face);
    // The system panel is refreshed only when this window is the sole target. The static pointer
    // is tested so that setting a font does not create the panel.
    if (s_fontpanel && s_fontpanel->count == 1 && s_fontpanel->targets[0] == window)
        fontpanel_updateplatform(s_fontpanel);
}

void fontpanel_clientwindow_getfontinfo(object *window, symbol **name, double *size, long *face)
{
    // Each result pointer may be null. Without a window the answers are null, 0 and 0; with one
    // they come from its attributes, defaults included.
    if (name)
        *name = window ? object_attr_getsym(window, gensym("fontname")) : nullptr;
    if (size)
        *size = window ? object_attr_getfloat(window, gensym("fontsize")) : 0;
    if (face)
        *face = window ? object_attr_getlong(window, gensym("fontface")) : 0;
}
