/*
** Making toolbar controls, and the "caption" class (see toolbarcontrol.h).
*/
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

#include <cassert>

// Turns a control's class name into a model object and its component, helps a model find and
// follow a view, and runs the caption bubble. toolbarcontrol_make has to build the object first,
// because the component comes from its "createcomponent" answer; without a component the object is
// freed again. caption_show settles colours, window bounds and anchor, then hands a new bubble to
// the container that the caption object owns, and caption_hide takes it away from there.
juce::Component *toolbarcontrol_make(PatcherToolbarItemComponent *item, symbol *classname, object *control,
                                     object **madeObject)
{
    assert(systhread_ismainthread());
    if (madeObject)
        *madeObject = nullptr;
    // Only a class already made is taken: a control whose class is not built leaves its item empty, silently.
    if (!classname || !classname->s_name[0] || !class_findbyname(csym_nobox, classname))
        return nullptr;
    auto *o = (object *)object_new(csym_nobox, classname, item, control);
    if (!o)
        return nullptr;
    juce::Component *component = nullptr;
    if (zgetfn(o, gensym("createcomponent")))
        object_method(o, gensym("createcomponent"), &component);
    if (!component) {
        object_free(o);
        return nullptr;
    }
    if (madeObject)
        *madeObject = o;
    return component;
}

object *toolbarcontrol_activeview(const t_toolbarcontrol *x)
{
    return x && x->tc_item ? x->tc_item->getActivePatcherview() : nullptr;
}

void toolbarcontrol_observe(object *self, object **slot, object *server)
{
    assert(systhread_ismainthread() && slot);
    // The same server again changes nothing, so self is not detached and attached anew.
    if (*slot == server)
        return;
    // The old server is detached while the slot still names it; once the slot is overwritten there
    // is no other record of it here.
    if (*slot)
        object_detach_byptr(self, *slot);
    *slot = server;
    if (server)
        object_attach_byptr_register(self, server, csym_nobox);
}

void toolbarcontrol_init(t_toolbarcontrol *x, PatcherToolbarItemComponent *item, object *control)
{
    x->tc_item = item;
    x->tc_control = control;
    x->tc_component = nullptr;
}

/* ---- the "caption" class ---- */

namespace {

plixclass *s_caption_class;

void *caption_new_method(void)
{
    auto *x = (t_caption *)object_alloc(s_caption_class);
    if (!x)
        return nullptr;
    x->c_container = new ToolbarCaptionContainer();
    return x;
}

void caption_free_method(t_caption *x)
{
    delete x->c_container;
    x->c_container = nullptr;
}

// A colour passed in wins; a null pointer means the theme's colour of that name, with the fallback
// handed along.
juce::Colour colour_or(const t_jrgba *c, const char *name, juce::Colour fallback)
{
    return c ? juce_color_from_jrgba(*c) : toolbar_namedcolour(name, fallback);
}

} // namespace

void caption_initclass(void)
{
    // caption_new comes through here on each call and the rectangle bar's class setup does too, so
    // repeat calls must leave the class as it is.
    if (s_caption_class)
        return;
    plixclass *c = class_new("caption", PLIX_METHOD(caption_new_method), PLIX_METHOD(caption_free_method),
                             (long)sizeof(t_caption), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(caption_show), "show", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(caption_hide), "hide", A_CANT, 0);
    class_register(csym_nobox, c);
    s_caption_class = c;
}

t_caption *caption_new(void)
{
    caption_initclass();
    return (t_caption *)object_new(csym_nobox, gensym("caption"));
}

void caption_show(t_caption *x, object *view, const t_rect *target, const char *text, const t_jrgba *textcolor,
                  const t_jrgba *bgcolor, long position, long sidelines)
{
    assert(systhread_ismainthread());
    if (!x || !x->c_container || !target)
        return;
    // 1.
    const juce::Colour fg = colour_or(textcolor, "toolbar_enabled_off", juce::Colour(0xff1a1a1a));
    const juce::Colour bg = colour_or(bgcolor, "toolbar_background_active", juce::Colour(0xffd9d9d9));
    // 2. Truncated, as the bubble keeps whole pixels.
    double w[4] = {0, 0, 0, 0};
    // Without a view w keeps its zeros, the rectangle made from it is empty, and the desktop's
    // bounds are used below.
    if (view)
        object_attr_getdouble_array(view, csym_windowrect, 4, w);
    juce::Rectangle<int> window((int)w[0], (int)w[1], (int)w[2], (int)w[3]);
    if (window.isEmpty())   // no view, or one without a window: the screens keep the bubble
        window = juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    // The casts cut toward zero: an x of 10.9 becomes 10, and -3.7 becomes -3.
    const juce::Rectangle<int> anchor((int)target->x, (int)target->y, (int)target->width, (int)target->height);
    // 3. A position outside the four is taken as above.
    const int pos = position >= 0 && position <= 3 ? (int)position : 0;
    auto bubble = std::make_unique<ToolbarCaptionComponent>(x->c_container, juce::String::fromUTF8(text ? text : ""),
                                                            anchor, pos, window, fg, bg, sidelines != 0);
    // Taken before the move, which leaves bubble null. The pointer stays usable for the show call
    // because the container owns the bubble from then on.
    ToolbarCaptionComponent *shown = bubble.get();
    // 4.
    x->c_container->holdCaption(std::move(bubble));
    // 5.
    shown->show(false);
}

void caption_hide(t_caption *x)
{
    // Null is accepted for the object, so an owner whose caption could not be made may still call
    // this.
    if (x && x->c_container)
        x->c_container->hideCaption();
}
