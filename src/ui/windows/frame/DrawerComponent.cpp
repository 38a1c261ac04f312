/*
** The sidebar drawer: a weakly held content filling it, and the width the drawer controller remembers.
*/
#include "ui/windows/frame/DrawerComponent.h"

#include "ui/windows/frame/MessageThreadCheck.h"
#include "ui/windows/frame/PatcherFrameHost.h"

#include <cassert>

// Opens at the width the host reports and hands later widths back through storeWidth, which
// records a width but does not resize the drawer. Replacing the content detaches the old component
// without deleting it, and content deleted elsewhere simply reads as null.
DrawerComponent::DrawerComponent(PatcherFrameHost &h) : host(h)
{
    assert(onMessageThread());
    storedWidth = juce::jmax(0, host.getDrawerControllerWidth());
    setSize(storedWidth, getHeight());
}

DrawerComponent::~DrawerComponent() = default;

void DrawerComponent::setContentComponent(juce::Component *component)
{
    assert(onMessageThread());
    if (component == content.get())
        return;
    if (auto *old = content.get())
        removeChildComponent(old);
    content = component;
    if (component != nullptr) {
        component->setTopLeftPosition(0, 0);
        addAndMakeVisible(component);
    }
    // Called directly, because a change of content leaves the drawer's size as it was and so
    // brings no resize callback.
    resized();
}

void DrawerComponent::storeWidth(int width)
{
    storedWidth = juce::jmax(0, width);
    host.setDrawerControllerWidth(storedWidth);
}

void DrawerComponent::resized()
{
    if (auto *c = content.get())
        c->setBounds(getLocalBounds());
    assert(content.get() == nullptr || (getNumChildComponents() == 1 && getChildComponent(0) == content.get()));
}
