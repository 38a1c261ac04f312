/*
** The menu-bar model. A command item of a bar menu takes its enabled state and check mark from the entry
** being added (currentEntry, set only while that one item is built) and its shortcut from keyPresses. The
** model is registered in liveModels for exactly its lifetime; the module's current and installed bars are
** cleared before it goes.
*/
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/PlixMenuBarComponent.h"

#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <cwctype>
#include <functional>

namespace {

juce::Array<PlixMenuModel *> s_live;

// Menus nest through submenus that callers may (wrongly) make circular; deeper than this is not followed.
constexpr int maxVisitDepth = 64;

constexpr int64_t variantMenuBarUpdate = 257;

void visit_entries(t_jm *menu, int depth, const std::function<bool(t_jm *)> &fn)
{
    if (!menu || !menu->j_items)
        return;
    if (depth > maxVisitDepth) {
        error("menu \"%s\": submenus nested more than %d deep (a menu inside itself?) are left out",
              menu->j_text ? menu->j_text->s_name : "", maxVisitDepth);
        return;
    }
    const long count = (long)linklist_getsize(menu->j_items);
    for (long i = 0; i < count; i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(menu->j_items, i));
        if (e && fn(e) && e->j_submenu)
            visit_entries(e->j_submenu, depth + 1, fn);
    }
}

} // namespace

PlixMenuModel::PlixMenuModel()
{
    assert(systhread_ismainthread());
    commandManager.setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(&commandManager);
    s_live.add(this);
}

PlixMenuModel::~PlixMenuModel()
{
    assert(systhread_ismainthread());
    jm_forgetmodel(this);
    setApplicationCommandManagerToWatch(nullptr);
    commandManager.setFirstCommandTarget(nullptr);
    s_live.removeFirstMatchingValue(this);
    assert(!s_live.contains(this));
}

const juce::Array<PlixMenuModel *> &PlixMenuModel::liveModels()
{
    return s_live;
}

void PlixMenuModel::handleAsyncUpdate()
{
    eventcontext_begin(EVENTCONTEXT_KIND_UI, variantMenuBarUpdate, 0, nullptr);
    juce::MenuBarModel::handleAsyncUpdate();
    eventcontext_end();
}

juce::StringArray PlixMenuModel::getMenuBarNames()
{
    juce::StringArray names;
    for (int i = 0; i < numMenus; i++)
        names.add(juce::String::fromUTF8(menus[i]->j_text ? menus[i]->j_text->s_name : ""));
    return names;
}

juce::PopupMenu PlixMenuModel::getMenuForIndex(int topLevelMenuIndex, const juce::String &)
{
    assert(systhread_ismainthread());
    t_jm *menu = getMenu(topLevelMenuIndex);
    const bool was = jm_updating_get();
    void *const wasWindow = jm_menuwindow();
    jm_updating_set(true);
    jm_menuwindow_set(PlixMenuBarComponent::windowInUse());
    symbol *plix = csym_plix;
    if (plix->s_thing && menu)
        object_method(plix->s_thing, csym_updatemenu, menu);
    jm_menuwindow_set(wasWindow);
    jm_updating_set(was);
    return menu ? jm_jucemenu(menu, this, 0) : juce::PopupMenu();
}

void PlixMenuModel::menuItemSelected(int menuItemID, int)
{
    runCommand(menuItemID);
}

void PlixMenuModel::menuBarActivated(bool) {}

void PlixMenuModel::menuItemHighlighted(int menuItemID)
{
    g_jm_commandseams.jmenu_showcmdclue(menuItemID);
}

void PlixMenuModel::menuClosed()
{
    g_jm_commandseams.jclue_clear();
}

void PlixMenuModel::menuItemChosenAsynchronously(bool flag)
{
    g_jm_commandseams.jmenu_inhibitupdates(flag ? 1 : 0);
}

juce::ApplicationCommandTarget *PlixMenuModel::getNextCommandTarget()
{
    return nullptr;
}

void PlixMenuModel::getAllCommands(juce::Array<juce::CommandID> &result)
{
    result.addArray(commands);
}

void PlixMenuModel::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo &result)
{
    result.commandID = commandID;
    result.shortName = "a command";
    result.description = "useful";
    result.categoryName = "action";
    result.flags = 0;
    result.defaultKeypresses.clear();
    if (const juce::KeyPress *key = getKeyPress(commandID))
        result.defaultKeypresses.add(*key);
    result.setActive(!(currentEntry && !currentEntry->j_enabled));
    result.setTicked(currentEntry && currentEntry->j_checked);
}

bool PlixMenuModel::perform(const InvocationInfo &info)
{
    // On this system no native menu catches the shortcuts: the window's key listener invokes the command,
    // and that invocation is the only one that runs it here. A menu's choice invokes it as well (the library
    // does so for command items) but runs through menuItemSelected, so it is not run twice.
    if (info.invocationMethod == InvocationInfo::fromKeyPress)
        runCommand(info.commandID);
    return true;
}

void PlixMenuModel::runCommand(int id)
{
    assert(systhread_ismainthread());
    if (jm_commandinterface_present()) {
        // The bar's own window, when the choice or shortcut came through a bar; the top window otherwise.
        void *window = PlixMenuBarComponent::windowInUse();
        g_jm_commandseams.interface_process(id, window ? window : g_jm_commandseams.interface_gettopwindow());
        return;
    }
    post("%s: not available yet", textForCommand(id).toRawUTF8());
}

juce::String PlixMenuModel::textForCommand(int id) const
{
    auto it = builtItems.find(id);
    if (it != builtItems.end() && it->second && it->second->s_name[0])
        return juce::String::fromUTF8(it->second->s_name);
    symbol *found = nullptr;
    for (int i = 0; i < numMenus && !found; i++)
        visit_entries(menus[i], 0, [&](t_jm *e) {
            if (!found && e->j_cmdid == id && e->j_text && e->j_text->s_name[0])
                found = e->j_text;
            return found == nullptr;
        });
    return found ? juce::String::fromUTF8(found->s_name) : "command " + juce::String(id);
}

void PlixMenuModel::defineKeyPress(int64_t id, long kind, long key, long modifiers, long fkey)
{
    assert(systhread_ismainthread());
    long k = key;
    if (k >= 0 && k < 128 ? std::isalpha((int)k) != 0 : k > 0 && std::iswalpha((wint_t)k) != 0)
        k = k < 128 ? std::tolower((int)k) : (long)std::towlower((wint_t)k);
    if (keyPresses.count(id) != 0)
        return;
    int code = (int)k;
    if (kind == 2) {
        if (fkey < 1 || fkey > 35) {
            error("jm_setshortcut: function key %ld refused (function keys are 1 to 35)", fkey);
            return;
        }
        code = juce::KeyPress::F1Key + (int)(fkey - 1);
    }
    const long bits = modifiers & 0xffff; // the upper half carries a menu glyph
    int flags = 0;
    if (bits & 1)
        flags |= juce::ModifierKeys::shiftModifier;
    if (bits & 2)
        flags |= juce::ModifierKeys::altModifier;
    if (bits & 4)
        flags |= juce::ModifierKeys::ctrlModifier; // the one control key, which is also the command key here
    if (kind == 1)
        flags |= juce::ModifierKeys::commandModifier;
    // No text character: with Ctrl held the window system reports a control character, with Shift the upper
    // case, so a stored character would keep the shortcut from ever matching a real key press.
    keyPresses.emplace(id, juce::KeyPress(code, juce::ModifierKeys(flags), 0));
}

const juce::KeyPress *PlixMenuModel::getKeyPress(int64_t id) const
{
    auto it = keyPresses.find(id);
    return it != keyPresses.end() ? &it->second : nullptr;
}

void PlixMenuModel::addItemsWithCommands(t_jm *menu)
{
    visit_entries(menu, 0, [this](t_jm *e) {
        if (e->j_cmdid != 0) {
            commands.addIfNotAlreadyThere((int)e->j_cmdid);
            return false;
        }
        return true;
    });
}

bool PlixMenuModel::insertMenu(t_jm *menu)
{
    if (menu->j_text && std::strcmp(menu->j_text->s_name, "<apple>") == 0) {
        applicationMenu = menu;
        return true;
    }
    if (numMenus >= maxMenus)
        return false;
    menus[numMenus++] = menu;
    checkInvariants();
    menuItemsChanged();
    return true;
}

void PlixMenuModel::registerCommands()
{
    commandManager.registerAllCommandsForTarget(this);
}

void PlixMenuModel::forgetMenu(t_jm *menu)
{
    bool changed = false;
    int kept = 0;
    for (int i = 0; i < numMenus; i++) {
        if (menus[i] == menu)
            changed = true;
        else
            menus[kept++] = menus[i];
    }
    for (int i = kept; i < numMenus; i++)
        menus[i] = nullptr;
    numMenus = kept;
    if (applicationMenu == menu)
        applicationMenu = nullptr;
    if (currentEntry == menu)
        currentEntry = nullptr;
    checkInvariants();
    if (changed)
        menuItemsChanged();
}

void PlixMenuModel::checkInvariants() const
{
    assert(numMenus >= 0 && numMenus <= maxMenus);
    for (int i = 0; i < maxMenus; i++)
        assert((menus[i] != nullptr) == (i < numMenus));
    assert(s_live.contains(const_cast<PlixMenuModel *>(this)));
}

juce::PopupMenu PlixMenuModel::getApplicationMenuItems()
{
    return applicationMenu ? jm_jucemenu(applicationMenu, this, 0) : juce::PopupMenu();
}

void PlixMenuModel::forgetBuiltItems()
{
    builtItems.clear();
}

void PlixMenuModel::noteBuiltItem(int id, symbol *text)
{
    builtItems[id] = text;
}
