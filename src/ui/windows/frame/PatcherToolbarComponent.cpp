/*
** A patcher window toolbar: its items from the factory, its pinned and sliding states, its pin and its edit
** menu. The lock count balances: an unlock without a lock is ignored, so a toolbar once unlocked hides again.
*/
#include "ui/windows/frame/PatcherToolbarComponent.h"

#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/frame/MessageThreadCheck.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameHost.h"
#include "ui/windows/toolbars/PatcherToolbarEditorMouseListener.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemFactory.h"
#include "ui/windows/toolbars/PatcherToolbarLayout.h"
#include "ui/windows/toolbars/PatcherToolbarPatcherComponentMouseListener.h"
#include "ui/windows/toolbars/PatcherToolbarPinComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/ToolbarSeams.h"
#include "ui/windows/toolbars/ToolbarTiming.h"

#include <cassert>

// The frame is kept as a raw pointer and used again in the destructor, so it must outlive the
// toolbar. With a null frame the constructor stops early: no items, pin, mouse listeners or focus
// listener are made, and the layout tests drive the state through the setters.
PatcherToolbarComponent::PatcherToolbarComponent(PatcherFrameComponent *f, int pos) : frame(f), position(pos)
{
    assert(onMessageThread());
    assert(pos >= bottom && pos <= right);
    if (isHorizontal()) {
        // Changing the size already runs resized, which with a frame builds items while the
        // toolbar id is still null. toolbarChanged below throws these away and builds the ones the
        // view's definition names.
        setSize(0, thickness);
    } else {
        setVertical(true);
        setSize(thickness, 0);
    }
    // Together with the next line this keeps the keyboard out of the toolbar: a click passes the
    // focus request on to the parents instead of leaving the focus on the toolbar. init sets the
    // same pair on each item.
    setMouseClickGrabsKeyboardFocus(true);
    setWantsKeyboardFocus(false);
    setInterceptsMouseClicks(true, true);
    setStyle(juce::Toolbar::iconsOnly);
    // Undoes the visibility the early init may have set. From here on setNumItems decides it, so a
    // toolbar without a frame stays hidden until a test gives it a count.
    setVisible(false);
    if (frame == nullptr)
        return;
    toolbarChanged();
    patcherMouseListener = std::make_unique<PatcherToolbarPatcherComponentMouseListener>(*this);
    frame->addMouseListener(patcherMouseListener.get(), true);
    frame->addComponentListener(patcherMouseListener.get());
    editorMouseListener = std::make_unique<PatcherToolbarEditorMouseListener>(*this);
    addMouseListener(editorMouseListener.get(), true);
    // Must follow toolbarChanged, because setToolbarPinned ignores a toolbar that has no items.
    // The frame is not notified: this reads the stored state and is not a change made by the user.
    setToolbarPinned(getPatcherToolbarPinnedAttribute(), false);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PatcherToolbarComponent::~PatcherToolbarComponent()
{
    assert(onMessageThread());
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    // The animator is shared by the whole desktop and may still be sliding this toolbar. Passing
    // false leaves it where it is instead of jumping to the target bounds.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    pin.reset();
    if (patcherMouseListener != nullptr && frame != nullptr) {
        frame->removeMouseListener(patcherMouseListener.get());
        frame->removeComponentListener(patcherMouseListener.get());
    }
    patcherMouseListener.reset();
    if (editorMouseListener != nullptr)
        removeMouseListener(editorMouseListener.get());
    editorMouseListener.reset();
    // The items go before the factory that made them, the same order toolbarChanged uses.
    clear();
    factory.reset();
}

void PatcherToolbarComponent::setThickness(int newThickness)
{
    // A negative thickness becomes 0, so -5 gives a toolbar of no height or width. The length
    // along the edge is kept, and a real change of size lays the items out again through resized.
    thickness = juce::jmax(0, newThickness);
    if (isHorizontal())
        setSize(getWidth(), thickness);
    else
        setSize(thickness, getHeight());
}

void PatcherToolbarComponent::setNumItems(int count)
{
    numItems = juce::jmax(0, count);
    setVisible(numItems > 0);
}

/* ---- the definition and its items ---- */

object *PatcherToolbarComponent::getActivePatcherview() const
{
    return frame != nullptr ? frame->getHost().getViewObject() : nullptr;
}

// Items, factory and id are dropped first because init does nothing while a factory exists. The
// pin survives the rebuild if the new definition has items, and init removes it otherwise.
void PatcherToolbarComponent::toolbarChanged()
{
    assert(onMessageThread());
    clear();
    factory.reset();
    toolbarId = nullptr;
    if (frame != nullptr) {
        const auto id = frame->getHost().getToolbarId();
        // An empty id stays a null symbol and is not turned into a symbol with an empty name, so
        // callers of getToolbarId can test for null.
        toolbarId = id.isNotEmpty() ? gensym(id.toRawUTF8()) : nullptr;
    }
    init();
    // The toolbar's own size has not changed, so the layout of the new items and the pin has to be
    // asked for explicitly.
    resized();
}

void PatcherToolbarComponent::init()
{
    if (factory != nullptr)
        return;
    // The factory is stored before items are added, so a resized call arriving meanwhile finds it
    // and does not start a second init.
    factory = std::make_unique<PatcherToolbarItemFactory>(*this, toolbarId, position);
    addDefaultItems(*factory);
    // The qualified call counts the items really present. The unqualified getNumItems of this
    // class returns the stored number, which is brought up to date at the end of this method.
    const int count = juce::Toolbar::getNumItems();
    if (count > 0) {
        if (pin == nullptr) {
            pin = std::make_unique<PatcherToolbarPinComponent>(*this);
            addAndMakeVisible(*pin);
            pin->setAlwaysOnTop(true);
        }
    } else {
        pin.reset();
    }
    for (int i = 0; i < juce::Toolbar::getNumItems(); ++i)
        if (auto *item = getItemComponent(i)) {
            item->setMouseClickGrabsKeyboardFocus(true);
            item->setWantsKeyboardFocus(false);
        }
    setNumItems(count);
}

void PatcherToolbarComponent::updateToolbar()
{
    if (factory != nullptr)
        factory->updateToolbar();
}

// The cast skips items of other classes, such as the library's own spacers and separators, which
// carry no entry name.
juce::ToolbarItemComponent *PatcherToolbarComponent::getToolbarItemComponent(const juce::String &name) const
{
    for (int i = 0; i < juce::Toolbar::getNumItems(); ++i)
        if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(getItemComponent(i)))
            if (item->getEntryName() == name)
                return item;
    return nullptr;
}

// Calls the library's layout directly and not this class's resized, so the items are placed anew
// without refreshing their states or building them.
void PatcherToolbarComponent::updateAllItemPositions()
{
    juce::Toolbar::resized();
    positionPin();
    repaint();
}

/* ---- pinning and the dynamic toolbar ---- */

void PatcherToolbarComponent::setToolbarPinned(bool shouldBePinned, bool notify)
{
    if (shouldBePinned == pinned || juce::Toolbar::getNumItems() == 0)
        return;
    // A window animation still running is stopped before the flags change, since
    // getBoundsForDynamicLayout computes its target from them.
    if (frame != nullptr)
        frame->cancelCurrentWindowAnimation();
    // Both flags move together: a pinned toolbar is showing but not shown on demand, and an
    // unpinned one counts as slid away until showDynamicToolbar brings it back.
    pinned = showing = shouldBePinned;
    if (notify && frame != nullptr)
        frame->notifyToolbarPinChanged(this);
}

// This toolbar is normally among the four, so it needs no separate call. Edges without a toolbar
// are skipped, and those already in the wanted state or without items return without notifying the
// frame.
void PatcherToolbarComponent::setAllToolbarsPinned(bool shouldBePinned)
{
    if (frame == nullptr)
        return;
    for (int p : {bottom, top, left, right})
        if (auto *t = frame->getPatcherToolbarComponent(p))
            t->setToolbarPinned(shouldBePinned, true);
}

bool PatcherToolbarComponent::shouldBeShowing(int toolbarMode) const noexcept
{
    switch (toolbarMode) {
    case 1:
        return true;
    case 2:
        return pinned;
    default:
        return false;
    }
}

bool PatcherToolbarComponent::shouldToolbarBeShowing() const
{
    // Without a frame the mode counts as 1, so the toolbar should show whether pinned or not.
    return shouldBeShowing(frame != nullptr ? frame->getToolbarMode() : 1);
}

juce::Rectangle<int> PatcherToolbarComponent::getBoundsForDynamicLayout() const
{
    if (frame == nullptr)
        return getBounds();
    // The thickness is taken from the current size, not from the field. The result also depends on
    // the showing flag, so callers must set that flag before asking for the target bounds.
    const int t = isHorizontal() ? getHeight() : getWidth();
    return toolbar_layout::dynamicBounds(position, frame->getBoundsForPatcherAndVisibleBars(), t, showing,
                                         frame->getHeightOfTopBarsThatShouldHideWithTheTopPatcherToolbar());
}

void PatcherToolbarComponent::updateToolbarBounds(int milliseconds)
{
    const auto target = getBoundsForDynamicLayout();
    // Slides the component itself, without a proxy image, ending fully opaque. The speeds 3.0 and
    // 0.0 make it start fast and slow down to a stop.
    if (milliseconds > 0)
        juce::Desktop::getInstance().getAnimator().animateComponent(this, target, 1.0f, milliseconds, false, 3.0, 0.0);
    else
        setBounds(target);
}

void PatcherToolbarComponent::showDynamicToolbar(bool animate)
{
    if (showing || !isVisible() || !isWindowActive())
        return;
    showing = true;
    // An on-demand toolbar lies over the canvas, so it is raised above its siblings; false keeps
    // the window from being activated by this.
    toFront(false);
    updateToolbarBounds(animate ? toolbar_timing::slideMs : 0);
}

void PatcherToolbarComponent::hideDynamicToolbar(bool animate)
{
    if (!showing)
        return;
    const int mode = frame != nullptr ? frame->getToolbarMode() : 1;
    // Mode 1 keeps the toolbar, a pin keeps it in modes other than 0, and a lock keeps it in each
    // mode. For example, a pinned toolbar with no lock stays in mode 2 but hides in mode 0.
    if (mode == 1 || (mode != 0 && pinned) || lockCount > 0)
        return;
    showing = false;
    updateToolbarBounds(animate ? toolbar_timing::slideMs : 0);
}

bool PatcherToolbarComponent::isScreenPositionInActivationArea(juce::Point<int> screenPoint) const
{
    if (frame == nullptr || frame->getToolbarMode() != 2 || pinned)
        return false;
    const auto area = toolbar_layout::activationArea(
        position, getBoundsForDynamicLayout(), frame->getBoundsForPatcherAndVisibleBars(), showing,
        frame->getHeightOfAllTopBars(), frame->getHeightOfTopBarsThatShouldHideWithTheTopPatcherToolbar());
    // The area is in the frame's coordinates, so the screen point is converted to them before the
    // test.
    return area.contains(frame->getLocalPoint(nullptr, screenPoint));
}

void PatcherToolbarComponent::lockDynamicToolbar(bool lock)
{
    // An unlock with nothing locked is ignored: the count never goes below 0, so the toolbar hides again.
    if (lock)
        ++lockCount;
    else if (lockCount > 0)
        --lockCount;
    assert(lockCount >= 0);
}

// Does nothing for a visible toolbar in an active window. Otherwise it refreshes the items and
// asks the toolbar to slide away, which hideDynamicToolbar may still refuse because of mode, pin
// or lock.
void PatcherToolbarComponent::updateTimer()
{
    if (isVisible() && isWindowActive())
        return;
    updateToolbar();
    hideDynamicToolbar(true);
}

bool PatcherToolbarComponent::isWindowActive() const
{
    auto *topLevel = getTopLevelComponent();
    if (topLevel == nullptr || !topLevel->isOnDesktop())
        return false;
    if (auto *w = dynamic_cast<juce::TopLevelWindow *>(topLevel))
        return w->isActiveWindow();
    // A top-level component that is not a window class has no active state, so it counts as active
    // while it or a component inside it has the keyboard focus.
    return topLevel->hasKeyboardFocus(true);
}

bool PatcherToolbarComponent::isAnimating() const
{
    return juce::Desktop::getInstance().getAnimator().isAnimating(const_cast<PatcherToolbarComponent *>(this));
}

bool PatcherToolbarComponent::captionWouldBeOverTabs() const
{
    return position == top && frame != nullptr &&
           (frame->getTabbedComponent() != nullptr || frame->isFindVisible() || frame->isFormatPaletteVisible());
}

const char *PatcherToolbarComponent::getPinnedPatcherAttributeName() const
{
    // Indexed by position, so the order must match the Position enum: bottom, top, left, right.
    static const char *const names[] = {"bottomtoolbarpinned", "toptoolbarpinned", "lefttoolbarpinned",
                                        "righttoolbarpinned"};
    return names[position];
}

bool PatcherToolbarComponent::getPatcherToolbarPinnedAttribute() const
{
    auto *view = reinterpret_cast<t_patcherview *>(getActivePatcherview());
    auto *patcher = view != nullptr ? reinterpret_cast<object *>(view->v_patcher) : nullptr;
    if (patcher == nullptr)
        return pinned;
    const auto value = object_attr_getlong(patcher, gensym(getPinnedPatcherAttributeName()));
    // An explicit 1 or 2 decides at once; other values fall through to the mask saved with the
    // patcher.
    if (value == 1)
        return true;
    if (value == 2)
        return false;
    // One bit for each edge in Position order, where a set bit means unpinned. A mask of 10 is 8 +
    // 2, so bottom and top come back unpinned while left and right are pinned; a mask of 0 pins
    // all four.
    static const int lastSaveBits[] = {8, 2, 1, 4};
    const auto mask = object_attr_getlong(patcher, gensym("toolbars_unpinned_last_save"));
    return (mask & lastSaveBits[position]) == 0;
}

/* ---- editing by right-click ---- */

juce::StringArray PatcherToolbarComponent::getItemsToAdd() const
{
    juce::StringArray names;
    auto *view = reinterpret_cast<t_patcherview *>(getActivePatcherview());
    if (factory == nullptr || view == nullptr)
        return names;
    for (const auto &entry : factory->getEntries()) {
        if (entry.name == nullptr)
            continue;
        if (patcherview_toolbarcommand_visible(view, entry.name, 0) && !patcherview_toolbarcommand_visible(view, entry.name, 1))
            names.add(juce::String::fromUTF8(entry.name->s_name));
    }
    return names;
}

void PatcherToolbarComponent::showEditMenu(juce::Point<int> screenPoint, juce::ToolbarItemComponent *clicked)
{
    auto *view = reinterpret_cast<t_patcherview *>(getActivePatcherview());
    if (view == nullptr || factory == nullptr)
        return;
    if (view->v_owner != nullptr && object_classname(view->v_owner) != gensym("tarvixowner"))
        return;
    const toolbar_entryinfo *removable = nullptr;
    // Items of other classes and those in the "permanent" group leave removable null, so the menu
    // offers no removal for them.
    if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(clicked))
        if (!jcommandgroup_contains(gensym("permanent"), item->getEntry().name))
            removable = &item->getEntry();
    const auto toAdd = getItemsToAdd();
    if (removable == nullptr && toAdd.isEmpty())
        return;

    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 11);
    // Kept apart from the add entries, which are numbered from 1: the third name, toAdd[2], gets
    // id 3. The definition must stay well below 5000 addable items for the ids not to meet.
    constexpr long removeId = 5000;
    if (removable != nullptr) {
        symbol *label = g_toolbar_interfaceseams.entry_getlabel(removable->item);
        const auto text = juce::String(TRANS("Remove %s from Toolbar"))
                              .replace("%s", juce::String::fromUTF8(label && label->s_name[0] ? label->s_name
                                                                                            : removable->name->s_name));
        jpopupmenu_additem(menu, removeId, text.toRawUTF8(), nullptr, 0, 0, nullptr);
        if (!toAdd.isEmpty())
            jpopupmenu_addseparator(menu);
    }
    juce::StringArray addLabels;
    for (int i = 0; i < toAdd.size(); ++i) {
        juce::String label = toAdd[i];
        for (const auto &entry : factory->getEntries())
            if (entry.name != nullptr && label == entry.name->s_name)
                if (symbol *l = g_toolbar_interfaceseams.entry_getlabel(entry.item); l && l->s_name[0])
                    label = juce::String::fromUTF8(l->s_name);
        const auto text = juce::String(TRANS("Add %s")).replace("%s", label);
        jpopupmenu_additem(menu, i + 1, text.toRawUTF8(), nullptr, 0, 0, nullptr);
    }
    // The symbol is taken now because the entry that removable points to may be gone once the
    // popup returns, while an interned symbol stays valid.
    symbol *const removableName = removable != nullptr ? removable->name : nullptr;
    const auto anchor = toolbar_layout::editMenuAnchor(position, screenPoint, getScreenBounds());
    const t_rect r{(double)anchor.getX(), (double)anchor.getY(), (double)anchor.getWidth(), (double)anchor.getHeight()};
    long choice = 0;
    // Assigned, not constructed: the pointer constructor would shadow the kernel's "object" type.
    juce::Component::SafePointer<PatcherToolbarComponent> self;
    self = this;
    switch (position) {
    case bottom:
        choice = jpopupmenu_popup_aboverect(menu, 0, r);
        break;
    case right:
        choice = jpopupmenu_popup_leftofpt(menu, 0, 0, anchor.getX(), anchor.getY());
        break;
    default:
        choice = jpopupmenu_popup_belowrect(menu, 0, r);
        break;
    }
    // Freed before the checks below, so the menu is released even when the toolbar was deleted or
    // nothing was chosen. Until self has been tested, only local variables may be used.
    jpopupmenu_destroy(menu);
    // The popup ran a modal loop: the items (and the entry the clicked one read) may have changed meanwhile.
    if (self == nullptr || choice <= 0)
        return;
    // Fetched again because the view or its patcher may have changed while the popup was open.
    view = reinterpret_cast<t_patcherview *>(getActivePatcherview());
    auto *patcher = view != nullptr ? reinterpret_cast<object *>(view->v_patcher) : nullptr;
    if (patcher == nullptr)
        return;
    atom name;
    if (choice == removeId && removableName != nullptr) {
        atom_setsym(&name, removableName);
        object_method_typed(patcher, gensym("excludetoolbaritem"), 1, &name, nullptr);
    } else if (choice >= 1 && choice <= toAdd.size()) {
        atom_setsym(&name, gensym(toAdd[(int)choice - 1].toRawUTF8()));
        object_method_typed(patcher, gensym("includetoolbaritem"), 1, &name, nullptr);
    } else {
        return;
    }
    // The patcher now has a different set of items to show, so factory and items are rebuilt from
    // the definition.
    toolbarChanged();
}

/* ---- the pin ---- */

int PatcherToolbarComponent::findMidpointSpaceBetweenIcons() const
{
    const bool horizontal = isHorizontal();
    const int c = horizontal ? getWidth() / 2 : getHeight() / 2;
    juce::Component *at = const_cast<PatcherToolbarComponent *>(this)->getComponentAt(getLocalBounds().getCentre());
    // The pin lies on top and often covers the centre itself. It is treated as nothing found,
    // which leaves the pin at the plain centre.
    if (at == pin.get())
        at = nullptr;
    // The hit may be deep inside an item, so this climbs to the direct child of the toolbar. If
    // the hit was the toolbar itself, the climb passes it and ends at null, which counts as no
    // item.
    while (at != nullptr && at->getParentComponent() != this)
        at = at->getParentComponent();
    auto kind = toolbar_layout::CentreKind::item;
    auto *item = dynamic_cast<juce::ToolbarItemComponent *>(at);
    if (at == nullptr || at == this || item == nullptr)
        kind = toolbar_layout::CentreKind::none;
    else if (item->getItemId() == toolbar_layout::flexibleSpacerId)
        kind = toolbar_layout::CentreKind::flexibleSpacer;
    else if (item->getItemId() == toolbar_layout::fixedSpacerId)
        kind = toolbar_layout::CentreKind::fixedSpacer;
    // With nothing found both ends equal the centre. In a horizontal toolbar 400 wide the centre
    // is 200; an item from 190 to 224 gives start 190 and end 224, and no item gives 200 for both.
    const int start = at != nullptr ? (horizontal ? at->getX() : at->getY()) : c;
    const int end = at != nullptr ? (horizontal ? at->getRight() : at->getBottom()) : c;
    return toolbar_layout::midpointBetweenIcons(c, kind, start, end);
}

void PatcherToolbarComponent::positionPin()
{
    if (pin == nullptr)
        return;
    const int m = findMidpointSpaceBetweenIcons() - toolbar_layout::pinDepth;
    pin->setBounds(toolbar_layout::pinBounds(position, getWidth(), getHeight(), m));
}

void PatcherToolbarComponent::setMouseOverToolbar(bool over)
{
    if (over == mouseOverToolbar)
        return;
    mouseOverToolbar = over;
    repaint();
    if (pin != nullptr)
        pin->repaint();
}

/* ---- component callbacks ---- */

void PatcherToolbarComponent::globalFocusChanged(juce::Component *focused)
{
    // Activation comes with the keyboard focus: the items follow it now, not at the next paint.
    const bool active = isWindowActive();
    if (active == windowActive) {
        // The focus moved between the views of this window (a sidebar's and its patcher's): items whose check
        // mark follows a view's focus, as a title's does, follow it now.
        if (active && focused != nullptr && focused->getTopLevelComponent() == getTopLevelComponent())
            updateToolbar();
        return;
    }
    // paint compares with the same flag, so whichever of the two notices a change first records it
    // and the other does not repeat the refresh.
    windowActive = active;
    updateTimer();
    updateToolbar();
    repaint();
}

void PatcherToolbarComponent::paint(juce::Graphics &g)
{
    const bool active = isWindowActive();
    if (active != windowActive) {
        // Recorded before the refresh is queued, so another paint arriving first does not queue a
        // second one.
        windowActive = active;
        // Refreshed after this paint: a refresh now would repaint in the middle of one.
        // Assigned, not constructed: the pointer constructor would shadow the kernel's "object" type.
    juce::Component::SafePointer<PatcherToolbarComponent> self;
    self = this;
        juce::MessageManager::callAsync([self] {
            // The toolbar may be deleted before the message loop runs this; the safe pointer is
            // then null and nothing happens.
            if (auto *t = self.getComponent()) {
                t->updateTimer();
                t->updateToolbar();
            }
        });
    }
    g.fillAll(toolbar_background(active));
}

void PatcherToolbarComponent::resized()
{
    if (factory == nullptr && frame != nullptr)
        init();
    updateToolbar();
    juce::Toolbar::resized();
    // Comes after the library's layout, because the pin's place is found by looking up which item
    // now lies at the centre.
    positionPin();
}

void PatcherToolbarComponent::moved()
{
    positionPin();
}
