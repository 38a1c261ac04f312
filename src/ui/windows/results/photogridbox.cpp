/*
** The "photogrid" box class (photogridbox.h).
** Invariants: the grid pointer is a safe pointer made with the box and deleted with it; the loader runs
** one result per main-thread queue run and is never armed without a controller; the box is attached to its
** controller from creation until it is freed or the controller goes.
*/
#include "ui/windows/results/photogridbox.h"
#include "ui/windows/results/PhotoGrid2Component.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows the results of a controller object as a grid of items, or files added by hand when there
// is no controller. A refresh empties the grid, asks the controller how many results it has and
// arms a queue element, which fetches them by index and re-arms itself until the cursor reaches
// the count. The grid component asks the box about clicks, drags, texts and menus, and these go on
// to the controller with the item's index. Almost every path tests the grid and the controller
// first, since either may be absent or vanish while the box lives.
typedef struct _photogrid2 {
    t_jbox p_box;
    // Held through a heap pointer because object_alloc hands out raw memory and runs no C++
    // constructor for a member.
    juce::Component::SafePointer<PhotoGrid2Component> *p_grid;
    // The view last shown, attached to so that its "free" notice clears this field. It is tracked
    // apart from the grid.
    object *p_view;
    object *p_controller;
    // Number of results at the last refresh. Loading is under way exactly while p_cursor is below
    // it.
    long p_count;
    long p_cursor;
    t_qelem *p_loader;
    symbol *p_controllername;
    object *p_imagesupplier;
    double p_bgcolor[4];
    double p_imagebgcolor[4];
    symbol *p_kind;
    // May hold zero or a negative number as set; photogrid2_settings replaces such values on
    // reading.
    t_atom_long p_itemsize;
    char p_centeringmode, p_scalingmode, p_playpreview, p_readpending, p_multiselect;
} t_photogrid2;

plixclass *s_photogrid2_class;

// Null before a view is made and again once JUCE has destroyed the component, so callers must test
// the answer each time and not keep it.
PhotoGrid2Component *grid_of(t_photogrid2 *x) { return x && x->p_grid ? x->p_grid->getComponent() : nullptr; }

void photogrid2_cancel(t_photogrid2 *x)
{
    if (x->p_loader)
        qelem_unset(x->p_loader);
    // Moving the cursor to the end makes photogrid2_loading answer 0 at once. No
    // "results_refreshed" is sent for a cancelled load, as the queue element that would send it
    // has been unset.
    x->p_cursor = x->p_count;
}

/* One loading step: the result at the cursor goes into the grid, from the cache when it was seen before. */
void photogrid2_qfn(t_photogrid2 *x)
{
    assert(systhread_ismainthread());
    if (!x->p_controller)
        return;
    // The end is found one run after the last result: with 3 results, runs one to three load
    // indices 0 to 2 and the fourth sends the notice. An empty list sends it on the first run, so
    // clients hear of every refresh that runs to its end.
    if (x->p_cursor >= x->p_count) {
        object_notify(x, gensym("results_refreshed"), nullptr);
        return;
    }
    auto *result = (t_dictionary *)object_method(x->p_controller, gensym("getnthresult"), (t_atom_long)x->p_cursor);
    PhotoGrid2Component *grid = grid_of(x);
    object *meta = nullptr;
    symbol *folder = nullptr, *file = nullptr;
    // Any missing piece, whether the metadata, the folder or a non-empty file name, skips this
    // result only; the load goes on with the next.
    if (result && grid && dictionary_getdictionary(result, gensym("metadata"), &meta) == PLIX_ERR_NONE && meta &&
        dictionary_getsym((t_dictionary *)meta, gensym("path"), &folder) == PLIX_ERR_NONE && folder &&
        dictionary_getsym(result, gensym("filename"), &file) == PLIX_ERR_NONE && file && file->s_name[0]) {
        // The two extra bytes are the slash and the closing zero: folder "/a" with file "b.png"
        // needs 2 + 1 + 5 + 1 = 9. A need equal to the buffer size still fits.
        const size_t need = std::strlen(folder->s_name) + 1 + std::strlen(file->s_name) + 1;
        char full[MAX_PATH_CHARS];
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        // Refused and not cut short: a truncated name could point to another file and would also
        // be a wrong cache key.
        if (need > sizeof full) {
            post("photogrid: the result \"%.64s...\" is refused: its full name is longer than %d bytes", file->s_name,
                 MAX_PATH_CHARS - 1);
        } else {
            std::snprintf(full, sizeof full, "%s/%s", folder->s_name, file->s_name);
            if (path_frompathname(full, &path, name) == 0) {
                PhotoGrid2ContentComponent *content = grid->getContent();
                Photo2ComponentCache &cache = photo2ComponentCache();
                // Keyed by the full name: same-named files of two folders are two items.
                if (Photo2Component *item = cache.find(full)) {
                    content->addExistingItem(item);
                } else {
                    // A new item is entered in the cache under the same full name the lookup used,
                    // so the next refresh finds it and does not build it again.
                    Photo2Component *made = content->addItem(name, path);
                    cache.addComponentInstance(full, made);
                }
                // Lays the grid out again after each item, so that results appear while the rest
                // are still loading.
                grid->resized();
            }
        }
    }
    // Stands outside all the checks above: a skipped result must also advance the cursor, or the
    // loader would try the same index for ever.
    x->p_cursor++;
    qelem_set(x->p_loader);
}

// Restarts loading from the first result, also in the middle of an earlier load, since count and
// cursor are simply rewritten. Without a grid or a controller nothing changes, and the old items
// and cursor stay.
void photogrid2_refresh(t_photogrid2 *x)
{
    PhotoGrid2Component *grid = grid_of(x);
    if (!grid || !x->p_controller)
        return;
    grid->getContent()->clear();
    grid->setViewPosition(0, 0);
    long count = 0;
    // The controller writes the number through the pointer. The zero set beforehand stands if it
    // writes nothing, and a negative answer counts as none.
    object_method(x->p_controller, gensym("results_count"), &count);
    x->p_count = count > 0 ? count : 0;
    x->p_cursor = 0;
    qelem_set(x->p_loader);
    // Index -1 stands for no item: the items just cleared took any selection with them, and the
    // controller has to hear of it.
    object_method(x->p_controller, gensym("results_itemselected"), (t_atom_long)-1);
}

// Adds one file by name, outside the loader and its count. An empty name or a file that is not
// found is ignored silently; an overlong name is posted.
void photogrid2_additem(t_photogrid2 *x, symbol *s)
{
    if (!s || !s->s_name[0])
        return;
    if (std::strlen(s->s_name) >= MAX_PATH_CHARS) {
        post("photogrid: additem: a name of %lu bytes is refused (at most %d)", (unsigned long)std::strlen(s->s_name),
             MAX_PATH_CHARS - 1);
        return;
    }
    // A local copy, because the search is given a writable buffer and a symbol's text is shared
    // and must not be altered.
    char name[MAX_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", s->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0)
        return;
    PhotoGrid2Component *grid = grid_of(x);
    if (!grid)
        return;
    // No cache holds it: the grid frees it when it clears or goes.
    Photo2Component *item = grid->getContent()->addItem(name, path);
    grid->getContent()->addOwnedItem(item);
    grid->resized();
}

// Files can be dropped only on a box without a controller; with one, the grid's contents belong to
// the results.
long photogrid2_acceptsdrag(t_photogrid2 *x, object *, object *) { return x->p_controller ? 0 : 1; }

long photogrid2_dragdrop(t_photogrid2 *x, t_jdrag *drag, object *)
{
    if (!drag)
        return 0;
    // Takes only the first item of the drag. The answer is 1 even when photogrid2_additem finds no
    // such file.
    photogrid2_additem(x, gensym(jdrag_getitemstring(drag, 0, 0)));
    return 1;
}

void photogrid2_refreshpreview(t_photogrid2 *x)
{
    if (PhotoGrid2Component *g = grid_of(x))
        g->getContent()->invalidatePreview();
}

// Acts on the press and ignores the release. A double click thus gives two calls:
// "results_itemselected" for the press with clicks 1, then "results_itemdblclick" for the one with
// clicks 2.
void photogrid2_mouse(t_photogrid2 *x, t_atom_long index, t_atom_long clicks, t_atom_long down)
{
    if (!down || !x->p_controller)
        return;
    object_method(x->p_controller, gensym(clicks >= 2 ? "results_itemdblclick" : "results_itemselected"), index);
}

void photogrid2_mousetrack(t_photogrid2 *x, t_atom_long index)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("results_displayinfo"), index);
}

// Without a controller *o is left untouched, so the caller must set it to null beforehand.
void photogrid2_getdrag(t_photogrid2 *x, t_atom_long index, object **o)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("results_getdrag"), index, o);
}

/* The title and information texts of an item; *freeit 1 when the title is the caller's to free (sysmem_freeptr),
   as the controller's "results_getitem" says. */
void photogrid2_gettext(t_photogrid2 *x, t_atom_long index, char **title, char **info, char *freeit)
{
    *freeit = 0;
    if (x->p_controller)
        object_method(x->p_controller, gensym("results_getitem"), index, (t_atom_long)0, title, nullptr, info, freeit);
}

// Count and texts are not written when there is no controller; the caller has to give them
// starting values.
void photogrid2_getcontextmenu(t_photogrid2 *x, t_atom_long index, long *count, symbol ***texts)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("results_getcontextmenu"), index, count, texts);
}

void photogrid2_contextmenu(t_photogrid2 *x, t_atom_long index, t_atom_long item)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("results_contextmenu"), index, item);
}

// Must be paired with photogrid2_dragend, which sends 1 to undo the 0 sent here.
void photogrid2_dragstart(t_photogrid2 *x)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("enableclickscreen"), (t_atom_long)0);
}

void photogrid2_dragend(t_photogrid2 *x)
{
    if (x->p_controller)
        object_method(x->p_controller, gensym("enableclickscreen"), (t_atom_long)1);
}

// Makes the grid for a view and offers it through "setcontainedcomponent". Once it has a parent,
// the box keeps just the safe pointer; a later view's grid takes the place of the earlier one
// there.
void photogrid2_newpatcherview(t_photogrid2 *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *g = new PhotoGrid2Component(&x->p_box);
    // The multiselect attribute is read here, when the grid is made.
    g->getContent()->getSelection().setMultiselect(x->p_multiselect != 0);
    g->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)g);
    // No parent means the view did not take the component, so nobody else will delete it.
    if (!g->getParentComponent()) {
        delete g;
        return;
    }
    *x->p_grid = g;
}

// Drops the pointer without deleting the component, which is not the box's to free.
void photogrid2_freepatcherview(t_photogrid2 *x, object *) { *x->p_grid = nullptr; }

void photogrid2_forgetview(t_photogrid2 *x)
{
    if (x->p_view)
        object_detach_byptr(x, x->p_view);
    x->p_view = nullptr;
}

void photogrid2_vis(t_photogrid2 *x, object *view)
{
    // A repeated notice for the same view returns here, which keeps attach and detach calls in
    // balance.
    if (!view || view == x->p_view)
        return;
    photogrid2_forgetview(x);
    object_attach_byptr_register(x, view, csym_nobox);
    x->p_view = view;
}

void photogrid2_invis(t_photogrid2 *x, object *view)
{
    // A view other than the tracked one may be hidden without touching the attachment.
    if (view && view == x->p_view)
        photogrid2_forgetview(x);
}

void *photogrid2_notify(t_photogrid2 *x, symbol *s, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (sender && sender == x->p_controller) {
            // Cancel before the controller is cleared, so that no queued run is left for a
            // controller that is being freed.
            photogrid2_cancel(x);
            x->p_controller = nullptr;
        }
        if (sender && sender == x->p_view)
            x->p_view = nullptr;
    }
    // Every message goes on to the base box, including those handled above.
    return jbox_notify(&x->p_box, s, msg, sender, data);
}

// Setter shared by both colour attributes, told apart by the attribute's name. Fewer than four
// values leave the colour as it was and still report no error.
t_plixerr photogrid2_setcolour(t_photogrid2 *x, object *attr, long argc, atom *argv)
{
    symbol *name = attr ? (symbol *)object_method(attr, csym_getname) : nullptr;
    if (!name || argc < 4 || !argv)
        return PLIX_ERR_NONE;
    double *dst = name == gensym("bgcolor") ? x->p_bgcolor : x->p_imagebgcolor;
    for (int i = 0; i < 4; i++)
        dst[i] = atom_getfloat(argv + i);
    if (PhotoGrid2Component *g = grid_of(x))
        g->getContent()->repaint();
    return PLIX_ERR_NONE;
}

// Gives the selected indices in ascending order, as the sparse set keeps them, whatever order they
// were set in.
t_plixerr photogrid2_getselected(t_photogrid2 *x, void *, long *ac, atom **av)
{
    std::vector<t_atom_long> sel;
    if (PhotoGrid2Component *g = grid_of(x)) {
        const juce::SparseSet<int> &set = g->getContent()->getSelection().get();
        for (int i = 0; i < set.size(); i++)
            sel.push_back(set[i]);
    }
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    // For an empty selection only the count is written, so a reader must test it before using the
    // atoms.
    if (sel.empty()) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array((long)sel.size(), ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    for (size_t i = 0; i < sel.size(); i++)
        atom_setlong(*av + i, sel[i]);
    *ac = (long)sel.size();
    return PLIX_ERR_NONE;
}

// Replaces the whole selection. Without a grid the values are dropped, not kept for a later view.
t_plixerr photogrid2_setselected(t_photogrid2 *x, void *, long ac, atom *av)
{
    PhotoGrid2Component *g = grid_of(x);
    if (!g)
        return PLIX_ERR_NONE;
    juce::SparseSet<int> set;
    for (long i = 0; av && i < ac; i++) {
        const t_atom_long r = atom_getlong(av + i);
        // The upper limit keeps r + 1, the excluded end of the range, within an int: 5 is added as
        // the range 5 to 6. Negative values are skipped, so a list of just -1 clears the
        // selection.
        if (r >= 0 && r < 0x7fffffff)
            set.addRange({(int)r, (int)r + 1});
    }
    g->getContent()->setSelectedItems(set);
    return PLIX_ERR_NONE;
}

void *photogrid2_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_photogrid2_class)
        return nullptr;
    auto *x = static_cast<t_photogrid2 *>(object_alloc(s_photogrid2_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->p_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->p_box.b_firstin = &x->p_box.b_ob;
    // Needed before any code that calls photogrid2_newpatcherview, which writes through this
    // pointer.
    x->p_grid = new juce::Component::SafePointer<PhotoGrid2Component>();
    x->p_view = nullptr;
    x->p_controller = nullptr;
    x->p_count = x->p_cursor = 0;
    x->p_controllername = nullptr;
    x->p_imagesupplier = nullptr;
    for (int i = 0; i < 4; i++)
        x->p_bgcolor[i] = x->p_imagebgcolor[i] = 0.0;
    x->p_kind = gensym("");
    // The values set from here on are defaults and must come before attr_dictionary_process, which
    // overwrites them with those in the dictionary.
    x->p_itemsize = 80;
    x->p_centeringmode = 1;
    x->p_scalingmode = 0;
    x->p_playpreview = 0;
    x->p_readpending = 0;
    x->p_multiselect = 1;
    x->p_loader = nullptr;
    attr_dictionary_process(x, d);
    // The name is resolved once, after the attributes are read: the controller must already be
    // bound to the symbol when the box is made.
    if (x->p_controllername && x->p_controllername->s_name[0])
        x->p_controller = static_cast<object *>(x->p_controllername->s_thing);
    if (x->p_controller)
        object_attach_byptr_register(x, x->p_controller, csym_nobox);
    jbox_ready(&x->p_box);
    x->p_loader = qelem_new(x, PLIX_METHOD(photogrid2_qfn));
    return x;
}

void photogrid2_free(t_photogrid2 *x)
{
    // The queue element goes first, so that no loading step can run on a half-freed box.
    if (x->p_loader)
        qelem_free(x->p_loader);
    x->p_loader = nullptr;
    photogrid2_forgetview(x);
    if (x->p_controller)
        object_detach_byptr(x, x->p_controller);
    x->p_controller = nullptr;
    jbox_free(&x->p_box);
    // Deleted after jbox_free, because photogrid2_freepatcherview still writes through this
    // pointer if a view is taken down on the way.
    delete x->p_grid;
    x->p_grid = nullptr;
}

// Hands the attribute to the class, or frees it when the class refuses it. A null attribute is
// ignored.
void photogrid2_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

} // namespace

// A copy of the settings for drawing code. Null or an object of another class gives the default
// settings; the class name is checked before the cast because the cast itself checks nothing.
PhotoGridSettings photogrid2_settings(object *box)
{
    PhotoGridSettings s;
    if (!box || object_classname(box) != gensym("photogrid"))
        return s;
    auto *x = reinterpret_cast<t_photogrid2 *>(box);
    // An item size of 0 or -5 is read as 80, the same as the default at creation.
    s.itemsize = x->p_itemsize > 0 ? (long)x->p_itemsize : 80;
    s.supplier = x->p_imagesupplier;
    s.bgcolor = {x->p_bgcolor[0], x->p_bgcolor[1], x->p_bgcolor[2], x->p_bgcolor[3]};
    s.imagebgcolor = {x->p_imagebgcolor[0], x->p_imagebgcolor[1], x->p_imagebgcolor[2], x->p_imagebgcolor[3]};
    s.kind = x->p_kind;
    s.centeringmode = x->p_centeringmode;
    s.scalingmode = x->p_scalingmode;
    s.playpreview = x->p_playpreview;
    s.readpending = x->p_readpending;
    return s;
}

PhotoGrid2Component *photogrid2_getgrid(object *box)
{
    if (!box || object_classname(box) != gensym("photogrid"))
        return nullptr;
    return grid_of(reinterpret_cast<t_photogrid2 *>(box));
}

long photogrid2_loading(object *box)
{
    if (!box || object_classname(box) != gensym("photogrid"))
        return 0;
    auto *x = reinterpret_cast<t_photogrid2 *>(box);
    // Turns 0 as soon as the last result has been handled, one queue run before
    // "results_refreshed" is sent.
    return x->p_cursor < x->p_count ? 1 : 0;
}

// May be called again without effect. The static is set last, and photogrid2_new refuses to make a
// box while it is null.
void photogrid2_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_photogrid2_class)
        return;
    plixclass *c = class_new("photogrid", PLIX_METHOD(photogrid2_new), PLIX_METHOD(photogrid2_free),
                             (long)sizeof(t_photogrid2), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    symbol *sym = gensym("symbol"), *chr = gensym("char");
    photogrid2_addattr(c, attr_offset_new("controllername", sym, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_controllername)));
    photogrid2_addattr(c, attr_offset_new("imagesupplier", csym_object, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_imagesupplier)));
    photogrid2_addattr(c, attr_offset_array_new("bgcolor", csym_float64, 4, 0, nullptr,
                                                PLIX_METHOD(photogrid2_setcolour), 0,
                                                (long)offsetof(t_photogrid2, p_bgcolor)));
    photogrid2_addattr(c, attr_offset_array_new("imagebgcolor", csym_float64, 4, 0, nullptr,
                                                PLIX_METHOD(photogrid2_setcolour), 0,
                                                (long)offsetof(t_photogrid2, p_imagebgcolor)));
    photogrid2_addattr(c, attr_offset_new("kind", sym, 0, nullptr, nullptr, (long)offsetof(t_photogrid2, p_kind)));
    photogrid2_addattr(c, attr_offset_new("itemsize", gensym("long"), 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_itemsize)));
    photogrid2_addattr(c, attr_offset_new("centeringmode", chr, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_centeringmode)));
    photogrid2_addattr(c, attr_offset_new("scalingmode", chr, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_scalingmode)));
    photogrid2_addattr(c, attr_offset_new("playpreview", chr, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_playpreview)));
    photogrid2_addattr(c, attr_offset_new("readpending", chr, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_readpending)));
    photogrid2_addattr(c, attr_offset_new("multiselect", chr, 0, nullptr, nullptr,
                                          (long)offsetof(t_photogrid2, p_multiselect)));
    // No field lies behind this attribute, hence the offset 0: both accessors work on the grid's
    // live selection.
    photogrid2_addattr(c, attr_offset_new("selected", gensym("long"), 0, PLIX_METHOD(photogrid2_getselected),
                                          PLIX_METHOD(photogrid2_setselected), 0));
    class_addmethod(c, PLIX_METHOD(photogrid2_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_additem), "additem", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_acceptsdrag), "acceptsdrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_dragdrop), "dragdrop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_refreshpreview), "refreshpreview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_mouse), "mouse", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_mousetrack), "mousetrack", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_getdrag), "getdrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_gettext), "gettext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_getcontextmenu), "getcontextmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_contextmenu), "contextmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_dragstart), "dragstart", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_dragend), "dragend", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(photogrid2_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    s_photogrid2_class = c;
}
