/*
** The row component of a tree item that can take the raw mouse (see TreeItemMouseComponent.h). Each handler
** gathers the facts, asks TreeItemMouseRules, then acts: the item's hook, nothing, or the tree's content
** handling the event as it would without this component.
*/
#include "ui/dataview/tree/TreeItemMouseComponent.h"

#include "ui/dataview/tree/MouseHookTreeViewItem.h"
#include "ui/dataview/tree/TreeItemMouseRules.h"


TreeItemMouseComponent::TreeItemMouseComponent(MouseHookTreeViewItem &i)
{
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its parameter
    // after the kernel's object type, which -Wshadow reports wherever both are in view.
    item = &i;
    setOpaque(false);
    setInterceptsMouseClicks(true, true);
}

TreeItemMouseComponent::~TreeItemMouseComponent() = default;

juce::Component *TreeItemMouseComponent::content() const
{
    auto *row = getParentComponent();
    return row ? row->getParentComponent() : nullptr;
}

bool TreeItemMouseComponent::isInTree(const juce::TreeViewItem *i, const juce::TreeView *tree)
{
    if (!i || !tree || i->getOwnerView() != tree)
        return false;
    const juce::TreeViewItem *top = i;
    while (top->getParentItem())
        top = top->getParentItem();
    return top == tree->getRootItem();
}

MouseHookTreeViewItem *TreeItemMouseComponent::hooked(juce::TreeViewItem *i)
{
    return dynamic_cast<MouseHookTreeViewItem *>(i);
}

juce::TreeViewItem *TreeItemMouseComponent::itemUnder(juce::Component &c, juce::Point<int> contentPos) const
{
    auto *tree = item ? item->getOwnerView() : nullptr;
    if (!tree)
        return nullptr;
    return tree->getItemAt(tree->getLocalPoint(&c, contentPos).y);
}

juce::MouseEvent TreeItemMouseComponent::movedTo(const juce::MouseEvent &unmoved, const juce::TreeViewItem &i)
{
    const auto pos = i.getItemPosition(false);
    return unmoved.withNewPosition(unmoved.position - pos.getPosition().toFloat());
}

bool TreeItemMouseComponent::buttonsShown() const
{
    auto *tree = item ? item->getOwnerView() : nullptr;
    return tree && tree->areOpenCloseButtonsVisible();
}

TreeItemMouseFacts TreeItemMouseComponent::factsOver(juce::TreeViewItem *under, const juce::MouseEvent &u) const
{
    TreeItemMouseFacts f;
    f.item = under != nullptr;
    f.leftOfItem = under && u.x < under->getItemPosition(false).getX();
    f.buttonsShown = buttonsShown();
    return f;
}

void TreeItemMouseComponent::fillRow()
{
    // The tree places an item's component right of the indent; the row's button area is the item's too.
    if (auto *row = getParentComponent())
        if (getBounds() != row->getLocalBounds())
            setBounds(row->getLocalBounds());
}

juce::String TreeItemMouseComponent::getTooltip()
{
    return item ? item->getTooltip() : juce::String();
}

void TreeItemMouseComponent::resetTreePress(juce::Component &c, const juce::MouseEvent &unmoved)
{
    // The tree forgets a previous press's drag and pending selection at every press; a press above all rows
    // does only that, then the hover of the open/close button is put back where the pointer is.
    c.mouseDown(unmoved.withNewPosition(juce::Point<float>(-1.0f, -1.0f)));
    c.mouseMove(unmoved);
}

void TreeItemMouseComponent::mouseMove(const juce::MouseEvent &e) { moveOrExit(e, false); }

void TreeItemMouseComponent::mouseExit(const juce::MouseEvent &e) { moveOrExit(e, true); }

void TreeItemMouseComponent::moveOrExit(const juce::MouseEvent &e, bool exit)
{
    auto *c = content();
    if (!c)
        return;
    const auto u = e.getEventRelativeTo(c);
    auto *under = itemUnder(*c, u.getPosition());
    auto *h = hooked(under);
    TreeItemMouseFacts f = factsOver(under, u);
    f.wants = h && h->wantsMouseMove(u);
    switch (treeItemMoveAction(f)) {
    case TreeItemMouseAction::tree:
        if (exit)
            c->mouseExit(e);
        else
            c->mouseMove(e);
        break;
    case TreeItemMouseAction::nothing:
        break;
    case TreeItemMouseAction::item:
        if (exit)
            h->itemMouseExit(movedTo(u, *under));
        else
            h->itemMouseMove(movedTo(u, *under));
        break;
    }
}

void TreeItemMouseComponent::mouseDown(const juce::MouseEvent &e)
{
    pressTaken = false;
    pressTree = nullptr;
    pressItem = nullptr;
    auto *c = content();
    if (!c)
        return;
    const auto u = e.getEventRelativeTo(c);
    auto *under = itemUnder(*c, u.getPosition());
    auto *h = hooked(under);
    TreeItemMouseFacts f = factsOver(under, u);
    f.enabled = c->isEnabled();
    f.wants = f.enabled && h && h->wantsMouseClick(u);
    const auto d = treeItemPressDecision(f);
    if (!d.takeAsMouseDown) {
        c->mouseDown(e);  // the tree's own press (it does nothing more itself when disabled or off the rows)
        return;
    }
    resetTreePress(*c, u);
    pressTaken = true;
    pressItem = h;
    pressTree = h->getOwnerView();
    if (d.callHook)
        h->itemMouseDown(u);
}

void TreeItemMouseComponent::mouseDrag(const juce::MouseEvent &e)
{
    auto *c = content();
    if (!c)
        return;
    const auto u = e.getEventRelativeTo(c);
    if (e.mouseWasDraggedSinceMouseDown()) {
        if (auto *under = itemUnder(*c, u.getPosition())) {
            auto *h = hooked(under);
            TreeItemMouseFacts f = factsOver(under, u);
            f.wants = h && h->wantsMouseDrag(u);
            switch (treeItemDragAction(f)) {
            case TreeItemMouseAction::tree:
                break;
            case TreeItemMouseAction::nothing:
                return;
            case TreeItemMouseAction::item:
                h->itemDrag(movedTo(u, *under));
                return;
            }
        } else if (auto *tree = item ? item->getOwnerView() : nullptr) {
            // Above or below every row: the first row that wants the drag gets it, unmoved.
            MouseHookTreeViewItem *first = nullptr;
            const int rows = tree->getNumRowsInTree();
            for (int r = 0; r < rows && !first; ++r)
                if (auto *h = hooked(tree->getItemOnRow(r)); h && h->wantsMouseDrag(u))
                    first = h;
            switch (treeItemDragOffRowsAction(first != nullptr, u.x < 0, buttonsShown())) {
            case TreeItemMouseAction::tree:
                break;
            case TreeItemMouseAction::nothing:
                return;
            case TreeItemMouseAction::item:
                first->itemDrag(u);
                return;
            }
        }
    }
    c->mouseDrag(e);
}

void TreeItemMouseComponent::mouseUp(const juce::MouseEvent &e)
{
    auto *c = content();
    if (!pressTaken) {
        if (c)
            c->mouseUp(e);
        return;
    }
    pressTaken = false;
    auto *tree = pressTree.getComponent();
    pressTree = nullptr;
    if (c)
        c->mouseMove(e);  // the open/close button under the pointer
    // An item that left its tree (or its tree that went) since the press never gets the release.
    MouseHookTreeViewItem *h = pressItem.get();
    pressItem = nullptr;
    if (!h || !c || !isInTree(h, tree))
        return;
    h->itemMouseUp(e.getEventRelativeTo(c));
}

void TreeItemMouseComponent::mouseDoubleClick(const juce::MouseEvent &e)
{
    if (auto *c = content())
        c->mouseDoubleClick(e);
}
