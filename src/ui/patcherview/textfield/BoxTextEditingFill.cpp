/*
** The box text field's answers for the canvas's record of in-place editing (keys/BoxTextEditing.h) that are
** more than one call of the box component: the editor's own commands, and the text being edited. The
** component owns the field's editor; a box without one edits nothing.
*/
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"

#include "kernel/symbols/commonsyms.h"

void boxtextediting_command(BoxComponent &box, symbol *s)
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

juce::String boxtextediting_text(BoxComponent &box)
{
    TextfieldComponent *field = box.getTextfieldComponent();
    TextfieldTextEditor *editor = field ? field->getEditor() : nullptr;
    return editor ? editor->getText() : juce::String();
}
