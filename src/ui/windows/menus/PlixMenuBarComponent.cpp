/*
** In-window menu bars. Every bar alive is in s_bars for exactly its lifetime and shows the installed model
** (jm_getbar's installed bar) or nothing, so deleting a model first empties every bar showing it.
*/
#include "ui/windows/menus/PlixMenuBarComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/menus/PlixMenuModel.h"
#include "ui/windows/menus/jm.h"

#include <cassert>

namespace {

juce::Array<PlixMenuBarComponent *> s_bars;
PlixMenuModel *s_shown = nullptr;

} // namespace

PlixMenuBarComponent::PlixMenuBarComponent() : juce::MenuBarComponent(s_shown)
{
    assert(systhread_ismainthread());
    s_bars.add(this);
}

PlixMenuBarComponent::~PlixMenuBarComponent()
{
    assert(systhread_ismainthread());
    s_bars.removeFirstMatchingValue(this);
    setModel(nullptr);
}

void PlixMenuBarComponent::showInEveryWindow(PlixMenuModel *model)
{
    assert(systhread_ismainthread());
    s_shown = model;
    for (PlixMenuBarComponent *bar : s_bars)
        bar->setModel(model);
}

bool PlixMenuBarComponent::ShortcutListener::keyPressed(const juce::KeyPress &key, juce::Component *origin)
{
    auto *model = dynamic_cast<PlixMenuModel *>(bar.getModel());
    if (!model)
        return false;
    return model->getCommandManager().getKeyMappings()->keyPressed(key, origin);
}
