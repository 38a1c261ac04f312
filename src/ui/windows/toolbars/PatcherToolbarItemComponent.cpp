/*
** A patcher window toolbar item (see PatcherToolbarItemComponent.h).
*/
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

#include "app/commands/app_commands.h"
#include "files/files.h"
#include "files/search/search.h"
#include "graphics/svg/DrawableRemapper.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherFrameHost.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarLayout.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <cassert>
#include <cstring>

namespace {

// A null symbol gives an empty string, so callers can pass optional fields such as captions and
// labels without testing them first.
juce::String toolbaritem_text(symbol *s)
{
    return s != nullptr ? juce::String::fromUTF8(s->s_name) : juce::String();
}

/* The key the insert-object key table binds to the command of that name, empty for none. */
juce::String toolbaritem_key(symbol *command)
{
    // The key table is asked only about a non-empty name; a menu without a default command arrives
    // here as null and simply shows no key.
    return command != nullptr && command->s_name[0] ? toolbaritem_text(interface_lookupinsertobj(command))
                                                    : juce::String();
}

} // namespace

// Sorts the entry into command, menu or control. An entry with both a command and a menu counts as
// a menu here: its icons come from the menu, and the command's caption and glow flags are not
// read.
PatcherToolbarItemComponent::PatcherToolbarItemComponent(PatcherToolbarComponent &t, const toolbar_entryinfo &e,
                                                         int id)
    : juce::ToolbarItemComponent(id, {}, true), toolbar(t), entry(e)
{
    assert(systhread_ismainthread());
    if (entry.command != nullptr && entry.menu == nullptr) {
        icon = createDrawableForIcon(entry.command->c_icon);
        downIcon = createDrawableForIcon(entry.command->c_downicon);
        hidesCaptionOnClick = (entry.command->c_flags & flagHidesCaption) != 0;
        if (entry.command->c_flags & flagGlows)
            glow = std::make_unique<juce::GlowEffect>();
    } else if (entry.menu != nullptr) {
        icon = createDrawableForIcon(entry.menu->m_icon);
        downIcon = createDrawableForIcon(entry.menu->m_downicon);
        // An ordinary menu opens on the press itself. A press-and-hold menu must wait for the
        // release, because only then is it known whether the press was a short click or a hold.
        setTriggeredOnMouseDown(!isPressAndHoldMenu());
        hidesCaptionOnClick = true;
    }
    if (entry.control) {
        // The control's class makes its model and its component; a class not built leaves the item hidden
        // (getToolbarItemSizes).
        controlComponent.reset(toolbarcontrol_make(this, entry.classname, entry.item, &controlObject));
        // The factory returns the component and writes the model through its last argument. The
        // item owns both from here on, and the destructor releases them.
        if (controlComponent != nullptr)
            addAndMakeVisible(*controlComponent);
    }
}

PatcherToolbarItemComponent::~PatcherToolbarItemComponent()
{
    stopTimer();
    // The caption was built with a pointer to this item, so it is taken down while the item is
    // still whole.
    hideCaption();
    // The component first: it may still reach its object while it goes.
    controlComponent.reset();
    if (controlObject != nullptr)
        object_free(controlObject);
    controlObject = nullptr;
}

object *PatcherToolbarItemComponent::getActivePatcherview() const
{
    return toolbar.getActivePatcherview();
}

// The offered content area is ignored: a control fills the whole item, not just the part a button
// would draw its icon in.
void PatcherToolbarItemComponent::contentAreaChanged(const juce::Rectangle<int> &)
{
    if (controlComponent != nullptr)
        controlComponent->setBounds(getLocalBounds());
}

juce::String PatcherToolbarItemComponent::getEntryName() const
{
    return toolbaritem_text(entry.name);
}

bool PatcherToolbarItemComponent::isPressAndHoldMenu() const
{
    return entry.menu != nullptr && (entry.menu->m_flags & menuFlagPressAndHold) != 0;
}

// Turns an icon name into a drawable: the file is looked up through the search path, then in the
// icons folder, and the folder and file name are joined into an absolute path that JUCE loads.
// Each failed step returns null, which callers store as "no icon"; paintButtonArea then paints
// nothing for a missing main icon and falls back to the main icon for a missing down icon.
std::unique_ptr<juce::Drawable> PatcherToolbarItemComponent::createDrawableForIcon(symbol *name)
{
    if (name == nullptr || name->s_name[0] == 0)
        return nullptr;
    char filename[MAX_PATH_CHARS];
    std::strncpy(filename, name->s_name, sizeof filename - 1);
    // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
    // hand. A longer name is cut to MAX_PATH_CHARS - 1 bytes.
    filename[sizeof filename - 1] = 0;
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(filename, &path, &type, nullptr, 0) != 0) {
        // The application's own icons, in the "icons" folder of the "interfaces" folder, when the search path
        // does not reach them.
        short interfaces = 0;
        // A folder id of 0 counts as a failure even when the lookup itself reports success.
        if (path_sysnameinpath("interfaces", &interfaces) != 0 || interfaces == 0 ||
            path_nameinpath("icons", interfaces, &path) != 0 || path == 0)
            return nullptr;
    }
    char native[MAX_PATH_CHARS] = "";
    if (path_toabsolutesystempath(path, filename, native) != 0 || native[0] == 0)
        return nullptr;
    return juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(native)));
}

/* ---- captions ---- */

juce::String PatcherToolbarItemComponent::getCaption() const
{
    // The toggle state is handed on with both the down caption and the normal one, so the text can
    // differ while the item is on. A menu has no key of its own and shows the one bound to its
    // default command.
    const bool on = getToggleState();
    if (entry.menu != nullptr)
        return toolbar_layout::captionText(toolbaritem_text(entry.menu->m_downcaption),
                                           toolbaritem_text(entry.menu->m_caption),
                                           toolbaritem_text(entry.menu->m_label), on,
                                           toolbaritem_key(entry.menu->m_defaultcommand));
    if (entry.command != nullptr)
        return toolbar_layout::captionText(toolbaritem_text(entry.command->c_downcaption),
                                           toolbaritem_text(entry.command->c_caption),
                                           toolbaritem_text(entry.command->c_label), on,
                                           toolbaritem_key(entry.command->c_name));
    if (entry.control)
        return toolbaritem_text(entry.label);
    return {};
}

// Rewrites a caption only while it is on screen. Otherwise nothing needs storing, since
// showCaption asks getCaption afresh each time.
void PatcherToolbarItemComponent::updateCaption(object *)
{
    if (auto *shown = getCaptionComponent())
        shown->setText(getCaption());
}

// Puts up the caption for the item under the mouse. It stays away while the item is disabled, the
// window is inactive, the toolbar is animating or the user is resizing the window.
void PatcherToolbarItemComponent::showCaption()
{
    auto *frame = toolbar.getFrame();
    if (!hasCaption() || !isEnabled() || !toolbar.isWindowActive() || toolbar.isAnimating() ||
        (frame != nullptr && frame->getHost().isUserResizingWindow(*frame)))
        return;
    // The default colour gives way to the command's colour, or to a control entry's own colour if
    // it names one. A checked command counts as "on" only when it has no down icon, the same rule
    // the icon painting follows.
    juce::Colour textColour = toolbar_namedcolour("plixwindow_posttext", juce::Colour(0xff1f1f1f));
    if (entry.command != nullptr)
        textColour = getTransformColor(entry.command->c_checked != 0 && downIcon == nullptr);
    else if (entry.control && entry.color != nullptr && entry.color->s_name[0])
        textColour = toolbar_transformcolour(entry.color, true);
    const auto clip = frame != nullptr ? frame->getScreenBounds() : juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    auto made = std::make_unique<ToolbarCaptionComponent>(this, getCaption(), getScreenBounds(),
                                                             toolbar.getPosition(), clip, textColour,
                                                             toolbar_background(true), toolbar.captionWouldBeOverTabs());
    // The plain pointer is taken before the move, because made is empty once holdCaption owns the
    // component.
    auto *shown = made.get();
    holdCaption(std::move(made));
    // The argument is true when captionDelay answers 0 for the current time and the moment an item
    // was last left, which mouseExit records on the toolbar.
    shown->show(toolbar_timing::captionDelay(toolbarclock_now(), toolbar.getLastItemExitTime()) == 0);
}

/* ---- state and colours ---- */

void PatcherToolbarItemComponent::setState(long state)
{
    // The toggle state only mirrors a state decided elsewhere. With a notification JUCE would
    // treat the change as a click, and clicked() would run the command.
    setToggleState(state != 0, juce::dontSendNotification);
}

// The centred square the icon is drawn in. A width or height of 0 stands for the item's own size.
// Were iconSize 16, a 40 by 30 area would give x = (40 - 16) / 2 = 12 and y = (30 - 16) / 2 = 7.
juce::Rectangle<int> PatcherToolbarItemComponent::getContentCenterArea(int width, int height) const
{
    const int w = width != 0 ? width : getWidth();
    const int h = height != 0 ? height : getHeight();
    const int s = (int)iconSize;
    return {(w - s) / 2, (h - s) / 2, s, s};
}

juce::Colour PatcherToolbarItemComponent::getTransformColor(bool on) const
{
    return toolbar_transformcolour(entry.command != nullptr ? entry.command->c_color : nullptr, on);
}

/* ---- painting ---- */

void PatcherToolbarItemComponent::paintButtonArea(juce::Graphics &g, int width, int height, bool, bool)
{
    // This also runs with a size other than the item's own, when startDragOut paints the drag
    // image, so everything below works from width and height instead of the component's bounds.
    if (icon == nullptr)
        return;
    const bool toggled = getToggleState();
    const juce::Drawable &drawable = toggled && downIcon != nullptr ? *downIcon : *icon;
    const bool onWithoutDownIcon = toggled && downIcon == nullptr;
    const bool active = toolbar.isWindowActive();
    const auto background = toolbar_background(active);
    const bool enabled = isEnabled();
    const auto foreground = enabled ? getTransformColor(onWithoutDownIcon) : toolbar_disabled(active);
    // Recolouring is repeated only when its inputs change: another drawable (toggling an item that
    // has a down icon), another foreground (enabling, toggling) or another background (window
    // activation). Any new input to the recolouring must join this test, or a stale copy stays on
    // screen.
    if (recoloured.copy == nullptr || recoloured.source != &drawable || recoloured.foreground != foreground ||
        recoloured.background != background) {
        DrawableRemapper remapper(&drawable);
        // Black and white in the icon file act as placeholders: black becomes the foreground and
        // white the toolbar background, so one file serves every state.
        remapper.setMapColor(juce::Colours::black, foreground);
        remapper.setMapColor(juce::Colours::white, background);
        recoloured.copy = remapper.createRemappedCopy();
        recoloured.source = &drawable;
        recoloured.foreground = foreground;
        recoloured.background = background;
    }
    juce::Drawable *copy = recoloured.copy.get();
    const int64_t commandFlags = entry.command != nullptr ? entry.command->c_flags : 0;
    if (copy != nullptr) {
        // The glow marks an item that is on but has no down icon to show it; a disabled item never
        // glows.
        if (enabled && (commandFlags & flagGlows) && onWithoutDownIcon)
            applyGlow(g, *copy, width, height, foreground);
        else
            copy->drawWithin(g, getContentCenterArea(width, height).toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    if (commandFlags & flagMenuTriangle) {
        // The triangle points down with its tip on the bottom edge and grows with the height. At
        // height 32, k is (32 - 16) * 0.25 = 4, so it is 8 wide and 4 high; at height 16 it
        // shrinks to nothing.
        const float k = (float)(height - 16) * 0.25f;
        const float cx = (float)width / 2;
        juce::Path p;
        p.addTriangle(cx, (float)height, cx - k, (float)height - k, cx + k, (float)height - k);
        g.setColour(foreground);
        g.fillPath(p);
    }
    // The view paints its badges and progress bars over the icon, in the icon's own coordinates.
    if ((commandFlags & flagPaintOver) && entry.command != nullptr)
        if (object *view = toolbar.getActivePatcherview()) {
            // The origin moves to the icon's top left corner, so the view paints from 0, 0 without
            // knowing where the icon sits. The saved state puts the origin back when the block
            // ends.
            const auto area = getContentCenterArea(width, height);
            juce::Graphics::ScopedSaveState state(g);
            g.setOrigin(area.getPosition());
            object_method(view, gensym("paintovericon"), entry.command->c_name, (t_atom_long)1, (t_atom_long)0, &g,
                          (t_atom_long)area.getWidth(), (t_atom_long)area.getHeight());
        }
}

// Renders the icon into an off-screen image, draws that image with its glow, then draws the icon
// itself on top.
void PatcherToolbarItemComponent::applyGlow(juce::Graphics &g, const juce::Drawable &drawable, int width, int height,
                                            juce::Colour colour)
{
    if (glow == nullptr)
        glow = std::make_unique<juce::GlowEffect>();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The image is sized in physical pixels so the glow stays sharp on dense displays: at scale 2
    // a 40 by 30 item gets an 80 by 60 image. The lower bound of 1 keeps a zero-sized item from
    // asking for an empty image.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, juce::roundToInt((float)width * scale)),
                      juce::jmax(1, juce::roundToInt((float)height * scale)), true);
    {
        juce::Graphics ig(image);
        ig.addTransform(juce::AffineTransform::scale(scale));
        drawable.drawWithin(ig, getContentCenterArea(width, height).toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    glow->setGlowProperties(3.9f, colour.withAlpha(0.2f));
    {
        juce::Graphics::ScopedSaveState state(g);
        // Undoes the enlargement: at scale 2 the 80-pixel-wide image lands on 40 units again.
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        glow->applyEffect(image, g, scale, 1.0f);
    }
    // Drawn once more straight from the drawable, so the icon over the glow does not depend on the
    // off-screen image.
    drawable.drawWithin(g, getContentCenterArea(width, height).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

// Reports the sizes and answers whether the toolbar should show the item at all. The sizes are
// filled in even when the answer is false.
bool PatcherToolbarItemComponent::getToolbarItemSizes(int, bool, int &preferred, int &minimum, int &maximum)
{
    if (entry.control) {
        const auto s = toolbar_layout::controlItemSizes(entry.length, entry.minlength);
        preferred = s.preferred;
        minimum = s.minimum;
        maximum = s.maximum;
        if (controlComponent == nullptr)
            return false;
    } else {
        const auto s = toolbar_layout::buttonItemSizes(getItemId());
        preferred = s.preferred;
        minimum = s.minimum;
        maximum = s.maximum;
    }
    auto *view = reinterpret_cast<t_patcherview *>(toolbar.getActivePatcherview());
    // Without an active view or an entry name there is nothing to ask, and the item shows;
    // otherwise the view decides by the entry's name.
    return view == nullptr || entry.name == nullptr || patcherview_toolbarcommand_visible(view, entry.name, 1) != 0;
}

/* ---- mouse ---- */

void PatcherToolbarItemComponent::refreshToolbar()
{
    toolbar.updateToolbar();
}

void PatcherToolbarItemComponent::mouseEnter(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseEnter(e);
    showCaption();
}

void PatcherToolbarItemComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::ToolbarItemComponent::mouseExit(e);
    hideCaption();
    toolbar.setLastItemExitTime(toolbarclock_now());
}

void PatcherToolbarItemComponent::mouseDown(const juce::MouseEvent &e)
{
    // A right-click is the toolbar's edit menu (its listener), never a press of the button.
    if (e.mods.isPopupMenu())
        return;
    // An item is disabled while its window is not active. A press on it brings the window to the front (the
    // press activates it before it reaches the item) and is the press of the active window's item: enabled
    // now when its command is, not only once the window hears of its activation, which would swallow the click.
    if (!isEnabled() && !toolbar.isWindowActive() && commandEnabled())
        setEnabled(true);
    draggedOut = false;
    if (isPressAndHoldMenu()) {
        // isEnabled() is read after the setEnabled above, so a press that also brings the window
        // forward is passed on as a press on an enabled item.
        hold.press(toolbarclock_now(), e.mods.isPopupMenu(), isEnabled());
        if (hold.isArmed())
            startTimer(toolbar_timing::holdMs);
    }
    // This comes last because an item triggered on mouse down runs clicked() from inside the call
    // and keeps its menu open there. The press state must be set by then, and the item may be gone
    // on return.
    juce::ToolbarItemComponent::mouseDown(e);
}

void PatcherToolbarItemComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (e.mods.isPopupMenu())
        return;
    // Leaving the item's bounds while holding is reported to the hold, which then judges the
    // release and the timer with that in mind.
    if (isPressAndHoldMenu() && !getLocalBounds().contains(e.getPosition()))
        hold.dragOut();
    // A draggable item never passes drags to the base class, so JUCE does not update its over and
    // down state on the way; mouseUp makes up for that with its own position test.
    if (isDraggable()) {
        startDragOut(e);
        return;
    }
    juce::ToolbarItemComponent::mouseDrag(e);
}

bool PatcherToolbarItemComponent::commandEnabled() const
{
    // enabled starts at 1, so an entry whose status call leaves it untouched counts as enabled.
    // checked is there only because the call takes it.
    long checked = 0, enabled = 1;
    g_toolbar_interfaceseams.entry_getstatus(entry.item, toolbar.getActivePatcherview(), &checked, &enabled);
    return enabled != 0;
}

bool PatcherToolbarItemComponent::isDraggable() const
{
    return isEnabled() && entry.command != nullptr && (entry.command->c_flags & flagDraggable) != 0 && !menuShowing;
}

juce::DragAndDropContainer *PatcherToolbarItemComponent::dragContainer()
{
    // No component of a patcher window is a drag container, so an item brings its own; one enclosing the
    // toolbar (a window that holds toolbars elsewhere) is taken first.
    if (auto *enclosing = juce::DragAndDropContainer::findParentDragContainerFor(this))
        return enclosing;
    if (ownDragContainer == nullptr)
        ownDragContainer = std::make_unique<juce::DragAndDropContainer>();
    return ownDragContainer.get();
}

// Looks up the same container as dragContainer but never creates one. With an enclosing container
// it is true for any drag under way there, including one another item started.
bool PatcherToolbarItemComponent::isDraggingOut() const
{
    auto *enclosing = juce::DragAndDropContainer::findParentDragContainerFor(const_cast<PatcherToolbarItemComponent *>(this));
    auto *container = enclosing != nullptr ? enclosing : ownDragContainer.get();
    return container != nullptr && container->isDragAndDropActive();
}

void PatcherToolbarItemComponent::startDragOut(const juce::MouseEvent &e)
{
    // The small movements of an ordinary click are not a drag.
    if (!e.mouseWasDraggedSinceMouseDown())
        return;
    juce::DragAndDropContainer *container = dragContainer();
    // Asked before the description is made: making it empties the one drag description, the live one
    // included, and the source keeps getting drag events while its drag is under way.
    if (container->isDragAndDropActive())
        return;
    t_jdrag *drag = jdrag_new();
    jdrag_addsource(drag, entry.item);
    const char *description = jdrag_tostring(drag);
    if (description == nullptr || description[0] == 0)
        return;
    hideCaption();
    // Half of this side, 12, enters the offset below. On an item 40 wide pressed at x = 30 the
    // offset is -(30 - 20) - 12 = -22, so the image spans x 8 to 32 around the item's centre at
    // 20.
    constexpr int side = 24;
    juce::Image image(juce::Image::ARGB, side, side, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour((juce::uint8)83, (juce::uint8)88, (juce::uint8)95));
        paintButtonArea(g, side, side, false, false);
    }
    image.multiplyAllAlphas(0.9f);
    // The image covers the item's centre, wherever on the item the press was.
    const juce::Point<int> offset(-(e.x - getWidth() / 2) - side / 2, -(e.y - getHeight() / 2) - side / 2);
    // Tells mouseUp that this press became a drag, so its release is judged by the icon area.
    draggedOut = true;
    container->startDragging(juce::String::fromUTF8(description), this, juce::ScaledImage(image), true, &offset);
}

// Decides whether a release is a click. Setting the button to normal before the base call clears
// its down state, and JUCE then reports no click. The setState there is qualified because this
// class has a setState of its own that sets the toggle.
void PatcherToolbarItemComponent::mouseUp(const juce::MouseEvent &e)
{
    hideCaption();
    if (e.mods.isPopupMenu())
        return;
    // After a drag out, the release is a click only back inside the icon (a drop elsewhere never is).
    if (draggedOut && !getContentCenterArea(0, 0).contains(e.getPosition()))
        juce::Button::setState(juce::Button::buttonNormal);
    draggedOut = false;
    // Skipping the base mouseUp keeps this release from reaching clicked(). Button::mouseExit is
    // called directly to drop the over and down look without the exit time that this class's
    // mouseExit records.
    if (isPressAndHoldMenu() && !hold.release()) {
        // The hold opened the menu: this release is no click.
        juce::Button::mouseExit(e);
        setState(getToggleState() ? 1 : 0);
        return;
    }
    juce::ToolbarItemComponent::mouseUp(e);
}

// Asks the view for its window through an out argument. The answer is null for a null view or when
// the view writes nothing.
object *PatcherToolbarItemComponent::getViewWindow(object *view)
{
    object *window = nullptr;
    if (view != nullptr)
        object_method(view, gensym("getwind"), &window);
    return window;
}

// Runs the entry for the active view. menuClick is true when a hold came due and false for a plain
// click; the item's bottom left corner goes along in screen coordinates.
void PatcherToolbarItemComponent::processClick(bool menuClick)
{
    auto *view = toolbar.getActivePatcherview();
    const auto corner = getScreenBounds().getBottomLeft();
    g_toolbar_interfaceseams.entry_processclick(entry.item, getViewWindow(view), view, menuClick ? 1 : 0, corner.x,
                                               corner.y);
}

void PatcherToolbarItemComponent::timerCallback()
{
    // JUCE timers repeat until stopped. One hold must fire once, and the menu opened below would
    // otherwise let further ticks in.
    stopTimer();
    // The timer runs on the GUI library's clock; coming due is its firing.
    if (!hold.fireIfDue(juce::jmax(toolbarclock_now(), hold.dueAtMs())))
        return;
    // The two clocks may disagree slightly, hence the larger value above: if the toolbar clock
    // reads 998 for a hold due at 1000, the hold is asked about 1000 and still fires.
    processClick(true);
    popupMenu(toolbar.getActivePatcherview());
}

void PatcherToolbarItemComponent::visibilityChanged()
{
    // An item hidden under the mouse may get no mouseExit, so its caption is removed here.
    if (!isVisible())
        hideCaption();
}

void PatcherToolbarItemComponent::enablementChanged()
{
    repaint();
}

void PatcherToolbarItemComponent::clicked()
{
    // While its menu is open the item takes no further click, which would open a second menu over
    // the first.
    if (menuShowing)
        return;
    if (hidesCaptionOnClick)
        hideCaption();
    // Assigned, not constructed: the pointer constructor would shadow the kernel's "object" type.
    juce::Component::SafePointer<PatcherToolbarItemComponent> self;
    // Running the command or the menu can close the window and delete this item, so the refresh
    // afterwards goes through a pointer that turns null in that case.
    self = this;
    // A short click on a press-and-hold item runs its entry like a command; its menu comes only
    // from the timer. Other menu items open their menu here.
    if (entry.menu == nullptr || isPressAndHoldMenu())
        processClick(false);
    else
        popupMenu(toolbar.getActivePatcherview());
    if (auto *item = self.getComponent())
        item->refreshToolbar();
}

void PatcherToolbarItemComponent::popupMenu(object *view)
{
    // Kept in a local because m is still needed after the popup returns, when the item holding
    // entry may no longer exist.
    t_jmenu *m = entry.menu;
    if (m == nullptr)
        return;
    jmenu_update(m, view);
    jmenu_invalidate(m, view);
    t_jpopupmenu *menu = jpopupmenu_makefromjmenu(m, nullptr, nullptr);
    if (menu == nullptr)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 11);
    // Set before the popup blocks, so that clicked() and isDraggable() turn down input that
    // arrives while the menu is open.
    menuShowing = true;
    // The default command is put in state 1 for as long as the menu is open, and the refresh that
    // follows lets the toolbar pick it up. It returns to 0 once the popup closes.
    if (m->m_defaultcommand != nullptr)
        jmenu_command_setstate(m->m_defaultcommand, 1);
    refreshToolbar();
    const auto r = getScreenBounds();
    const t_rect rect{(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
    // Assigned, not constructed: the pointer constructor would shadow the kernel's "object" type.
    juce::Component::SafePointer<PatcherToolbarItemComponent> self;
    self = this;
    // The menu opens away from the window's edge: below the item on a top toolbar, above it
    // otherwise. The call returns only when the menu has closed.
    const long chosen = toolbar.getPosition() == PatcherToolbarComponent::top ? jpopupmenu_popup_belowrect(menu, 0, rect)
                                                                              : jpopupmenu_popup_aboverect(menu, 0, rect);
    jpopupmenu_destroy(menu);
    if (m->m_defaultcommand != nullptr)
        jmenu_command_setstate(m->m_defaultcommand, 0);
    if (auto *item = self.getComponent()) {
        item->refreshToolbar();
        item->menuShowing = false;
    }
    // A result below 1 means nothing was chosen. The choice runs last, once the popup is destroyed
    // and the default command's state is reset, so a command that closes the window finds no menu
    // work pending.
    if (chosen >= 1)
        jmenu_processitem(m, chosen, getViewWindow(view));
}
