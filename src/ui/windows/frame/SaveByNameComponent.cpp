/*
** The save-by-name strip (see SaveByNameComponent.h). The owner's texts come back as symbols ("gettext",
** "getcmd") or as the answer of the call (the two phase texts); the entered text goes out as UTF-8. The fade
** is the GUI library's component animator taking the strip's opacity to 0; its change messages say when the
** strip's animation is over.
*/
#include "ui/windows/frame/SaveByNameComponent.h"

#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/find/UnderlinedButton.h"
#include "ui/windows/frame/MessageThreadCheck.h"
#include "ui/windows/frame/PatcherFrameComponent.h"

#include <cassert>
#include <cstring>

namespace {

juce::String sbn_tr(const char *text)
{
    return juce::String::fromUTF8(str_tr(text));
}

// A theme without the colour (an older theme file) gets the default theme's rather than an invisible strip.
juce::Colour sbn_colour(const char *name)
{
    // A name the theme lacks falls to the table below ("favicolor" gives 0xff2966c7, fully
    // opaque); a name in neither gives black.
    t_jrgba on{};
    if (jcolor_getcolor(gensym(name), &on, nullptr) == PLIX_ERR_NONE)
        return PlixLookAndFeel::interfaceColour(name);
    static const struct {
        const char *name;
        juce::uint32 argb;
    } defaults[] = {
        {"toolbar_overlay_background", 0xfff5edc7}, {"plixwindow_posttext", 0xff1f1f1f},
        {"favicolor", 0xff2966c7},                  {"toolbar_searchbar_background", 0xffffffff},
        {"toolbar_searchbar_text", 0xff333333},     {"toolbar_searchbar_hilite", 0xff8cb5ed},
    };
    for (const auto &d : defaults)
        if (std::strcmp(d.name, name) == 0)
            return juce::Colour(d.argb);
    return juce::Colours::black;
}

juce::Font sbn_font(bool bold)
{
    return PlixLookAndFeel::systemFont(14.0f, bold);
}

} // namespace

// The strip starts without a parent; activate puts it into the frame at the first entry. Both
// children are added hidden, since an entry and a result show different ones.
SaveByNameComponent::SaveByNameComponent(PatcherFrameComponent &f)
    : frame(f), editor(std::make_unique<ClearableTextEditor>(false)),
      link(std::make_unique<UnderlinedButton>(sbn_tr("View in Browser")))
{
    setComponentID("savebyname");
    editor->setHasMagnifyingGlass(false);
    editor->setHasClearButton(true);
    editor->getEditor().addListener(this);
    addChildComponent(*editor);
    link->setFont(sbn_font(true), false, juce::Justification::centredLeft);
    link->setTextColour(sbn_colour("favicolor"));
    link->addListener(this);
    addChildComponent(*link);
    setWantsKeyboardFocus(false);
    // The pointer leaving over the link (or the field) leaves the strip too: its children's moves come here.
    addMouseListener(this, true);
    // The animator is shared by the whole desktop, so its messages also come for other components'
    // animations; changeListenerCallback sorts them out.
    juce::Desktop::getInstance().getAnimator().addChangeListener(this);
}

SaveByNameComponent::~SaveByNameComponent()
{
    // All listening ends before the members are destroyed, so nothing calls back into a strip half
    // taken down. The owner is let go last, with 1 to say the frame is closing.
    removeMouseListener(this);
    juce::Desktop::getInstance().getAnimator().removeChangeListener(this);
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    stopTimer();
    if (listening)
        frame.removeComponentListener(this);
    editor->getEditor().removeListener(this);
    link->removeListener(this);
    releaseOwner(true);
}

void SaveByNameComponent::releaseOwner(bool frameClosing)
{
    // The member is cleared before the message goes out, so an owner that calls back during
    // "cleanup" finds no owner here and is not sent it twice.
    object *o = owner;
    owner = nullptr;
    if (o)
        object_method(o, gensym("cleanup"), (void *)(t_ptr_int)(frameClosing ? 1 : 0));
}

void SaveByNameComponent::setOwner(object *o)
{
    assert(onMessageThread());
    // The same owner again changes nothing: no "cleanup", no new count, and a running fade goes
    // on.
    if (o == owner)
        return;
    // A fade still running belongs to the owner before. With fading false, its late change message
    // is ignored and cannot release the new owner.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
    fading = false;
    stopTimer();
    releaseOwner(false);
    owner = o;
    // One stands for an owner that writes no answer; it keeps the link away, which needs two.
    count = 1;
    if (owner)
        object_method(owner, gensym("getcount"), &count);
}

juce::String SaveByNameComponent::askText(const char *message) const
{
    if (!owner)
        return {};
    const char *text = (const char *)object_method(owner, gensym(message));
    return text ? juce::String::fromUTF8(text) : juce::String();
}

juce::String SaveByNameComponent::getPhaseText() const
{
    switch (phase) {
    case entry:
        return askText("savebynamedescriptionstring");
    case cancelledResult:
        return sbn_tr("Save cancelled");
    case confirmedResult:
        return askText("savebynamesuccessstring");
    case hidden:
        break;
    }
    return {};
}

void SaveByNameComponent::activate(bool on)
{
    // Ending an entry needs the cancelled flag set beforehand: it chooses the result's text, the
    // wait of 1000 or 3000 ms and whether a link may show.
    assert(onMessageThread());
    if (on) {
        juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
        fading = false;
        stopTimer();
        // 1.
        setAlpha(1.0f);
        if (getParentComponent() != &frame)
            frame.addChildComponent(this);
        setVisible(true);
        toFront(false);
        // 2.
        editor->setBackgroundColour(sbn_colour("toolbar_searchbar_background"));
        editor->setTextColour(sbn_colour("toolbar_searchbar_text"));
        editor->setHighlightBackgroundColour(sbn_colour("toolbar_searchbar_hilite"));
        // 3.
        symbol *text = nullptr;
        if (owner)
            object_method(owner, gensym("gettext"), &text);
        editor->getEditor().setText(text && text->s_name ? juce::String::fromUTF8(text->s_name) : juce::String(),
                                    false);
        // The phase is set before the focus is taken, since Return, Escape and focus loss are
        // acted on during an entry alone.
        phase = entry;
        layout();
        editor->setVisible(true);
        link->setVisible(false);
        // layout ran while the field was still hidden, and resized skips hidden children; this
        // second call gives the field its bounds.
        resized();
        editor->getEditor().selectAll();
        editor->getEditor().grabKeyboardFocus();
        // 4.
        done = returned = cancelled = fadePending = false;
        if (!listening)
            frame.addComponentListener(this);
        listening = true;
        assert(getParentComponent() == &frame && editor->isVisible());
        repaint();
        return;
    }
    if (listening)
        frame.removeComponentListener(this);
    listening = false;
    // Read before the field is hidden, as hiding it takes the focus away.
    const bool hadFocus = editor->getEditor().hasKeyboardFocus(true);
    // The result first: hiding the focused field tells it it lost the focus, which must end nothing again.
    done = true;
    phase = cancelled ? cancelledResult : confirmedResult;
    editor->setVisible(false);
    startTimer(cancelled ? cancelledMs : confirmedMs);
    // Asked again: what the entry came to may leave nothing to show in the browser.
    if (owner)
        object_method(owner, gensym("getcount"), &count);
    // A confirmed save with count 2 shows the link, with count 1 it does not.
    if (count >= 2 && !cancelled) {
        link->setVisible(true);
        resized();
    }
    repaint();
    // The value sent is the present time in milliseconds, taken as the result appears, not the
    // moment the fade ends.
    if (owner)
        object_method(owner, gensym("disappeartime"), (void *)(t_ptr_int)juce::Time::currentTimeMillis());
    // The field had the keys: give them back to the canvas rather than to nothing.
    if (hadFocus)
        if (auto *content = frame.getContentComponent())
            content->grabKeyboardFocus();
    assert(!listening && done && !editor->isVisible());
}

juce::Rectangle<int> SaveByNameComponent::stripBounds(juce::Rectangle<int> item, int frameWidth)
{
    // Starts at the item's right edge and moves left when it would overrun the frame. An item
    // ending at 430 in a frame 600 wide would reach 740, so x becomes 600 - 310 = 290. A frame
    // narrower than 310 gives a negative x.
    juce::Rectangle<int> r(item.getRight(), item.getBottom() - item.getHeight(), stripWidth, item.getHeight());
    if (r.getRight() > frameWidth)
        r.setX(frameWidth - stripWidth);
    return r;
}

void SaveByNameComponent::layout()
{
    symbol *command = nullptr;
    if (owner)
        object_method(owner, gensym("getcmd"), &command);
    juce::Component *item =
        command && command->s_name ? frame.getToolbarItemForCommand(juce::String::fromUTF8(command->s_name)) : nullptr;
    // Without the button (toolbar hidden, or the command sent by message) the entry would have the focus in a
    // strip nobody sees: it stands at the frame's bottom left instead.
    if (!item || !item->getParentComponent() || !item->isShowing()) {
        // An item of no width at x 0 puts the strip against the left edge: in a frame 600 high it
        // stands at y 570.
        setBounds(stripBounds({0, frame.getHeight() - fallbackHeight, 0, fallbackHeight}, frame.getWidth()));
        return;
    }
    // The item's bounds are relative to its parent, so they are converted from the parent and not
    // from the item itself.
    const juce::Rectangle<int> inFrame = frame.getLocalArea(item->getParentComponent(), item->getBounds());
    setBounds(stripBounds(inFrame, frame.getWidth()));
}

juce::Rectangle<int> SaveByNameComponent::fieldBounds(int w, int h)
{
    // For 310 x 30, w / 3 is 103 in whole numbers, so the field is at (103, 6), 310 - 103 - 18 =
    // 189 wide and 18 high.
    return {w / 3, 6, w - w / 3 - textInset, h - 12};
}

juce::Rectangle<int> SaveByNameComponent::linkBounds(int w, int h)
{
    return fieldBounds(w, h).withX(w / 3 + 50);
}

void SaveByNameComponent::resized()
{
    // A hidden child keeps its old bounds, so code that shows one must call resized afterwards, as
    // activate does.
    if (editor->isVisible())
        editor->setBounds(fieldBounds(getWidth(), getHeight()));
    if (link->isVisible())
        link->setBounds(linkBounds(getWidth(), getHeight()));
}

void SaveByNameComponent::paint(juce::Graphics &g)
{
    g.fillAll(sbn_colour("toolbar_overlay_background"));
    g.setColour(sbn_colour("plixwindow_posttext"));
    g.setFont(sbn_font(false));
    // A result without the link has the strip to itself: a failure's reason would not fit the entry's room.
    const int width = phase == entry || link->isVisible() ? phaseTextWidth : getWidth() - 2 * textInset;
    // The text has 100 pixels beside the field or link and 310 - 36 = 274 alone; a longer one ends
    // in an ellipsis.
    g.drawText(getPhaseText(), textInset, 0, width, getHeight(), juce::Justification::centredLeft, true);
}

void SaveByNameComponent::endEntry(bool confirmed)
{
    // A copy taken before any message, so its UTF-8 pointer holds for the whole call whatever
    // happens to the field. It ends with this method: an owner that keeps the text must copy it.
    const juce::String text = editor->getEditor().getText();
    if (confirmed) {
        // Set before the owner is told: the phase is still entry then, so a focus loss during its
        // answer comes back here with false. The owner hears of it, but the confirmed entry is not
        // turned into a cancelled one.
        returned = true;
        if (owner)
            object_method(owner, gensym("savebynamereturnkey"), (void *)text.toRawUTF8());
        activate(false);
        return;
    }
    if (owner)
        object_method(owner, gensym("savebynamefocuslost"), (void *)text.toRawUTF8());
    if (!returned && !cancelled) {
        cancelled = true;
        activate(false);
    }
}

void SaveByNameComponent::textEditorReturnKeyPressed(juce::TextEditor &)
{
    if (phase == entry)
        endEntry(true);
}

void SaveByNameComponent::textEditorEscapeKeyPressed(juce::TextEditor &)
{
    if (phase == entry)
        endEntry(false);
}

void SaveByNameComponent::textEditorFocusLost(juce::TextEditor &)
{
    // By the time activate hides the field the phase is a result, so the focus loss this causes
    // stops here.
    if (phase == entry)
        endEntry(false);
}

void SaveByNameComponent::textEditorTextChanged(juce::TextEditor &) {}

void SaveByNameComponent::componentMovedOrResized(juce::Component &, bool, bool)
{
    layout();
}

void SaveByNameComponent::mouseEnter(const juce::MouseEvent &)
{
    hovered = true;
}

void SaveByNameComponent::mouseExit(const juce::MouseEvent &e)
{
    // The event may come from a child, so its position is converted; moving from the strip onto
    // the link still counts as inside.
    hovered = getLocalBounds().contains(e.getEventRelativeTo(this).getPosition());
    if (!hovered && fadePending) {
        fadePending = false;
        fadeOut();
    }
}

void SaveByNameComponent::timerCallback()
{
    // Runs once per result. A pointer resting on the strip holds it there: fadePending hands the
    // fade over to mouseExit.
    stopTimer();
    const juce::Point<int> mouse = getMouseXYRelative();
    if (!getLocalBounds().contains(mouse))
        fadeOut();
    else
        fadePending = true;
}

void SaveByNameComponent::buttonClicked(juce::Button *b)
{
    if (b != link.get())
        return;
    if (owner)
        object_method(owner, gensym("editclicked"));
    stopTimer();
    fadeOut();
}

void SaveByNameComponent::fadeOut()
{
    // Timer, pointer and link can each ask for the fade; the first one starts it.
    if (fading)
        return;
    fading = true;
    // The bounds given are the present ones, so just the opacity moves.
    juce::Desktop::getInstance().getAnimator().animateComponent(this, getBounds(), 0.0f, fadeMs, false, 1.0, 1.0);
}

void SaveByNameComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    if (!fading || juce::Desktop::getInstance().getAnimator().isAnimating(this))
        return;
    fading = false;
    // Hidden first, then made opaque again for the next entry; the other way round the strip could
    // flash up.
    setVisible(false);
    setAlpha(1.0f);
    phase = hidden;
    // The owner must not start another entry in its answer to "cleanup": the check below wants no
    // owner and no listening. The next entry needs setOwner again.
    releaseOwner(false);
    assert(owner == nullptr && !listening);
}
