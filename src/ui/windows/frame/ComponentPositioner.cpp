/*
** Gluing a component to an anchor's edge. Anchor and positioned component may have different parents: the
** anchor's bounds are taken into the positioned component's parent first.
*/
#include "ui/windows/frame/ComponentPositioner.h"

#include "ui/windows/frame/MessageThreadCheck.h"

#include <cassert>

ComponentPositioner::ComponentPositioner(juce::Component &a, juce::Component &p, int e, bool mo)
    : edge(e), moveOnly(mo)
{
    assert(onMessageThread());
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its
    // parameter after the kernel's object type, which -Wshadow reports wherever both are in view.
    anchor = &a;
    positioned = &p;
    a.addComponentListener(this);
    updateBounds();
}

ComponentPositioner::~ComponentPositioner()
{
    if (auto *a = anchor.getComponent())
        a->removeComponentListener(this);
}

juce::Rectangle<int> ComponentPositioner::place(juce::Rectangle<int> a, juce::Rectangle<int> r, int e, bool mo,
                                                int off)
{
    switch (e) {
    case leftEdge: {
        const int f = a.getX() + off;
        if (mo)
            return r.withX(f - r.getWidth());
        return r.withLeft(juce::jmin(r.getX(), f)).withRight(f);
    }
    case rightEdge: {
        const int f = a.getRight() + off;
        if (mo)
            return r.withX(f);
        return {f, r.getY(), juce::jmax(0, r.getRight() - f), r.getHeight()};
    }
    case topEdge: {
        const int f = a.getY() + off;
        if (mo)
            return r.withY(f - r.getHeight());
        return r.withTop(juce::jmin(r.getY(), f)).withBottom(f);
    }
    case bottomEdge: {
        const int f = a.getBottom() + off;
        if (mo)
            return r.withY(f);
        return {r.getX(), f, r.getWidth(), juce::jmax(0, r.getBottom() - f)};
    }
    default:
        return r;
    }
}

void ComponentPositioner::updateBounds()
{
    auto *a = anchor.getComponent();
    auto *p = positioned.getComponent();
    if (a == nullptr || p == nullptr)
        return;
    auto anchorBounds = a->getBounds();
    auto *ap = a->getParentComponent();
    auto *pp = p->getParentComponent();
    if (ap != pp && ap != nullptr && pp != nullptr)
        anchorBounds = pp->getLocalArea(ap, anchorBounds);
    p->setBounds(place(anchorBounds, p->getBounds(), edge, moveOnly, offset));
}

void ComponentPositioner::componentMovedOrResized(juce::Component &, bool, bool)
{
    updateBounds();
}
