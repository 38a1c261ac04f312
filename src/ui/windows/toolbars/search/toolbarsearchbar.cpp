/*
** The search bar's kernel class (see toolbarsearchbar.h).
*/
#include "ui/windows/toolbars/search/toolbarsearchbar.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"

#include <cassert>
#include <cstring>
#include <vector>

namespace {

// Null until toolbarsearchbar_initclass has registered the class, so it also guards against a
// second registration; toolbarsearchbar_new allocates from it.
plixclass *s_toolbarsearchbar_class;
// Here s_dummycolor is the attribute's name as a symbol; the colour itself is the array of the
// same name in the struct, reached through x.
symbol *s_performsearch, *s_dummycolor;

// Stores the four values, then has the component read its theme colours again. The stored colour
// itself is not handed on: its change is the signal. Before "createcomponent" has run there may be
// no component, and the cast of a null pointer gives null, so only the storing happens.
t_plixerr toolbarsearchbar_setdummycolor(t_toolbarsearchbar *x, object *attr, long ac, atom *av)
{
    const t_plixerr err = jgraphics_attr_setrgba(x, attr, ac, av);
    if (auto *c = dynamic_cast<ToolbarSearchBarComponent *>(x->s_base.tc_component))
        c->updateColours();
    return err;
}

void *toolbarsearchbar_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbarsearchbar *)object_alloc(s_toolbarsearchbar_class);
    if (!x)
        return nullptr;
    // The base comes before the colour link, because a colour change ends in the setter, which
    // reads tc_component from it.
    toolbarcontrol_init(&x->s_base, item, control);
    for (double &v : x->s_dummycolor)
        v = 0;
    jcolor_linkcolor((object *)x, gensym("toolbar_enabled_off"), s_dummycolor);
    return x;
}

} // namespace

void toolbarsearchbar_initclass(void)
{
    if (s_toolbarsearchbar_class)
        return;
    s_performsearch = gensym("performsearch");
    s_dummycolor = gensym("dummycolor");
    plixclass *c = class_new("toolbarsearchbar", PLIX_METHOD(toolbarsearchbar_new), nullptr,
                             (long)sizeof(t_toolbarsearchbar), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsearchbar_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsearchbar_wantslivesearch), "wantslivesearch", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsearchbar_performsearch), "performsearch", A_CANT, 0);
    // Count, type and offset must match the struct's field, four doubles, since the attribute
    // works on that memory directly.
    object *a = attr_offset_array_new("dummycolor", csym_float64, 4, 0, nullptr,
                                      PLIX_METHOD(toolbarsearchbar_setdummycolor), 0,
                                      (long)offsetof(t_toolbarsearchbar, s_dummycolor));
    if (a && class_addattr(c, a) == PLIX_ERR_NONE)
        class_attr_addattr_parse(c, "dummycolor", "paint", csym_long, 0, "1");
    class_register(csym_nobox, c);
    s_toolbarsearchbar_class = c;
}

void toolbarsearchbar_createcomponent(t_toolbarsearchbar *x, juce::Component **out)
{
    // The component gets this object as its owner, which is how its messages come back to the
    // methods here. The pointer kept in tc_component lets the colour setter find it; it is kept
    // even when out is null.
    auto *c = new ToolbarSearchBarComponent(x->s_base.tc_item, (object *)x, x->s_base.tc_control);
    x->s_base.tc_component = c;
    if (out)
        *out = c;
}

// Looks the owner up anew at each call and stores nothing, so the answer follows the active view.
// The target can be set while the function is null, so callers test both.
void toolbarsearchbar_wantslivesearch(t_toolbarsearchbar *x, object **target, method *fn)
{
    object *view = toolbarcontrol_activeview(&x->s_base);
    object *owner = view ? object_attr_getobj(view, csym_owner) : nullptr;
    if (target)
        *target = owner;
    if (fn)
        *fn = owner ? zgetfn(owner, s_performsearch) : nullptr;
}

std::string toolbarsearchbar_location(const char *text)
{
    const char *t = text ? text : "";
    // charset_urlencode writes up to three bytes for each byte read.
    std::vector<char> encoded(3 * std::strlen(t) + 1, '\0');
    // A failed encoding is cut to nothing, so the result is then "#search/" alone, as it is for
    // null or empty text.
    if (charset_urlencode(t, encoded.data()) != PLIX_ERR_NONE)
        encoded[0] = '\0';
    return std::string("#search/") + encoded.data();
}

void toolbarsearchbar_performsearch(t_toolbarsearchbar *x, const char *text)
{
    assert(systhread_ismainthread());
    object *target = nullptr;
    method fn = nullptr;
    toolbarsearchbar_wantslivesearch(x, &target, &fn);
    // Exactly one of the two searches runs: an owner without the method falls through to the
    // browser, like no owner at all.
    if (target && fn) {
        object_method(target, s_performsearch, text ? text : "");
        return;
    }
    g_toolbar_itemseams.unibrowser_new(gensym(toolbarsearchbar_location(text).c_str()));
}
