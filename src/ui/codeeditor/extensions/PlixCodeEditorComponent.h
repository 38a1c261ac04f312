/*
** The GUI library's code editor with the system's key handling: Ctrl and an arrow go to the ends of the
** document and the line, Left and Right briefly mark the bracket matching the one passed over, and Ctrl+]
** and Ctrl+[ indent and outdent the selected lines by the tab string as one undo step that keeps the
** selection. Every editor of the system (editor windows and code boxes) derives from it.
** Invariants: the block-edit flag is set only while a block indent or outdent runs; main thread only.
*/
#ifndef PLIX_UI_CODEEDITOR_EXTENSIONS_PLIXCODEEDITORCOMPONENT_H
#define PLIX_UI_CODEEDITOR_EXTENSIONS_PLIXCODEEDITORCOMPONENT_H

#include "ui/codeeditor/extensions/CodeEditorKeyRules.h"

#include <juce_gui_extra/juce_gui_extra.h>

class PlixCodeEditorComponent : public juce::CodeEditorComponent {
public:
    /* The editor on the document, tokenised by tokeniser (null: plain text); neither is owned. */
    PlixCodeEditorComponent(juce::CodeDocument &document, juce::CodeTokeniser *tokeniser);
    ~PlixCodeEditorComponent() override;

    /* The key table of CodeEditorKeyRules, acted on; a used key carries out the pending display updates. */
    bool keyPressed(const juce::KeyPress &key) override;

    /* What one step of block indent adds or removes: a tab, or the tab size in spaces when the editor types
       spaces for the tab key. */
    juce::String tabString() const;

    /* Block indent (true) or outdent of the lines from the selection start's to the selection end's (the
       caret's line without a selection), as one undo step; nothing on a read-only editor. */
    void blockIndent(bool indent);

    /* The facts the key rules decide on. */
    static CodeEditorKeyRules::Facts factsOf(const juce::KeyPress &key, bool readOnly);

private:
    bool act(CodeEditorKeyRules::Action action, bool extend);
    void moveWithBracketRule(bool right, bool extend);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixCodeEditorComponent)
};

#endif
