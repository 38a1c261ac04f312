/*
** MarkupComponent (MarkupComponent.h). Invariants: the hypertext listens to this component from construction
** to destruction; with a viewport the hypertext is its viewed component, never deleted by it.
*/
#include "ui/windows/markup/MarkupComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"

// Builds the hypertext with or without a viewport, keeps it sized to the host and passes link
// clicks on to the owner. resized is also the way to show newly appended text, since it lays out
// even when the size stays the same.
MarkupComponent::MarkupComponent(object *o, bool withViewport) : owner(o)
{
    if (withViewport) {
        viewport = std::make_unique<juce::Viewport>(juce::String());
        addAndMakeVisible(*viewport);
        hypertext = std::make_unique<HypertextComponent>(viewport.get());
        viewport->setViewedComponent(hypertext.get(), false);
        viewport->setWantsKeyboardFocus(false);
    } else {
        hypertext = std::make_unique<HypertextComponent>(nullptr);
        addAndMakeVisible(*hypertext);
    }
    hypertext->addLinkListener(this);
}

MarkupComponent::~MarkupComponent()
{
    hypertext->removeLinkListener(this);
    // The viewport lets go of the hypertext before either is destroyed, as each refers to the
    // other.
    if (viewport)
        viewport->setViewedComponent(nullptr, false);
    viewport.reset();
    hypertext.reset();
}

void MarkupComponent::setBorderSize(int n)
{
    hypertext->setBorder(n, n);
    resized();
    repaint();
}

void MarkupComponent::paint(juce::Graphics &g)
{
    g.fillAll(background);
}

void MarkupComponent::resized()
{
    if (viewport)
        viewport->setBounds(0, 0, getWidth(), getHeight());
    hypertext->setBounds(0, 0, getWidth(), getHeight());
    // setBounds calls resized only on a change of size, so the layout is asked for outright.
    hypertext->relayout();
}

void MarkupComponent::linkClicked(HypertextComponent &, const juce::String &target)
{
    // The string belongs to target and lasts for the call.
    if (owner)
        object_method(owner, gensym("action"), target.toRawUTF8());
}
