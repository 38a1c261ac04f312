/*
** The box text field fills the canvas's record of in-place editing: the canvas starts, ends and feeds the
** edit of a box through its box component, which owns the field's editor. Filled once when the ui starts.
*/
#include "ui/patcherview/completion/ClassReference.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"

#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"

#include <cassert>

namespace {

bool begin(BoxComponent &box, const juce::KeyPress *key) { return box.beginEdit(key); }
void end(BoxComponent &box) { box.endEdit(); }
void insert(BoxComponent &box, const char *text) { box.insertText(text); }
void region(BoxComponent &box, int start, int end) { box.setTextHighlightedRegion(start, end - start); }
void caret(BoxComponent &box, int position) { box.setTextCaretPosition(position); }

void command(BoxComponent &box, symbol *s)
{
    if (s == csym_cut)
        box.menu_cut();
    else if (s == csym_copy)
        box.menu_copy();
    else if (s == csym_paste)
        box.menu_paste();
    else if (s == csym_clear)
        box.menu_clear();
}

juce::String text(BoxComponent &box)
{
    TextfieldComponent *field = box.getTextfieldComponent();
    TextfieldTextEditor *editor = field ? field->getEditor() : nullptr;
    return editor ? editor->getText() : juce::String();
}

} // namespace

void textfield_fillboxtextediting()
{
    assert(systhread_ismainthread());
    boxtextediting() = {begin, end, insert, region, caret, command, text};
    // What the box's completion popup tells of classes.
    classreference_fillseams();
}
