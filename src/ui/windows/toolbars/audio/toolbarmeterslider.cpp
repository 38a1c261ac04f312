/*
** The output gain meter's kernel class (see toolbarmeterslider.h).
*/
#include "ui/windows/toolbars/audio/toolbarmeterslider.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/audio/MeterScale.h"
#include "ui/windows/toolbars/audio/ToolbarMeterSliderComponent.h"
#include "ui/windows/toolbars/audio/audiomixer.h"

#include <cassert>
#include <string>

namespace {

// Gives the meter item its gain and its peak levels by way of three mixer objects it creates and
// frees itself: the mixer, a gain control and an audio meter. toolbarmeterslider_setup makes them
// from the mixer owner's name; until it has succeeded the gain reads 0, setting it does nothing
// and there are no peaks. The component calls in for gain and peaks, while a gain changed
// elsewhere comes back through toolbarmeterslider_notify and moves the knob.
plixclass *s_toolbarmeterslider_class;
symbol *s_gain, *s_patcher, *s_peakvalue;

void *toolbarmeterslider_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbarmeterslider *)object_alloc(s_toolbarmeterslider_class);
    if (!x)
        return nullptr;
    toolbarcontrol_init(&x->m_base, item, control);
    x->m_owner = x->m_mixer = x->m_gain = x->m_meter = nullptr;
    return x;
}

void toolbarmeterslider_free(t_toolbarmeterslider *x)
{
    if (object *g = x->m_gain) {
        // Cleared before the free, so that a "free" notice from g no longer matches m_gain in
        // toolbarmeterslider_notify; the local g keeps the pointer for the two calls.
        x->m_gain = nullptr;
        object_detach_byptr(x, g);
        object_free(g);
    }
    if (x->m_meter)
        object_free(x->m_meter);
    if (x->m_mixer)
        object_free(x->m_mixer);
    x->m_meter = x->m_mixer = nullptr;
}

void sendsymbols(object *o, symbol *message, std::initializer_list<symbol *> symbols)
{
    // The list must hold at most eight symbols; the longest call below passes five.
    atom av[8];
    long ac = 0;
    for (symbol *s : symbols)
        atom_setsym(av + ac++, s);
    object_method_typed(o, message, ac, av, nullptr);
}

} // namespace

void toolbarmeterslider_initclass(void)
{
    if (s_toolbarmeterslider_class)
        return;
    s_gain = gensym("gain");
    s_patcher = gensym("patcher");
    s_peakvalue = gensym("peakvalue");
    plixclass *c = class_new("toolbarmeterslider", PLIX_METHOD(toolbarmeterslider_new),
                             PLIX_METHOD(toolbarmeterslider_free), (long)sizeof(t_toolbarmeterslider), nullptr,
                             A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarmeterslider_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarmeterslider_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_toolbarmeterslider_class = c;
}

void toolbarmeterslider_createcomponent(t_toolbarmeterslider *x, juce::Component **out)
{
    auto *c = new ToolbarMeterSliderComponent(x->m_base.tc_item, (object *)x, x->m_base.tc_control);
    x->m_base.tc_component = c;
    if (out)
        *out = c;
}

void *toolbarmeterslider_notify(t_toolbarmeterslider *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender || sender != x->m_gain)
        return nullptr;
    if (msg == csym_free) {
        x->m_gain = nullptr;   // freed elsewhere: neither detach nor free it again
        return nullptr;
    }
    if (msg != csym_attr_modified || !data || !zgetfn((object *)data, csym_getname))
        return nullptr;
    // Other attributes of the gain control leave the knob alone.
    if ((symbol *)object_method(data, csym_getname) != s_gain)
        return nullptr;
    if (auto *c = dynamic_cast<ToolbarMeterSliderComponent *>(x->m_base.tc_component))
        c->setValue(meter_scale::valueFromGain(toolbarmeterslider_getgain(x)));
    return nullptr;
}

// Can be called again later: each step makes only what is missing, so a new call picks up where an
// owner or object could not be had, or replaces a gain control that was freed elsewhere.
void toolbarmeterslider_setup(t_toolbarmeterslider *x)
{
    assert(systhread_ismainthread());
    // 1.
    if (!x->m_owner)
        x->m_owner = audiomixer_owner(toolbarcontrol_activeview(&x->m_base));
    if (!x->m_owner)
        return;
    // 2.
    symbol *unique = object_attr_getsym(x->m_owner, gensym("uniquename"));
    // s_name is read below, so a missing name needs a real symbol in its place.
    if (!unique)
        unique = csym_emptyname;
    if (!x->m_mixer)
        x->m_mixer = (object *)object_new_typed(csym_nobox, gensym("mixer_global"), 0, nullptr);
    if (!x->m_mixer)
        return;
    static symbol *const audiooutput = gensym("audiooutput"), *const output = gensym("Output");
    // 3. The owner's name is data, never a format.
    if (!x->m_gain) {
        // An owner named u12 gives "u12.OutputGain"; the gain control and the mixer get the same
        // symbol.
        symbol *name = gensym((std::string(unique->s_name) + ".OutputGain").c_str());
        atom a;
        atom_setsym(&a, name);
        x->m_gain = (object *)object_new_typed(csym_nobox, gensym("mixer_gaincontrol"), 1, &a);
        if (x->m_gain) {
            sendsymbols(x->m_mixer, s_patcher, {unique, audiooutput, output, gensym("gaincontrol"), name});
            // Only the gain control is observed here: the meter's peaks are polled instead.
            object_attach_byptr_register(x, x->m_gain, csym_nobox);
        }
    }
    // 4.
    if (!x->m_meter) {
        x->m_meter = (object *)object_new_typed(csym_nobox, gensym("mixer_audiometer"), 0, nullptr);
        if (x->m_meter)
            sendsymbols(x->m_meter, s_patcher, {unique, audiooutput, output});
    }
}

double toolbarmeterslider_getgain(t_toolbarmeterslider *x)
{
    return x->m_gain ? (double)object_attr_getfloat(x->m_gain, s_gain) : 0.0;
}

void toolbarmeterslider_setgain(t_toolbarmeterslider *x, double gain)
{
    if (x->m_gain)
        object_attr_setfloat(x->m_gain, s_gain, gain);
}

bool toolbarmeterslider_getpeaks(t_toolbarmeterslider *x, double peaks[2])
{
    // Filled first, so a meter that reports one channel leaves the other at silence instead of an
    // unset number.
    peaks[0] = peaks[1] = meter_scale::silentDecibels;
    if (!x->m_meter)
        return false;
    long ac = 0;
    atom *av = nullptr;
    // Called with a null av, it hands back an array that is this function's to free.
    object_attr_getvalueof(x->m_meter, s_peakvalue, &ac, &av);
    for (long i = 0; i < 2 && i < ac && av; ++i)
        peaks[i] = atom_getfloat(av + i);
    if (av)
        sysmem_freeptr(av);
    // True even when no values came: the levels then fall to 0, whereas false leaves them as they
    // were.
    return true;
}
