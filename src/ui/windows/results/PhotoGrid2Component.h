/*
** The result grid on screen, the view of the "photogrid" box: a scrolling frame (PhotoGrid2Component), the
** grid of square items it scrolls (PhotoGrid2ContentComponent: layout, selection, the questions it asks its
** box) and the items (Photo2Component: a file's picture, its hover title that fades, its play/pause button).
** Invariants: main thread only (asserted); the content never owns the items it shows but those "additem"
** made, which no cache holds; an item is shown by at most one grid and knows which; a grid going away
** detaches its items and leaves none pointing at it; a picture is made once per item, on its first paint.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/windows/results/photogridlayout.h"

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

struct _jbox;
class DrawableRemapper;
class PhotoGrid2ContentComponent;
class Photo2ComponentCache;

class Photo2Component : public juce::Component, private juce::Timer {
public:
    Photo2Component(PhotoGrid2ContentComponent *content, int index, const char *filename, short path);
    ~Photo2Component() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    void play();
    void pause();
    juce::String getDragSourceDescription();
    juce::Image getDragImage();
    void drawTitle(juce::Graphics &g, juce::Colour colour);
    void drawPlayPause(juce::Graphics &g);
    void drawSVG(juce::Graphics &g);
    void drawBogus(juce::Graphics &g);

    int getIndex() const { return index; }
    void setIndex(int i) { index = i; }
    PhotoGrid2ContentComponent *getContent() const { return content; }
    void setContent(PhotoGrid2ContentComponent *c) { content = c; }
    const std::string &getFileName() const { return filename; }
    short getPath() const { return path; }
    bool isNoImage() const { return noImage; }
    bool isHover() const { return hover; }
    bool isPlaying() const { return playing; }
    bool isPreviewActive() const { return previewActive; }
    void clearPreview() { previewActive = playing = false; }
    void setPlaying(bool p) { playing = p; }
    float getOverlayAlpha() const { return overlayAlpha; }
    /* Holds the picture as the item's thumbnail, its pixels counted by the cache holding the item. */
    void setThumbnail(const juce::Image &image);
    /* Pixels of the thumbnail held (0 before the first paint). */
    long thumbnailPixels() const { return (long)thumbnail.getWidth() * (long)thumbnail.getHeight(); }
    /* The cache that holds the item and its key there, or null. */
    Photo2ComponentCache *cache = nullptr;
    std::string cacheKey;

private:
    void timerCallback() override;
    bool inButton(juce::Point<int> p, bool pressing) const;

    PhotoGrid2ContentComponent *content;
    int index;
    std::string filename;
    short path;
    juce::Image thumbnail;
    bool noImage = false, isSVG = false, hover = false, previewActive = false, playing = false,
         previewEnabled = false, overButton = false, dragging = false;
    float overlayAlpha = 0.0f, fadeStep = 0.0f;
    void *svgDrawable = nullptr;   // the SVG cache's, never deleted here
    std::unique_ptr<DrawableRemapper> svgRemapper;

    JUCE_DECLARE_NON_COPYABLE(Photo2Component)
};

class PhotoGrid2ContentComponent : public juce::Component {
public:
    explicit PhotoGrid2ContentComponent(struct _jbox *box);
    ~PhotoGrid2ContentComponent() override;

    void paint(juce::Graphics &g) override;
    void resized() override;

    Photo2Component *addItem(const char *filename, short path);
    /* An item made earlier (from the cache); taken from the grid that showed it, if another. */
    void addExistingItem(Photo2Component *item);
    /* An item made here that no cache holds: the grid frees it when cleared or gone. */
    void addOwnedItem(Photo2Component *item);
    /* Detaches every item (frees those it owns), empties the selection. */
    void clear();
    /* Forgets an item another grid takes over. */
    void forgetItem(Photo2Component *item);
    int getNumItems() const { return items.size(); }
    Photo2Component *getItem(int i) const { return items[i]; }

    void getInfoText(int index, juce::String &title, juce::String &info);
    void handleMouseTrack(int index);
    void handleMouse(int index, int clicks, juce::ModifierKeys mods, bool isDown);
    bool getContextMenu(int index, juce::PopupMenu &menu);
    void setPreview(int index);
    void playPreview(int index, const std::string &filename, short path, bool play);
    void invalidatePreview();
    /* The picture of an item at that size; false when none can be had. */
    bool getImage(int index, const std::string &filename, short path, int width, int height, juce::Image &image,
                  int &sourceWidth, int &sourceHeight);
    juce::Image rescaleImagePreservingSquareness(const juce::Image &source, int width, int height);

    photogrid::Selection &getSelection() { return selection; }
    void selectItemsBasedOnModifierKeys(int index, juce::ModifierKeys mods, bool isMouseUp);
    void setSelectedItems(const juce::SparseSet<int> &set);
    int getSelectedItem(int n) const { return selection.getSelected(n); }
    juce::String getDragDescriptionForSelectedItems();
    juce::Image getDragImageForSelectedItems(int clicked, juce::Point<int> &offset);

    void setColumns(int c) { columns = c; }
    int getColumns() const { return columns; }
    struct _jbox *getBox() const { return box; }
    object *boxObject() const;

private:
    void relayout();

    struct _jbox *box;
    int columns = 2;
    // The items' parent: the grid's size changes with every row, which a component tells each of its
    // children; the holder only grows by doubling.
    juce::Component holder;
    juce::Array<Photo2Component *> items;
    juce::OwnedArray<Photo2Component> owned;
    photogrid::Selection selection;
    int previewIndex = -1;
    int laidOutCount = 0, laidOutCell = -1, laidOutColumns = -1;

    JUCE_DECLARE_NON_COPYABLE(PhotoGrid2ContentComponent)
};

/* No component of a patcher window is a drag container, so the frame is its own: its items' drags start here. */
class PhotoGrid2Component : public juce::Viewport, public juce::DragAndDropContainer {
public:
    explicit PhotoGrid2Component(struct _jbox *box);
    ~PhotoGrid2Component() override;

    void mouseMove(const juce::MouseEvent &) override {}
    void mouseEnter(const juce::MouseEvent &) override {}
    void mouseExit(const juce::MouseEvent &) override {}
    void mouseDown(const juce::MouseEvent &) override {}
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &) override {}
    void resized() override;

    PhotoGrid2ContentComponent *getContent() const { return content; }

private:
    struct _jbox *box;
    PhotoGrid2ContentComponent *content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PhotoGrid2Component)
};

/* The items of every grid by full path: one per file, bounded by the pixels of their thumbnails and by
   their count. Items shown in a grid are never dropped; the least recently used of the others go first. */
class Photo2ComponentCache {
public:
    Photo2ComponentCache(long pixelBound, size_t countBound);
    ~Photo2ComponentCache();

    /* The item under the key (now the most recently used), or null. */
    Photo2Component *find(const std::string &key);
    /* Stores the item under the key (a different item there is deleted), then keeps within the bounds. */
    void addComponentInstance(const std::string &key, Photo2Component *item);
    /* An item's thumbnail changed by that many pixels: counted, and the cache trimmed. */
    void thumbnailChanged(long deltaPixels);
    void trim();
    long pixels() const { return totalPixels; }
    size_t size() const { return order.size(); }
    long pixelBound() const { return maxPixels; }

private:
    void remove(std::list<Photo2Component *>::iterator it);

    std::list<Photo2Component *> order;   // most recently used first
    std::unordered_map<std::string, std::list<Photo2Component *>::iterator> byKey;
    long maxPixels;
    size_t maxCount;
    long totalPixels = 0;
    bool trimming = false;
};

/* The application's cache, made on first use and deleted at shutdown. */
Photo2ComponentCache &photo2ComponentCache();
/* Deletes it (the interface's shutdown; tests). */
void photo2ComponentCache_free();
