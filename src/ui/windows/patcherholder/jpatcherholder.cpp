/*
** The patcher holder's class (see jpatcherholder.h): making and freeing and the holder messages, every one
** internal (a raw call from the view).
*/
#include "ui/windows/patcherholder/jpatcherholder.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/windows/patcherholder/JPatcherHolderComponent.h"

#include <cassert>
#include <cstddef>

namespace {

// Registers a kernel class whose instances each wrap one window component, and forwards the view's
// messages to it. The init function builds the class once and stores it here, where the
// constructor takes it to allocate instances. An instance gets its component when made and gives
// it up when freed; the handlers in between check for a null component before using it.
plixclass *s_jpatcherholder_class;

bool patcherholder_isobj(const atom *a)
{
    return atom_gettype(a) == A_OBJ && atom_getobj(a) != nullptr;
}

void *jpatcherholder_newinstance(symbol *, long argc, atom *argv)
{
    assert(systhread_ismainthread());
    // The count is tested before any atom is read, and all three objects before allocation, so a
    // refused call has nothing to undo.
    if (argc < 3 || !argv || !patcherholder_isobj(argv) || !patcherholder_isobj(argv + 1)
        || !patcherholder_isobj(argv + 2))
        return nullptr;
    auto *x = (t_jpatcherholder *)object_alloc(s_jpatcherholder_class);
    if (!x)
        return nullptr;
    x->ph_view = (object *)atom_getobj(argv);
    x->ph_ownerview = (object *)atom_getobj(argv + 1);
    // The view's rectangle is read before the window takes its canvas in, which sizes the canvas to the window.
    t_rect r = {0, 0, 0, 0};
    // If the view gives no rectangle, the component keeps the bounds it was constructed with,
    // rather than being set to the zero rectangle above.
    const bool placed = patcherview_get_rect(x->ph_view, &r) == PLIX_ERR_NONE;
    x->ph_component = new JPatcherHolderComponent(x->ph_view, x->ph_ownerview, (object *)atom_getobj(argv + 2));
    if (placed)
        x->ph_component->setContentRect(r.x, r.y, r.width, r.height);
    return x;
}

void jpatcherholder_freeinstance(t_jpatcherholder *x)
{
    assert(systhread_ismainthread());
    delete x->ph_component;
    x->ph_component = nullptr;
}

void jpatcherholder_vis(t_jpatcherholder *x)
{
    if (x->ph_component)
        x->ph_component->vis();
}

void jpatcherholder_invis(t_jpatcherholder *x)
{
    if (x->ph_component)
        x->ph_component->invis();
}

void jpatcherholder_settitle(t_jpatcherholder *, symbol *) {}

void jpatcherholder_getrect(t_jpatcherholder *x, t_rect *r)
{
    // On this early return the caller's rectangle is left as it was, so a caller should initialise
    // it.
    if (!r || !x->ph_component)
        return;
    const juce::Rectangle<double> c = x->ph_component->getContentRect();
    *r = {c.getX(), c.getY(), c.getWidth(), c.getHeight()};
}

void jpatcherholder_setrect(t_jpatcherholder *x, const t_rect *r)
{
    if (r && x->ph_component)
        x->ph_component->setContentRect(r->x, r->y, r->width, r->height);
}

void jpatcherholder_getdefaultfocuscomponent(t_jpatcherholder *x, juce::Component **out)
{
    // Unlike getrect, this writes the result even without a component: the caller then gets null.
    if (out)
        *out = x->ph_component;
}

long jpatcherholder_paintsbackground(t_jpatcherholder *) { return 1; }

void jpatcherholder_getcomponentpeer(t_jpatcherholder *x, juce::ComponentPeer **out)
{
    // The peer is null as well while the component is not on the desktop.
    if (out)
        *out = x->ph_component ? x->ph_component->getPeer() : nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void jpatcherholder_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_jpatcherholder_class)
        return;
    plixclass *c = class_new("jpatcherholder", PLIX_METHOD(jpatcherholder_newinstance),
                             PLIX_METHOD(jpatcherholder_freeinstance), (long)sizeof(t_jpatcherholder), nullptr,
                             A_GIMME, 0);
    // The offset is taken from the struct, so ph_obex can move within it without a change here.
    class_obexoffset_set(c, (long)offsetof(t_jpatcherholder, ph_obex));
    // Handlers with different signatures are registered the same way, so a caller must pass
    // exactly the arguments the handler declares, such as a t_rect pointer for getrect.
    class_addmethod(c, PLIX_METHOD(jpatcherholder_vis), "vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_invis), "invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_settitle), "settitle", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_getrect), "getrect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_setrect), "setrect", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_getdefaultfocuscomponent), "getdefaultfocuscomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_paintsbackground), "paintsbackground", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jpatcherholder_getcomponentpeer), "getcomponentpeer", A_CANT, 0);
    class_register(csym_nobox, c);
    // Set once the class is complete and registered; from here on the test at the top turns later
    // calls away.
    s_jpatcherholder_class = c;
}

PLIX_EXTERN_C_END

JPatcherHolderComponent *jpatcherholder_getcomponent(t_jpatcherholder *x) { return x ? x->ph_component : nullptr; }
