/*
** The canvas's selection operations: the atom-list getters and setters the view object uses, the hidden
** lists, and the rubber band's rectangle rule. The rule walks every box (and cord) shown once per call, reading
** the model where an item has no component: the rubber band asks once per drag step, and the set change that
** follows costs only what changed. Select All takes every box and cord from the records, reading no rectangle.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"

#include "patcher/groups/jboxgroup.h"

#include <cassert>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// What an atom of a selection list names: an object itself, or a box by scripting name or id.
void *objectOfAtom(PatcherCanvasHost &host, atom *a)
{
    switch (atom_gettype(a)) {
    case A_OBJ:
        return atom_getobj(a);
    case A_SYM:
        return atom_getsym(a) != nullptr ? host.findBox(atom_getsym(a)) : nullptr;
    default:
        return nullptr;
    }
}

std::unordered_set<void *> objectsOfAtoms(PatcherCanvasHost &host, long n, atom *atoms)
{
    std::unordered_set<void *> objects;
    for (long i = 0; atoms != nullptr && i < n; ++i)
        if (void *o = objectOfAtom(host, atoms + i))
            objects.insert(o);
    return objects;
}

// A new array of object atoms; -1 (and nothing made) when there are none.
long objectArray(const std::vector<void *> &objects, long *count, atom **atoms)
{
    if (objects.empty())
        return -1;
    auto *a = (atom *)sysmem_newptrclear((t_ptr_size)(objects.size() * sizeof(atom)));
    if (a == nullptr)
        return -1;
    for (size_t i = 0; i < objects.size(); ++i)
        atom_setobj(a + i, objects[i]);
    *count = (long)objects.size();
    *atoms = a;
    return 0;
}

} // namespace

long PatcherComponent::getSelectedBoxes(long *count, atom **atoms, long before, long after)
{
    assert(systhread_ismainthread());
    if ((bool)host.getViewAttribute("ismappingenabled")) {
        // While the view maps, no selection is reported.
        if (count != nullptr)
            *count = 0;
        if (atoms != nullptr)
            *atoms = nullptr;
        return -1;
    }
    return selectedBoxes.getSelectedObjects(count, atoms, before, after);
}

long PatcherComponent::getSelectedLines(long *count, atom **atoms)
{
    assert(systhread_ismainthread());
    if ((bool)host.getViewAttribute("ismappingenabled")) {
        if (count != nullptr)
            *count = 0;
        if (atoms != nullptr)
            *atoms = nullptr;
        return -1;
    }
    return selectedCords.getSelectedObjects(count, atoms, 0, 0);
}

void PatcherComponent::setSelectedBoxes(long n, atom *atoms)
{
    assert(systhread_ismainthread());
    const bool presentation = getPresentation();
    std::vector<void *> list;
    for (long i = 0; atoms != nullptr && i < n; ++i) {
        void *b = objectOfAtom(host, atoms + i);
        if (showsBox(b) && (!presentation || isBoxInPresentation(b)))
            list.push_back(b);
    }
    selectedBoxes.setSelectedObjects(list);
}

void PatcherComponent::setSelectedLines(long n, atom *atoms)
{
    assert(systhread_ismainthread());
    if (getPresentation())
        return;
    std::vector<void *> list;
    for (long i = 0; atoms != nullptr && i < n; ++i)
        if (void *c = objectOfAtom(host, atoms + i); showsCord(c))
            list.push_back(c);
    selectedCords.setSelectedObjects(list);
}

long PatcherComponent::getHiddenBoxes(long *count, atom **atoms)
{
    if (count == nullptr || atoms == nullptr)
        return -1;
    *count = 0;
    *atoms = nullptr;
    std::vector<void *> hidden;
    for (const ShownBox &b : shownBoxes)
        if (isBoxHidden(b.model))
            hidden.push_back(b.model);
    return objectArray(hidden, count, atoms);
}

long PatcherComponent::getHiddenLines(long *count, atom **atoms)
{
    if (count == nullptr || atoms == nullptr)
        return -1;
    *count = 0;
    *atoms = nullptr;
    std::vector<void *> hidden;
    for (const ShownCord &c : shownCords)
        if (isCordHidden(c.model))
            hidden.push_back(c.model);
    return objectArray(hidden, count, atoms);
}

long PatcherComponent::setHiddenBoxes(long n, atom *atoms)
{
    assert(systhread_ismainthread());
    const auto named = objectsOfAtoms(host, n, atoms);
    std::vector<void *> all;
    for (const ShownBox &b : shownBoxes)
        all.push_back(b.model);
    for (void *b : all)
        setBoxHidden(b, named.count(b) != 0);
    return 0;
}

long PatcherComponent::setHiddenLines(long n, atom *atoms)
{
    assert(systhread_ismainthread());
    const auto named = objectsOfAtoms(host, n, atoms);
    std::vector<void *> all;
    for (const ShownCord &c : shownCords)
        all.push_back(c.model);
    for (void *c : all)
        setCordHidden(c, named.count(c) != 0);
    return 0;
}

namespace {

// A grouped box brings its group instead of itself; handleGroup answers whether the group decided.
template <class HandleGroup>
void addBoxOrGroup(std::vector<void *> &list, void *o, BoxComponent *bc, HandleGroup &&handleGroup)
{
    std::vector<PatcherCanvasBox *> group;
    if (bc && handleGroup(bc, &group)) {
        for (PatcherCanvasBox *g : group)
            list.push_back(g->getBoxObject());
    } else {
        list.push_back(o);
    }
}

} // namespace

void PatcherComponent::selectAll()
{
    assert(systhread_ismainthread());
    if (getLocked())
        return;
    const bool presentation = getPresentation();
    const bool foreground = foregroundBoxLayer->isVisible();
    const bool background = backgroundBoxLayer->isVisible() && !(bool)host.getPatcherAttribute("bglocked");
    std::vector<void *> list;
    list.reserve(shownBoxes.size());
    for (const ShownBox &sb : shownBoxes) {
        void *o = sb.model;
        PatcherCanvasBox *b = sb.component.get();
        const t_jbox *jb = b ? nullptr : static_cast<const t_jbox *>(o);
        if (!((b ? b->isBackground() : jb->b_background != 0) ? background : foreground))
            continue;
        if (presentation && !(b ? b->isInPresentation() : jb->b_presentation != 0))
            continue;
        auto *bc = sb.made && jboxgroup_boxisgrouped(static_cast<t_jbox *>(o))
                       ? dynamic_cast<BoxComponent *>(boxComponentFromBox(o))
                       : dynamic_cast<BoxComponent *>(b);
        addBoxOrGroup(list, o, bc, [this](BoxComponent *g, std::vector<PatcherCanvasBox *> *out) {
            return handleBoxGroup(g, out);
        });
    }
    selectedBoxes.setSelectedObjects(list);
    if (presentation)
        return;
    list.clear();
    if (cordLayer->isVisible())
        for (const ShownCord &sc : shownCords)
            list.push_back(sc.model);
    selectedCords.setSelectedObjects(list);
}

void PatcherComponent::selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle)
{
    assert(systhread_ismainthread());
    if (rect == nullptr || getLocked())
        return;
    const bool presentation = getPresentation();
    if (boxes) {
        const bool foreground = foregroundBoxLayer->isVisible();
        const bool background = backgroundBoxLayer->isVisible() && !(bool)host.getPatcherAttribute("bglocked");
        std::vector<void *> list;
        // Each box read once, from its component or (made by the maker) from the box: a walk of records, with no
        // look-up by object.
        const int modelMargin = (int)std::lround(BoxComponent::getMargin() * getZoomFactor());
        for (const ShownBox &sb : shownBoxes) {
            void *o = sb.model;
            PatcherCanvasBox *b = sb.component.get();
            const t_jbox *jb = b ? nullptr : static_cast<const t_jbox *>(o);
            if (!((b ? b->isBackground() : jb->b_background != 0) ? background : foreground))
                continue;
            if (presentation && !(b ? b->isInPresentation() : jb->b_presentation != 0))
                continue;
            // The rubber band meets the box, not its margin.
            const int margin = b ? b->getMarginForScreen() : modelMargin;
            const auto placed = b ? b->getPlacedBounds() : placedBoundsOf(sb);
            const bool inside = placed.reduced(margin).intersects(*rect);
            const bool before = toggle && (b ? (bool)b->getProperties()[PROP_SELECTED_AT_DRAG_START]
                                             : selectedAtDragStart.count(o) != 0);
            if (toggle ? inside != before : inside) {
                auto *bc = sb.made && jboxgroup_boxisgrouped(static_cast<t_jbox *>(o))
                               ? dynamic_cast<BoxComponent *>(boxComponentFromBox(o))
                               : dynamic_cast<BoxComponent *>(b);
                addBoxOrGroup(list, o, bc, [this](BoxComponent *g, std::vector<PatcherCanvasBox *> *out) {
                    return handleBoxGroup(g, out);
                });
            }
        }
        selectedBoxes.setSelectedObjects(list);
    }
    if (cords && !presentation) {
        std::vector<void *> list;
        if (cordLayer->isVisible())
            for (ShownCord &sc : shownCords) {
                void *o = sc.model;
                const bool inside = cordIntersects(sc, *rect);
                const bool before = toggle && (sc.component ? (bool)sc.component->getProperties()[PROP_SELECTED_AT_DRAG_START]
                                                            : selectedAtDragStart.count(o) != 0);
                if (toggle ? inside != before : inside)
                    list.push_back(o);
            }
        selectedCords.setSelectedObjects(list);
    }
}

void PatcherComponent::updateSelectedBoxesForView()
{
    selectedBoxes.updateSelectionForView();
}

void (*PatcherComponent::selectionChangedHook)(PatcherComponent &) = nullptr;

void PatcherComponent::notifySelectionChanged(symbol *)
{
    // The next Duplicate of a new selection uses the controller's own offset again.
    previousDuplicateSpan = {};
    // A selection changed by the canvas's own drag (a rubber band) makes that press end as one that ended a
    // connection: its mouse-up then handles the hover the same way.
    if (mouseState.inCanvasDrag) {
        mouseState.connectionEnded = true;
        if (connector)
            connector->setConnectionEndedDuringPress(true);
    }
    // The scaling overlay framed the old selection: it goes, and the selected boxes get their handles back.
    // (Not while its own drag runs: a drag changes no selection, and the overlay is then on the call stack.)
    if (scalingOverlay && !scalingOverlay->isMovingBegun()) {
        scalingOverlay.reset();
        for (PatcherCanvasBox *b : selectedBoxes.getMadeComponents())
            selectedBoxes.updateComponent(b);
    }
    if (selectionChangedHook)
        selectionChangedHook(*this);
}
