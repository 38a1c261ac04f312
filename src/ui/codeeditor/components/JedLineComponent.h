/*
** The status line at the bottom of an editor window: the line under the mouse pointer in the editor, the
** caret's line, and at the right the error status that the editor window's owner supplies; a status that
** names a line ("... line 12 ...") is a link that selects that line. It hears the editor's mouse events and
** its caret-move change messages.
** Invariants: hoverLine is -1 whenever the pointer is outside the editor and the bar; main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_JEDLINECOMPONENT_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_JEDLINECOMPONENT_H

#include "kernel/types.h"

#include <juce_gui_extra/juce_gui_extra.h>

class JedTextEditor;

class JedLineComponent : public juce::Component, public juce::ChangeListener {
public:
    /* The bar of the editor window object owner over its text editor (neither owned). */
    JedLineComponent(object *owner, JedTextEditor &textEditor);
    ~JedLineComponent() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void changeListenerCallback(juce::ChangeBroadcaster *source) override;

    /* Reads the caret's line: true when it changed. */
    bool getCaretPosition();
    /* The owner's error status ("geterrorstatus"), or empty. */
    juce::String getErrorStatus() const;
    /* The width the status takes: its text in the system font at 13 points plus 15, or the whole bar when that
       is more than half of it. */
    int errorStatusWidth(const juce::String &status) const;
    bool mouseOverErrorStatus(const juce::MouseEvent &e) const;
    /* Sends the owner "selectline" with the line the status names, if it names one. */
    void selectErrorStatusLine();
    /* The left text: "Cursor Line: n   Insertion Point Line: m" as far as they are known. */
    juce::String lineStatusText() const;

    int getHoverLine() const noexcept { return hoverLine; }
    int getCaretLine() const noexcept { return caretLine; }
    bool isOverErrorStatus() const noexcept { return overErrorStatus; }

    static juce::Font statusFont();

private:
    object *owner;
    JedTextEditor &textEditor;
    int hoverLine = -1;
    int caretLine = -1;
    bool overErrorStatus = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedLineComponent)
};

#endif
