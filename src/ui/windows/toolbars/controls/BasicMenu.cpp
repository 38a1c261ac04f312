/*
** The small pop-up menu control (see BasicMenu.h).
*/
#include "ui/windows/toolbars/controls/BasicMenu.h"

#include "app/prefs/prefs.h"
#include "graphics/fonts/jfont.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include <cassert>

void BasicMenu::addMenuItem(const std::string &text, double value)
{
    // The order of adding matters: an item's index plus 1 is its id in the popup. Adding does not
    // select anything.
    items.push_back({text, value});
}

bool BasicMenu::setSelectedItemByValue(double value)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // The comparison is exact, so a value that differs by a rounding error finds nothing. Of
        // two items with the same value the first is taken.
        if (items[i].value == value) {
            selected = (int)i;
            if (host)
                host->repaint();
            return true;
        }
    }
    return false;
}

void BasicMenu::setSelectedItemByValueWithText(double value, const juce::String &text)
{
    if (setSelectedItemByValue(value))
        return;
    // The fallback text is stored only here. A later selection hides it but does not erase it, so
    // it shows again after clearMenu.
    selected = -1;
    fallbackText = text;
    if (host)
        host->repaint();
}

double BasicMenu::getSelectedValue() const
{
    // An item may itself have the value 0, so getSelectedIndex is the way to tell it from no
    // selection.
    return selected >= 0 && selected < (int)items.size() ? items[(size_t)selected].value : 0.0;
}

void BasicMenu::clearMenu()
{
    items.clear();
    // The index must go with the items it pointed into. The fallback text stays, and repainting is
    // left to the caller.
    selected = -1;
}

juce::String BasicMenu::getShownText() const
{
    if (selected >= 0 && selected < (int)items.size())
        return juce::String::fromUTF8(items[(size_t)selected].text.c_str());
    return fallbackText;
}

namespace {

/* The menu font, made once per system font name; gone when the GUI library shuts down. */
struct KeptMenuFont : public juce::DeletedAtShutdown {
    // Clears the singleton's pointer, so that it does not point to a deleted object after
    // shutdown.
    ~KeptMenuFont() override { clearSingletonInstance(); }
    symbol *madeFor = nullptr;
    juce::Font font;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(KeptMenuFont)
};
JUCE_IMPLEMENT_SINGLETON(KeptMenuFont)

} // namespace

juce::Font BasicMenu::menuFont()
{
    assert(systhread_ismainthread());
    symbol *name = preferences_getsystemfontname();
    // A null name is replaced so that madeFor being null can only mean that no font has been made
    // yet, which forces the first call to make one.
    if (name == nullptr)
        name = csym_emptyname;
    KeptMenuFont *kept = KeptMenuFont::getInstance();
    if (kept->madeFor != name) {
        kept->font = jfont_make_juce(name->s_name[0] ? name->s_name : "Arial", false, true, fontHeightPoints);
        kept->madeFor = name;
    }
    return kept->font;
}

juce::Point<float> BasicMenu::arrowTip(float textWidth, int hostWidth, int hostHeight) const
{
    // After the text, the tip stands 8 pixels past its end: margin 8 and a text 40 wide give x =
    // 56.
    const float x = arrowPlacement == arrowAfterText ? (float)textMargin + textWidth + 8.0f : (float)hostWidth - 8.0f;
    // The tip sits 0.7 of the font height below the top of the centred text line: font height 10
    // in a host 20 high gives 7 + 10 - 5 = 12.
    const float y = fontHeight * 0.7f + (float)hostHeight * 0.5f - fontHeight * 0.5f;
    return {x, y};
}

void BasicMenu::paintMenu(juce::Graphics &g, juce::Colour colour)
{
    assert(host);
    // 1.
    const juce::Font font = menuFont();
    // Must be set before arrowTip reads it below. mouseDownMenu uses it later to place the popup.
    fontHeight = font.getHeight();
    // 2.
    const juce::String text = getShownText();
    g.setColour(colour);
    g.setFont(font);
    const int w = host->getWidth(), h = host->getHeight();
    g.drawText(text, textMargin, 0, w - 12, h, juce::Justification::centredLeft, ellipsis);
    // 3. and 4.
    const auto tip = arrowTip(text.isEmpty() ? 0.0f : font.getStringWidthFloat(text), w, h);
    juce::Path p;
    p.addTriangle(tip.x, tip.y, tip.x - 3.0f, tip.y - 5.0f, tip.x + 3.0f, tip.y - 5.0f);
    g.fillPath(p);
}

object *BasicMenu::commandTarget() const
{
    if (!view)
        return nullptr;
    object *window = nullptr;
    // The window comes back through the pointer argument, while "getassoc" below gives its answer
    // as the return value.
    object_method(view, csym_getwind, &window);
    if (!window)
        return nullptr;
    return zgetfn(window, csym_getassoc) ? (object *)object_method(window, csym_getassoc) : nullptr;
}

void BasicMenu::mouseDownMenu(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    // 1.
    if (ToolbarControlComponent::checkEditClick(e) || !host)
        return;
    // 3.
    const auto screen = host->getScreenPosition();
    // One text line high and centred in the host, so the popup opens under the text and not under
    // the host's edge: a host at screen y 100, 20 high, with font height 14 gives 110 - 7 = 103.
    const t_rect rect{(double)(screen.x + 10), (double)(screen.y + host->getHeight() / 2) - fontHeight / 2,
                      (double)(host->getWidth() - 10), (double)fontHeight};
    // 4.
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Ids start at 1 because menuItemChosen takes anything below 1 as no choice.
    for (size_t i = 0; i < items.size(); ++i)
        jpopupmenu_additem(menu, (long)i + 1, items[i].text.c_str(), nullptr, (int)i == selected ? 1 : 0, 0, nullptr);
    // 5. The host may go while the menu is up (its window closed): the choice is then dropped.
    juce::Component::SafePointer<juce::Component> alive;
    alive = host;
    menuShowing = true;
    const long chosen = jpopupmenu_popup_belowrect(menu, 0, rect);
    // Destroyed before the host is tested, so the popup menu is freed on the early return too.
    jpopupmenu_destroy(menu);
    // 6.
    if (alive == nullptr)
        return;
    // Members may be touched only after the test above, since this object goes away together with
    // its host.
    menuShowing = false;
    menuItemChosen(chosen);
}

void BasicMenu::menuItemChosen(long id)
{
    // Checked against the items as they are now, because the list may have changed while the popup
    // was up.
    if (id < 1 || id > (long)items.size())
        return;
    // The owner is attached before itemSelected runs, so an override already finds it connected to
    // the target. Without a target the choice still counts.
    if (owner) {
        if (object *target = commandTarget())
            object_attach_byptr(owner, target);
    }
    selected = (int)id - 1;
    if (host)
        host->repaint();
    itemSelected();
}
