/*
** The message bar's link (see PlixHyperlinkButton.h). The library's own click would open any scheme through
** its document launcher; this one hands only web links on, as one argument.
*/
#include "ui/windows/frame/PlixHyperlinkButton.h"

#include "ui/services/native/native_utils.h"

namespace
{

PlixHyperlinkButton::Opener s_linkOpener = nullptr;

juce::URL linkTarget (const juce::String& linkText, const juce::URL& url)
{
    return url.toString (true).isEmpty() ? juce::URL (linkText) : url;
}

} // namespace

PlixHyperlinkButton::PlixHyperlinkButton (const juce::String& linkText, const juce::URL& linkURL)
    : juce::HyperlinkButton (linkTarget (linkText, linkURL).toString (true), linkTarget (linkText, linkURL))
{
}

PlixHyperlinkButton::~PlixHyperlinkButton() = default;

bool PlixHyperlinkButton::isWebLink (const juce::String& target)
{
    const auto colon = target.indexOfChar (':');
    if (colon <= 0)
        return false;
    const auto scheme = target.substring (0, colon).toLowerCase();
    return scheme == "http" || scheme == "https";
}

void PlixHyperlinkButton::setOpener (Opener opener)
{
    s_linkOpener = opener;
}

void PlixHyperlinkButton::clicked()
{
    const auto target = getURL().toString (true);
    if (! isWebLink (target))
        return;
    if (s_linkOpener != nullptr)
        s_linkOpener (target.toRawUTF8());
    else
        native_openurl (target.toRawUTF8());
}
