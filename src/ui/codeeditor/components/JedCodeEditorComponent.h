/*
** The code editor of every editor window and code box: the system's extended code editor on a document, with
** the paste key handed to the owning object, Ctrl+Return to evaluate, Escape closing the owner's find bar,
** automatic indentation of a new line, colours from the theme's named colours, and listeners (annotations, the
** code box) told of evaluation, scrolling and font changes. It announces key-driven caret moves as change
** messages (the status line follows them, asynchronously).
** Invariants: a listener is in the list at most once; listeners are called last added first, and one removed
** during a walk is not called after. Main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_JEDCODEEDITORCOMPONENT_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_JEDCODEEDITORCOMPONENT_H

#include "kernel/types.h"
#include "ui/codeeditor/extensions/PlixCodeEditorComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

class JedCodeEditorComponent : public PlixCodeEditorComponent, public juce::ChangeBroadcaster {
public:
    /* What an editor's followers hear; each has an empty default. */
    class JedListener {
    public:
        virtual ~JedListener() = default;
        virtual void evaluate() {}
        virtual void codeEditorFirstLineChanged() {}
        virtual void codeEditorFontChanged() {}
    };

    /* The editor on the document with the tokeniser (null: plain text); neither is owned. */
    JedCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~JedCodeEditorComponent() override;

    /* The kernel object the editor serves (an editor window object or a code box); not owned. */
    void setOwner(object *o) noexcept { owner = o; }
    object *getOwner() const noexcept { return owner; }

    void paint(juce::Graphics &g) override;
    /* A press takes the keyboard: also one handed on by the box component of a code box in an unlocked
       patcher, which reaches the editor without the library's own focus step. */
    void mouseDown(const juce::MouseEvent &e) override;
    bool keyPressed(const juce::KeyPress &key) override;
    /* The indentation of a new line (plain text: none). */
    void insertNewLine(const juce::String &lineBreak) override;
    /* The token around the position held in end: names, numbers with their point. */
    void detectToken(juce::CodeDocument::Position &start, juce::CodeDocument::Position &end) override;

    /* Inserts the clipboard's text at the caret as typed text; compressed patcher text goes in expanded
       (within a bound; text beyond it stays as it is). */
    void handlePaste();
    /* Whether the rest of the caret's line, its line break included, is white space. */
    bool whitespaceUntilEnd() const;
    /* Reads the theme's named colours into the editor's colours, then the tokeniser's scheme. */
    void updateColors();
    /* Whether the top-level window holding the editor is the active one. */
    bool isInActiveWindow() const;

    void addListener(JedListener *l);
    void removeListener(JedListener *l);
    void callEvaluate();
    void callFirstLineChanged();
    void callFontChanged();

    /* The most a pasted compressed patcher text may expand to, in bytes. */
    static constexpr long pasteExpansionLimit = 16L << 20;

private:
    template <typename Fn> void callListeners(Fn fn);

    object *owner = nullptr;
    juce::Array<JedListener *> listeners;
    int lastFirstLine = 0;
    juce::Font lastFont;
    juce::CodeTokeniser *tokeniser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedCodeEditorComponent)
};

#endif
