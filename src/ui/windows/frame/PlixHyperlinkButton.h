/*
** The message bar's link. Links come from patch content, so the button shows where it leads (its target,
** never a text of the patch's own choosing) and opens only web links (http and https) itself, through the
** desktop's program started with an argument vector; every click also reaches the button's listeners.
** Invariants: the URL's text is never empty when the link text was not.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PlixHyperlinkButton : public juce::HyperlinkButton
{
public:
    /** A link to the URL (the link text itself when the URL's text is empty), showing that target. */
    PlixHyperlinkButton (const juce::String& linkText, const juce::URL& linkURL);
    ~PlixHyperlinkButton() override;

    /** Whether a target is a web link that a browser may open: scheme http or https, any case. */
    static bool isWebLink (const juce::String& target);
    /** How a web link is opened; null puts back the desktop's program (tests record instead). */
    using Opener = long (*) (const char* target);
    static void setOpener (Opener opener);

protected:
    void clicked() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlixHyperlinkButton)
};
