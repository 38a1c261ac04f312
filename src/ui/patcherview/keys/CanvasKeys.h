/*
** The keys of one canvas: what a key that reached the content component does in an editing view (nudging,
** Ctrl-arrow and Alt-arrow navigation, Tab, delete, typing into the selected box, single-key commands), then
** the key delegate and the key objects. Invariant: every key sent down to the key objects is in the held list
** until the one key-up that releases it (a press of a held key is its repeat and sends nothing). Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_KEYS_CANVASKEYS_H
#define PLIX_UI_PATCHERVIEW_KEYS_CANVASKEYS_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/keys/CanvasKeyRules.h"

#include <vector>

class PatcherComponent;

class CanvasKeys {
public:
    /* canvas: the canvas whose keys these are (it owns this and outlives it). */
    explicit CanvasKeys(PatcherComponent &canvas);

    /* A key that reached the content component; true when handled. Typing into a box runs: the content
       component -> PatcherComponent::keyPressedFromContentComponent -> here, where the rules answer
       typeIntoBox -> typeIntoBox -> the in-place editing record (BoxTextEditing.h) -> BoxComponent::beginEdit
       -> its text field. */
    bool keyPressed(const juce::KeyPress &key);
    /* Releases to the key objects (and the key delegate) every held key that is no longer down. */
    void keyStateChanged();
    /* The keys sent down to the key objects and not yet released, newest last; shared by every canvas. */
    static std::vector<juce::KeyPress> &getKeysHeld();

private:
    CanvasKeyFacts gatherFacts(const juce::KeyPress &key) const;
    bool selectNeighbour(int code);
    void leaveSelection();
    void nudge(const juce::KeyPress &key);
    bool typeIntoBox(const juce::KeyPress &key);
    bool edit(CanvasKeyAction action, const juce::KeyPress &key);
    bool followUp(const juce::KeyPress &key, bool handled);
    void tellKeyObjects(const juce::KeyPress &key);

    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CanvasKeys)
};

#endif
