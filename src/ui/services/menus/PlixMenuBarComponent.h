/*
** The menu bar inside a document window's frame (the system has no global menu bar): it shows the installed
** menu-bar model and follows it when another model is installed or the installed one goes away, so a bar never
** points at a deleted model. Its shortcut listener, added to the window, runs the shortcuts of that model.
** Main thread only.
*/
#ifndef PLIX_UI_SERVICES_MENUS_PLIXMENUBARCOMPONENT_H
#define PLIX_UI_SERVICES_MENUS_PLIXMENUBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PlixMenuModel;

class PlixMenuBarComponent : public juce::MenuBarComponent {
public:
    PlixMenuBarComponent();
    ~PlixMenuBarComponent() override;

    /* The height a window frame gives the bar at its top. */
    static constexpr int defaultHeight = 24;

    /* Add this to the window (addKeyListener) so the model's shortcuts work anywhere inside it. */
    juce::KeyListener &getShortcutListener() noexcept { return shortcuts; }

    /* Shows model (or nothing) in every window's menu bar. */
    static void showInEveryWindow(PlixMenuModel *model);

    /* Bars shown always (true, the start) or hidden until the pointer reaches them, and again once it left
       and no menu is open: every bar alive and every bar made later. */
    static void setBarsShown(bool shown);
    static bool barsShown();
    /* Whether this bar is drawn now. */
    bool isRevealed() const;

    /* The window object (a jwind) of the bar the user last opened a menu of or typed a shortcut into, or
       null when that bar has gone or belongs to no window object. A bar's menus and shortcuts act for its own
       window. */
    static void *windowInUse();
    /* The window object the bar sits in, told by the window that makes the bar (null: none; the window
       object outlives the bar). */
    void setWindowObject(void *window) noexcept { windowObject = window; }
    void *getWindowObject() const noexcept { return windowObject; }
    /* Called as a press on the bar is about to open one of its menus, before the model builds it: the window
       holding the bar makes itself the one the menus are for, should the news that it became active (which
       the GUI library sends on a timer after the focus arrives) not have come yet. */
    std::function<void()> onMenuOpening;

    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    bool keyPressed(const juce::KeyPress &key) override;
    void parentHierarchyChanged() override;

private:
    // The bar and the menus it opens keep the GUI library's own look: the application's look-and-feel draws
    // popup menus on a transparent window and has no drawing of its own for a bar in a window.
    juce::SharedResourcePointer<juce::LookAndFeel_V4> barLook;

    struct ShortcutListener : juce::KeyListener {
        explicit ShortcutListener(PlixMenuBarComponent &b) : bar(b) {}
        bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;
        PlixMenuBarComponent &bar;
    };
    ShortcutListener shortcuts{*this};

    // While a hidden bar is revealed: hides it again once the pointer is away and no menu is open.
    struct HideCheck : juce::Timer {
        explicit HideCheck(PlixMenuBarComponent &b) : bar(b) {}
        void timerCallback() override;
        PlixMenuBarComponent &bar;
    };
    HideCheck hideCheck{*this};
    bool revealed = false;
    void setRevealed(bool r);
    void *windowObject = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixMenuBarComponent)
};

#endif
