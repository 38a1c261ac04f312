/*
** The text document of one editor (an editor window's or a code box's view): the document with its undo
** history, the tokeniser its owning object's "syntax" chooses, and the annotation component that holds the
** code editor. It keeps the owning object's "dirty" in step with the document: every change sets it to
** whether the document differs from its save point, so undoing back to the saved text clears it.
** Invariants: the document outlives the editor on it (the annotation component goes first); main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_COMPONENTS_JEDTEXTEDITOR_H
#define PLIX_UI_CODEEDITOR_COMPONENTS_JEDTEXTEDITOR_H

#include "kernel/types.h"

#include "ui/codeeditor/components/DocumentFind.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class JedCodeAnnotationComponent;
class JedCodeEditorComponent;

class JedTextEditor : public juce::CodeDocument::Listener {
public:
    /* The document and its editor for the owning object (not owned; may be null). */
    explicit JedTextEditor(object *owner);
    ~JedTextEditor() override;

    void codeDocumentTextInserted(const juce::String &newText, int insertIndex) override;
    void codeDocumentTextDeleted(int startIndex, int endIndex) override;
    /* A block indent changes the text in place: "dirty" follows it as it follows any other change. */
    void codeDocumentTextRangeChanged(int startIndex, int endIndex) override;

    /* The tokeniser for an object's "syntax": ".cpp", ".js", ".kolvoexpr", ".lua"; null for anything else. */
    static std::unique_ptr<juce::CodeTokeniser> createTokeniserFromType(object *o);

    /* Replaces the whole text; with reset the undo history goes, the save point is set and "dirty" is 0. The
       caret goes to 0. (flag has no effect.) */
    void setText(const juce::String &text, bool flag, bool reset);
    /* Line breaks made uniform as one undoable edit; the caret goes to 0. */
    void normalize();
    void setCaretPosition(int offset);

    juce::CodeDocument &getDocument() noexcept { return document; }
    /* The document's text as find sees it, kept until the next change. */
    DocumentFind::Snapshot &getFindText() noexcept { return findText; }
    JedCodeAnnotationComponent &getAnnotationComponent() const noexcept { return *annotationComponent; }
    JedCodeEditorComponent &getCodeEditor() const;
    juce::CodeTokeniser *getTokeniser() const noexcept { return tokeniser.get(); }
    object *getOwner() const noexcept { return owner; }

private:
    void codeDocumentChanged();

    object *owner;
    juce::CodeDocument document;
    DocumentFind::Snapshot findText{document};
    std::unique_ptr<juce::CodeTokeniser> tokeniser;
    std::unique_ptr<JedCodeAnnotationComponent> annotationComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JedTextEditor)
};

#endif
