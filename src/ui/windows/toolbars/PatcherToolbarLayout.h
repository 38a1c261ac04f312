/*
** The geometry and the small rules of patcher window toolbars, as plain functions: where a dynamic toolbar
** sits showing and hidden on each edge, where the mouse reveals it, where its pin goes and which way the pin
** points, where a caption goes, the item ids a definition gives and the sizes of items and spacers, and the
** text of a caption. Positions are 0 bottom, 1 top, 2 left, 3 right. Nothing here touches a component.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARLAYOUT_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARLAYOUT_H

#include <juce_gui_basics/juce_gui_basics.h>

namespace toolbar_layout {

enum { bottom = 0, top = 1, left = 2, right = 3 };

/* Fixed item ids of the special entries, and the margin that ends a vertical toolbar. */
enum { separatorId = -1, fixedSpacerId = -2, flexibleSpacerId = -3, spacerId = -100, marginId = -101 };

constexpr int activationMargin = 4;
constexpr int pinLength = 14, pinDepth = 7;
constexpr int captionHeight = 26, captionPadding = 14, captionTextInset = 7;

inline bool isHorizontal(int position) { return position == bottom || position == top; }

/* The toolbar's bounds in the frame: area is the frame's bounds for the patcher and the visible bars,
** thickness the toolbar's height (horizontal) or width (vertical); a hidden top toolbar also clears the top
** bars that hide with it (topHideHeight). */
juce::Rectangle<int> dynamicBounds(int position, juce::Rectangle<int> area, int thickness, bool showing,
                                   int topHideHeight);

/* Where the mouse reveals (or keeps) an unpinned toolbar, in frame coordinates: the dynamic bounds grown by
** the margin, for the top toolbar stretched down by the top bars (all of them while showing, those that
** hide with it while hidden), clipped to the area grown by the margin. */
juce::Rectangle<int> activationArea(int position, juce::Rectangle<int> dynamic, juce::Rectangle<int> area,
                                    bool showing, int allTopBarsHeight, int topHideHeight);

/* The pin on the toolbar's edge facing the patcher, m being the midpoint between icons less 7. */
juce::Rectangle<int> pinBounds(int position, int toolbarWidth, int toolbarHeight, int m);
/* The pin's triangle within its bounds, pointing away from the patcher. */
juce::Path pinTriangle(int position, juce::Rectangle<float> bounds);

/* What lies at the toolbar's centre point, for the pin's place between icons. */
enum class CentreKind { none, flexibleSpacer, fixedSpacer, item };
/* c the toolbar's middle along its length, start and end the centre component's extent along it. */
int midpointBetweenIcons(int c, CentreKind kind, int start, int end);

/* A caption of that width for an anchor (screen bounds of what it names), moved inside clip unless it lies
** wholly inside already. */
juce::Rectangle<int> captionBounds(int position, int width, juce::Rectangle<int> anchor, juce::Rectangle<int> clip);
/* A caption's bounds after its text changed to one of the new width: a left-toolbar caption keeps its left
** edge, a right-toolbar one its right edge, the others their centre. */
juce::Rectangle<int> captionResized(int position, juce::Rectangle<int> old, int newWidth);

/* The id of a definition entry at index (from 0). */
int entryId(const juce::String &name, int index);
/* The ids the factory offers: ordinary ones in order, then each special id once if used, then the margin
** on a vertical toolbar. */
juce::Array<int> allItemIds(const juce::StringArray &entries, bool vertical);
/* The items a toolbar starts with: every entry's id, between margins on a vertical toolbar. */
juce::Array<int> defaultItemSet(const juce::StringArray &entries, bool vertical);

struct ItemSizes {
    int preferred, minimum, maximum;
    bool operator==(const ItemSizes &o) const
    {
        return preferred == o.preferred && minimum == o.minimum && maximum == o.maximum;
    }
};
/* A command or menu item (id from 1), a control item (its length and minimum length, 0 when not given). */
ItemSizes buttonItemSizes(int id);
ItemSizes controlItemSizes(long length, long minlength);
/* The factory's spacer on a toolbar of that thickness (on the customisation palette when palette is set). */
ItemSizes spacerSizes(int thickness, bool palette);

/* A caption's text from the entry's texts (empty for absent ones) and its key, if any; the key is set off
** in parentheses with thin spaces. */
juce::String captionText(const juce::String &downCaption, const juce::String &caption, const juce::String &label,
                         bool on, const juce::String &key);

/* The edit menu's anchor around the click p for a toolbar at screen bounds t: a rectangle to pop the menu
** above (bottom), below (top, left), or a point to pop it left of (right). */
juce::Rectangle<int> editMenuAnchor(int position, juce::Point<int> p, juce::Rectangle<int> t);

} // namespace toolbar_layout

#endif
