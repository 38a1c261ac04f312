/*
** The editor of a box's text (see TextfieldTextEditor.h). Every key goes through the box before the
** GUI library sees it; Return and Tab may end the edit, and ending it may free the box, the component
** and this editor, so each step after such a call checks a safe pointer first.
*/
#include "ui/patcherview/textfield/TextfieldTextEditor.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldEditing.h"

#include <cassert>

TextfieldTextEditor::TextfieldTextEditor(BoxComponent &box, TextfieldComponent &field)
    : boxComponent(box), fieldComponent(field)
{
}

TextfieldTextEditor::~TextfieldTextEditor()
{
    assert(depth >= 0);
}

void TextfieldTextEditor::mouseEnter(const juce::MouseEvent &e)
{
    // The pointer left the canvas for the text: the attribute-panel button of a box goes, unless a button is
    // held down (its own press may still be on it).
    if (!e.mods.isAnyMouseButtonDown())
        if (CanvasOverlays *overlays = boxComponent.getCanvas().getHost().getCanvasOverlays())
            if (overlays->getInspectorButton())
                overlays->showInspectorButtonFor(nullptr);
    juce::TextEditor::mouseEnter(e);
}

void TextfieldTextEditor::mouseDown(const juce::MouseEvent &e)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    juce::TextEditor::mouseDown(e);
    if (!self)
        return;
    const juce::String text = getText();
    if (text.isEmpty())
        return;
    const int at = getCaretPosition();
    const juce::juce_wchar c = text[juce::jmin(at, text.length() - 1)];
    const auto range = textfieldediting::wordAt(text, at);
    boxComponent.textfieldComponentMouseDownOnCharacter(at, c, text.substring(range.getStart(), range.getEnd()));
}

void TextfieldTextEditor::textChanged()
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    fieldComponent.editorTextChanged();
    if (self)
        juce::TextEditor::textChanged();
}

bool TextfieldTextEditor::keyPressed(const juce::KeyPress &key)
{
    handleKey(key);
    return true;
}

bool TextfieldTextEditor::handleKey(const juce::KeyPress &asPressed)
{
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (fieldComponent.popupTakesKey(asPressed))
        return true;
    juce::KeyPress key = asPressed;
    if (!boxComponent.keyPressedFilter(key) || !self)
        return true;
    const bool wantsReturn = fieldComponent.fieldFlag("wantsreturn");
    const bool wantsTab = fieldComponent.fieldFlag("wantstab");
    const bool objectBox = object_classname(boxComponent.getBox()) == csym_newobj;
    const auto decision = textfieldediting::decideKey(key, objectBox, wantsReturn, wantsTab);
    if (decision.endsEdit) {
        endEditByKey(asPressed, decision.key.getKeyCode() == juce::KeyPress::returnKey);
        return true;
    }
    depth++;
    juce::TextEditor::keyPressed(decision.key);
    if (!self)
        return true;
    depth--;
    if (asPressed.getKeyCode() != juce::KeyPress::tabKey)
        boxComponent.editorKeyPressed(asPressed);
    return true;
}

void TextfieldTextEditor::endEditByKey(const juce::KeyPress &asPressed, bool isReturn)
{
    BoxComponent &box = boxComponent;
    PatcherComponent &canvas = box.getCanvas();
    symbol *cls = object_classname(box.getBox());
    if ((cls != csym_newobj && cls != csym_message && cls != csym_comment) || canvas.getLocked()) {
        box.endEdit();
        return;
    }
    // Ending the edit may replace the box (a new object box): it is found again by its moniker.
    t_jpatcher *p = jbox_get_patcher(box.getBox());
    t_dictionary *moniker = p ? jpatcher_monikerforobject(p, reinterpret_cast<object *>(box.getBox())) : nullptr;
    const bool wasObjectBox = cls == csym_newobj;
    box.endEdit();   // this editor is gone from here on
    BoxComponent *again = nullptr;
    if (isReturn && moniker && p) {
        if (object *o = jpatcher_objectformoniker(p, reinterpret_cast<object *>(moniker)))
            again = dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(o));
        if (again)
            canvas.getSelectedBoxes().selectOnly(again);
    }
    if (moniker)
        object_free(moniker);
    if (g_plix_patching_mechanics_enabled && !canvas.getPresentation() && wasObjectBox &&
        asPressed.getModifiers().isShiftDown()) {
        canvas.keyPressed(juce::KeyPress('N', juce::ModifierKeys::shiftModifier, 'N'), again);
        return;
    }
    if (canvas.hasKeyboardFocus(true) && !canvas.hasKeyboardFocus(false))
        canvas.grabKeyboardFocus();
}

void TextfieldTextEditor::insertTextAtCaret(const juce::String &text)
{
    const t_eventcontext *ec = eventcontext_get();
    if (ec && ec->e_variant == EVENTCONTEXT_VARIANT_KEYBOARD && depth == 0) {
        juce::Component::SafePointer<juce::Component> self;
        self = this;
        for (auto p = text.getCharPointer(); !p.isEmpty() && self; ++p)
            keyPressed(textfieldediting::keyForCharacter(*p));
        return;
    }
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    depth++;
    juce::TextEditor::insertTextAtCaret(text);
    if (self)
        depth--;
}
