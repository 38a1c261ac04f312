/*
** The snapshot list: set-up on its owner, the containers and their operations, taking, restoring, deleting,
** the momentary snapshot, the owner's saved "autosave" and "snapshot", and the seams through which the patcher
** reaches all of it.
** Invariants: the list owns every container it holds and each container handed to a container message; an
** edit is recorded for undo only inside the owner's own edit context (kind 2, variant 772, data the owner);
** the restoring byte keeps a restore from starting inside another; change notices wait while busy.
*/
#include "params/snapshots/snapshotlist.h"
#include "params/snapshots/snapshots_private.h"
#include "params/snapshots/snapshot_file.h"

#include "browser/db/plixdb.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/object_params.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace snapshotlist_impl {

using namespace snapshots_private;

// snapshotlist_undoable compares this with a context's e_variant, so a user-interface context with
// a different variant does not make an edit undoable.
constexpr int64_t UNDO_VARIANT = 772;
constexpr int64_t SAVE_KIND = EVENTCONTEXT_KIND_USERSAVE;

// Null until snapshotlist_initclass has registered the class; it doubles as the "already done"
// mark there.
plixclass *s_snapshotlist_class;


// Ids are symbols, so comparing pointers is enough. A null id ends the loop at once and gives -1,
// so it cannot match a container that has no id.
long position_of(t_snapshotlist *x, symbol *id)
{
    for (size_t i = 0; id && i < items(x).size(); ++i)
        if (id_of(items(x)[i]) == id)
            return (long)i;
    return -1;
}

// The table serves as a set: the file id is the key and the stored value is null. A snapshot whose
// file id fails named() leaves the table untouched.
void record_identity(t_snapshotlist *x, t_dictionary *container)
{
    symbol *id = snapshot_getfileid(snapshot_of(container));
    if (named(id) && x->identities)
        hashtab_storeflags(x->identities, id, nullptr, OBJ_FLAG_DATA);
}

// Call this while the container is still alive, because the key is read from its snapshot;
// delete_at does so before it frees the container.
void forget_identity(t_snapshotlist *x, t_dictionary *container)
{
    symbol *id = snapshot_getfileid(snapshot_of(container));
    if (named(id) && x->identities)
        hashtab_chuckkey(x->identities, id);
}

// Walks the whole chain of contexts, so a user save is still recognised when other contexts have
// been opened inside it.
bool in_save_context()
{
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == SAVE_KIND)
            return true;
    return false;
}

/* The patcher of the owner (the owner itself for a patcher). */
t_jpatcher *owner_patcher(t_snapshotlist *x)
{
    if (!x->owner)
        return nullptr;
    if (object_classname(x->owner) == gensym("jpatcher"))
        return (t_jpatcher *)x->owner;
    object *p = nullptr;
    object_obex_lookup(x->owner, gensym("#P"), &p);
    return (t_jpatcher *)p;
}

// Null when the owner has no patcher. Both snapshotlist_undoable and snapshotlist_deletesnapshotat
// use that null to choose the path without undo.
t_jpatchercontroller *controller_of(t_snapshotlist *x)
{
    t_jpatcher *p = owner_patcher(x);
    return p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
}

// With an owner the flag goes through the owner's "snapshotvalid" attribute and the field is not
// written here; without one the field is set directly.
void set_valid(t_snapshotlist *x, long valid)
{
    if (x->owner)
        object_attr_setlong(x->owner, gensym("snapshotvalid"), valid);
    else
        x->snapshot_valid = (char)valid;
}

// Tells the hub holder of the owner's patcher that its snapshot is out of date. Nothing is sent
// during a restore, for an owner that is no parameter, or for an owner that is itself the patcher.
void devalidate_parent(t_snapshotlist *x)
{
    if (x->restoring || !x->owner || !object_parameter_is_parameter(x->owner))
        return;
    t_jpatcher *p = owner_patcher(x);
    if (!p || (object *)p == x->owner)
        return;
    if (t_jpatcher *holder = jpatcher_get_hubholder(p))
        object_method(holder, gensym("devalidatesnapshot"));
}

/* The owner's answers (Part of the client contract). */
bool owner_can_snapshot(t_snapshotlist *x)
{
    // An owner without the "cansnapshot" message counts as answering no. The zgetfn test comes
    // first so that the message is sent only to an owner that has it.
    return x->owner && zgetfn(x->owner, gensym("cansnapshot")) && object_method(x->owner, gensym("cansnapshot"));
}

symbol *owner_snapshotname(t_snapshotlist *x)
{
    auto *s = x->owner && zgetfn(x->owner, gensym("snapshotname"))
                  ? (symbol *)object_method(x->owner, gensym("snapshotname"))
                  : nullptr;
    return s ? s : empty();
}

// The symbols are borrowed, but the payload belongs to whoever receives this: it has to be handed
// to a writer with snapshotwriter_takepayload or freed.
struct payload_answer {
    symbol *type = nullptr, *subtype = nullptr, *origin = nullptr;
    t_dictionary *payload = nullptr;
};

// The message carries four out addresses in the order type, subtype, origin, payload. Dispatch
// does not check them, so the owner's method must declare the same order. Without the method all
// four stay null.
payload_answer owner_payload(t_snapshotlist *x)
{
    payload_answer a;
    if (x->owner && zgetfn(x->owner, gensym("createsnapshotpayload")))
        object_method(x->owner, gensym("createsnapshotpayload"), &a.type, &a.subtype, &a.origin, &a.payload);
    return a;
}

void list_free(t_snapshotlist *x)
{
    // The listener is detached and the clock freed before the containers go, so that neither can
    // call into a list that is half taken down.
    if (x->dblistener)
        object_detach_byptr(x, x->dblistener);
    x->dblistener = nullptr;
    if (x->devalidation_clock)
        object_free(x->devalidation_clock);
    x->devalidation_clock = nullptr;
    if (x->containers) {
        for (t_dictionary *c : items(x))
            object_free(c);
        delete x->containers;
        x->containers = nullptr;
    }
    if (x->momentary)
        object_free(x->momentary);
    x->momentary = nullptr;
    sysmem_freeptr(x->types);
    x->types = nullptr;
    if (x->identities)
        object_free(x->identities);
    x->identities = nullptr;
}

void *msg_getcontainerbyid(t_snapshotlist *x, symbol *id)
{
    return snapshotlist_getcontainerbyid(x, id);
}

void *msg_getcontainerid(t_snapshotlist *x, t_dictionary *c)
{
    return snapshotlist_getcontainerid(x, c);
}

void *msg_getcontainerposition(t_snapshotlist *x, symbol *id)
{
    // The position travels as a pointer-sized integer, so "not found" arrives as -1 once the
    // caller casts it back to a signed integer.
    return (void *)(t_ptr_int)snapshotlist_getcontainerposition(x, id);
}

long msg_fileusage(t_snapshotlist *x, void *usage)
{
    return snapshotlist_fileusage(x, usage);
}

/* The seams the patcher calls. */
object *seam_new(t_jpatcher *p, t_dictionary *d)
{
    // snapshotlist_setup leaves "list" out of the stored types, so of these two x->types keeps
    // "patcher" and typecount becomes 1.
    symbol *types[2] = {gensym("patcher"), gensym("list")};
    return (object *)snapshotlist_setup((object *)p, gensym("snapshotlist"), gensym("jpatcher"), 2, types, d, 0);
}

} // namespace snapshotlist_impl

using namespace snapshotlist_impl;

extern "C" {

// Can be called repeatedly: once the class exists it returns 0 at once. The class pointer is set
// after registration, so a call that failed earlier can be tried again. The writer and reader
// classes come first because the list builds both kinds of object.
long snapshotlist_initclass(void)
{
    if (s_snapshotlist_class)
        return 0;
    if (snapshotwriter_initclass() != 0)
        return -1;
    plixclass *c = class_new("snapshotlist", nullptr, PLIX_METHOD(list_free), (long)sizeof(t_snapshotlist), nullptr, 0);
    if (!c)
        return -1;
    struct entry {
        const char *name;
        method fn;
    };
    // All are registered as A_CANT, so arguments arrive without type checking and each function's
    // parameters must match exactly what the senders pass.
    const entry methods[] = {
        {"insertcontainer", PLIX_METHOD(snapshotlist_insertcontainer)},
        {"appendcontainer", PLIX_METHOD(snapshotlist_appendcontainer)},
        {"deletecontainerandfile", PLIX_METHOD(snapshotlist_deletecontainerandfile)},
        {"movecontainer", PLIX_METHOD(snapshotlist_movecontainer)},
        {"namecontainer", PLIX_METHOD(snapshotlist_namecontainer)},
        {"replacecontainer", PLIX_METHOD(snapshotlist_replacecontainer)},
        {"getcontainerbyid", PLIX_METHOD(msg_getcontainerbyid)},
        {"getcontainerid", PLIX_METHOD(msg_getcontainerid)},
        {"getcontainerposition", PLIX_METHOD(msg_getcontainerposition)},
        {"notify", PLIX_METHOD(snapshotlist_notify)},
        {"fileusage", PLIX_METHOD(msg_fileusage)},
    };
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);
    class_register(csym_nobox, c);
    s_snapshotlist_class = c;
    // The patcher knows the list only as an object, so these adapters cast it back. Whatever is
    // passed to them must be a list made by snapshotlist_setup.
    g_jpatcher_seams.snapshotlist_new = seam_new;
    g_jpatcher_seams.snapshotlist_appendtodictionary = [](object *list, t_dictionary *d) {
        snapshotlist_appendtodictionary((t_snapshotlist *)list, d);
    };
    g_jpatcher_seams.snapshotlist_initial_restore = [](object *list) {
        return snapshotlist_initial_restore((t_snapshotlist *)list);
    };
    g_jpatcher_seams.snapshotlist_setorigin = [](object *list, symbol *origin) {
        snapshotlist_rewriteorigin((t_snapshotlist *)list, origin);
    };
    g_jpatcher_notify_seams.snapshots_deleteall = [](object *list) {
        snapshotlist_deleteallsnapshots((t_snapshotlist *)list);
    };
    g_jpatcher_notify_seams.snapshot_devalidate = [](object *list) {
        snapshotlist_devalidate_snapshot((t_snapshotlist *)list);
    };
    return 0;
}

// The order matters: the containers, the identity table and the type filter must exist before the
// saved dictionary is read, since parsing fills the first two and checks against the third. A
// missing listener or clock does not stop the set-up; a null owner or a failed class set-up gives
// null.
t_snapshotlist *snapshotlist_setup(object *owner, symbol *, symbol *, long typecount, symbol **types,
                                   t_dictionary *saved, char autosave)
{
    if (!owner || snapshotlist_initclass() != 0)
        return nullptr;
    auto *x = (t_snapshotlist *)object_alloc(s_snapshotlist_class);
    if (!x)
        return nullptr;
    x->owner = owner;
    x->name = gensym("snapshotlist");
    x->ownerclass = object_classname(owner);
    x->containers = new std::vector<t_dictionary *>;
    x->identities = hashtab_new(0);
    if (x->identities)
        hashtab_flags(x->identities, OBJ_FLAG_DATA);
    // -1 means that no snapshot is current; the restore and save paths test for it before they use
    // the index.
    x->current = -1;
    x->snapshot_valid = 1;
    // At least one slot is allocated, so a typecount of 0 still gives a real block. The block can
    // have more slots than types in use, since null entries and "list" are skipped; x->typecount
    // counts those kept.
    x->types = (symbol **)sysmem_newptrclear((t_ptr_size)(sizeof(symbol *) * (size_t)(typecount > 0 ? typecount : 1)));
    for (long i = 0; x->types && i < typecount; ++i)
        if (types && types[i] && types[i] != gensym("list"))
            x->types[x->typecount++] = types[i];
    if (object *listener = plixdb_getlistener()) {
        x->dblistener = listener;
        object_attach_byptr_register(x, listener, csym_nobox);
    }
    x->devalidation_clock = clock_new(x, PLIX_METHOD(snapshotlist_devalidatefilesnapshots_tick));
    if (x->devalidation_clock)
        clock_set_mainthread(x->devalidation_clock, 1);
    object_obex_storeflags(owner, gensym("snapshotlist"), &x->ob, OBJ_FLAG_REF);
    snapshotlist_addmethods(x);
    x->autosave = autosave;
    if (saved) {
        // A stored "autosave" wins over the argument, and any non-zero value becomes 1. Without
        // the key the argument stands.
        t_atom_long stored = 0;
        if (dictionary_getlong(saved, gensym("autosave"), &stored) == 0)
            x->autosave = (char)(stored != 0);
        object *snap = nullptr;
        if (dictionary_getdictionary(saved, gensym("snapshot"), &snap) == 0 && snap) {
            if (t_snapshotreader *r = snapshotreader_from_dictionary((t_dictionary *)snap)) {
                // The last argument admits a snapshot of type "list". It is needed because "list"
                // was dropped from x->types, while snapshotlist_appendtodictionary saves under
                // exactly that type.
                if (snapshotreader_fitstype(r, (long)x->typecount, x->types, 1)) {
                    const long busy = x->busy;
                    x->busy = 1;   // nobody listens yet
                    // A saved list gives its own current_snapshot. A single snapshot becomes the
                    // first container and gives 0, and one without a payload gives -1, which
                    // leaves nothing current.
                    x->current = snapshotlist_parsereader(x, r, -1, nullptr);
                    x->busy = (char)busy;
                }
                object_free(r);
            }
        }
    }
    return x;
}

/* ---- containers */

t_dictionary *snapshotlist_newcontainer(t_dictionary *snapshot)
{
    // The snapshot is taken over whatever happens: if no container can be made it is freed here,
    // so the caller must not touch it after a null result. A null snapshot gives a container that
    // holds just its ID.
    t_dictionary *c = dictionary_new();
    if (!c) {
        if (snapshot)
            object_free(snapshot);
        return nullptr;
    }
    // The ID is made afresh for each container. It is not written out with a saved list, so a
    // snapshot has a different ID after it is loaded again.
    dictionary_appendsym(c, gensym("ID"), symbol_unique());
    if (snapshot)
        dictionary_appenddictionary(c, gensym("snapshot"), (object *)snapshot);
    return c;
}

long snapshotlist_count(t_snapshotlist *x)
{
    return x && x->containers ? (long)items(x).size() : 0;
}

// The result is borrowed from its container and is gone once that container is replaced or
// deleted. Any position outside 0 to count - 1 gives null.
t_dictionary *snapshotlist_snapshotat(t_snapshotlist *x, long position)
{
    if (!x || position < 0 || position >= snapshotlist_count(x))
        return nullptr;
    return snapshot_of(items(x)[(size_t)position]);
}

// While busy is set the notice is dropped here and not remembered, so code that raises busy must
// send one itself if listeners need to know.
void snapshotlist_changed(t_snapshotlist *x)
{
    if (x && !x->busy && x->owner)
        object_notify(x->owner, gensym("snapshotlistchanged"), x);
}

// The list takes the container over. A position outside 0 to n means the end: with three
// containers, 1 inserts before the second, while 3, -1 and 7 all append. current is not shifted
// here; add_at sets it after the insert.
void snapshotlist_insertcontainer(t_snapshotlist *x, t_dictionary *container, long position, long)
{
    if (!x || !container)
        return;
    const long n = snapshotlist_count(x);
    if (position < 0 || position > n)
        position = n;
    items(x).insert(items(x).begin() + position, container);
    record_identity(x, container);
    snapshotlist_changed(x);
}

// A notice of 0 lets snapshotlist_parsereader add many entries and send a single notice when all
// are in.
void snapshotlist_appendcontainer(t_snapshotlist *x, t_dictionary *container, long notice)
{
    if (!x || !container)
        return;
    items(x).push_back(container);
    record_identity(x, container);
    if (notice)
        snapshotlist_changed(x);
}

/* Replaces the container at a position by the given one (which the list takes over). */
static void replace_at(t_snapshotlist *x, long position, t_dictionary *container)
{
    // The container already belongs to the list, so it is freed when there is no slot for it. An
    // id that position_of does not find arrives here as -1.
    if (position < 0 || position >= snapshotlist_count(x)) {
        object_free(container);
        return;
    }
    record_identity(x, container);
    object_free(items(x)[(size_t)position]);
    // The slot is reused, so the other containers keep their positions and current needs no
    // adjustment.
    items(x)[(size_t)position] = container;
    snapshotlist_changed(x);
}

void snapshotlist_replacecontainer(t_snapshotlist *x, symbol *id, t_dictionary *container)
{
    if (!x || !container)
        return;
    replace_at(x, position_of(x, id), container);
}

/* Deletes the container at a position; current follows the container it was on. */
static void delete_at(t_snapshotlist *x, long position)
{
    const long n = snapshotlist_count(x);
    if (position < 0 || position >= n)
        return;
    // The current container is remembered by pointer because the erase shifts the indexes. With
    // current 3 and position 1 deleted, the same container is found again at 2.
    t_dictionary *current = x->current >= 0 && x->current < n ? items(x)[(size_t)x->current] : nullptr;
    t_dictionary *gone = items(x)[(size_t)position];
    forget_identity(x, gone);
    items(x).erase(items(x).begin() + position);
    if (gone == current) {
        x->current = 0;   // also when the list is now empty: the caller's new current decides
    } else {
        long found = -1;
        for (size_t i = 0; current && i < items(x).size(); ++i)
            if (items(x)[i] == current)
                found = (long)i;
        // A current of -1 stays -1. An index that pointed at no container falls back to 0 as long
        // as the list still has something in it.
        if (x->current >= 0)
            x->current = found >= 0 ? found : (items(x).empty() ? x->current : 0);
    }
    object_free(gone);
    snapshotlist_changed(x);
}

void snapshotlist_deletecontainerandfile(t_snapshotlist *x, symbol *id)
{
    if (!x)
        return;
    const long position = position_of(x, id);
    if (position < 0)
        return;
    // The file goes first, because the reference that says where it lies is inside the container
    // that delete_at frees. The result is not looked at: a snapshot without a file of its own is
    // removed from the list just the same.
    snapshot_deletefile(snapshot_of(items(x)[(size_t)position]));
    delete_at(x, position);
}

// The target counts positions after the container has been taken out: moving A to 2 in A B C D
// gives B C A D. A position equal to the count is accepted and means the end, here 4 becoming 3.
void snapshotlist_movecontainer(t_snapshotlist *x, symbol *id, long position)
{
    if (!x)
        return;
    const long from = position_of(x, id);
    const long n = snapshotlist_count(x);
    if (from < 0 || position < 0 || position > n)
        return;
    t_dictionary *current = x->current >= 0 && x->current < n ? items(x)[(size_t)x->current] : nullptr;
    t_dictionary *moved = items(x)[(size_t)from];
    items(x).erase(items(x).begin() + from);
    const long to = position > (long)items(x).size() ? (long)items(x).size() : position;
    items(x).insert(items(x).begin() + to, moved);
    // current follows its container by pointer, since the move can shift the index even when
    // another container was moved.
    for (size_t i = 0; current && i < items(x).size(); ++i)
        if (items(x)[i] == current)
            x->current = (long)i;
    snapshotlist_changed(x);
}

// The name is changed in the stored snapshot itself. The container keeps its ID, and nothing is
// recorded for undo here.
void snapshotlist_namecontainer(t_snapshotlist *x, symbol *id, symbol *name)
{
    if (!x)
        return;
    const long position = position_of(x, id);
    if (position < 0)
        return;
    snapshot_setname(snapshot_of(items(x)[(size_t)position]), name);
    snapshotlist_changed(x);
}

t_dictionary *snapshotlist_getcontainerbyid(t_snapshotlist *x, symbol *id)
{
    const long position = x ? position_of(x, id) : -1;
    return position >= 0 ? items(x)[(size_t)position] : nullptr;
}

// The list is not consulted, so this also answers for a container that has not been inserted yet.
symbol *snapshotlist_getcontainerid(t_snapshotlist *, t_dictionary *container)
{
    return id_of(container);
}

long snapshotlist_getcontainerposition(t_snapshotlist *x, symbol *id)
{
    return x ? position_of(x, id) : -1;
}

// Looks for the identity of a snapshot's file, not for a container's ID. The snapshots are
// searched because the identity table holds no positions; the first match wins.
long snapshotlist_findfileid(t_snapshotlist *x, symbol *fileid)
{
    for (long i = 0; named(fileid) && i < snapshotlist_count(x); ++i)
        if (snapshot_getfileid(snapshotlist_snapshotat(x, i)) == fileid)
            return i;
    return -1;
}

/* ---- taking, restoring, deleting */

long snapshotlist_undoable(t_snapshotlist *x)
{
    // Without a controller nothing could carry out the undoable edit, so the answer is 0 whatever
    // contexts are open.
    if (!x || !x->owner || !controller_of(x))
        return 0;
    // Kind, variant and owner must all match in one context, so an edit opened for another object
    // does not make this list's changes undoable.
    for (t_eventcontext *c = eventcontext_get(); c; c = c->e_previous)
        if (c->e_kind == EVENTCONTEXT_KIND_UI && c->e_variant == UNDO_VARIANT && c->e_data == (t_ptr_int)x->owner)
            return 1;
    return 0;
}

long snapshotlist_hassnapshot(t_snapshotlist *x)
{
    if (!x)
        return 0;
    // The file snapshots are brought up to date first, so the count and current are read after
    // that; this call can therefore do more than answer a question.
    snapshotlist_updatefilesnapshots(x);
    return snapshotlist_count(x) > 0 && x->current >= 0 && x->current < snapshotlist_count(x) &&
                   snapshotlist_snapshotat(x, (long)x->current) &&
                   dictionary_getentrycount(snapshotlist_snapshotat(x, (long)x->current)) > 0
               ? 1
               : 0;
}

// current is tested first, so a list with no current snapshot answers 0 without updating its file
// snapshots.
long snapshotlist_will_restore(t_snapshotlist *x)
{
    return x && x->current >= 0 && snapshotlist_hassnapshot(x) ? 1 : 0;
}

// A "list" reader replaces everything the list holds; any other reader adds or replaces one
// snapshot. The result is the position to make current, or -1. *momentary is written in the list
// case alone, so the caller must set it to null beforehand.
long snapshotlist_parsereader(t_snapshotlist *x, t_snapshotreader *r, long position, t_dictionary **momentary)
{
    if (!x || !r)
        return -1;
    if (r->type == gensym("list")) {
        // The old containers are freed before the entries are read, so the reader must not lie
        // over a snapshot of this same list.
        for (t_dictionary *c : items(x))
            object_free(c);
        items(x).clear();
        if (x->identities)
            hashtab_clear(x->identities);
        long n = 0;
        atom *av = nullptr;
        if (r->list && dictionary_getatoms(r->list, gensym("entries"), &n, &av) == 0) {
            for (long i = 0; i < n; ++i) {
                // The atom's type is checked before its object is read; entries that are not
                // dictionaries are passed over.
                if (av[i].a_type != A_OBJ || !av[i].a_w.w_obj ||
                    object_classname(av[i].a_w.w_obj) != gensym("dictionary"))
                    continue;
                if (t_dictionary *c = snapshotlist_newcontainer(dictionary_clone((t_dictionary *)av[i].a_w.w_obj)))
                    snapshotlist_appendcontainer(x, c, 0);
            }
        }
        t_atom_long current = 0;
        if (r->list)
            dictionary_getdeflong(r->list, gensym("current_snapshot"), &current, 0);
        x->current = current;
        // The momentary snapshot is handed out as a copy the caller frees, or null when the saved
        // list has none.
        if (momentary) {
            object *m = nullptr;
            *momentary = r->list && dictionary_getdictionary(r->list, gensym("momentary_snapshot"), &m) == 0 && m
                             ? dictionary_clone((t_dictionary *)m)
                             : nullptr;
        }
        snapshotlist_changed(x);
        return (long)current;
    }
    if (!snapshotreader_haspayload(r) || !r->dictionary)
        return -1;
    t_dictionary *c = snapshotlist_newcontainer(dictionary_clone(r->dictionary));
    if (!c)
        return -1;
    // n is taken before the append, so it is also the new container's index. With two containers,
    // position -1 or 5 appends and returns 2, while position 1 replaces the second and returns 1.
    const long n = snapshotlist_count(x);
    if (position < 0 || position >= n) {
        snapshotlist_appendcontainer(x, c, 1);
        return n;
    }
    replace_at(x, position, c);
    return position;
}

// The reader lies over the list's own snapshot and is freed here, so the payload is fetched as a
// copy that the caller frees. Null means no such position, a type that does not fit, or no
// payload.
t_dictionary *snapshotlist_getpayloadat(t_snapshotlist *x, long position)
{
    t_dictionary *s = snapshotlist_snapshotat(x, position);
    t_snapshotreader *r = s ? snapshotreader_over(s) : nullptr;
    if (!r)
        return nullptr;
    t_dictionary *payload = nullptr;
    if (snapshotreader_fitstype(r, (long)x->typecount, x->types, 0))
        snapshotreader_getpayload(r, &payload);
    object_free(r);
    return payload;
}

t_plixerr snapshotlist_restoreat(t_snapshotlist *x, long position)
{
    if (!x)
        return -1;
    // Applying a payload can lead the owner to ask for another restore. That inner call is refused
    // with -1, and the outer one carries on.
    if (x->restoring) {
        object_warn(x->owner, "recursive snapshot restore - cancelled");
        return -1;
    }
    x->restoring = 1;
    t_plixerr err = -1;
    // The payload is read where it lies: the owner only reads it, and a payload of thousands of values is
    // not copied for that.
    t_dictionary *s = snapshotlist_snapshotat(x, position);
    t_snapshotreader *r = s ? snapshotreader_over(s) : nullptr;
    // Set by snapshotreader_payloadref when the payload had to be read from its file; then it must
    // be freed here. Otherwise it still belongs to the snapshot in the list.
    long owned = 0;
    t_dictionary *payload = r && snapshotreader_fitstype(r, (long)x->typecount, x->types, 0)
                                ? snapshotreader_payloadref(r, &owned)
                                : nullptr;
    if (payload) {
        // The owner must be finished with the payload when the message returns, since a payload
        // read from a file is freed straight afterwards.
        if (x->owner)
            object_method(x->owner, gensym("applysnapshotpayload"), payload);
        if (owned)
            object_free(payload);
        // current and the valid flag change only once a payload was found, so a failed restore
        // leaves both as they were.
        x->current = position;
        set_valid(x, 1);
        snapshotlist_changed(x);
        err = 0;
    }
    if (r)
        object_free(r);
    // Must be cleared before the next call, because devalidate_parent does nothing while a restore
    // is running and the holder would not be told.
    x->restoring = 0;
    devalidate_parent(x);
    return err;
}

/* A new container of the writer's snapshot, its file written first when file. */
static t_dictionary *container_of(t_snapshotwriter *w, bool file)
{
    // The file has to be written while the writer still has its payload; the build below moves the
    // payload out and leaves the writer with none.
    if (file)
        snapshotwriter_writefilesnapshot(w);
    t_dictionary *snapshot = nullptr;
    // The writer is given up once its snapshot is built: the payload moves into the snapshot, uncopied.
    snapshotwriter_buildtodictionary_taking(w, &snapshot);
    return snapshotlist_newcontainer(snapshot);
}

/* Adds the writer's snapshot at a position: the list's own insert, or the controller's undoable one. */
static void add_at(t_snapshotlist *x, t_snapshotwriter *w, long position, long undoable, bool file)
{
    // This overrides the embed flag the writer was made with: a snapshot with a file gets 0, any
    // other gets 1.
    snapshotwriter_setembed(w, file ? 0 : 1);
    t_dictionary *c = container_of(w, file);
    if (!c)
        return;
    if (undoable) {
        jpatchercontroller_addsnapshot(controller_of(x), x->owner, c, position);
        object_free(c);   // the controller handed the list a copy
    } else {
        // Unlike the controller, the list takes this container over, so it must not be freed on
        // this path.
        snapshotlist_insertcontainer(x, c, position, 0);
    }
    x->current = position;
}

static void replace_with(t_snapshotlist *x, t_snapshotwriter *w, long position, long undoable, bool file)
{
    t_dictionary *old = position >= 0 && position < snapshotlist_count(x) ? items(x)[(size_t)position] : nullptr;
    if (!old)
        return;
    // Both replace paths are given the old container's ID, because the new container gets an ID of
    // its own.
    symbol *oldid = id_of(old);
    // The old snapshot's file reference and embed flag are carried over to the writer, so the
    // replacement stays tied to the same file. A reference without "filepos" counts as -1, a file
    // of one snapshot.
    if (t_dictionary *s = snapshot_of(old)) {
        object *ref = nullptr;
        if (dictionary_getdictionary(s, gensym("fileref"), &ref) == 0 && ref) {
            symbol *fname = nullptr, *folder = nullptr;
            t_atom_long pos = -1;
            dictionary_getsym((t_dictionary *)ref, gensym("filename"), &fname);
            dictionary_getsym((t_dictionary *)ref, gensym("filepath"), &folder);
            dictionary_getdeflong((t_dictionary *)ref, gensym("filepos"), &pos, -1);
            snapshotwriter_addfileref(w, fname, folder, pos);
        }
        snapshotwriter_setembed(w, snapshot_getembed(s));
    }
    t_dictionary *c = container_of(w, file);
    if (!c)
        return;
    if (undoable) {
        jpatchercontroller_replacesnapshot(controller_of(x), x->owner, oldid, c);
        object_free(c);
    } else {
        snapshotlist_replacecontainer(x, oldid, c);
    }
}

// Asks the owner for its state and puts the result in the list, replacing or adding. Returns -1
// when the owner cannot give a snapshot or no writer can be made, both before the list is changed.
t_plixerr snapshotlist_takesnapshot(t_snapshotlist *x, long position, symbol *name, long replace, char embed,
                                    symbol *filepath)
{
    if (!x)
        return -1;
    char folder[MAX_PATH_CHARS] = "", file[MAX_PATH_CHARS] = "";
    const bool hasfile = named(filepath);
    if (hasfile)
        path_splitnames(filepath->s_name, folder, file);
    if (!owner_can_snapshot(x))
        return -1;
    // Without a given name the choice runs: the file's base name, or its whole name if the base is
    // empty; with no file path, the name of the snapshot already at the position, then the owner's
    // own name for it.
    if (!named(name)) {
        if (hasfile) {
            char suffix[MAX_PATH_CHARS] = "", base[MAX_PATH_CHARS] = "";
            fileformat_divide(file, suffix, base);
            name = gensym(base[0] ? base : file);
        } else {
            name = snapshot_getname(snapshotlist_snapshotat(x, position));
            if (!named(name))
                name = owner_snapshotname(x);
        }
    }
    payload_answer a = owner_payload(x);
    // A null type or subtype becomes the empty string, because snapshotwriter_new refuses null and
    // the snapshot would be lost.
    t_snapshotwriter *w = snapshotwriter_new(name, a.origin, a.type ? a.type->s_name : "",
                                             a.subtype ? a.subtype->s_name : "", embed);
    if (!w) {
        if (a.payload)
            object_free(a.payload);
        return -1;
    }
    snapshotwriter_takepayload(w, a.payload);   // the owner's payload is the list's to free
    // Cleared because the writer now frees the payload; otherwise the release near the end would
    // free it a second time.
    a.payload = nullptr;
    if (hasfile) {
        snapshotwriter_addfileref(w, gensym(file), gensym(folder), -1);
        // A snapshot that goes to a named file is added as a new entry, even when the caller asked
        // to replace one.
        replace = 0;
    }
    const long undoable = snapshotlist_undoable(x);
    // A negative position means the end. With three snapshots and replace set, -1 becomes 3, which
    // has nothing to replace, so the snapshot is added.
    if (position < 0)
        position = snapshotlist_count(x);
    if (replace && position < snapshotlist_count(x))
        replace_with(x, w, position, undoable, hasfile);
    else
        add_at(x, w, position, undoable, hasfile);
    // An add has already set current. This covers a replacement in a list where nothing was
    // current.
    if (x->current < 0)
        x->current = position;
    set_valid(x, 1);
    if (hasfile)
        snapshotlist_forceupdatefilesnapshots(x);
    if (a.payload)
        object_free(a.payload);
    object_free(w);
    return 0;
}

t_plixerr snapshotlist_deletesnapshotat(t_snapshotlist *x, long position, long newcurrent, long undoable)
{
    if (!x || position < 0 || position >= snapshotlist_count(x))
        return -1;
    symbol *id = id_of(items(x)[(size_t)position]);
    // When undo is asked for but there is no controller, the container and its file are deleted
    // directly.
    if (undoable && controller_of(x))
        jpatchercontroller_deletesnapshot(controller_of(x), x->owner, id, position);
    else
        snapshotlist_deletecontainerandfile(x, id);
    // A newcurrent of 0 or less leaves the choice made by the deletion. Otherwise it is capped at
    // the new last index: with four snapshots, deleting one and asking for 3 gives 2. When the
    // list is now empty the cap is -1, nothing current.
    if (newcurrent > 0) {
        const long last = snapshotlist_count(x) - 1;
        x->current = newcurrent < last ? newcurrent : last;
    }
    return 0;
}

void snapshotlist_deleteallsnapshots(t_snapshotlist *x)
{
    // Deletes from the front, files included and without undo. Each pass relies on the first
    // container having the ID that snapshotlist_newcontainer gave it, which is what makes the
    // count fall.
    while (x && snapshotlist_count(x) > 0)
        snapshotlist_deletecontainerandfile(x, id_of(items(x)[0]));
}

void snapshotlist_devalidate_snapshot(t_snapshotlist *x)
{
    if (!x)
        return;
    // The owner's attribute is changed only when there is a snapshot to be out of date; with none,
    // the field alone is cleared.
    if (x->snapshot_valid) {
        if (snapshotlist_hassnapshot(x))
            set_valid(x, 0);
        else
            x->snapshot_valid = 0;
    }
    devalidate_parent(x);
    // The stored momentary snapshot is kept but no longer used; the next request builds a new one
    // and frees it.
    x->momentary_valid = 0;
}

long snapshotlist_initial_restore(t_snapshotlist *x)
{
    if (!x)
        return 0;
    // The answer 1 says that there was a current snapshot to restore, not that restoring it
    // succeeded.
    if (x->current >= 0 && snapshotlist_hassnapshot(x)) {
        snapshotlist_restoreat(x, (long)x->current);
        x->filesnapshots_current = 0;
        return 1;
    }
    x->filesnapshots_current = 0;
    return 0;
}

void snapshotlist_appendtodictionary(t_snapshotlist *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    dictionary_appendlong(d, gensym("autosave"), x->autosave);
    // A fresh snapshot is taken only inside a user save, so writing the dictionary for another
    // purpose does not alter the list. It comes before the empty check, so that autosave can
    // supply the first snapshot.
    if (x->autosave && in_save_context()) {
        const long n = snapshotlist_count(x);
        // The current snapshot is overwritten. With none current the first one is, and in an empty
        // list -1 makes takesnapshot add one.
        const long position = x->current >= 0 ? (long)x->current : n > 0 ? 0 : -1;
        snapshotlist_takesnapshot(x, position, nullptr, 1, x->current < 0 ? 1 : 0, nullptr);
    }
    if (snapshotlist_count(x) == 0)
        return;
    // The type "list" is what sends snapshotlist_parsereader down its list branch when this is
    // loaded again.
    t_snapshotwriter *w = snapshotwriter_new(x->name, x->ownerclass, "list", "Undefined", 1);
    if (!w)
        return;
    // The current snapshot's payload is stored beside the list as well as within its own entry.
    // The writer takes over the copy made here.
    if (x->current >= 0)
        snapshotwriter_takepayload(w, snapshotlist_getpayloadat(x, (long)x->current));
    t_dictionary *list = dictionary_new();
    if (list) {
        dictionary_appendlong(list, gensym("current_snapshot"), x->current);
        std::vector<atom> entries;
        for (t_dictionary *c : items(x)) {
            t_dictionary *s = snapshot_of(c);
            // The entries are copies of the snapshots alone, in list order; the containers and
            // their IDs stay behind.
            if (t_dictionary *copy = s ? dictionary_clone(s) : nullptr) {
                atom a;
                atom_setobj(&a, copy);
                entries.push_back(a);
            }
        }
        dictionary_appendatoms(list, gensym("entries"), (long)entries.size(), entries.data());
        snapshotwriter_addlist(w, list);
        // The writer has made its own copy of the list, so this one is no longer needed.
        object_free(list);
    }
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    if (built)
        dictionary_appenddictionary(d, gensym("snapshot"), (object *)built);
    object_free(w);
}

t_plixerr snapshotlist_momentary_snapshot(t_snapshotlist *x, t_dictionary **out)
{
    if (!x || !out)
        return -1;
    *out = nullptr;
    // While the stored one is valid the owner is not asked again. The caller gets a copy to free,
    // so the stored one stays intact.
    if (x->momentary && x->momentary_valid) {
        *out = dictionary_clone(x->momentary);
        return *out ? 0 : -1;
    }
    if (!owner_can_snapshot(x))
        return -1;
    payload_answer a = owner_payload(x);
    t_snapshotwriter *w = snapshotwriter_new(owner_snapshotname(x), a.origin, a.type ? a.type->s_name : "",
                                             a.subtype ? a.subtype->s_name : "", 1);
    if (!w) {
        if (a.payload)
            object_free(a.payload);
        return -1;
    }
    snapshotwriter_takepayload(w, a.payload);
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    object_free(w);
    if (!built)
        return -1;
    // The old one is replaced only after the new one was built, so a failure leaves it in place.
    // If the copy fails, the flag is 0 and the caller still receives its snapshot.
    if (x->momentary)
        object_free(x->momentary);
    x->momentary = dictionary_clone(built);
    x->momentary_valid = x->momentary ? 1 : 0;
    *out = built;
    return 0;
}

t_plixerr snapshotlist_getvalueof(t_snapshotlist *x, long *ac, atom **av)
{
    if (!ac || !av)
        return -1;
    t_dictionary *d = nullptr;
    // Having no snapshot to give is not an error here: the caller sees a count of 0 and a result
    // of 0.
    if (snapshotlist_momentary_snapshot(x, &d) != 0 || !d) {
        *ac = 0;
        return 0;
    }
    // The caller's atom is used when there is room for one, otherwise a new one is allocated. If
    // that fails the snapshot is freed here, as nobody else would hold it.
    if (!*av || *ac < 1) {
        *av = (atom *)sysmem_newptrclear((t_ptr_size)sizeof(atom));
        if (!*av) {
            object_free(d);
            return -4;
        }
    }
    atom_setobj(*av, d);
    *ac = 1;
    return 0;
}

t_plixerr snapshotlist_setvalueof(t_snapshotlist *x, long ac, atom *av)
{
    // The first atom must hold a dictionary, and its type is checked before its object is read.
    // Further atoms are ignored.
    if (!x || ac < 1 || !av || av[0].a_type != A_OBJ || !av[0].a_w.w_obj ||
        object_classname(av[0].a_w.w_obj) != gensym("dictionary"))
        return -1;
    snapshotlist_applysnapshot(x, (t_dictionary *)av[0].a_w.w_obj);
    return 0;
}

} // extern "C"
