/*
** Box groups: the group object, the patcher's group list, the group operations the view and the editing
** controller call, the "boxgroups" entry of the patcher dictionary and the log of groups made by a paste.
** Invariants: a group's box list holds each box once; indexes are 1..n in list order after every removal of
** a group; outlines are made and deleted only here and through the outline seam. Main thread only.
*/
#include "patcher/groups/jboxgroup.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_private.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

using patcher_private::attr_name;

// Stays null until jboxgroup_initclass has registered the class; that function tests it, so
// repeated calls register nothing twice.
plixclass *s_jboxgroup_class = nullptr;
t_linklist *s_log = nullptr;   // the groups made since jboxgroup_beginlognewgroups; not owning

/* ---------------------------------------------------------------- helpers */

std::vector<t_jbox *> jboxgroup_boxes_of(t_jboxgroup *g)
{
    // The answer is a copy, so callers can remove boxes or free the group while they walk it. A
    // null group, or one made without a box list, gives an empty vector.
    std::vector<t_jbox *> v;
    if (!g || !g->g_boxes)
        return v;
    const t_atom_long n = linklist_getsize(g->g_boxes);
    for (long i = 0; i < n; i++)
        v.push_back(static_cast<t_jbox *>(linklist_getindex(g->g_boxes, i)));
    return v;
}

std::vector<t_jboxgroup *> groups_of(t_jpatcher *x)
{
    // A copy in list order, for the same reason: operations that dissolve groups change the list
    // under the walk. A null patcher is fine, since jpatcher_getgrouplist answers null for it.
    std::vector<t_jboxgroup *> v;
    t_linklist *l = jpatcher_getgrouplist(x);
    if (!l)
        return v;
    const t_atom_long n = linklist_getsize(l);
    for (long i = 0; i < n; i++)
        v.push_back(static_cast<t_jboxgroup *>(linklist_getindex(l, i)));
    return v;
}

std::vector<t_jbox *> given_boxes(long argc, atom *argv)
{
    // Atoms that are not objects and objects that are null are dropped, so a caller can blank out
    // an unwanted entry with a null object. Duplicates stay in; jboxgroup_appendbox filters them
    // later.
    std::vector<t_jbox *> v;
    for (long i = 0; argv && i < argc; i++)
        if (atom_gettype(argv + i) == A_OBJ)
            if (auto *b = static_cast<t_jbox *>(atom_getobj(argv + i)))
                v.push_back(b);
    return v;
}

bool jboxgroup_holds(t_jboxgroup *g, t_jbox *b)
{
    return g && g->g_boxes && b && linklist_objptr2index(g->g_boxes, b) >= 0;
}

/* A new atom list of the boxes for the caller; 0 and null when there are none. */
void give_boxes(const std::vector<t_jbox *> &boxes, long *count, atom **argv)
{
    // The outputs are cleared before the allocation, and the count is set last, so a failed
    // allocation still leaves 0 and null. The block comes from sysmem_newptr and passes to the
    // caller, who frees it with sysmem_freeptr.
    if (!count || !argv)
        return;
    *count = 0;
    *argv = nullptr;
    if (boxes.empty())
        return;
    *argv = reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(boxes.size() * sizeof(atom))));
    if (!*argv)
        return;
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(*argv + i, boxes[i]);
    *count = static_cast<long>(boxes.size());
}

std::vector<atom> atoms_of(const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&v[i], boxes[i]);
    return v;
}

t_jpatcher *patcher_of_view(object *view)
{
    // A null view gives a null patcher, which groups_of and the operations below take as having no
    // groups.
    return view ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(view, csym_patcher)) : nullptr;
}

bool view_locked(object *view)
{
    // A null view counts as unlocked.
    return view && object_attr_getlong(view, csym_locked) != 0;
}

void renumber(t_jpatcher *x)
{
    // Numbers follow list position: when the second of three groups goes, the old third becomes 2.
    t_atom_long i = 1;
    for (t_jboxgroup *g : groups_of(x))
        g->g_index = i++;
}

void repaint_outlines(t_jboxgroup *g)
{
    // Hands the current boxes to outlines that already exist; unlike jboxgroup_show it neither
    // makes an outline nor makes one visible.
    if (!g->g_outlines)
        return;
    const t_atom_long n = linklist_getsize(g->g_outlines);
    for (long i = 0; i < n; i++) {
        void *o = linklist_getindex(g->g_outlines, i);
        std::vector<atom> av = atoms_of(jboxgroup_boxes_of(g));
        g_jboxgroup_outline_seams.outline_update(o, static_cast<long>(av.size()), av.data());
    }
}

void attach_view(t_jboxgroup *g, object *view)
{
    if (!view)
        return;
    if (!g->g_views)
        g->g_views = linklist_new();
    // A view is listed once however often it is attached. jboxgroup_notify uses this list to
    // decide whether an attribute change concerns the group.
    if (!g->g_views || linklist_objptr2index(g->g_views, view) >= 0)
        return;
    // With this flag the list holds bare pointers: freeing it leaves the views alone.
    linklist_flags(g->g_views, OBJ_FLAG_DATA);
    object_attach_byptr_register(g, view, csym_nobox);   // answers null whether or not it attached
    linklist_append(g->g_views, view);
}

/* Refreshes and shows the group's outline in the view (which may be null) and in every other view it hears:
   members joining or leaving change the frame wherever the group is shown, not only where the edit came
   from. */
void show_everywhere(t_jboxgroup *g, object *view)
{
    if (view)
        jboxgroup_show(g, view);
    // The other views are copied out before any is shown, and the given view is left out so that
    // it is not refreshed twice.
    std::vector<object *> others;
    const t_atom_long n = g->g_views ? linklist_getsize(g->g_views) : 0;
    for (long i = 0; i < n; i++)
        if (auto *v = static_cast<object *>(linklist_getindex(g->g_views, i)); v != view)
            others.push_back(v);
    for (object *v : others)
        jboxgroup_show(g, v);
}

void jboxgroup_getindex_m(t_jboxgroup *g, t_atom_long *out)
{
    // The message form of jboxgroup_getindex: the index goes out through a pointer rather than as
    // the return value.
    if (out)
        *out = jboxgroup_getindex(g);
}

} // namespace

PLIX_EXTERN_C_BEGIN

/* ---------------------------------------------------------------- the group object */

long jboxgroup_initclass(void)
{
    if (s_jboxgroup_class)
        return 0;
    plixclass *c = class_new("jboxgroup", PLIX_METHOD(jboxgroup_new), PLIX_METHOD(jboxgroup_free),
                             static_cast<long>(sizeof(t_jboxgroup)), nullptr, A_GIMME, 0);
    if (!c)
        return -1;
    // A_CANT marks methods with C signatures that are called from code and cannot be reached by a
    // typed message.
    class_addmethod(c, PLIX_METHOD(jboxgroup_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jboxgroup_componentnotify), "componentnotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jboxgroup_getindex_m), "getindex", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jboxgroup_getboxes), "getboxes", A_CANT, 0);
    class_register(csym_nobox, c);
    // Set only after registration, so a failed class_new leaves the pointer null and a later call
    // tries again.
    s_jboxgroup_class = c;
    return 0;
}

t_jboxgroup *jboxgroup_new(symbol *, long argc, atom *argv)
{
    if (!s_jboxgroup_class)
        jboxgroup_initclass();
    auto *g = static_cast<t_jboxgroup *>(object_alloc(s_jboxgroup_class));
    if (!g)
        return nullptr;
    g->g_index = 0;
    g->g_boxes = nullptr;
    g->g_outlines = nullptr;
    g->g_views = nullptr;
    // Without arguments the box list stays null, and since jboxgroup_appendbox ignores such a
    // group, it cannot gain boxes later.
    if (argc > 0 && argv) {
        g->g_boxes = linklist_new();
        g->g_outlines = linklist_new();
        if (g->g_boxes)
            linklist_flags(g->g_boxes, OBJ_FLAG_DATA);
        if (g->g_outlines)
            linklist_flags(g->g_outlines, OBJ_FLAG_DATA);
        // Going through jboxgroup_appendbox drops repeats and registers the group with each box:
        // atoms A, A, null, B give a group of A and B.
        for (t_jbox *b : given_boxes(argc, argv))
            jboxgroup_appendbox(g, b);
    }
    // While a log is open each new group joins it, whichever path made it; jboxgroup_free takes it
    // out again.
    if (s_log)
        linklist_append(s_log, g);
    return g;
}

void jboxgroup_free(t_jboxgroup *g)
{
    // Detaching comes first, while the box list still says which boxes the group listens to.
    for (t_jbox *b : jboxgroup_boxes_of(g))
        object_detach_byptr(g, b);
    if (g->g_views) {
        while (linklist_getsize(g->g_views) > 0) {
            auto *v = static_cast<object *>(linklist_getindex(g->g_views, 0));
            // Taken off the list before the detach, so the list shrinks on each turn and the loop
            // ends.
            linklist_chuckindex(g->g_views, 0);
            object_detach_byptr(g, v);
        }
        object_free(g->g_views);
        g->g_views = nullptr;
    }
    // The box list goes before the outlines are deleted, so anything that asks for the group's
    // boxes during that deletion gets an empty answer instead of a freed list.
    if (g->g_boxes) {
        object_free(g->g_boxes);
        g->g_boxes = nullptr;
    }
    if (g->g_outlines) {
        // Each outline tells the group it goes ("componentnotify"), which takes it off the list.
        while (linklist_getsize(g->g_outlines) > 0) {
            void *o = linklist_getindex(g->g_outlines, 0);
            g_jboxgroup_outline_seams.outline_delete(o);
            // If the outline did not report its end, it is still the first entry and is removed by
            // hand; otherwise the loop would delete the same outline again.
            if (linklist_getsize(g->g_outlines) > 0 && linklist_getindex(g->g_outlines, 0) == o)
                linklist_chuckindex(g->g_outlines, 0);
        }
        object_free(g->g_outlines);
        g->g_outlines = nullptr;
    }
    // The log holds bare pointers, so a freed group must leave it before
    // jboxgroup_boxes_forloggedgroup can reach it.
    if (s_log)
        linklist_chuckobject(s_log, g);
}

void jboxgroup_appendbox(t_jboxgroup *g, t_jbox *b)
{
    // Nothing is reported when the box is refused; a caller that needs to know checks
    // jboxgroup_holds afterwards, as jboxgroup_appendtogroup_withboxes does.
    if (!g || !b || !g->g_boxes || jboxgroup_holds(g, b))
        return;
    linklist_append(g->g_boxes, b);
    // The attachment is what brings the box's free and move messages to jboxgroup_notify.
    object_attach_byptr_register(g, b, csym_box);
}

long jboxgroup_removebox(t_jboxgroup *g, t_jbox *b, object *view)
{
    // Returns 1 when the removal dissolved the group, and then g is freed and must not be used
    // again. A box the group does not hold changes nothing and gives 0.
    if (!jboxgroup_holds(g, b))
        return 0;
    object_detach_byptr(g, b);
    linklist_chuckobject(g->g_boxes, b);
    // A group needs two boxes. Taking A from {A, B} leaves one, so the group is freed; taking A
    // from {A, B, C} leaves two, so it stays and is redrawn.
    if (linklist_getsize(g->g_boxes) < 2) {
        jpatcher_freegroup(jbox_get_patcher(b), g);
        return 1;
    }
    show_everywhere(g, view);
    return 0;
}

t_atom_long jboxgroup_getindex(t_jboxgroup *g)
{
    // 0 stands for no group, and is also the index of a new group until it joins a patcher's list.
    return g ? g->g_index : 0;
}

t_plixerr jboxgroup_getboxes(t_jboxgroup *g, long *count, atom **argv)
{
    // An empty group is a success here, with a count of 0; jboxgroup_boxes_forgroup answers -1 for
    // the same group.
    if (!count || !argv)
        return -1;
    give_boxes(jboxgroup_boxes_of(g), count, argv);
    return 0;
}

t_plixerr jboxgroup_boxes_forgroup(t_jboxgroup *g, long *count, atom **argv)
{
    std::vector<t_jbox *> boxes = jboxgroup_boxes_of(g);
    if (boxes.empty() || !count || !argv)
        return -1;
    // The kernel's getter convention: a caller's block is filled up to its count.
    if (*argv && *count > 0) {
        // Of five boxes, room for three takes the first three, and room for eight takes all five
        // and lowers the count to 5. The return value is 0 in both cases, so a caller cannot tell
        // from it that the list was cut short.
        const long n = std::min(*count, static_cast<long>(boxes.size()));
        for (long i = 0; i < n; i++)
            atom_setobj(*argv + i, boxes[static_cast<size_t>(i)]);
        *count = n;
        return 0;
    }
    // With a null block or a count of 0 a new block is made, which the caller then owns.
    give_boxes(boxes, count, argv);
    return 0;
}

t_plixerr jboxgroup_boxes_forbox(t_jbox *b, long *count, atom **argv)
{
    // Both outputs may be null, which turns the call into a plain membership test;
    // jboxgroup_boxisgrouped uses it that way.
    if (count && argv) {
        *count = 0;
        *argv = nullptr;
    }
    if (!b)
        return -1;
    std::vector<t_jboxgroup *> groups = groups_of(jbox_get_patcher(b));
    // The search runs from the last group to the first, so a box held by several groups is
    // answered with the one added latest.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        if (!jboxgroup_holds(*it, b))
            continue;
        if (count && argv)
            give_boxes(jboxgroup_boxes_of(*it), count, argv);
        return 0;
    }
    return -1;
}

long jboxgroup_boxisgrouped(t_jbox *b)
{
    return jboxgroup_boxes_forbox(b, nullptr, nullptr) == 0 ? 1 : 0;
}

void *jboxgroup_notify(t_jboxgroup *g, symbol *, symbol *msg, void *sender, void *data)
{
    if (!g)
        return nullptr;
    // The message does not say whether the sender was a box or a view, so it is taken out of both
    // lists. The group itself stays, even when its last box goes; write_groups leaves such empty
    // groups out of the dictionary.
    if (msg == csym_free) {
        object_detach_byptr(g, sender);
        if (g->g_boxes)
            linklist_chuckobject(g->g_boxes, sender);
        if (g->g_views)
            linklist_chuckobject(g->g_views, sender);
        return nullptr;
    }
    // For this message the data is the view in which the box moved, and that view's outline alone
    // is refreshed.
    if (msg == psym_moved_or_resized) {
        if (jboxgroup_holds(g, static_cast<t_jbox *>(sender)))
            jboxgroup_show(g, static_cast<object *>(data));
        return nullptr;
    }
    // Attribute changes count only when they come from a view on the group's list; those of a
    // member box stop here.
    if (msg != csym_attr_modified || !g->g_views || linklist_objptr2index(g->g_views, sender) < 0)
        return nullptr;
    // From here on the sender is one of the group's views.
    auto *view = static_cast<object *>(sender);
    symbol *name = attr_name(data);
    // The selection arrives in a block of its own, freed below once it has been searched. One
    // selected member is enough for the group to count as selected.
    if (name == csym_selectedboxes) {
        long n = 0;
        atom *av = nullptr;
        object_attr_getvalueof(view, csym_selectedboxes, &n, &av);
        bool any = false;
        for (long i = 0; i < n && !any; i++)
            any = atom_gettype(av + i) == A_OBJ && jboxgroup_holds(g, static_cast<t_jbox *>(atom_getobj(av + i)));
        if (av)
            sysmem_freeptr(av);
        if (any)
            jboxgroup_show(g, view);
        // Looked up after jboxgroup_show, which may just have made the outline. The 0 case matters
        // too: it clears the mark when the last selected member is deselected.
        if (void *o = jboxgroup_componentforpatcherview(g, view))
            g_jboxgroup_outline_seams.outline_setselected(o, any ? 1 : 0);
    } else if (name == csym_locked) {
        // Locking fades the outline and unlocking brings it back. If the view has no outline yet,
        // neither change makes one.
        void *o = jboxgroup_componentforpatcherview(g, view);
        if (o && view_locked(view))
            g_jboxgroup_outline_seams.outline_fade(o);
        else if (o)
            jboxgroup_show(g, view);
    } else if (name == csym_presentation) {
        // The span is measured for the view, so a change of its presentation attribute calls for a
        // new measurement.
        jboxgroup_show(g, view);
    }
    return nullptr;
}

void jboxgroup_componentnotify(t_jboxgroup *g, symbol *msg, void *outline)
{
    // Keeps deleted outlines off the list; the loop in jboxgroup_free relies on this to see the
    // list shrink.
    if (g && msg == csym_free && g->g_outlines)
        linklist_chuckobject(g->g_outlines, outline);
}

/* ---------------------------------------------------------------- the group list */

t_linklist *jpatcher_getgrouplist(t_jpatcher *x)
{
    // The list is kept in the patcher's obex and is made with its first group, so null simply
    // means that no group has been made yet.
    object *l = nullptr;
    if (!x || object_obex_lookup(x, psym_pound_jboxgrouplist, &l) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_linklist *>(l);
}

void jpatcher_freegroup(t_jpatcher *x, t_jboxgroup *g)
{
    if (!g)
        return;
    // The group leaves the list before it is freed, so renumber, which walks the list, does not
    // meet a freed pointer. With a null patcher the group is still freed.
    if (t_linklist *l = jpatcher_getgrouplist(x))
        linklist_chuckobject(l, g);
    object_free(g);
    renumber(x);
}

/* ---------------------------------------------------------------- outlines */

void jboxgroup_updaterect(t_jboxgroup *g, object *view)
{
    if (!g || !view)
        return;
    // An outline needs boxes to surround, so an empty group leaves the view as it is.
    std::vector<t_jbox *> boxes = jboxgroup_boxes_of(g);
    if (boxes.empty())
        return;
    std::vector<atom> av = atoms_of(boxes);
    t_rect span = {0., 0., 0., 0.};
    jpatcher_boxspan(jbox_get_patcher(boxes[0]), view, static_cast<long>(av.size()), av.data(), &span);
    // When the boxes span no area in this view, no outline is made and an existing one keeps its
    // previous state.
    if (span.width <= 0. || span.height <= 0.)
        return;
    // An existing outline is updated in place, which keeps a group to one outline per view.
    if (void *o = jboxgroup_componentforpatcherview(g, view)) {
        g_jboxgroup_outline_seams.outline_update(o, static_cast<long>(av.size()), av.data());
        return;
    }
    void *o = g_jboxgroup_outline_seams.outline_new(view, g, static_cast<long>(av.size()), av.data());
    if (!o)
        return;
    // A group made without arguments has no outline list, so it is created here on demand. The
    // flag again keeps the list from owning the outlines, which are deleted through the seam.
    if (!g->g_outlines) {
        g->g_outlines = linklist_new();
        if (g->g_outlines)
            linklist_flags(g->g_outlines, OBJ_FLAG_DATA);
    }
    if (g->g_outlines)
        linklist_append(g->g_outlines, o);
}

void jboxgroup_show(t_jboxgroup *g, object *view)
{
    // The update must come first because it may create the outline that the next line looks up.
    jboxgroup_updaterect(g, view);
    void *o = jboxgroup_componentforpatcherview(g, view);
    // In a locked view the outline is still made and kept up to date, but not shown until the view
    // is unlocked.
    if (o && !view_locked(view))
        g_jboxgroup_outline_seams.outline_show(o);
}

void *jboxgroup_componentforpatcherview(t_jboxgroup *g, object *view)
{
    // Null is an ordinary answer: a view can be attached without an outline, for instance when the
    // boxes have no extent in it.
    if (!g || !view || !g->g_outlines)
        return nullptr;
    const t_atom_long n = linklist_getsize(g->g_outlines);
    for (long i = 0; i < n; i++) {
        void *o = linklist_getindex(g->g_outlines, i);
        if (g_jboxgroup_outline_seams.outline_view(o) == view)
            return o;
    }
    return nullptr;
}

void jboxgroup_init_patcherview(t_jboxgroup *g, object *view)
{
    if (!g || !view)
        return;
    // The order matters: attaching lets the group hear the view, showing makes the outline, and
    // only then is there something to mark as selected.
    attach_view(g, view);
    jboxgroup_show(g, view);
    if (void *o = jboxgroup_componentforpatcherview(g, view))
        g_jboxgroup_outline_seams.outline_setselected(o, 1);
}

void jboxgroup_attach_patcherview(object *view)
{
    // For a view on a patcher that may already have groups. Nothing is marked selected here, and a
    // second call for the same view adds neither a list entry nor an outline.
    for (t_jboxgroup *g : groups_of(patcher_of_view(view))) {
        attach_view(g, view);
        jboxgroup_show(g, view);
    }
}

/* ---------------------------------------------------------------- operations */

t_plixerr jboxgroup_newforpatcherview(object *view, t_jpatcher *x, long argc, atom *argv)
{
    if (!x || argc <= 0 || !argv)
        return -1;
    // Only the patcher's own boxes join: the group is saved with their ids, which name boxes of this patcher.
    std::vector<atom> own(static_cast<size_t>(argc));
    // Every atom keeps its slot, but one that does not qualify becomes a null object, which
    // given_boxes skips later. Three atoms of which one is a box from another patcher make a group
    // of two.
    for (long i = 0; i < argc; i++) {
        auto *o = atom_gettype(argv + i) == A_OBJ ? static_cast<object *>(atom_getobj(argv + i)) : nullptr;
        plixclass *cl = o ? object_class(o) : nullptr;
        // The class flag is tested before the cast, so an object that is not a box is not read as
        // one.
        const bool ours = cl && (cl->c_flags & CLASS_FLAG_BOX) && jbox_get_patcher(reinterpret_cast<t_jbox *>(o)) == x;
        atom_setobj(&own[static_cast<size_t>(i)], ours ? o : nullptr);
    }
    t_jboxgroup *g = jboxgroup_new(nullptr, argc, own.data());
    if (!g)
        return -1;
    t_linklist *l = jpatcher_getgrouplist(x);
    // The patcher's first group creates the list. If the list cannot be made or stored, both it
    // and the new group are freed, so the patcher is left unchanged.
    if (!l) {
        l = linklist_new();
        if (!l || object_obex_store(x, psym_pound_jboxgrouplist, reinterpret_cast<object *>(l)) != PLIX_ERR_NONE) {
            if (l)
                object_free(l);
            object_free(g);
            return -1;
        }
    }
    // The group is added at the end, which is why the backward walks elsewhere meet the newest
    // group first.
    g->g_index = linklist_append(l, g);
    if (view)
        jboxgroup_init_patcherview(g, view);
    // The patcher's other open views outline the group too, as a view opened later would.
    for (long i = 0; object *v = jpatcher_getnthview(x, i); i++) {
        // The given view was served by jboxgroup_init_patcherview above, which also marks the
        // outline selected; the other views get it unselected.
        if (v == view)
            continue;
        attach_view(g, v);
        jboxgroup_show(g, v);
    }
    return 0;
}

t_plixerr patcherview_creategroup_withboxes(object *view, long argc, atom *argv)
{
    return jboxgroup_newforpatcherview(view, patcher_of_view(view), argc, argv);
}

t_linklist *jboxgroup_groupsforboxes(t_jpatcher *x, long argc, atom *argv)
{
    // Answers a new list, newest group first, or null when no group holds any of the boxes. The
    // caller frees the list; the flag below keeps the groups alive when it does.
    std::vector<t_jbox *> boxes = given_boxes(argc, argv);
    std::vector<t_jboxgroup *> groups = groups_of(x);
    t_linklist *out = nullptr;
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
        // With no boxes given, none_of is true for every group, so the answer is null. A group
        // holding several of the boxes is listed once.
        if (std::none_of(boxes.begin(), boxes.end(), [&](t_jbox *b) { return jboxgroup_holds(*it, b); }))
            continue;
        if (!out) {
            out = linklist_new();
            if (!out)
                return nullptr;
            linklist_flags(out, OBJ_FLAG_DATA);
        }
        linklist_append(out, *it);
    }
    return out;
}

t_linklist *patcherview_getgroupsforboxes(object *view, long argc, atom *argv)
{
    return jboxgroup_groupsforboxes(patcher_of_view(view), argc, argv);
}

void patcherview_iterategroupsforboxes(object *view, t_jboxgroup_iterfn fn, void *data, long argc, atom *argv)
{
    if (!fn)
        return;
    // The callback gets each group paired with the given boxes whether or not the group holds
    // them, so it has to test membership itself. A nonzero answer moves on to the next group; a
    // callback that frees its group must give one, or the next box would be passed with a freed
    // group.
    std::vector<t_jbox *> boxes = given_boxes(argc, argv);
    std::vector<t_jboxgroup *> groups = groups_of(patcher_of_view(view));
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        for (t_jbox *b : boxes)
            if (fn(*it, b, view, data))
                break;
}

t_plixerr jboxgroup_appendtogroup_withboxes(t_jpatcher *x, object *view, long argc, atom *argv, long *outc,
                                            atom **outv)
{
    if (outc && outv) {
        *outc = 0;
        *outv = nullptr;
    }
    if (argc <= 0)
        return -1;
    t_linklist *touched = jboxgroup_groupsforboxes(x, argc, argv);
    const t_atom_long n = touched ? linklist_getsize(touched) : 0;
    // The boxes must point to exactly one group. With group 1 = {A, B}, giving A and C adds C to
    // it; adding a box of group 2 to the request makes the target ambiguous and the call fails.
    auto *g = n == 1 ? static_cast<t_jboxgroup *>(linklist_getindex(touched, 0)) : nullptr;
    if (touched)
        object_free(touched);
    if (!g)
        return -1;
    std::vector<t_jbox *> added;
    for (t_jbox *b : given_boxes(argc, argv)) {
        // Members and boxes of other patchers are passed over. A box given twice is added once,
        // since the second time the group already holds it.
        if (jboxgroup_holds(g, b) || jbox_get_patcher(b) != x)
            continue;
        jboxgroup_appendbox(g, b);
        if (jboxgroup_holds(g, b))
            added.push_back(b);
    }
    // The caller receives just the boxes that joined, not the whole group.
    give_boxes(added, outc, outv);
    // A request that adds nothing counts as a failure and leaves the outlines alone.
    if (added.empty())
        return -1;
    show_everywhere(g, view);
    return 0;
}

t_plixerr patcherview_appendtogroup_withboxes(object *view, long argc, atom *argv, long *outc, atom **outv)
{
    return jboxgroup_appendtogroup_withboxes(patcher_of_view(view), view, argc, argv, outc, outv);
}

t_plixerr jboxgroup_removefromgroup_withboxes(t_jpatcher *x, object *view, long argc, atom *argv, long *outc,
                                              atom **outv)
{
    if (outc && outv) {
        *outc = 0;
        *outv = nullptr;
        // The membership is read before any removal, because the removal may free the group. The
        // outputs get the group's whole box list, and stay 0 and null when the boxes touch no
        // group or more than one.
        t_linklist *touched = jboxgroup_groupsforboxes(x, argc, argv);
        if (touched && linklist_getsize(touched) == 1)
            give_boxes(jboxgroup_boxes_of(static_cast<t_jboxgroup *>(linklist_getindex(touched, 0))), outc, outv);
        if (touched)
            object_free(touched);
    }
    std::vector<t_jbox *> boxes = given_boxes(argc, argv);
    std::vector<t_jboxgroup *> groups = groups_of(x);
    for (auto it = groups.rbegin(); it != groups.rend(); ++it)
        for (t_jbox *b : boxes)
            if (jboxgroup_removebox(*it, b, view))
                break;   // dissolved: the group is gone
    // Boxes that belong to no group are not an error.
    return 0;
}

t_plixerr patcherview_removefromgroup_withboxes(object *view, long argc, atom *argv, long *outc, atom **outv)
{
    return jboxgroup_removefromgroup_withboxes(patcher_of_view(view), view, argc, argv, outc, outv);
}

long jboxgroup_removalwoulddeletegroup(t_jpatcher *x, long argc, atom *argv, t_linklist **out)
{
    // Foretells a removal without changing anything. For {A, B, C}, giving A keeps two and is not
    // counted; giving A and B keeps one and is counted.
    std::vector<t_jbox *> boxes = given_boxes(argc, argv);
    long count = 0;
    for (t_jboxgroup *g : groups_of(x)) {
        long touched = 0, kept = 0;
        for (t_jbox *m : jboxgroup_boxes_of(g)) {
            if (std::find(boxes.begin(), boxes.end(), m) != boxes.end())
                touched++;
            else
                kept++;
        }
        // The limit of two must match the one in jboxgroup_removebox and in
        // jboxgroup_freegroup_withboxes, or the forecast and the removal would disagree.
        if (!touched || kept >= 2)
            continue;
        count++;
        if (!out)
            continue;
        // The caller's pointer must start as null or as a valid list: a list already there is
        // added to, and a new one is made only when a group qualifies. The caller owns the result.
        if (!*out) {
            *out = linklist_new();
            if (*out)
                linklist_flags(*out, OBJ_FLAG_DATA);
        }
        if (*out)
            linklist_append(*out, g);
    }
    return count;
}

long patcherview_removalwoulddeletegroup(object *view, long argc, atom *argv, t_linklist **out)
{
    return jboxgroup_removalwoulddeletegroup(patcher_of_view(view), argc, argv, out);
}

long jboxgroup_freegroup_withboxes(t_jpatcher *x, object *, long argc, atom *argv)
{
    // This also catches a null patcher, before its controller is read on the next line.
    if (!jpatcher_getgrouplist(x))
        return 0;
    auto *c = reinterpret_cast<t_jpatchercontroller *>(x->p_controller);
    // One edit per group the boxes touch, planned before any runs (each changes the groups under the next):
    // a group the removal dissolves is deleted with all its members, so that its undo can make it again (the
    // boxes going alone may be too few for a group); any other group loses the given boxes it holds, an edit
    // whose undo appends them again. Two or more edits make one undo step.
    struct edit {
        bool dissolve;
        // The plan keeps box atoms, not group pointers, so it stays valid when an earlier edit
        // frees a group.
        std::vector<atom> boxes;
    };
    std::vector<t_jbox *> given = given_boxes(argc, argv);
    std::vector<edit> edits;
    t_linklist *touched = jboxgroup_groupsforboxes(x, argc, argv);
    const t_atom_long n = touched ? linklist_getsize(touched) : 0;
    for (long i = 0; i < n; i++) {
        std::vector<t_jbox *> members = jboxgroup_boxes_of(static_cast<t_jboxgroup *>(linklist_getindex(touched, i)));
        std::vector<t_jbox *> going;
        for (t_jbox *m : members)
            if (std::find(given.begin(), given.end(), m) != given.end())
                going.push_back(m);
        // The boxes going are a subset of the members, so the unsigned subtraction cannot wrap.
        // With three members and one going, 3 - 1 = 2 and only that box is removed; with two
        // going, 1 is left and the edit names all three members.
        const bool dissolve = members.size() - going.size() < 2;
        edits.push_back({dissolve, atoms_of(dissolve ? members : going)});
    }
    if (touched)
        object_free(touched);
    auto run = [&](edit &e) {
        const long count = static_cast<long>(e.boxes.size());
        return e.dissolve ? jpatchercontroller_jboxgroup_delete(c, count, e.boxes.data())
                          : jpatchercontroller_jboxgroup_remove(c, count, e.boxes.data());
    };
    long result = 0;
    if (edits.size() == 1) {
        result = run(edits[0]);
    } else if (edits.size() >= 2) {
        jpatchercontroller_wrapper_begin(c, psym_boxgroup_delete_wrapper);
        // The first nonzero result stops the run and becomes the answer. The wrapper is closed
        // either way, so the undo step does not stay open.
        for (edit &e : edits)
            if ((result = run(e)) != 0)
                break;
        jpatchercontroller_wrapper_end(c, 0);
    }
    // The edits change the group list and memberships, so indexes and outlines are brought up to
    // date once, after the last of them.
    renumber(x);
    for (t_jboxgroup *g : groups_of(x))
        repaint_outlines(g);
    return result;
}

long patcherview_freegroup_withboxes(object *view, long argc, atom *argv)
{
    return jboxgroup_freegroup_withboxes(patcher_of_view(view), view, argc, argv);
}

t_plixerr patcherview_appendtogroup(object *view)
{
    long n = 0;
    atom *av = nullptr;
    object_attr_getvalueof(view, csym_selectedboxes, &n, &av);
    t_jpatcher *x = patcher_of_view(view);
    t_plixerr result = -1;
    // The append goes through the controller rather than straight to the group. An empty selection
    // or a view without a patcher gives -1.
    if (n > 0 && x)
        result = jpatchercontroller_jboxgroup_append(reinterpret_cast<t_jpatchercontroller *>(x->p_controller), n, av);
    // The selection block belongs to this function and is freed only after the controller has used
    // it.
    if (av)
        sysmem_freeptr(av);
    return result;
}

t_plixerr patcherview_newgroup_fromnewobjects(object *view)
{
    jboxgroup_initclass();
    // Joining the selection's existing group comes first; a new group is tried only when that
    // fails.
    if (patcherview_appendtogroup(view) == 0)
        return 0;
    t_jpatcher *x = patcher_of_view(view);
    long n = 0;
    atom *av = nullptr;
    if (!x || jpatcher_getnewobjects(x, &n, &av) != 0)
        return -1;
    t_plixerr result = -1;
    // Fewer than two new objects cannot form a group, and the result stays -1.
    if (n >= 2)
        result = jpatchercontroller_jboxgroup_create(reinterpret_cast<t_jpatchercontroller *>(x->p_controller), n, av);
    if (av)
        sysmem_freeptr(av);
    return result;
}

/* ---------------------------------------------------------------- dictionaries */

namespace {

void write_groups(const std::vector<t_jboxgroup *> &groups, t_dictionary *d)
{
    std::vector<t_jboxgroup *> kept;
    for (t_jboxgroup *g : groups)
        if (!jboxgroup_boxes_of(g).empty())
            kept.push_back(g);
    // With nothing to save, the dictionary gets no "boxgroups" entry at all.
    if (kept.empty() || !d)
        return;
    std::vector<atom> elements;
    for (t_jboxgroup *g : kept) {
        t_dictionary *e = dictionary_new();
        if (!e)
            continue;
        std::vector<t_jbox *> boxes = jboxgroup_boxes_of(g);
        std::vector<atom> ids(boxes.size());
        // Boxes are saved as their ids, in list order; jboxgroup_restorefromdictionary turns the
        // ids back into boxes.
        for (size_t i = 0; i < boxes.size(); i++)
            atom_setsym(&ids[i], jbox_get_id(boxes[i]));
        dictionary_appendatoms(e, csym_boxes, static_cast<long>(ids.size()), ids.data());
        atom a;
        atom_setobj(&a, e);
        elements.push_back(a);
    }
    t_atomarray *arr = atomarray_new(static_cast<long>(elements.size()), elements.data());
    if (!arr) {
        // No array exists to own the element dictionaries yet, so they are freed one by one here.
        for (atom &a : elements)
            object_free(atom_getobj(&a));
        return;
    }
    // From here on the array owns the element dictionaries and frees them with itself.
    atomarray_flags(arr, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(d, psym_boxgroups, reinterpret_cast<object *>(arr));
}

} // namespace

void jboxgroup_appendtodictionary(t_jpatcher *x, t_dictionary *d)
{
    write_groups(groups_of(x), d);
}

void jboxgroup_groupstodictionary(t_jpatcher *x, t_dictionary *d, long argc, atom *argv)
{
    // A group is written only when all its members are among the given boxes: with A, B and C
    // given, {A, B} is written and {C, D} is not.
    std::vector<t_jbox *> boxes = given_boxes(argc, argv);
    std::vector<t_jboxgroup *> whole;
    t_linklist *touched = jboxgroup_groupsforboxes(x, argc, argv);
    const t_atom_long n = touched ? linklist_getsize(touched) : 0;
    // The touched list runs from the last group to the first; the file keeps the group list's order.
    for (long i = static_cast<long>(n) - 1; i >= 0; i--) {
        auto *g = static_cast<t_jboxgroup *>(linklist_getindex(touched, i));
        std::vector<t_jbox *> members = jboxgroup_boxes_of(g);
        // A touched group has at least one member, so all_of is not true here merely for want of
        // members.
        if (std::all_of(members.begin(), members.end(),
                        [&](t_jbox *m) { return std::find(boxes.begin(), boxes.end(), m) != boxes.end(); }))
            whole.push_back(g);
    }
    if (touched)
        object_free(touched);
    write_groups(whole, d);
}

t_plixerr patcherview_appendgroupstodictionary(object *view, t_dictionary *d, long argc, atom *argv)
{
    jboxgroup_groupstodictionary(patcher_of_view(view), d, argc, argv);
    return 0;
}

void jboxgroup_restorefromdictionary(t_jpatcher *x, t_dictionary *d)
{
    long n = 0;
    atom *av = nullptr;
    if (!x || !d || dictionary_getatoms(d, psym_boxgroups, &n, &av) != PLIX_ERR_NONE || !av)
        return;
    jboxgroup_initclass();
    // The view may be null; the groups are then made without one, and jboxgroup_attach_patcherview
    // can outline them later.
    object *view = jpatcher_getnthview(x, 0);
    for (long i = 0; i < n; i++) {
        long idc = 0;
        atom *idv = nullptr;
        // An element is a dictionary holding "boxes", or the array of ids by itself.
        t_atomarray *arr = nullptr;
        object *o = atom_gettype(av + i) == A_OBJ ? static_cast<object *>(atom_getobj(av + i)) : nullptr;
        if (o && object_classname_compare(o, csym_dictionary)) {
            if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(o), csym_boxes, &idc, &idv) != PLIX_ERR_NONE)
                continue;
        } else if (o && object_classname_compare(o, csym_atomarray)) {
            arr = reinterpret_cast<t_atomarray *>(o);
            atomarray_getatoms(arr, &idc, &idv);
        } else {
            continue;
        }
        // An element without ids is skipped, and the elements after it are still read.
        if (idc <= 0 || !idv)
            continue;
        std::vector<atom> members(static_cast<size_t>(idc));
        for (long k = 0; k < idc; k++) {
            // An id is a symbol; inside a nested array the reader keeps it as a string object.
            symbol *id = atom_gettype(idv + k) == A_SYM ? atom_getsym(idv + k) : nullptr;
            auto *so = atom_gettype(idv + k) == A_OBJ ? static_cast<object *>(atom_getobj(idv + k)) : nullptr;
            if (so && object_classname_compare(so, csym_string))
                id = gensym(string_getptr(reinterpret_cast<t_string *>(so)));
            // The saved id goes through jpatcher_getnamechange, and the box is looked up by what
            // that answers. An id without a box leaves a null slot, which is dropped when the
            // group is made: three ids with one unknown give a group of two.
            t_jbox *b = id ? jpatcher_getboxfromid(x, jpatcher_getnamechange(x, id)) : nullptr;
            atom_setobj(&members[static_cast<size_t>(k)], b);
        }
        // The result is not checked, so one group that cannot be made does not stop the rest.
        jboxgroup_newforpatcherview(view, x, idc, members.data());
    }
}

/* ---------------------------------------------------------------- the log of new groups */

void jboxgroup_beginlognewgroups(void)
{
    // Logs do not nest: a second begin keeps the open log with its entries, and a single end
    // closes it.
    if (s_log)
        return;
    s_log = linklist_new();
    if (s_log)
        linklist_flags(s_log, OBJ_FLAG_DATA);
}

void jboxgroup_endlognewgroups(void)
{
    // Frees the list alone; the logged groups live on in their patchers.
    if (s_log)
        object_free(s_log);
    s_log = nullptr;
}

long jboxgroup_loggedgroupscount(void)
{
    // A logged group that is freed leaves the log, so the count can fall and later positions move
    // down by one.
    return s_log ? static_cast<long>(linklist_getsize(s_log)) : 0;
}

t_plixerr jboxgroup_boxes_forloggedgroup(long n, long *count, atom **argv)
{
    if (count && argv) {
        *count = 0;
        *argv = nullptr;
    }
    // Positions count from 0, unlike the group index, which starts at 1.
    if (!s_log || n < 0 || n >= linklist_getsize(s_log))
        return -1;
    give_boxes(jboxgroup_boxes_of(static_cast<t_jboxgroup *>(linklist_getindex(s_log, n))), count, argv);
    return 0;
}

PLIX_EXTERN_C_END
