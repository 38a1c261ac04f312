/*
** The editor component of editor windows and code boxes (see JedCodeEditorComponent.h).
*/
#include "ui/codeeditor/components/JedCodeEditorComponent.h"

#include "data/compression.h"
#include "ui/codeeditor/components/NamedColour.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/codeeditor/components/EditorText.h"

#include <cassert>
#include <cstring>
#include <string>

namespace {

constexpr int caretColourId = 0x1000204;

} // namespace

// The tokeniser is kept here as well as handed to the base, because it may be null: updateColors
// then sets no colour scheme and insertNewLine does no indenting.
JedCodeEditorComponent::JedCodeEditorComponent(juce::CodeDocument &doc, juce::CodeTokeniser *t)
    : PlixCodeEditorComponent(doc, t), tokeniser(t)
{
    assert(systhread_ismainthread());
    setTabSize(4, false);
    updateColors();
}

JedCodeEditorComponent::~JedCodeEditorComponent()
{
    // Only empties the list; the listeners are not deleted or told.
    listeners.clear();
}

void JedCodeEditorComponent::updateColors()
{
    setColour(backgroundColourId, namedColour("jed_background"));
    const juce::Colour text = namedColour("jed_defaulttext");
    setColour(defaultTextColourId, text);
    // On the look-and-feel: every caret drawn with it takes the colour.
    getLookAndFeel().setColour(caretColourId, text);
    setColour(lineNumberBackgroundId, namedColour("toolbar_background_active"));
    setColour(lineNumberTextId, namedColour("jed_linenumber_text"));
    const juce::Colour hilite = namedColour("jed_hilite");
    setColour(highlightColourId, hilite);
    setColour(highlightInactiveColourId, hilite);
    if (tokeniser)
        setColourScheme(tokeniser->getDefaultColourScheme());
    repaint();
}

// The search starts at the component itself and the nearest top-level window decides. Outside any
// window the answer is false, so paint then picks the inactive gutter colour.
bool JedCodeEditorComponent::isInActiveWindow() const
{
    for (const juce::Component *c = this; c; c = c->getParentComponent())
        if (auto *w = dynamic_cast<const juce::TopLevelWindow *>(c))
            return w->isActiveWindow();
    return false;
}

void JedCodeEditorComponent::paint(juce::Graphics &g)
{
    setColour(lineNumberBackgroundId,
              namedColour(isInActiveWindow() ? "toolbar_background_active" : "toolbar_background_inactive"));
    // Scrolling is noticed here, by comparison with the last paint, so listeners hear of it when
    // the editor next paints. The new value is stored before the call, so a paint caused by a
    // listener does not report the same change again.
    if (getFirstLineOnScreen() != lastFirstLine) {
        lastFirstLine = getFirstLineOnScreen();
        callFirstLineChanged();
    }
    if (getFont() != lastFont) {
        lastFont = getFont();
        callFontChanged();
    }
    PlixCodeEditorComponent::paint(g);
}

void JedCodeEditorComponent::mouseDown(const juce::MouseEvent &e)
{
    // Focus is taken before the base class handles the press, and only if this component itself
    // lacks it.
    if (getWantsKeyboardFocus() && !hasKeyboardFocus(false))
        grabKeyboardFocus();
    PlixCodeEditorComponent::mouseDown(e);
}

bool JedCodeEditorComponent::keyPressed(const juce::KeyPress &key)
{
    const juce::ModifierKeys mods = key.getModifiers();
    // KeyPress equality wants exactly these modifiers; the 0 as text character lets the key match
    // whatever character it produced.
    const bool pasteKey = key == juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0) ||
                          key == juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0);
    if (pasteKey) {
        // Nothing is inserted here: the owner gets "paste" with this component as its argument.
        // The key counts as used even without an owner, so the base class never sees it.
        if (owner) {
            atom a, rv;
            atom_setobj(&a, (object *)this);
            atom_setlong(&rv, 0);
            object_method_typed(owner, csym_paste, 1, &a, &rv);
        }
        return true;
    }
    // Unlike the paste keys, this tests only that the command modifier is down, so further
    // modifiers such as Shift do not prevent it. It returns right after the listeners have run and
    // touches no member again.
    if (key.getKeyCode() == juce::KeyPress::returnKey && mods.isCommandDown()) {
        callEvaluate();
        return true;
    }
    const int before = getCaretPos().getPosition();
    // Handling the key, or the owner's answer to "finddoneclicked", may delete this component;
    // self then turns null and the caret is not read.
    juce::Component::SafePointer<JedCodeEditorComponent> self;
    self = this;
    const bool used = PlixCodeEditorComponent::keyPressed(key);
    // Sent after the base class has had Escape, whether or not it used the key, and only to an
    // owner that has the method.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && owner && zgetfn(owner, gensym("finddoneclicked")))
        object_method(owner, gensym("finddoneclicked"));
    // The caret's offset is compared, not the text: an edit that leaves the caret where it was,
    // such as deleting the character after it, sends no change message from here.
    if (self && getCaretPos().getPosition() != before)
        sendChangeMessage();
    return used;
}

void JedCodeEditorComponent::insertNewLine(const juce::String &lineBreak)
{
    if (!tokeniser) {
        insertTextAtCaret(lineBreak);
        return;
    }
    // Line and index are read before the break goes in, since the insertion splits the line and
    // moves the caret.
    const juce::CodeDocument::Position at = getCaretPos();
    const int tabs = EditorText::newLineTabs(at.getLineText(), at.getIndexInLine());
    insertTextAtCaret(lineBreak);
    // A count of -1, given when text follows the caret, runs this loop no times, so only the line
    // break is inserted.
    for (int i = 0; i < tabs; ++i)
        insertTextAtCaret("\t");
}

// Only end is read; whatever start holds on entry is overwritten. With end at index 7 of "foo +
// bar", start becomes 6 and end 9. The token never crosses a line.
void JedCodeEditorComponent::detectToken(juce::CodeDocument::Position &start, juce::CodeDocument::Position &end)
{
    const juce::Range<int> r = EditorText::tokenAround(end.getLineText(), end.getIndexInLine());
    const int line = end.getLineNumber();
    start.setLineAndIndex(line, r.getStart());
    end.setLineAndIndex(line, r.getEnd());
}

bool JedCodeEditorComponent::whitespaceUntilEnd() const
{
    const juce::CodeDocument::Position at = getCaretPos();
    return EditorText::whitespaceUntilEnd(at.getLineText(), at.getIndexInLine());
}

void JedCodeEditorComponent::handlePaste()
{
    auto *clip = (object *)object_new(csym_nobox, csym_clipboard);
    if (!clip)
        return;
    t_handle h = sysmem_newhandle(0);
    if (h) {
        object_method(clip, gensym("getdata"), h, (void *)(t_ptr_int)1);
        // The bytes need a terminating zero before strlen below can measure them.
        sysmem_nullterminatehandle(h);
        const char *text = *h ? *h : "";
        const long length = (long)std::strlen(text);
        std::string expanded;
        std::string why;
        bool useExpanded = false;
        if (compression_istextcompressedjson(text, length)) {
            // Expansion is bounded by pasteExpansionLimit. On failure the reason is posted and the
            // clipboard text goes in unexpanded, so a paste is not lost.
            if (plix_compression::expand(text, length, true, expanded, &why, pasteExpansionLimit) == 0)
                useExpanded = true;
            else
                post("paste: the compressed patcher text is left as it is (%s)", why.c_str());
        }
        // Both forms pass through fromOutsideUTF8, so malformed bytes reach the document as U+FFFD
        // and the text ends at the first zero byte.
        insertTextAtCaret(useExpanded ? EditorText::fromOutsideUTF8(expanded.data(), expanded.size())
                                      : EditorText::fromOutsideUTF8(text));
        // Freed only after the insertion, because text points into the handle. Without a handle
        // nothing is inserted, but the clipboard object is still freed below.
        sysmem_freehandle(h);
    }
    object_free(clip);
}

void JedCodeEditorComponent::addListener(JedListener *l)
{
    // Null and repeated listeners are ignored, so each is called once per event and one removal is
    // enough. The list holds plain pointers: a listener must be removed before it is destroyed.
    if (l)
        listeners.addIfNotAlreadyThere(l);
}

void JedCodeEditorComponent::removeListener(JedListener *l)
{
    listeners.removeFirstMatchingValue(l);
}

template <typename Fn> void JedCodeEditorComponent::callListeners(Fn fn)
{
    // Last added first; a listener taken out meanwhile is skipped, and one added meanwhile waits.
    const juce::Array<JedListener *> snapshot(listeners);
    juce::Component::SafePointer<JedCodeEditorComponent> self;
    self = this;
    for (int i = snapshot.size(); --i >= 0;) {
        // Tested before each call, since the listener before may have deleted this component, and
        // the listeners member with it.
        if (!self)
            return;
        JedListener *l = snapshot.getUnchecked(i);
        // With A, B and C added in that order, C is called first; if it removes B, B is still in
        // the snapshot but fails this test, and A comes next.
        if (listeners.contains(l))
            fn(*l);
    }
}

void JedCodeEditorComponent::callEvaluate()
{
    callListeners([](JedListener &l) { l.evaluate(); });
}

void JedCodeEditorComponent::callFirstLineChanged()
{
    callListeners([](JedListener &l) { l.codeEditorFirstLineChanged(); });
}

void JedCodeEditorComponent::callFontChanged()
{
    callListeners([](JedListener &l) { l.codeEditorFontChanged(); });
}
