/*
** Mapping mode, learning and the "mappings" box (param_map_learn.h).
** Invariants: the views are told through g_parameter_map_viewseams only; a learnt mapping, a re-assigned one
** and a deleted one are each one step of the patcher's editing controller; learning runs on the main thread
** (an event from another thread is deferred there with its source name and kind, which are symbols and live
** for the run).
*/
#include "params/mapping/param_map_learn.h"

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "params/windows/param_windows.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/midi/midiports.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_viewseams.h"
#include "params/mapping/param_mapinfo.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "params/params_seams.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The symbol is looked up once, at the first call, and kept, so kinds can be compared by pointer
// everywhere below.
symbol *sym_midi_kind()
{
    static symbol *const s = gensym("midi");
    return s;
}

symbol *sym_key_kind()
{
    static symbol *const s = gensym("key");
    return s;
}

/* The kinds' colours: "midi_assignment" and "key_assignment" of the palette. */
bool kind_colour(symbol *kind, t_jrgb *out)
{
    // An unknown or null kind leaves *out untouched and answers false; parameter_map_enablemapping
    // relies on this to refuse to switch on a mode it has no colour for.
    if (kind == sym_midi_kind()) {
        *out = {64 / 255., 52 / 255., 239 / 255.};
        return true;
    }
    if (kind == sym_key_kind()) {
        *out = {255 / 255., 100 / 255., 0.};
        return true;
    }
    return false;
}

// Falls back to the patcher itself when no top patcher is answered, so the result is null only for
// a null patcher.
object *top_of(object *patcher)
{
    if (!patcher)
        return nullptr;
    t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)patcher);
    return top ? (object *)top : patcher;
}

// May answer null, for a null patcher or one without a controller; the two record functions below
// then make the change directly on the patcher.
t_jpatchercontroller *controller_of(object *top)
{
    return top ? reinterpret_cast<t_jpatchercontroller *>(((t_jpatcher *)top)->p_controller) : nullptr;
}

// The next view is read from v after f has run on it, so f must not free the view it is given.
template <class F> void each_view(t_jpatcher *p, F f)
{
    for (object *v = jpatcher_get_firstview(p); v; v = object_attr_getobj(v, gensym("nextview")))
        f(v);
}

// What one switch of the mode tells every view. It lives on the stack of
// parameter_map_enablemapping and is only read during the walk; kind is null when the mode goes
// off.
struct enable_data {
    symbol *kind;
    long on;
    t_jrgba colour;
};

long enable_traverse(t_jpatcher *p, void *data)
{
    auto *d = (enable_data *)data;
    each_view(p, [&](object *v) { g_parameter_map_viewseams.mappingenabled(v, d->on, d->kind, &d->colour); });
    return 0;
}

// data is the box itself, not a pointer to it. Null is a valid value and leaves the views with no
// learning box.
long setlearning_traverse(t_jpatcher *p, void *data)
{
    each_view(p, [&](object *v) { g_parameter_map_viewseams.setlearningfocusbox(v, (object *)data); });
    return 0;
}

// Asks only the first view of a patcher, which is enough because setlearning_traverse gives the
// same box to each of its views. A patcher without a view, or whose view has no learning box,
// leaves *data as it was, so the caller must start it at null.
long getlearning_traverse(t_jpatcher *p, void *data)
{
    object *v = jpatcher_get_firstview(p);
    object *box = v ? g_parameter_map_viewseams.getlearningfocusbox(v) : nullptr;
    if (!box)
        return 0;
    *(object **)data = box;
    return 1;
}

/* The flags a learnt mapping of the source takes. */
long source_flags(symbol *kind, symbol *srcname)
{
    if (kind == sym_midi_kind()) {
        const char *s = srcname->s_name;
        // Two of the tests look for the text anywhere in the name, while "bend." must stand at its
        // start, hence the length 5. Any other MIDI name, and every key name, falls through to the
        // button flag.
        if (strstr(s, ".ctrl.") || strstr(s, ".ctrl14.") || strncmp(s, "bend.", 5) == 0)
            return PARAMETER_MAP_FLAG_CONTINUOUS;
    }
    return PARAMETER_MAP_FLAG_BUTTON;
}

// MIDI names go through their own comparison, so two different symbols may still count as one
// control. For other kinds pointer equality is enough, because equal names share one symbol.
bool same_control(symbol *kind, symbol *a, symbol *b)
{
    if (kind == sym_midi_kind())
        return parameter_map_source_midi_isequal(a, b) != 0;
    return a == b;
}

/* Records a re-assignment through the controller as an update, so that undo gives the old source back. */
bool record_reassign(object *top, const t_parameter_mapinfo *old, const t_parameter_mapinfo *m)
{
    // old and m must both be full records of the same parameter: the update is given the state
    // before and the state after, and undo needs the first of them.
    t_jpatchercontroller *c = controller_of(top);
    t_dictionary *a = parameter_mapinfo_todictionary(old, 1), *b = parameter_mapinfo_todictionary(m, 1);
    t_plixerr err = -1;
    // err stays -1 when either dictionary could not be made, so a half-built pair is never
    // recorded. Whichever one was made is still freed below.
    if (a && b)
        err = c ? jpatchercontroller_mapping_update(c, a, b) : parameter_map_doupdate_direct((t_jpatcher *)top, a, b);
    if (a)
        object_free(a);
    if (b)
        object_free(b);
    return err == 0;
}

/* Records the change through the controller: a create or a delete of a full record. */
bool record_change(object *top, const t_parameter_mapinfo *m, bool create)
{
    // m is only read here, and the dictionary made from it belongs to this function, which frees
    // it after the call whether or not the change succeeded.
    t_jpatchercontroller *c = controller_of(top);
    t_dictionary *d = parameter_mapinfo_todictionary(m, 1);
    if (!d)
        return false;
    t_plixerr err = -1;
    if (c)
        err = create ? jpatchercontroller_mapping_create(c, d, 1) : jpatchercontroller_mapping_delete(c, d, 1);
    else
        err = create ? parameter_map_docreate_direct((t_jpatcher *)top, d)
                     : parameter_map_dodelete_direct((t_jpatcher *)top, d);
    object_free(d);
    return err == 0;
}

// Declared ahead because learn_deferred calls it, while learn_hook, further down, is what queues
// learn_deferred.
long learn_main(t_parameter_map_table *t, symbol *kind, symbol *srcname, long flags);

/* An event learnt later on the main thread: its table is looked up again, as it may be gone. */
void learn_deferred(object *top, symbol *, short ac, atom *av)
{
    // The three atoms are those learn_hook packs: kind, source name, flags, in that order. Both
    // places must change together.
    if (ac < 3)
        return;
    t_parameter_map_table *t = parameter_map_frompatcher(top, 0);
    if (t)
        learn_main(t, atom_getsym(av), atom_getsym(av + 1), (long)atom_getlong(av + 2));
}

// Answers 1 when the event was used up by learning and 0 when it should go on as an ordinary
// event. The steps run from cheapest to most specific: mode on, kind fits, a learning box with a
// parameter name, then erase, re-assign or create.
long learn_main(t_parameter_map_table *t, symbol *kind, symbol *srcname, long)
{
    symbol *mode = nullptr;
    // The mode is read here again and not passed in, since a deferred event can arrive after the
    // mode was switched off or changed to the other kind.
    if (!parameter_map_table_getmode(t, &mode) || !kind || !srcname)
        return 0;
    object *top = parameter_map_table_owner(t);
    long code = 0, modifiers = -1;
    // Backspace without modifiers deletes instead of being learnt. The name must yield both
    // numbers: "0.modifiers.N.code.key", with N equal to PARAMETER_MAP_KEY_BACKSPACE, passes,
    // while the same key with modifiers 1 is treated as any other key. modifiers starts at -1 so
    // that a name that does not parse cannot look like "no modifiers".
    const bool erase = kind == sym_key_kind() &&
                       sscanf(srcname->s_name, "%ld.modifiers.%ld.code.key", &modifiers, &code) == 2 &&
                       modifiers == 0 && code == PARAMETER_MAP_KEY_BACKSPACE;
    // The erase key is let through in either mode, so a MIDI mapping can be deleted from the
    // keyboard; any other event must be of the mode's own kind.
    if (!erase && kind != mode)
        return 0;
    // No learning box, or one whose object is no usable parameter, ends here with 0, and that
    // includes the erase key.
    object *box = parameter_map_getlearning(top);
    symbol *name = box ? parameter_api_getparamname(top, box) : nullptr;
    if (!name)
        return 0;
    t_parameter_mapinfo m;
    // Looked up by mode and not by kind: for the erase key in MIDI mode, kind is the key kind
    // while the mapping to delete is a MIDI one.
    const bool mapped = parameter_map_table_lookup(t, mode, name, &m) == 0;
    if (erase) {
        if (mapped)
            record_change(top, &m, false);
        // The key counts as used even when there was nothing to delete, so it does not also act as
        // an ordinary key event.
        return 1;
    }
    if (mapped) {
        if (same_control(kind, m.srcname, srcname))
            return 0;   // the mapped control moves its parameter as usual
        // The copy must be taken before m changes, as it is the "before" half of the recorded
        // update. Only the source and its flags are replaced; range, exponent, steps and the other
        // settings of the mapping survive.
        const t_parameter_mapinfo old = m;
        m.srcname = srcname;
        m.flags = (uint32_t)source_flags(kind, srcname);
        return record_reassign(top, &old, &m) ? 1 : 0;
    }
    // A parameter whose range cannot be read gets no mapping, because min and zod below are taken
    // from it.
    t_parameter_map_target target;
    if (parameter_map_hub_get(top, name, &target) != 0)
        return 0;
    // Init comes first, since it sets all fields to their defaults and would wipe the ones filled
    // in below.
    parameter_mapinfo_init(&m, top);
    m.srctype = kind;
    m.srcname = srcname;
    m.dstname = name;
    // The new mapping spans the parameter's whole range. With the default exponent 1 and no steps,
    // a parameter of range 0 to 127 gets 0 at input 0, 63.5 at input 0.5 and 127 at input 1.
    m.min = target.pmin;
    m.zod = target.pmax;
    m.flags = (uint32_t)source_flags(kind, srcname);
    return record_change(top, &m, true) ? 1 : 0;
}

// The entry point for each incoming event. On the main thread it learns at once and answers the
// real outcome; on another thread it can only queue the work.
long learn_hook(t_parameter_map_table *t, symbol *kind, symbol *srcname, long flags)
{
    symbol *mode = nullptr;
    // Checked before anything else, so events cost no more than this look at the mode while
    // mapping is off.
    if (!parameter_map_table_getmode(t, &mode))
        return 0;
    if (systhread_ismainthread())
        return learn_main(t, kind, srcname, flags);
    // Only an event of the mode's kind learns from another thread; it learns on the main thread.
    if (kind != mode)
        return 0;
    atom av[3];
    atom_setsym(av, kind);
    atom_setsym(av + 1, srcname);
    atom_setlong(av + 2, flags);
    // The owning patcher is the receiver, not the table, which learn_deferred finds again from it.
    defer_low(parameter_map_table_owner(t), PLIX_METHOD(learn_deferred), nullptr, 3, av);
    // The event is taken as used before learning has run: if the deferred call then finds nothing
    // to do, the event is not played back.
    return 1;
}

} // namespace

// Switches the mode for the whole patcher tree and tells the views. Answers 0, or -1 for a null
// table or for switching on an unknown kind; switching off accepts any kind. Main thread only.
long parameter_map_enablemapping(t_parameter_map_table *t, symbol *kind, long on)
{
    assert(systhread_ismainthread());
    if (!t)
        return -1;
    t_jrgb rgb;
    if (on && !kind_colour(kind, &rgb))
        return -1;
    // The hook is set before the mode, so no event can find the mode on without a hook to learn
    // through. The views are told last, when the table already holds the new state.
    parameter_map_table_setlearn(t, learn_hook);
    parameter_map_table_setmode(t, on, kind);
    if (on && kind == sym_midi_kind())
        g_midiport_seams.openports(nullptr);   // the system opens its ports once per run
    // The colour given here is what the views receive when the mode goes off; when it goes on, the
    // kind's own colour replaces it.
    enable_data d = {on ? kind : nullptr, on ? 1 : 0, {1, 0, 0, 1}};
    if (on)
        d.colour = {rgb.red, rgb.green, rgb.blue, 1.0};
    long result = 0;
    jpatcher_traverse((t_jpatcher *)parameter_map_table_owner(t), enable_traverse, &d, &result);
    // the mappings window follows with its tab
    static symbol *const updatefilter = gensym("updatefilter");
    // clients stays null when the mode goes off, so the window keeps the tab it was showing.
    if (object *clients = on ? parameter_map_tableobject(t) : nullptr)
        object_notify(clients, updatefilter, kind);
    return 0;
}

// *kind is the empty symbol when the mode is off, and *colour is then left alone, so a caller must
// look at the result before using the colour. Both pointers may be null.
long parameter_map_doismapping(t_parameter_map_table *t, symbol **kind, t_jrgb *colour)
{
    if (kind)
        *kind = gensym("");
    symbol *mode = nullptr;
    if (!parameter_map_table_getmode(t, &mode))
        return 0;
    if (kind)
        *kind = mode;
    if (colour)
        kind_colour(mode, colour);
    return 1;
}

void parameter_map_dosetlearning_forparameter(t_parameter_map_table *t, symbol *name)
{
    if (!parameter_map_table_getmode(t, nullptr))
        return;
    object *top = parameter_map_table_owner(t);
    t_param_hub *hub = (t_param_hub *)parameter_get_hub_for_patcher(top, 0);
    // A null name, a missing hub or a name without a box all give a null box, which the walk below
    // passes on to the views. Calling this with a null name is therefore the way to clear the
    // learning box.
    object *box = hub && name ? param_hub_api_box_fromparamname(hub, name) : nullptr;
    long result = 0;
    jpatcher_traverse((t_jpatcher *)top, setlearning_traverse, box, &result);
}

// Lets a caller feed an event straight into the hook without passing through the table's own event
// path; a null table answers 0.
long parameter_map_learn_event(t_parameter_map_table *t, symbol *kind, symbol *srcname, long flags)
{
    return t ? learn_hook(t, kind, srcname, flags) : 0;
}

long parameter_map_ismapping(object *patcher, symbol **kind, t_jrgb *colour)
{
    t_parameter_map_table *t = parameter_map_frompatcher(patcher, 0);
    // Without a table *kind becomes null, whereas with a table and the mode off it becomes the
    // empty symbol, so callers must be ready for both.
    if (!t) {
        if (kind)
            *kind = nullptr;
        return 0;
    }
    return parameter_map_doismapping(t, kind, colour);
}

void parameter_map_mappingenabled(object *patcher, symbol *kind, long on)
{
    if (t_parameter_map_table *t = parameter_map_frompatcher(patcher, 1))
        if (parameter_map_enablemapping(t, kind, on) != 0)
            object_error(nullptr, "mapping mode: unknown kind %s", kind ? kind->s_name : "(none)");
}

void parameter_map_setlearning_forparameter(object *patcher, symbol *name)
{
    if (t_parameter_map_table *t = parameter_map_frompatcher(patcher, 0))
        parameter_map_dosetlearning_forparameter(t, name);
}

void parameter_map_deletemap_forsource(object *patcher, symbol *kind, symbol *name)
{
    t_parameter_map_table *t = parameter_map_frompatcher(patcher, 0);
    t_parameter_mapinfo m;
    // The look-up key is the kind with the parameter's long name, the same as in learn_main; name
    // is not the name of a source control. When there is no such mapping nothing is recorded and
    // the undo history stays as it was.
    if (t && name && parameter_map_table_lookup(t, kind, name, &m) == 0)
        record_change(top_of(patcher), &m, false);
}

object *parameter_map_showmappings(object *patcher)
{
    assert(systhread_ismainthread());
    object *top = top_of(patcher);
    return top && parameter_map_frompatcher(top, 1) ? parameter_map_window_new(top) : nullptr;
}

long parameter_map_boxismapped(object *patcher, object *box, symbol *kind)
{
    t_parameter_map_table *t = parameter_map_frompatcher(patcher, 0);
    symbol *name = t ? parameter_api_getparamname(patcher, box) : nullptr;
    // The null record asks only whether a mapping exists. A box without a named parameter answers
    // 0.
    return name && parameter_map_table_lookup(t, kind, name, nullptr) == 0 ? 1 : 0;
}

// Walks from the top patcher, so the learning box is found even when it sits in a subpatcher other
// than the one given.
object *parameter_map_getlearning(object *patcher)
{
    object *box = nullptr;
    long result = 0;
    if (object *top = top_of(patcher))
        jpatcher_traverse((t_jpatcher *)top, getlearning_traverse, &box, &result);
    return box;
}

/* ---- Parameters by box ---- */

object *parameter_api_getparameter(object *, object *box)
{
    if (!box)
        return nullptr;
    // The object inside the box is asked first and the box itself second, so a parameter held by
    // either is found. A record marked bogus, or of a type other than float, int or enum, counts
    // as no parameter, and the functions below all inherit that rule.
    object *o = jbox_get_object(box);
    t_param_object *r = o ? object_parameter_lookup(o, 0) : nullptr;
    if (!r)
        r = object_parameter_lookup(box, 0);
    if (!r || r->bogus != 0 ||
        (r->type != PARAM_TYPE_FLOAT && r->type != PARAM_TYPE_INT && r->type != PARAM_TYPE_ENUM))
        return nullptr;
    return (object *)r;
}

long parameter_api_objectisparameter(object *patcher, object *box)
{
    return parameter_api_getparameter(patcher, box) ? 1 : 0;
}

long parameter_api_objectismappable(object *patcher, object *box, long allowothers)
{
    object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return 0;
    // "parameter_mappable" is kept in the object's extras as a number, not an object
    long ac = 0;
    atom *av = nullptr;
    // Only a stored number 0 turns mapping off; a missing or empty entry leaves it allowed. The
    // test must be finished before the atoms are freed below.
    const bool off = object_parameter_mappable_get(o, nullptr, &ac, &av) == 0 && ac > 0 && atom_getlong(av) == 0;
    if (av)
        sysmem_freeptr(av);
    if (off)
        return 0;
    if (parameter_api_getparameter(patcher, box))
        return 1;
    // With allowothers, state 2 also passes: an object that is no parameter yet but could be made
    // one.
    return allowothers && parameter_api_getparameterenablestate(patcher, box) == 2 ? 1 : 0;
}

// Answers 3 for a parameter that is visible or lacks the "parameter_enable" attribute, 1 for a
// parameter whose attribute is marked invisible, 2 for an object with the attribute off that
// reports a minimum and maximum, and 0 for the rest.
long parameter_api_getparameterenablestate(object *patcher, object *box)
{
    object *o = box ? jbox_get_object(box) : nullptr;
    if (!o)
        return 0;
    object *attr = (object *)object_attr_get(o, gensym("parameter_enable"));
    if (parameter_api_getparameter(patcher, box)) {
        if (!attr)
            return 3;
        return object_attr_attr_getlong(o, gensym("parameter_enable"), gensym("invisible")) ? 1 : 3;
    }
    if (attr && !object_attr_getlong(o, gensym("parameter_enable")) &&
        object_attr_getlong(o, gensym("##parameter_hasminmax##")) != 0)
        return 2;
    return 0;
}

symbol *parameter_api_getparamname(object *patcher, object *box)
{
    auto *r = (t_param_object *)parameter_api_getparameter(patcher, box);
    // An empty long name is answered as null, since mappings are keyed by this name and an empty
    // one would identify nothing.
    return r && r->longname && r->longname->s_name[0] ? r->longname : nullptr;
}

/* ---- The "mappings" box ---- */

namespace {

struct t_parameter_mapobj {
    object ob;
    object *top;     // found on first use
    symbol *file;
};

plixclass *s_mapobj_class = nullptr;

object *mapobj_top(t_parameter_mapobj *x)
{
    if (!x->top) {
        object *patcher = nullptr;
        // A failed look-up is not remembered: top stays null and the next message tries again, so
        // a box asked too early recovers by itself.
        if (object_obex_lookup(x, csym_pound_P, &patcher) == 0 && patcher)
            x->top = top_of(patcher);
    }
    return x->top;
}

void *mapobj_new(symbol *, short, atom *)
{
    auto *x = (t_parameter_mapobj *)object_alloc(s_mapobj_class);
    if (x) {
        x->top = nullptr;
        x->file = gensym("");
    }
    return x;
}

/* "midi" and "key" with a number: the mode of that kind on or off; anything else does nothing. */
void mapobj_enablemapping(t_parameter_mapobj *x, symbol *s, long ac, atom *av)
{
    if (ac < 1 || (atom_gettype(av) != A_LONG && atom_gettype(av) != A_FLOAT))
        return;
    object *top = mapobj_top(x);
    t_parameter_map_table *t = top ? parameter_map_frompatcher(top, 1) : nullptr;
    if (!t) {
        object_error(&x->ob, "%s: the box is in no patcher", s->s_name);
        return;
    }
    // The message's own name serves as the kind, which works because "midi" and "key" are the very
    // symbols the kind functions above keep.
    parameter_map_enablemapping(t, s, atom_getlong(av) != 0 ? 1 : 0);
}

void mapobj_dblclick(t_parameter_mapobj *x)
{
    object *top = mapobj_top(x);
    if (!top || !parameter_map_window_open(top))
        object_error(&x->ob, "dblclick: no mappings window for this patcher");
}

void mapobj_open(t_parameter_mapobj *x)
{
    // Opening is put off to the low-priority queue, so the message may come from any thread while
    // the window is made on the main one.
    defer_low(x, PLIX_METHOD(mapobj_dblclick), nullptr, 0, nullptr);
}

// Reads the file named by the first atom, or asks for one in a dialog when there is no name. A
// name that is not found also leads to the dialog, and a cancelled dialog ends quietly without an
// error.
void mapobj_doread(t_parameter_mapobj *x, symbol *, short ac, atom *av)
{
    object *top = mapobj_top(x);
    if (!top || !parameter_map_frompatcher(top, 1))
        return;
    symbol *name = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : gensym("");
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[1] = {PARAMETER_MAP_FILETYPE};
    if (name->s_name[0]) {
        // The test is >= because the terminating zero needs a place too. A longer name is refused,
        // since cutting it short would look for a different file.
        if (strlen(name->s_name) >= sizeof filename) {
            object_error(&x->ob, "read: file name too long");
            return;
        }
        snprintf(filename, sizeof filename, "%s", name->s_name);
        if (locatefile_extended(filename, &path, &type, types, 1) != 0) {
            // Cleared so that the dialog does not start from the name that was just not found.
            filename[0] = 0;
            if (g_params_dialogseams.open_dialog(filename, &path, &type, types, 1) != 0)
                return;
        }
    } else if (g_params_dialogseams.open_dialog(filename, &path, &type, types, 1) != 0) {
        return;
    }
    const t_plixerr err = parameter_map_loadmappings((t_jpatcher *)top, filename, path);
    if (err == -1)
        object_error(&x->ob, "read: cannot read %s", filename);
}

// A given name is written without asking, with path left at 0; without one the dialog starts from
// a default name and fills in both filename and path.
void mapobj_dowrite(t_parameter_mapobj *x, symbol *, short ac, atom *av)
{
    object *top = mapobj_top(x);
    if (!top || !parameter_map_frompatcher(top, 1))
        return;
    symbol *name = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : gensym("");
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    if (name->s_name[0]) {
        if (strlen(name->s_name) >= sizeof filename) {
            object_error(&x->ob, "write: file name too long");
            return;
        }
        snprintf(filename, sizeof filename, "%s", name->s_name);
    } else {
        snprintf(filename, sizeof filename, "%s", "untitled.plixmap");
        t_fourcc type = PARAMETER_MAP_FILETYPE;
        const t_fourcc types[1] = {type};
        if (g_params_dialogseams.saveasdialog_extended(filename, &path, &type, types, 1) != 0)
            return;
    }
    if (parameter_map_savemappings((t_jpatcher *)top, filename, path) != 0)
        object_error(&x->ob, "write: cannot write %s", filename);
}

void mapobj_read(t_parameter_mapobj *x, symbol *s, long ac, atom *av)
{
    // ac is cut to 1 before the cast, so a very long argument list cannot wrap in a short. The
    // worker looks at the first atom only.
    defer(x, PLIX_METHOD(mapobj_doread), s, (short)(ac > 1 ? 1 : ac), av);
}

void mapobj_write(t_parameter_mapobj *x, symbol *s, long ac, atom *av)
{
    defer(x, PLIX_METHOD(mapobj_dowrite), s, (short)(ac > 1 ? 1 : ac), av);
}

/* Setting "file" is a request to load that file; the attribute itself stays empty. */
t_plixerr mapobj_setfile(t_parameter_mapobj *x, void *, long ac, atom *av)
{
    if (ac > 0 && atom_gettype(av) == A_SYM && atom_getsym(av)->s_name[0]) {
        // The load waits in the queue, so it runs after the setter has returned. x->file is not
        // written on this path, which is how the attribute keeps its empty value.
        defer_low(x, PLIX_METHOD(mapobj_doread), gensym("read"), 1, av);
        return PLIX_ERR_NONE;
    }
    x->file = gensym("");
    return PLIX_ERR_NONE;
}

} // namespace

// May be called repeatedly: once the class is there, later calls answer 0 without registering it
// twice.
long parameter_mapobj_init(void)
{
    if (s_mapobj_class)
        return 0;
    plixclass *c = class_new("mappings", PLIX_METHOD(mapobj_new), nullptr, (long)sizeof(t_parameter_mapobj), nullptr,
                             A_GIMME, 0);
    if (!c)
        return -1;
    class_addmethod(c, PLIX_METHOD(mapobj_enablemapping), "midi", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(mapobj_enablemapping), "key", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(mapobj_open), "open", 0);
    class_addmethod(c, PLIX_METHOD(mapobj_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(mapobj_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(mapobj_write), "write", A_GIMME, 0);
    class_addattr(c, attr_offset_new("file", csym_symbol, 0, nullptr, PLIX_METHOD(mapobj_setfile),
                                     (long)offsetof(t_parameter_mapobj, file)));
    class_attr_addattr_parse(c, "file", "style", csym_symbol, 0, "file");
    class_attr_addattr_parse(c, "file", "label", csym_symbol, 0, "\"Mappings File\"");
    class_attr_addattr_parse(c, "file", "save", csym_long, 0, "1");
    class_register(csym_box, c);
    // Set only after the class is complete and registered, since a non-null value is what makes
    // later calls return early and what mapobj_new allocates from.
    s_mapobj_class = c;
    return 0;
}
