/*
** The save-by-name strip of a patcher window frame: a narrow strip beside the toolbar button of a command,
** with a clearable field proposing a name. Return confirms; Escape or the field losing the focus cancels; the
** strip then says what happened and fades away, offering a "View in Browser" link after a confirmed save of
** two boxes or more. It knows nothing of what is saved: its owner object answers its questions and receives
** the answer by message ("getcount", "gettext", "getcmd", "savebynamereturnkey", "savebynamefocuslost",
** "savebynamedescriptionstring", "savebynamesuccessstring", "disappeartime", "editclicked", "cleanup").
** Invariants: the strip is made once with its frame and reused; it holds at most one owner, and every owner
** it lets go of gets "cleanup" exactly once (after the fade, when replaced, or with the frame); it listens to
** the frame's moves only during an entry. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_SAVEBYNAMECOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_SAVEBYNAMECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>

class ClearableTextEditor;
class PatcherFrameComponent;
class UnderlinedButton;

class SaveByNameComponent : public juce::Component,
                            public juce::TextEditor::Listener,
                            public juce::Button::Listener,
                            public juce::Timer,
                            public juce::ComponentListener,
                            private juce::ChangeListener {
public:
    static constexpr int stripWidth = 310;
    static constexpr int textInset = 18;
    static constexpr int phaseTextWidth = 100;
    static constexpr int cancelledMs = 1000;
    static constexpr int confirmedMs = 3000;
    static constexpr int fadeMs = 400;
    static constexpr int fallbackHeight = 30; // the strip's height without a toolbar item to stand beside

    /* What the strip shows. */
    enum Phase { hidden, entry, cancelledResult, confirmedResult };

    explicit SaveByNameComponent(PatcherFrameComponent &frame);
    ~SaveByNameComponent() override;

    /* Takes the owner (the one before gets "cleanup") and asks it for its count. */
    void setOwner(object *owner);
    object *getOwner() const noexcept { return owner; }
    /* true: shows the strip for an entry; false: ends the entry. */
    void activate(bool on);
    /* Places the strip beside the toolbar item of the owner's command; at the frame's bottom left when no such
       item shows. */
    void layout();

    Phase getPhase() const noexcept { return phase; }
    /* The text painted at the left: the owner's during an entry and after a confirmed one, else the strip's. */
    juce::String getPhaseText() const;
    ClearableTextEditor &getField() const noexcept { return *editor; }
    UnderlinedButton &getLink() const noexcept { return *link; }
    bool isFadePending() const noexcept { return fadePending; }

    /* The field's and link's bounds in a strip w x h (see resized). */
    static juce::Rectangle<int> fieldBounds(int w, int h);
    static juce::Rectangle<int> linkBounds(int w, int h);
    /* Where a strip stands beside an item at itemBounds (frame coordinates) in a frame frameWidth wide. */
    static juce::Rectangle<int> stripBounds(juce::Rectangle<int> itemBounds, int frameWidth);

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked(juce::Button *) override;
    void textEditorEscapeKeyPressed(juce::TextEditor &) override;
    void textEditorFocusLost(juce::TextEditor &) override;
    void textEditorReturnKeyPressed(juce::TextEditor &) override;
    void textEditorTextChanged(juce::TextEditor &) override;
    void componentMovedOrResized(juce::Component &, bool wasMoved, bool wasResized) override;

private:
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    void endEntry(bool confirmed);
    void fadeOut();
    void releaseOwner(bool frameClosing);
    juce::String askText(const char *message) const;

    PatcherFrameComponent &frame;
    std::unique_ptr<ClearableTextEditor> editor;
    std::unique_ptr<UnderlinedButton> link;
    object *owner = nullptr;
    long count = 1;
    bool done = false;
    bool returned = false;
    bool cancelled = false;
    bool fadePending = false;
    bool hovered = false;
    bool fading = false;
    bool listening = false;
    Phase phase = hidden;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveByNameComponent)
};

#endif
