/*
** One on-screen item of a data tree (see DataTreeItemComponent.h).
*/
#include "ui/dataview/tree/DataTreeItemComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/tree/DataTreeComponent.h"

#include <cassert>

// Each on-screen item is tied to one kernel item and passes the tree view's requests and events on
// to the callbacks held by the owning DataTreeComponent. Every call looks the owner up afresh and
// needs both its tree object and the particular callback to be set; otherwise events are dropped
// and questions get a local answer. Painting gathers colour, style and text first, then draws
// background, selection and label. The name and data are copied from the kernel item at
// construction, so they stay readable after that link is cut.
DataTreeItemComponent::DataTreeItemComponent(t_jdatatreeitem *item)
    : kernelItem(item), name(item ? item->d_name : nullptr), data(item ? item->d_data : nullptr)
{
    assert(!item || item->d_onscreen == nullptr || item->d_onscreen == this);
}

DataTreeItemComponent::~DataTreeItemComponent()
{
    assert(systhread_ismainthread());
    if (t_jdatatreeitem *k = kernelItem) {
        assert(k->d_onscreen == this);
        // Both links are cut before free_cb is sent, so nothing run by that message can reach this
        // half-destroyed item through the kernel item. After forgetKernelItem the pointer is null
        // and the whole block is passed over.
        kernelItem = nullptr;
        k->d_onscreen = nullptr;
        object_method(k, gensym("free_cb"));
    }
    // The GUI library deletes the sub-items after this, each freeing its own kernel item.
}

DataTreeComponent *DataTreeItemComponent::ownerTree() const
{
    return dynamic_cast<DataTreeComponent *>(getOwnerView());
}

bool DataTreeItemComponent::mightContainSubItems()
{
    DataTreeComponent *t = ownerTree();
    if (t && t->getTreeObject() && t->callbacks.onsubitems) {
        unsigned char has = 0;
        t->callbacks.onsubitems(t->getTreeObject(), kernelItem, &has);
        return has != 0;
    }
    // With no callback to ask, only sub-items already added count, so an item filled on opening
    // needs onsubitems to appear openable.
    return getNumSubItems() > 0;
}

void DataTreeItemComponent::itemOpennessChanged(bool isNowOpen)
{
    DataTreeComponent *t = ownerTree();
    if (t && t->getTreeObject() && t->callbacks.onopenclose)
        t->callbacks.onopenclose(t->getTreeObject(), kernelItem, isNowOpen ? 1 : 0);
}

void DataTreeItemComponent::paintItem(juce::Graphics &g, int, int)
{
    DataTreeComponent *t = ownerTree();
    if (!t)
        return;
    t_jdatatree *tree = t->getTreeObject();
    // These values stand when a callback is unset or leaves them alone: opaque black, plain style,
    // left-justified.
    t_jrgba colour{0, 0, 0, 1};
    DATATREEITEM_STYLE style = 0;
    DATATREEITEM_ALIGN align = 1;
    char *text = nullptr;
    long length = 0;
    if (tree) {
        if (t->callbacks.ongettextcolor)
            t->callbacks.ongettextcolor(tree, kernelItem, &colour);
        if (t->callbacks.ongettextstyle)
            t->callbacks.ongettextstyle(tree, kernelItem, &style, &align);
        if (t->callbacks.ongettext)
            t->callbacks.ongettext(tree, kernelItem, &text, &length);
    }
    // The system font's family resolved to an installed one, so that bold and italic find their faces.
    const juce::Font font(textmeasure_string(textmeasure_fontname(systemfontname())), fontHeight, style & 7);
    const int w = getItemPosition(false).getWidth();
    // The band starts at the item's own left edge and ignores the width and height passed in, so a
    // taller row is painted only in its top 20 pixels.
    const juce::Rectangle<int> band(0, 0, w, bandHeight);
    if (getRowNumberInTree() % 2 == 1) {
        g.setColour(juce::Colours::honeydew.withAlpha(0.5f));
        g.fillRect(band);
    }
    // Half-transparent like the stripe, the selection tint goes on second, so a selected odd row
    // shows both colours blended.
    if (isSelected()) {
        g.setColour(juce::Colours::powderblue.withAlpha(0.5f));
        g.fillRect(band);
    }
    g.setFont(font);
    g.setColour(juce_color_from_jrgba(colour));
    // Null text falls back to the item's name, and a null name to an empty label; an empty string
    // from the callback is drawn as it is.
    const juce::String shown = text ? juce::String::fromUTF8(text) : juce::String::fromUTF8(name ? name->s_name : "");
    g.drawText(shown, band, juce::Justification(align), true);
    // The text from ongettext becomes this method's to free, so the callback must hand over memory
    // that sysmem_freeptr accepts, newly allocated for each paint.
    if (text)
        sysmem_freeptr(text);
}

void DataTreeItemComponent::itemClicked(const juce::MouseEvent &e)
{
    DataTreeComponent *t = ownerTree();
    if (t && t->getTreeObject() && t->callbacks.onclick)
        t->callbacks.onclick(t->getTreeObject(), kernelItem, e.x, e.y);
}

void DataTreeItemComponent::itemDoubleClicked(const juce::MouseEvent &e)
{
    DataTreeComponent *t = ownerTree();
    if (t && t->getTreeObject() && t->callbacks.ondblclick)
        t->callbacks.ondblclick(t->getTreeObject(), kernelItem, e.x, e.y);
}

void DataTreeItemComponent::itemSelectionChanged(bool isNowSelected)
{
    DataTreeComponent *t = ownerTree();
    if (t && t->getTreeObject() && t->callbacks.onselect)
        t->callbacks.onselect(t->getTreeObject(), kernelItem, isNowSelected ? 1 : 0);
}
