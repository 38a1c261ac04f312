/*
** The menu bar inside a document window's frame (the system has no global menu bar): it shows the installed
** menu-bar model and follows it when another model is installed or the installed one goes away, so a bar never
** points at a deleted model. Its shortcut listener, added to the window, runs the shortcuts of that model.
** Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_MENUS_PLIXMENUBARCOMPONENT_H
#define PLIX_UI_WINDOWS_MENUS_PLIXMENUBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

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

private:
    struct ShortcutListener : juce::KeyListener {
        explicit ShortcutListener(PlixMenuBarComponent &b) : bar(b) {}
        bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;
        PlixMenuBarComponent &bar;
    };
    ShortcutListener shortcuts{*this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixMenuBarComponent)
};

#endif
