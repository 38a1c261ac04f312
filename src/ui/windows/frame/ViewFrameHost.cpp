/*
** A view's window frame and its answerer (see ViewFrameHost.h). The frame holds the answerer in a base that
** comes before the frame's own, so the answerer is made first and deleted last: the frame may ask it until
** its own destructor ends. Main thread only.
*/
#include "ui/windows/frame/ViewFrameHost.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "patcher/patcher_services.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/tabs/PatcherTabbedComponent.h"
#include "kernel/containers/linklist.h"

#include <cassert>

namespace {

struct AnswererHolder {
    explicit AnswererHolder(t_patcherview *view) : answerer(view) {}
    ViewFrameHost answerer;
};

class ViewFrame final : private AnswererHolder, public PatcherFrameComponent {
public:
    explicit ViewFrame(t_patcherview *view) : AnswererHolder(view), PatcherFrameComponent(answerer) {}
};

} // namespace

object *ViewFrameHost::getViewObject() { return (object *)view; }

PatcherComponent *ViewFrameHost::getPatcherComponent() { return patcherview_getcanvas(view); }

bool ViewFrameHost::getToolbarVisible() { return view->v_toolbarvisible != 0; }

juce::String ViewFrameHost::getToolbarId()
{
    return view->v_toolbarid ? juce::String::fromUTF8(view->v_toolbarid->s_name) : juce::String();
}

int ViewFrameHost::getDrawerControllerWidth()
{
    // The view's own width when it has one, else the controller's: the width every window shares.
    if (view->v_drawerwidth != 0)
        return (int)view->v_drawerwidth;
    object *c = view->v_drawercontroller;
    if (c && object_attr_get(c, gensym("drawerwidth")))
        return (int)object_attr_getlong(c, gensym("drawerwidth"));
    return (int)drawercontroller_sharedwidth();
}

void ViewFrameHost::setDrawerControllerWidth(int width)
{
    // The controller keeps it: shared, unless the view has a width of its own.
    object *c = view->v_drawercontroller;
    if (c && object_attr_get(c, gensym("drawerwidth")))
        object_attr_setlong(c, gensym("drawerwidth"), width);
}

bool ViewFrameHost::isActiveViewActive() { return view->v_active != 0; }

void ViewFrameHost::activateActiveView() { object_method(view, csym_activate, (void *)(t_ptr_int)1); }

juce::Colour ViewFrameHost::getBackgroundColour()
{
    PatcherComponent *canvas = patcherview_getcanvas(view);
    return canvas ? canvas->getHost().getBackgroundColour(view->v_locked != 0) : juce::Colours::white;
}

bool ViewFrameHost::patcherWantsTabs()
{
    t_jpatcher *p = view->v_patcher;
    return p && p->p_tabs && linklist_getsize(p->p_tabs) > 0;
}

std::unique_ptr<juce::Component> ViewFrameHost::createTabbedComponent()
{
    return std::make_unique<PatcherTabbedComponent>(view);
}

void ViewFrameHost::updateTabbedComponent(juce::Component &tabs)
{
    if (auto *t = dynamic_cast<PatcherTabbedComponent *>(&tabs))
        t->updateTabs();
}

void ViewFrameHost::clearTabbedComponent(juce::Component &tabs)
{
    if (auto *t = dynamic_cast<PatcherTabbedComponent *>(&tabs))
        t->clearAllTabs();
}

PatcherComponent *ViewFrameHost::getActivePatcherComponent(juce::Component *tabs)
{
    auto *t = dynamic_cast<PatcherTabbedComponent *>(tabs);
    PatcherComponent *pc = t ? t->getCurrentTabPatcherComponent() : nullptr;
    return pc ? pc : getPatcherComponent();
}

object *ViewFrameHost::getCurrentTabView(juce::Component *tabs)
{
    auto *t = dynamic_cast<PatcherTabbedComponent *>(tabs);
    return t ? t->getCurrentTabPatcherview() : nullptr;
}

bool ViewFrameHost::showTabForView(juce::Component *tabs, object *shown)
{
    auto *t = dynamic_cast<PatcherTabbedComponent *>(tabs);
    const int index = t && shown ? t->getIndexForPatcherview(shown) : -1;
    if (index < 0)
        return false;
    t->setCurrentTabIndex(index, true);
    return true;
}

bool ViewFrameHost::getFirstObtrusiveError(PatcherFrameObtrusiveError &error)
{
    t_jpatcher *patcher = view->v_patcher;
    object *o = nullptr;
    const char *message = nullptr, *linktext = nullptr, *hyperlink = nullptr;
    symbol *key = nullptr;
    jpatcher_get_obtrusiveerror(patcher, 0, &o, &message, nullptr, nullptr, &linktext, &hyperlink, &key);
    if (!message)
        return false;
    error.owner = o;
    error.className = o ? juce::String::fromUTF8(object_classname(o)->s_name) : juce::String();
    error.message = juce::String::fromUTF8(message);
    error.linkText = juce::String::fromUTF8(linktext ? linktext : "");
    error.linkAddress = juce::String::fromUTF8(hyperlink ? hyperlink : "");
    error.dontShowAgainKey = key ? juce::String::fromUTF8(key->s_name) : juce::String();
    return true;
}

void ViewFrameHost::clearFirstObtrusiveError() { jpatcher_clear_obtrusiveerror(view->v_patcher, 0); }

void ViewFrameHost::obtrusiveErrorLinkClicked(const juce::String &text, const juce::String &address)
{
    jpatcher_obtrusiveerror_linkclicked(view->v_patcher, text.toRawUTF8(), address.toRawUTF8());
}

void ViewFrameHost::revealObtrusiveErrorObject(object *owner)
{
    object *patcher = nullptr;
    if (!owner || object_obex_lookup(owner, csym_pound_P, &patcher) != PLIX_ERR_NONE || !patcher)
        return;
    object *box = nullptr;
    if (object_obex_lookup(owner, csym_pound_B, &box) != PLIX_ERR_NONE || !box)
        return;
    // The object lives in another patcher (a subpatcher without a window of its own reports here): its
    // patcher is shown, opening its window when none is open, and the box is revealed there.
    t_patcherview *target = view;
    if (patcher != (object *)view->v_patcher) {
        object *shown = jpatcher_vis_imp((t_jpatcher *)patcher, 1);
        if (!shown || object_classname(shown) != csym_patcherview)
            return;
        target = (t_patcherview *)shown;
    }
    atom a;
    atom_setobj(&a, box);
    patcherview_tinge(target, 1, &a, nullptr, 1, 1, 0);
}

bool ViewFrameHost::isMessageSuppressed(const juce::String &key) { return MessageBarComponent::isDontShowAgainChosen(key); }

void ViewFrameHost::clickInScreen(object *owner)
{
    // The owner may free itself (and its screen, with this press's component) in its answer: sent last.
    if (owner && zgetfn(owner, gensym("clickinscreen")))
        object_method(owner, gensym("clickinscreen"));
}

void ViewFrameHost::registerFrameMaker()
{
    assert(systhread_ismainthread());
    PatcherViewFrame::setMaker([](t_patcherview *v) -> juce::Component * { return new ViewFrame(v); });
}
