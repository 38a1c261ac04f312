/*
** The find bar of a patcher window as the view sees it: the window's frame owns the bar (it sits above the
** view); the view opens it for itself, runs the searches and writes the results back through these calls.
** Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERFINDBAR_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERFINDBAR_H

#include <juce_core/juce_core.h>

#include "kernel/types.h"

class PatcherFindBar {
public:
    virtual ~PatcherFindBar() = default;

    /* The object told of the user's actions in the bar; null: none. */
    virtual void setFindMaster(object *master) = 0;
    virtual object *getFindMaster() const = 0;
    virtual juce::String getFindText() const = 0;
    /* Replaces the text without telling the master. */
    virtual void setFindText(const juce::String &text) = 0;
    /* Option bits the bar keeps for its master and does not read. */
    virtual unsigned long getFindFlags() const = 0;
    virtual void setFindFlags(unsigned long flags) = 0;
    virtual void setFindResult1Text(const juce::String &text) = 0;
    virtual void setFindResult2Text(const juce::String &text) = 0;
    /* Enables or disables stepping and selecting all together. */
    virtual void setFindEnablement(bool enabled) = 0;
};

#endif
