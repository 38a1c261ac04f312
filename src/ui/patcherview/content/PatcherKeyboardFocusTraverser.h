/*
** Keyboard focus between the boxes of a locked patcher, along each box's "nextfocus" and "prevfocus"
** names. Anything else (an unlocked view, a component that is not a box, a name that finds no box or a box
** that takes no focus) falls back: forwards to the content component, backwards to the canvas.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONTENT_PATCHERKEYBOARDFOCUSTRAVERSER_H
#define PLIX_UI_PATCHERVIEW_CONTENT_PATCHERKEYBOARDFOCUSTRAVERSER_H

#include "ui/patcherview/content/PatcherContentOwner.h"

class PatcherKeyboardFocusTraverser : public juce::KeyboardFocusTraverser {
public:
    /* content: the content component, the forward fallback. */
    PatcherKeyboardFocusTraverser(PatcherContentOwner &owner, juce::Component &content);

    juce::Component *getNextComponent(juce::Component *current) override;
    juce::Component *getPreviousComponent(juce::Component *current) override;
    juce::Component *getDefaultComponent(juce::Component *parent) override;

private:
    juce::Component *follow(juce::Component *current, bool next);

    PatcherContentOwner &owner;
    juce::Component &content;
};

#endif
