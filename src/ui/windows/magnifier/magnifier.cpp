/*
** The magnifier object (see magnifier.h): made on the first toggle, freed by a quit task; it hears both views'
** notices and hands them to its lens.
*/
#include "ui/windows/magnifier/magnifier.h"

#include "app/appobject/appobject.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/magnifier/PatcherMagnifierComponent.h"
#include "ui/windows/quit/quit.h"

#include <cassert>
#include <cstddef>

namespace {

// Registers the magnifier class on first use and keeps its one instance, which magnifier_toggle
// makes and magnifier_quit frees. Both attribute setters go through magnifier_setview, which moves
// the attachment from the old view to the new one; what the views then send reaches
// magnifier_notify and goes on to the component. The class pointer stays set after a quit while
// the instance pointer returns to null, so a later toggle builds a new instance from the same
// class.
plixclass *s_magnifierclass = nullptr;
t_magnifier *s_magnifier = nullptr;

void *magnifier_newinstance(symbol *, long, atom *)
{
    auto *x = (t_magnifier *)object_alloc(s_magnifierclass);
    if (!x)
        return nullptr;
    // Both slots are null before the component is built: its constructor is handed x, and
    // magnifier_setview compares with, and detaches, whatever a slot holds.
    x->m_patcherview = nullptr;
    x->m_floatingpatcherview = nullptr;
    x->m_component = new PatcherMagnifierComponent(x);
    return x;
}

void magnifier_free(t_magnifier *x)
{
    assert(systhread_ismainthread());
    delete x->m_component;   // frees the floating view, which clears both attributes
    x->m_component = nullptr;
    // A view still in a slot here would stay attached to an object about to go.
    if (x->m_patcherview)
        object_detach_byptr(x, x->m_patcherview);
    if (x->m_floatingpatcherview)
        object_detach_byptr(x, x->m_floatingpatcherview);
    x->m_patcherview = x->m_floatingpatcherview = nullptr;
}

/* Stops listening to the old view and starts listening to the new one. */
void magnifier_setview(t_magnifier *x, object **slot, long argc, atom *argv)
{
    // No argument, or a first atom that is not an object, counts as null and so clears the slot.
    object *view = argc >= 1 && argv && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    // Setting the same view again, or null over null, leaves the attachment as it is.
    if (view == *slot)
        return;
    if (*slot)
        object_detach_byptr(x, *slot);
    *slot = view;
    if (view)
        object_attach_byptr(x, view);
}

t_plixerr magnifier_setpatcherview(t_magnifier *x, void *, long argc, atom *argv)
{
    magnifier_setview(x, &x->m_patcherview, argc, argv);
    return PLIX_ERR_NONE;
}

t_plixerr magnifier_setfloatingpatcherview(t_magnifier *x, void *, long argc, atom *argv)
{
    magnifier_setview(x, &x->m_floatingpatcherview, argc, argv);
    return PLIX_ERR_NONE;
}

void *magnifier_notify(t_magnifier *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (x->m_component)
        x->m_component->viewNotified((object *)sender, msg, data);
    return nullptr;
}

void magnifier_shutdown(void *) { magnifier_quit(); }

void magnifier_initclass(void)
{
    if (s_magnifierclass)
        return;
    plixclass *c = class_new("magnifier", PLIX_METHOD(magnifier_newinstance), PLIX_METHOD(magnifier_free),
                             (long)sizeof(t_magnifier), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(magnifier_notify), "notify", A_CANT, 0);
    class_addattr(c, attr_offset_new("patcherview", csym_object, 0, nullptr,
                                     PLIX_METHOD(magnifier_setpatcherview), (long)offsetof(t_magnifier, m_patcherview)));
    class_addattr(c, attr_offset_new("floatingpatcherview", csym_object, 0, nullptr,
                                     PLIX_METHOD(magnifier_setfloatingpatcherview),
                                     (long)offsetof(t_magnifier, m_floatingpatcherview)));
    class_register(csym_nobox, c);
    s_magnifierclass = c;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void magnifier_toggle(void)
{
    assert(systhread_ismainthread());
    if (!s_magnifier) {
        // The class has to be registered before object_new can find it by name.
        magnifier_initclass();
        PatcherMagnifierComponent::resetRememberedPosition();
        s_magnifier = (t_magnifier *)object_new(csym_nobox, gensym("magnifier"));
        if (!s_magnifier)
            return;
        // Reached once for each instance made, and not when making it failed.
        quittask_install(PLIX_METHOD(magnifier_shutdown), nullptr);
    }
    if (s_magnifier->m_component)
        s_magnifier->m_component->toggle();
}

void magnifier_quit(void)
{
    assert(systhread_ismainthread());
    if (t_magnifier *x = s_magnifier) {
        // Cleared before the free, so that magnifier_getinstance and magnifier_getcomponent answer
        // null while the lens is being torn down; a second call finds null and does nothing.
        s_magnifier = nullptr;
        object_free(x);
    }
}

void magnifier_fillseams(void)
{
    // Filled only while it still holds the default, so a function put there earlier is kept.
    if (g_appobject_seams.magnifier_toggle == g_appobject_seams_defaults.magnifier_toggle)
        g_appobject_seams.magnifier_toggle = magnifier_toggle;
}

PLIX_EXTERN_C_END

PatcherMagnifierComponent *magnifier_getcomponent(void) { return s_magnifier ? s_magnifier->m_component : nullptr; }

t_magnifier *magnifier_getinstance(void) { return s_magnifier; }
