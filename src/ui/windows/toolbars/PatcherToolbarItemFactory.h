/*
** Makes the items of one patcher window toolbar from the toolbar definition its id names for the toolbar's
** edge: an item per command, menu or control entry, the GUI library's separators and spacers for the special
** entries, a spacer of its own, and a margin at both ends of a vertical toolbar. The entries are the
** interface's records, read once at construction and never owned. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARITEMFACTORY_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARITEMFACTORY_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/windows/toolbars/ToolbarSeams.h"

#include <vector>

class PatcherToolbarComponent;

class PatcherToolbarItemFactory : public juce::ToolbarItemFactory {
public:
    PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, symbol *toolbarId, int position);
    ~PatcherToolbarItemFactory() override;

    void getAllToolbarItemIds(juce::Array<int> &ids) override;
    void getDefaultItemSet(juce::Array<int> &ids) override;
    juce::ToolbarItemComponent *createItem(int itemId) override;

    /* Refreshes every item's enabled and check state and its caption from the view. */
    void updateToolbar();

    symbol *getToolbarName() const noexcept { return toolbarName; }
    const std::vector<toolbar_entryinfo> &getEntries() const noexcept { return entries; }
    juce::StringArray getEntryNames() const;

    /* The factory's own spacer: a quarter of the toolbar's thickness. */
    class Spacer : public juce::ToolbarItemComponent {
    public:
        Spacer();
        bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
        void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
        void contentAreaChanged(const juce::Rectangle<int> &) override {}
    };

    /* The margin that ends a vertical toolbar: as long as the toolbar is thick. */
    class MarginComponent : public juce::ToolbarItemComponent {
    public:
        MarginComponent();
        bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
        void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
        void contentAreaChanged(const juce::Rectangle<int> &) override {}
    };

private:
    PatcherToolbarComponent &toolbar;
    symbol *toolbarName = nullptr;
    int position;
    std::vector<toolbar_entryinfo> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarItemFactory)
};

#endif
