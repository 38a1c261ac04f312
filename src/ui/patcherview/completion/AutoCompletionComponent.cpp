/*
** The completion popup (see AutoCompletionComponent.h). Typed changes are handled when the key that made
** them has been handled by the editor (the editor tells the popup of every key after its own handling), so
** a keystroke's completion and autofill finish before the next key is read; a change that no key made (a
** paste) is handled by the editor's later change notice. Changes the popup makes itself are marked so that
** they are never taken for typing.
*/
#include "ui/patcherview/completion/AutoCompletionComponent.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "files/files.h"
#include "files/search/search.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/jsvg.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/completion/CompletionOrder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

/* The remembered content size of the popup (0 = none), and the open state of the four sections. */
juce::Point<int> s_rememberedSize;
// One set of flags serves every popup, so a section folded in one popup is folded in the next. The
// array is indexed by Section, and the flags for argumentsSection and attributesSection are
// overwritten when the caret enters the argument or attribute mode.
bool s_sectionOpen[AutoCompletionComponent::numSections] = {true, true, true, true};

// A nonzero result from jcolor_getcolor means the id gave no colour, and the fallback is used
// then.
juce::Colour named(symbol *id, juce::Colour fallback)
{
    t_jrgba c = {0, 0, 0, 1};
    if (jcolor_getcolor(id, &c, nullptr) != 0)
        return fallback;
    return juce_color_from_jrgba(c);
}

// The object's methods count in UTF-8 bytes while the editor counts characters, so each caret
// position passes through here on its way to the object. With the text "né b", 2 characters become
// 3 bytes, because é takes two. A count past the end gives the length of the whole text.
int utf8Offset(const juce::String &text, int chars)
{
    return (int)text.substring(0, chars).getNumBytesAsUTF8();
}

// The way back from utf8Offset: the first 3 bytes of "né b" are 2 characters. Offsets answered by
// the object must be turned round like this before they are used as an editor range.
int charOffset(const char *utf8, long bytes)
{
    return juce::String::fromUTF8(utf8, (int)bytes).length();
}

} // namespace

/* The list with the description below it (shown in the argument and attribute modes). */
class AutoCompletionComponent::Content : public juce::Component {
public:
    // The list is held by reference and is also a child of this component, so it has to outlive
    // it; removeListBox destroys the content first for that reason. The description starts hidden
    // until setPaneShown turns it on.
    explicit Content(juce::ListBox &l) : list(l)
    {
        setWantsKeyboardFocus(false);
        setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(list);
        description.setJustificationType(juce::Justification::topLeft);
        description.setBorderSize(juce::BorderSize<int>(5));
        description.setFont(juce::Font(11.0f));
        description.setColour(juce::Label::textColourId, named(psym_toolbar_enabled_off, juce::Colours::black));
        description.setMouseClickGrabsKeyboardFocus(false);
        addChildComponent(description);
    }
    void setPaneShown(bool shown)
    {
        paneShown = shown;
        description.setVisible(shown);
        // The component's own size has not changed, so JUCE would not lay it out again by itself;
        // without this call the list would keep its old height.
        resized();
        repaint();
    }
    bool isPaneShown() const noexcept { return paneShown; }
    void setDescriptionText(const juce::String &text)
    {
        // Text that arrives while the pane is hidden is dropped, not kept for later. A caller that
        // wants its text seen must show the pane first.
        if (paneShown)
            description.setText(text, juce::dontSendNotification);
    }
    juce::String getDescriptionText() const { return description.getText(); }
    void resized() override
    {
        const int h = getHeight();
        // The pane takes 60 pixels from the bottom: 59 for the label and one spare row above it.
        // At a height of 200 the list gets 0 to 140 and the label starts at 141. Below 60 the list
        // shrinks to nothing instead of getting a negative height.
        list.setBounds(0, 0, getWidth(), paneShown ? juce::jmax(0, h - 60) : h);
        if (paneShown)
            description.setBounds(0, h - 59, getWidth(), 59);
        else
            description.setBounds(0, h + 10, 10, 10);
    }
    void paint(juce::Graphics &g) override
    {
        // The list is see-through: its background is the model's.
        g.setColour(named(psym_inspector_background, juce::Colours::white));
        g.fillRect(list.getBounds());
        if (!paneShown)
            return;
        g.setColour(named(psym_toolbar_background_active, juce::Colour(0xffe8e8e8)));
        // A content lower than the pane is filled whole with the pane's colour, matching the
        // zero-height list that resized() gives in that case.
        g.fillRect(getHeight() > 59 ? getLocalBounds().removeFromBottom(60) : getLocalBounds());
    }

private:
    juce::ListBox &list;
    juce::Label description;
    bool paneShown = false;
};

// Building the component shows nothing: the list and the desktop window are made by showListBox on
// the first completion that has something to offer. The editor is kept by reference and listened
// to until the destructor, so it must outlive the popup. The space bar preference is read once,
// here.
AutoCompletionComponent::AutoCompletionComponent(BoxComponent &, juce::TextEditor &ed, object *obj, int gap)
    : juce::ResizableWindow("completion", false), juce::ComponentMovementWatcher(&ed),
      editor(ed), completing(obj), doneButton(str_tr("Done")), spaceAccepts(g_plix_spacebarautocomplete != 0),
      verticalGap(gap)
{
    assert(systhread_ismainthread());
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setBackgroundColour(named(psym_toolbar_background_active, juce::Colour(0xffe8e8e8)));
    setResizable(true, false);
    doneButton.setWantsKeyboardFocus(false);
    doneButton.setMouseClickGrabsKeyboardFocus(false);
    doneButton.addListener(this);
    // The base class is named on purpose: ResizableWindow has its own version of this call, meant
    // to steer children into the content component, and the button belongs to the window's border
    // instead.
    Component::addAndMakeVisible(doneButton);
    editor.addListener(this);
}

// The listeners go first so that no notice reaches a half-destroyed popup. removeListBox then
// takes the content and the list apart in the order they need.
AutoCompletionComponent::~AutoCompletionComponent()
{
    doneButton.removeListener(this);
    editor.removeListener(this);
    removeListBox();
    freeInfo();
}

/* ---- the window ---- */

int AutoCompletionComponent::getDesktopWindowStyleFlags() const
{
    // A temporary window is never managed or activated: the editor keeps the keyboard focus.
    return juce::ResizableWindow::getDesktopWindowStyleFlags() | juce::ComponentPeer::windowIsTemporary |
           juce::ComponentPeer::windowIgnoresKeyPresses;
}

// The border is a strip along the bottom, kept clear of the content so that the Done button has
// room there.
juce::BorderSize<int> AutoCompletionComponent::getBorderThickness()
{
    return juce::BorderSize<int>(0, 0, bottomBorder, 0);
}

void AutoCompletionComponent::resized()
{
    juce::ResizableWindow::resized();
    // Sizes are remembered while the window is on screen, so the layout done before it is shown
    // does not count as a chosen size. Zero widths and heights are passed over because zero stands
    // for "nothing remembered".
    if (isShowing())
        if (auto *c = getContentComponent()) {
            if (c->getWidth() != 0)
                s_rememberedSize.x = c->getWidth();
            if (c->getHeight() != 0)
                s_rememberedSize.y = c->getHeight();
        }
    doneButton.setBounds(7, getHeight() - 15, 12, 12);
}

void AutoCompletionComponent::paint(juce::Graphics &g)
{
    g.fillAll(named(psym_toolbar_background_active, juce::Colour(0xffe8e8e8)));
}

juce::Point<int> AutoCompletionComponent::getRememberedSize()
{
    return s_rememberedSize;
}

// With both parts zero, updateComponentBounds goes back to the default width and a height worked
// out from the rows.
void AutoCompletionComponent::forgetRememberedSize()
{
    s_rememberedSize = {};
}

void AutoCompletionComponent::buttonClicked(juce::Button *)
{
    // Done closes the popup and leaves the editor's text as it stands, including a name already
    // filled in.
    removeListBox();
}

/* ---- what the text field tells ---- */

void AutoCompletionComponent::notifyKeyPressed(const juce::KeyPress &key)
{
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey) {
        removeListBox();
        // Dropping the pending change keeps the editor's later change notice from handling it and
        // opening the popup again straight after Escape.
        pendingChange = false;
        return;
    }
    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey) {
        // Set before handleTyping, which reads it to hold back the autofill and clears it
        // afterwards.
        deleting = true;
        if (pendingChange)
            handleTyping();
        return;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey) {
        if (list) {
            // Shift turns the down arrow into a step upwards; the up arrow goes up with or without
            // it.
            const bool up = code == juce::KeyPress::upKey || key.getModifiers().isShiftDown();
            moveSelection(up ? -1 : 1);
            // While the row is applied pendingChange is held at false, and its earlier value comes
            // back at the end of the block. An edit made by the popup therefore cannot leave a
            // change waiting to be handled as typing.
            const juce::ScopedValueSetter<bool> noChange(pendingChange, false);
            eventcontext_begin(0, 0, 0, nullptr);
            applySelectedRow(true);
            eventcontext_end();
        }
        return;
    }
    if (code == juce::KeyPress::tabKey || code == juce::KeyPress::returnKey) {
        // Both keys accept a filled-in name by moving the caret past its highlighted tail. Without
        // an autofill they change nothing here.
        jumpToEnd();
        return;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        return;
    // A waiting change means the key edited the text, so it is handled as typing. A character key
    // that left the text unchanged just refreshes the list, without filling anything in.
    if (pendingChange)
        handleTyping();
    else if (!key.getModifiers().isCommandDown() && key.getTextCharacter() != 0)
        tryToComplete(false);
}

int AutoCompletionComponent::handleSpaceBar()
{
    // Moving the caret off the highlight first lets a space inserted next follow the name instead
    // of replacing its filled-in tail. The flag is cleared after this because jumpToEnd tests it.
    if (spaceAccepts)
        jumpToEnd();
    autofilled = false;
    return 0;
}

void AutoCompletionComponent::notifyMouseDown()
{
    // A click can put the caret in another part of the text, for instance from the name into an
    // argument, so the mode is worked out again. Nothing is filled in, since nothing was typed.
    tryToComplete(false);
}

// Sorts the popup's own edits from the user's. An edit announced by setEditorText uses up the
// mark; any other is noted as pending and waits for notifyKeyPressed or textEditorTextChanged to
// handle it.
void AutoCompletionComponent::notifyTextChanged()
{
    if (programmaticChange) {
        programmaticChange = false;
        if (autofilled && editor.getHighlightedRegion().isEmpty())
            autofilled = false;
    } else {
        pendingChange = true;
    }
    // The popup hangs from the editor's lower edge, so when the text makes the editor taller or
    // lower the window is placed again.
    if (isOnDesktop() && editor.getHeight() != placedHeight)
        adjustWindowPosition();
}

void AutoCompletionComponent::textEditorTextChanged(juce::TextEditor &)
{
    // A change no key made (a paste, a menu's clear): handled now, later than the change itself.
    if (pendingChange)
        handleTyping();
}

void AutoCompletionComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    removeListBox();
}

void AutoCompletionComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    removeListBox();
}

void AutoCompletionComponent::componentMovedOrResized(bool wasMoved, bool)
{
    // The window has its own place on the desktop and does not travel with the editor, so a move
    // closes it. A change of size alone leaves it open, and notifyTextChanged corrects the
    // position after the next edit.
    if (wasMoved)
        removeListBox();
}

/* The user changed the text: complete it, filling in the best name unless the change deleted text. */
void AutoCompletionComponent::handleTyping()
{
    // Cleared before anything else, so the change notice that the editor sends later for the same
    // edit finds nothing left to do.
    pendingChange = false;
    selected = -1;
    if (list)
        list->deselectAllRows();
    setDescription("");
    const auto sel = editor.getHighlightedRegion();
    // Applies when text was deleted while a filled-in name still had a highlight. With the caret
    // at 5 it moves to 4 and the range 3 to 4 is highlighted. The test for a caret above 1 keeps
    // the start of that range from going below zero.
    if (autofilled && deleting && !sel.isEmpty() && editor.getCaretPosition() > 1) {
        const int caret = editor.getCaretPosition();
        editor.setCaretPosition(caret - 1);
        editor.setHighlightedRegion({caret - 2, caret - 1});
    }
    // After a deletion the list is refreshed without filling in; otherwise Backspace would have
    // the removed letters put straight back.
    tryToComplete(!deleting);
    deleting = false;
    if (autofilled && editor.getHighlightedRegion().isEmpty())
        autofilled = false;
}

/* ---- completion ---- */

void AutoCompletionComponent::analyzeTokens(juce::String &text)
{
    // Asks the object which part of its text the caret is in: 0 for the name, 1 for the arguments,
    // 2 for the attributes. On return the text is cut to begin where the object says the relevant
    // part starts. An object without the method stays in the name mode with its text whole.
    if (!completing || !zgetfn(completing, psym_tokenmode)) {
        tokenMode = 0;
        return;
    }
    const std::string utf8 = text.toStdString();
    long start = 0;
    const int caret = utf8Offset(text, editor.getCaretPosition());
    tokenMode = (int)(t_ptr_int)object_method(completing, psym_tokenmode, utf8.c_str(), (t_ptr_int)caret, &start);
    // The answer is used as a pointer offset in the next step, so it is held between 0 and the
    // byte length. A start equal to the length leaves an empty text, which makes tryToComplete
    // close the popup.
    start = juce::jlimit(0L, (long)utf8.size(), start);
    text = juce::String::fromUTF8(utf8.c_str() + start);
}

// The common path of typing, clicks and plain refreshes: find the mode, reset the selection if it
// changed, then hand over to the completion for that mode. Each of those ends in updateListBox,
// which shows or closes the popup.
void AutoCompletionComponent::tryToComplete(bool autofillNow)
{
    juce::String text = editor.getText();
    if (text.isEmpty()) {
        removeListBox();
        return;
    }
    // The old mode is kept because the argument and attribute completions set their sections only
    // on entering their mode, which they recognise by comparing with it.
    const int previous = tokenMode;
    analyzeTokens(text);
    if (tokenMode != previous) {
        // The name has just been left while the filled-in name did not begin with what was typed.
        // The caret goes to the end and the text is analysed again, since the mode and the start
        // both depend on the caret.
        if (previous == 0 && nonPrefix) {
            editor.moveCaretToEnd();
            text = editor.getText();
            analyzeTokens(text);
        }
        selected = -1;
        if (list)
            list->deselectAllRows();
        setDescription("");
        showDescriptionPane(tokenMode != 0);
    }
    if (text.isEmpty()) {
        removeListBox();
        return;
    }
    if (tokenMode == 2) {
        attributeCompletion(text, previous);
    } else if (tokenMode == 1) {
        argumentCompletion(text, previous);
    } else {
        nameCompletion(text);
        // Autofill comes after nameCompletion because it takes the first name of the fresh set and
        // needs the list to exist. A result of 0 selects the top row; -1 means nothing could be
        // proposed.
        if (autofillNow) {
            const int row = autofill(text);
            if (row >= 0)
                selectRow(row);
            else
                nonPrefix = false;
        }
    }
}

void AutoCompletionComponent::query(const std::string &typed, long kind, NameSet &into)
{
    // Emptied first, so an object without the query method leaves an empty set and not the names
    // of the last keystroke.
    into = {};
    if (!completing || !zgetfn(completing, csym_autocompletion_query))
        return;
    long count = 0;
    symbol **names = nullptr, **kinds = nullptr;
    t_hashtab *history = nullptr;
    // The object hands over two arrays, names and kinds in step with each other, and may add a
    // table of past use. All three belong to this function afterwards and are released below.
    object_method(completing, csym_autocompletion_query, typed.c_str(), (t_ptr_int)kind, &count, &names, &kinds,
                  &history);
    std::vector<symbol *> found;
    // The ordering step works on the names alone, so each kind is tied to its name here and put
    // back in the new order at the end. If a name comes twice, both entries get the later kind.
    std::unordered_map<symbol *, symbol *> kindOf;
    for (long i = 0; names && i < count; i++)
        if (names[i]) {
            found.push_back(names[i]);
            kindOf[names[i]] = kinds ? kinds[i] : nullptr;
        }
    // The stamps are copied out so that the hash table can be freed before the names are ordered.
    // A key whose value cannot be read as a number is left out.
    completion::History stamps;
    if (history) {
        long n = 0;
        symbol **keys = nullptr;
        if (hashtab_getkeys(history, &n, &keys) == 0 && keys) {
            for (long i = 0; i < n; i++) {
                t_atom_long stamp = 0;
                if (hashtab_lookuplong(history, keys[i], &stamp) == 0)
                    stamps[keys[i]] = stamp;
            }
            sysmem_freeptr(keys);
        }
        object_free(history);
    }
    if (names)
        sysmem_freeptr(names);
    if (kinds)
        sysmem_freeptr(kinds);
    completion::orderNames(typed, found, history ? &stamps : nullptr, completion::winners());
    into.names = found;
    // Rebuilt after ordering so that names[i] and kinds[i] go together; the rows carry one index
    // for both vectors.
    for (symbol *s : found)
        into.kinds.push_back(kindOf[s]);
    topIndex = 0;
}

// Fills the two name sections from two queries on the first word. The second query asks for kind 1
// while the word has at most 2 bytes and for kind 2 beyond that: "cy" asks with 1, "cyc" with 2.
void AutoCompletionComponent::nameCompletion(const juce::String &text)
{
    const std::string typed = completion::firstWord(text.toStdString());
    query(typed, 0, sets[0]);
    // A message box has no classes to describe: its popup holds only the names.
    if (object_classname(completing) != csym_message)
        query(typed, typed.size() <= 2 ? 1 : 2, sets[1]);
    else
        sets[1] = {};
    updateListBox(text, !sets[0].names.empty() || !sets[1].names.empty());
}

// Pointers and counts are reset together, so loops over the counts run zero times afterwards.
// Argument and attribute rows index these arrays, so the rows have to be rebuilt or cleared
// whenever this is called.
void AutoCompletionComponent::freeInfo()
{
    if (arguments)
        sysmem_freeptr(arguments);
    if (attributes)
        sysmem_freeptr(attributes);
    arguments = nullptr;
    attributes = nullptr;
    argumentCount = attributeCount = markedCount = 0;
}

void AutoCompletionComponent::getNameInfo(const juce::String &typed)
{
    // The arrays are kept while the class name stays the same, so typing on from "metro 5" to
    // "metro 50" does not ask the object again. removeListBox clears the remembered name together
    // with the arrays, which forces a new request.
    if (typed == informationName)
        return;
    freeInfo();
    informationName = typed;
    symbol *cls = gensym(typed.toRawUTF8());
    if (completing && zgetfn(completing, psym_getargumentinfo))
        object_method(completing, psym_getargumentinfo, cls, &argumentCount, &arguments);
    if (completing && zgetfn(completing, psym_getattributeinfo))
        object_method(completing, psym_getattributeinfo, cls, &attributeCount, &attributes);
    // A count that came without its array is set to zero, since the loops below and in the
    // painting trust the counts alone.
    if (!arguments)
        argumentCount = 0;
    if (!attributes)
        attributeCount = 0;
    hasInformation = argumentCount != 0 || attributeCount != 0;
}

void AutoCompletionComponent::argumentCompletion(const juce::String &text, int previousMode)
{
    // On entering the arguments their section is opened and the attributes are folded. While the
    // caret stays in this mode the flags are left alone, so a header the user clicked keeps its
    // state from one keystroke to the next.
    if (previousMode != 1) {
        s_sectionOpen[argumentsSection] = true;
        s_sectionOpen[attributesSection] = false;
    }
    getNameInfo(text.upToFirstOccurrenceOf(" ", false, false));
    attributePrefix = {};
    markedCount = 0;
    // There is no prefix to filter by here, so all attributes are marked and markedCount equals
    // attributeCount. rebuildRows makes its attribute rows from the marked ones.
    for (long i = 0; i < attributeCount; i++) {
        attributes[i].marked = 1;
        markedCount++;
    }
    updateListBox(text, hasInformation);
}

void AutoCompletionComponent::attributeCompletion(const juce::String &text, int previousMode)
{
    if (previousMode != 2) {
        s_sectionOpen[argumentsSection] = false;
        s_sectionOpen[attributesSection] = true;
    }
    getNameInfo(text.upToFirstOccurrenceOf(" ", false, false));
    // The piece after the last @ up to the next space: "metro 500 @act 1" gives "act". A bare @
    // gives an empty prefix.
    attributePrefix = text.fromLastOccurrenceOf("@", false, false).upToFirstOccurrenceOf(" ", false, false);
    markedCount = 0;
    const std::string prefix = attributePrefix.toStdString();
    // Holds the last match, which is the single one exactly when markedCount is 1; it is not read
    // otherwise.
    long only = -1;
    for (long i = 0; i < attributeCount; i++) {
        const bool marked = attributes[i].name && completion::beginsIgnoringCase(attributes[i].name->s_name, prefix);
        attributes[i].marked = marked ? 1 : 0;
        if (marked) {
            markedCount++;
            only = i;
        }
    }
    updateListBox(text, hasInformation);
    // Done after updateListBox, which may only now have made the pane that shows the text. If it
    // closed the popup instead, freeInfo has set markedCount to 0 and the freed array is not
    // touched.
    if (markedCount == 1)
        setDescription(attributes[only].description ? attributes[only].description : "");
}

/* ---- putting text into the editor ---- */

void AutoCompletionComponent::setEditorText(const juce::String &text)
{
    programmaticChange = true;
    editor.setTextSynchronous(text);
    // notifyTextChanged normally uses up the mark. Clearing it here as well covers an edit that
    // brings no notice, where a mark left on would make the user's next change pass for the
    // popup's own.
    programmaticChange = false;
}

// Completes the typed word with the best name and highlights the added tail, so the next letter
// typed replaces it. For "cyc" and "cycle~" the caret was at 3, and the range 3 to 3 + 6 - 3 = 6
// is highlighted. A name no longer than the typed word changes no text, yet row 0 is still
// returned for selection.
int AutoCompletionComponent::autofill(const juce::String &text)
{
    if (tokenMode != 0 || !list || sets[0].names.empty())
        return -1;
    const juce::String typed = text.upToFirstOccurrenceOf(" ", false, false);
    symbol *best = sets[0].names[0];
    const juce::String name = juce::String::fromUTF8(best->s_name);
    if (name.length() > typed.length()) {
        const int at = nameAutocomplete(best, false, false);
        if (at >= 0) {
            editor.setHighlightedRegion({at, at + name.length() - typed.length()});
            autofilled = true;
        }
    }
    return 0;
}

// Lets the object work the name into the full text, then puts its answer into the editor. Returns
// the caret position from before the edit, or -1 when the object has no such method, gives no
// answer or answers with the text already there.
int AutoCompletionComponent::nameAutocomplete(symbol *name, bool selectAnswered, bool whole)
{
    // Read before the text is replaced. Its start marks where the user's own letters end, so when
    // the arrow keys swap one proposal for another, the highlight still begins after those
    // letters.
    const auto remembered = editor.getHighlightedRegion();
    const juce::String n = juce::String::fromUTF8(name->s_name);
    const juce::String typed = queryText.upToFirstOccurrenceOf(" ", false, false);
    const juce::String p = n.substring(0, typed.length());
    // True when the typed word is not the beginning of the name, ignoring case. For "cycle~",
    // "CYC" gives false and "ycl" gives true. It is set even if no replacement follows, and
    // tryToComplete uses it when the caret leaves the name.
    nonPrefix = !(whole || typed.equalsIgnoreCase(p));
    if (!completing || !zgetfn(completing, psym_replacenametext))
        return -1;
    const juce::String current = editor.getText();
    const std::string currentUtf8 = current.toStdString();
    char *answered = nullptr;
    long start = 0, end = 0;
    object_method(completing, psym_replacenametext, name->s_name, currentUtf8.c_str(),
                  (t_ptr_int)utf8Offset(current, editor.getCaretPosition()), &answered, &start, &end);
    if (!answered)
        return -1;
    const juce::String next = juce::String::fromUTF8(answered);
    // Both offsets are turned into characters while the answer's bytes are still there; the next
    // line frees them.
    const int s = charOffset(answered, start), e = charOffset(answered, end);
    sysmem_freeptr(answered);
    if (next == current)
        return -1;
    const int caret = editor.getCaretPosition();
    setEditorText(next);
    if (selectAnswered)
        editor.setHighlightedRegion({s, juce::jmax(s, e)});
    else
        editor.setHighlightedRegion({remembered.getStart(), juce::jmax(remembered.getStart(), e)});
    return caret;
}

// Replaces the last @ word and keeps what follows it. With "metro 500 @act 1" and "@active", the
// text splits into "metro 500 ", "@act" and " 1", giving "metro 500 @active 1" with the caret at
// 10 + 7 = 17. A text without an @ gets the candidate added at its end.
void AutoCompletionComponent::attributeAutocomplete(const juce::String &candidate)
{
    const juce::String text = editor.getText();
    const int at = text.lastIndexOfChar('@');
    const juce::String before = at >= 0 ? text.substring(0, at) : text;
    const juce::String token = at >= 0 ? text.substring(at) : juce::String();
    const int space = token.indexOfChar(' ');
    const juce::String rest = space >= 0 ? token.substring(space) : juce::String();
    setEditorText(before + candidate + rest);
    editor.setCaretPosition(at >= 0 ? at + candidate.length() : editor.getTotalNumChars());
}

void AutoCompletionComponent::jumpToEnd()
{
    const auto sel = editor.getHighlightedRegion();
    // The flag tells a highlight left by the autofill from a selection the user made, which must
    // stay as it is.
    if (!sel.isEmpty() && autofilled)
        editor.setCaretPosition(sel.getEnd());
}

/* ---- rows and selection ---- */

AutoCompletionComponent::Section AutoCompletionComponent::sectionOf(const Row &row) const
{
    // A row stores 0 or 1 within its mode's pair of sections, and the mode picks the pair. This
    // relies on the attributes section following directly after the arguments section in the
    // enumeration.
    return (Section)((tokenMode == 0 ? textCompletion : argumentsSection) + row.section);
}

// Flattens the open sections into the rows the list shows. Existing row numbers lose their
// meaning, so callers follow it with updateContent and set the selection anew.
void AutoCompletionComponent::rebuildRows()
{
    rows.clear();
    if (tokenMode == 0) {
        // The names' sections show no headers.
        for (int s = 0; s < 2; s++)
            if (s_sectionOpen[textCompletion + s])
                for (int i = 0; i < (int)sets[s].names.size(); i++)
                    rows.push_back({Row::name, s, i});
        return;
    }
    rows.push_back({Row::header, 0, 0});
    if (s_sectionOpen[argumentsSection])
        for (int i = 0; i < (int)argumentCount; i++)
            rows.push_back({Row::argument, 0, i});
    rows.push_back({Row::header, 1, 0});
    // The index counts marked attributes and is not a position in the array. If only entries 1 and
    // 3 are marked, their rows have the indices 0 and 1; readers find the entry by counting marks
    // again.
    if (s_sectionOpen[attributesSection])
        for (int i = 0; i < (int)markedCount; i++)
            rows.push_back({Row::attribute, 1, i});
}

bool AutoCompletionComponent::isSectionOpen(Section section)
{
    return section >= 0 && section < numSections && s_sectionOpen[section];
}

// Just the flag changes. An open popup shows the difference after its rows are next rebuilt.
void AutoCompletionComponent::setSectionOpen(Section section, bool open)
{
    if (section >= 0 && section < numSections)
        s_sectionOpen[section] = open;
}

void AutoCompletionComponent::selectRow(int row)
{
    // A row outside the list becomes -1, no selection. updateListBox depends on this when a
    // selected row no longer exists in a shorter list.
    selected = row >= 0 && row < (int)rows.size() ? row : -1;
    if (!list)
        return;
    if (selected < 0)
        list->deselectAllRows();
    else
        list->selectRow(selected);
}

int AutoCompletionComponent::getSelectedRow() const
{
    return selected;
}

void AutoCompletionComponent::moveSelection(int delta)
{
    // The rows and, in the name mode, the top (the typed text) before them, in a circle.
    const int n = (int)rows.size();
    if (n == 0)
        return;
    const bool top = tokenMode == 0;
    // In the name mode there is one position more than there are rows: position 0 is the typed
    // text and position r + 1 is row r. With 3 rows, going down from row 2 leads from 3 to 4,
    // which wraps to 0 and so back to the typed text.
    const int positions = n + (top ? 1 : 0);
    int at = top ? selected + 1 : juce::jmax(0, selected);
    // With nothing selected in the other modes, starting at -1 makes the first step down land on
    // row 0, which is a header and is then skipped.
    if (!top && selected < 0 && delta > 0)
        at = -1;
    // The remainder of a negative number is negative in C++, so the circle's length is added
    // before the second remainder: with 4 positions, going up from 0 gives -1 and then 3.
    at = ((at + delta) % positions + positions) % positions;
    int row = top ? at - 1 : at;
    // Headers are skipped.
    for (int guard = 0; row >= 0 && rows[(size_t)row].kind == Row::header && guard < positions; guard++) {
        // The step repeats in the same direction until it leaves the headers. The guard ends the
        // search when both sections are folded and headers are all there is; applySelectedRow
        // ignores a header.
        at = ((at + delta) % positions + positions) % positions;
        row = top ? at - 1 : at;
    }
    selectRow(row);
    if (top && row < 0) {
        // The top row puts the typed text back.
        setEditorText(queryText);
        autofilled = false;
    }
}

static symbol *nameOfRow(const std::vector<symbol *> &names, int index)
{
    return index >= 0 && index < (int)names.size() ? names[(size_t)index] : nullptr;
}

void AutoCompletionComponent::applySelectedRow(bool setAutofilled)
{
    if (!list || selected < 0 || selected >= (int)rows.size())
        return;
    // A copy, because putting text into the editor may move it, and a move closes the popup and
    // clears the rows while this one is still being read.
    const Row row = rows[(size_t)selected];
    if (row.kind == Row::header)
        return;
    if (tokenMode == 0) {
        symbol *name = nameOfRow(sets[row.section].names, row.index);
        if (!name)
            return;
        if (setAutofilled)
            autofilled = true;
        nameAutocomplete(name, false, false);
        const char *text = nullptr;
        if (completing && zgetfn(completing, psym_getdescription))
            object_method(completing, psym_getdescription, name, sets[row.section].kinds[(size_t)row.index], &text);
        if (text)
            setDescription(text);
        return;
    }
    if (row.kind == Row::attribute) {
        long n = -1;
        // Counts through the marked attributes to reach the one this row stands for, the reverse
        // of the numbering in rebuildRows.
        for (long i = 0; i < attributeCount; i++)
            if (attributes[i].marked && ++n == row.index) {
                attributeAutocomplete("@" + juce::String::fromUTF8(attributes[i].name->s_name));
                setDescription(attributes[i].description ? attributes[i].description : "");
                return;
            }
    } else if (row.kind == Row::argument && row.index < argumentCount) {
        setDescription(arguments[row.index].description ? arguments[row.index].description : "");
    }
}

void AutoCompletionComponent::listBoxItemClicked(int row, const juce::MouseEvent &)
{
    rowClicked(row);
}

void AutoCompletionComponent::rowClicked(int row)
{
    if (row < 0 || row >= (int)rows.size() || !list)
        return;
    if (rows[(size_t)row].kind == Row::header) {
        // A header opens or closes its section; the selection goes with the rows it was on.
        const Section section = sectionOf(rows[(size_t)row]);
        // The rows after the header shift when its section opens or closes, so the old selection
        // number would point at a different row. It is dropped before the rows are rebuilt.
        s_sectionOpen[section] = !s_sectionOpen[section];
        selected = -1;
        rebuildRows();
        list->updateContent();
        list->deselectAllRows();
        list->repaint();
        return;
    }
    selected = row;
    // A click does not mark the text as autofilled; the double click handler sets that mark
    // itself.
    applySelectedRow(false);
}

void AutoCompletionComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &)
{
    if (tokenMode != 0 || row < 0 || row >= (int)rows.size())
        return;
    if (symbol *name = nameOfRow(sets[rows[(size_t)row].section].names, rows[(size_t)row].index)) {
        // jumpToEnd acts only on autofilled text, so the mark is needed to carry the caret past
        // the name. The highlight belongs to the editor and outlasts the closing of the popup.
        autofilled = true;
        nameAutocomplete(name, false, false);
        removeListBox();
        jumpToEnd();
    }
}

juce::String AutoCompletionComponent::getRowName(int r) const
{
    if (r < 0 || r >= (int)rows.size())
        return {};
    const Row &row = rows[(size_t)r];
    switch (row.kind) {
    case Row::name:
        return juce::String::fromUTF8(sets[row.section].names[(size_t)row.index]->s_name);
    case Row::argument:
        return arguments[row.index].name ? juce::String::fromUTF8(arguments[row.index].name->s_name) : juce::String();
    case Row::attribute: {
        long n = -1;
        for (long i = 0; i < attributeCount; i++)
            if (attributes[i].marked && ++n == row.index)
                return "@" + juce::String::fromUTF8(attributes[i].name ? attributes[i].name->s_name : "");
        return {};
    }
    case Row::header: {
        // The header gives the full number, not the filtered one: with 12 attributes of which 3
        // match, the title still reads "metro Attributes (12)".
        const long total = row.section == 0 ? argumentCount : attributeCount;
        juce::String title = hasInformation ? informationName + " " : juce::String();
        title += juce::String::fromUTF8(str_tr(row.section == 0 ? "Arguments" : "Attributes"));
        if (total)
            title += " (" + juce::String(total) + ")";
        return title;
    }
    }
    return {};
}

juce::String AutoCompletionComponent::getRowDetail(int r) const
{
    if (r < 0 || r >= (int)rows.size())
        return {};
    const Row &row = rows[(size_t)r];
    if (row.kind == Row::name) {
        const NameSet &set = sets[row.section];
        // nameText fills its cache on the first request and so is not const, although this method
        // is; the cast covers that cache alone.
        const juce::String &digest = const_cast<AutoCompletionComponent *>(this)
                                         ->nameText(set.names[(size_t)row.index], set.kinds[(size_t)row.index])
                                         .digest;
        return digest.isEmpty() ? juce::String() : "- " + digest;
    }
    if (row.kind == Row::argument) {
        const t_acargumentinfo &a = arguments[row.index];
        if (!a.type)
            return {};
        // An optional argument of type "int" reads "(int)", one that must be given reads "(int,
        // required)".
        return a.optional ? juce::String("(") + juce::String::fromUTF8(a.type) + ")"
                          : juce::String("(") + juce::String::fromUTF8(a.type) + ", " +
                                juce::String::fromUTF8(str_tr("required")) + ")";
    }
    if (row.kind == Row::attribute) {
        long n = -1;
        for (long i = 0; i < attributeCount; i++)
            if (attributes[i].marked && ++n == row.index) {
                const t_acattributeinfo &a = attributes[i];
                if (!a.type)
                    return {};
                // Two or more values are shown as a count with a plural: size 4, type "float" and
                // default "0 0 0 1" give "(4 floats: 0 0 0 1)". A digest that still holds the
                // placeholder text is left out.
                juce::String value = a.size >= 2 ? juce::String(a.size) + " " + juce::String::fromUTF8(a.type) + "s"
                                                 : juce::String::fromUTF8(a.type);
                if (a.defaultvalue)
                    value += ": " + juce::String::fromUTF8(a.defaultvalue);
                juce::String digest;
                if (a.digest && std::strcmp(a.digest, "TEXT_HERE") != 0)
                    digest = " - " + juce::String::fromUTF8(a.digest);
                return "(" + value + ")" + digest;
            }
    }
    return {};
}

int AutoCompletionComponent::getNumRows()
{
    return (int)rows.size();
}

juce::Image AutoCompletionComponent::drawKindIcon(const juce::String &svgText, int side)
{
    // Through the drawing interface's reader, which bounds what the GUI library's parser is handed.
    if (side <= 0 || svgText.isEmpty())
        return {};
    t_jsvg *svg = jsvg_create_from_xmlstring(svgText.toRawUTF8());
    juce::Drawable *drawing = svg ? jsvg_drawable(svg) : nullptr;
    juce::Image image;
    if (drawing) {
        // The drawing's page (the width and height its root gives) is fitted into the square, not what it
        // inks. The page is the reader's: the text itself is never parsed again, since the GUI library's
        // parser loops for ever over text the reader cleans first (an instruction followed by text).
        double w = 0, h = 0;
        jsvg_pagesize(svg, &w, &h);
        image = juce::Image(juce::Image::ARGB, side, side, true);
        juce::Graphics g(image);
        // A missing or absurd page size falls through to fitting the drawing's own bounds; a NaN
        // fails these comparisons too.
        if (w > 0 && h > 0 && w < 1e6 && h < 1e6) {
            // The longer side fills the square and the shorter one is centred. A page of 32 by 16
            // in a square of 16 gets a scale of 0.5, dx 0 and dy (16 - 8) / 2 = 4.
            const float scale = (float)side / (float)juce::jmax(w, h);
            const float dx = ((float)side - (float)w * scale) / 2, dy = ((float)side - (float)h * scale) / 2;
            drawing->draw(g, 1.0f, juce::AffineTransform::scale(scale).translated(dx, dy));
        } else {
            drawing->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, (float)side, (float)side),
                                juce::RectanglePlacement::centred, 1.0f);
        }
    }
    jsvg_destroy(svg);
    return image;
}

juce::Image AutoCompletionComponent::kindIconIn(const juce::File &folder, symbol *kind)
{
    if (!kind || !kind->s_name[0])
        return {};
    const juce::File svg = folder.getChildFile(juce::String::fromUTF8(kind->s_name) + "_icon.svg");
    // A missing file or one above 256 KB gives a null image, before anything is read into memory.
    if (!svg.existsAsFile() || svg.getSize() > 256 * 1024)
        return {};
    return drawKindIcon(svg.loadFileAsString(), iconSide);
}

juce::Image AutoCompletionComponent::kindIcon(symbol *kind)
{
    assert(systhread_ismainthread());
    // Shared by all popups and touched on the main thread alone, so it needs no lock. It is
    // allocated and not deleted, which keeps its images from being released among the static
    // destructors at exit.
    static std::unordered_map<symbol *, juce::Image> *icons = new std::unordered_map<symbol *, juce::Image>();
    if (!kind || !kind->s_name[0])
        return {};
    auto it = icons->find(kind);
    if (it != icons->end())
        return it->second;
    juce::Image icon;
    short interfaces = 0, folder = 0;
    char native[MAX_PATH_CHARS] = "";
    if (path_sysnameinpath("interfaces", &interfaces) == 0 && interfaces &&
        path_nameinpath("fileicons", interfaces, &folder) == 0 && folder &&
        path_toabsolutesystempath(folder, "", native) == 0 && native[0])
        icon = kindIconIn(juce::File(juce::String::fromUTF8(native)), kind);
    // A null image is stored as well, so a kind without an icon costs one look at the disk and not
    // one per repaint.
    return icons->emplace(kind, icon).first->second;
}

const AutoCompletionComponent::NameText &AutoCompletionComponent::nameText(symbol *name, symbol *kind)
{
    // The cache is keyed by name alone, so the text and icon found with the first kind are used
    // for that name from then on. References into an unordered_map survive later insertions, which
    // lets the callers hold the result.
    auto it = nameTexts.find(name);
    if (it != nameTexts.end())
        return it->second;
    NameText t;
    const char *digest = nullptr;
    t_jsurface *icon = nullptr;
    if (completing && zgetfn(completing, psym_getnametextandicon))
        object_method(completing, psym_getnametextandicon, name, kind, &digest, &icon);
    if (digest)
        t.digest = juce::String::fromUTF8(digest);
    if (icon) {
        // The picture is copied before the surface is destroyed, so the cached icon does not
        // depend on it.
        if (juce::Image *image = jgraphics_image_from_surface(icon))
            t.icon = image->createCopy();
        jgraphics_surface_destroy(icon);
    }
    if (!t.icon.isValid())
        t.icon = kindIcon(kind);
    return nameTexts.emplace(name, t).first->second;
}

void AutoCompletionComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool isSelected)
{
    if (row < 0 || row >= (int)rows.size())
        return;
    if (rows[(size_t)row].kind == Row::header) {
        paintHeader(row, g, width, height);
        return;
    }
    // Stripes by flat row number, headers counted.
    const juce::Colour back = isSelected ? named(psym_inspector_selectedrow, juce::Colour(0xff9fc3ff))
                              : (row % 2) ? named(psym_inspector_background, juce::Colours::white)
                                          : named(psym_refbar_stripe2, juce::Colour(0xfff2f2f2));
    g.fillAll(back);
    int x = 5;
    const Row &r = rows[(size_t)row];
    if (r.kind == Row::name) {
        const NameSet &set = sets[r.section];
        const juce::Image &icon = nameText(set.names[(size_t)r.index], set.kinds[(size_t)r.index]).icon;
        if (icon.isValid()) {
            // Two pixels stay free above and below: in a row 20 high the icon is 16 square at x 5,
            // and the name starts at 5 + 16 + 4 = 25.
            const int side = height - 4;
            g.drawImage(icon, juce::Rectangle<float>((float)x, 2.0f, (float)side, (float)side),
                        juce::RectanglePlacement::centred);
            x += side + 4;
        }
    }
    g.setColour(named(psym_toolbar_enabled_off, juce::Colours::black));
    g.setFont(juce::Font((float)height * 0.6f));
    const juce::String name = getRowName(row), detail = getRowDetail(row);
    // The name takes its own width and no more than the row has left, with a pixel added against
    // rounding; the detail follows 6 pixels after it.
    const int nameWidth = juce::jmin(width - x - 5, g.getCurrentFont().getStringWidth(name) + 1);
    g.drawText(name, x, 0, nameWidth, height, juce::Justification::centredLeft, true);
    if (detail.isNotEmpty()) {
        g.setColour(named(psym_toolbar_enabled_off, juce::Colours::black).withMultipliedAlpha(0.6f));
        g.drawText(detail, x + nameWidth + 6, 0, width - (x + nameWidth + 6) - 5, height,
                   juce::Justification::centredLeft, true);
    }
}

void AutoCompletionComponent::paintHeader(int row, juce::Graphics &g, int width, int height)
{
    g.fillAll(named(psym_inspector_header_background, juce::Colour(0xffd8d8d8)));
    g.setColour(named(psym_inspector_headerline, juce::Colour(0xffb0b0b0)));
    g.drawHorizontalLine(0, 0.0f, (float)width);
    const juce::Colour text = named(psym_plixwindow_posttext, juce::Colours::black);
    // The flag is read through sectionOf, the same path rowClicked uses to toggle it, so the plus
    // or minus box agrees with the rows below the header.
    const bool open = s_sectionOpen[sectionOf(rows[(size_t)row])];
    getLookAndFeel().drawTreeviewPlusMinusBox(g, juce::Rectangle<float>(4.0f, 0.0f, 15.0f, (float)height), text, open,
                                              false);
    g.setColour(text);
    g.setFont(juce::Font((float)height * 0.6f, juce::Font::bold));
    g.drawText(getRowName(row), 23, 0, width - 23, height, juce::Justification::centredLeft, true);
}

/* ---- the description ---- */

void AutoCompletionComponent::setDescription(const char *text)
{
    // The content exists only while the popup is open; without it the text is dropped.
    if (content)
        content->setDescriptionText(juce::String::fromUTF8(text ? text : ""));
}

juce::String AutoCompletionComponent::getDescription() const
{
    return content ? content->getDescriptionText() : juce::String();
}

bool AutoCompletionComponent::isDescriptionShown() const
{
    return content && content->isPaneShown();
}

void AutoCompletionComponent::showDescriptionPane(bool shown)
{
    if (content)
        content->setPaneShown(shown);
}

/* ---- showing, sizing and placing ---- */

void AutoCompletionComponent::updateListBox(const juce::String &text, bool show)
{
    if (!show) {
        removeListBox();
        return;
    }
    // The list must exist before it is updated, and the rows must be rebuilt before updateContent,
    // which asks for their number.
    showListBox();
    // Kept as the record of what the user typed: nameAutocomplete compares names with it, and
    // moveSelection puts it back from the top row.
    queryText = text;
    rebuildRows();
    list->updateContent();
    list->repaint();
    if (tokenMode != 0)
        list->scrollToEnsureRowIsOnscreen(0);
    selectRow(selected);
    // The window is named after what it proposes first, as window lists and screen readers show it.
    const juce::String first = rows.empty() ? juce::String() : getRowName(0);
    setName("completion: " + first);
    if (auto *peer = getPeer())
        peer->setTitle(getName());
    updateComponentBounds();
}

// Makes the list and its content if they are missing and puts the window on the desktop if it is
// not there. With the popup already open it does nothing, so each completion can call it.
void AutoCompletionComponent::showListBox()
{
    if (!list) {
        list = std::make_unique<juce::ListBox>(juce::String(), this);
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        list->setOpaque(false);
        list->setWantsKeyboardFocus(false);
        list->setMouseClickGrabsKeyboardFocus(false);
        list->setRowHeight(rowHeight);
        list->getViewport()->setScrollBarsShown(true, false);
        content = std::make_unique<Content>(*list);
        content->setPaneShown(tokenMode != 0);
        // The window does not own the content; the unique_ptr does. removeListBox therefore has to
        // detach it from the window before destroying it.
        setContentNonOwned(content.get(), false);
    }
    if (!isOnDesktop()) {
        // Position and size are settled before the window is made, so it does not appear elsewhere
        // and then jump.
        adjustWindowPosition();
        updateComponentBounds();
        setAlwaysOnTop(true);   // before the window is made, so it is made on top once
        addToDesktop(getDesktopWindowStyleFlags());
        setVisible(true);
        // The first size shown becomes the remembered one, so the window keeps its size while
        // later keystrokes change the number of rows.
        if (s_rememberedSize.x == 0 || s_rememberedSize.y == 0)
            s_rememberedSize = {content->getWidth(), content->getHeight()};
    }
}

// Closes the popup and forgets the class information and rows, but leaves the mode, the name sets
// and the typed text alone. It may be called with the popup already closed. The content goes
// before the list, which it refers to and holds as a child.
void AutoCompletionComponent::removeListBox()
{
    hasInformation = false;
    informationName = {};
    freeInfo();
    selected = -1;
    rows.clear();
    if (content) {
        clearContentComponent();
        content.reset();
    }
    list.reset();
    if (isOnDesktop())
        removeFromDesktop();
    setVisible(false);
}

void AutoCompletionComponent::updateComponentBounds()
{
    int w = s_rememberedSize.x, h = s_rememberedSize.y;
    if (w == 0 || h == 0) {
        w = defaultWidth;
        // The limits keep a short list from making a sliver and a long one from running down the
        // screen; beyond the maximum the list scrolls.
        h = rowHeight * juce::jlimit(minimumRows, maximumRows, (int)rows.size());
    }
    const auto border = getBorderThickness();
    // The remembered size is the content's, so the border is added to get the window's size.
    // Leaving it out would shrink the content by the border on each update.
    setSize(w + border.getLeftAndRight(), h + border.getTopAndBottom());
}

void AutoCompletionComponent::adjustWindowPosition()
{
    const auto at = editor.getScreenPosition();
    setTopLeftPosition(at.x, at.y + editor.getHeight() + verticalGap);
    // Noted so that notifyTextChanged can tell when the editor's height has changed since the
    // window was placed.
    placedHeight = editor.getHeight();
}
