/*
** An editor's document, tokeniser and editor (see JedTextEditor.h).
*/
#include "ui/codeeditor/components/JedTextEditor.h"

#include "kernel/attributes/objattr.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/components/EditorText.h"
#include "ui/codeeditor/components/JedCodeEditorComponent.h"
#include "ui/codeeditor/tokenisers/ExprCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/JSCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixCPlusPlusCodeTokeniser.h"
#include "ui/codeeditor/tokenisers/PlixLuaCodeTokeniser.h"

#include <cassert>

// Ties a document to its tokeniser, its editor and the owner's "dirty" attribute. The constructor
// makes the tokeniser first, because the editor component takes a raw pointer to it, and chooses
// it only once, so another syntax needs a new object. All document callbacks end in
// codeDocumentChanged, which drops the find snapshot and updates "dirty".
JedTextEditor::JedTextEditor(object *o) : owner(o)
{
    assert(systhread_ismainthread());
    // The system's line break: Return types it, and files are written with it.
    document.setNewLineCharacters("\n");
    tokeniser = createTokeniserFromType(owner);
    annotationComponent = std::make_unique<JedCodeAnnotationComponent>(document, tokeniser.get());
    annotationComponent->getCodeEditor().setOwner(owner);
    document.addListener(this);
}

JedTextEditor::~JedTextEditor()
{
    document.removeListener(this);
    annotationComponent.reset();   // the editor on the document, before the tokeniser it reads
    tokeniser.reset();
}

JedCodeEditorComponent &JedTextEditor::getCodeEditor() const
{
    return annotationComponent->getCodeEditor();
}

std::unique_ptr<juce::CodeTokeniser> JedTextEditor::createTokeniserFromType(object *o)
{
    // Symbols are compared by pointer, which relies on gensym giving the same symbol for the same
    // name. The names include their dot; a missing syntax or any other name means plain text.
    symbol *syntax = o ? object_attr_getsym(o, gensym("syntax")) : nullptr;
    if (!syntax)
        return nullptr;
    if (syntax == gensym(".cpp"))
        return std::make_unique<PlixCPlusPlusCodeTokeniser>();
    if (syntax == gensym(".js"))
        return std::make_unique<JSCodeTokeniser>();
    if (syntax == gensym(".kolvoexpr"))
        return std::make_unique<ExprCodeTokeniser>();
    if (syntax == gensym(".lua"))
        return std::make_unique<PlixLuaCodeTokeniser>();
    return nullptr;
}

void JedTextEditor::codeDocumentChanged()
{
    // Without this, find would go on searching the text from before the change.
    findText.invalidate();
    // Typing one character after a save sets 1, and undoing it sets 0 again.
    if (owner)
        object_attr_setchar(owner, gensym("dirty"), document.hasChangedSinceSavePoint() ? 1 : 0);
}

void JedTextEditor::codeDocumentTextInserted(const juce::String &, int)
{
    codeDocumentChanged();
}

void JedTextEditor::codeDocumentTextDeleted(int, int)
{
    codeDocumentChanged();
}

void JedTextEditor::codeDocumentTextRangeChanged(int, int)
{
    codeDocumentChanged();
}

void JedTextEditor::setText(const juce::String &text, bool, bool reset)
{
    // This already runs the change callbacks, so "dirty" may be 1 afterwards. Without reset it
    // stays so, and the replacement can be undone.
    document.replaceAllContent(text);
    if (reset) {
        document.clearUndoHistory();
        document.setSavePoint();
        // Setting the save point calls no document listener, so "dirty" has to be cleared by hand.
        if (owner)
            object_attr_setchar(owner, gensym("dirty"), 0);
    }
    setCaretPosition(0);
}

void JedTextEditor::normalize()
{
    document.replaceAllContent(EditorText::normaliseLineBreaks(document.getAllContent()));
    setCaretPosition(0);
}

void JedTextEditor::setCaretPosition(int offset)
{
    // The false moves the caret without extending a selection.
    getCodeEditor().moveCaretTo(juce::CodeDocument::Position(document, offset), false);
}
