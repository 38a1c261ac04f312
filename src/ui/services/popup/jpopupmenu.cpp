/*
** The popup-menu calls. A popup is a GUI-library menu followed by the look-and-feel it uses; the two are made
** and freed together, and the menu never outlives its look-and-feel. Every showing goes through
** jpopupmenu_options, so every shown popup reports its hovered item to the one callback. Main thread only.
*/
#include "ui/services/popup/jpopupmenu.h"

#include "graphics/surface/jsurface.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/containers/linklist.h"
#include "patcher/patcher_boxes.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/JPopupMenuCallback.h"
#include "ui/services/popup/JPopupMenuLookAndFeel.h"

#include <cmath>
#include <memory>

// Pairs a library menu with its look-and-feel behind one opaque handle. Building calls append to
// the menu, styling calls change the look-and-feel, and showing calls turn a point, rectangle or
// box into a target screen area and block in show until the menu closes. Styling has to come
// before showing, because the menu is measured from it, and the handle must stay alive until the
// showing call returns. The hover callback and the text colour for interface menus are shared by
// all popups rather than kept per handle.
struct _jpopupmenu {
    // The look-and-feel comes first so that it is freed after the menu that uses it.
    std::unique_ptr<JPopupMenuLookAndFeel> lookAndFeel;
    juce::PopupMenu menu;
};

#define JPOPUPMENU_ASSERT_MAIN() jassert(juce::MessageManager::existsAndIsCurrentThread())

namespace {

using Direction = juce::PopupMenu::Options::PopupDirection;

// The text colour that menus made from interface menus give their items; alpha 0: none.
juce::Colour s_makefromjmenu_textcolour = juce::Colours::transparentBlack;

// Halves go away from zero: 10.5 gives 11 and -10.5 gives -11, where a plain cast would give 10
// and -10.
int nearest(double v) { return (int)std::lround(v); }

// Decodes explicitly because juce::String's plain char constructor expects ASCII; null becomes an
// empty string.
juce::String utf8(const char *text) { return text != nullptr ? juce::String::fromUTF8(text) : juce::String(); }

void addItem(t_jpopupmenu *x, long id, const char *text, const t_jrgba *colour, long checked, long disabled,
             const juce::Image *image, const juce::Drawable *drawable, const char *shortcut)
{
    juce::PopupMenu::Item item(utf8(text));
    // The library works with int ids and showMenu answers 0 when nothing is chosen, so an item
    // with id 0 could not be told from a dismissed menu.
    item.itemID = (int)id;
    item.isTicked = checked != 0;
    item.isEnabled = disabled == 0;
    // Left unset, the item takes its text colour from the look-and-feel.
    if (colour != nullptr)
        item.colour = juce_color_from_jrgba(*colour);
    if (image != nullptr && image->isValid()) {
        // juce::Image is reference counted: the icon shares the caller's pixels and keeps them
        // alive instead of duplicating them.
        auto icon = std::make_unique<juce::DrawableImage>();
        icon->setImage(*image);
        item.image = std::move(icon);
    } else if (drawable != nullptr) {
        // The item owns its drawable, so it gets a copy and the caller keeps the original.
        item.image = drawable->createCopy();
    }
    if (shortcut != nullptr && shortcut[0] != '\0') {
        // Only the last character counts: "Cmd+S" and "Shift+Cmd+S" both end in S and both show
        // the command modifier with S. This is display text; no key is bound here.
        const juce::juce_wchar last = utf8(shortcut).getLastCharacter();
        const juce::KeyPress key((int)last, juce::ModifierKeys(juce::ModifierKeys::commandModifier), 0);
        item.shortcutKeyDescription = "shortcut: " + key.getTextDescription();
    }
    x->menu.addItem(std::move(item));
}

long show(t_jpopupmenu *x, juce::PopupMenu::Options options)
{
    JPOPUPMENU_ASSERT_MAIN();
    if (x == nullptr)
        return 0;
    // Runs a modal loop, so other messages, including the hover callback, are handled before this
    // returns the chosen id or 0.
    return x->menu.showMenu(options);
}

// The box's rectangle in the view, its top-left corner on the screen (offset added before and after the
// conversion, as callers that pass one expect).
bool boxScreenRect(object *box, object *view, long offset, juce::Rectangle<int> &out)
{
    if (box == nullptr || view == nullptr)
        return false;
    t_rect r = {0, 0, 0, 0};
    jbox_get_rect_for_view((t_jbox *)box, view, &r);
    // The offset enters before the conversion and again after it. With offset 10, a box at x 100
    // is converted from 110; if the view answers 310, the left edge becomes 320.
    t_pt canvas = {r.x + (double)offset, r.y};
    long sx = 0, sy = 0;
    object_method(view, csym_canvastoscreen, &canvas, &sx, &sy);
    out = juce::Rectangle<int>((int)(sx + offset), (int)sy, nearest(r.width), nearest(r.height));
    return true;
}

} // namespace

juce::PopupMenu::Options jpopupmenu_options(juce::Rectangle<int> target, long item, Direction direction)
{
    auto options = juce::PopupMenu::Options()
                       .withItemCallback(&JPopupMenuCallback::get())
                       .withTargetScreenArea(target)
                       .withPreferredPopupDirection(direction);
    // The with... calls return a changed copy, so the result has to be assigned back. An item of 0
    // or less adds no visibility demand.
    if (item > 0)
        options = options.withItemThatMustBeVisible((int)item);
    return options;
}

juce::Rectangle<int> jpopupmenu_aboverect_target(t_rect rect, juce::Rectangle<int> userArea)
{
    const int x = nearest(rect.x), y = nearest(rect.y);
    // Stretches the target from the rectangle's top to the bottom of the display area, which
    // leaves no room beneath it, so a menu that prefers to open downwards goes above instead. For
    // y 700 and a bottom of 1040 the height is 340; a rectangle at or below the bottom still gets
    // height 1.
    return {x, y, nearest(rect.width), juce::jmax(1, userArea.getBottom() - y)};
}

juce::Rectangle<int> jpopupmenu_leftofpt_target(double x, double y, juce::Point<int> size)
{
    // Halves round toward zero, as integer division does.
    return {nearest(x) - size.x, nearest(y) - size.y / 2 - 15, size.x / 2, 15};
}

// The pointer is borrowed and is valid only until the popup is destroyed.
JPopupMenuLookAndFeel *jpopupmenu_getlookandfeel(t_jpopupmenu *x) { return x ? x->lookAndFeel.get() : nullptr; }

extern "C" {

t_jpopupmenu *jpopupmenu_create(void)
{
    JPOPUPMENU_ASSERT_MAIN();
    auto *x = new _jpopupmenu();
    x->lookAndFeel = std::make_unique<JPopupMenuLookAndFeel>();
    x->lookAndFeel->setMinimumItemWidth(0);
    // The menu only refers to the look-and-feel; the handle keeps ownership.
    x->menu.setLookAndFeel(x->lookAndFeel.get());
    return x;
}

void jpopupmenu_destroy(t_jpopupmenu *x)
{
    JPOPUPMENU_ASSERT_MAIN();
    delete x;
}

// Removes the items only: font, colours, minimum sizes and style stay for the next filling.
void jpopupmenu_clear(t_jpopupmenu *x)
{
    if (x)
        x->menu.clear();
}

void jpopupmenu_additem(t_jpopupmenu *x, long itemid, const char *text, const t_jrgba *textcolor, long checked,
                        long disabled, struct _jsurface *icon)
{
    if (!x)
        return;
    const juce::Image *image = icon != nullptr ? jgraphics_image_from_surface(icon) : nullptr;
    addItem(x, itemid, text, textcolor, checked, disabled, image, nullptr, nullptr);
}

void jpopupmenu_additemwithshortcut(t_jpopupmenu *x, long itemid, const char *text, const t_jrgba *textcolor,
                                    long checked, long disabled, const void *image, const void *drawable,
                                    const char *shortcut)
{
    if (!x)
        return;
    addItem(x, itemid, text, textcolor, checked, disabled, static_cast<const juce::Image *>(image),
            static_cast<const juce::Drawable *>(drawable), shortcut);
}

void jpopupmenu_addsubmenu(t_jpopupmenu *x, const char *name, t_jpopupmenu *submenu, long disabled)
{
    if (!x || !submenu)
        return;
    // The library takes the submenu by value, so fill it before adding it: items added to it
    // afterwards do not show up here.
    x->menu.addSubMenu(utf8(name), submenu->menu, disabled == 0);
}

void jpopupmenu_addseparator(t_jpopupmenu *x)
{
    if (x)
        x->menu.addSeparator();
}

void jpopupmenu_addseperator(t_jpopupmenu *x) { jpopupmenu_addseparator(x); }

void jpopupmenu_addheader(t_jpopupmenu *x, const char *text)
{
    if (x)
        x->menu.addSectionHeader(utf8(text));
}

void jpopupmenu_addownerdrawitem(t_jpopupmenu *x, long itemid, object *owner)
{
    if (!x || !owner)
        return;
    juce::Component *component = nullptr;
    long trigger = 0;
    // The owner answers through the two out pointers; both start empty, so an owner that does not
    // write them adds nothing.
    object_method(owner, psym_createitemcomponent, x, &component, &trigger);
    if (component == nullptr)
        return;
    // A plain component keeps its current size, so the owner must have sized it; a CustomComponent
    // is asked for its ideal size instead.
    int w = component->getWidth(), h = component->getHeight();
    if (auto *custom = dynamic_cast<juce::PopupMenu::CustomComponent *>(component))
        custom->getIdealSize(w, h);
    // The component is passed by reference and the menu does not take ownership, so it must live
    // as long as the menu uses it. A non-zero trigger makes a click on it choose the item.
    x->menu.addCustomItem((int)itemid, *component, w, h, trigger != 0, nullptr);
}

void jpopupmenu_setfixedwidth(t_jpopupmenu *x, long width)
{
    if (x)
        x->lookAndFeel->setMinimumItemWidth((int)width);
}

void jpopupmenu_setminimumitemheight(t_jpopupmenu *x, long height)
{
    if (x)
        x->lookAndFeel->setMinimumItemHeight((int)height);
}

void jpopupmenu_setstandardstyle(t_jpopupmenu *x, long style, long inset, double fontsize)
{
    if (!x)
        return;
    auto &lf = *x->lookAndFeel;
    if (style == 1) {
        lf.setFont(JPopupMenuLookAndFeel::menuFont(nullptr, true, fontsize != 0.0 ? fontsize : 10.5));
        // The theme's menu colours where it has them (a theme without them would give transparent text).
        PlixLookAndFeel::setInterfaceColour(lf, juce::PopupMenu::textColourId, "menu_text");
        PlixLookAndFeel::setInterfaceColour(lf, PlixLookAndFeel::menuPanelColourId, "menu_background");
        PlixLookAndFeel::setInterfaceColour(lf, juce::PopupMenu::highlightedTextColourId, "menu_highlighted_text");
        PlixLookAndFeel::setInterfaceColour(lf, juce::PopupMenu::highlightedBackgroundColourId,
                                            "menu_highlighted_background");
    } else if (style == 2) {
        lf.setFont(JPopupMenuLookAndFeel::menuFont("Welmark Sans Medium", false, fontsize != 0.0 ? fontsize : 9.5));
    } else {
        warn("no menu style %ld defined", style);
        // Leaves before the style number and inset are touched, so a refused style changes
        // nothing.
        return;
    }
    // jpopupmenu_popup_nearbox reads this number to decide whether to preselect an item.
    lf.setStyleNumber((int)style);
    // An inset of 0 keeps whatever line height and inset were set earlier; it does not reset them.
    if (inset != 0) {
        lf.setLineHeightFactor(1.4);
        lf.setHorizontalInset((int)inset);
    }
}

double jpopupmenu_standardstyle_fontheight(void *, double fontsize)
{
    // Builds the same font as style 1, with the same 10.5 default, so a caller can learn its
    // height without making a popup.
    return JPopupMenuLookAndFeel::menuFont(nullptr, true, fontsize != 0.0 ? fontsize : 10.5).getHeight();
}

void jpopupmenu_setcolors(t_jpopupmenu *x, t_jrgba text, t_jrgba bg, t_jrgba highlightedtext, t_jrgba highlightedbg)
{
    if (!x)
        return;
    auto &lf = *x->lookAndFeel;
    const struct {
        const t_jrgba &colour;
        int id;
    } slots[] = {
        {text, juce::PopupMenu::textColourId},
        {bg, PlixLookAndFeel::menuPanelColourId},
        {highlightedtext, juce::PopupMenu::highlightedTextColourId},
        {highlightedbg, juce::PopupMenu::highlightedBackgroundColourId},
    };
    for (const auto &s : slots)
        if (s.colour.alpha != 0.0)
            lf.setColour(s.id, juce_color_from_jrgba(s.colour));
}

void jpopupmenu_setheadercolor(t_jpopupmenu *x, t_jrgba color)
{
    if (x)
        x->lookAndFeel->setColour(juce::PopupMenu::headerTextColourId, juce_color_from_jrgba(color));
}

void jpopupmenu_setfont(t_jpopupmenu *x, t_jfont *font)
{
    // The look-and-feel stores its own juce::Font, so the caller's font need not outlive this
    // call.
    if (x && font)
        x->lookAndFeel->setFont(jfont_juce(font));
}

void jpopupmenu_setitemcallback(t_jpopupmenu_itemcallback fn, void *userdata)
{
    // Replaces the callback for all popups, whichever handle they belong to; a null function turns
    // reporting off.
    JPopupMenuCallback::get().set(fn, userdata);
}

void *jpopupmenu_getjucemenu(t_jpopupmenu *x) { return x ? &x->menu : nullptr; }

// The copy has its own item list but still refers to the look-and-feel that x owns.
void *jpopupmenu_copyjucemenu(t_jpopupmenu *x) { return x ? new juce::PopupMenu(x->menu) : nullptr; }

void jpopupmenu_closeall(void)
{
    JPOPUPMENU_ASSERT_MAIN();
    // Closes every active menu of the library, not just those made here; a showing call waiting on
    // one then returns 0.
    juce::PopupMenu::dismissAllActiveMenus();
}

t_jpopupmenu *jpopupmenu_makefromjmenu(struct _jmenu *jmenu, const t_jrgba *textcolor, const t_jrgba *headercolor)
{
    JPOPUPMENU_ASSERT_MAIN();
    if (textcolor != nullptr)
        s_makefromjmenu_textcolour = juce_color_from_jrgba(*textcolor);
    else
        s_makefromjmenu_textcolour = s_makefromjmenu_textcolour.withAlpha((juce::uint8)0);
    t_jpopupmenu *x = jpopupmenu_create();
    if (headercolor != nullptr)
        jpopupmenu_setheadercolor(x, *headercolor);
    if (jmenu == nullptr)
        return x;
    t_jm *sys = jmenu->m_sysmenu;
    const long count = jmenu->m_items != nullptr ? (long)linklist_getsize(jmenu->m_items) : 0;
    for (long i = 0; i < count; ++i) {
        auto *item = static_cast<t_jmenuitem *>(linklist_getindex(jmenu->m_items, i));
        if (item == nullptr)
            continue;
        // Separators, headers and null entries use up a number too, so the id always matches the
        // place in the interface menu: Open, separator, Save gives ids 1 and 3.
        const long index = i + 1;
        if (item->i_kind == JMENUITEM_SEPARATOR) {
            x->menu.addSeparator();
            continue;
        }
        // Text and check mark as the system menu shows them (its entry at the item's place).
        const long place = item->i_index > 0 ? (long)item->i_index : index;
        // A place beyond the system menu's entries, or no system menu at all, leaves this null;
        // the item is then added with empty text and no check mark. Places count from 1 and the
        // list from 0, so place 3 reads element 2.
        const t_jm *shown = sys != nullptr && sys->j_items != nullptr && place <= jm_itemcount(sys)
                                ? static_cast<t_jm *>(linklist_getindex(sys->j_items, place - 1))
                                : nullptr;
        const juce::String text = shown != nullptr && shown->j_text != nullptr
                                      ? juce::String::fromUTF8(shown->j_text->s_name)
                                      : juce::String();
        // Tested after the text lookup because a header shows that text; it gets no id and cannot
        // be chosen.
        if (item->i_flags & JMENUITEM_FLAG_HEADER) {
            x->menu.addSectionHeader(text);
            continue;
        }
        juce::PopupMenu::Item entry(text);
        entry.itemID = (int)index;
        entry.isTicked = shown != nullptr && shown->j_checked != 0;
        entry.isEnabled = item->i_enabled != 0;
        // With alpha 0 the entry keeps its default colour and is drawn in the look-and-feel's text
        // colour.
        if (s_makefromjmenu_textcolour.getAlpha() != 0)
            entry.colour = s_makefromjmenu_textcolour;
        x->menu.addItem(std::move(entry));
    }
    return x;
}

long jpopupmenu_popup(t_jpopupmenu *x, long item, double px, double py)
{
    // A point becomes a 1 by 1 target at the nearest pixel: 99.6, 40.2 opens against 100, 40.
    return show(x, jpopupmenu_options({nearest(px), nearest(py), 1, 1}, item, Direction::downwards));
}

long jpopupmenu_popup_belowrect(t_jpopupmenu *x, long item, t_rect r)
{
    const juce::Rectangle<int> target(nearest(r.x), nearest(r.y), nearest(r.width), nearest(r.height));
    return show(x, jpopupmenu_options(target, item, Direction::downwards));
}

long jpopupmenu_popup_aboverect(t_jpopupmenu *x, long item, t_rect r)
{
    // If the call below leaves this at zero, the area's bottom is 0 and a rectangle at y 0 or
    // lower on the screen gets a target of height 1.
    t_rect user = {0, 0, 0, 0};
    jmonitor_getdisplayrect_forpoint(1, &user, r.x, r.y);
    const juce::Rectangle<int> area(nearest(user.x), nearest(user.y), nearest(user.width), nearest(user.height));
    return show(x, jpopupmenu_options(jpopupmenu_aboverect_target(r, area), item, Direction::downwards));
}

long jpopupmenu_popup_nearbox(t_jpopupmenu *x, object *box, object *view, long item)
{
    juce::Rectangle<int> target;
    if (!x || !boxScreenRect(box, view, 0, target))
        return 0;
    auto options = jpopupmenu_options(target, item, Direction::downwards);
    // Style 2 also highlights the given item from the start; other styles only make sure it is
    // visible.
    if (x->lookAndFeel->getStyleNumber() == 2 && item > 0)
        options = options.withInitiallySelectedItem((int)item);
    return show(x, options);
}

long jpopupmenu_popup_abovebox(t_jpopupmenu *x, object *box, object *view, long offset, long item)
{
    juce::Rectangle<int> target;
    if (!x || !boxScreenRect(box, view, offset, target))
        return 0;
    // Only the box's corner is used; its size is dropped, and jpopupmenu_popup_aboverect works out
    // the target's height again.
    const t_rect r = {(double)target.getX(), (double)target.getY(), 1, 1};
    return jpopupmenu_popup_aboverect(x, item, r);
}

long jpopupmenu_popup_leftofpt(t_jpopupmenu *x, long item, long compact, double px, double py)
{
    if (!x)
        return 0;
    // Must come before the measuring below, since line height and inset change the menu's size.
    // Both settings stay on the popup for later showings, even ones with compact 0.
    if (compact != 0) {
        x->lookAndFeel->setLineHeightFactor(1.3);
        x->lookAndFeel->setHorizontalInset(5);
    }
    // The target is empty because only the size is wanted here; the real target depends on that
    // size.
    const auto size = x->menu.getSize(jpopupmenu_options({}, item, Direction::downwards));
    return show(x, jpopupmenu_options(jpopupmenu_leftofpt_target(px, py, size), item, Direction::downwards));
}

long jpopupmenu_popup_centered(t_jpopupmenu *x, long item, double px, double py)
{
    return show(x, jpopupmenu_options({nearest(px), nearest(py), 1, 1}, item, Direction::centred));
}

} // extern "C"

#undef JPOPUPMENU_ASSERT_MAIN
