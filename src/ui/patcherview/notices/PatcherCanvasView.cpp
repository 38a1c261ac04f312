/*
** The canvas view and its view object ("canvasview" in "nobox"): the object carries the patcher's notices
** and the box-layer messages to the canvas. Invariants: a view object's owner pointer is null once its owner
** is gone; the layer registry names this view exactly while the canvas exists.
*/
#include "ui/patcherview/notices/PatcherCanvasView.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/notices/CanvasHoverTracker.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"
#include "ui/patcherview/view/patcherview_sidebar.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

// The object the patcher sends its notices to. The object header comes first, so a canvasview
// pointer and an object pointer to it are interchangeable. The three pointers are borrowed; owner
// and notices are null before makeComponents fills them and again once the destructor starts, so
// handlers test them at each call.
struct canvasview {
    object ob;
    t_jpatcher *patcher;
    PatcherCanvasView *owner;
    PatcherNotices *notices;
};

plixclass *s_canvasview_class;

// Expects the patcher as an object atom in the first argument and returns null for anything else.
// The new object is inert until a PatcherCanvasView puts itself in owner.
void *cv_new(symbol *, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_OBJ)
        return nullptr;
    auto *v = (canvasview *)object_alloc(s_canvasview_class);
    if (!v)
        return nullptr;
    v->patcher = (t_jpatcher *)atom_getobj(argv);
    v->owner = nullptr;
    v->notices = nullptr;
    return v;
}

// Nothing to release: the object owns none of what its fields point to.
void cv_free(canvasview *) {}

void cv_patchernotify(canvasview *v, symbol *s, void *)
{
    if (v->notices)
        v->notices->patcherNotify(s);
}

void cv_boxnotify(canvasview *v, symbol *s, void *item)
{
    if (v->notices)
        v->notices->boxNotify(s, (t_jbox *)item);
}

void cv_linenotify(canvasview *v, symbol *s, void *item)
{
    if (v->notices)
        v->notices->lineNotify(s, (t_jpatchline *)item);
}

// Asks the box directly, with this object as the view, so unlike the handlers below it needs
// neither notices nor a component.
void *cv_getboxlayer(canvasview *v, t_jbox *box, symbol *name)
{
    return jbox_get_layer(box, &v->ob, name);
}

void *cv_invalidateboxlayer(canvasview *v, t_jbox *box, symbol *name)
{
    BoxComponent *c = v->notices ? v->notices->componentOf(box) : nullptr;
    // The result travels as an integer in the pointer-sized return value: -1 when the view has no
    // notices, the box has no component or name is null, else what the component returns.
    return (void *)(t_ptr_int)(c && name ? c->invalidateLayer(name) : -1);
}

// Returns 0 (as a null pointer) once the layers are invalidated, -1 when the box has no component
// here.
void *cv_invalidateallboxlayers(canvasview *v, t_jbox *box)
{
    BoxComponent *c = v->notices ? v->notices->componentOf(box) : nullptr;
    if (!c)
        return (void *)(t_ptr_int)-1;
    c->invalidateAllLayers();
    return nullptr;
}

void *cv_removeboxlayer(canvasview *v, t_jbox *box, symbol *name)
{
    BoxComponent *c = v->notices ? v->notices->componentOf(box) : nullptr;
    return (void *)(t_ptr_int)(c && name ? c->removeLayer(name) : -1);
}

// The selection as edits set it (a duplicate selects its copies), read and written on the canvas.
// As a patcher view: the component goes into the box's component, which owns it; nothing without one.
void *cv_setcontainedcomponent(canvasview *v, t_jbox *box, juce::Component *c)
{
    if (v->owner && box && c)
        if (BoxComponent *bc = v->owner->getNotices().componentFor(box))
            bc->setContainedComponent(c);
    return nullptr;
}

// The outputs are cleared before the owner is tested, so a view without one reports an empty
// selection and success, not an error.
t_plixerr cv_getselectedboxes(canvasview *v, void *, long *argc, atom **argv)
{
    if (!argc || !argv)
        return PLIX_ERR_GENERIC;
    *argc = 0;
    *argv = nullptr;
    if (!v->owner)
        return PLIX_ERR_NONE;
    return v->owner->getCanvas().getSelectedBoxes(argc, argv, 0, 0) == 0 ? PLIX_ERR_NONE : PLIX_ERR_GENERIC;
}

// Without an owner the new selection is dropped and the call still reports success.
t_plixerr cv_setselectedboxes(canvasview *v, void *, long argc, atom *argv)
{
    if (v->owner)
        v->owner->getCanvas().setSelectedBoxes(argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr cv_setselectedlines(canvasview *v, void *, long argc, atom *argv)
{
    if (v->owner)
        v->owner->getCanvas().setSelectedLines(argc, argv);
    return PLIX_ERR_NONE;
}

} // namespace

// Must run before the first view object is made. Later calls return at once, because the class
// pointer is set after the class is registered.
void PatcherCanvasView::initClass()
{
    assert(systhread_ismainthread());
    if (s_canvasview_class)
        return;
    plixclass *c = class_new("canvasview", PLIX_METHOD(cv_new), PLIX_METHOD(cv_free), (long)sizeof(canvasview),
                             nullptr, A_GIMME, 0);
    // These handlers take raw pointers and are registered with A_CANT, so their arguments are not
    // checked: a sender must pass exactly what the handler's signature names.
    class_addmethod(c, PLIX_METHOD(cv_patchernotify), "patchernotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_boxnotify), "boxnotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_linenotify), "linenotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_getboxlayer), "getboxlayer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_invalidateboxlayer), "invalidateboxlayer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_invalidateallboxlayers), "invalidateallboxlayers", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_removeboxlayer), "removeboxlayer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(cv_setcontainedcomponent), "setcontainedcomponent", A_CANT, 0);
    class_addattr(c, attr_offset_new("patcher", csym_object, 0, nullptr, nullptr,
                                     (long)offsetof(canvasview, patcher)));
    class_addattr(c, attribute_new("selectedboxes", csym_atom, 0, PLIX_METHOD(cv_getselectedboxes),
                                   PLIX_METHOD(cv_setselectedboxes)));
    // The null getter leaves the selected cords write-only through this attribute, while the
    // selected boxes can also be read.
    class_addattr(c, attribute_new("selectedlines", csym_atom, 0, nullptr, PLIX_METHOD(cv_setselectedlines)));
    class_register(csym_nobox, c);
    s_canvasview_class = c;
}

// Finds the canvas through the layer registry, so it works for any view object that makeComponents
// registered, adopted or not. An unregistered view or a locked canvas answers 0, even if the
// canvas still holds a selection.
long PatcherCanvasView::isSelectedInView(t_jbox *b, object *view)
{
    PatcherComponent *canvas = boxlayer_canvasofview(view);
    if (!canvas || canvas->getLocked())
        return 0;
    return canvas->getSelectedBoxes().containsObject(b) ? 1 : 0;
}

PatcherCanvasView::PatcherCanvasView(t_jpatcher *p, double deviceScale) : patcher(p)
{
    assert(systhread_ismainthread());
    assert(patcher);
    // The class is made at the ui start-up (patcherview_startup.h).
    assert(s_canvasview_class != nullptr);
    atom a;
    atom_setobj(&a, (object *)patcher);
    view = (object *)object_new_typed(csym_nobox, psym_canvasview, 1, &a);
    makeComponents(deviceScale);
}

// Uses a view object made elsewhere. With adopted set, this class neither fills its fields, links
// it to the patcher nor frees it; those stay with whoever made it.
PatcherCanvasView::PatcherCanvasView(t_jpatcher *p, object *viewObject, double deviceScale)
    : patcher(p), view(viewObject), adopted(true)
{
    assert(systhread_ismainthread());
    assert(patcher && view);
    makeComponents(deviceScale);
}

// Shared by both constructors. The canvas comes first because the notices, hover tracker and
// overlays are built on it, and the existing boxes and cords come last, when the cord maker and
// the registry entry they may need are in place.
void PatcherCanvasView::makeComponents(double deviceScale)
{
    canvas = std::make_unique<PatcherComponent>(*this);
    notices = std::make_unique<PatcherNotices>(*canvas, view);
    hover = std::make_unique<CanvasHoverTracker>(*canvas);
    overlays = std::make_unique<CanvasOverlays>(*canvas);
    // The lambda captures this local copy of the pointer, so the cord maker does not depend on
    // this object.
    object *viewObject = view;
    notices->setCordMaker([viewObject](PatcherComponent &c, t_jpatchline *l) {
        return PatchlineObjectModel::makeComponent(c, l, viewObject);
    });
    boxlayer_registerview(view, canvas.get(), deviceScale);
    // Only an object made here is known to be a canvasview; an adopted one may have another layout
    // and must not be written through this cast. The fields are filled before linking, so a notice
    // sent as soon as the view is linked already reaches the notices.
    if (view && !adopted) {
        auto *v = (canvasview *)view;
        v->owner = this;
        v->notices = notices.get();
        jpatcher_linkview(patcher, view);
    }
    // The boxes back to front, then the cords, walked once each (each step starts where the last ended).
    std::vector<t_jbox *> boxes;
    std::vector<t_jpatchline *> cords;
    if (patcher->p_boxes && linklist_getsize(patcher->p_boxes) > 0)
        for (auto *b = (t_jbox *)linklist_getindex(patcher->p_boxes, 0); b; b = jbox_get_nextobject(b))
            boxes.push_back(b);
    if (patcher->p_lines && linklist_getsize(patcher->p_lines) > 0)
        for (auto *l = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0); l; l = jpatchline_get_nextline(l))
            cords.push_back(l);
    notices->addExisting(boxes, cords);
}

// Takes things down in the reverse of makeComponents. The patcher must still exist here, since an
// own view is unlinked from it.
PatcherCanvasView::~PatcherCanvasView()
{
    assert(systhread_ismainthread());
    if (view && !adopted) {
        auto *v = (canvasview *)view;
        // Cleared before unlinking: a notice or layer message that arrives during the teardown
        // then finds null and does nothing.
        v->notices = nullptr;
        v->owner = nullptr;
        jpatcher_unlinkview(patcher, view);
    }
    // Done while the canvas still exists, so a lookup by view cannot return a destroyed canvas.
    boxlayer_registerview(view, nullptr);
    overlays.reset();
    hover.reset();
    notices.reset();
    canvas.reset();
    // Freed last, because the notices were built with this pointer and are gone by now.
    if (view && !adopted)
        object_free(view);
}

// The flag is stored before the notice goes out, so code that asks this view during the notice
// gets the new state. The notice is sent even when the value is unchanged.
void PatcherCanvasView::setLocked(bool l)
{
    locked = l;
    notices->patcherviewnotify_locked();
}

void PatcherCanvasView::setPresentation(bool p)
{
    presentation = p;
    notices->patcherviewnotify_presentation();
}

// Kept in this view only and not passed to the view object; from then on getViewAttribute returns
// this value ahead of an adopted object's own.
void PatcherCanvasView::setViewAttribute(const char *name, const juce::var &value)
{
    viewAttributes.set(name, value);
}

namespace {

// Reads an attribute as a var: void when the read fails or is empty, a plain value for one atom,
// an array for more. Atoms other than symbols are read as floating-point numbers, so an integer 3
// comes back as 3.0.
juce::var attributeOf(void *o, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(o, gensym(name), &ac, &av) != 0 || ac < 1 || !av)
        return {};
    juce::var out;
    if (ac == 1) {
        out = atom_gettype(av) == A_SYM ? juce::var(atom_getsym(av)->s_name) : juce::var(atom_getfloat(av));
    } else {
        juce::Array<juce::var> list;
        for (long i = 0; i < ac; ++i)
            list.add(atom_gettype(av + i) == A_SYM ? juce::var(atom_getsym(av + i)->s_name)
                                                  : juce::var(atom_getfloat(av + i)));
        out = list;
    }
    // The attribute call allocated the atoms for the caller; the var holds its own copies by now.
    sysmem_freeptr(av);
    return out;
}

} // namespace

juce::var PatcherCanvasView::getViewAttribute(const char *name)
{
    // A value set here wins. An own view has no other source, so an unknown name gives a void var.
    if (viewAttributes.contains(name) || !adopted)
        return viewAttributes[name];
    return object_attr_get(view, gensym(name)) ? attributeOf(view, name) : juce::var();
}

juce::var PatcherCanvasView::getPatcherAttribute(const char *name)
{
    return attributeOf(patcher, name);
}

void PatcherCanvasView::sendViewMessage(const char *message)
{
    if (!adopted || !message)
        return;
    symbol *s = gensym(message);
    // The method is looked up first, so a message the view's class does not implement is skipped.
    if (zgetfn(view, s))
        object_method(view, s);
}

void PatcherCanvasView::viewAttributeModified(const char *name)
{
    if (!adopted || !name)
        return;
    if (void *attr = object_attr_get(view, gensym(name)))
        object_notify(view, csym_attr_modified, attr);
}

// The union of the box rectangles in the mode shown: boxes at 10, 20 sized 100 x 22 and at 200, 50
// sized 40 x 40 give 10, 20 sized 230 x 70. A canvas without boxes gives an empty rectangle.
juce::Rectangle<double> PatcherCanvasView::getBoxSpan()
{
    juce::Rectangle<double> span;
    bool any = false;
    const bool shownInPresentation = canvas->getPresentation();
    for (const auto &shown : canvas->getBoxes()) {
        t_jbox *b = canvas->getPatcherBox(shown);
        if (!b)
            continue;
        t_rect r = BoxComponent::getBoxRect(b, shownInPresentation);
        juce::Rectangle<double> rr(r.x, r.y, r.width, r.height);
        // The first box replaces the span, so the default rectangle at 0, 0 never takes part in
        // the union.
        span = any ? span.getUnion(rr) : rr;
        any = true;
    }
    return span;
}

void PatcherCanvasView::showBoxMappingMenu(void *box, juce::Point<int> screen)
{
    // A plain canvas view has no menus: only the patcher view pops one up.
    static symbol *const patcherview = gensym("patcherview");
    // Symbols are unique per name, so comparing pointers is enough. The class test is what makes
    // the cast to t_patcherview valid.
    if (adopted && box && view && object_classname(view) == patcherview)
        patcherview_boxmappingmenu((t_patcherview *)view, (t_jbox *)box, screen.x, screen.y);
}

bool PatcherCanvasView::isInHolder()
{
    // Looks at the direct parent only, and answers false while there is no canvas.
    return canvas && dynamic_cast<ViewHolderBoxComponent *>(canvas->getParentComponent()) != nullptr;
}

juce::Colour PatcherCanvasView::getBackgroundColour(bool isLocked)
{
    // Read through the style chain: the patcher's own colour, else its named style's, else the global one.
    t_jrgba c = isLocked ? patcher->p_locked_bgcolor : patcher->p_editing_bgcolor;
    t_jrgba styled;
    // The getters return 0 when they supply a colour; styled is read only then, otherwise the
    // patcher's own field stays.
    if ((isLocked ? jpatcher_get_bgcolor(patcher, &styled) : jpatcher_get_editing_bgcolor(patcher, &styled)) == 0)
        c = styled;
    // Inside its box the patcher's background follows the box's background mode.
    if (isInHolder())
        jpatcher_bgcolor_override(patcher, &c);
    return juce_color_from_jrgba(c);
}
