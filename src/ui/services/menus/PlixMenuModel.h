/*
** The application's menu-bar model: the `_jm` menus of one bar, the keyboard shortcuts of their commands and
** the command manager that carries them. Each document window shows the installed model in a menu bar of its
** own (PlixMenuBarComponent); a chosen item, from a menu or by its shortcut, goes once to the command
** interface. Every command id of the bar's menus is in the command list once; the bar holds at most
** maxMenus menus. Main thread only.
*/
#ifndef PLIX_UI_SERVICES_MENUS_PLIXMENUMODEL_H
#define PLIX_UI_SERVICES_MENUS_PLIXMENUMODEL_H

#include "ui/services/menus/jm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

class PlixMenuModel : public juce::MenuBarModel,
                      public juce::ApplicationCommandTarget,
                      private juce::DeletedAtShutdown {
public:
    static constexpr int maxMenus = 100;

    PlixMenuModel();
    ~PlixMenuModel() override;

    void handleAsyncUpdate() override;
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String &menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;
    void menuBarActivated(bool isActive) override;
    /* The notices of an item highlighted, a menu closed and a choice made asynchronously. */
    void menuItemHighlighted(int menuItemID) override;
    void menuClosed() override;
    void menuItemChosenAsynchronously(bool flag) override;

    juce::ApplicationCommandTarget *getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID> &commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo &result) override;
    /* A shortcut typed in a window runs its command here; a menu's choice runs through menuItemSelected. */
    bool perform(const InvocationInfo &info) override;

    /* The shortcut of a command (see jm_setshortcut); the first definition of an id wins. */
    void defineKeyPress(int64_t id, long kind, long key, long modifiers, long fkey);
    /* Adds every non-zero command id of the menu (and of the submenus of entries without one), once each. */
    void addItemsWithCommands(t_jm *menu);
    /* Appends a bar menu, or takes a menu titled "<apple>" as the application menu. False when the bar is
    ** full (the menu is then not added). */
    bool insertMenu(t_jm *menu);
    /* Registers every command of the bar with the command manager. */
    void registerCommands();
    /* Forgets a menu that is being freed, wherever this bar holds it. */
    void forgetMenu(t_jm *menu);
    /* Runs a chosen command through the command interface for the window of the bar it came through, else
       for the top window. */
    void runCommand(int id);

    juce::ApplicationCommandManager &getCommandManager() noexcept { return commandManager; }
    const juce::KeyPress *getKeyPress(int64_t id) const;
    int getNumMenus() const noexcept { return numMenus; }
    t_jm *getMenu(int index) const noexcept { return index >= 0 && index < numMenus ? menus[index] : nullptr; }
    t_jm *getApplicationMenu() const noexcept { return applicationMenu; }
    /* The application menu's entries as the items the bar's window offers beside its own menus. */
    juce::PopupMenu getApplicationMenuItems();
    t_jm *getCurrentEntry() const noexcept { return currentEntry; }
    void setCurrentEntry(t_jm *entry) noexcept { currentEntry = entry; }
    /* Notes what an item of the menu built last stands for, so a choice of it can be named; a new build
    ** forgets the last one's. */
    void noteBuiltItem(int id, symbol *text);
    void forgetBuiltItems();

    /* Every model alive, so a freed menu leaves none of them holding it. */
    static const juce::Array<PlixMenuModel *> &liveModels();

private:
    juce::String textForCommand(int id) const;
    void checkInvariants() const;

    juce::Array<int> commands;
    t_jm *menus[maxMenus] = {};
    int numMenus = 0;
    t_jm *applicationMenu = nullptr;
    t_jm *currentEntry = nullptr;
    std::map<int64_t, juce::KeyPress> keyPresses;
    std::map<int, symbol *> builtItems; // the items of the bar menu built last: bounded by one menu
    juce::ApplicationCommandManager commandManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixMenuModel)
};

#endif
