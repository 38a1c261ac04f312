/*
** Attribute and text edits of the editing controller: attributes of boxes and cords (and the hide, show,
** click and presentation commands built on them), of the patcher, of named global objects and of
** parameters, the reset to default appearance, and typing into a box. A recorded "setattr" always names one
** target by its moniker and carries the style inheritance it had, so undo brings back "follows its style".
*/
#include "patcher/editing/edits/attributes_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/obex.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/atom_object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include <cassert>
#include <cstdio>
#include <string>
#include <vector>


namespace {

using patcher_private::manager;
using patcher_private::replaying;

// The controller seen as a plain object, the form in which invocation_new takes the target that
// will later receive the replayed message.
object *controller_object(t_jpatchercontroller *c)
{
    // This is a cast, not a lookup: a null controller gives a null object, and
    // hash_setattr_invocation casts the target back the same way.
    return reinterpret_cast<object *>(c);
}

/* Frees the objects held by object atoms of a value that was never handed over. */
void free_objects(long argc, atom *argv)
{
    // The array itself is left alone, since callers pass vectors, stack arrays and sysmem blocks
    // alike. With argc 0 the pointer is not read, so a null array is fine then.
    for (long i = 0; i < argc; i++)
        if (atom_gettype(argv + i) == A_OBJ && atom_getobj(argv + i))
            object_free(atom_getobj(argv + i));
}

/* A message's value count, or -1 when it is negative or more than the atoms that follow it. */
long bounded_count(t_atom_long count, long available)
{
    if (count < 0)
        return -1;
    // The comparison is made before the cast, so a count too large for a long is refused and not
    // cut down into range. With 3 atoms available, a count of 3 gives 3, a count of 4 gives -1 and
    // a count of 0 is valid.
    return count > available ? -1 : (long)count;
}

/* The attribute's current value as a copy that owns its objects (edits_clonevalue), for recording. */
t_plixerr current_value(object *o, symbol *attrname, long *outc, atom **outv)
{
    *outc = 0;
    *outv = nullptr;
    long ac = 0;
    atom *av = nullptr;
    // The error stands until the clone succeeds, so a failed read of the attribute and a failed
    // clone both come back as an error with a null, empty result.
    t_plixerr err = PLIX_ERR_GENERIC;
    if (object_attr_getvalueof(o, attrname, &ac, &av) == PLIX_ERR_NONE)
        err = edits_clonevalue(ac, av, outc, outv);
    // Frees the array that was read, not the objects in it: the caller receives clones and the
    // originals stay as they were.
    if (av)
        sysmem_freeptr(av);
    return err;
}

/* One "setattr" invocation of a value of the target (its objects taken over): name, inheritance, count, value,
   moniker. */
t_plixerr record_value(t_jpatchercontroller *c, t_linklist *list, object *o, symbol *attrname, long vc, atom *vv)
{
    t_dictionary *moniker = jpatcher_monikerforobject(c->c_patcher, o);
    // The value was handed over to this function, so when no moniker can be made its objects are
    // freed here. The atom array remains the caller's.
    if (!moniker) {
        free_objects(vc, vv);
        return PLIX_ERR_GENERIC;
    }
    // For an attribute that styles do not govern, -1 is recorded, which setattr_imp reads as
    // "leave the inheritance alone". A style attribute records the state it has, so undo can put
    // it back along with the value.
    long inherit = object_attr_isstyleattr(o, attrname) ? object_attr_getinherited(o, attrname) : -1;
    // The layout is the message that setattr_imp parses: name, inheritance, count, values, one
    // target. A single font size of 12 gives five atoms: fontsize, 0, 1, 12, moniker. The moniker
    // must stay last, because the match and hash functions look for it there.
    std::vector<atom> args((size_t)vc + 4);
    atom_setsym(&args[0], attrname);
    atom_setlong(&args[1], inherit);
    atom_setlong(&args[2], vc);
    for (long i = 0; i < vc; i++)
        args[(size_t)i + 3] = vv[i];
    atom_setobj(&args[(size_t)vc + 3], moniker);
    return edits_record(c, list, csym_setattr, (long)args.size(), args.data(),
                        jpatchercontroller_match_setattr_invocation, jpatchercontroller_hash_setattr_invocation);
}

/* One "setattr" invocation of the target's current value. */
t_plixerr save_one(t_jpatchercontroller *c, t_linklist *list, object *o, symbol *attrname)
{
    long vc = 0;
    atom *vv = nullptr;
    t_plixerr err = current_value(o, attrname, &vc, &vv);
    if (err != PLIX_ERR_NONE)
        return err;
    // From here on the objects in vv belong to the record, whether it succeeds or not, so only the
    // array is freed below.
    err = record_value(c, list, o, attrname, vc, vv);
    if (vv)
        sysmem_freeptr(vv);
    return err;
}

/* Attributes whose change may re-measure a box: its rectangles are recorded around them, the old ones
   restored after the attribute, so that undo gives back the rectangles the box had and not a new measure. */
bool resizes_box(object *o, symbol *attrname)
{
    static const char *const names[] = {"fontname", "fontsize", "fontface", "style", "parentstyle"};
    // The class flag is tested before the names, because callers cast the object to t_jbox once
    // this returns true. A cord therefore has no rectangles recorded, even for one of the listed
    // attributes.
    plixclass *cl = object_class(o);
    if (!cl || !(cl->c_flags & CLASS_FLAG_BOX))
        return false;
    // Symbols are unique per string, so comparing pointers is enough once gensym has interned the
    // name.
    for (const char *n : names)
        if (attrname == gensym(n))
            return true;
    return false;
}

// Records the patching rectangle, and for a box in presentation the presentation one, of each
// target that the attribute may re-measure. Flag 0 fills the undo list and 1 the do list, as in
// saveattr. Targets that do not resolve are skipped.
void save_rects(t_jpatchercontroller *c, long flag, long targetc, atom *targetv, symbol *attrname)
{
    for (long i = 0; i < targetc; i++) {
        object *o = edits_resolvetarget(c, targetv + i);
        if (!o || !resizes_box(o, attrname))
            continue;
        // One target is passed at a time, because the decision to record depends on the class of
        // each object.
        jpatchercontroller_saveattr(c, flag, 1, targetv + i, csym_patching_rect);
        // Setting the presentation rectangle of a box outside the presentation would measure it anew.
        if (reinterpret_cast<t_jbox *>(o)->b_presentation)
            jpatchercontroller_saveattr(c, flag, 1, targetv + i, csym_presentation_rect);
    }
}

/* The fixed-value commands: a transaction named after the command around one "setattr". */
t_plixerr set_fixed(t_jpatchercontroller *c, const char *command, const char *attrname, t_atom_long value,
                    long argc, atom *argv)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    // While undo or redo is replaying, the value is set without a transaction, since the replayed
    // step already exists and must not be recorded again.
    const bool outside = !replaying(c);
    if (outside)
        jpatchercontroller_begintransaction_command(c, gensym(command));
    atom v;
    atom_setlong(&v, value);
    // Inheritance -1 leaves the style state untouched. The transaction that setattr opens by
    // itself nests inside this one and only raises the depth, so the step keeps the command's
    // name. With no targets setattr fails, nothing is recorded, and an outermost transaction ends
    // without stacking a step.
    t_plixerr err = jpatchercontroller_setattr(c, argc, argv, gensym(attrname), -1, 1, &v);
    if (outside)
        jpatchercontroller_endtransaction(c);
    return err;
}

// Two records match when they carry the same selector and attribute name. The values are not
// compared, and no target is needed, because the patcher is the one object this message is for.
long match_setpatcherattr(t_invocation *a, t_invocation *b)
{
    return a && b && a->i_selector == b->i_selector && a->i_argc >= 1 && b->i_argc >= 1 &&
           atom_getsym(a->i_argv) == atom_getsym(b->i_argv);
}

// Sends patcherattrchange from the patcher with the attribute object as data. It is called after
// the value is set, so a receiver that reads the attribute finds the new value.
void notify_patcherattr(t_jpatchercontroller *c, symbol *attrname)
{
    object *attr = object_attr_get(c->c_patcher, attrname);
    object_notify(c->c_patcher, psym_patcherattrchange, attr);
}

/* The box's text from its text field, or null when it has none. */
const char *attributes_box_text(t_jbox *b)
{
    // A box without a text field gives null, which savetext reports as an error. An empty text is
    // not null and is recorded like any other.
    if (!b || !b->b_textfield)
        return nullptr;
    return textfield_gettext(b->b_textfield);
}

// Unlike edits_resolvetarget, this returns boxes and no cords, as text, groups and default
// appearance concern boxes alone.
t_jbox *attributes_resolve_box(t_jpatchercontroller *c, atom *a)
{
    return jpatcher_boxfromatom(c->c_patcher, a);
}

// Each call makes a moniker of its own, because edits_record takes over the objects in its
// arguments. One moniker must not be shared by two records. The object in the atom may be null,
// which callers check before recording.
atom moniker_atom(t_jpatchercontroller *c, object *o)
{
    atom a;
    atom_setobj(&a, jpatcher_monikerforobject(c->c_patcher, o));
    return a;
}

/* Runs fn with the open command switched to cmd, so that the recording calls fill cmd. */
template <typename Fn> void with_command(t_jpatchercontroller *c, t_undoable_command *cmd, Fn fn)
{
    // edits_record asserts that the list it fills belongs to the open command. Without the switch,
    // recording into the separate typing commands would trip that assertion, or be refused when no
    // transaction is open. The earlier command, possibly null, is put back afterwards, and the
    // depth is not touched.
    t_undoable_command *saved = c->c_opencommand;
    c->c_opencommand = cmd;
    fn();
    c->c_opencommand = saved;
}

} // namespace

/* ---- What the attribute and cord edits share ---- */

long edits_iscord(object *o)
{
    // Class names are symbols, so the pointer comparison is a full test. Null is accepted and
    // counts as no cord.
    return o && object_classname(o) == csym_jpatchline ? 1 : 0;
}

// Turns a target atom into the live object: a symbol is taken as a box id, an object is resolved
// as a moniker. The result is null for other atom types and for targets that no longer exist, and
// the edits then skip that target.
object *edits_resolvetarget(t_jpatchercontroller *c, atom *a)
{
    if (!c || !a)
        return nullptr;
    if (atom_gettype(a) == A_SYM)
        return reinterpret_cast<object *>(jpatcher_getboxfromid(c->c_patcher, atom_getsym(a)));
    if (atom_gettype(a) != A_OBJ || !atom_getobj(a))
        return nullptr;
    object *o = jpatcher_objectformoniker(c->c_patcher, static_cast<object *>(atom_getobj(a)));
    if (!o)
        return nullptr;
    // An object found through a moniker must be a box or a cord. Anything else that a moniker can
    // name is refused here, so box and cord edits cannot reach it.
    plixclass *cl = object_class(o);
    if (cl && (cl->c_flags & CLASS_FLAG_BOX))
        return o;
    return edits_iscord(o) ? o : nullptr;
}

// Finds an attribute in the table the object itself carries, and gives null when the object has no
// table or no such entry. The result is the stored attribute and no copy, so callers clone it
// before recording it.
object *edits_instanceattr(object *o, symbol *attrname)
{
    object *table = nullptr;
    object *own = nullptr;
    if (!o || !attrname || object_obex_lookup(o, csym_attributes, &table) != PLIX_ERR_NONE || !table)
        return nullptr;
    hashtab_lookup(reinterpret_cast<t_hashtab *>(table), attrname, &own);
    return own;
}

// Builds an invocation addressed to the controller and adds it to the open command. The objects in
// argv are taken over even when this fails, so callers must not free them afterwards. The atom
// array stays the caller's; many callers pass a vector or a stack array.
t_plixerr edits_record(t_jpatchercontroller *c, t_linklist *list, symbol *selector, long argc, atom *argv,
                       t_invocation_matchfn match, t_invocation_keyfn key)
{
    if (!c || !c->c_opencommand || !list) {
        free_objects(argc, argv);
        return PLIX_ERR_GENERIC;
    }
    // The list must be one of the open command's own two. An invocation added to another command's
    // list would escape that command's sealing and cancelling.
    assert(list == c->c_opencommand->c_do || list == c->c_opencommand->c_undo);
    t_invocation *inv = invocation_new(controller_object(c), selector, argc, argv);
    if (!inv) {
        free_objects(argc, argv);
        return PLIX_ERR_GENERIC;
    }
    return undoable_command_add_invocation(c->c_opencommand, list, 1, inv, match, key);
}

// Copies a value and clones each object in it, so that the record outlives the original and can
// free what it holds. An empty value succeeds with a null array, so callers test the array before
// freeing it.
t_plixerr edits_clonevalue(long argc, atom *argv, long *outc, atom **outv)
{
    *outc = 0;
    *outv = nullptr;
    if (argc <= 0)
        return PLIX_ERR_NONE;
    auto *copy = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)argc * (t_ptr_size)sizeof(atom)));
    if (!copy)
        return PLIX_ERR_GENERIC;
    for (long i = 0; i < argc; i++) {
        copy[i] = argv[i];
        if (atom_gettype(argv + i) != A_OBJ || !atom_getobj(argv + i))
            continue;
        // The recorded value owns its objects: one that cannot be cloned cannot be recorded.
        object *clone = atom_object_clone(static_cast<object *>(atom_getobj(argv + i)));
        if (!clone) {
            // Entries below i already hold clones and are freed. Entry i still holds the caller's
            // own object, copied by the plain assignment above, so it must stay out of the count.
            free_objects(i, copy);
            sysmem_freeptr(copy);
            return PLIX_ERR_GENERIC;
        }
        atom_setobj(copy + i, clone);
    }
    *outc = argc;
    *outv = copy;
    return PLIX_ERR_NONE;
}

// Adds one object to the view's selection. Since undo and redo in the controller clear the
// selection first and setattr_imp calls this while replaying, the objects a step touched end up
// selected.
void edits_select(t_jpatchercontroller *c, object *o)
{
    // Without a view there is no selection to change, and while a log file is being loaded the
    // selection is left alone.
    if (!c || !o || !c->c_view || undomanager_inside_loadfromlogfile(manager(c)))
        return;
    // Cords and boxes are kept in two separate selection attributes, so selecting a cord leaves
    // the selected boxes as they are.
    symbol *attr = edits_iscord(o) ? csym_selectedlines : csym_selectedboxes;
    long ac = 0;
    atom *av = nullptr;
    object_attr_getvalueof(c->c_view, attr, &ac, &av);
    // The attribute is written as a whole, so the present selection is copied and the new object
    // goes at its end. Setting just the new object would deselect the rest.
    std::vector<atom> sel;
    for (long i = 0; i < ac; i++) {
        if (atom_gettype(av + i) == A_OBJ && atom_getobj(av + i) == o) {
            sysmem_freeptr(av);
            return;   // selected already
        }
        sel.push_back(av[i]);
    }
    if (av)
        sysmem_freeptr(av);
    atom a;
    atom_setobj(&a, o);
    sel.push_back(a);
    object_attr_setvalueof(c->c_view, attr, (long)sel.size(), sel.data());
}

extern "C" {

/* ---- Box and cord attributes ---- */

t_plixerr jpatchercontroller_setattr(t_jpatchercontroller *c, long targetc, atom *targetv, symbol *attrname,
                                     long inheritance, long argc, atom *argv)
{
    // Zero targets pass this check but fail in setattr_imp, which wants at least one: with one
    // value and no target the message has 4 atoms, and 4 - 3 - 1 leaves 0.
    if (!c || !attrname || argc < 0 || targetc < 0 || (argc > 0 && !argv) || (targetc > 0 && !targetv))
        return PLIX_ERR_GENERIC;
    // The message is built in the same form as a recorded one, so a direct edit and a replay run
    // through the same code. The targets follow the values without a count of their own, since it
    // can be derived from the total.
    std::vector<atom> msg((size_t)(3 + argc + targetc));
    atom_setsym(&msg[0], attrname);
    atom_setlong(&msg[1], inheritance);
    atom_setlong(&msg[2], argc);
    for (long i = 0; i < argc; i++)
        msg[(size_t)(3 + i)] = argv[i];
    for (long i = 0; i < targetc; i++)
        msg[(size_t)(3 + argc + i)] = targetv[i];
    return jpatchercontroller_setattr_imp(c, csym_setattr, (long)msg.size(), msg.data());
}

// Runs a "setattr" message, either as a new edit or on behalf of undo and redo. A new edit records
// the old state, sets the value and records the new state inside a transaction; a replay just sets
// and selects. The message holds name, inheritance, count, values and one or more targets.
t_plixerr jpatchercontroller_setattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv || atom_gettype(argv) != A_SYM || !atom_getsym(argv))
        return PLIX_ERR_GENERIC;
    symbol *attrname = atom_getsym(argv);
    const t_atom_long inheritance = atom_getlong(argv + 1);
    // For hidden, -1, 1, 1, box there are 5 atoms, so 2 follow the count. One is the value at
    // index 3, and the one left over is the target at index 4.
    const long n = bounded_count(atom_getlong(argv + 2), argc - 3);
    if (n < 0 || argc - 3 - n < 1)
        return PLIX_ERR_GENERIC;
    atom *values = argv + 3;
    atom *targets = argv + 3 + n;
    const long targetc = argc - 3 - n;
    const bool outside = !replaying(c);
    const t_atom_long depth = c->c_depth;
    if (outside) {
        jpatchercontroller_begintransaction(c, "setattr");
        // Undo runs its list from the front and new records go to the front, so rectangles saved
        // before the attribute are restored after it. Swapping these two calls would let the
        // restored font size re-measure a box whose rectangle had just been put back.
        save_rects(c, 0, targetc, targets, attrname);
        jpatchercontroller_saveattr(c, 0, targetc, targets, attrname);
    }
    for (long i = 0; i < targetc; i++) {
        object *o = edits_resolvetarget(c, targets + i);
        // A target that is gone does not stop the others, and the call still reports success.
        if (!o)
            continue;
        if (!outside)
            edits_select(c, o);
        object_attr_setvalueof(o, attrname, n, n ? values : nullptr);
        // Done after the value is set, so the recorded state has the last word over whatever
        // setting the value did to the inheritance. Only 1 passes true as the last argument.
        if (inheritance != -1)
            object_attr_setinherited(o, attrname, (long)inheritance, inheritance == 1);
    }
    if (outside) {
        // The new state is read back from the objects and not taken from the message, so redo sets
        // what the attributes really hold. The do list runs oldest first, so here the attribute
        // comes before the rectangles.
        jpatchercontroller_saveattr(c, 1, targetc, targets, attrname);
        save_rects(c, 1, targetc, targets, attrname);
        jpatchercontroller_endtransaction(c);
    }
    assert(c->c_depth == depth);   // an edit closes what it opened, also when nested
    (void)depth;
    return PLIX_ERR_NONE;
}

// Records the present value of one attribute for each target, into the undo list for flag 0 and
// the do list otherwise. It must be called once before and once after the change, inside an open
// transaction.
t_plixerr jpatchercontroller_saveattr(t_jpatchercontroller *c, long flag, long targetc, atom *targetv,
                                      symbol *attrname)
{
    if (!c || !c->c_opencommand || !attrname || targetc < 0 || (targetc > 0 && !targetv))
        return PLIX_ERR_GENERIC;
    t_linklist *list = flag ? c->c_opencommand->c_do : c->c_opencommand->c_undo;
    for (long i = 0; i < targetc; i++) {
        // Targets may be of mixed classes, so those without the attribute are passed over, as are
        // those that cannot be resolved. Failures of single records are not reported either.
        object *o = edits_resolvetarget(c, targetv + i);
        if (o && object_attr_get(o, attrname))
            save_one(c, list, o, attrname);
    }
    return PLIX_ERR_NONE;
}

// Records a value that the caller supplies, for edits where the old value can no longer be read
// from the target. The objects in argv are taken over, also when the arguments are refused, but
// the array stays the caller's.
t_plixerr jpatchercontroller_savevalue(t_jpatchercontroller *c, long flag, object *target, symbol *attrname,
                                       long argc, atom *argv)
{
    if (!c || !c->c_opencommand || !target || !attrname || argc < 0 || (argc > 0 && !argv)) {
        if (argc > 0 && argv)
            free_objects(argc, argv);
        return PLIX_ERR_GENERIC;
    }
    t_linklist *list = flag ? c->c_opencommand->c_do : c->c_opencommand->c_undo;
    // The size before recording tells whether a new invocation was really added. If the list did
    // not grow by one, its front entry is some other record and must not be moved.
    const t_atom_long before = linklist_getsize(list);
    const t_plixerr err = record_value(c, list, target, attrname, argc, argv);
    // Undo runs newest first; a whole value taken while the edit runs is put back after the attribute steps
    // recorded before it, whose replay would otherwise undo it again.
    if (err == PLIX_ERR_NONE && !flag && linklist_getsize(list) == before + 1) {
        void *inv = linklist_getindex(list, 0);
        linklist_chuckindex(list, 0);
        linklist_append(list, inv);
    }
    return err;
}

// Decides whether two recorded "setattr" invocations concern the same attribute of the same
// object. Values and inheritance are left out of the comparison, so two records of one attribute
// match however much they differ there.
long jpatchercontroller_match_setattr_invocation(t_invocation *a, t_invocation *b)
{
    static symbol *const setattr = csym_setattr;
    if (!a || !b || a->i_selector != setattr || b->i_selector != setattr || a->i_argc <= 2 || b->i_argc <= 2)
        return 0;
    if (atom_getsym(a->i_argv) != atom_getsym(b->i_argv))
        return 0;
    // What remains after name, inheritance, count and values is the number of targets. A rectangle
    // record has 8 atoms, and 8 - 3 - 4 gives 1. Less than 1 means that the count does not fit the
    // message.
    const t_atom_long resta = a->i_argc - 3 - atom_getlong(a->i_argv + 2);
    const t_atom_long restb = b->i_argc - 3 - atom_getlong(b->i_argv + 2);
    if (resta != restb || resta < 1)
        return 0;
    // The target is the last atom whatever the number of values, so it is found from the end. A
    // target given by box id instead of moniker does not match here.
    atom *ta = a->i_argv + a->i_argc - 1;
    atom *tb = b->i_argv + b->i_argc - 1;
    if (atom_gettype(ta) != A_OBJ || atom_gettype(tb) != A_OBJ)
        return 0;
    return jpatcher_comparemonikers(nullptr, static_cast<object *>(atom_getobj(ta)),
                                    static_cast<object *>(atom_getobj(tb)));
}

// The key must be equal for any two invocations that the match accepts. Monikers are separate
// dictionaries even when they name the same object, so the key uses the object they resolve to and
// not the moniker's address.
void *jpatchercontroller_hash_setattr_invocation(t_invocation *inv)
{
    if (!inv || inv->i_argc < 3 || !inv->i_target)
        return nullptr;
    // The target was set by edits_record, which addresses its invocations to the controller, so
    // the cast back is valid for these records.
    auto *c = reinterpret_cast<t_jpatchercontroller *>(inv->i_target);
    object *target = nullptr;
    atom *t = inv->i_argv + inv->i_argc - 1;
    if (atom_gettype(t) == A_OBJ && atom_getobj(t))
        target = jpatcher_objectformoniker(c->c_patcher, static_cast<object *>(atom_getobj(t)));
    // An unresolved target leaves the name alone as the key: the match still decides.
    return reinterpret_cast<void *>(reinterpret_cast<t_ptr_int>(atom_getsym(inv->i_argv)) +
                                    reinterpret_cast<t_ptr_int>(target));
}

// Hiding and showing write the same attribute with 1 and 0. The transaction names differ, so a
// show right after a hide is not merged into the hide step.
t_plixerr jpatchercontroller_hideobjects_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_fixed(c, "hide", "hidden", 1, argc, argv);
}

t_plixerr jpatchercontroller_showobjects_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_fixed(c, "show", "hidden", 0, argc, argv);
}

// As with hiding, this and the next command share one attribute and differ in its value and in the
// name of the step.
t_plixerr jpatchercontroller_ignoreclick_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_fixed(c, "ignoreclick", "ignoreclick", 1, argc, argv);
}

t_plixerr jpatchercontroller_respondtoclick_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_fixed(c, "respondtoclick", "ignoreclick", 0, argc, argv);
}

/* Taking boxes into or out of presentation. Either way the presentation rectangle is set anew (to the
   patching one, or cleared), so each change of a box records its own undo pair: the flag it had, then the
   presentation rectangle it had, and its own do invocation. None are merged, so that undo runs the changes
   newest first and redo oldest first even when one step takes a box out and back in. */
static t_plixerr set_presentation(t_jpatchercontroller *c, const char *command, t_atom_long value, long argc,
                                  atom *argv)
{
    if (!c || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    // A replay needs the bare change alone: the step being replayed holds its own flag and
    // rectangle records.
    if (replaying(c))
        return set_fixed(c, command, "presentation", value, argc, argv);
    symbol *presentation = csym_presentation, *rect = csym_presentation_rect;
    jpatchercontroller_begintransaction_command(c, gensym(command));
    for (long i = 0; i < argc; i++) {
        object *o = edits_resolvetarget(c, argv + i);
        plixclass *cl = o ? object_class(o) : nullptr;
        // Cords, unresolved targets and boxes without the attribute are skipped. The flag test
        // also makes the cast to t_jbox below valid.
        if (!cl || !(cl->c_flags & CLASS_FLAG_BOX) || !object_attr_get(o, presentation))
            continue;
        auto *b = reinterpret_cast<t_jbox *>(o);
        t_linklist *undo = c->c_opencommand->c_undo;
        // The undo list runs front first and each record goes to its front: the rectangle first, so that
        // it is set after the flag, which would otherwise leave the patching rectangle or nothing in its
        // place. A box out of presentation may keep one too (set by name), which entering replaces.
        const t_rect &r = b->b_presentation_rect;
        // The rectangle is read here, before the flag changes, because r refers to the live field
        // and setting the flag rewrites it. A box outside presentation with an all-zero rectangle
        // has nothing to keep, so no record is made.
        if (b->b_presentation || r.x != 0 || r.y != 0 || r.width != 0 || r.height != 0) {
            atom args[8];
            atom_setsym(args, rect);
            // The message is name, -1, 4, four floats, moniker: 8 atoms. For a box removed from
            // presentation at 10 20 60 22, undo first sets the flag to 1 and then puts back 10 20
            // 60 22.
            atom_setlong(args + 1, -1);
            atom_setlong(args + 2, 4);
            atom_setfloat(args + 3, r.x);
            atom_setfloat(args + 4, r.y);
            atom_setfloat(args + 5, r.width);
            atom_setfloat(args + 6, r.height);
            args[7] = moniker_atom(c, o);
            if (atom_getobj(args + 7))
                edits_record(c, undo, csym_setattr, 8, args, nullptr, nullptr);
        }
        // "setattr presentation" (no inheritance, one value) of the flag it had, then of the new one.
        atom flag[5];
        atom_setsym(flag, presentation);
        atom_setlong(flag + 1, -1);
        atom_setlong(flag + 2, 1);
        atom_setlong(flag + 3, b->b_presentation ? 1 : 0);
        flag[4] = moniker_atom(c, o);
        if (atom_getobj(flag + 4))
            edits_record(c, undo, csym_setattr, 5, flag, nullptr, nullptr);
        // The same atoms now serve for the new value. The moniker in the last slot went to the
        // undo record, so the do record gets another one below.
        atom_setlong(flag + 3, value);
        object_attr_setvalueof(o, presentation, 1, flag + 3);
        // Redo replays every change, for the same reason: out and back in gives the patching rectangle.
        flag[4] = moniker_atom(c, o);
        if (atom_getobj(flag + 4))
            edits_record(c, c->c_opencommand->c_do, csym_setattr, 5, flag, nullptr, nullptr);
    }
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_addtopresentation_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_presentation(c, "addtopresentation", 1, argc, argv);
}

t_plixerr jpatchercontroller_removefrompresentation_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    return set_presentation(c, "removefrompresentation", 0, argc, argv);
}

// Passes the colour on as a value of four floats in the order red, green, blue, alpha. Recording,
// inheritance and target handling are those of setattr.
t_plixerr jpatchercontroller_setcolorattr(t_jpatchercontroller *c, long targetc, atom *targetv, symbol *attrname,
                                          long inheritance, const t_jrgba *color)
{
    if (!color)
        return PLIX_ERR_GENERIC;
    atom v[4];
    atom_setfloat(v, color->red);
    atom_setfloat(v + 1, color->green);
    atom_setfloat(v + 2, color->blue);
    atom_setfloat(v + 3, color->alpha);
    return jpatchercontroller_setattr(c, targetc, targetv, attrname, inheritance, 4, v);
}

// Sets one attribute for each entry of a dictionary, named by prefix, underscore and key: prefix
// "bg" and key "color" set "bg_color". Each setattr is an edit by itself, so a caller that wants
// one undo step should open a transaction around the call.
t_plixerr jpatchercontroller_dictionary_setattr(t_jpatchercontroller *c, symbol *prefix, t_dictionary *d,
                                                long inheritance, long targetc, atom *targetv)
{
    if (!c || !prefix || !d)
        return PLIX_ERR_GENERIC;
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &nkeys, &keys) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    t_plixerr err = PLIX_ERR_NONE;
    for (long i = 0; i < nkeys; i++) {
        char name[512];
        // A name that does not fit is cut to 511 characters, and the shortened name is the one
        // looked up.
        std::snprintf(name, sizeof name, "%s_%s", prefix->s_name, keys[i]->s_name);
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, keys[i], &ac, &av) != PLIX_ERR_NONE)
            continue;
        // The result is that of the last entry set. An entry whose atoms cannot be read is skipped
        // and does not change it.
        err = jpatchercontroller_setattr(c, targetc, targetv, gensym(name), inheritance, ac, av);
    }
    if (keys)
        dictionary_freekeys(d, nkeys, keys);
    return err;
}

/* ---- Patcher attributes ---- */

t_plixerr jpatchercontroller_setpatcherattr(t_jpatchercontroller *c, symbol *attrname, long argc, atom *argv)
{
    if (!c || !attrname || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // The layout is name, count, values. It lacks the inheritance and target of "setattr", because
    // the patcher itself is the target and style inheritance is not recorded for it.
    std::vector<atom> msg((size_t)(2 + argc));
    atom_setsym(&msg[0], attrname);
    atom_setlong(&msg[1], argc);
    for (long i = 0; i < argc; i++)
        msg[(size_t)(2 + i)] = argv[i];
    return jpatchercontroller_setpatcherattr_imp(c, csym_setpatcherattr, (long)msg.size(), msg.data());
}

t_plixerr jpatchercontroller_setpatcherattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 2 || !argv || atom_gettype(argv) != A_SYM)
        return PLIX_ERR_GENERIC;
    symbol *attrname = atom_getsym(argv);
    // The values must fit the atoms after the count. A message of just a name and count 0 is valid
    // and sets an empty value.
    const long n = bounded_count(atom_getlong(argv + 1), argc - 2);
    if (!attrname || n < 0)
        return PLIX_ERR_GENERIC;
    object *p = reinterpret_cast<object *>(c->c_patcher);
    // On replay the value is set and announced without recording. The notice is needed here too,
    // or receivers would miss a change made by undo.
    if (replaying(c)) {
        object_attr_setvalueof(p, attrname, n, n ? argv + 2 : nullptr);
        notify_patcherattr(c, attrname);
        return PLIX_ERR_NONE;
    }
    jpatchercontroller_begintransaction_localized(c, psym_patcherattrchange);
    jpatchercontroller_savepatcherattr(c, 0, attrname);
    object_attr_setvalueof(p, attrname, n, n ? argv + 2 : nullptr);
    notify_patcherattr(c, attrname);
    // The new value is read after the notice went out, so the do record holds what the attribute
    // has once the receivers have reacted.
    jpatchercontroller_savepatcherattr(c, 1, attrname);
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

// Counterpart of saveattr for the patcher. Flag 0 records into the undo list and any other value
// into the do list.
t_plixerr jpatchercontroller_savepatcherattr(t_jpatchercontroller *c, long flag, symbol *attrname)
{
    if (!c || !c->c_opencommand || !attrname)
        return PLIX_ERR_GENERIC;
    long vc = 0;
    atom *vv = nullptr;
    t_plixerr err = current_value(reinterpret_cast<object *>(c->c_patcher), attrname, &vc, &vv);
    if (err != PLIX_ERR_NONE)
        return err;
    std::vector<atom> args((size_t)vc + 2);
    atom_setsym(&args[0], attrname);
    atom_setlong(&args[1], vc);
    for (long i = 0; i < vc; i++)
        args[(size_t)i + 2] = vv[i];
    // The objects moved into args with the copied atoms, so freeing the array releases nothing
    // they refer to.
    if (vv)
        sysmem_freeptr(vv);
    t_linklist *list = flag ? c->c_opencommand->c_do : c->c_opencommand->c_undo;
    return edits_record(c, list, csym_setpatcherattr, (long)args.size(), args.data(), match_setpatcherattr,
                        nullptr);
}

/* ---- Freezing and instance attributes ---- */

t_plixerr jpatchercontroller_savefreeze(t_jpatchercontroller *c, long flag, object *o, symbol *attrname)
{
    // Refused while replaying, unlike saveattr, which tests for an open command but not for a
    // replay.
    if (!c || !c->c_opencommand || replaying(c) || !o || !attrname || !object_attr_get(o, attrname))
        return PLIX_ERR_GENERIC;
    const long frozen = object_attr_frozen(o, attrname);
    long vc = 0;
    atom *vv = nullptr;
    // An attribute that is not frozen has no frozen value, so it is recorded with count 0. On
    // replay the 0 after the name then means "unfreeze".
    if (frozen) {
        long fc = 0;
        atom *fv = nullptr;
        object_attr_getvalueof_frozen(o, attrname, 1, &fc, &fv);
        const t_plixerr err = edits_clonevalue(fc, fv, &vc, &vv);
        if (fv)
            sysmem_freeptr(fv);
        if (err != PLIX_ERR_NONE)
            return err;
    }
    t_dictionary *moniker = jpatcher_monikerforobject(c->c_patcher, o);
    if (!moniker) {
        free_objects(vc, vv);
        if (vv)
            sysmem_freeptr(vv);
        return PLIX_ERR_GENERIC;
    }
    // The layout is name, frozen flag, count, values, moniker. A frozen single value gives 5
    // atoms, an unfrozen attribute 4.
    std::vector<atom> args((size_t)vc + 4);
    atom_setsym(&args[0], attrname);
    atom_setlong(&args[1], frozen);
    atom_setlong(&args[2], vc);
    for (long i = 0; i < vc; i++)
        args[(size_t)i + 3] = vv[i];
    atom_setobj(&args[(size_t)vc + 3], moniker);
    if (vv)
        sysmem_freeptr(vv);
    t_linklist *list = flag ? c->c_opencommand->c_do : c->c_opencommand->c_undo;
    // No match function is given, so two freeze records of one attribute are not compared with
    // each other by the rules of "setattr".
    return edits_record(c, list, psym_freezeattr, (long)args.size(), args.data(), nullptr, nullptr);
}

t_plixerr jpatchercontroller_freezeattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 4 || !argv || atom_gettype(argv) != A_SYM || !atom_getsym(argv))
        return PLIX_ERR_GENERIC;
    symbol *attrname = atom_getsym(argv);
    // The last atom is the moniker, so four atoms are not available to the values: with 5 atoms at
    // most one value is accepted. A larger count would take the moniker for a value.
    const long n = bounded_count(atom_getlong(argv + 2), argc - 4);
    if (n < 0 || atom_gettype(argv + argc - 1) != A_OBJ)
        return PLIX_ERR_GENERIC;
    object *o = jpatcher_objectformoniker(c->c_patcher, static_cast<object *>(atom_getobj(argv + argc - 1)));
    if (!o || !object_attr_get(o, attrname))
        return PLIX_ERR_GENERIC;
    // Unfreezing is done only when the attribute is frozen now. If it is not, the wanted state is
    // already there and that counts as success.
    if (!atom_getlong(argv + 1))
        return object_attr_frozen(o, attrname) ? object_attr_freeze(o, attrname, 0) : (t_plixerr)PLIX_ERR_NONE;
    // Freezing has to come first, because the recorded value is then written over the frozen value
    // that this step set up.
    const t_plixerr err = object_attr_freeze(o, attrname, 1);
    if (err != PLIX_ERR_NONE)
        return err;
    // The value frozen then, not the one the attribute holds now.
    return object_attr_attr_setvalueof(o, attrname, ksym_freezevalue, n, n ? argv + 3 : nullptr);
}

// Records whether the object has an attribute of its own by this name, and if so a clone of it.
// Called before and after adding or removing such an attribute, it gives instanceattr_imp the
// state to restore on each side.
t_plixerr jpatchercontroller_saveinstanceattr(t_jpatchercontroller *c, long flag, object *o, symbol *attrname)
{
    if (!c || !c->c_opencommand || replaying(c) || !o || !attrname)
        return PLIX_ERR_GENERIC;
    object *own = edits_instanceattr(o, attrname);
    object *copy = nullptr;
    // If the attribute exists but cannot be cloned, nothing is recorded: a record that says
    // "absent" would delete it on replay.
    if (own && !(copy = atom_object_clone(own)))
        return PLIX_ERR_GENERIC;
    t_dictionary *moniker = jpatcher_monikerforobject(c->c_patcher, o);
    if (!moniker) {
        if (copy)
            object_free(copy);
        return PLIX_ERR_GENERIC;
    }
    std::vector<atom> args;
    atom a;
    atom_setsym(&a, attrname);
    args.push_back(a);
    // The flag fixes the length of the message: name, 1, attribute, moniker is 4 atoms, and name,
    // 0, moniker is 3. The replay checks the length against the flag.
    atom_setlong(&a, copy ? 1 : 0);
    args.push_back(a);
    if (copy) {
        atom_setobj(&a, copy);
        args.push_back(a);
    }
    atom_setobj(&a, moniker);
    args.push_back(a);
    t_linklist *list = flag ? c->c_opencommand->c_do : c->c_opencommand->c_undo;
    return edits_record(c, list, csym_instanceattr, (long)args.size(), args.data(), nullptr, nullptr);
}

t_plixerr jpatchercontroller_instanceattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv || atom_gettype(argv) != A_SYM || !atom_getsym(argv))
        return PLIX_ERR_GENERIC;
    symbol *attrname = atom_getsym(argv);
    const bool present = atom_getlong(argv + 1) != 0;
    // The length is checked exactly, so the attribute at index 2 and the moniker at the end cannot
    // be mistaken for each other.
    if ((present && (argc != 4 || atom_gettype(argv + 2) != A_OBJ || !atom_getobj(argv + 2))) ||
        (!present && argc != 3) || atom_gettype(argv + argc - 1) != A_OBJ)
        return PLIX_ERR_GENERIC;
    object *o = jpatcher_objectformoniker(c->c_patcher, static_cast<object *>(atom_getobj(argv + argc - 1)));
    if (!o)
        return PLIX_ERR_GENERIC;
    // An attribute already there is removed in both cases: when the record says "absent" that is
    // the whole job, otherwise it makes room for the recorded one.
    if (edits_instanceattr(o, attrname))
        object_deleteattr(o, attrname);
    if (!present)
        return PLIX_ERR_NONE;
    // The recorded copy stays with the step, which may run again: the object gets a copy of it.
    object *copy = atom_object_clone(static_cast<object *>(atom_getobj(argv + 2)));
    if (!copy)
        return PLIX_ERR_GENERIC;
    const t_plixerr err = object_addattr(o, copy);
    // On success the object has the copy and it must not be freed here. Only a refused copy still
    // belongs to this function.
    if (err != PLIX_ERR_NONE)
        object_free(copy);
    return err;
}

/* ---- Global and parameter attributes ---- */

t_plixerr jpatchercontroller_setglobalattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_SYM)
        return PLIX_ERR_GENERIC;
    symbol *name = atom_getsym(argv);
    symbol *attrname = atom_getsym(argv + 1);
    const long n = bounded_count(atom_getlong(argv + 2), argc - 3);
    // The object is reached through the symbol it is bound to, so a name with nothing bound to it
    // is an error.
    if (!name || !attrname || name == csym_emptyname || n < 0 || !name->s_thing)
        return PLIX_ERR_GENERIC;
    // Nothing is recorded in this transaction. When it is the outermost one, its do list is still
    // empty at the end, so it is freed without becoming an undo step.
    jpatchercontroller_begintransaction(c, "setglobalattr");
    object_attr_setvalueof(name->s_thing, attrname, n, n ? argv + 3 : nullptr);
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_setparameterattr(t_jpatchercontroller *c, symbol *paramname, symbol *attrname,
                                              long argc, atom *argv)
{
    if (!c || !paramname || !attrname || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // The layout is parameter name, attribute name, count, values. The parameter is found by name
    // and not by moniker, so there is no target atom at the end.
    std::vector<atom> msg((size_t)(3 + argc));
    atom_setsym(&msg[0], paramname);
    atom_setsym(&msg[1], attrname);
    atom_setlong(&msg[2], argc);
    for (long i = 0; i < argc; i++)
        msg[(size_t)(3 + i)] = argv[i];
    return jpatchercontroller_setparameterattr_imp(c, psym_setparameterattr, (long)msg.size(), msg.data());
}

t_plixerr jpatchercontroller_setparameterattr_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 3 || !argv || atom_gettype(argv) != A_SYM || atom_gettype(argv + 1) != A_SYM)
        return PLIX_ERR_GENERIC;
    symbol *paramname = atom_getsym(argv);
    symbol *attrname = atom_getsym(argv + 1);
    // The parameter is looked up by the name in the message, on replay as well, so a recorded
    // message must carry the name the parameter has at the time it runs.
    object *po = g_jpatchercontroller_attr_seams.parameter_get_param_object(c->c_patcher, paramname);
    const long n = bounded_count(atom_getlong(argv + 2), argc - 3);
    if (!po || !attrname || n < 0)
        return PLIX_ERR_GENERIC;
    atom *values = n ? argv + 3 : nullptr;
    if (replaying(c)) {
        object_attr_setvalueof(po, attrname, n, values);
        return PLIX_ERR_NONE;
    }
    jpatchercontroller_begintransaction_localized(c, psym_parameterattrchange);
    long oc = 0;
    atom *ov = nullptr;
    // The old value has to be read and cloned before the new one is set, since afterwards it could
    // not be had from the parameter.
    object_attr_getvalueof(po, attrname, &oc, &ov);
    long vc = 0;
    atom *vv = nullptr;
    t_plixerr cloned = edits_clonevalue(oc, ov, &vc, &vv);
    if (ov)
        sysmem_freeptr(ov);
    object_attr_setvalueof(po, attrname, n, values);
    // If the old value could not be cloned, the new value is still set but no record is made, as
    // half a pair could not be undone.
    if (cloned == PLIX_ERR_NONE) {
        // Named by the long name it has now: a rename through the long name finds its parameter on undo.
        std::vector<atom> undo((size_t)vc + 3);
        // Say "Gain" is renamed to "Level" through its long name. Undo is recorded under "Level",
        // the name it then finds, and redo keeps "Gain", which is the name again once undo has
        // run.
        atom_setsym(&undo[0], object_attr_getsym(po, psym_parameter_longname));
        atom_setsym(&undo[1], attrname);
        atom_setlong(&undo[2], vc);
        for (long i = 0; i < vc; i++)
            undo[(size_t)i + 3] = vv[i];
        if (vv)
            sysmem_freeptr(vv);
        long dc = 0;
        atom *dv = nullptr;
        // The do record is the whole message, its 3 leading atoms and n values, with objects
        // cloned because the caller keeps its own. It is prepared before either record is made, so
        // that both are added or neither is.
        if (edits_clonevalue(3 + n, argv, &dc, &dv) == PLIX_ERR_NONE) {
            edits_record(c, c->c_opencommand->c_undo, psym_setparameterattr, (long)undo.size(), undo.data(),
                         nullptr, nullptr);
            edits_record(c, c->c_opencommand->c_do, psym_setparameterattr, dc, dv, nullptr, nullptr);
            sysmem_freeptr(dv);
        } else {
            // The undo values were not handed to a record on this path, so their clones are freed
            // here.
            free_objects((long)undo.size(), undo.data());
        }
    }
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

/* ---- Default appearance ---- */

t_plixerr jpatchercontroller_setdefaults(t_jpatchercontroller *c, long argc, atom *argv, long keepstyle)
{
    if (!c || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    // The keepstyle flag goes first and the boxes follow, so the number of boxes is the message
    // length minus one.
    std::vector<atom> msg((size_t)argc + 1);
    atom_setlong(&msg[0], keepstyle);
    for (long i = 0; i < argc; i++)
        msg[(size_t)i + 1] = argv[i];
    return jpatchercontroller_setdefaults_imp(c, csym_setdefaults, (long)msg.size(), msg.data());
}

t_plixerr jpatchercontroller_setdefaults_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    if (!c || argc < 1 || !argv)
        return PLIX_ERR_GENERIC;
    const bool keepstyle = atom_getlong(argv) != 0;
    symbol *style = csym_style, *parentstyle = ksym_parentstyle, *empty = csym_emptyname;
    // The setattr calls below nest in this transaction, so resetting many attributes of many boxes
    // makes one undo step.
    jpatchercontroller_begintransaction_command(c, csym_setdefaults);
    for (long i = 1; i < argc; i++) {
        t_jbox *b = attributes_resolve_box(c, argv + i);
        if (!b)
            continue;
        atom target = argv[i];
        // 1. Back to no named style.
        if (!keepstyle && object_attr_get(b, style)) {
            atom e;
            atom_setsym(&e, empty);
            // The style goes first, because the second stage reads values that may depend on it.
            // Inheritance 0 marks the style attribute as set and not inherited.
            jpatchercontroller_setattr(c, 1, &target, style, 0, 1, &e);
            if (object_attr_get(b, parentstyle))
                jpatchercontroller_setattr(c, 1, &target, parentstyle, 0, 1, &e);
        }
        // 2. Every attribute back to what its style or its class gives.
        long nnames = 0;
        symbol **names = nullptr;
        if (object_attr_getnames(b, &nnames, &names) != PLIX_ERR_NONE)
            continue;
        for (long k = 0; k < nnames; k++) {
            symbol *name = names[k];
            // Without this test the two style attributes could be reset along with the others,
            // though the caller asked to keep them.
            if (keepstyle && (name == style || name == parentstyle))
                continue;
            long ac = 0;
            atom *av = nullptr;
            if (object_attr_isstyleattr(reinterpret_cast<object *>(b), name)) {
                // The value is written back as it stands, but with inheritance 1, which makes the
                // attribute follow its style again. Going through setattr records the earlier
                // value and inheritance for undo.
                if (object_attr_getvalueof(b, name, &ac, &av) == PLIX_ERR_NONE && ac > 0)
                    jpatchercontroller_setattr(c, 1, &target, name, 1, ac, av);
            } else if (!object_attr_attr_getlong(b, name, csym_jboxattr) &&
                       (object_attr_attr_get(b, name, csym_default) ||
                        object_attr_attr_get(b, name, csym_defaultname)) &&
                       object_attr_attr_get(b, name, psym_appearance_default)) {
                // An attribute that styles do not govern is reset to its default value, with its
                // inheritance left alone. It gets here only if it is not marked as a general box
                // attribute, has a default and is marked as part of the appearance. One that names
                // a default but has no value for it is reported and left as it is.
                if (object_attr_attr_getvalueof(b, name, csym_default, &ac, &av) != PLIX_ERR_NONE || ac <= 0)
                    bug("%s: %s attr uses defaultname, no longer supported", object_classname(b)->s_name,
                        name->s_name);
                else
                    jpatchercontroller_setattr(c, 1, &target, name, -1, ac, av);
            }
            if (av)
                sysmem_freeptr(av);
        }
        if (names)
            sysmem_freeptr(names);
    }
    jpatchercontroller_endtransaction(c);
    return PLIX_ERR_NONE;
}

/* ---- Typing into a box ---- */

t_plixerr jpatchercontroller_beginentertext(t_jpatchercontroller *c, atom *box)
{
    if (!c)
        return PLIX_ERR_GENERIC;
    // 1. Forget the box and text of any earlier typing.
    if (c->c_typingbox)
        object_free(c->c_typingbox);
    if (c->c_typingtext)
        object_free(c->c_typingtext);
    // Cleared before the box is looked up, so that a failed call leaves no state of an earlier box
    // for entertext_imp to append to its undo list.
    c->c_typingbox = c->c_typingtext = nullptr;
    t_jbox *b = box ? attributes_resolve_box(c, box) : nullptr;
    if (!b)
        return PLIX_ERR_GENERIC;
    atom self;
    atom_setobj(&self, b);
    // 2. The box as it is, to be made again when the typing remakes it.
    c->c_typingbox = undoable_command_new("savebox");
    if (c->c_typingbox)
        with_command(c, c->c_typingbox, [&] {
            // The lambda runs with the typing command in place of the open one, so the records
            // land in its undo list and the real transaction, if any, gains nothing.
            jpatchercontroller_saveboxes(c, c->c_typingbox, c->c_typingbox->c_undo, 16, 1, &self);
        });
    // 3. Its text and rectangles, to be put back when the typing changes it in place.
    c->c_typingtext = undoable_command_new("savetext");
    if (c->c_typingtext)
        with_command(c, c->c_typingtext, [&] {
            t_linklist *undo = c->c_typingtext->c_undo;
            // Both typing commands are filled up front, because it is not known until the text has
            // been entered whether the box is remade or changed in place. entertext_imp then uses
            // one of them.
            jpatchercontroller_savetext(c, undo, &self);
            jpatchercontroller_dosaveboxrects(c, undo, csym_patching_rect, 1, &self);
            jpatchercontroller_dosaveboxrects(c, undo, csym_presentation_rect, 1, &self);
        });
    return PLIX_ERR_NONE;
}

t_plixerr jpatchercontroller_entertext(t_jpatchercontroller *c, atom *box, long fixwidth, const char *text)
{
    // The box is checked before the event context is opened, so the begin and end calls below stay
    // paired.
    if (!c || !box || !attributes_resolve_box(c, box))
        return PLIX_ERR_GENERIC;
    atom msg[3];
    msg[0] = *box;
    atom_setlong(msg + 1, fixwidth);
    long argc = 2;
    t_string *s = nullptr;
    // A null text leaves the message at two atoms, which tells entertext_imp to keep the text the
    // box has. An empty string is still passed on as a text.
    if (text) {
        s = string_new(text);
        if (!s)
            return PLIX_ERR_GENERIC;
        atom_setobj(msg + 2, s);
        argc = 3;
    }
    eventcontext_begin(EVENTCONTEXT_KIND_UI, EVENTCONTEXT_VARIANT_ENTERTEXT, (t_ptr_int)c->c_patcher, nullptr);
    t_plixerr err = jpatchercontroller_entertext_imp(c, csym_entertext, argc, msg);
    eventcontext_end();
    // The string can be freed once the call is back, because entertext_imp copies its characters
    // before using them.
    if (s)
        object_free(s);
    return err;
}

t_plixerr jpatchercontroller_entertext_imp(t_jpatchercontroller *c, symbol *, long argc, atom *argv)
{
    // 1. Check the arguments and find the box.
    if (!c || argc < 2 || !argv)
        return PLIX_ERR_GENERIC;
    t_jbox *b = attributes_resolve_box(c, argv);
    if (!b)
        return PLIX_ERR_GENERIC;
    const bool outside = !replaying(c);
    // Taken before the text changes, since the pointer b may not survive the remaking of the box.
    // This moniker is not given to a record, so it is freed at the end of this function.
    t_dictionary *moniker = jpatcher_monikerforobject(c->c_patcher, reinterpret_cast<object *>(b));
    if (!moniker)
        return PLIX_ERR_GENERIC;
    // 2. Log the boxes the new text makes.
    if (outside)
        jpatcher_beginlognewobjects(c->c_patcher);
    // 3. The new text.
    // Anything but a symbol or a string is no text: the box keeps the one it has.
    if (argc > 2) {
        const char *text = nullptr;
        if (atom_gettype(argv + 2) == A_SYM && atom_getsym(argv + 2))
            text = atom_getsym(argv + 2)->s_name;
        else if (atom_gettype(argv + 2) == A_OBJ && object_classname(atom_getobj(argv + 2)) == csym_string)
            text = string_getptr(static_cast<t_string *>(atom_getobj(argv + 2)));
        if (text) {
            // The copy keeps the characters valid throughout the call, even if setting the text
            // frees the string they came from.
            const std::string copy(text);   // the string may be the box's own text being replaced
            object_method(b, csym_settext, copy.c_str());
        }
    }
    // 4. Open a transaction unless one is open.
    bool opened = false;
    // Inside a caller's transaction the typing becomes part of that step. Only a transaction
    // opened here is closed here, which the flag remembers.
    if (outside && !c->c_opencommand) {
        jpatchercontroller_begintransaction_localized(c, psym_typing);
        opened = true;
    }
    // 5. A remade box would leave its group: the group goes and comes back around the change.
    long groupc = 0;
    atom *groupv = nullptr;
    std::vector<atom> groupids;
    if (jboxgroup_boxes_forbox(b, &groupc, &groupv) == PLIX_ERR_NONE && groupc > 0) {
        for (long i = 0; i < groupc; i++) {
            t_jbox *m = atom_gettype(groupv + i) == A_OBJ ? static_cast<t_jbox *>(atom_getobj(groupv + i))
                                                          : attributes_resolve_box(c, groupv + i);
            if (!m)
                continue;
            atom id;
            // Members are kept by id and not by pointer, because the typed box may be a different
            // object when the group is made again.
            atom_setsym(&id, jbox_get_id(m));
            groupids.push_back(id);
        }
        jpatchercontroller_jboxgroup_delete_imp(c, psym_boxgroup_delete, (long)groupids.size(), groupids.data());
    }
    if (groupv)
        sysmem_freeptr(groupv);
    // 6. The object box may remake itself under the same id: found again through the moniker.
    object_method(b, csym_enter);
    atom named;
    atom_setobj(&named, moniker);
    b = jpatcher_boxfromatom(c->c_patcher, &named);
    // The width is fixed before the rectangles are recorded, so redo gets the final size. A box
    // that was not found again is left out of this and of the recording.
    if (b && argc > 1 && atom_getlong(argv + 1))
        jpatchercontroller_dofixwidth(b, c->c_view);
    // 7. Record the box as it is now and as it was.
    if (outside && c->c_opencommand && b) {
        t_undoable_command *cmd = c->c_opencommand;
        atom self;
        atom_setobj(&self, b);
        long madec = 0;
        atom *madev = nullptr;
        jpatcher_getnewobjects(c->c_patcher, &madec, &madev);
        // Entries in the log of new objects mean that the box was remade. Redo then removes the
        // old box and builds the new one; an in-place change needs just text and rectangles.
        if (madec > 0) {
            atom m = moniker_atom(c, reinterpret_cast<object *>(b));
            edits_record(c, cmd->c_do, csym_removeobjects, 1, &m, nullptr, nullptr);
            jpatchercontroller_saveboxes(c, cmd, cmd->c_do, 16, 1, &self);
            if (c->c_typingbox)
                undoable_command_append_command_undo_invocations(cmd, c->c_typingbox);
            m = moniker_atom(c, reinterpret_cast<object *>(b));
            // Recorded after the earlier box was appended, so it goes to the front of the undo
            // list and runs first. The new box is removed before the old one with the same id is
            // made again.
            edits_record(c, cmd->c_undo, csym_removeobjects, 1, &m, nullptr, nullptr);
        } else {
            // The new text and rectangles go to the do list, and the undo side comes from what
            // beginentertext saved. Without that call there is no typing command to append, so the
            // undo side stays empty.
            jpatchercontroller_savetext(c, cmd->c_do, &self);
            jpatchercontroller_dosaveboxrects(c, cmd->c_do, csym_patching_rect, 1, &self);
            jpatchercontroller_dosaveboxrects(c, cmd->c_do, csym_presentation_rect, 1, &self);
            if (c->c_typingtext)
                undoable_command_append_command_undo_invocations(cmd, c->c_typingtext);
        }
        if (madev)
            sysmem_freeptr(madev);
    }
    // 8. Put the box back in the groups it was in.
    if (!groupids.empty())
        jpatchercontroller_jboxgroup_create_imp(c, psym_boxgroup_create, (long)groupids.size(), groupids.data());
    object_free(moniker);
    // 9. Close the transaction and the log.
    if (!outside)
        return PLIX_ERR_NONE;
    // The transaction is closed after the groups were made again, so both group changes belong to
    // the typing step.
    if (opened)
        jpatchercontroller_endtransaction(c);
    jpatcher_endlognewobjects(c->c_patcher);
    return PLIX_ERR_NONE;
}

// Records the box's present text as an "entertext" message in the given list, which must belong to
// the open command. A box without a text field is an error and records nothing.
t_plixerr jpatchercontroller_savetext(t_jpatchercontroller *c, t_linklist *list, atom *box)
{
    if (!c || !list || !box)
        return PLIX_ERR_GENERIC;
    t_jbox *b = attributes_resolve_box(c, box);
    const char *text = attributes_box_text(b);
    if (!text)
        return PLIX_ERR_GENERIC;
    t_string *s = string_new(text);
    t_dictionary *moniker = jpatcher_monikerforobject(c->c_patcher, reinterpret_cast<object *>(b));
    // Either of the two may have been made when the other failed, so each is freed by itself. Once
    // they are in args, edits_record takes care of both.
    if (!s || !moniker) {
        if (s)
            object_free(s);
        if (moniker)
            object_free(moniker);
        return PLIX_ERR_GENERIC;
    }
    atom args[3];
    atom_setobj(args, moniker);
    // The 0 in the place of fixwidth keeps a replay from fixing the width anew; the callers here
    // record the rectangles separately.
    atom_setlong(args + 1, 0);
    atom_setobj(args + 2, s);
    return edits_record(c, list, csym_entertext, 3, args, nullptr, nullptr);
}

} // extern "C"
