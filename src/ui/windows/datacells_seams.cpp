/*
** The window layer's services for the data view's cells (see datacells_seams.h).
*/
#include "ui/windows/datacells_seams.h"

#include "ui/dataview/cells/CellServices.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"
#include "ui/windows/dialogs/ModalEditorWindow.h"
#include "ui/windows/dialogs/filedialogs.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/frame/CheckBoxToggleButton.h"

namespace {

// Hands the table cells a set of callable services, so they can use window-layer widgets through
// plain JUCE types. The three adapters here build a widget and return it, or run it to its end,
// and keep no state between calls; the other entries lead directly to the dialog and font
// functions. The set is filled as a local and passed on in one call.
std::unique_ptr<juce::Button> makeCheckBox(symbol *colourName, const juce::Font &font)
{
    auto b = std::make_unique<CheckBoxToggleButton>();
    b->colourName = colourName;
    b->font = font;
    return b;
}

std::unique_ptr<juce::Component> showHintBubble(int x, int y, juce::Rectangle<int> target, const juce::String &text)
{
    std::unique_ptr<MyBubbleMessageComponent> bubble(MyBubbleMessageComponent::makeHintOnDesktop(true));
    // No bubble could be made, so the caller gets null and has nothing to keep alive; otherwise it
    // owns the bubble.
    if (bubble == nullptr)
        return nullptr;
    const juce::Colour ground = PlixLookAndFeel::interfaceColour("assistance_background");
    // The third colour is forced opaque, even when the looked-up background is translucent.
    bubble->setColours(ground, ground, ground.darker(0.15f).withAlpha(1.0f));
    bubble->setTextColour(PlixLookAndFeel::interfaceColour("assistance_text"));
    bubble->setRound(4.0);
    bubble->setPositionUsingCenterMode(x, y, target);
    bubble->showAt(x, y, target, text);
    return bubble;
}

int runTextEditor(juce::Component *watched, const juce::String &title, juce::String &text)
{
    auto w = std::make_unique<ModalEditorWindow>(watched, text, title, false);
    const int ok = w->runModal();
    // The caller's string is written only on 1, so a cancelled edit leaves it as it was.
    if (ok == 1)
        w->getEditorText(text);
    return ok;
}

} // namespace

void datacells_fillseams(void)
{
    DataCellServices s;
    s.makeCheckBox = makeCheckBox;
    s.showHintBubble = showHintBubble;
    s.runTextEditor = runTextEditor;
    s.openDialog = open_dialog;
    s.chooseFolder = getfolder;
    s.recentFonts = [](long fixedWidthOnly) { return fontpanel_getrecent(fixedWidthOnly); };
    s.favouriteFonts = []() { return fontpanel_getfavorites(); };
    s.addRecentFont = fontpanel_addrecent;
    s.addFavouriteFont = fontpanel_addfavorite;
    dataCells_register(s);
}
