/*
** The text area of a box on screen (see TextfieldComponent.h). The current edit box of each canvas is kept
** here, keyed by the canvas, as a safe pointer: a canvas or box that goes away leaves a null entry, never a
** dangling one.
*/
#include "ui/patcherview/textfield/TextfieldComponent.h"

#include "app/prefs/prefs.h"
#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/mouse/MouseHider.h"
#include "ui/patcherview/textfield/TextfieldEditing.h"
#include "ui/patcherview/textfield/TextfieldTextEditor.h"

#include <cassert>

namespace {

/* The canvas keeps the box it edits (one per window, held by the window's outermost canvas). */
void setCanvasEditBox(PatcherComponent &canvas, BoxComponent *box)
{
    canvas.setCurrentEditBox(box);
}

// Both links of the chain can be null, the box itself and the controller of its patcher, so
// callers test the result before they open or enter a text entry.
t_jpatchercontroller *boxController(t_jbox *box)
{
    t_jpatcher *p = box ? jbox_get_patcher(box) : nullptr;
    return p ? reinterpret_cast<t_jpatchercontroller *>(p->p_controller) : nullptr;
}

/* What a colour method of the object writes, else fallback. */
t_jrgba colourFromMethod(t_jbox *box, symbol *selector, t_jrgba fallback)
{
    // The colour starts as the fallback, so a method that writes nothing leaves the fallback in
    // force. The cast fixes the signature: whatever answers the selector must take the box and a
    // pointer to the colour.
    if (method m = zgetfn(reinterpret_cast<object *>(box), selector)) {
        t_jrgba c = fallback;
        reinterpret_cast<void (*)(t_jbox *, t_jrgba *)>(reinterpret_cast<void (*)(void)>(m))(box, &c);
        return c;
    }
    return fallback;
}

} // namespace

BoxComponent *TextfieldComponent::getCanvasEditBox(const PatcherComponent &canvas)
{
    return canvas.getCurrentEditBox();
}

TextfieldComponent::TextfieldComponent(BoxComponent &box)
    : ZoomableComponent(box.getZoomController()), boxComponent(box),
      textField(jbox_get_textfield(box.getBox()))
{
    assert(systhread_ismainthread());
    // Read once and kept, so the first change of an edit and its end take the same entry route
    // even if the attribute changes in between.
    controllerEntry = fieldFlag("editwhenunlocked");
    updateMouseInterception();
    setMouseCursor(juce::MouseCursor::IBeamCursor);
}

TextfieldComponent::~TextfieldComponent()
{
    // The box goes away: its edit ends without entering anything into a box that is being freed. The
    // canvas holds its edit box through a safe pointer, which forgets the box by itself.
    if (editor) {
        // A null view tells the field that no view edits it any more. Unlike endEdit, nothing here
        // sends "entertext" or "enter" or touches the canvas's record.
        if (textField && zgetfn(textField, csym_seteditview))
            object_method(textField, csym_seteditview, nullptr);
        // The popup was built with a reference to the editor, so it goes first.
        autoCompletion.reset();
        editor.reset();
    }
}

bool TextfieldComponent::fieldFlag(const char *name) const
{
    return fieldFlagOf(textField, name);
}

bool TextfieldComponent::fieldFlagOf(object *field, const char *name)
{
    if (!field)
        return false;
    symbol *s = gensym(name);
    // The attribute's presence is tested before its value, so a field without it reads as false.
    return object_attr_get(field, s) != nullptr && object_attr_getchar(field, s) != 0;
}

void TextfieldComponent::updateMouseInterception()
{
    // The flag covers this component and its children alike, so the editor can only be clicked
    // while it is on. Both conditions are read at the time of the call: making or ending an
    // editor, or a change of the view's lock, needs a new call.
    const bool takes = editor != nullptr || (fieldFlag("editonclick") && boxComponent.getCanvas().getLocked());
    setInterceptsMouseClicks(takes, takes);
}

/* ---- mouse ---- */

void TextfieldComponent::mouseDown(const juce::MouseEvent &e)
{
    clickPosition = e.position;
    clickMoved = false;
    // The click that starts an edit is also passed on below to the editor just made, so the caret
    // lands where the user clicked. The editor did not exist when the button went down, so the
    // drag and release of that click arrive here too and are forwarded in the same way.
    if (!editor && fieldFlag("editonclick")) {
        beginEdit(nullptr);
        startedByClick = true;
    }
    if (editor)
        editor->mouseDown(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Once set, the mark stays for the whole click: a drag that returns to its starting point
    // still counts as a move.
    if (e.position != clickPosition)
        clickMoved = true;
    if (editor)
        editor->mouseDrag(e.getEventRelativeTo(editor.get()));
}

void TextfieldComponent::mouseUp(const juce::MouseEvent &e)
{
    if (e.position != clickPosition)
        clickMoved = true;
    if (editor) {
        editor->mouseUp(e.getEventRelativeTo(editor.get()));
        // The forwarded press placed the caret and so dropped the selection beginEdit had made; it
        // is made again on release. A click that moved keeps the range the user dragged out, and
        // later clicks in a running edit place the caret as usual.
        if (fieldFlag("selectallonedit") && startedByClick && !clickMoved) {
            editor->moveCaretToEnd();
            editor->selectAll();
        }
    }
    startedByClick = false;
}

/* ---- geometry and painting ---- */

void TextfieldComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    // A box without a parent has no place on the canvas, so it reports an empty area.
    if (!boxComponent.getParentComponent()) {
        x = y = width = height = 0;
        return;
    }
    double bx = 0, by = 0, bw = 0, bh = 0;
    boxComponent.getBoundsCanvasRelative(bx, by, bw, bh);
    // The margins are used in the order left, top, right, bottom, and stay zero without a text
    // field.
    double m[4] = {0, 0, 0, 0};
    if (textField)
        object_attr_getdouble_array(textField, csym_textmargins, 4, m);
    // A right margin of 3 or more counts 3 less: 5 gives 2, 3 gives 0, while 2 stays 2. With a box
    // 100 wide, a box margin of 2 and text margins of 4 left and 5 right, the text is 100 - 4 - 4
    // - 2 = 90 wide.
    const double right = m[2] >= 3 ? m[2] - 3 : m[2];
    const double margin = BoxComponent::getMargin();
    x = bx + margin + m[0];
    y = by + margin + m[1];
    width = juce::jmax(0.0, bw - 2 * margin - m[0] - right);
    height = juce::jmax(0.0, bh - 2 * margin - m[1] - m[3]);
}

void TextfieldComponent::resized()
{
    // The font is applied again with the bounds because its height depends on the zoom factor.
    if (editor) {
        editor->setBounds(getLocalBounds());
        applyFont();
    }
}

void TextfieldComponent::paint(juce::Graphics &, const juce::AffineTransform &)
{
    // The box's own paint draws the text while it is not edited (the field skips its edit view).
}

/* ---- the edit ---- */

void TextfieldComponent::makeEditor()
{
    editor = std::make_unique<TextfieldTextEditor>(boxComponent, *this);
    editor->setIndents(0, 0);
    editor->setBorder(juce::BorderSize<int>());
    addAndMakeVisible(editor.get());
    editor->addListener(this);
    // While this is set, editorTextChanged ignores the editor's notices. Without it, the first
    // fill would count as typing, open a text entry and make endEdit enter text nobody changed.
    const juce::ScopedValueSetter<bool> filling(updating, true);
    applySettings();
    editor->setBounds(getLocalBounds());
    applyFont();
    fillEditor(boxComponent.getView());
}

void TextfieldComponent::applySettings()
{
    editor->setPopupMenuEnabled(false);
    editor->setReadOnly(fieldFlag("readonly"));
    editor->setMultiLine(true, fieldFlag("wordwrap"));
    // With this off, the editor reports Return to textEditorReturnKeyPressed, which ends the edit,
    // instead of breaking the line. The popup's state is read only when the settings are applied.
    editor->setReturnKeyStartsNewLine(!(autoCompletion && autoCompletion->listBoxVisible()));
    editor->setTabKeyUsedAsCharacter(true);
    editor->setScrollbarsShown(false);
    editor->setScrollToShowCursor(fieldFlag("autoscroll"));
    editor->setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentWhite);
    // Without a field the bits are 0, which means left and top.
    const long bits = textField ? object_attr_getlong(textField, psym_justification) : 0;
    editor->setJustification(textfieldediting::justificationFor(bits));
}

void TextfieldComponent::applyFont()
{
    t_jbox *box = boxComponent.getBox();
    // Selection and caret are saved here and put back below. Setting the caret drops any
    // selection, so the selection has to be restored last.
    const auto selection = editor->getHighlightedRegion();
    const int caret = editor->getCaretPosition();
    symbol *name = jbox_get_fontname(box);
    const juce::String typeface = name && name->s_name[0] ? juce::String::fromUTF8(name->s_name) : "Courier";
    // The height is in screen terms: size 12 at zoom 2 and font scale 1 gives 24. The floor of 1
    // below keeps the font usable at very small zooms.
    const float height = (float)(getZoomController().getZoomFactor() * jbox_get_fontsize(box) *
                                 jgraphics_getfontscale());
    juce::Font font(typeface, juce::jmax(1.0f, height), textfieldediting::fontStyleFlags(box->b_fontface));
    editor->setFont(font);
    // setFont alone covers only text added later; this call brings the existing text along.
    editor->applyFontToAllText(font, true);
    applyColours();
    editor->setCaretPosition(caret);
    if (!selection.isEmpty())
        editor->setHighlightedRegion(selection);
    boxComponent.getCanvas().getHost().sendViewMessage("commandupdate");
}

void TextfieldComponent::applyColours()
{
    t_jbox *box = boxComponent.getBox();
    // The text colour is settled in steps: opaque black, then the box's text colour attribute if
    // it yields all four components, then whatever the object's own display colour method writes.
    // The caret starts from that result, so it follows the text unless the object says otherwise.
    t_jrgba text = {0, 0, 0, 1};
    double c[4] = {0, 0, 0, 1};
    if (object_attr_getdouble_array(box, csym_textcolor, 4, c) == 4)
        text = {c[0], c[1], c[2], c[3]};
    text = colourFromMethod(box, psym_gettextdisplaycolor, text);
    const t_jrgba caret = colourFromMethod(box, psym_getcaretcolor, text);
    t_jrgba select = {0.6, 0.75, 1.0, 1.0};   // while the theme does not name the colour
    jcolor_getcolor(textfieldediting::useBoxSelectionColour((float)text.red, (float)text.green, (float)text.blue)
                        ? psym_patcher_box_selection
                        : psym_text_editingcolor,
                    &select, nullptr);
    const juce::Colour textColour = juce_color_from_jrgba(text);
    editor->setColour(juce::TextEditor::textColourId, textColour);
    // Selected text keeps its colour; only the background behind it shows the selection.
    editor->setColour(juce::TextEditor::highlightedTextColourId, textColour);
    editor->setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentWhite);
    editor->setColour(juce::TextEditor::highlightColourId, juce_color_from_jrgba(select));
    editor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    editor->setColour(juce::CaretComponent::caretColourId, juce_color_from_jrgba(caret));
}

void TextfieldComponent::fillEditor(object *forView)
{
    const char *text = nullptr;
    // A field that is missing or lacks the method leaves the pointer null, which fills the editor
    // with empty text.
    if (textField && zgetfn(textField, csym_getptr_forview))
        text = static_cast<const char *>(object_method(textField, csym_getptr_forview, forView));
    const juce::String s = juce::String::fromUTF8(text ? text : "");
    // Equal text is not set again, so a notice that leaves the text as it is does not disturb the
    // editor's content.
    if (s != editor->getText())
        editor->setTextSynchronous(s);
}

void TextfieldComponent::beginEdit(const juce::KeyPress *key)
{
    assert(systhread_ismainthread());
    // A running edit only gets the focus back: the key is not typed and the record of changes
    // stays as it is.
    if (editor) {
        editor->grabKeyboardFocus();
        return;
    }
    makeEditor();
    // Selecting comes before the key is passed on, so the first typed character replaces the old
    // text.
    if (fieldFlag("selectallonedit"))
        editor->selectAll();
    updateMouseInterception();
    if (editor->isShowing())
        editor->grabKeyboardFocus();
    // This must be cleared before the key goes in, because that key can already set it through
    // editorTextChanged.
    textChanged = false;
    // A Return that opened the edit is not passed on, as it would at once break the line or end
    // the edit.
    if (key && key->getKeyCode() != juce::KeyPress::returnKey)
        editor->keyPressed(*key);
    if (!editor)
        return;   // the key ended the edit
    if (textField && zgetfn(textField, csym_seteditview))
        object_method(textField, csym_seteditview, boxComponent.getView());
    PatcherComponent &canvas = boxComponent.getCanvas();
    BoxComponent *current = getCanvasEditBox(canvas);
    // The former box may have ended already, when this editor took the focus from it. Otherwise it
    // ends here, before the canvas records this box, so that its own endEdit still finds and
    // clears its entry.
    if (current && current != &boxComponent)
        current->endEdit();
    setCanvasEditBox(canvas, &boxComponent);
}

void TextfieldComponent::somethingChanged()
{
    if (!editor)
        return;
    applySettings();
    editor->setBounds(getLocalBounds());
    applyFont();
    fillEditor(nullptr);
}

void TextfieldComponent::editorTextChanged()
{
    if (updating || !editor)
        return;
    if (auto *hider = MouseHider::getInstance())
        hider->hideUntilMouseMoves();
    // The entry is opened once per edit, at the first real change, and endEdit completes it. The
    // mark is set on either route, since endEdit uses it to decide whether there is anything to
    // enter.
    if (!textChanged) {
        if (controllerEntry)
            if (t_jpatchercontroller *c = boxController(boxComponent.getBox())) {
                atom a;
                atom_setobj(&a, boxComponent.getBox());
                jpatchercontroller_beginentertext(c, &a);
            }
        textChanged = true;
    }
    // The box's handling of the notice may delete this component, so the popup is reached only if
    // the safe pointer still holds.
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    boxComponent.textfieldComponentNotifyTextChanged(editor->getText().toRawUTF8());
    if (self && autoCompletion)
        autoCompletion->notifyTextChanged();
}

AutoCompletionComponent *TextfieldComponent::makeAutoCompletion()
{
    if (autoCompletion || !editor)
        return autoCompletion.get();
    object *box = reinterpret_cast<object *>(boxComponent.getBox());
    object *completing = nullptr;
    if (!zgetfn(box, csym_autocompletion))
        return nullptr;
    // The object writes its completing object through the pointer; if it leaves null, no popup is
    // made.
    object_method(box, csym_autocompletion, &completing);
    if (!completing)
        return nullptr;
    double m[4] = {0, 0, 0, 0};
    if (textField)
        object_attr_getdouble_array(textField, csym_textmargins, 4, m);
    // The popup gets the bottom text margin in zoomed pixels: 4 at zoom 1.5 gives 6.
    autoCompletion = std::make_unique<AutoCompletionComponent>(boxComponent, *editor, completing,
                                                               juce::roundToInt(m[3] * getZoomController().getZoomFactor()));
    return autoCompletion.get();
}

bool TextfieldComponent::popupTakesKey(const juce::KeyPress &key)
{
    if (!autoCompletion)
        return false;
    const int code = key.getKeyCode();
    // Space is passed to the popup only when it types a plain space, and the popup's answer
    // decides whether the editor still sees it. The editor asks here before any other handling of
    // a key.
    if (code == juce::KeyPress::spaceKey && key.getTextCharacter() == ' ' && autoCompletion->isOnDesktop())
        return autoCompletion->handleSpaceBar() != 0;
    if ((code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::tabKey) &&
        autoCompletion->listBoxVisible()) {
        autoCompletion->notifyKeyPressed(key);
        return true;
    }
    return false;
}

void TextfieldComponent::endEdit()
{
    assert(systhread_ismainthread());
    if (!editor)
        return;
    PatcherComponent &canvas = boxComponent.getCanvas();
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (autoCompletion) {
        // The popup's own text, when it has one, replaces the editor's before the popup goes.
        const juce::String actual = autoCompletion->getActualText();
        // Moving the popup out first leaves the member null, so a change notice raised by setting
        // the text finds no popup to inform.
        auto popup = std::move(autoCompletion);
        if (actual.isNotEmpty())
            editor->setTextSynchronous(actual);
        popup.reset();
    }
    // The listener goes before the editor, so that a loss of focus during its destruction does not
    // call back into ending the edit.
    editor->removeListener(this);
    editor.reset();
    // Another box may be recorded by now; only this box's own entry is cleared.
    if (getCanvasEditBox(canvas) == &boxComponent)
        setCanvasEditBox(canvas, nullptr);
    if (textField && zgetfn(textField, csym_seteditview))
        object_method(textField, csym_seteditview, nullptr);
    updateMouseInterception();
    t_jbox *box = boxComponent.getBox();
    // No entry was opened for an unchanged text, so the object is only told that editing is over.
    if (!textChanged) {
        if (zgetfn(reinterpret_cast<object *>(box), csym_entertext))
            object_method(box, csym_entertext);
        return;
    }
    textChanged = false;
    const bool locked = canvas.getLocked();
    const bool fix = textfieldediting::fixWidth(locked, fieldFlag("autofixwidth"), g_plix_autowidth != 0,
                                                canvas.getInputSource().getModifiers().isAltDown());
    // Entering may replace the box, and with it this component: nothing of this is used after it.
    if (controllerEntry) {
        if (t_jpatchercontroller *c = boxController(box)) {
            // The controller knows the view only for the length of this entry; it is set just
            // before and cleared just after.
            jpatchercontroller_setpatcherview(c, boxComponent.getView());
            atom a;
            atom_setobj(&a, box);
            jpatchercontroller_entertext(c, &a, fix ? 1 : 0, nullptr);
            jpatchercontroller_setpatcherview(c, nullptr);
        }
    } else if (zgetfn(reinterpret_cast<object *>(box), csym_enter)) {
        object_method(box, csym_enter);
    }
    // The find bar's results are to follow the text entered ("updatefind" to the view) once the bar has a
    // face and the view its find: until then there are no results to update.
}

bool TextfieldComponent::canCutOrCopy() const
{
    return editor && !editor->getHighlightedRegion().isEmpty();
}

/* ---- the editor's notices ---- */

void TextfieldComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    boxComponent.endEdit();
}

void TextfieldComponent::textEditorFocusLost(juce::TextEditor &)
{
    boxComponent.endEdit();
}

void TextfieldComponent::textEditorSelectionChanged(juce::TextEditor &)
{
    // Whether cut and copy are possible depends on the selection, as canCutOrCopy shows, so the
    // commands are refreshed with it.
    boxComponent.getCanvas().getHost().sendViewMessage("commandupdate");
}
