/*
** The text-editing operations of a box component: how the canvas starts, steers and ends the edit of a
** box's text. Each does nothing (and answers false) for a box without a text field component or one that
** shows an embedded patcher view. Main thread only.
*/
#include "ui/patcherview/boxes/BoxComponent.h"

#include "kernel/objects/class.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/mouse/MouseHider.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"

#include <cassert>

// Runs the editing of a box's text through its TextfieldComponent and the editor that exists only
// while an edit is on. This getter is the gate for most operations: it gives null for a box
// showing a patcher view even if the component exists. beginEdit asks canEdit and creates the
// component when needed, endEdit closes the editor, and the clipboard, caret and selection calls
// act on a live editor or do nothing. In the other direction the field reports keys, changed text
// and character presses here, to be passed to the completion popup and the box.
TextfieldComponent *BoxComponent::getTextfieldComponent() const
{
    return doesDisplayPatcherView() ? nullptr : textfieldComponent.get();
}

void BoxComponent::makeTextfieldComponent()
{
    // Repeated calls keep the first component, so beginEdit can call this each time.
    if (textfieldComponent || !hasTextField())
        return;
    textfieldComponent = std::make_unique<TextfieldComponent>(*this);
    // Behind whatever the box holds besides (an embedded component, a progress bar), as when it came first.
    addAndMakeVisible(textfieldComponent.get(), 0);
    textfieldComponent->updateComponentBounds();
}

bool BoxComponent::fieldEditsOnClick() const
{
    return TextfieldComponent::fieldFlagOf(jbox_get_textfield(box), "editonclick");
}

bool BoxComponent::isEditing() const
{
    auto *t = getTextfieldComponent();
    return t && t->getEditor();
}

bool BoxComponent::canEdit()
{
    object *field = jbox_get_textfield(box);
    if (!field || doesDisplayPatcherView())
        return false;
    // Three ways to be editable: the field's flag, which holds in any state; a locked patcher; or
    // auto lock in effect on a box that is not selected, since a selected one is being arranged.
    return TextfieldComponent::fieldFlagOf(field, "editwhenunlocked") || canvas.getLocked() ||
           (!isSelected() && autoLockApplies());
}

bool BoxComponent::beginEdit(const juce::KeyPress *key)
{
    assert(systhread_ismainthread());
    if (!canEdit())
        return false;
    makeTextfieldComponent();
    TextfieldComponent *t = getTextfieldComponent();
    if (!t)
        return false;
    // The box stops taking the focus itself, so a click on it doesn't pull the keys away from the
    // editor.
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    toFront(false);
    t->beginEdit(key);
    repaint();
    if (auto *hider = MouseHider::getInstance())
        hider->hideUntilMouseMoves();
    return true;
}

void BoxComponent::endEdit()
{
    assert(systhread_ismainthread());
    auto *t = getTextfieldComponent();
    if (!t || !t->getEditor())
        return;
    notify_canhilite(canvas.getLocked());
    // Closing the editor enters the text, which can replace the box and delete this component; the
    // highlight notice above is sent while the box surely exists.
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    PatcherComponent &c = canvas;
    t->endEdit();
    if (!self)
        return;   // entering the text replaced the box
    if (auto *v = dynamic_cast<PatcherCanvasView *>(&c.getHost()))
        v->getNotices().boxnotify_zorder(box);
    // Removing the editor can leave no component with the focus, and then keys would go nowhere;
    // the window takes it, but only if nothing else has.
    if (auto *top = getTopLevelComponent())
        if (juce::Component::getCurrentlyFocusedComponent() == nullptr)
            top->grabKeyboardFocus();
    repaint();
}

bool BoxComponent::canCutOrCopyTextEditing() const
{
    auto *t = getTextfieldComponent();
    return t && t->canCutOrCopy();
}

void BoxComponent::setTextHighlightedRegion(int start, int length)
{
    auto *t = getTextfieldComponent();
    if (!t || !t->getEditor())
        return;
    auto *e = t->getEditor();
    const int n = e->getTotalNumChars();
    start = juce::jlimit(0, n, start);
    // A negative length selects the whole text and ignores start. With 10 characters, start 4 and
    // length 3 select 4 to 7, start 8 and length 5 are cut to 8 to 10, and length -1 selects 0 to
    // 10.
    const int end = length < 0 ? n : juce::jlimit(start, n, start + length);
    e->setHighlightedRegion({length < 0 ? 0 : start, end});
}

void BoxComponent::setTextCaretPosition(int index)
{
    if (auto *t = getTextfieldComponent())
        if (auto *e = t->getEditor())
            e->setCaretPosition(index);
}

void BoxComponent::insertText(const char *utf8)
{
    auto *t = getTextfieldComponent();
    if (!t || !t->getEditor() || !utf8)
        return;
    // Replaces the whole text, not just the selection. The weak reference is for the last step: if
    // the insertion removed the editor, the cast gives null and the caret is left alone.
    juce::Component::SafePointer<juce::Component> editor;
    editor = t->getEditor();
    t->getEditor()->clear();
    t->getEditor()->setCaretPosition(0);
    t->getEditor()->insertTextAtCaret(juce::String::fromUTF8(utf8));
    if (auto *e = dynamic_cast<TextfieldTextEditor *>(editor.getComponent()))
        e->moveCaretToEnd();
}

void BoxComponent::showAutocompletion()
{
    if (auto *t = getTextfieldComponent())
        if (auto *popup = t->getAutoCompletion())
            if (!canvas.getLocked())
                popup->tryToComplete(false);
}

void BoxComponent::menu_cut()
{
    if (auto *t = getTextfieldComponent())
        if (auto *e = t->getEditor())
            e->cut();
}

void BoxComponent::menu_copy()
{
    if (auto *t = getTextfieldComponent())
        if (auto *e = t->getEditor())
            e->copy();
}

void BoxComponent::menu_paste()
{
    if (auto *t = getTextfieldComponent())
        if (auto *e = t->getEditor())
            e->paste();
}

void BoxComponent::menu_clear()
{
    // Sent as a Delete key press, so the editor's own key handling does the removal.
    if (auto *t = getTextfieldComponent())
        if (auto *e = t->getEditor())
            e->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey));
}

void BoxComponent::editorKeyPressed(const juce::KeyPress &key)
{
    auto *t = getTextfieldComponent();
    if (!t)
        return;
    // Must be read before makeAutoCompletion, after which the popup exists in either case. A key
    // without a character, such as an arrow, changed no text and needs no catching up.
    const bool made = t->getAutoCompletion() == nullptr;
    if (auto *popup = t->makeAutoCompletion()) {
        // The key that makes the popup changed the text before the popup listened: it hears of it now.
        if (made && key.getTextCharacter() != 0)
            popup->notifyTextChanged();
        popup->notifyKeyPressed(key);
    }
}

void BoxComponent::textfieldComponentNotifyTextChanged(const char *utf8)
{
    object *o = (object *)box;
    if (zgetfn(o, csym_settext))
        object_method(o, csym_settext, utf8);
    else if (object *tf = jbox_get_textfield(box))
        // Boxes without a text method keep the typed text in their field, where entering reads it.
        object_method(tf, csym_settext, utf8);
    // The new text can change the size of the box, so the box is laid out first and the field is
    // then fitted into it.
    updateComponentBounds();
    if (textfieldComponent)
        textfieldComponent->updateComponentBounds();
    if (annotationShown)
        showAnnotation();
}

void BoxComponent::textfieldComponentMouseDownOnCharacter(int index, juce::juce_wchar c, const juce::String &wordText)
{
    object *o = (object *)box;
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (zgetfn(o, csym_mousedownonchar)) {
        // The local string keeps the UTF-8 bytes alive for the length of the call.
        const juce::String ch = juce::String::charToString(c);
        object_method(o, csym_mousedownonchar, (t_ptr_int)index, ch.toRawUTF8(), wordText.toRawUTF8());
    }
    // The object may have removed the box in its method, so the popup is told of the press only if
    // the component is still there.
    if (self)
        if (auto *t = getTextfieldComponent())
            if (auto *popup = t->getAutoCompletion())
                popup->notifyMouseDown();
}
