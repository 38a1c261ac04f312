/*
** The tabs of a patcher window (see PatcherTabbedComponent.h). The tab list belongs to the patcher; this
** component only mirrors it: a rebuild reuses the data of every tab object still listed, so a renamed or
** reordered tab keeps its view, its canvas and what had the keyboard in it. Main thread only.
*/
#include "ui/windows/tabs/PatcherTabbedComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/tabs/PatcherTabBarButton.h"
#include "ui/windows/tabs/tabmenu.h"
#include "ui/windows/windows_private.h"

#include <cassert>

// Gives each tab object in the root patcher's list a record pairing it with a patcher view, and
// finds the view of a tab through the canvas the tab shows. A rebuild marks all records, empties
// the bar, refills it from the list and drops the records not met again; meanwhile a flag keeps
// tab changes from activating views. Outside a rebuild, a tab change activates the view behind the
// tab, announces it and gives the keyboard back to where it last was there. Canvases must leave
// the tabs before their views are freed, so clearing the tabs comes first.
struct PatcherTabbedComponent::TabData {
    ~TabData()
    {
        // The root view is borrowed and stays alive; a view made for a tab goes with its record.
        if (ownsView && view)
            object_free(view);
    }
    object *tab = nullptr;
    object *view = nullptr;     /* the root view, or one made for the tab (then owned) */
    bool ownsView = false;
    // Becomes null by itself when the canvas is deleted, so a record can't hand out a dangling
    // canvas.
    juce::Component::SafePointer<juce::Component> component;   /* the view's canvas, not owned */
    // The component that last had the keyboard inside this tab's canvas; null if none had it or it
    // has since been deleted.
    juce::Component::SafePointer<juce::Component> lastFocus;
    // Set on every record at the start of a rebuild and cleared when the tab is found in the list
    // again; what is still set at the end is dropped.
    bool pendingFree = false;
};

/* Right-clicks on the bar itself (not on a tab) open the bar's menu. */
class PatcherTabbedComponent::BarMouseListener final : public juce::MouseListener {
public:
    BarMouseListener(PatcherTabbedComponent &o, juce::TabbedButtonBar &b) : owner(o), bar(b)
    {
        // Passing true also delivers the events of the bar's children, which is why mouseDown()
        // compares the event's component with the bar.
        bar.addMouseListener(this, true);
    }
    ~BarMouseListener() override { bar.removeMouseListener(this); }
    void mouseDown(const juce::MouseEvent &e) override
    {
        if (e.mods.isPopupMenu() && e.eventComponent == &bar)
            owner.showBarContextMenu(e.getScreenPosition());
    }

private:
    PatcherTabbedComponent &owner;
    juce::TabbedButtonBar &bar;
};

namespace {

symbol *tabbed_sym(const char *name) { return gensym(name); }

} // namespace

// The root view must not be null: its patcher supplies the tab list, and it stands in whenever the
// current tab has no view.
PatcherTabbedComponent::PatcherTabbedComponent(t_patcherview *root)
    : juce::TabbedComponent(juce::TabbedButtonBar::TabsAtTop), rootView(root)
{
    assert(systhread_ismainthread());
    assert(rootView != nullptr);
    setOutline(0);
    // The root view's answer is written into the holder member, which is later passed to the views
    // made for tabs and set as the application's active window.
    object_method(rootView, tabbed_sym("getholder"), &holder);
    barListener = std::make_unique<BarMouseListener>(*this, getTabbedButtonBar());
    getTabbedButtonBar().addComponentListener(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherTabbedComponent::~PatcherTabbedComponent()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    getTabbedButtonBar().removeComponentListener(this);
    // The listener's destructor detaches it from the bar, so it must go while the base class,
    // which owns the bar, still exists.
    barListener.reset();
    clearAllTabs();
}

void PatcherTabbedComponent::clearAllTabs()
{
    // Clearing the tabs changes the current tab to none. With the flag set, currentTabChanged()
    // ignores that instead of activating the root view during teardown.
    updating = true;
    clearTabs();
    tabData.clear();
    updating = false;
}

// Finds the record by the identity of the tab object, not by its name, or makes one. Names aren't
// kept in the record: updateTabs() reads them afresh, so a renamed tab matches its old record.
PatcherTabbedComponent::TabData *PatcherTabbedComponent::addPatchertabIfNeededElseUpdateName(object *tab)
{
    for (auto &d : tabData)
        if (d->tab == tab) {
            d->pendingFree = false;
            return d.get();
        }
    auto data = std::make_unique<TabData>();
    data->tab = tab;
    object *tabpatcher = object_attr_getobj(tab, tabbed_sym("tabpatcher"));
    // The tab for the root patcher shows the existing root view rather than a second view of the
    // same patcher, and leaves ownsView false.
    if (tabpatcher == (object *)rootView->v_patcher) {
        data->view = (object *)rootView;
    } else if (tabpatcher) {
        atom av[3];
        atom_setobj(av, tabpatcher);
        atom_setsym(av + 1, csym_jwind);
        atom_setobj(av + 2, holder);
        data->view = (object *)object_new_typed(csym_nobox, csym_patcherview, 3, av);
        // If no view could be made, the record stays with a null view and canvas. The tab is still
        // added, and lookups for it return null.
        data->ownsView = data->view != nullptr;
        if (data->view)
            object_method(data->view, csym_vis);
    }
    data->component = data->view ? patcherview_getcanvas((t_patcherview *)data->view) : nullptr;
    tabData.push_back(std::move(data));
    return tabData.back().get();
}

void PatcherTabbedComponent::deletePendingFreeOnAllTabData()
{
    // Runs from the end so that an erase doesn't shift entries still to be visited: with records 1
    // and 2 of four marked, it visits 3, 2, 1, 0 and skips none.
    for (size_t i = tabData.size(); i-- > 0;)
        if (tabData[i]->pendingFree)
            tabData.erase(tabData.begin() + (long)i);
}

void PatcherTabbedComponent::updateTabs()
{
    assert(systhread_ismainthread());
    t_jpatcher *patcher = rootView->v_patcher;
    if (!patcher)
        return;
    // Must be read before clearTabs(), which loses the current index. Later the pointer is only
    // compared, never followed, as its view may have been freed by then.
    object *current = getCurrentTabPatcherview();
    updating = true;
    for (auto &d : tabData)
        d->pendingFree = true;
    // Takes the canvases out of the tabs while every view still exists; the records themselves
    // survive for reuse.
    clearTabs();
    // Plain pointers are enough here: the records are held by unique_ptr, so they stay put when
    // tabData grows.
    std::vector<TabData *> shown;
    if (patcher->p_tabs)
        for (long i = 0; i < (long)linklist_getsize(patcher->p_tabs); i++)
            if (auto *tab = static_cast<object *>(linklist_getindex(patcher->p_tabs, i)))
                shown.push_back(addPatchertabIfNeededElseUpdateName(tab));
    for (TabData *d : shown) {
        symbol *name = object_attr_getsym(d->tab, tabbed_sym("tabname"));
        addTab(juce::String::fromUTF8(name ? name->s_name : ""), juce::Colours::white, d->component.getComponent(),
               false);
    }
    deletePendingFreeOnAllTabData();
    updating = false;
    // Selects the same view again wherever its tab now stands: a view moved from tab 2 to tab 0
    // gives index 0. If its tab has gone, the index is -1 and the first tab is taken.
    const int index = getIndexForPatcherview(current);
    if (getNumTabs() > 0)
        setCurrentTabIndex(index >= 0 ? index : 0, true);
    resized();
}

// Matches on the canvas because the tabbed component knows only content components. An index out
// of range, such as -1 for no current tab, has no content and gives null, as does a tab without a
// canvas.
object *PatcherTabbedComponent::getPatcherviewForTab(int index) const
{
    juce::Component *content = getTabContentComponent(index);
    if (!content)
        return nullptr;
    for (auto &d : tabData)
        if (d->component.getComponent() == content)
            return d->view;
    return nullptr;
}

object *PatcherTabbedComponent::getCurrentTabPatcherview() const
{
    return getPatcherviewForTab(getCurrentTabIndex());
}

int PatcherTabbedComponent::getIndexForPatcherview(object *view) const
{
    if (!view)
        return -1;
    for (int i = 0; i < getNumTabs(); i++)
        if (getPatcherviewForTab(i) == view)
            return i;
    return -1;
}

PatcherComponent *PatcherTabbedComponent::getCurrentTabPatcherComponent() const
{
    object *view = getCurrentTabPatcherview();
    return view ? patcherview_getcanvas((t_patcherview *)view) : nullptr;
}

void PatcherTabbedComponent::currentTabChanged(int, const juce::String &)
{
    if (!updating)
        activateCurrentTabPatcherview();
}

void PatcherTabbedComponent::activateCurrentTabPatcherview()
{
    object *view = getCurrentTabPatcherview();
    // With no current tab, or one without a view, the root view is activated instead.
    if (!view)
        view = (object *)rootView;
    object_method(view, csym_activate, (void *)(t_ptr_int)1);
    if (object *app = windows_private::app_object())
        object_attr_setobj(app, csym_activewindow, holder);
    object_notify(rootView, tabbed_sym("activeviewchanged"), view);
    // The keyboard is handed back last, after activation and the notice, and only to a component
    // that is showing, since one that isn't can't take the focus.
    for (auto &d : tabData)
        if (d->view == view && d->lastFocus != nullptr && d->lastFocus->isShowing()) {
            d->lastFocus->grabKeyboardFocus();
            break;
        }
}

void PatcherTabbedComponent::globalFocusChanged(juce::Component *focused)
{
    juce::Component *content = getCurrentContentComponent();
    // Focus going nowhere or outside the current canvas is ignored, so the tab keeps its
    // remembered component while the user types elsewhere in the window.
    if (!focused || !content || (focused != content && !content->isParentOf(focused)))
        return;
    object *view = getCurrentTabPatcherview();
    for (auto &d : tabData)
        if (d->view == view)
            d->lastFocus = focused;
}

juce::TabBarButton *PatcherTabbedComponent::createTabButton(const juce::String &tabName, int)
{
    return new PatcherTabBarButton(tabName, getTabbedButtonBar(), *this);
}

// Paints only the strip behind the bar, moving the origin so that the look and feel draws from 0,
// 0. Under another look and feel nothing is painted.
void PatcherTabbedComponent::paint(juce::Graphics &g)
{
    auto *laf = dynamic_cast<PlixLookAndFeel *>(&getLookAndFeel());
    if (!laf)
        return;
    const auto &bar = getTabbedButtonBar();
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(bar.getPosition());
    bool active = false;
    if (auto *top = getTopLevelComponent())
        if (auto *peer = top->getPeer())
            active = peer->isFocused();
    laf->paintBarBackground(g, bar.getWidth(), bar.getHeight(), false, active);
}

void PatcherTabbedComponent::showSeeAlsoMenu(PatcherTabBarButton &button, const juce::String &tabName)
{
    // Clicks can arrive while the menu's loop runs; the flag stops a second menu from opening
    // inside the first.
    if (menuShowing)
        return;
    menuShowing = true;
    // The menu runs a modal loop in which the window may close.
    juce::Component::SafePointer<juce::Component> alive;
    alive = this;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    jpopupmenu_setminimumitemheight(menu, seeAlsoItemHeight);
    symbol *name = gensym(tabName.toRawUTF8());
    t_linklist *list = nullptr;
    tabmenu_popup((object *)rootView, name, menu, &list);
    const juce::Rectangle<int> r = button.getScreenBounds();
    const t_rect rect{(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
    const long choice = jpopupmenu_popup_belowrect(menu, 0, rect);
    // The choice is handled before the menu and list are freed, and is dropped if this component
    // has gone, because rootView is a member.
    if (choice > 0 && alive != nullptr)
        tabmenu_result((object *)rootView, name, menu, choice);
    jpopupmenu_destroy(menu);
    if (list)
        object_free(list);
    // The flag lives in the component, so it is reset only if the component outlived the menu.
    if (alive != nullptr)
        menuShowing = false;
}

// The bar's first child button that isn't a tab button is taken as the extras button; null while
// there is none.
juce::Button *PatcherTabbedComponent::getExtrasButton() const
{
    for (auto *c : getTabbedButtonBar().getChildren())
        if (dynamic_cast<juce::TabBarButton *>(c) == nullptr)
            if (auto *b = dynamic_cast<juce::Button *>(c))
                return b;
    return nullptr;
}

void PatcherTabbedComponent::componentChildrenChanged(juce::Component &component)
{
    if (&component != &getTabbedButtonBar())
        return;
    if (auto *extras = getExtrasButton())
        extras->onClick = [this] { showExtraItemsMenu(); };
}

void PatcherTabbedComponent::showExtraItemsMenu()
{
    assert(systhread_ismainthread());
    auto *extras = getExtrasButton();
    if (extras == nullptr)
        return;
    auto &bar = getTabbedButtonBar();
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    t_linklist *list = nullptr;
    for (int i = 0; i < bar.getNumTabs(); i++) {
        auto *button = bar.getTabButton(i);
        // Only tabs whose buttons are hidden are listed; the visible ones can be clicked directly.
        if (button == nullptr || button->isVisible())
            continue;
        const juce::String name = bar.getTabNames()[i];
        if (name == "?") {
            t_jpopupmenu *documentation = jpopupmenu_create();
            jpopupmenu_setstandardstyle(documentation, 1, 0, 0);
            jpopupmenu_setminimumitemheight(documentation, seeAlsoItemHeight);
            if (list)
                object_free(list);
            list = nullptr;
            tabmenu_popup((object *)rootView, gensym("?"), documentation, &list);
            jpopupmenu_addseparator(menu);
            jpopupmenu_addsubmenu(menu, TRANS("Documentation").toRawUTF8(), documentation, 0);
            jpopupmenu_destroy(documentation);
            continue;
        }
        // Tab ids start at 1000 to keep clear of the ids in the documentation submenu: hidden tab
        // 3 gets id 1003, which runExtraItemsChoice() turns back into index 3.
        jpopupmenu_additem(menu, 1000 + i, name.toRawUTF8(), nullptr, i == bar.getCurrentTabIndex() ? 1 : 0, 0,
                           nullptr);
    }
    auto *items = static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(menu));
    const juce::Rectangle<int> r = extras->getScreenBounds();
    juce::Component::SafePointer<juce::Component> alive;
    alive = this;
    // The menu and the enumerated list live until the choice is made (or the menu goes unchosen).
    items->showMenuAsync(jpopupmenu_options(r, 0, juce::PopupMenu::Options::PopupDirection::downwards),
                         [alive, menu, list](int choice) {
                             // This may run after the window has closed. The choice is then
                             // skipped, but the menu and list are freed either way.
                             if (auto *self = dynamic_cast<PatcherTabbedComponent *>(alive.getComponent()))
                                 self->runExtraItemsChoice(choice);
                             jpopupmenu_destroy(menu);
                             if (list)
                                 object_free(list);
                         });
}

void PatcherTabbedComponent::runExtraItemsChoice(long choice)
{
    if (choice >= 1000) {
        // The tabs may have been rebuilt while the menu was open, so an index past the present end
        // is ignored.
        if (choice - 1000 < getNumTabs())
            setCurrentTabIndex((int)(choice - 1000), true);
    } else if (choice > 0) {
        tabmenu_result((object *)rootView, gensym("?"), nullptr, choice);
    }
}

void PatcherTabbedComponent::showBarContextMenu(juce::Point<int> screenPosition)
{
    t_jpatcher *patcher = rootView->v_patcher;
    if (!patcher)
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    jpopupmenu_additem(menu, 1, TRANS("Show Root Patcher on Tab").toRawUTF8(), nullptr,
                       patcher->p_showrootpatcherontab ? 1 : 0, 0, nullptr);
    // The menu runs a modal loop in which the window may close.
    juce::Component::SafePointer<juce::Component> alive;
    alive = this;
    const long choice = jpopupmenu_popup_centered(menu, 0, screenPosition.x, screenPosition.y);
    jpopupmenu_destroy(menu);
    if (choice == 1 && alive != nullptr)
        toggleShowRootPatcherOnTab();
}

void PatcherTabbedComponent::toggleShowRootPatcherOnTab()
{
    assert(systhread_ismainthread());
    t_jpatcher *patcher = rootView->v_patcher;
    if (!patcher)
        return;
    atom value;
    // The flag is read at the moment of the toggle, not carried over from when the menu was built.
    atom_setlong(&value, patcher->p_showrootpatcherontab ? 0 : 1);
    // A patcher with a controller has the change made through it; otherwise the attribute is set
    // on the patcher itself.
    if (patcher->p_controller)
        jpatchercontroller_setpatcherattr((t_jpatchercontroller *)patcher->p_controller, psym_showrootpatcherontab,
                                          1, &value);
    else
        object_attr_setvalueof(patcher, psym_showrootpatcherontab, 1, &value);
}
