/*
** The drag list's classic thumbnail grid: a scrolling frame (PhotoGridComponent) over a grid of square items
** (PhotoGridContentComponent, PhotoComponent), one selected at most, pictures read from the items' image files
** or painted by the item owner ("photomanagecontent", "paintphoto"), the item mouse handed to the owner
** ("photomousedown" ... "photomousemove": index, double pos[2], double *width, long *modifiers) and presses
** to the list object ("mouse": index, 1 or 0). Invariants: items are indices 0 to n - 1 of the owner's last
** count, laid out row by row in cells of content width / columns; the selected index is -1 or an item's; an
** item holds its decoded file only until its first paint. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_DRAGLIST_PHOTOGRIDCOMPONENT_H
#define PLIX_UI_WINDOWS_DRAGLIST_PHOTOGRIDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <string>

namespace classic_grid {

/* The columns of a frame w wide: 2 below 101 pixels or for fewer than two 80-pixel cells, else w / 80. */
int columns(int width);
/* The content's height for count items in a frame w wide: the rows' height, at least 100. */
int contentHeight(int width, int count);
/* Item i's cell in content w wide with that many columns. */
juce::Rectangle<int> cell(int index, int contentWidth, int columns);

} // namespace classic_grid

class PhotoGridContentComponent;

class PhotoComponent : public juce::Component, public juce::TooltipClient {
public:
    PhotoComponent(PhotoGridContentComponent &grid, object *owner, int index, const std::string &name, short path);
    ~PhotoComponent() override;
    void mouseMove(const juce::MouseEvent &) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void paint(juce::Graphics &) override;
    juce::String getTooltip() override { return juce::String::fromUTF8(name.c_str()); }
    int getIndex() const { return index; }

private:
    void tell(const char *msg, const juce::MouseEvent &e);
    PhotoGridContentComponent &grid;
    object *owner;
    int index;
    std::string name;
    short path;
    struct _jsurface *surface = nullptr;
    juce::Image thumbnail;
    double paintedWidth = 0;
};

class PhotoGridContentComponent : public juce::Component {
public:
    PhotoGridContentComponent(object *list, object *owner, object *view);
    ~PhotoGridContentComponent() override;
    PhotoComponent *addItem(const std::string &name, short path);
    void clearItems();
    /* A press (down) or release on item index. */
    void handleMouse(int index, bool down);
    void setSelected(int index);
    int getSelected() const { return selected; }
    int getNumItems() const { return items.size(); }
    void setColumns(int c) { columns = c; }
    object *getView() const { return view; }
    object *getOwner() const { return owner; }
    void paint(juce::Graphics &) override;
    void resized() override;

private:
    object *list, *owner, *view;
    int columns = 2;
    juce::OwnedArray<PhotoComponent> items;
    int selected = -1;
};

class PhotoGridComponent : public juce::Viewport {
public:
    PhotoGridComponent(object *list, object *owner, object *view);
    ~PhotoGridComponent() override;
    /* The items asked of the owner again. */
    void regenerateContent();
    PhotoGridContentComponent &getContent() { return *content; }
    void resized() override;

private:
    PhotoGridContentComponent *content; /* the viewed component, deleted by the viewport */
    object *owner;
};

#endif
