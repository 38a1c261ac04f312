/*
** The item factory of a patcher window toolbar (see PatcherToolbarItemFactory.h).
*/
#include "ui/windows/toolbars/PatcherToolbarItemFactory.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/PatcherToolbarLayout.h"

#include <cassert>

// Reads a toolbar definition's entries once, then builds toolbar items from them and refreshes
// those items' state. An item's id is its entry's index in the entries vector plus one, so
// createItem and updateToolbar both look up entries[id - 1]; this holds because the vector does
// not change after construction. The id lists come from toolbar_layout, which works on the names
// from getEntryNames and the toolbar's current orientation.
PatcherToolbarItemFactory::PatcherToolbarItemFactory(PatcherToolbarComponent &t, symbol *toolbarId, int pos)
    : toolbar(t), position(pos)
{
    assert(systhread_ismainthread());
    // A null id, or one without a definition for this position, leaves the name null and the entry
    // list empty.
    toolbarName = toolbarId != nullptr ? g_toolbar_interfaceseams.definition_forposition(toolbarId, position) : nullptr;
    const long n = toolbarName != nullptr ? g_toolbar_interfaceseams.definition_size(toolbarName) : 0;
    for (long i = 0; i < n; ++i) {
        toolbar_entryinfo entry;
        // An entry that can't be read is skipped and later ones move down: if the second of three
        // fails, the third is stored at index 1 and gets id 2. Ids count stored entries, not
        // places in the definition.
        if (g_toolbar_interfaceseams.definition_entry(toolbarName, i, &entry))
            entries.push_back(entry);
    }
}

PatcherToolbarItemFactory::~PatcherToolbarItemFactory() = default;

juce::StringArray PatcherToolbarItemFactory::getEntryNames() const
{
    juce::StringArray names;
    // A null name still adds a string, so names and entries match index for index; leaving it out
    // would shift every later id.
    for (const auto &e : entries)
        names.add(e.name != nullptr ? juce::String::fromUTF8(e.name->s_name) : juce::String());
    return names;
}

void PatcherToolbarItemFactory::getAllToolbarItemIds(juce::Array<int> &ids)
{
    ids = toolbar_layout::allItemIds(getEntryNames(), !toolbar.isHorizontal());
}

void PatcherToolbarItemFactory::getDefaultItemSet(juce::Array<int> &ids)
{
    ids = toolbar_layout::defaultItemSet(getEntryNames(), !toolbar.isHorizontal());
}

juce::ToolbarItemComponent *PatcherToolbarItemFactory::createItem(int itemId)
{
    if (itemId >= 1 && itemId <= (int)entries.size()) {
        const auto &entry = entries[(size_t)itemId - 1];
        return entry.item != nullptr ? new PatcherToolbarItemComponent(toolbar, entry, itemId) : nullptr;
    }
    if (itemId == toolbar_layout::spacerId)
        return new Spacer();
    if (itemId == toolbar_layout::marginId)
        return new MarginComponent();
    return nullptr;
}

void PatcherToolbarItemFactory::updateToolbar()
{
    auto *view = toolbar.getActivePatcherview();
    const bool active = toolbar.isWindowActive();
    juce::Toolbar &items = toolbar;
    for (int i = 0; i < items.getNumItems(); ++i) {
        auto *component = items.getItemComponent(i);
        // Spacers, separators and margins drop out here, as their ids have no entry to index.
        if (component == nullptr || component->getItemId() < 1 || component->getItemId() > (int)entries.size())
            continue;
        const auto &entry = entries[(size_t)component->getItemId() - 1];
        // These values stand if the call writes nothing: unchecked and enabled.
        long checked = 0, enabled = 1;
        g_toolbar_interfaceseams.entry_getstatus(entry.item, view, &checked, &enabled);
        // An inactive window disables the item even when its command is enabled.
        component->setEnabled(enabled != 0 && active);
        if (auto *item = dynamic_cast<PatcherToolbarItemComponent *>(component)) {
            item->setState(checked);
            item->updateCaption(view);
            // These items repaint on every refresh, even if neither state nor caption changed.
            if (entry.command != nullptr && (entry.command->c_flags & PatcherToolbarItemComponent::flagPaintOver))
                item->repaint();
        }
    }
}

PatcherToolbarItemFactory::Spacer::Spacer() : juce::ToolbarItemComponent(toolbar_layout::spacerId, {}, false) {}

bool PatcherToolbarItemFactory::Spacer::getToolbarItemSizes(int thickness, bool, int &preferred, int &minimum,
                                                            int &maximum)
{
    const auto s = toolbar_layout::spacerSizes(thickness, getEditingMode() == editableOnPalette);
    preferred = s.preferred;
    minimum = s.minimum;
    maximum = s.maximum;
    return true;
}

PatcherToolbarItemFactory::MarginComponent::MarginComponent()
    : juce::ToolbarItemComponent(toolbar_layout::marginId, "margin", false)
{
}

bool PatcherToolbarItemFactory::MarginComponent::getToolbarItemSizes(int thickness, bool, int &preferred,
                                                                     int &minimum, int &maximum)
{
    preferred = minimum = maximum = thickness;
    return true;
}
