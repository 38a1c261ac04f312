/*
** In-window menu bars. Every bar alive is in s_bars for exactly its lifetime and shows the installed model
** (jm_getbar's installed bar) or nothing, so deleting a model first empties every bar showing it. While bars
** are hidden (cocoa_utils_showmenubar off) a bar draws nothing unless the pointer is over it or its menu is
** open; it keeps its place in the frame, so nothing below it moves. A bar is visible exactly while it has a
** model: without one it takes no room in its window.
*/
#include "ui/services/menus/PlixMenuBarComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"

#include <cassert>

namespace {

juce::Array<PlixMenuBarComponent *> s_bars;
PlixMenuModel *s_shown = nullptr;
bool s_barsShown = true;
juce::Component::SafePointer<PlixMenuBarComponent> s_inUse; // the bar last opened or typed into

bool menu_open()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
}

} // namespace

PlixMenuBarComponent::PlixMenuBarComponent() : juce::MenuBarComponent(s_shown)
{
    assert(systhread_ismainthread());
    setLookAndFeel(&barLook.get());
    s_bars.add(this);
}

PlixMenuBarComponent::~PlixMenuBarComponent()
{
    assert(systhread_ismainthread());
    s_bars.removeFirstMatchingValue(this);
    setModel(nullptr);
    setLookAndFeel(nullptr);
}

void PlixMenuBarComponent::showInEveryWindow(PlixMenuModel *model)
{
    assert(systhread_ismainthread());
    s_shown = model;
    for (PlixMenuBarComponent *bar : s_bars) {
        bar->setModel(model);
        // A bar without menus is no bar: it takes no room, and the window lays out again when it comes or goes.
        const bool show = model != nullptr;
        if (bar->isVisible() != show) {
            bar->setVisible(show);
            if (auto *parent = bar->getParentComponent())
                parent->resized();
        }
    }
}

void PlixMenuBarComponent::parentHierarchyChanged()
{
    juce::MenuBarComponent::parentHierarchyChanged();
    // Windows add their bar visible; until a model is installed it has nothing to show.
    if (getParentComponent() != nullptr)
        setVisible(getModel() != nullptr);
}

void PlixMenuBarComponent::setBarsShown(bool shown)
{
    assert(systhread_ismainthread());
    s_barsShown = shown;
    for (PlixMenuBarComponent *bar : s_bars)
        bar->setRevealed(bar->isMouseOver(true));
}

bool PlixMenuBarComponent::barsShown()
{
    return s_barsShown;
}

bool PlixMenuBarComponent::isRevealed() const
{
    return s_barsShown || revealed;
}

void PlixMenuBarComponent::setRevealed(bool r)
{
    if (s_barsShown)
        r = false; // only a hidden bar needs revealing
    if (r)
        hideCheck.startTimer(100);
    else
        hideCheck.stopTimer();
    if (r != revealed) {
        revealed = r;
        repaint();
    }
}

void PlixMenuBarComponent::HideCheck::timerCallback()
{
    if (!bar.isMouseOver(true) && !menu_open())
        bar.setRevealed(false);
}

void PlixMenuBarComponent::paint(juce::Graphics &g)
{
    if (isRevealed())
        juce::MenuBarComponent::paint(g);
}

void PlixMenuBarComponent::mouseEnter(const juce::MouseEvent &e)
{
    setRevealed(true);
    juce::MenuBarComponent::mouseEnter(e);
}

void PlixMenuBarComponent::mouseExit(const juce::MouseEvent &e)
{
    juce::MenuBarComponent::mouseExit(e);
    if (!menu_open())
        setRevealed(false);
}

void PlixMenuBarComponent::mouseDown(const juce::MouseEvent &e)
{
    // While one of its menus is open the bar hears every press on the desktop (the GUI library makes it a
    // global mouse listener): only a press on the bar itself makes its window the one the menus act for.
    if (e.eventComponent == this) {
        s_inUse = this;
        // Only a press that opens a menu (none open yet); the bar ignores the others.
        if (onMenuOpening && !menu_open())
            onMenuOpening();
    }
    juce::MenuBarComponent::mouseDown(e);
}

bool PlixMenuBarComponent::keyPressed(const juce::KeyPress &key)
{
    s_inUse = this;
    return juce::MenuBarComponent::keyPressed(key);
}

void *PlixMenuBarComponent::windowInUse()
{
    assert(systhread_ismainthread());
    return s_inUse != nullptr ? s_inUse->getWindowObject() : nullptr;
}

bool PlixMenuBarComponent::ShortcutListener::keyPressed(const juce::KeyPress &key, juce::Component *origin)
{
    auto *model = dynamic_cast<PlixMenuModel *>(bar.getModel());
    if (!model)
        return false;
    s_inUse = &bar;
    return model->getCommandManager().getKeyMappings()->keyPressed(key, origin);
}
