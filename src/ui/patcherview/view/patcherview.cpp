/*
** The patcher view's class, its making and freeing, and the messages that only read or forward. A view is
** made by its patcher ("makeview"), links itself into the patcher's views, owns its canvas and, when it
** made it, its window; freeing undoes each step in reverse. Invariants: the canvas exists from making to
** freeing; the view is linked into its patcher exactly while it is not being freed; a window the view did
** not make is never freed here. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/patcherview/view/SidebarSeams.h"
#include "ui/patcherview/view/patcherview_image.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "data/boxtext/boxtext.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/files/filecoords.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/classtable.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/view/PatcherViewFrame.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ui/patcherview/PatcherviewMouseListener.h"
#include "ui/patcherview/mouse/BoxInletMessages.h"
#include "ui/patcherview/view/patcherview_table_gen.h"

namespace {

plixclass *s_patcherview_class;
t_atom_long s_instances;

void command_update_fn(void *arg, void *)
{
    patcherview_docommandupdate((t_patcherview *)arg);
}

/* The value to the nearest integer, halves away from zero, held within lo..hi first (NaN gives 0): the window
   rectangle may have come from a message as well as from a file. */
int nearest(double v, double lo, double hi)
{
    if (std::isnan(v))
        return 0;
    return (int)std::round(std::clamp(v, lo, hi));
}

void *patcherview_new(symbol *, long argc, atom *argv)
{
    assert(systhread_ismainthread());
    // Views are interface components: a process without the interface's message loop (a headless tool or
    // test) has patchers but no views of them.
    if (!juce::MessageManager::getInstanceWithoutCreating())
        return nullptr;
    // 1. The patcher comes first.
    if (argc < 1 || !argv || atom_gettype(argv) != A_OBJ || !atom_getobj(argv))
        return nullptr;
    auto *patcher = (t_jpatcher *)atom_getobj(argv);
    // 2. Who holds the view, and which window it gets with which arguments.
    symbol *windowclass = csym_jwind;
    object *owner = nullptr;
    long windowargc = 1;
    if (argc >= 2 && atom_gettype(argv + 1) == A_OBJ) {
        owner = (object *)atom_getobj(argv + 1);
    } else if (argc >= 2 && atom_gettype(argv + 1) == A_SYM) {
        windowclass = atom_getsym(argv + 1);
        windowargc = argc - 1;
    }
    // 3.
    auto *x = (t_patcherview *)object_alloc(s_patcherview_class);
    if (!x)
        return nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    object_attach_byptr(x, patcher);
    object_attach_byptr(x, x);
    object_obex_storeflags(x, csym_pound_P, (object *)patcher, OBJ_FLAG_REF);
    x->v_patcher = patcher;
    x->v_owner = owner;
    // 4.
    x->v_locked = jpatcher_get_locked(patcher) ? 1 : 0;
    x->v_presentation = patcher->p_presentation ? 1 : 0;
    x->v_unlockedinteraction = 0;
    x->v_title = nullptr;
    x->v_window = nullptr;
    x->v_enablehscroll = patcher->p_enablehscroll ? 1 : 0;
    x->v_enablevscroll = patcher->p_enablevscroll ? 1 : 0;
    x->v_listwindow = 1;
    x->v_grid = patcher->p_gridonopen ? 1 : 0;
    x->v_gridsnap = patcher->p_gridsnaponopen ? 1 : 0;
    x->v_snaptoobjects = patcher->p_objectsnaponopen ? 1 : 0;
    x->v_toolbarvisible = patcher->p_toolbarvisible ? 1 : 0;
    x->v_toolbarid = patcher->p_toolbarid;
    // 5. The canvas, told of every box and cord front to back; then the scroll bars.
    x->v_canvasview = new PatcherCanvasView(patcher, (object *)x, 1.0);
    PatcherComponent &canvas = x->v_canvasview->getCanvas();
    x->v_canvasview->setLocked(x->v_locked);
    x->v_canvasview->setPresentation(x->v_presentation);
    patcherview_setenablescrollbars(x, x->v_enablehscroll, x->v_enablevscroll);
    // 6.
    x->v_commandupdate = sysqelem_new(x, (method)(void (*)(void))command_update_fn, nullptr, nullptr);
    patcherview_find_init(x);
    // 7.
    x->v_autolockunselected = 0;
    x->v_operateselected = 1;
    // 8. Help files open near the top-left corner.
    t_rect r = patcher->p_defrect;
    if (patcher->p_ishelpfile) {
        r.x = std::min(r.x, 100.0);
        r.y = std::min(r.y, 100.0);
    }
    const double pos = PATCHER_SCREEN_LIMIT, size = PATCHER_SIZE_LIMIT;
    canvas.setBounds(nearest(r.x, -pos, pos), nearest(r.y, -pos, pos), nearest(r.width, 0, size),
                     nearest(r.height, 0, size));
    // 9. A view heading a window of its own gets its sidebar drawer controller and the frame around its
    //    canvas; a view shown in a window it was given (or in none) is the canvas alone.
    if ((windowclass == csym_jwind && windowargc <= 1) || windowclass == psym_tarvixwind) {
        x->v_drawercontroller = g_patcherview_sidebarseams.drawercontroller_new((object *)x);
        patcherview_makeframe(x);
    }
    // 10. The window.
    if (windowclass == csym_jwind && windowargc > 1 && argc >= 3 && atom_gettype(argv + 2) == A_OBJ) {
        x->v_window = (object *)atom_getobj(argv + 2);
        x->v_ownswindow = 0;
    } else if (windowclass && windowclass != csym_emptyname && class_findbyname(csym_nobox, windowclass)) {
        std::vector<atom> wargs((size_t)windowargc);
        atom_setobj(wargs.data(), x);
        for (long i = 1; i < windowargc; ++i)
            wargs[(size_t)i] = argv[i + 1];
        x->v_window = (object *)object_new_typed(csym_nobox, windowclass, windowargc, wargs.data());
        if (x->v_window) {
            x->v_ownswindow = 1;
            if (jpatcher_getparentpatcher(patcher) && zgetfn(x->v_window, csym_retain))
                object_method(x->v_window, csym_retain);
            object_obex_storeflags(x->v_window, csym_pound_P, (object *)patcher, OBJ_FLAG_REF);
            patcherview_seteventcontextparam(x, x->v_window);
        }
    }
    // 11.
    jpatcher_linkview(patcher, (object *)x);
    canvas.initBoundsAndVisibility();
    jboxgroup_attach_patcherview((object *)x);   // the patcher's groups outline themselves here too
    // 12.
    ++s_instances;
    return x;
}

void patcherview_free(t_patcherview *x)
{
    assert(systhread_ismainthread());
    x->v_freeing = 1;
    patcherview_find_free(x);   // while the window and its bar are still there
    patcherview_invis(x);
    if (x->v_commandupdate)
        object_free(x->v_commandupdate);   // a pending run goes with it
    x->v_commandupdate = nullptr;
    patcherview_freemouselisteners(x);   // they unregister from the canvas, so before it goes
    // The controller closes the panes it made, while the frame that shows them is still there.
    if (object *controller = x->v_drawercontroller) {
        x->v_drawercontroller = nullptr;
        object_free(controller);
    }
    delete x->v_canvasview;
    x->v_canvasview = nullptr;
    patcherview_freeframe(x);
    jpatcher_unlinkview(x->v_patcher, (object *)x);
    object_detach_byptr(x, x->v_patcher);
    object_detach_byptr(x, x);
    if (x->v_ownswindow && x->v_window)
        object_free(x->v_window);
    x->v_window = nullptr;
    if (x->v_tempwindows)
        object_free(x->v_tempwindows);
    x->v_tempwindows = nullptr;
    object_unregister(x);
    --s_instances;
    assert(s_instances >= 0);
}

t_ptr_int as_int(void *p)
{
    return (t_ptr_int)p;
}

} // namespace

PatcherComponent *patcherview_getcanvas(t_patcherview *x)
{
    return x && x->v_canvasview ? &x->v_canvasview->getCanvas() : nullptr;
}

PLIX_EXTERN_C_BEGIN

void patcherview_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_patcherview_class)
        return;
    plixclass *c = class_new("patcherview", PLIX_METHOD(patcherview_new), PLIX_METHOD(patcherview_free),
                             (long)sizeof(t_patcherview), nullptr, A_GIMME, 0);
    class_obexoffset_set(c, (long)offsetof(t_patcherview, v_obex));
    classtable_addattrs(c, k_patcherview_attrs, k_patcherview_attrs_count, 0, nullptr);
    classtable_addmessages(c, k_patcherview_messages, k_patcherview_messages_count, 0);
    patcherview_registercommands(c);
    class_register(csym_nobox, c);
    s_patcherview_class = c;
}

plixclass *patcherview_class(void)
{
    return s_patcherview_class;
}

t_atom_long patcherview_instances(void)
{
    return s_instances;
}

void patcherview_notavailable(t_patcherview *x, const char *message)
{
    object_notavailable(x, message);
}

bool patcherview_ownerhas(t_patcherview *x, symbol *s)
{
    return x && x->v_owner && zgetfn(x->v_owner, s);
}

t_patcherview *patcherview_mainview(t_patcherview *x)
{
    if (!x || !x->v_window)
        return x;
    object *assoc = object_attr_getobj(x->v_window, csym_assoc);
    return assoc && object_classname(assoc) == csym_patcherview ? (t_patcherview *)assoc : x;
}

void *patcherview_towindow(t_patcherview *x, symbol *s, void *a, void *b, void *c)
{
    if (!x || !x->v_window || !zgetfn(x->v_window, s))
        return nullptr;
    return object_method(x->v_window, s, a, b, c);
}

juce::Component *patcherview_getpatcherframe(t_patcherview *x)
{
    if (!x)
        return nullptr;
    if (x->v_frame)
        return x->v_frame;
    t_patcherview *main = patcherview_mainview(x);
    return main ? main->v_frame : nullptr;
}

/* ---------------------------------------------------------------- messages that read or forward */

void *patcherview_nothing(t_patcherview *)
{
    return nullptr;
}

long patcherview_gettypelist(t_patcherview *x, long *count, t_fourcc **types)
{
    if (!x || !count || !types)
        return -1;
    if (patcherview_ownerhas(x, csym_gettypelist))
        return (long)as_int(object_method(x->v_owner, csym_gettypelist, x, count, types));
    *types = (t_fourcc *)sysmem_newptr((long)sizeof(t_fourcc));
    if (!*types) {
        *count = 0;
        return -1;
    }
    (*types)[0] = jpatcher_filetype(x->v_patcher);
    *count = 1;
    return 0;
}

long patcherview_getdefext(t_patcherview *x, char *ext)
{
    if (!x || !ext)
        return -1;
    if (patcherview_ownerhas(x, csym_getdefext))
        return (long)as_int(object_method(x->v_owner, csym_getdefext, x, ext));
    // The patcher's own file form; a help file keeps its help suffix.
    symbol *name = x->v_patcher->p_filename;
    const char *n = name ? name->s_name : "";
    const size_t len = std::strlen(n);
    if (len >= 5 && std::strcmp(n + len - 5, ".help") == 0)
        std::strcpy(ext, ".plixhelp");
    else
        std::strcpy(ext, ".plixpat");
    return 0;
}

long patcherview_getdeftype(t_patcherview *x, t_fourcc *type)
{
    if (!x || !type)
        return -1;
    if (patcherview_ownerhas(x, csym_getdeftype))
        return (long)as_int(object_method(x->v_owner, csym_getdeftype, x, type));
    *type = jpatcher_filetype(x->v_patcher);
    return 0;
}

long patcherview_refcountoverride(t_patcherview *x)
{
    return x && x->v_patcher->p_editedabstraction && x->v_patcher->p_path < 0 ? 1 : 0;
}

void *patcherview_popupmenu(t_patcherview *x, object *menu, long sx, long sy)
{
    assert(systhread_ismainthread());
    // The chosen command goes where the window's own menus send theirs.
    if (x && x->v_window && menu)
        jmenu_popup((t_jmenu *)menu, x->v_window, sx, sy, nullptr);
    return nullptr;
}

long patcherview_rawsave(t_patcherview *x, long *flag)
{
    if (!patcherview_ownerhas(x, psym_rawsave))
        return -1;
    if (flag)
        *flag = 1;
    return (long)as_int(object_method(x->v_owner, psym_rawsave, flag));
}

long patcherview_saveto(t_patcherview *x, const char *filename, short path, long flags)
{
    if (!x || !filename || !*filename)
        return -1;
    // An owner that writes the view's document its own way (the console writes its rows as text).
    if (patcherview_ownerhas(x, csym_saveto))
        return (long)as_int(object_method(x->v_owner, csym_saveto, filename, (void *)(t_ptr_int)path));
    return jpatcher_saveto(x->v_patcher, (object *)x, filename, path, flags) == PLIX_ERR_NONE ? 0 : 1;
}

t_jpatcher *patcherview_subpatcher(t_patcherview *x, long index, void *)
{
    return x && index == 0 ? x->v_patcher : nullptr;
}

void patcherview_patchercomponent(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = patcherview_getcanvas(x);
}

void patcherview_patchercontentcomponent(t_patcherview *x, juce::Component **out)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (out)
        *out = canvas ? canvas->getContentComponent() : nullptr;
}

void patcherview_getholder(t_patcherview *x, object **out)
{
    if (out)
        *out = x ? x->v_window : nullptr;
}

void patcherview_showtarget(t_patcherview *x, long flag, long cx, long cy)
{
    // A palette or holder popup marks where its choice will go; without arguments the marker goes.
    if (!x || !x->v_canvasview)
        return;
    if (flag)
        x->v_canvasview->getOverlays().showTarget((int)cx, (int)cy);
    else
        x->v_canvasview->getOverlays().removeTarget();
}

void patcherview_insertincenter(t_patcherview *x, symbol *classname)
{
    // The object palette's choice: a box of the class at the middle of what the view shows, where the
    // palette's target marker is, made through the editing controller (one undo step, selected); the marker
    // goes. A class with a box of its own is made as that box, any other as an object box of that text.
    if (!x || !x->v_patcher || !classname || !classname->s_name[0])
        return;
    t_jpatcher *p = x->v_patcher;
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    t_rect r{};
    patcherview_getvisiblecanvasrect(x, &r);
    symbol *ns = p->p_classnamespace && p->p_classnamespace != csym_emptyname ? p->p_classnamespace : csym_box;
    plixclass *cls = class_findbyname(ns, classname);
    t_dictionary *d = c ? dictionary_new() : nullptr;
    t_jbox *made = nullptr;
    if (d) {
        atom at[2];
        atom_setfloat(at, std::floor(r.x + r.width / 2));
        atom_setfloat(at + 1, std::floor(r.y + r.height / 2));
        if (cls && class_is_ui(cls)) {
            dictionary_appendsym(d, csym_plixclass, classname);
        } else {
            dictionary_appendsym(d, csym_plixclass, csym_newobj);
            dictionary_appendstring(d, csym_text, classname->s_name);
        }
        dictionary_appendatoms(d, csym_patching_position, 2, at);
        made = jpatchercontroller_createobject(c, d, NEWOBJ_FRONT | NEWOBJ_SELECT | NEWOBJ_RECENT);
    }
    if (x->v_canvasview)
        x->v_canvasview->getOverlays().removeTarget();
    if (!made)
        object_error((object *)x, "insertincenter: no box of the class %s could be made", classname->s_name);
}

void patcherview_getcomponent(t_patcherview *x, juce::Component **out)
{
    if (!x || !out)
        return;
    if (patcherview_ownerhas(x, csym_getcomponent)) {
        object_method(x->v_owner, csym_getcomponent, out);
        return;
    }
    *out = x->v_frame ? x->v_frame : (juce::Component *)patcherview_getcanvas(x);
}

void patcherview_getframecomponent(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = patcherview_getpatcherframe(x);
}

void patcherview_getframecomponent_nosearch(t_patcherview *x, juce::Component **out)
{
    if (out)
        *out = x ? x->v_frame : nullptr;
}

void patcherview_mappingoverlaycomponent(t_patcherview *x, juce::Component **out)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (out)
        *out = canvas ? canvas->getMappingOverlayComponent() : nullptr;
}

void patcherview_nativewindow(t_patcherview *x, void **out)
{
    if (!x || !out)
        return;
    *out = nullptr;
    if (void *h = patcherview_towindow(x, csym_getsyswind)) {
        *out = h;
        return;
    }
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (canvas)
        if (auto *peer = canvas->getPeer())
            *out = peer->getNativeHandle();
}

void patcherview_boxcomponent(t_patcherview *x, t_jbox *box, juce::Component **out)
{
    if (!out)
        return;
    // Whoever asks may hold the component: it is made when missing and kept while the view shows the box.
    PatcherComponent *canvas = x && x->v_canvasview ? &x->v_canvasview->getCanvas() : nullptr;
    *out = canvas && box ? dynamic_cast<BoxComponent *>(canvas->keepBoxComponent(box)) : nullptr;
}

void patcherview_setcontainedcomponent(t_patcherview *x, t_jbox *box, juce::Component *c)
{
    // Nothing for a box with no component in this view: the component then stays the caller's. While the
    // view is made, its boxes ask before the view holds its canvas view: the canvas is found by the view.
    if (!x || !box || !c)
        return;
    PatcherComponent *canvas = boxlayer_canvasofview((object *)x);
    if (auto *bc = canvas ? dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(box)) : nullptr)
        bc->setContainedComponent(c);
}

void patcherview_getcontainedcomponent(t_patcherview *x, t_jbox *box, juce::Component **out)
{
    if (!out)
        return;
    *out = nullptr;
    PatcherComponent *canvas = x && box ? boxlayer_canvasofview((object *)x) : nullptr;
    if (auto *bc = canvas ? dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(box)) : nullptr)
        *out = bc->getContainedComponent();
}

void patcherview_forgetcontainedcomponent(t_patcherview *x, t_jbox *box)
{
    PatcherComponent *canvas = x && box ? boxlayer_canvasofview((object *)x) : nullptr;
    auto *bc = canvas ? dynamic_cast<BoxComponent *>(canvas->boxComponentFromBox(box)) : nullptr;
    if (!bc)
        return;
    juce::Component *held = bc->getContainedComponent();
    bc->setContainedComponent(nullptr);
    if (held)
        bc->removeChildComponent(held);
    bc->forgetContainedComponent();
}

void patcherview_rootpatcherview(t_patcherview *x, object **out)
{
    if (out)
        *out = (object *)patcherview_mainview(x);
}

void patcherview_currenttabpatcherview(t_patcherview *x, object **out)
{
    // Tabs come with the window frame; without them the current tab's view is this one.
    if (!out)
        return;
    auto *frame = dynamic_cast<PatcherViewFrame *>(x ? x->v_frame : nullptr);
    object *tabview = frame ? frame->getCurrentTabView() : nullptr;
    *out = tabview ? tabview : (object *)x;
}

void patcherview_getwind(t_patcherview *x, object **out)
{
    if (!x || !out)
        return;
    if (x->v_window && zgetfn(x->v_window, csym_getwind))
        *out = (object *)object_method(x->v_window, csym_getwind);
    else if (!x->v_window)
        *out = (object *)x;
}

long patcherview_ownerdrawsresizer(t_patcherview *x)
{
    if (!patcherview_ownerhas(x, csym_drawsresizer))
        return 0;
    return (long)as_int(object_method(x->v_owner, csym_drawsresizer));
}

t_patcherview *patcherview_getassoc(t_patcherview *x)
{
    return x;
}

void patcherview_seteventcontextparam(t_patcherview *, object *o)
{
    if (!o || !zgetfn(o, psym_getcomponentpeer))
        return;
    juce::ComponentPeer *peer = nullptr;
    object_method(o, psym_getcomponentpeer, &peer);
    if (peer)
        peer->setEventContextValue(o);
}

void *patcherview_getsyswind(t_patcherview *x)
{
    return patcherview_towindow(x, csym_getsyswind);
}

void *patcherview_getboxlayer(t_patcherview *x, t_jbox *box, symbol *name)
{
    return jbox_get_layer(box, (object *)x, name);
}

void *patcherview_invalidateboxlayer(t_patcherview *x, t_jbox *box, symbol *name)
{
    BoxComponent *c = x && x->v_canvasview ? x->v_canvasview->getNotices().componentOf(box) : nullptr;
    return (void *)(t_ptr_int)(c && name ? c->invalidateLayer(name) : -1);
}

void *patcherview_removeboxlayer(t_patcherview *x, t_jbox *box, symbol *name)
{
    BoxComponent *c = x && x->v_canvasview ? x->v_canvasview->getNotices().componentOf(box) : nullptr;
    return (void *)(t_ptr_int)(c && name ? c->removeLayer(name) : -1);
}

void *patcherview_invalidateallboxlayers(t_patcherview *x, t_jbox *box)
{
    BoxComponent *c = x && x->v_canvasview ? x->v_canvasview->getNotices().componentOf(box) : nullptr;
    if (!c)
        return (void *)(t_ptr_int)-1;
    c->invalidateAllLayers();
    return nullptr;
}

void patcherview_updatelookandfeel(t_patcherview *x)
{
    if (patcherview_ownerhas(x, csym_updatelookandfeel))
        object_method(x->v_owner, csym_updatelookandfeel);
}

void patcherview_select(t_patcherview *x)
{
    if (PatcherComponent *canvas = patcherview_getcanvas(x))
        canvas->grabKeyboardFocus();
}

void patcherview_setchildcomponent(t_patcherview *x, juce::Component *c)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !c)
        return;
    canvas->addAndMakeVisible(c);
}

long patcherview_hasfocus(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    return canvas && canvas->hasKeyboardFocus(true) ? 1 : 0;
}

PLIX_EXTERN_C_END
