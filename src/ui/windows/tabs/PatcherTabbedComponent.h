/*
** The tabs of a patcher window whose patcher keeps a tab list: one tab per tab object, each showing a patcher
** view's canvas (the window's own view for the root tab, else a view made for the tab and owned here).
** Invariants: tab data and tabs correspond one to one after updateTabs; a view made here is freed only with
** its tab data; the root view is never freed here; the current view stays current across rebuilds while its
** tab exists. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TABS_PATCHERTABBEDCOMPONENT_H
#define PLIX_UI_WINDOWS_TABS_PATCHERTABBEDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>
#include <vector>

struct _patcherview;
class PatcherComponent;
class PatcherTabBarButton;

class PatcherTabbedComponent final : public juce::TabbedComponent,
                                     private juce::FocusChangeListener,
                                     private juce::ComponentListener {
public:
    /* rootView: the window's own view; it outlives this component. */
    explicit PatcherTabbedComponent(struct _patcherview *rootView);
    ~PatcherTabbedComponent() override;

    /* Rebuilds the tabs from the patcher's tab list, keeping views, components and focus of tabs that stay. */
    void updateTabs();
    /* Removes every tab and frees the views made for tabs; the root view's canvas is let go. */
    void clearAllTabs();

    /* The view of the current tab, else null. */
    object *getCurrentTabPatcherview() const;
    /* The view whose canvas is the tab's content, or null. */
    object *getPatcherviewForTab(int index) const;
    /* The first tab showing the view, or -1. */
    int getIndexForPatcherview(object *view) const;
    /* The canvas of the current tab, or null. */
    PatcherComponent *getCurrentTabPatcherComponent() const;

    /* Activates the current tab's view and gives the keyboard back to what last had it in that tab. */
    void activateCurrentTabPatcherview();
    /* Opens the tab menu below the "?" button, its items at least seeAlsoItemHeight pixels high. */
    void showSeeAlsoMenu(PatcherTabBarButton &button, const juce::String &tabName);
    static constexpr int seeAlsoItemHeight = 24;
    /* Opens the menu of the tabs the bar has no room for below its extras button: each hidden tab's name as
       item 1000 + its index, ticked for the current tab; a hidden "?" tab gives a separator and the
       "Documentation" submenu of the tab menu. Shown without a modal loop; the choice is run when made. */
    void showExtraItemsMenu();
    /* The bar's button for the hidden tabs, null while all fit. */
    juce::Button *getExtrasButton() const;
    /* Turns the root patcher's own tab on or off, the choice of the tab bar's menu: one undoable edit of the
       patcher. */
    void toggleShowRootPatcherOnTab();

    void paint(juce::Graphics &g) override;
    void currentTabChanged(int newCurrentTabIndex, const juce::String &newCurrentTabName) override;

protected:
    juce::TabBarButton *createTabButton(const juce::String &tabName, int tabIndex) override;

private:
    struct TabData;
    class BarMouseListener;

    void globalFocusChanged(juce::Component *focusedComponent) override;
    // The bar makes its extras button when tabs first overflow: the button then opens this component's menu.
    void componentChildrenChanged(juce::Component &component) override;
    void runExtraItemsChoice(long choice);
    TabData *addPatchertabIfNeededElseUpdateName(object *tab);
    void deletePendingFreeOnAllTabData();
    void showBarContextMenu(juce::Point<int> screenPosition);

    struct _patcherview *rootView;
    object *holder = nullptr;
    std::vector<std::unique_ptr<TabData>> tabData;
    std::unique_ptr<BarMouseListener> barListener;
    bool menuShowing = false;
    bool updating = false;   /* while tabs are rebuilt: a current-tab change then activates nothing */

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherTabbedComponent)
};

#endif
