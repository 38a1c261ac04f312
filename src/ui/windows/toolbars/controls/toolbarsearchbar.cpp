/*
** The toolbar search bar's kernel class (see toolbarsearchbar.h).
*/
#include "ui/windows/toolbars/controls/toolbarsearchbar.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/controls/ToolbarSearchBarComponent.h"

#include <cassert>
#include <cstddef>

namespace {

// Registers the model behind the toolbar's search field and routes its searches. The model makes
// the component and keeps a pointer to it, so that a change of its colour attribute can make the
// field read the theme again. A search looks up the owner of the toolbar's active view at the
// moment it runs and sends the text there if that owner answers "performsearch"; otherwise it
// reports that the browser is not available.
plixclass *s_searchbar_class;

void *searchbar_new(PatcherToolbarItemComponent *item, object *control)
{
    assert(systhread_ismainthread());
    auto *x = (t_toolbarsearchbar *)object_alloc(s_searchbar_class);
    if (!x)
        return nullptr;
    // The head is filled before the colour is linked, because the setter of "dummycolor" reads
    // tc_component.
    x->s_base.tc_item = item;
    x->s_base.tc_control = control;
    x->s_base.tc_component = nullptr;
    jcolor_linkcolor((object *)x, gensym("toolbar_enabled_off"), gensym("dummycolor"));
    return x;
}

void searchbar_free(t_toolbarsearchbar *) {}

void searchbar_createcomponent(t_toolbarsearchbar *x, juce::Component **out)
{
    auto *c = new ToolbarSearchBarComponent(x->s_base.tc_item, (object *)x, x->s_base.tc_control);
    // Kept for the colour setter; the item owns the component and deletes it.
    x->s_base.tc_component = c;
    if (out)
        *out = c;
}

// Stores the four colour values, then has the field refresh. The stored colour is not handed to
// the field: the change itself is the signal to call updateColours.
t_plixerr searchbar_setdummycolor(t_toolbarsearchbar *x, object *attr, long argc, atom *argv)
{
    jgraphics_attr_setrgba(x, attr, argc, argv);
    // The cast gives null while no component has been made, and then the colour is just stored.
    if (auto *c = dynamic_cast<ToolbarSearchBarComponent *>(x->s_base.tc_component))
        c->updateColours();
    return PLIX_ERR_NONE;
}

} // namespace

void toolbarsearchbar_initclass(void)
{
    if (s_searchbar_class)
        return;
    // A_CANT because the constructor takes two raw pointers, the item and the control definition,
    // not atoms.
    plixclass *c = class_new("toolbarsearchbar", PLIX_METHOD(searchbar_new), PLIX_METHOD(searchbar_free),
                             (long)sizeof(t_toolbarsearchbar), nullptr, A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(searchbar_createcomponent), "createcomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsearchbar_wantslivesearch), "wantslivesearch", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(toolbarsearchbar_performsearch), "performsearch", A_CANT, 0);
    if (object *a = attr_offset_array_new("dummycolor", csym_float64, 4, 0, nullptr,
                                          PLIX_METHOD(searchbar_setdummycolor), 0,
                                          (long)offsetof(t_toolbarsearchbar, s_dummycolor))) {
        class_addattr(c, a);
        class_attr_addattr_parse(c, "dummycolor", "paint", csym_long, 0, "1");
    }
    class_register(csym_nobox, c);
    s_searchbar_class = c;
}

void toolbarsearchbar_wantslivesearch(t_toolbarsearchbar *x, object **target, method *fn)
{
    // Both outputs are cleared before the early return, so a caller never reads a stale target or
    // method.
    if (target)
        *target = nullptr;
    if (fn)
        *fn = nullptr;
    // Looked up on each call, so the search follows the toolbar when its active view changes.
    object *view = x && x->s_base.tc_item ? x->s_base.tc_item->getToolbar().getActivePatcherview() : nullptr;
    object *owner = view ? object_attr_getobj(view, csym_owner) : nullptr;
    if (!owner)
        return;
    if (target)
        *target = owner;
    // Null when the owner does not answer "performsearch", while target is still set; callers have
    // to test both.
    if (fn)
        *fn = zgetfn(owner, gensym("performsearch"));
}

void toolbarsearchbar_performsearch(t_toolbarsearchbar *x, const char *text)
{
    object *target = nullptr;
    method fn = nullptr;
    toolbarsearchbar_wantslivesearch(x, &target, &fn);
    if (target && fn) {
        // A null text is sent as an empty string, so the receiver always gets a string.
        object_method(target, gensym("performsearch"), text ? text : "");
        return;
    }
    // The file browser, which would search for the text, is not built yet.
    object_notavailable(x, "unibrowser");
}
