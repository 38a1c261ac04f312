/*
** The calendar stream's component and its tree items (see CalendarStreamComponent.h). Header rows draw their
** own open/close triangle (the tree has no indent to draw one in); a click at x 24 or less toggles them.
*/
#include "ui/windows/calendar/CalendarStreamComponent.h"

#include "files/kinds/kinds.h"
#include "graphics/fonts/jfont.h"
#include "graphics/surface/jsurface.h"
#include "patcher/patcher_services.h"
#include "ui/windows/calendar/CalendarStreamGroups.h"
#include "ui/windows/calendar/calendarstream.h"
#include "ui/windows/calendar/calendarwindow.h"
#include "ui/windows/toolbars/ToolbarColours.h"

#include <cmath>

namespace {

// Shows the groups handed to the component as a two-level tree: a hidden root, a header for a
// group and the event rows under it. Rows hold just a group number and an index and read the event
// from the groups when they paint or are double-clicked, so the groups must outlive the component,
// and a rebuild of them needs regenerateTree before the rows match again. Colours are looked up by
// name with a fallback, and both kinds of row take their font from here.
juce::Font stream_system_font(float size, bool bold)
{
    const char *f = systemfontname();
    return juce::Font(juce::String::fromUTF8(f && *f ? f : "DejaVu Sans"), size,
                      bold ? juce::Font::bold : juce::Font::plain);
}

class CalendarItem : public juce::TreeViewItem {
public:
    CalendarItem(CalendarStreamComponent &o, int g, int i) : owner(o), group(g), index(i) {}
    bool mightContainSubItems() override { return false; }
    int getItemWidth() const override { return -1; }
    // The height is read afresh at each call and stored nowhere, so rowHeightChanged only has to
    // make the tree ask again.
    int getItemHeight() const override { return (int)std::lround(calendarstream_rowheight()); }
    void paintItem(juce::Graphics &g, int width, int height) override
    {
        const auto &items = owner.groups.group(group);
        // The groups may have shrunk since the tree was built; a row whose index is now past the
        // end draws nothing.
        if (index < 0 || (size_t)index >= items.size())
            return;
        // Selection wins over the stripes. The index counts within its group, so the stripes start
        // again under each header.
        const char *bg = isSelected() ? "inspector_selectedrow" : (index % 2) ? "refbar_stripe2" : "inspector_background";
        g.setColour(toolbar_namedcolour(bg, (index % 2) ? juce::Colour(0xffeeeeee) : juce::Colours::white));
        g.fillRect(0, 0, width, height);
        // The flag is set before the lookup, so an item without an icon is not looked up again at
        // the next paint either.
        if (!iconLooked) {
            iconLooked = true;
            if (t_jsurface *s = filekind_nametoicon(CalendarStreamGroups::iconKey(items[(size_t)index]))) {
                // The copy lets the icon outlive the surface, which is destroyed just below.
                if (const juce::Image *image = jgraphics_image_from_surface(s))
                    icon = image->createCopy();
                jgraphics_surface_destroy(s);
            }
        }
        // The drawing fitted into a square at (12, 4), as high as the row less its margins.
        if (icon.isValid()) {
            // A row 20 high gives a side of 12; from 28 up the side stays 20, and rows of 9 or
            // less still get 1.
            const int side = juce::jmax(1, juce::jmin(20, height - 8));
            g.drawImageWithin(icon, 12, 4, side, side, juce::RectanglePlacement::centred);
        }
        g.setColour(toolbar_namedcolour("plixwindow_posttext", juce::Colour(0xff202020)));
        g.setFont(stream_system_font(13, false));
        g.drawText(juce::String::fromUTF8(items[(size_t)index].name.c_str()), 32, 0, width - 32, height,
                   juce::Justification::centredLeft, true);
    }
    void itemDoubleClicked(const juce::MouseEvent &) override
    {
        const auto &items = owner.groups.group(group);
        if (index < 0 || (size_t)index >= items.size())
            return;
        const CalendarStreamItem item = items[(size_t)index]; // the open may rebuild the groups
        calendarwindow_reopen(item.pathname, item.type);
    }

private:
    CalendarStreamComponent &owner;
    int group, index;
    bool iconLooked = false; // the icon is looked up once, at the first paint
    juce::Image icon;
};

// Also serves as the hidden root, with group -1, for which displayName returns an empty text.
class CalendarStreamHeaderItem : public juce::TreeViewItem {
public:
    explicit CalendarStreamHeaderItem(int g) : group(g) {}
    bool mightContainSubItems() override { return true; }
    void itemOpennessChanged(bool) override {}
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 24; }
    void paintItem(juce::Graphics &g, int width, int height) override
    {
        g.setColour(toolbar_namedcolour("inspector_header_background", juce::Colour(0xffe4e4e4)));
        g.fillRect(0, 0, width, height);
        g.setColour(toolbar_namedcolour("inspector_headerline", juce::Colour(0xffcccccc)));
        g.fillRect(0, 0, width, 1);
        const float m = (float)height / 2;
        juce::Path p;
        // Open points down, closed points right, both centred on the row's middle: at height 24, m
        // is 12 and the open triangle runs from y 8 to 16.
        if (isOpen())
            p.addTriangle(9, m - 4, 13.5f, m + 4, 18, m - 4);
        else
            p.addTriangle(10, m - 4.5f, 17, m, 10, m + 4.5f);
        g.setColour(toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff555555)));
        g.fillPath(p);
        g.setColour(toolbar_namedcolour("plixwindow_posttext", juce::Colour(0xff202020)));
        g.setFont(stream_system_font(15, true));
        g.drawText(juce::String::fromUTF8(CalendarStreamGroups::displayName(group)), 29, 0, width - 29, height - 1,
                   juce::Justification::centredLeft, true);
    }
    // Left empty so that the tree's own button is not drawn on top of the triangle from paintItem.
    void paintOpenCloseButton(juce::Graphics &, const juce::Rectangle<float> &, juce::Colour, bool) override {}
    void itemClicked(const juce::MouseEvent &e) override
    {
        // The triangle ends at x 18, so the hit area reaches 6 beyond it and stops short of the
        // text at 29.
        if (e.x <= 24)
            setOpen(!isOpen());
    }
    // Each click toggles once by itself: a second click is no further toggle of the tree's own.
    void itemDoubleClicked(const juce::MouseEvent &) override {}

private:
    int group;
};

} // namespace

CalendarStreamComponent::CalendarStreamComponent(const CalendarStreamGroups &g) : groups(g)
{
    root = std::make_unique<CalendarStreamHeaderItem>(-1);
    root->setDrawsInLeftMargin(false);
    tree.setIndentSize(0);
    // Fresh headers carry no open state of their own and follow this default, so after
    // regenerateTree a group the user had closed is open again.
    tree.setDefaultOpenness(true);
    tree.setRootItemVisible(false);
    tree.setMultiSelectEnabled(false);
    tree.setColour(juce::TreeView::dragAndDropIndicatorColourId, juce::Colours::steelblue);
    tree.setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(tree);
    tree.setRootItem(root.get());
    // A root that is hidden and closed would show none of its headers.
    root->setOpen(true);
    regenerateTree();
}

CalendarStreamComponent::~CalendarStreamComponent()
{
    // The tree does not own its root item, and root, declared after tree, is destroyed before it;
    // detaching first keeps the tree from reaching a deleted item.
    tree.setRootItem(nullptr);
}

void CalendarStreamComponent::resized()
{
    tree.setBounds(getLocalBounds());
}

void CalendarStreamComponent::regenerateTree()
{
    // addSubItem hands the items to their parent, so this deletes the old headers together with
    // their rows, and the selection goes with them.
    root->clearSubItems();
    for (int i = 0; i < CalendarStreamGroups::count; i++) {
        const int n = (int)groups.group(i).size();
        if (n == 0)
            continue;
        auto *header = new CalendarStreamHeaderItem(i);
        root->addSubItem(header);
        for (int k = 0; k < n; k++)
            header->addSubItem(new CalendarItem(*this, i, k));
    }
    tree.repaint();
}

void CalendarStreamComponent::rowHeightChanged()
{
    root->treeHasChanged();
    tree.repaint();
}
