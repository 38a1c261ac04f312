/*
** One item of a patcher window toolbar, made from a definition entry: a button with an icon that runs its
** command, or opens its menu (on press, or on press-and-hold when a click runs the menu's default command),
** or the host of a control's component (made by the control's kernel object, filling the item). Its icons are drawings recoloured for the theme and the window's
** activity; instead of a tooltip it shows a caption. An item whose command is draggable can be dragged out
** of the toolbar as a drag of its entry (role "object", named by its command), which a canvas takes as an
** object of that name. Invariants: the entry is the interface's and outlives the item (and so any drag of
** it); an item holds at most one caption; at most one drag of an item is under way. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARITEMCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARITEMCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/toolbars/ToolbarCaptionContainer.h"
#include "ui/windows/toolbars/ToolbarSeams.h"
#include "ui/windows/toolbars/ToolbarTiming.h"

#include <memory>

class PatcherToolbarComponent;

class PatcherToolbarItemComponent : public juce::ToolbarItemComponent,
                                    public juce::Timer,
                                    public ToolbarCaptionContainer {
public:
    /* Bits of a command's "flags" items read. */
    enum {
        flagHidesCaption = 0x40,
        flagGlows = 0x80,
        flagMenuTriangle = 0x100,
        flagDraggable = 0x400,
        flagPaintOver = 0x4000
    };
    /* The bit of a menu's "flags": press-and-hold opens the menu, a click runs the default command. */
    static constexpr int64_t menuFlagPressAndHold = 0x4;
    static constexpr float iconSize = 16.0f;

    PatcherToolbarItemComponent(PatcherToolbarComponent &toolbar, const toolbar_entryinfo &entry, int itemId);
    ~PatcherToolbarItemComponent() override;

    const toolbar_entryinfo &getEntry() const noexcept { return entry; }
    juce::String getEntryName() const;
    PatcherToolbarComponent &getToolbar() const noexcept { return toolbar; }
    /* The view whose commands the item runs (the toolbar's); null without one. */
    object *getActivePatcherview() const;
    /* A control item's component, made by its control object; null for other items or an unknown class. */
    juce::Component *getControlComponent() const noexcept { return controlComponent.get(); }
    object *getControlObject() const noexcept { return controlObject; }

    juce::String getCaption() const;
    bool hasCaption() const { return getCaption().isNotEmpty(); }
    /* A shown caption takes the text the view's caption owner gives, else getCaption. */
    void updateCaption(object *view);
    void showCaption();
    void setState(long state);
    juce::Rectangle<int> getContentCenterArea(int width, int height) const;
    juce::Colour getTransformColor(bool on) const;
    static std::unique_ptr<juce::Drawable> createDrawableForIcon(symbol *name);
    bool hasIcon() const noexcept { return icon != nullptr; }
    bool glows() const noexcept { return glow != nullptr; }
    bool isMenuShowing() const noexcept { return menuShowing; }
    /* Enabled, its command draggable (flagDraggable) and its menu not showing. */
    bool isDraggable() const;
    /* Whether the item's definition says its command is enabled for the active view (whatever the window's
       activity). */
    bool commandEnabled() const;
    /* A drag of this item started from the last press is under way. */
    bool isDraggingOut() const;
    const toolbar_timing::PressAndHold &getHold() const noexcept { return hold; }

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void visibilityChanged() override;
    void enablementChanged() override;
    void clicked() override;
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &, int width, int height, bool over, bool down) override;
    void contentAreaChanged(const juce::Rectangle<int> &) override;
    juce::String getTooltip() override { return {}; }
    void timerCallback() override;

private:
    bool isPressAndHoldMenu() const;
    void popupMenu(object *view);
    /* The view's window ("getwind"), or null. */
    static object *getViewWindow(object *view);
    /* Lets the entry process a click (a menu click for press-and-hold) at the item's bottom-left corner. */
    void processClick(bool menuClick);
    void applyGlow(juce::Graphics &g, const juce::Drawable &drawable, int width, int height, juce::Colour colour);
    void refreshToolbar();
    /* Starts the drag of the entry once the mouse has moved since the press, unless one is under way. */
    void startDragOut(const juce::MouseEvent &e);
    juce::DragAndDropContainer *dragContainer();

    PatcherToolbarComponent &toolbar;
    toolbar_entryinfo entry;
    std::unique_ptr<juce::Drawable> icon, downIcon;
    /* The icon as last painted, recoloured: made again only when the icon shown or one of its two colours
       changes. */
    struct RecolouredIcon {
        const juce::Drawable *source = nullptr;
        juce::Colour foreground, background;
        std::unique_ptr<juce::Drawable> copy;
    } recoloured;
    bool hidesCaptionOnClick = false;
    toolbar_timing::PressAndHold hold;
    bool menuShowing = false;
    std::unique_ptr<juce::GlowEffect> glow;
    /* The container a drag starts from when no enclosing component is one (made on first drag). */
    std::unique_ptr<juce::DragAndDropContainer> ownDragContainer;
    bool draggedOut = false;   /* a drag started from the present press */
    /* A control's component (deleted first) and its kernel object (freed after it). */
    std::unique_ptr<juce::Component> controlComponent;
    object *controlObject = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarItemComponent)
};

#endif
