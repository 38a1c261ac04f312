/*
** The view holder box component (see ViewHolderBoxComponent.h). Its settings are read from the box each time
** they are asked, so an inspector change holds from the next event on.
*/
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"

#include <cassert>

ViewHolderBoxComponent::ViewHolderBoxComponent(PatcherComponent &c, t_jbox *b, object *v) : BoxComponent(c, b, v)
{
    assert(systhread_ismainthread());
    assert(jbox_get_jboxview(b) != nullptr);
    b->b_growboth = 1;
    // JUCE reads these two flags in its default hitTest. This class overrides hitTest, so a true
    // answer there still brings the press to this component.
    setInterceptsMouseClicks(false, true);
    if (auto *field = getTextfieldComponent())
        field->setVisible(false);
}

std::unique_ptr<BoxComponent> ViewHolderBoxComponent::makeFor(PatcherComponent &canvas, t_jbox *box, object *view)
{
    // The choice is made once, at creation: a box that starts or stops showing its view later
    // needs a new component to change kind.
    if (jboxview_display_containingview(box))
        return std::make_unique<ViewHolderBoxComponent>(canvas, box, view);
    return std::make_unique<BoxComponent>(canvas, box, view);
}

ViewHolderBoxComponent::~ViewHolderBoxComponent()
{
    // The canvas goes with its view, freed as the box component goes; this component never deletes it.
    forgetContainedComponent();
}

long ViewHolderBoxComponent::setting(const char *name) const
{
    // The attribute is looked up before it is read, so a box that lacks it counts as having the
    // setting off.
    symbol *s = gensym(name);
    return object_attr_get(getBox(), s) ? (long)object_attr_getlong(getBox(), s) : 0;
}

bool ViewHolderBoxComponent::lockedDragScroll() const
{
    return setting("lockeddragscroll") != 0;
}

bool ViewHolderBoxComponent::takesLockedDragScroll() const
{
    if (!getCanvas().getLocked() || !lockedDragScroll())
        return false;
    // The modifiers are read at the time of the call, so the answer can change between two hit
    // tests. JUCE's command key is Ctrl outside macOS.
    const juce::ModifierKeys mods = getCanvas().getInputSource().getModifiers();
    return mods.isShiftDown() && mods.isCommandDown();
}

PatcherComponent *ViewHolderBoxComponent::getContainedCanvas() const
{
    // The canvas is asked of the view on each call and not kept, so no pointer can go stale here.
    // A view without the method, or a component of another class, gives null.
    object *containedView = jboxview_find_containedview(getBox(), getView());
    juce::Component *c = nullptr;
    if (containedView && zgetfn(containedView, csym_patchercomponent))
        object_method(containedView, csym_patchercomponent, &c);
    return dynamic_cast<PatcherComponent *>(c);
}

bool ViewHolderBoxComponent::hitTest(int x, int y)
{
    if (!getCanvas().getLocked())
        return BoxComponent::hitTest(x, y);
    // Tested before "clickthrough", so that a drag can also start over an empty spot of the
    // contained patcher.
    if (takesLockedDragScroll())
        return juce::Component::getLocalBounds().contains(x, y);
    if (setting("clickthrough") && getNumChildComponents() > 0) {
        object *containedView = jboxview_find_containedview(getBox(), getView());
        PatcherComponent *inner = getContainedCanvas();
        auto *p = containedView ? (t_jpatcher *)object_attr_getobj(containedView, csym_patcher) : nullptr;
        if (inner && p) {
            double cx = 0, cy = 0;
            // The point arrives in this component's coordinates, while the patcher's hit test
            // takes the inner canvas's.
            inner->componentPositionToCanvas(this, x, y, cx, cy);
            long kind = JBOX_HIT_NONE, part = 0;
            t_jbox *hit = nullptr;
            // Where the patcher inside has nothing, the click belongs to whatever lies under the box.
            if (jpatcher_hittest(p, containedView, &kind, &hit, &part, cx, cy) == 0 && !hit && kind == JBOX_HIT_NONE)
                return false;
        }
    }
    return BoxComponent::hitTest(x, y);
}

void ViewHolderBoxComponent::paint(juce::Graphics &, const juce::AffineTransform &) {}

bool ViewHolderBoxComponent::getOutline(juce::Colour &colour) const
{
    // Tested before the lock, so a bordered box is outlined in black in locked views too. Without
    // a border, a locked view gets false and colour is left untouched.
    if (setting("viewvisibility") && setting("border")) {
        colour = juce::Colours::black;
        return true;
    }
    if (getCanvas().getLocked())
        return false;
    colour = juce::Colours::lightblue;
    return true;
}

void ViewHolderBoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    juce::Colour colour;
    if (getOutline(colour)) {
        // The margin is taken off each side: a width of 100 with a margin of 4 gives a rectangle
        // 92 wide, starting at 4.
        const int m = getMarginForScreen();
        g.setColour(colour);
        g.drawRect(juce::Rectangle<int>(m, m, getWidth() - 2 * m, getHeight() - 2 * m), 1);
    }
    BoxComponent::paintOverChildren(g, transform);
}

void ViewHolderBoxComponent::forgetContainedComponent()
{
    dropContainedComponent();
}
