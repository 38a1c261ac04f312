/*
** The play circle and close button boxes (buttonboxes.h).
** Invariants: the progress is an atomic double (the clock's thread writes it, the main thread reads it);
** the component pointers are safe pointers made with the box and deleted with it; the clock and queue
** element are stopped before the box goes.
*/
#include "ui/windows/buttons/buttonboxes.h"
#include "ui/windows/find/CloseButton.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/services/preview/PlayCircleComponent.h"

#include <atomic>
#include <cassert>
#include <new>

namespace {

// Runs two box classes whose visible part is a JUCE component handed to a patcher view. On
// "newpatcherview" a box makes its component, offers it to the view through
// "setcontainedcomponent" and, if the view takes it, remembers it by safe pointer. For the play
// circle, "int" starts or stops a clock; each tick adds to a shared atomic and sets a queue
// element, whose function shows the value and ends the run once it is full. The close button has
// no such run: its click only becomes a notification. The init functions must run first, since the
// constructors return null until the class is registered.
typedef struct _playcirclebox {
    t_jbox p_box;
    juce::Component::SafePointer<PlayCircleComponent> *p_component;
    object *p_view;
    t_clock *p_clock;
    t_qelem *p_qelem;
    std::atomic<double> *p_progress;
} t_playcirclebox;

typedef struct _closebuttonbox {
    t_jbox c_box;
    juce::Component::SafePointer<CloseButton> *c_component;
} t_closebuttonbox;

// Null until the matching init function has finished; the constructors and the init functions both
// test them.
plixclass *s_playcircle_class, *s_closebutton_class;

// 1/150 has no exact binary form, so a sum of 150 steps may land a hair beside 1.0. The code
// therefore tests the progress with < and >=, never with ==.
const double k_playcircle_step = 1.0 / 150.0;
const double k_playcircle_tickms = 100.0;

void buttonboxes_attr(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

// Null when the view has deleted the component or none was taken. Callers ask again at each use
// and test the result, because the component can go away between two calls.
PlayCircleComponent *playcircle_component(t_playcirclebox *x)
{
    return x && x->p_component ? x->p_component->getComponent() : nullptr;
}

/* ---- the play circle ---- */

void playcircle_tick(t_playcirclebox *x)
{
    const double p = x->p_progress->load() + k_playcircle_step;
    // Stored before the queue element is set, so the main-thread function finds this tick's value
    // or a later one.
    x->p_progress->store(p);
    qelem_set(x->p_qelem);
    // The clock is set again only below 1.0, so a run ends by itself. The queue element has
    // already been set by then, so the last value is still shown.
    if (p < 1.0)
        clock_fdelay(x->p_clock, k_playcircle_tickms);
}

// Leaves the progress alone: a run stopped after 60 ticks stays at about 0.4, and the next start
// goes on from there.
void playcircle_stop(t_playcirclebox *x)
{
    if (PlayCircleComponent *c = playcircle_component(x))
        c->setState(0);
    clock_unset(x->p_clock);
}

void playcircle_start(t_playcirclebox *x)
{
    if (PlayCircleComponent *c = playcircle_component(x))
        c->setState(1);
    // Only a full circle begins again from 0; a partly filled one resumes.
    if (x->p_progress->load() >= 1.0)
        x->p_progress->store(0.0);
    clock_fdelay(x->p_clock, k_playcircle_tickms);
}

void playcircle_qfn(t_playcirclebox *x)
{
    assert(systhread_ismainthread());
    const double p = x->p_progress->load();
    // The last step can pass the end, for example 0.9999 + 0.0067 = 1.0066, so the component is
    // given at most 1.
    if (PlayCircleComponent *c = playcircle_component(x))
        c->setProgress(p < 1.0 ? p : 1.0);
    // Puts the component back to state 0 as soon as the circle is full. The stored progress stays
    // at or above 1 until the next start resets it.
    if (p >= 1.0)
        playcircle_stop(x);
}

// The form of "int" that defer_low can call, with the number in the first atom. A missing or zero
// argument stops the run.
void playcircle_int_main(t_playcirclebox *x, symbol *, short ac, atom *av)
{
    if (ac > 0 && av && atom_getlong(av) != 0)
        playcircle_start(x);
    else
        playcircle_stop(x);
}

void playcircle_int(t_playcirclebox *x, t_atom_long n)
{
    // Starting and stopping both change the component, so a call from another thread is handed
    // over whole instead of being partly done here.
    if (!systhread_ismainthread()) {
        atom a;
        atom_setlong(&a, n);
        defer_low(x, PLIX_METHOD(playcircle_int_main), nullptr, 1, &a);
        return;
    }
    if (n)
        playcircle_start(x);
    else
        playcircle_stop(x);
}

// p_view is set only after attaching, so a non-null value means there is an attachment to undo.
void playcircle_forgetview(t_playcirclebox *x)
{
    if (x->p_view)
        object_detach_byptr(x, x->p_view);
    x->p_view = nullptr;
}

void *playcircle_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_playcircle_class)
        return nullptr;
    auto *x = static_cast<t_playcirclebox *>(object_alloc(s_playcircle_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->p_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->p_box.b_firstin = &x->p_box.b_ob;
    x->p_component = new juce::Component::SafePointer<PlayCircleComponent>();
    x->p_view = nullptr;
    x->p_progress = new std::atomic<double>(0.0);
    x->p_clock = clock_new(x, PLIX_METHOD(playcircle_tick));
    x->p_qelem = qelem_new(x, PLIX_METHOD(playcircle_qfn));
    // Comes after the pointers, the clock and the queue element are made, so nothing called from
    // here or from jbox_ready finds them unset.
    attr_dictionary_process(x, d);
    jbox_ready(&x->p_box);
    return x;
}

// Stops the callbacks before their data goes: the clock first, because a tick sets the queue
// element, then the queue element. The component pointer and the progress are deleted last, since
// both callbacks read them.
void playcircle_free(t_playcirclebox *x)
{
    playcircle_forgetview(x);
    if (x->p_clock) {
        clock_unset(x->p_clock);
        object_free(x->p_clock);
    }
    if (x->p_qelem)
        qelem_free(x->p_qelem);
    jbox_free(&x->p_box);
    delete x->p_component;
    delete x->p_progress;
    x->p_component = nullptr;
    x->p_progress = nullptr;
}

void *playcircle_notify(t_playcirclebox *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // A view that is being freed is simply forgotten; keeping the pointer would make a later
    // playcircle_forgetview detach from a dead object. The message still goes on to jbox_notify.
    if (sender && sender == x->p_view && msg == csym_free)
        x->p_view = nullptr;
    return jbox_notify(&x->p_box, s, msg, sender, data);
}

void playcircle_vis(t_playcirclebox *x, object *view)
{
    // A repeated message for the same view must not attach twice. A different view replaces the
    // old one, so the box is attached to one view at a time.
    if (!view || view == x->p_view)
        return;
    playcircle_forgetview(x);
    object_attach_byptr_register(x, view, csym_nobox);
    x->p_view = view;
}

void playcircle_invis(t_playcirclebox *x, object *view)
{
    if (view && view == x->p_view)
        playcircle_forgetview(x);
}

void playcircle_newpatcherview(t_playcirclebox *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new PlayCircleComponent(&x->p_box.b_ob);
    c->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c;   // the view took nothing: nobody else would delete it
        return;
    }
    *x->p_component = c;
    c->setState(0);
    c->setProgress(0.0);
}

/* The view is freeing the component it was given: the box forgets it (its safe pointer would go null too). */
void playcircle_freepatcherview(t_playcirclebox *x, object *)
{
    *x->p_component = nullptr;
}

/* ---- the close button ---- */

void *closebutton_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_closebutton_class)
        return nullptr;
    auto *x = static_cast<t_closebuttonbox *>(object_alloc(s_closebutton_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->c_box, JBOX_DRAWFIRSTIN | JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->c_box.b_firstin = &x->c_box.b_ob;
    x->c_component = new juce::Component::SafePointer<CloseButton>();
    attr_dictionary_process(x, d);
    jbox_ready(&x->c_box);
    return x;
}

void closebutton_free(t_closebuttonbox *x)
{
    jbox_free(&x->c_box);
    delete x->c_component;
    x->c_component = nullptr;
}

void *closebutton_notify(t_closebuttonbox *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->c_box, s, msg, sender, data);
}

// Answers the view messages that need no work here: this box attaches to no view, and its safe
// pointer goes null by itself when the component is deleted.
void closebutton_nothing(t_closebuttonbox *, object *) {}

void closebutton_newpatcherview(t_closebuttonbox *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *b = new CloseButton({});
    b->setOwner(&x->c_box.b_ob);
    b->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)b);
    // A button without a parent was not taken by the view, so it is still owned here and must be
    // deleted. The safe pointer is set only after this test.
    if (!b->getParentComponent()) {
        delete b;
        return;
    }
    *x->c_component = b;
}

void closebutton_click(t_closebuttonbox *x)
{
    object_notify(x, gensym("mousedown"), nullptr);
}

} // namespace

void playcircle_initclass(void)
{
    assert(systhread_ismainthread());
    // Makes a second call harmless: the class is built and registered once.
    if (s_playcircle_class)
        return;
    plixclass *c = class_new("playcircle", PLIX_METHOD(playcircle_new), PLIX_METHOD(playcircle_free),
                             (long)sizeof(t_playcirclebox), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    buttonboxes_attr(c, "patching_rect", "default", "float64", "0. 0. 22. 22.");
    class_addmethod(c, PLIX_METHOD(playcircle_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(playcircle_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(playcircle_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(playcircle_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(playcircle_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(playcircle_int), "int", A_LONG, 0);
    class_register(csym_box, c);
    s_playcircle_class = c;
}

void closebutton_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_closebutton_class)
        return;
    plixclass *c = class_new("closebutton", PLIX_METHOD(closebutton_new), PLIX_METHOD(closebutton_free),
                             (long)sizeof(t_closebuttonbox), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    buttonboxes_attr(c, "patching_rect", "default", "float64", "0 0 13 13");
    class_addmethod(c, PLIX_METHOD(closebutton_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(closebutton_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(closebutton_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(closebutton_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(closebutton_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(closebutton_click), "click", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so closebutton_new refuses to make boxes until every method is in place.
    s_closebutton_class = c;
}

double playcircle_progress(object *box)
{
    // The cast below checks nothing, so the class name is compared first. Symbols are unique per
    // text, which makes the pointer comparison enough.
    if (!box || object_classname(box) != gensym("playcircle"))
        return -1.0;
    return reinterpret_cast<t_playcirclebox *>(box)->p_progress->load();
}

long playcircle_componentstate(object *box)
{
    if (!box || object_classname(box) != gensym("playcircle"))
        return -1;
    PlayCircleComponent *c = playcircle_component(reinterpret_cast<t_playcirclebox *>(box));
    // The same -1 stands for a box of another class and for a play circle that has no component
    // now.
    return c ? c->getState() : -1;
}
