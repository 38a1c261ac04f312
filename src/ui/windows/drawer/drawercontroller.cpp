/*
** The sidebar drawer controller (see drawercontroller.h). The panes come from the subsystems that own them
** through g_drawer_paneseams; a pane not built yet says so once and no pane shows.
*/
#include "ui/windows/drawer/drawercontroller.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "kernel/services/post.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string>

// Runs the sidebar of a patcher view: it decides which pane belongs to a tab, makes it when first
// needed and hands it to the owner view to display. A click enters by tab title, may be taken over
// by the patcher's associated object, and otherwise reaches the function for that pane. Panes are
// attached to the controller, so their free notices clear the matching slots before they are used
// again. The drawer width is shared through one static value unless a view has its own. Class
// setup must run first, since it fills the title table that the tab functions compare against.
char g_drawercontroller_newpatchershowsdrawer = 1;
char g_drawercontroller_helppatchershowsdrawer = 1;

namespace {

// Null until the class is registered; initclass uses it as its run-once guard and new_method
// allocates from it.
plixclass *s_class = nullptr;
t_atom_long s_sharedwidth = DRAWERCONTROLLER_DEFAULTWIDTH;
// Translated titles as symbols, indexed by the tab enum below. Tabs are matched by comparing
// pointers with these entries, so code must use this table and not the English text in k_titles.
symbol *s_titles[DRAWERCONTROLLER_TABCOUNT] = {};
const char *const k_titles[DRAWERCONTROLLER_TABCOUNT] = {"Inspector", "Reference", "Plix",  "Lessons",
                                                         "Snapshots", "Mappings",  "Search"};
// The order must match k_titles, because these values index both title arrays.
enum { tabInspector, tabReference, tabConsole, tabLessons, tabSnapshots, tabMappings, tabSearch };

// Every public function that takes a controller as a plain object passes it through here before
// casting, so a null or an object of another class gives null and the call does nothing.
t_drawercontroller *dc(object *o)
{
    return o && object_classname(o) == gensym("drawercontroller") ? (t_drawercontroller *)o : nullptr;
}

/* The owner as a patcher view; null when it is gone or is none. */
t_patcherview *ownerview(t_drawercontroller *x)
{
    return x->d_owner && object_classname(x->d_owner) == gensym("patcherview") ? (t_patcherview *)x->d_owner
                                                                                : nullptr;
}

/* The owner view's own width ("drawerwidth" of the view), 0 without. */
t_atom_long ownwidth(t_drawercontroller *x)
{
    // Zero doubles as "no width of its own", which is how the width getter and setter tell the two
    // cases apart.
    return x->d_owner ? object_attr_getlong(x->d_owner, gensym("drawerwidth")) : 0;
}

// Finds the object associated with the owner's patcher, which can replace the tab list and handle
// tab clicks. Null when the owner is no patcher view, has no patcher, or its patcher does not
// answer "getassoc".
object *assoc_of(t_drawercontroller *x)
{
    t_patcherview *owner = ownerview(x);
    if (!owner)
        return nullptr;
    auto *patcher = (object *)owner->v_patcher;
    return patcher && zgetfn(patcher, gensym("getassoc")) ? (object *)object_method(patcher, gensym("getassoc"))
                                                          : nullptr;
}

object *currenttabview(t_drawercontroller *x)
{
    // The owner fills this in through the pointer. It stays null when no tab is reported, and the
    // owner itself is used instead.
    object *tab = nullptr;
    if (x->d_owner)
        object_method(x->d_owner, gensym("currenttabpatcherview"), &tab);
    return tab ? tab : x->d_owner;
}

// Takes the slot by reference and clears it before sending "close", so code that runs during the
// close finds null in the slot and not a view on its way out.
void closeview(object *&view)
{
    if (view) {
        object *v = view;
        view = nullptr;
        object_method(v, gensym("close"));
    }
}

/* Shows a pane made on first use by make; nothing when none comes. */
void showpane(t_drawercontroller *x, object *&pane, long title, object *(*make)(t_drawercontroller *))
{
    // The title is set before the pane exists, so the tab counts as the active one even when make
    // returns null.
    x->d_activeviewname = s_titles[title];
    // A slot already filled is reused, so a second click shows the same pane again. The slot
    // becomes null when the pane is freed elsewhere, and the next click then makes a new one.
    if (!pane)
        pane = make(x);
    if (pane)
        drawercontroller_openview((object *)x, pane);
}

/* ---- attributes and messages ---- */

t_plixerr attrset_activeview(t_drawercontroller *x, void *, long ac, atom *av)
{
    // An empty list or an atom that is no object means no active view.
    object *view = ac > 0 && av && atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr;
    // Setting the same view again must not detach and attach it once more.
    if (view == x->d_activeview)
        return PLIX_ERR_NONE;
    // The old view is detached before the field changes, so that the controller listens to the
    // view it names and not to the one it has left.
    if (x->d_activeview)
        object_detach_byptr(x, x->d_activeview);
    x->d_activeview = view;
    // Registering the view while attaching is tried first; when that gives nothing, a plain
    // attachment by pointer is made.
    if (view && object_attach_byptr_register(x, view, csym_nobox) == nullptr)
        object_attach_byptr(x, view);
    return PLIX_ERR_NONE;
}

t_plixerr attrget_tabs(t_drawercontroller *x, void *, long *ac, atom **av)
{
    // An associated object that has a "drawertabs" attribute decides the tabs by itself. One
    // without it falls through to the seven standard titles.
    if (object *assoc = assoc_of(x)) {
        if (object_attr_get(assoc, gensym("drawertabs")))
            return object_attr_getvalueof(assoc, gensym("drawertabs"), ac, av);
    }
    t_plixerr err = atom_alloc_array(DRAWERCONTROLLER_TABCOUNT, ac, av, nullptr);
    if (err != PLIX_ERR_NONE)
        return err;
    for (long i = 0; i < DRAWERCONTROLLER_TABCOUNT; i++)
        atom_setsym(&(*av)[i], s_titles[i]);
    *ac = DRAWERCONTROLLER_TABCOUNT;
    return PLIX_ERR_NONE;
}

t_plixerr attrget_drawerwidth(t_drawercontroller *x, void *, long *ac, atom **av)
{
    // The view's own width wins: with an own width of 300 and a shared width of 400 this answers
    // 300; with an own width of 0 it answers 400.
    const t_atom_long own = ownwidth(x);
    return atom_answer_long(ac, av, own != 0 ? own : s_sharedwidth);
}

t_plixerr attrset_drawerwidth(t_drawercontroller *x, void *, long ac, atom *av)
{
    // An empty list is refused, so the width is never read from a missing atom.
    if (ac < 1 || !av)
        return -1;
    // A view with a width of its own keeps it; the shared width is the others'.
    if (ownwidth(x) == 0)
        s_sharedwidth = atom_getlong(av);
    return PLIX_ERR_NONE;
}

t_plixerr prefget_drawerwidth(void *, void *, long *ac, atom **av)
{
    return atom_answer_long(ac, av, s_sharedwidth);
}

t_plixerr prefset_drawerwidth(void *, void *, long ac, atom *av)
{
    if (ac < 1 || !av)
        return -1;
    // The preference writes the shared width directly, with no view to consult, so it affects each
    // view that has no width of its own.
    s_sharedwidth = atom_getlong(av);
    return PLIX_ERR_NONE;
}

// Forgets freed objects. One sender can be the active view and a pane at once, so all the checks
// run and none of them returns early.
void *notify(t_drawercontroller *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg != csym_free)
        return nullptr;
    if (sender == x->d_activeview)
        x->d_activeview = nullptr;
    if (sender == x->d_owner)
        x->d_owner = nullptr;
    // A pane closed from elsewhere is forgotten before the controller touches it again.
    object **panes[] = {&x->d_consoleview, &x->d_referenceview, &x->d_mappingsview, &x->d_searchview,
                        &x->d_lessonsview, &x->d_snapshotsview};
    for (object **p : panes)
        if (*p == sender)
            *p = nullptr;
    return nullptr;
}

void *new_method(symbol *, long argc, atom *argv)
{
    auto *x = (t_drawercontroller *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // The controller is still made when the first argument is no object; its owner is then null,
    // and the functions that need an owner test for that.
    x->d_owner = argc > 0 && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    if (x->d_owner)
        object_attach_byptr(x, x->d_owner);
    return x;
}

void free_method(t_drawercontroller *x)
{
    // Attachments end before anything is closed, so closing a pane does not send a notice back
    // into a controller that is being torn down. The inspector is absent from the list because it
    // is only borrowed.
    if (x->d_activeview)
        object_detach_byptr(x, x->d_activeview);
    x->d_activeview = nullptr;
    if (x->d_owner)
        object_detach_byptr(x, x->d_owner);
    x->d_owner = nullptr;
    object **panes[] = {&x->d_consoleview, &x->d_referenceview, &x->d_mappingsview, &x->d_searchview,
                        &x->d_lessonsview, &x->d_snapshotsview};
    for (object **p : panes) {
        if (*p)
            object_detach_byptr(x, *p);
        closeview(*p);
    }
}

/* Keeps a pane made for the controller: attached, so that its free elsewhere is heard. */
object *kept(t_drawercontroller *x, object *pane)
{
    // Attaches in the same two steps as the "activeview" setter. A null pane passes straight
    // through, so the make functions can wrap a seam's answer without testing it.
    if (pane && object_attach_byptr_register(x, pane, csym_nobox) == nullptr)
        object_attach_byptr(x, pane);
    return pane;
}

} // namespace

extern "C" {

t_atom_long drawercontroller_sharedwidth(void)
{
    return s_sharedwidth;
}

void drawercontroller_setsharedwidth(t_atom_long width)
{
    s_sharedwidth = width;
}

symbol *drawercontroller_tabtitle(long index)
{
    // An index outside 0 to 6 gives null, and so does a valid one before the class has been set
    // up.
    return index >= 0 && index < DRAWERCONTROLLER_TABCOUNT ? s_titles[index] : nullptr;
}

void drawercontroller_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("drawercontroller", PLIX_METHOD(new_method), PLIX_METHOD(free_method),
                             (long)sizeof(t_drawercontroller), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_drawercontroller, d_obex));
    class_addmethod(c, PLIX_METHOD(notify), "notify", A_CANT, 0);
    // This attribute needs a setter because the attachment has to change together with the field.
    // "activeviewname" below is a plain symbol slot and needs none.
    class_addattr(c, attr_offset_new("activeview", csym_object, 0, nullptr, PLIX_METHOD(attrset_activeview),
                                     (long)offsetof(t_drawercontroller, d_activeview)));
    class_addattr(c, attr_offset_new("activeviewname", csym_symbol, 0, nullptr, nullptr,
                                     (long)offsetof(t_drawercontroller, d_activeviewname)));
    // Read only: there is no setter, and the flags refuse writing. The list is worked out on each
    // read.
    class_addattr(c, attribute_new("tabs", csym_symbol, (long)(ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET),
                                   PLIX_METHOD(attrget_tabs), nullptr));
    class_addattr(c, attribute_new("drawerwidth", csym_long, 0, PLIX_METHOD(attrget_drawerwidth),
                                   PLIX_METHOD(attrset_drawerwidth)));
    class_register(csym_nobox, c);
    s_class = c;
    // Filled once, when the class is made. The symbols are not looked up again afterwards, so
    // pointer comparisons hold for the rest of the run.
    for (long i = 0; i < DRAWERCONTROLLER_TABCOUNT; i++)
        s_titles[i] = gensym_tr(k_titles[i]);
    drawercontroller_initpreferences();
}

void drawercontroller_initpreferences(void)
{
    preferences_defineoption("newpatchershowsdrawer", "New Patcher Shows Sidebar", "Interface",
                             &g_drawercontroller_newpatchershowsdrawer, nullptr, 0);
    preferences_defineoption("helppatchershowsdrawer", "Help Patcher Shows Sidebar", "Interface",
                             &g_drawercontroller_helppatchershowsdrawer, nullptr, 0);
    // A width restored from the preferences file before the windows started reaches the shared width.
    preferences_define("drawerwidth", "long", "Patcher Drawer Width", nullptr, "Drawer", 0,
                       PLIX_METHOD(prefget_drawerwidth), PLIX_METHOD(prefset_drawerwidth), PREFERENCES_FLAG_INVISIBLE);
}

object *drawercontroller_new(object *view)
{
    // Callers need no setup of their own; once the class exists, this returns at its guard.
    drawercontroller_initclass();
    atom a;
    atom_setobj(&a, view);
    return (object *)object_new_typed(csym_nobox, gensym("drawercontroller"), 1, &a);
}

symbol *drawercontroller_defaulttab(object *controller)
{
    t_drawercontroller *x = dc(controller);
    if (x && ownerview(x) && patcherview_commandenable(ownerview(x), gensym("dialog")) > 0)
        return s_titles[tabInspector];
    return s_titles[tabConsole];
}

void drawercontroller_clicked(object *controller, symbol *title)
{
    t_drawercontroller *x = dc(controller);
    if (!x || !title)
        return;
    // 1.
    if (object *assoc = assoc_of(x)) {
        // Set before the associated object is asked, so the name is already right while it handles
        // the click and stays so if it takes the click over.
        x->d_activeviewname = title;
        // Stays 0 when the associated object has no "drawertabclicked" method or leaves it alone,
        // and the click then goes on to the built-in panes.
        long handled = 0;
        if (zgetfn(assoc, gensym("drawertabclicked")))
            object_method(assoc, gensym("drawertabclicked"), x->d_owner, title, &handled);
        if (handled)
            return;
    }
    // 2.
    if (title == s_titles[tabInspector])
        drawercontroller_inspector(controller, 1);
    else if (title == s_titles[tabReference])
        drawercontroller_reference(controller);
    else if (title == s_titles[tabConsole])
        drawercontroller_plixwindow(controller);
    else if (title == s_titles[tabLessons])
        drawercontroller_lessons(controller);
    else if (title == s_titles[tabSnapshots])
        drawercontroller_snapshots(controller);
}

object *drawercontroller_inspector(object *controller, long flag)
{
    t_drawercontroller *x = dc(controller);
    if (!x)
        return nullptr;
    // Skips showpane and openview: the seam opens the inspector itself, on the view of the current
    // tab and not always on the owner. The result is neither attached nor closed by the
    // controller.
    x->d_activeviewname = s_titles[tabInspector];
    // Opened again on every click: the inspector follows the selection.
    x->d_inspector = g_drawer_paneseams.inspectorcontroller_open(currenttabview(x), flag != 0, 1);
    return x->d_inspector;
}

void drawercontroller_plixwindow(object *controller)
{
    // showpane takes a plain function pointer, so the lambda may capture nothing; the controller
    // reaches it as the argument c. The same holds for the other panes made this way.
    if (t_drawercontroller *x = dc(controller))
        showpane(x, x->d_consoleview, tabConsole,
                 [](t_drawercontroller *c) { return kept(c, g_drawer_paneseams.plixwindowcontroller_drawer()); });
}

void drawercontroller_lessons(object *controller)
{
    if (t_drawercontroller *x = dc(controller))
        showpane(x, x->d_lessonsview, tabLessons, [](t_drawercontroller *c) {
            return kept(c, g_drawer_paneseams.lessonbrowser_drawerview(c->d_owner));
        });
}

void drawercontroller_snapshots(object *controller)
{
    if (t_drawercontroller *x = dc(controller))
        showpane(x, x->d_snapshotsview, tabSnapshots, [](t_drawercontroller *c) {
            return kept(c, g_drawer_paneseams.snapshotwindow_drawerview(c->d_owner));
        });
}

void drawercontroller_search(object *controller)
{
    if (t_drawercontroller *x = dc(controller))
        showpane(x, x->d_searchview, tabSearch, [](t_drawercontroller *c) {
            return kept(c, g_drawer_paneseams.sidebarsearch_create_and_make_view());
        });
}

void drawercontroller_mappings(object *controller)
{
    t_drawercontroller *x = dc(controller);
    if (!x)
        return;
    // Unlike showpane, this changes the active name only once a view exists. If a step fails, such
    // as a tab that is no patcher view, a missing window or a window that makes no view, the
    // drawer's state stays as it was.
    if (!x->d_mappingsview) {
        object *tab = currenttabview(x);
        t_jpatcher *patcher = tab && object_classname(tab) == gensym("patcherview") ? ((t_patcherview *)tab)->v_patcher
                                                                                    : nullptr;
        object *window = patcher ? g_drawer_paneseams.parameter_map_showmappings(patcher) : nullptr;
        object *view = nullptr;
        if (window && zgetfn(window, gensym("makepatcherview")))
            view = (object *)object_method(window, gensym("makepatcherview"), (void *)(t_ptr_int)1);
        if (!view)
            return;
        // Stores the window on its view, so that whoever holds the view can get back to the window
        // it came from.
        object_obex_store(view, gensym("##mappingswindow##"), window);
        x->d_mappingsview = kept(x, view);
    }
    x->d_activeviewname = s_titles[tabMappings];
    drawercontroller_openview(controller, x->d_mappingsview);
}

/* Closes the reference pane, when there is one. */
static void closereference(t_drawercontroller *x)
{
    if (x->d_referenceview) {
        // The pane shown now is held by the same attachment the detach ends: it is forgotten first, or the
        // view's drawer would read it after the close freed it.
        if (x->d_activeview == x->d_referenceview)
            x->d_activeview = nullptr;
        object_detach_byptr(x, x->d_referenceview);
        closeview(x->d_referenceview);
    }
}

/* Steps 3 to 5 of the reference tab for a name found (empty: none). */
void reference_named(t_drawercontroller *x, const std::string &name)
{
    object *controller = (object *)x;
    // 3.
    if (name.empty()) {
        // With no name there is nothing to look up. A reference pane that is already open is shown
        // again as it is; otherwise the owner is told to deactivate its drawer view.
        if (x->d_referenceview)
            drawercontroller_openview(controller, x->d_referenceview);
        else if (x->d_owner)
            object_method(x->d_owner, gensym("deactivatedrawerview"), x->d_owner);
        return;
    }
    // The old pane goes before the new one is made, since the slot holds one view and making the
    // new one can fill it through drawercontroller_setdocview.
    closereference(x);
    // 4, 5.
    object *view = g_drawer_paneseams.refbarwindow_makeview(gensym(name.c_str()), nullptr, x->d_owner);
    // The old pane is already closed by now, so a failed lookup leaves nothing to show and the
    // drawer view is deactivated.
    if (!view) {
        if (x->d_owner)
            object_method(x->d_owner, gensym("deactivatedrawerview"), x->d_owner);
        return;
    }
    // The sidebar hands its view to the owner as it is made ("setdocwindowview"): then it is kept and shown.
    if (x->d_referenceview == view)
        return;
    x->d_referenceview = kept(x, view);
    drawercontroller_openview(controller, view);
}

void drawercontroller_reference(object *controller)
{
    t_drawercontroller *x = dc(controller);
    if (!x)
        return;
    // 1.
    x->d_activeviewname = s_titles[tabReference];
    object *tab = currenttabview(x);
    // 2. With a selection, the first selected object's class name (its help file is filed under it); without,
    //    the file name of the owner's patcher without its suffix.
    std::string name;
    long ac = 0;
    atom *av = nullptr;
    // True as soon as something is selected, even if no class name comes of it. The file name is
    // therefore used only when nothing is selected, not as a second try for a box without an
    // object.
    const bool selection = tab && object_attr_getvalueof(tab, csym_selectedboxes, &ac, &av) == PLIX_ERR_NONE && ac > 0;
    // av belongs to this function after the call. The class name is copied into a std::string, so
    // the array can be freed right after.
    if (selection && atom_gettype(av) == A_OBJ && atom_getobj(av))
        if (object *o = jbox_getobject((t_jbox *)atom_getobj(av)))
            name = object_classname(o)->s_name;
    sysmem_freeptr(av);
    if (!selection && ownerview(x)) {
        t_jpatcher *p = ownerview(x)->v_patcher;
        symbol *file = p ? jpatcher_get_filename(p) : nullptr;
        if (file && file->s_name[0]) {
            name = file->s_name;
            // Cuts at the last dot only: "a.b.txt" becomes "a.b", and "notes" stays as it is. A
            // dot in first place is no suffix, so ".txt" is kept whole.
            const size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot > 0)
                name.erase(dot);
        }
    }
    reference_named(x, name);
}

void drawercontroller_setdocview(object *controller, object *view)
{
    t_drawercontroller *x = dc(controller);
    if (!x || !view)
        return;
    x->d_activeviewname = s_titles[tabReference];
    // If the view is already the pane it is only shown again; closing it here would destroy the
    // very view that was handed in.
    if (x->d_referenceview != view) {
        closereference(x);
        x->d_referenceview = kept(x, view);
    }
    drawercontroller_openview(controller, view);
}

void drawercontroller_reference_forbox(t_jbox *b)
{
    // The window showing the box's patcher: the main view of its first view heads the drawer.
    object *view = b && b->b_patcher ? jpatcher_get_firstview(b->b_patcher) : nullptr;
    object *root = nullptr;
    if (view && object_classname(view) == gensym("patcherview"))
        object_method(view, gensym("rootpatcherview"), &root);
    auto *main = root && object_classname(root) == gensym("patcherview") ? (t_patcherview *)root : nullptr;
    t_drawercontroller *x = main ? dc(main->v_drawercontroller) : nullptr;
    object *o = b ? jbox_getobject(b) : nullptr;
    if (!x || !o) {
        object_error(b ? &b->b_ob : nullptr, "reference: no window shows this box");
        return;
    }
    x->d_activeviewname = s_titles[tabReference];
    // Goes straight to the lookup by class name, without the selection and file name rules of
    // drawercontroller_reference.
    reference_named(x, object_classname(o)->s_name);
}

void drawercontroller_openview(object *controller, object *view)
{
    t_drawercontroller *x = dc(controller);
    // The controller draws nothing itself. Each pane except the inspector reaches the screen
    // through this message to the owner.
    if (x && x->d_owner && view)
        object_method(x->d_owner, gensym("opendrawerwithpatcherview"), view);
}

void drawercontroller_fillseams(void)
{
    // The view code calls the controller through these pointers. The last one goes into the box
    // seams, because the request comes from a box and not from a view.
    g_patcherview_sidebarseams.drawercontroller_new = drawercontroller_new;
    g_patcherview_sidebarseams.drawercontroller_defaulttab = drawercontroller_defaulttab;
    g_patcherview_sidebarseams.drawercontroller_clicked = drawercontroller_clicked;
    g_patcherview_sidebarseams.drawercontroller_reference = drawercontroller_reference;
    g_patcherview_sidebarseams.drawercontroller_setdocview = drawercontroller_setdocview;
    g_patcherview_sidebarseams.drawercontroller_mappings = drawercontroller_mappings;
    g_patcherview_sidebarseams.drawercontroller_search = drawercontroller_search;
    g_jbox_view_seams.reference_open = drawercontroller_reference_forbox;
}

} // extern "C"
