/*
** The modal editor window (see ModalEditorWindow.h). Colours are read by name from the interface colours
** when the window is made; the buttons end the modal state by their names, the translated "OK" and "Cancel".
*/
#include "ui/windows/dialogs/ModalEditorWindow.h"

#include "app/prefs/prefs.h"
#include "graphics/jgraphics_types.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "ui/windows/dialogs/DialogIgnoreCancel.h"

#include <cassert>

namespace {

// Runs a small text editor window over the program until the user answers. The window owns a
// content component with the editor and buttons, which points back to the window; clicks, and the
// Return and Escape keys through simulated clicks, end the modal state with 1 or 0, and runModal
// returns that number. The text stays in the editor afterwards, so a caller fetches it with
// getEditorText before destroying the window. Meanwhile the window follows the component it
// watches.
juce::Colour modaleditor_colour(const char *name, juce::Colour fallback)
{
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym(name), &on, &off) != 0)
        return fallback;
    return juce_color_from_jrgba(on);
}

juce::String modaleditor_tr(const char *text)
{
    return juce::String::fromUTF8(str_tr(text));
}

} // namespace

juce::Point<int> modaleditor_place(int x, int y, juce::Rectangle<int> area)
{
    const int w = ModalEditorWindow::kWidth, h = ModalEditorWindow::kHeight;
    // The window sits 25 pixels right of and below the point, unless that would cross the area's
    // edge; then it ends flush with it. With x 1900 and a right edge of 1920, left becomes 1920
    // less kWidth.
    const int left = x + 25 + w > area.getRight() ? area.getRight() - w : x + 25;
    const int top = y + 25 + h > area.getBottom() ? area.getBottom() - h : y + 25;
    return {left, top};
}

/* ---- the content ---- */

ModalEditorComponent::ModalEditorComponent(const juce::String &text, const juce::String &titleText,
                                           bool returnConfirms, juce::Component *window_)
    : okButton(modaleditor_tr("OK")), cancelButton(modaleditor_tr("Cancel")), window(window_)
{
    // buttonClicked tells the buttons apart by these names, so they must stay the same translated
    // strings it compares with.
    okButton.setName(modaleditor_tr("OK"));
    cancelButton.setName(modaleditor_tr("Cancel"));
    symbol *font = preferences_getsystemfontname();
    // A missing or empty system font name falls back to DejaVu Sans.
    editor.setFont(juce::Font(juce::String::fromUTF8(font && font->s_name[0] ? font->s_name : "DejaVu Sans"), 14.0f,
                              juce::Font::plain));
    const juce::Colour textColour = modaleditor_colour("jed_defaulttext", juce::Colours::black);
    editor.setColour(juce::TextEditor::backgroundColourId, modaleditor_colour("jed_background", juce::Colours::white));
    editor.setColour(juce::TextEditor::textColourId, textColour);
    editor.setColour(juce::TextEditor::highlightedTextColourId, textColour);
    editor.setColour(juce::TextEditor::highlightColourId,
                     modaleditor_colour("jed_hilite", juce::Colour(0xffb5d5ff)));
    editor.setColour(juce::CaretComponent::caretColourId, textColour);
    editor.setMultiLine(true, true);
    editor.setScrollbarsShown(true);
    // JUCE reports Return to the listener only when the key does not insert a line, so this one
    // flag chooses between confirming and a new line.
    editor.setReturnKeyStartsNewLine(!returnConfirms);
    editor.setIndents(4, 4);
    editor.setBorder(juce::BorderSize<int>(1));
    editor.setText(text, false);
    editor.addListener(this);
    title.setText(titleText, juce::dontSendNotification);
    title.setColour(juce::Label::textColourId, modaleditor_colour("toolbar_enabled_off", juce::Colour(0xff1a1a1a)));
    title.setBorderSize(juce::BorderSize<int>(0));
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(editor);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    addAndMakeVisible(title);
}

ModalEditorComponent::~ModalEditorComponent()
{
    editor.removeListener(this);
    okButton.removeListener(this);
    cancelButton.removeListener(this);
}

void ModalEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // For a content of 400 by 300 the editor covers x 21 to 378 and y 44 to 253; the buttons start
    // at y 264, Cancel at x 267 and OK at 326, leaving 8 pixels between them.
    editor.setBounds(21, 44, w - 43, h - 91);
    okButton.setBounds(w - 74, h - 36, 51, 18);
    cancelButton.setBounds(w - 133, h - 36, 51, 18);
    title.setBounds(21, 17, title.getFont().getStringWidth(title.getText()) + 7, 18);
}

void ModalEditorComponent::paint(juce::Graphics &g)
{
    g.fillAll(modaleditor_colour("projectwindow_background", juce::Colours::white));
}

void ModalEditorComponent::mouseDown(const juce::MouseEvent &)
{
    if (window) {
        dragOriginX = window->getX();
        dragOriginY = window->getY();
    }
}

void ModalEditorComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (window) {
        // Screen positions are used because this component moves along with the window; a local
        // position would shift under the mouse with each move.
        const auto d = e.getScreenPosition() - e.getMouseDownScreenPosition();
        window->setTopLeftPosition(dragOriginX + d.x, dragOriginY + d.y);
    }
}

void ModalEditorComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    // triggerClick acts later, through a posted message, so the key handler has returned before
    // the modal state ends.
    okButton.triggerClick();
}

void ModalEditorComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    cancelButton.triggerClick();
}

void ModalEditorComponent::buttonClicked(juce::Button *b)
{
    if (!window)
        return;
    if (b->getName() == modaleditor_tr("OK"))
        window->exitModalState(1);
    else if (b->getName() == modaleditor_tr("Cancel"))
        window->exitModalState(0);
}

/* ---- the window ---- */

ModalEditorWindow::ModalEditorWindow(juce::Component *watched_, const juce::String &text,
                                     const juce::String &title, bool returnConfirms)
    : juce::ResizableWindow({}, juce::Colours::white, true), juce::ComponentMovementWatcher(watched_),
      content(new ModalEditorComponent(text, title, returnConfirms, this))
{
    assert(systhread_ismainthread());
    // assigned, not constructed from the pointer: the library's constructor names a parameter "object"
    watched = watched_;
    setWantsKeyboardFocus(false);
    setResizable(true, true);
    // The window now deletes the content; false keeps the window's size independent of the
    // content's.
    setContentOwned(content, false);
    int x = 0, y = 0;
    if (watched) {
        const auto corner = watched->getScreenPosition();
        x = corner.x;
        y = corner.y;
    }
    t_rect user{};
    // The display is looked up at the watched component's corner, so the editor opens on the same
    // screen; without a component the point is 0, 0.
    jmonitor_getdisplayrect_forpoint(1, &user, x, y);
    const auto at = modaleditor_place(x, y, juce::Rectangle<double>(user.x, user.y, user.width, user.height)
                                                 .toNearestInt());
    setBounds(at.x, at.y, kWidth, kHeight);
}

ModalEditorWindow::~ModalEditorWindow()
{
    // Deletes the content while the window it points to still exists.
    clearContentComponent();
}

int ModalEditorWindow::runModal()
{
    assert(systhread_ismainthread());
    setVisible(true);
    toFront(true);
    enterModalState(false);
    // The window itself takes no focus, so the editor is given it here, after the window is
    // visible, as JUCE gives focus only to a component that is showing.
    content->getEditor().grabKeyboardFocus();
    // Escape answers the editor, not the scheduler.
    DialogIgnoreCancel ignoring;
    // Messages go on being dispatched in here, so other callbacks can run before it returns. The
    // guard above lasts until the loop has ended.
    return runModalLoop();
}

void ModalEditorWindow::getEditorText(juce::String &out) const
{
    content->getText(out);
}

void ModalEditorWindow::paint(juce::Graphics &g)
{
    g.fillAll(modaleditor_colour("projectwindow_background", juce::Colours::white));
}

void ModalEditorWindow::userTriedToCloseWindow()
{
    // Closing the window counts as Cancel.
    exitModalState(0);
}

void ModalEditorWindow::componentMovedOrResized(bool wasMoved, bool)
{
    if (!wasMoved || !watched)
        return;
    // The place is computed afresh rather than shifted, so a window the user has dragged away
    // returns to the 25 pixel offset once the watched component moves. A mere resize is ignored.
    setTopLeftPosition(watched->getScreenPosition() + juce::Point<int>(25, 25));
    toFront(false);
}
