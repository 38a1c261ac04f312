/*
** The obtrusive-error bar (see MessageBarComponent.h). The "Don't show again" choice is a long under its key in
** the simple preferences, which are written back on their own after a change.
*/
#include "ui/windows/frame/MessageBarComponent.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/frame/MessageThreadCheck.h"

#include <cassert>

// Shows one message with an optional prefix, link and check box, and passes clicks on to its
// listeners. setMessage decides whether the message shows and returns true when it does not;
// hidden then makes paint draw nothing, while the component's own visibility is left to the
// caller. The link and check box exist only when needed, and resized places them from the same
// text widths that paint uses. The mouse handlers share closePressed and closeArmed, so the close
// mark acts on release.
MessageBarComponent::MessageBarComponent() : font(PlixLookAndFeel::systemFont(14.0f, false))
{
    setBounds(0, 0, 0, barHeight);
}

MessageBarComponent::~MessageBarComponent()
{
    removeHyperLink();
    checkBox.reset();
}

void MessageBarComponent::addListener(MessageBarComponentListener *l)
{
    listeners.add(l);
}

void MessageBarComponent::removeListener(MessageBarComponentListener *l)
{
    listeners.removeFirstMatchingValue(l);
}

void MessageBarComponent::setListener(MessageBarComponentListener *l)
{
    listeners.clear();
    if (l != nullptr)
        listeners.add(l);
}

template <typename Call> void MessageBarComponent::callListeners(Call call)
{
    // A listener may remove itself (or the frame may go) meanwhile: walk a copy, last added first.
    auto copy = listeners;
    // Assigned, not constructed: the library's constructor names its parameter as the kernel names its object.
    juce::Component::SafePointer<MessageBarComponent> alive;
    alive = this;
    // alive is tested before listeners is read, because a call may have deleted the bar. The
    // contains test skips a listener that an earlier call removed, which may no longer exist.
    for (int i = copy.size(); --i >= 0 && alive != nullptr;)
        if (listeners.contains(copy.getUnchecked(i)))
            call(*copy.getUnchecked(i));
}

bool MessageBarComponent::isDontShowAgainChosen(const juce::String &key)
{
    // Without a key or a preferences dictionary the answer is false, so the message is shown.
    t_dictionary *prefs = key.isEmpty() ? nullptr : simpleprefs_dictionary();
    t_atom_long chosen = 0;
    if (prefs != nullptr)
        dictionary_getdeflong(prefs, gensym(key.toRawUTF8()), &chosen, 0);
    return chosen != 0;
}

bool MessageBarComponent::setMessage(const juce::String &newPrefix, const juce::String &newMessage,
                                     const juce::String &linkText, const juce::String &linkAddress,
                                     const juce::String &key, const juce::String &checkBoxText, bool suppressed)
{
    assert(onMessageThread());
    prefix = newPrefix;
    message = newMessage;
    // With suppressed set, the preferences are not read at all.
    const bool chosen = suppressed || isDontShowAgainChosen(key);
    bool hide = false;
    if (message.isEmpty() || chosen) {
        removeHyperLink();
        preferenceKey = {};
        checkBox.reset();
        hide = true;
    } else {
        setDontShowAgain(key, checkBoxText);
        if (linkText.isNotEmpty() || linkAddress.isNotEmpty())
            addHyperLink(linkText, linkAddress);
    }
    hidden = hide;
    repaint();
    return hide;
}

void MessageBarComponent::setDontShowAgain(const juce::String &key, const juce::String &text)
{
    preferenceKey = key;
    if (key.isEmpty()) {
        checkBox.reset();
        return;
    }
    if (checkBox != nullptr)
        return;
    checkBox = std::make_unique<CheckBoxToggleButton>(text.isNotEmpty() ? text
                                                                        : juce::String::fromUTF8(str_tr("Don't show again")));
    addAndMakeVisible(*checkBox);
    // The font has to be in place before resized, which works out the box's width from its height.
    checkBox->font = font;
    checkBox->colourName = gensym("inspector_disabled_text");
    checkBox->addListener(this);
    resized();
}

void MessageBarComponent::addHyperLink(const juce::String &text, const juce::String &url)
{
    removeHyperLink();
    // The URL is made first because the button is built from it; removeHyperLink takes them down
    // in the reverse order.
    linkURL = std::make_unique<juce::URL>(url);
    linkButton = std::make_unique<PlixHyperlinkButton>(text, *linkURL);
    addAndMakeVisible(*linkButton);
    linkButton->addListener(this);
    resized();
}

void MessageBarComponent::removeHyperLink()
{
    linkButton.reset();
    linkURL.reset();
}

int MessageBarComponent::prefixWidth() const
{
    return font.getStringWidth(prefix) + font.getStringWidth(":");
}

int MessageBarComponent::hyperLinkWidth() const
{
    int w = font.getStringWidth(message);
    if (prefix.isNotEmpty())
        w += font.getStringWidth(prefix) + font.getStringWidth(":");
    // With prefix and colon 50 wide and a message of 300 this is 350, and resized puts the link at
    // 380, 14 pixels after the message's end at 366. The limit keeps the link's start at least 6
    // pixels inside the right edge when the message is long.
    return juce::jmin(w, getWidth() - 36);
}

bool MessageBarComponent::inCloseSquare(juce::Point<int> p) const
{
    const int w = getWidth(), h = getHeight();
    // The square is as wide as the bar is high: in a bar 500 by 26 it covers x 474 to 499.
    return p.y >= 0 && p.y < h && p.x >= w - h && p.x < w;
}

void MessageBarComponent::mouseDown(const juce::MouseEvent &e)
{
    // A press on the close square only arms it and waits for mouseUp; a press elsewhere is
    // reported at once.
    if (e.x >= getWidth() - getHeight()) {
        closePressed = closeArmed = true;
        repaint();
        return;
    }
    callListeners([](MessageBarComponentListener &l) { l.messageBarClicked(); });
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!closePressed)
        return;
    // Leaving the square disarms the mark and coming back arms it again, so the user can withdraw
    // a press by releasing outside.
    const bool armed = inCloseSquare(e.getPosition());
    if (armed != closeArmed) {
        closeArmed = armed;
        repaint();
    }
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &)
{
    if (!closePressed)
        return;
    // Copied so that both flags can be cleared before the listeners run, as the bar may be gone
    // afterwards.
    const bool armed = closeArmed;
    closeArmed = false;
    closePressed = false;
    repaint();
    // The listener may clear the message and so this bar's children: nothing of the bar is used after.
    if (armed)
        callListeners([](MessageBarComponentListener &l) { l.messageBarClearButtonClicked(); });
}

void MessageBarComponent::buttonClicked(juce::Button *button)
{
    // The null test matters: a null button would otherwise equal an absent check box.
    if (button != nullptr && button == checkBox.get()) {
        // Each toggle stores 1 or 0 under the key. The bar stays as it is; the choice is read when
        // setMessage next gets that key.
        if (preferenceKey.isNotEmpty())
            if (t_dictionary *prefs = simpleprefs_dictionary())
                dictionary_appendlong(prefs, gensym(preferenceKey.toRawUTF8()), checkBox->getToggleState() ? 1 : 0);
        return;
    }
    if (button != nullptr && button == linkButton.get())
        callListeners([button](MessageBarComponentListener &l) { l.messageBarLinkButtonClicked(button); });
}

void MessageBarComponent::paint(juce::Graphics &g)
{
    if (hidden)
        return;
    const int w = getWidth(), h = getHeight();
    g.setGradientFill(juce::ColourGradient(juce::Colour(255, 242, 182), 0.0f, 0.0f, juce::Colour(250, 231, 147), 0.0f,
                                           (float)h, false));
    g.fillAll();
    g.setColour(juce::Colours::black);
    if (prefix.isNotEmpty()) {
        auto underlined = font;
        underlined.setUnderline(true);
        g.setFont(underlined);
        g.drawText(prefix, 10, 0, w - h, h, juce::Justification::centredLeft, true);
        g.setFont(font);
        g.drawText(":", 10 + underlined.getStringWidth(prefix), 0, 100, h, juce::Justification::centredLeft, false);
    }
    const int x = prefixWidth() + 16;
    // The 22 pixels at the right are kept for the close mark; when nothing would be left for the
    // message, it is not drawn.
    if (w - x > 22) {
        g.setFont(font);
        g.drawText(message, x, 0, w - x - 22, h, juce::Justification::centredLeft, true);
    }
    // c centres the 12-pixel circle vertically and is its right margin too: a height of 26 gives
    // 7, so the circle spans w - 19 to w - 7. While armed it shifts by one pixel and looks
    // pressed.
    const float c = (float)h * 0.5f - 6.0f;
    float cx = (float)w - (c + 12.0f), cy = c;
    if (closeArmed) {
        cx += 1.0f;
        cy += 1.0f;
    }
    g.setColour(juce::Colours::grey);
    g.fillEllipse(cx, cy, 12.0f, 12.0f);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.drawLine(cx + 3.0f, cy + 3.0f, cx + 9.0f, cy + 9.0f, 1.5f);
    g.drawLine(cx + 3.0f, cy + 9.0f, cx + 9.0f, cy + 3.0f, 1.5f);
    g.setColour(juce::Colour(182, 186, 192));
    g.fillRect(0, h - 1, w, 1);
}

void MessageBarComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    if (linkButton != nullptr) {
        auto underlined = font;
        underlined.setUnderline(true);
        linkButton->setFont(underlined, false, juce::Justification::centred);
        linkButton->setBounds(hyperLinkWidth() + 30, 0, underlined.getStringWidth(linkButton->getButtonText()) + 3, h);
    }
    if (checkBox != nullptr) {
        const int boxWidth = font.getStringWidth(checkBox->getButtonText()) +
                             (int)(checkBox->font.getHeight() - 1.0f + 8.0f);
        const int right = (int)((float)w - ((float)h * 0.5f - 6.0f + 12.0f + (closeArmed ? 1.0f : 0.0f)));
        checkBox->setBounds(right - 12 - boxWidth, 0, boxWidth, h);
        // The message takes precedence over the box: with a box of 150, a message of 300 and a
        // prefixWidth of 50, the box shows only from a width of 549. It stays a child while
        // invisible and returns when the bar widens.
        checkBox->setVisible(w > boxWidth + (font.getStringWidth(message) + prefixWidth() + 12) + 36);
    }
}
