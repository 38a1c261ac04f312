/*
** The preset box: its class and attributes, the slot records, storing (from the include outlet, from every
** interface box but the excluded ones, or through a storage object), recalling, clearing, the saved
** "preset_data", preset files, and the legacy holder of the older text form.
** Invariants: slot data holds box ids, never object pointers, so a freed target is never touched; recall walks a
** copy of the slot's data; one collection at a time (preset_collect); files are read and written on the main
** thread only.
*/
#include "params/presets/jpreset.h"
#include "params/presets/preset_collect.h"
#include "params/params_seams.h"

#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/ports/outlet.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace jpreset_impl {

// Slots are numbered from 1 and keep counted entries of target box id, class name, selector and
// arguments. Storing asks objects for their state through a collection buffer, which entries_of
// turns into such entries; recalling resolves each id and sends the message back. While a storage
// object is linked, those operations are passed on to it and the local slots serve as marks.
// Patcher saving and preset files share jpreset_jsave and jpreset_preset_data_set.
// jpreset_initclass has to run before any box is made, and pending legacy data is converted before
// a recall or a save.
plixclass *s_preset_class, *s_preobj, *s_vpreset;

symbol *invalid()
{
    static symbol *const s = gensym("<invalid>");
    return s;
}

// Dereferences without a test, so the list must exist before anything uses it. jpreset_new creates
// it ahead of the attributes, because the preset_data setter already fills slots.
std::vector<t_preobj *> &slots(t_jpreset *x)
{
    return *x->slots;
}

/* ---- slot records */

void preobj_free(t_preobj *p)
{
    // Runs through object_free on a record, since the class names it as its free method; freeing a
    // record thus releases its data too.
    if (p->data)
        object_free(p->data);
    p->data = nullptr;
}

// A new record is not empty but holds a single 0, the mark for no data that append_entries and
// count_of's callers look for. The data pointer may be null if the array could not be made, so the
// helpers test it.
t_preobj *preobj_new()
{
    auto *p = (t_preobj *)object_alloc(s_preobj);
    if (!p)
        return nullptr;
    atom zero;
    atom_setlong(&zero, 0);
    p->data = atomarray_new(1, &zero);
    return p;
}

// Accepts null because a legacy holder that handed its list to a preset box has none left to free.
void free_slots(std::vector<t_preobj *> *v)
{
    if (!v)
        return;
    for (t_preobj *p : *v)
        if (p)
            object_free(p);
    delete v;
}

/* Grows a slot list to n records. */
bool grow(std::vector<t_preobj *> &v, long n)
{
    // Records are added at the end and none is removed, so slot n stays at index n - 1. If a
    // record cannot be made, the ones added before it remain and the caller has to drop its
    // operation.
    while ((long)v.size() < n) {
        t_preobj *p = preobj_new();
        if (!p)
            return false;
        v.push_back(p);
    }
    return true;
}

long count_of(t_preobj *p)
{
    return p && p->data ? (long)atomarray_getsize(p->data) : 0;
}

// Gives a copy, so callers can change it or send messages while walking it without the slot's own
// array moving beneath them.
std::vector<atom> atoms_of(t_preobj *p)
{
    long n = 0;
    atom *av = nullptr;
    if (p && p->data)
        atomarray_getatoms(p->data, &n, &av);
    return std::vector<atom>(av, av + (n > 0 ? n : 0));
}

// Replaces the record's whole contents; the const_cast is there because the array function takes a
// non-const pointer.
void set_atoms(t_preobj *p, const std::vector<atom> &v)
{
    if (p && p->data)
        atomarray_setatoms(p->data, (long)v.size(), const_cast<atom *>(v.data()));
}

/* ---- the box's surroundings */

t_jpatcher *patcher_of(t_jpreset *x)
{
    return jbox_get_patcher(&x->j_box);
}

/* The box of an object (an interface object is its own box). */
t_jbox *box_of(object *o)
{
    if (!o)
        return nullptr;
    object *b = nullptr;
    if (object_obex_lookup(o, csym_pound_B, &b) == 0 && b)
        return (t_jbox *)b;
    return nullptr;
}

// An object without a box, or whose box has an empty id, still yields an entry of normal shape; it
// simply finds no target when recalled.
symbol *id_of(object *o)
{
    t_jbox *b = box_of(o);
    symbol *id = b ? jbox_get_id(b) : nullptr;
    return id && id->s_name[0] ? id : invalid();
}

/* The object an entry's target names now, when it is of the recorded class; null otherwise. */
object *resolve(t_jpreset *x, const atom *target, symbol *classname)
{
    if (target->a_type != A_SYM || target->a_w.w_sym == invalid())
        return nullptr;
    // The id is looked up afresh each time, so a deleted box gives null here instead of a stale
    // pointer.
    t_jpatcher *p = patcher_of(x);
    t_jbox *b = p ? jpatcher_getboxfromid(p, target->a_w.w_sym) : nullptr;
    object *o = b ? jbox_get_object((object *)b) : nullptr;
    // The box itself is never a target: a slot read from a file would have it read or write files.
    if (!o || o == &x->j_box.b_ob)
        return nullptr;
    // The class is compared because an id may by now belong to another kind of object, which could
    // take the recorded selector for something else.
    if (object_classname(o) == classname)
        return o;
    // An object may go by a class name other than the recorded one and give the recorded one in
    // its realclass attribute; that counts as a match too.
    symbol *real = object_attr_get(o, gensym("realclass")) ? object_attr_getsym(o, gensym("realclass")) : nullptr;
    return real == classname ? o : nullptr;
}

/* Walks the entries of data: fn(start, count) for each; stops at a count below 1 or past the end. */
template <typename F> void each_entry(const std::vector<atom> &data, F fn)
{
    size_t at = 0;
    while (at < data.size()) {
        // The count includes its own atom. The data {5, id, class, set, 42, 4, id, class, bang}
        // gives fn(0, 5) and then fn(5, 4), and ends at 9. An atom that is not an integer reads as
        // 0 and ends the walk, and a count below 1 is rejected before the cast, since it would
        // never advance.
        const t_atom_long count = data[at].a_type == A_LONG ? data[at].a_w.w_long : 0;
        if (count < 1 || at + (size_t)count > data.size())
            return;
        fn(at, (size_t)count);
        at += (size_t)count;
    }
}

/* The entries of a collection buffer: its messages, each led by its count, the object turned into its box id. */
std::vector<atom> entries_of(t_binbuf *b)
{
    std::vector<atom> out;
    if (!b)
        return out;
    long ti = 0, off = 0;
    atom a;
    // The start of the open entry is kept as an index, because out may reallocate while it grows
    // and a pointer would go stale.
    size_t head = 0;
    bool open = false;
    auto close = [&]() {
        // The count is known once the message ends, so a 0 is pushed first and overwritten here. A
        // message of an object followed by slider, set and 42 becomes {5, id, slider, set, 42}.
        if (open)
            atom_setlong(&out[head], (t_atom_long)(out.size() - head));
        open = false;
    };
    while (binbuf_getatom(b, &ti, &off, &a) == 0) {
        if (a.a_type == A_SEMI) {
            close();
            continue;
        }
        // The first atom of a message stands for its target and is replaced in either case: by a
        // box id when it is an object, by the invalid mark otherwise.
        if (!open) {
            head = out.size();
            atom count;
            atom_setlong(&count, 0);
            out.push_back(count);
            open = true;
            // The target travels as the id of its box.
            if (a.a_type == A_OBJ) {
                atom_setsym(&a, id_of(a.a_w.w_obj));
            } else {
                atom_setsym(&a, invalid());
            }
        }
        out.push_back(a);
    }
    // Closes a last message that had no semicolon; without this its count would stay 0 and the
    // walk below would stop at it.
    close();
    // An entry needs a count, a target, a class name and a selector.
    std::vector<atom> kept;
    each_entry(out, [&](size_t at, size_t count) {
        if (count >= 4)
            kept.insert(kept.end(), out.begin() + (long)at, out.begin() + (long)(at + count));
    });
    return kept;
}

void append_entries(t_preobj *p, const std::vector<atom> &entries)
{
    if (!p || !p->data || entries.empty())
        return;
    // The record is read out, extended and written back whole, so one call with all entries costs
    // one copy of the slot.
    std::vector<atom> data = atoms_of(p);
    // A fresh record holds the single 0 that stands for no data.
    if (data.size() == 1 && data[0].a_type == A_LONG && data[0].a_w.w_long == 0)
        data.clear();
    data.insert(data.end(), entries.begin(), entries.end());
    set_atoms(p, data);
}

/* The slot number "store" and "clear" mean: 0 is the current slot, or slot 1 (which becomes current). */
long resolve_slot(t_jpreset *x, long slot)
{
    if (slot != 0)
        return slot;
    // Picking slot 1 is lasting, not just for this call. For "clear 0" without a current slot,
    // slot 1 becomes current, is cleared, and jpreset_clear then sets current back to 0.
    if (x->current_slot == 0)
        x->current_slot = 1;
    return x->current_slot;
}

void redraw(t_jpreset *x)
{
    jbox_redraw(&x->j_box);
}

/* ---- storage link */

t_jbox *storage_box(t_jpreset *x, symbol *name)
{
    t_jpatcher *p = patcher_of(x);
    if (!p || !name || !name->s_name[0])
        return nullptr;
    symbol *attr = nullptr;
    return jpatcher_resolvebox(p, name, &attr);
}

// Mirrors the storage object's used slots into the local stored flags, which jpreset_getstate
// reads. A list of 1 and 3 grows the slots to three records and marks the first and third; numbers
// outside 1..JPRESET_MAXSLOT are passed over.
void mark_used(t_jpreset *x, object *storage)
{
    long ac = 0;
    atom *av = nullptr;
    if (zgetfn(storage, gensym("usedslotlist")) &&
        (t_ptr_int)object_method(storage, gensym("usedslotlist"), &ac, &av) == 0 && av) {
        for (long i = 0; i < ac; ++i) {
            const t_atom_long n = atom_getlong(av + i);
            if (n > 0 && n <= JPRESET_MAXSLOT && grow(slots(x), (long)n))
                slots(x)[(size_t)n - 1]->stored = 1;
        }
    }
    // The list was handed over by the storage object's method, so it is released here after the
    // marks are set.
    sysmem_freeptr(av);
}

bool link_to(t_jpreset *x, symbol *name)
{
    t_jbox *b = storage_box(x, name);
    object *o = b ? jbox_get_object((object *)b) : nullptr;
    // A failed link changes nothing in the box, neither name nor pointer; a caller that wants the
    // name kept for later has to set it itself.
    if (!o)
        return false;
    // Attaching is what brings the storage object's slot_modified and free messages to
    // jpreset_notify, so it goes with setting the pointer.
    object_attach_byptr_register(x, o, csym_box);
    x->storage_name = name;
    x->storage_object = o;
    mark_used(x, o);
    return true;
}

void unlink(t_jpreset *x)
{
    if (!x->storage_name || !x->storage_name->s_name[0])
        return;
    if (x->storage_object)
        object_detach_byptr(x, x->storage_object);
    // The link is dropped before the clear on purpose: with the name still set, jpreset_clear
    // would find the storage object and tell it to delete its slots. This way only the local marks
    // go.
    x->storage_name = csym_emptyname;
    x->storage_object = nullptr;
    jpreset_clear(x, -1);
}

void send_storage(object *storage, const char *selector, long ac, atom *av)
{
    object_method_typed(storage, gensym(selector), ac, av, nullptr);
}

void send_storage_slot(object *storage, const char *selector, long slot)
{
    atom a;
    atom_setlong(&a, slot);
    send_storage(storage, selector, 1, &a);
}

/* ---- storing */

struct store_walk {
    t_jpreset *x;
    t_preobj *record;
    bool exclude;
};

bool excluded(t_jpreset *x, object *o)
{
    return x->exclude_outlet && outlet_connected(x->exclude_outlet, o);
}

/* What one object gives for a slot: its "preset" method's entries, added to into. */
void collect_from(object *o, std::vector<atom> &into)
{
    // Each object gets a collection of its own, begun and ended around its preset method. If none
    // can be begun, the object adds nothing and the store goes on.
    t_binbuf *b = preset_collection_begin();
    if (!b)
        return;
    object_method(o, csym_preset);
    preset_collection_end(b);
    const std::vector<atom> entries = entries_of(b);
    into.insert(into.end(), entries.begin(), entries.end());
    // The buffer belongs to this function once the collection has ended, and its contents have
    // been copied into entries by now.
    object_free(b);
}

/* ---- legacy conversion and the saved form */

void convert_legacy(t_jpreset *x, t_preobj *p)
{
    std::vector<atom> data = atoms_of(p);
    // Legacy entries name their target by position in the patcher's list of boxes, counted from 0,
    // so the list is gathered once in that order and indexed below. The positions mean something
    // only while the patcher still has the boxes in the order they were recorded.
    std::vector<t_jbox *> boxes;
    if (t_jpatcher *patcher = patcher_of(x))
        for (object *b = jpatcher_get_firstobject(patcher); b; b = (object *)jbox_get_nextobject((t_jbox *)b))
            boxes.push_back((t_jbox *)b);
    std::vector<atom> out;
    size_t start = 0;
    auto take = [&](size_t end) {
        const size_t k = end - start;
        if (k >= 1) {
            // A first atom that is not an integer, or a position past the last box, gives no
            // target; the entry is then kept with invalid marks and is skipped when recalled.
            const t_atom_long pos = data[start].a_type == A_LONG ? data[start].a_w.w_long : -1;
            t_jbox *b = pos >= 0 && pos < (t_atom_long)boxes.size() ? boxes[(size_t)pos] : nullptr;
            object *o = b ? jbox_get_object((object *)b) : nullptr;
            const size_t rest = k > 4 ? k - 4 : 0;
            atom head[3];
            // Fewer than four atoms before the ";" leave an entry without a selector: it is dropped.
            if (k > 4) {
                // Four leading atoms give way to three: the count, the box id and the class name.
                // Six atoms before the ";" leave two after the header, so the new count is 3 + 2 =
                // 5. The class is that of the object found now, which is what resolve compares
                // later.
                atom_setlong(head, (t_atom_long)(3 + rest));
                atom_setsym(head + 1, o ? id_of(o) : invalid());
                atom_setsym(head + 2, o ? object_classname(o) : invalid());
                out.insert(out.end(), head, head + 3);
                out.insert(out.end(), data.begin() + (long)(start + 4), data.begin() + (long)end);
            }
        }
        start = end + 1;
    };
    for (size_t i = 0; i < data.size(); ++i)
        if (data[i].a_type == A_SYM && data[i].a_w.w_sym == gensym(";"))
            take(i);
    // Takes a last entry that has no ";" after it. When the data ends with one, start already
    // equals the size and nothing is taken twice.
    if (start < data.size())
        take(data.size());
    // When no entry could be converted, the old data stays in the slot instead of being replaced
    // by nothing.
    if (!out.empty())
        set_atoms(p, out);
}

/* ---- files */

void read_deferred(t_jpreset *x, symbol *s, short ac, atom *av)
{
    (void)s;
    symbol *name = nullptr;
    short i = 0;
    // A leading integer is accepted and skipped, so "read" takes the same argument order as
    // "write", where that number names a slot.
    if (i < ac && av[i].a_type == A_LONG)
        ++i;
    if (i < ac && av[i].a_type == A_SYM)
        name = av[i].a_w.w_sym;
    t_fourcc types[TYPELIST_MAX];
    short count = 0;
    if (x->file_type && x->file_type->s_name[0]) {
        char t[5] = "    ";
        std::strncpy(t, x->file_type->s_name, 4);
        types[0] = PLIX_FOURCC(t[0], t[1], t[2], t[3]);
        count = 1;
    } else {
        typelist_make(types, TYPELIST_PATCHERS, &count);
    }
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    // A given name is searched for and its absence is reported; without a name a dialog asks, and
    // a cancelled dialog ends the command without a message.
    if (name && name->s_name[0]) {
        std::snprintf(filename, sizeof filename, "%s", name->s_name);
        if (locatefile_extended(filename, &path, &type, types, count) != 0) {
            object_error(&x->j_box.b_ob, "preset: file %s not found", name->s_name);
            return;
        }
    } else if (g_params_dialogseams.open_dialog(filename, &path, &type, types, count) != 0) {
        return;
    }
    // The type is the one found by the search or the dialog, and anything but JSON is refused
    // before the file is opened.
    if (type != PLIX_FOURCC('J', 'S', 'O', 'N')) {
        object_error(&x->j_box.b_ob, "importing old preset files not implemented");
        return;
    }
    jpreset_readfile(x, filename, path);
}

void write_deferred(t_jpreset *x, symbol *, short ac, atom *av)
{
    // Slot 0 stands for all stored slots; "write 3 name" puts 3 here, and jpreset_jsave then
    // leaves out the others.
    long slot = 0;
    symbol *name = nullptr;
    short i = 0;
    if (i < ac && av[i].a_type == A_LONG)
        slot = (long)av[i++].a_w.w_long;
    if (i < ac && av[i].a_type == A_SYM)
        name = av[i].a_w.w_sym;
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    if (name && name->s_name[0]) {
        std::snprintf(filename, sizeof filename, "%s", name->s_name);
    } else {
        std::snprintf(filename, sizeof filename, "%s", "untitled.plixpresets");
        t_fourcc type = PLIX_FOURCC('J', 'S', 'O', 'N');
        const t_fourcc types[1] = {type};
        // The dialog fills in filename and path, and starts from the suggested name already in the
        // buffer. A nonzero answer means there is nothing to write.
        if (g_params_dialogseams.saveasdialog_extended(filename, &path, &type, types, 1) != 0)
            return;
    }
    jpreset_writefile(x, slot, filename, path);
}

/* ---- messages */

void jpreset_bang(t_jpreset *x)
{
    if (x->current_slot)
        jpreset_recall(x, x->current_slot);
}

void jpreset_int(t_jpreset *x, t_atom_long n)
{
    // Relies on JPRESET_EMPTY being the largest of the states, so that anything below it counts as
    // filled. A new state has to keep that order.
    if (jpreset_getstate(x, (long)n) < JPRESET_EMPTY) {
        jpreset_recall(x, (long)n);
        // The number goes out after the recall, so whatever it triggers downstream already sees
        // the recalled values.
        outlet_int(x->recalled_outlet, n);
    }
}

void jpreset_float(t_jpreset *x, double f)
{
    // The cast drops the fraction, so 2.9 recalls slot 2.
    jpreset_int(x, (t_atom_long)f);
}

void jpreset_list(t_jpreset *x, symbol *, long, atom *)
{
    jpreset_bang(x);
}

void jpreset_store_msg(t_jpreset *x, t_atom_long n)
{
    // The range is tested on the full-width integer before the cast to long, which may be narrower
    // on some platforms and could turn a huge number into a valid slot.
    if (n < 0 || n > JPRESET_MAXSLOT)
        return;
    jpreset_store(x, (long)n);
}

void jpreset_clear_msg(t_jpreset *x, t_atom_long n)
{
    // -1 is let through here, unlike in store, because it stands for all slots.
    if (n < -1 || n > JPRESET_MAXSLOT)
        return;
    jpreset_clear(x, (long)n);
}

void jpreset_clearall(t_jpreset *x)
{
    jpreset_clear(x, -1);
}

void jpreset_read(t_jpreset *x, symbol *s, long ac, atom *av)
{
    // With a storage object the command and its arguments go there unchanged, and the box's own
    // slots are neither read nor written.
    if (object *storage = jpreset_storage(x)) {
        send_storage(storage, "read", ac, av);
        return;
    }
    defer(x, PLIX_METHOD(read_deferred), s, (short)ac, av);
}

void jpreset_write(t_jpreset *x, symbol *s, long ac, atom *av)
{
    if (object *storage = jpreset_storage(x)) {
        send_storage(storage, "write", ac, av);
        return;
    }
    defer(x, PLIX_METHOD(write_deferred), s, (short)ac, av);
}

void jpreset_name(t_jpreset *x, symbol *s)
{
    char t[5] = "";
    // The type is cut to four characters, the length of a file type code: "JSONX" is kept as
    // "JSON". An empty name makes read fall back on the patcher types.
    std::snprintf(t, sizeof t, "%s", s ? s->s_name : "");
    x->file_type = gensym(t);
}

void jpreset_loadbang(t_jpreset *x)
{
    jpreset_loadbang_work(x);
}

void jpreset_assist(t_jpreset *, void *, long io, long index, char *text)
{
    static const char *const outs[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                                       "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
    const char *t = io == 1 ? "Store or Recall Presets" : index >= 0 && index < 4 ? outs[index] : "";
    // The caller's buffer must have room for 512 characters; an unknown outlet index writes an
    // empty text.
    std::snprintf(text, 512, "%s", t);
}

long jpreset_stdargs(t_dictionary *d, symbol *, long ac, atom *av)
{
    if (!d)
        return 0;
    atom r[4];
    // Missing arguments fall back one at a time, so a lone "10" gives the rectangle 10, 0, 100,
    // 40.
    atom_setfloat(r, ac > 0 ? atom_getfloat(av) : 0.);
    atom_setfloat(r + 1, ac > 1 ? atom_getfloat(av + 1) : 0.);
    atom_setfloat(r + 2, ac > 2 ? atom_getfloat(av + 2) : 100.);
    atom_setfloat(r + 3, ac > 3 ? atom_getfloat(av + 3) : 40.);
    dictionary_appendatoms(d, csym_patching_rect, 4, r);
    dictionary_appendlong(d, gensym("bubblesize"), 8);
    dictionary_appendlong(d, gensym("margin"), 4);
    dictionary_appendlong(d, gensym("spacing"), 2);
    return 0;
}

void *jpreset_notify(t_jpreset *x, symbol *s, symbol *msg, void *sender, void *data)
{
    if (sender == (void *)x)
        return (void *)(t_ptr_int)jbox_notify(&x->j_box, s, msg, sender, data);
    // The sender may be the storage object itself or the box around it, and both count; messages
    // from other senders are ignored below.
    const bool from_storage = x->storage_object && sender &&
                              (sender == (void *)x->storage_object ||
                               jbox_get_object((object *)sender) == x->storage_object);
    if (!from_storage)
        return nullptr;
    if (msg == gensym("slot_modified") && x->storage_name && x->storage_name->s_name[0]) {
        // The name has to be saved first, because unlink empties it. Unlinking clears the local
        // marks and linking again reads the used slots anew, so a slot deleted in the storage
        // object loses its mark here too.
        symbol *name = x->storage_name;
        unlink(x);
        link_to(x, name);
        redraw(x);
    } else if (msg == csym_free) {
        // Just the pointer is dropped. The name stays, so jpreset_storage looks for an object of
        // that name the next time one is needed.
        object_detach_byptr(x, x->storage_object);
        x->storage_object = nullptr;
    }
    return nullptr;
}

/* "pattrstorage": the link changes later, on the main thread. */
void storage_deferred(t_jpreset *x, symbol *, short ac, atom *av)
{
    symbol *name = ac > 0 && av[0].a_type == A_SYM ? av[0].a_w.w_sym : csym_emptyname;
    if (!name->s_name[0]) {
        unlink(x);
    } else if (patcher_of(x)) {
        // The old link goes first, which also clears the marks of the previous storage object
        // before the new one's slots are marked.
        unlink(x);
        if (!link_to(x, name))
            x->storage_name = name;   // kept: linking is tried again at the next operation
    }
    // The setter returned before the change took place, so anything watching the attribute is told
    // from here, when the new name can be read.
    object_attr_touch(x, gensym("pattrstorage"));
    redraw(x);
}

t_plixerr storage_set(t_jpreset *x, void *, long ac, atom *av)
{
    atom a;
    // An absent or non-symbol argument is turned into the empty name, which storage_deferred takes
    // as the wish to unlink.
    atom_setsym(&a, ac > 0 && av && av[0].a_type == A_SYM ? av[0].a_w.w_sym : csym_emptyname);
    defer_low(x, PLIX_METHOD(storage_deferred), nullptr, 1, &a);
    return 0;
}

t_plixerr storage_get(t_jpreset *x, void *, long *ac, atom **av)
{
    return atom_answer_sym(ac, av, x->storage_name ? x->storage_name : csym_emptyname);
}

t_plixerr obsolete_get(t_jpreset *, void *, long *ac, atom **)
{
    if (ac)
        *ac = 0;
    return 0;
}

// Accepts and discards the value, so a dictionary that still names one of these attributes, such
// as the spacing that jpreset_stdargs adds, sets it without any effect on the box.
t_plixerr obsolete_set(t_jpreset *, void *, long, atom *)
{
    return 0;
}

t_plixerr bubblesize_set(t_jpreset *x, void *, long ac, atom *av)
{
    if (ac > 0 && av) {
        const t_atom_long v = atom_getlong(av);
        // Clamped to 2..10000 before narrowing to 32 bits, so 0 gives 2 and a huge number cannot
        // wrap to a negative size.
        x->bubblesize = (int32_t)(v < 2 ? 2 : v > 10000 ? 10000 : v);
        redraw(x);
    }
    return 0;
}

// Answers an empty value, because slot data leaves the box through jpreset_jsave and not through
// reading the attribute.
t_plixerr preset_data_get(t_jpreset *, void *, long *ac, atom **)
{
    if (ac)
        *ac = 0;
    return 0;
}

/* ---- the legacy holder */

typedef struct _vpreset {
    // The holder owns the list until jpreset_new takes it over and leaves null in its place.
    object ob;
    std::vector<t_preobj *> *slots;
} t_vpreset;

void *vpreset_new(t_atom_long)
{
    // A holder no preset box took is given up for the new one: it would otherwise stay unbound for good.
    if (object *earlier = csym_pound_X->s_thing)
        if (object_classname(earlier) == gensym("vpreset"))
            object_free(earlier);
    auto *x = (t_vpreset *)object_alloc(s_vpreset);
    if (!x)
        return nullptr;
    x->slots = new std::vector<t_preobj *>;
    // Binding to "#X" is how the next preset box finds the holder: jpreset_new looks at that
    // symbol's object and checks its class.
    csym_pound_X->s_thing = &x->ob;
    return x;
}

void vpreset_free(t_vpreset *x)
{
    // Another object may have been bound since, so the binding is removed only if it is still this
    // holder's.
    if (csym_pound_X->s_thing == &x->ob)
        csym_pound_X->s_thing = nullptr;
    free_slots(x->slots);
    x->slots = nullptr;
}

void vpreset_append(t_vpreset *x, symbol *, long ac, atom *av)
{
    if (!x->slots || ac < 2 || !av)
        return;
    // The first atom is the slot number, the second the legacy flag and the rest is data, which is
    // why two atoms are skipped below.
    const t_atom_long slot = atom_getlong(av);
    if (slot < 1 || slot > JPRESET_MAXSLOT || !grow(*x->slots, (long)slot))
        return;
    t_preobj *p = (*x->slots)[(size_t)slot - 1];
    p->stored = 1;
    p->legacy_flag = (char)atom_getlong(av + 1);
    // A record with fewer than two atoms holds just the mark for no data, which the first message
    // replaces; later messages for the same slot add to what is there.
    if (count_of(p) < 2)
        atomarray_setatoms(p->data, ac - 2, av + 2);
    else
        atomarray_appendatoms(p->data, ac - 2, av + 2);
}

void *jpreset_new(symbol *, long argc, atom *argv)
{
    auto *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d || !s_preset_class)
        return nullptr;
    auto *x = (t_jpreset *)object_alloc(s_preset_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->j_box, 0x1004f, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = &x->j_box.b_ob;
    // The outlets are made from right to left: the first one here is the last in jpreset_assist,
    // index 3, and the include outlet made last is index 0. Changing this order would move
    // existing patch cords to other outlets.
    x->stored_outlet = (t_outlet *)intout(x);
    x->exclude_outlet = (t_outlet *)outlet_new(x, "preset");
    x->recalled_outlet = (t_outlet *)intout(x);
    x->include_outlet = (t_outlet *)outlet_new(x, "preset");
    x->file_type = csym_emptyname;
    // A legacy holder bound to "#X" hands its slots over.
    object *holder = csym_pound_X->s_thing;
    if (holder && object_classname(holder) == gensym("vpreset")) {
        auto *legacy = (t_vpreset *)holder;
        // The list changes owner: it is taken here and set to null in the holder, so that freeing
        // the holder does not free the records along with it.
        x->slots = legacy->slots ? legacy->slots : new std::vector<t_preobj *>;
        legacy->slots = nullptr;
        csym_pound_X->s_thing = nullptr;
        object_free(holder);
        // Conversion is put off, since it looks targets up by their position in the patcher's list
        // and needs the other boxes to be there.
        x->legacy_pending = 1;
    } else {
        x->slots = new std::vector<t_preobj *>;
    }
    // These defaults are set before the dictionary is processed, so that saved attribute values
    // replace them and not the other way round.
    x->storage_name = csym_emptyname;
    x->spacing = 4;
    x->margin = 4;
    x->bubblesize = 8;
    x->embed = 1;
    jbox_processlegacydefaults(&x->j_box, d, 0);
    attr_dictionary_process(x, d);
    // Set after the attributes, so the box starts with no slot current or pressed whatever the
    // dictionary contained.
    x->hover_slot = x->pressed_slot = x->current_slot = 0;
    x->recalling = x->store_pending = 0;
    jbox_ready(&x->j_box);
    return x;
}

void jpreset_free(t_jpreset *x)
{
    // Detaching comes first, so that no notification of the storage object reaches a box whose
    // slots are already gone.
    if (x->storage_object)
        object_detach_byptr(x, x->storage_object);
    x->storage_object = nullptr;
    free_slots(x->slots);
    x->slots = nullptr;
    jbox_free(&x->j_box);
}

} // namespace jpreset_impl

using namespace jpreset_impl;

extern "C" {

long jpreset_slotcount(t_jpreset *x)
{
    return x && x->slots ? (long)slots(x).size() : 0;
}

// Slot numbers start at 1, so 0 and any number past the list give null; a null here means a slot
// that was never grown, not one that is merely empty.
t_preobj *jpreset_slot(t_jpreset *x, long slot)
{
    if (!x || slot < 1 || slot > jpreset_slotcount(x))
        return nullptr;
    return slots(x)[(size_t)slot - 1];
}

long jpreset_getstate(t_jpreset *x, long slot)
{
    t_preobj *p = jpreset_slot(x, slot);
    // Pressed wins over current, and current over stored. A slot without data shows as pressed
    // only while a store on it is pending.
    if (p && p->stored)
        return slot == x->pressed_slot ? JPRESET_PRESSED : slot == x->current_slot ? JPRESET_CURRENT : JPRESET_STORED;
    return x->store_pending && slot == x->pressed_slot ? JPRESET_PRESSED : JPRESET_EMPTY;
}

object *jpreset_storage(t_jpreset *x)
{
    if (!x || !x->storage_name || !x->storage_name->s_name[0])
        return nullptr;
    // When the name is set but no object is linked, each call tries the link again, so a storage
    // object that appears later is picked up. Until then null is returned and callers work on the
    // box's own slots.
    if (x->storage_object)
        return x->storage_object;
    symbol *name = x->storage_name;
    return link_to(x, name) ? x->storage_object : nullptr;
}

void jpreset_store(t_jpreset *x, long slot)
{
    // A store during a recall is refused, because messages sent to the targets may come back here
    // while part of the values are still the old ones.
    if (!x || x->recalling || slot < 0 || slot > JPRESET_MAXSLOT)
        return;
    const long n = resolve_slot(x, slot);
    if (!grow(slots(x), n))
        return;
    // The list holds pointers, so this one stays good even if the list grows while objects are
    // being asked for their state.
    t_preobj *record = slots(x)[(size_t)n - 1];
    atomarray_clear(record->data);
    // The entries are gathered first and stored once: appending box by box copied the slot each time.
    std::vector<atom> entries;
    // The sources exclude one another, in this order: a storage object, the objects on the include
    // outlet, then the patcher's boxes. With a storage object entries stays empty and the local
    // record is merely marked as stored.
    if (object *storage = jpreset_storage(x)) {
        send_storage_slot(storage, "store", n);
    } else if (x->include_outlet && outlet_get(x->include_outlet)) {
        t_binbuf *b = preset_collection_begin();
        if (b) {
            // One collection spans the whole message, so all objects connected to the outlet write
            // into the same buffer.
            outlet_anything_exact(x->include_outlet, csym_preset, 0, nullptr);
            preset_collection_end(b);
            entries = entries_of(b);
            object_free(b);
        }
    } else if (t_jpatcher *p = patcher_of(x)) {
        const bool exclude = x->exclude_outlet && outlet_get(x->exclude_outlet);
        for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
            object *o = jbox_get_object(b);
            // Left out are the preset box itself, boxes of class newobj, patchers and objects
            // without a preset method, which would have nothing to answer.
            if (!o || o == &x->j_box.b_ob || object_classname(b) == csym_newobj ||
                object_classname(o) == csym_jpatcher || !zgetfn(o, csym_preset))
                continue;
            if (exclude && excluded(x, o))
                continue;
            collect_from(o, entries);
        }
    }
    append_entries(record, entries);
    // Set even when nothing was collected: such a slot counts as stored, and recalling it makes it
    // current without sending anything.
    record->stored = 1;
    redraw(x);
}

void jpreset_recall(t_jpreset *x, long slot)
{
    if (!x)
        return;
    // Must come before the data is read, since legacy entries lack the counts and box ids that the
    // walk below relies on.
    if (x->legacy_pending || x->reformat_pending)
        jpreset_loadbang_work(x);
    t_preobj *p = jpreset_slot(x, slot);
    if (slot <= 0 || x->recalling || !p || !p->data)
        return;
    if (object *storage = jpreset_storage(x)) {
        send_storage_slot(storage, "int", slot);
    } else {
        const std::vector<atom> data = atoms_of(p);
        if (data.size() >= 2) {
            // Raised around the sending alone: a target's output may reach this box again, and a
            // nested recall, store or clear is turned away until all entries are sent.
            x->recalling = 1;
            each_entry(data, [&](size_t at, size_t count) {
                // A malformed entry is skipped on its own; the return leaves the callback, and the
                // walk goes on with the next one.
                if (count < 4 || data[at + 2].a_type != A_SYM || data[at + 3].a_type != A_SYM)
                    return;
                // The target is resolved just before its message, since an earlier message may
                // have removed a box. From {5, id, slider, set, 42} the object gets "set" with
                // count - 4 = 1 argument, 42.
                if (object *o = resolve(x, &data[at + 1], data[at + 2].a_w.w_sym))
                    typedmess(o, data[at + 3].a_w.w_sym, (short)(count - 4),
                              const_cast<atom *>(data.data() + at + 4));
            });
            x->recalling = 0;
        }
    }
    // The slot becomes current even when it held no entries or none of its targets exist any more.
    x->current_slot = slot;
    redraw(x);
}

void jpreset_clear(t_jpreset *x, long slot)
{
    if (!x || x->recalling || slot < -1 || slot > JPRESET_MAXSLOT)
        return;
    const long n = slot == -1 ? -1 : resolve_slot(x, slot);
    if (object *storage = jpreset_storage(x)) {
        // A "delete" with a number removes one slot in the storage object; without arguments it
        // stands for all of them.
        if (n > 0)
            send_storage_slot(storage, "delete", n);
        else
            send_storage(storage, "delete", 0, nullptr);
    } else if (n <= 0) {
        // The records stay in the list with their data emptied, so slot numbers and the slot count
        // do not change.
        for (t_preobj *p : slots(x)) {
            atomarray_clear(p->data);
            p->stored = 0;
        }
    } else if (t_preobj *p = jpreset_slot(x, n)) {
        atomarray_clear(p->data);
        p->stored = 0;
    }
    // After clearing everything, or the current slot itself, no slot is current, and a bang then
    // does nothing.
    if (n == -1 || n == x->current_slot)
        x->current_slot = 0;
    redraw(x);
}

void jpreset_loadbang_work(t_jpreset *x)
{
    if (!x)
        return;
    // May be called as often as needed: the flag is dropped after the first pass, so converted
    // data is not taken for legacy data a second time.
    if (x->legacy_pending) {
        for (t_preobj *p : slots(x))
            if (p->stored && p->data)
                convert_legacy(x, p);
        x->legacy_pending = 0;
    } else if (x->reformat_pending) {
        // Entries keep box ids: there is nothing to resolve before a recall asks.
        x->reformat_pending = 0;
    }
}

void jpreset_jsave(t_jpreset *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    if (x->legacy_pending || x->reformat_pending)
        jpreset_loadbang_work(x);
    // With a storage object the values live there, so only its name is saved; the local slots are
    // marks and would be rebuilt by linking.
    if (x->storage_name && x->storage_name->s_name[0]) {
        dictionary_appendsym(d, gensym("pattrstorage"), x->storage_name);
        return;
    }
    std::vector<atom> entries;
    for (size_t i = 0; i < slots(x).size(); ++i) {
        t_preobj *p = slots(x)[i];
        const long number = (long)i + 1;
        // A write_slot of 0 lets every stored slot through; a value of 3 keeps slot 3 alone, under
        // its own number.
        if (!p->stored || !p->data || (x->write_slot && number != x->write_slot))
            continue;
        std::vector<atom> data = atoms_of(p);
        // The walk checks the entries; anything past a broken count is kept as it is.
        size_t end = 0;
        each_entry(data, [&](size_t at, size_t count) { end = at + count; });
        // The walk ends before the data does when a count is broken. The size test spares the
        // single 0 of a record without data, where the walk stops at once and nothing is wrong.
        if (end != data.size() && data.size() > 1)
            cpost("overwrite detected\n");
        t_dictionary *slot = dictionary_new();
        if (!slot)
            continue;
        dictionary_appendlong(slot, gensym("number"), number);
        dictionary_appendatoms(slot, gensym("data"), (long)data.size(), data.data());
        atom a;
        atom_setobj(&a, slot);
        entries.push_back(a);
    }
    if (entries.empty())
        return;
    if (t_atomarray *arr = atomarray_new((long)entries.size(), entries.data())) {
        // With this flag the array frees the slot dictionaries when it is freed itself; if no
        // array could be made, they are released one by one below.
        atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
        dictionary_appendatomarray(d, csym_preset_data, (object *)arr);
    } else {
        for (atom &a : entries)
            object_free(a.a_w.w_obj);
    }
}

t_plixerr jpreset_preset_data_set(t_jpreset *x, void *, long ac, atom *av)
{
    if (!x || !av)
        return 0;
    bool any = false;
    for (long i = 0; i < ac; ++i) {
        // Elements that are not dictionaries are passed over, so one odd element does not lose the
        // other slots.
        if (av[i].a_type != A_OBJ || !av[i].a_w.w_obj || object_classname(av[i].a_w.w_obj) != csym_dictionary)
            continue;
        auto *d = (t_dictionary *)av[i].a_w.w_obj;
        t_atom_long number = 0;
        long n = 0;
        atom *data = nullptr;
        // The number is checked before the list grows, so a damaged file cannot ask for a slot
        // beyond JPRESET_MAXSLOT.
        if (dictionary_getlong(d, gensym("number"), &number) != 0 || number <= 0 || number > JPRESET_MAXSLOT ||
            dictionary_getatoms(d, gensym("data"), &n, &data) != 0)
            continue;
        if (!grow(slots(x), (long)number))
            continue;
        t_preobj *p = slots(x)[(size_t)number - 1];
        // Only plain atoms are slot data: an object in a file's data would be an object of the file's.
        std::vector<atom> kept;
        for (long k = 0; k < n; ++k)
            if (data[k].a_type == A_LONG || data[k].a_type == A_FLOAT || data[k].a_type == A_SYM)
                kept.push_back(data[k]);
        // Replaces what the slot held before, while slots that the value does not mention keep
        // their data.
        set_atoms(p, kept);
        p->stored = 1;
        any = true;
    }
    if (any) {
        x->reformat_pending = 1;
        redraw(x);
    }
    return 0;
}

t_plixerr jpreset_readfile(t_jpreset *x, const char *filename, short path)
{
    t_dictionary *d = nullptr;
    const t_plixerr err = dictionary_read(filename, path, &d);
    // A read that reports success but gives no dictionary is turned into -1, so a return of 0
    // means there was a dictionary to look at.
    if (err || !d)
        return err ? err : -1;
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, csym_preset_data, &ac, &av) == 0 && ac > 0) {
        jpreset_preset_data_set(x, nullptr, ac, av);
        jpreset_loadbang_work(x);
    }
    // Freeing the dictionary is possible here because the slots took copies of plain atoms and
    // kept no object out of it.
    object_free(d);
    return 0;
}

t_plixerr jpreset_writefile(t_jpreset *x, long slot, const char *filename, short path)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    // jpreset_jsave takes no slot argument, so the choice travels in this field. It must go back
    // to 0 right after, or the next save of the patcher would contain that one slot only.
    x->write_slot = slot;
    jpreset_jsave(x, d);
    x->write_slot = 0;
    const t_plixerr err = dictionary_write(d, filename, path);
    object_free(d);
    return err;
}

long jpreset_initclass(void)
{
    // A second call does nothing. The pointer tested here is set at the very end, so after a
    // failure it stays null and jpreset_new refuses to make boxes.
    if (s_preset_class)
        return 0;
    s_preobj = class_new("preobj", nullptr, PLIX_METHOD(preobj_free), (long)sizeof(t_preobj), nullptr, 0);
    s_vpreset = class_new("vpreset", PLIX_METHOD(vpreset_new), PLIX_METHOD(vpreset_free), (long)sizeof(t_vpreset),
                          nullptr, A_DEFLONG, 0);
    plixclass *c = class_new("preset", PLIX_METHOD(jpreset_new), PLIX_METHOD(jpreset_free), (long)sizeof(t_jpreset),
                             nullptr, A_GIMME, 0);
    if (!s_preobj || !s_vpreset || !c)
        return -1;
    class_addmethod(s_vpreset, PLIX_METHOD(vpreset_append), "append", A_GIMME, 0);
    class_register(csym_nobox, s_vpreset);
    // Makes the box take its arguments as a dictionary, which jpreset_new requires and gives up
    // without.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    struct entry {
        const char *name;
        method fn;
        short type;
    };
    const entry methods[] = {
        {"bang", PLIX_METHOD(jpreset_bang), 0},
        {"int", PLIX_METHOD(jpreset_int), A_LONG},
        {"float", PLIX_METHOD(jpreset_float), A_FLOAT},
        {"store", PLIX_METHOD(jpreset_store_msg), A_LONG},
        {"clear", PLIX_METHOD(jpreset_clear_msg), A_LONG},
        {"clearall", PLIX_METHOD(jpreset_clearall), 0},
        {"name", PLIX_METHOD(jpreset_name), A_SYM},
    };
    for (const entry &e : methods) {
        // The argument types end with a 0, so a method without arguments passes just that 0 and
        // needs the other call.
        if (e.type)
            class_addmethod(c, e.fn, e.name, e.type, 0);
        else
            class_addmethod(c, e.fn, e.name, 0);
    }
    class_addmethod(c, PLIX_METHOD(jpreset_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jpreset_read), "read", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jpreset_write), "write", A_GIMME, 0);
    const entry internal[] = {
        {"loadbang", PLIX_METHOD(jpreset_loadbang), 0},     {"jsave", PLIX_METHOD(jpreset_jsave), 0},
        {"notify", PLIX_METHOD(jpreset_notify), 0},         {"stdargs", PLIX_METHOD(jpreset_stdargs), 0},
        {"assist", PLIX_METHOD(jpreset_assist), 0},         {"paint", PLIX_METHOD(jpreset_paint), 0},
        {"mousedown", PLIX_METHOD(jpreset_mousedown), 0},   {"mouseup", PLIX_METHOD(jpreset_mouseup), 0},
        {"mousemove", PLIX_METHOD(jpreset_mousemove), 0},   {"mouseleave", PLIX_METHOD(jpreset_mouseleave), 0},
    };
    for (const entry &e : internal)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);

    // Adds one attribute of an attribute. The value is parsed as text, which is why labels
    // containing blanks carry their own quotes inside the string.
    auto aa = [c](const char *attr, const char *name, const char *type, const char *value) {
        class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
    };
    if (class_attr_get(c, csym_patching_rect))
        aa("patching_rect", "default", "float64", "0. 0. 100. 40.");
    object *embed = attr_offset_new("embed", csym_char, 0, nullptr, nullptr, (long)offsetof(t_jpreset, embed));
    // Once class_addattr returns 0 the class owns the attribute; one it refuses still belongs to
    // this function and is freed. The same pattern is used for the others below.
    if (embed && class_addattr(c, embed) == 0) {
        aa("embed", "default", "long", "1");
        aa("embed", "save", "long", "1");
        aa("embed", "style", "symbol", "onoff");
        aa("embed", "label", "symbol", "\"Save Preset in Patcher\"");
        aa("embed", "category", "symbol", "Behavior");
        aa("embed", "basic", "long", "1");
    } else if (embed) {
        object_free(embed);
    }
    object *bubble = attr_offset_new("bubblesize", csym_long, 0, nullptr, PLIX_METHOD(bubblesize_set),
                                     (long)offsetof(t_jpreset, bubblesize));
    if (bubble && class_addattr(c, bubble) == 0) {
        aa("bubblesize", "default", "long", "8");
        aa("bubblesize", "save", "long", "1");
        aa("bubblesize", "paint", "long", "1");
        aa("bubblesize", "label", "symbol", "\"Slot Size\"");
        aa("bubblesize", "category", "symbol", "Appearance");
        // Agrees with the lower limit that bubblesize_set enforces; the two have to be changed
        // together.
        aa("bubblesize", "min", "long", "2");
    } else if (bubble) {
        object_free(bubble);
    }
    // One row describes a colour attribute: map is null when the colour follows no named style
    // colour, and offset is the place of its four doubles in the box.
    struct colour {
        const char *name, *label, *preview, *map, *legacy;
        long offset;
    };
    const colour colours[] = {
        {"bgcolor", "\"Background Color\"", "rect_fill", nullptr, ".94 .94 .94 1.", (long)offsetof(t_jpreset, bgcolor)},
        {"textcolor", "\"Text Color\"", "text_number", nullptr, ".5 .5 .5 1.", (long)offsetof(t_jpreset, textcolor)},
        {"stored1", "\"Stored Color\"", "rect_fill", "accentcolor", ".412 .412 .412 1.",
         (long)offsetof(t_jpreset, stored1)},
        {"active1", "\"Active Color\"", "rect_fill", "color", ".79 .83 1. 1.", (long)offsetof(t_jpreset, active1)},
        {"emptycolor", "\"Empty Color\"", "rect_fill", "elementcolor", ".83 .83 .83 1.",
         (long)offsetof(t_jpreset, emptycolor)},
    };
    for (const colour &k : colours) {
        object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba), 0,
                                          k.offset);
        if (!a || class_addattr(c, a) != 0) {
            if (a)
                object_free(a);
            continue;
        }
        aa(k.name, "paint", "long", "1");
        aa(k.name, "style", "symbol", "rgba");
        aa(k.name, "label", "symbol", k.label);
        aa(k.name, "save", "long", "1");
        aa(k.name, "preview", "symbol", k.preview);
        aa(k.name, "category", "symbol", "Color");
        aa(k.name, "legacydefault", "float64", k.legacy);
        if (k.map)
            class_attr_stylemap(c, k.name, k.map);
        class_attr_setstyle(c, k.name);
    }
    aa("bgcolor", "basic", "long", "1");
    object *storage = attribute_new("pattrstorage", csym_symbol, 0, PLIX_METHOD(storage_get), PLIX_METHOD(storage_set));
    if (storage && class_addattr(c, storage) == 0) {
        aa("pattrstorage", "label", "symbol", "\"Storage Object\"");
        // Not saved as an attribute, because jpreset_jsave writes the name into the dictionary
        // itself.
        aa("pattrstorage", "save", "long", "0");
    } else if (storage) {
        object_free(storage);
    }
    object *data = attribute_new("preset_data", csym_object, 0, PLIX_METHOD(preset_data_get),
                                 PLIX_METHOD(jpreset_preset_data_set));
    // Kept invisible, as it serves to bring saved slots in: the box's dictionary is processed in
    // jpreset_new and this attribute's setter fills the slots.
    if (data && class_addattr(c, data) == 0)
        aa("preset_data", "invisible", "long", "1");
    else if (data)
        object_free(data);
    for (const char *old : {"active2", "bordercolor", "circlecolor", "clicked1", "clicked2", "margin", "showtrack",
                            "spacing", "stored2"}) {
        object *a = attribute_new(old, csym_atom, 0, PLIX_METHOD(obsolete_get), PLIX_METHOD(obsolete_set));
        if (a && class_addattr(c, a) == 0)
            aa(old, "invisible", "long", "1");
        else if (a)
            object_free(a);
    }
    if (class_attr_get(c, gensym("style")))
        aa("style", "introduced", "symbol", "7.0.0");
    class_register(csym_box, c);
    s_preset_class = c;
    // Ties the extension to the JSON type, the one type that read_deferred accepts and
    // write_deferred offers.
    fileformat_add(gensym(".plixpresets"), gensym("JSON"), 0, gensym("Plix Presets"), gensym("plixpresets"));
    return 0;
}

} // extern "C"
