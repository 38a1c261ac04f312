/*
** The result grid's components and the cache of its items (PhotoGrid2Component.h).
** Invariants: main thread only (asserted); the fade timer only runs between an enter or exit and the end of
** its fade; a drag starts at most once per press and its image is capped at the grid's visible area; the
** cache never deletes an item a grid shows.
*/
#include "ui/windows/results/PhotoGrid2Component.h"
#include "ui/windows/results/photogridbox.h"

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/DrawableRemapper.h"
#include "graphics/svg/jsvg.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/popup/DarkStylePopupMenu.h"
#include "ui/windows/results/photogridsnippet.h"

#include <cassert>
#include <cstring>

namespace {

symbol *gsym(const char *s) { return gensym(s); }

/* The placeholder drawing: "no.svg" from the drawings' cache, else the application's own icon. */
struct PlaceholderHolder : public juce::DeletedAtShutdown {
    // JUCE deletes this object at shutdown. Clearing the singleton pointer here keeps a later
    // getInstance from handing out freed memory.
    ~PlaceholderHolder() override { clearSingletonInstance(); }
    std::unique_ptr<juce::Drawable> own;
    bool looked = false;
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(PlaceholderHolder)
};
JUCE_IMPLEMENT_SINGLETON(PlaceholderHolder)

const juce::Drawable *placeholderDrawable()
{
    // The drawings' cache is asked on each call, so a drawing that turns up there later wins over
    // the file read below.
    void *d = nullptr;
    jsvg_load_drawable(gsym("no.svg"), &d);
    if (d)
        return static_cast<const juce::Drawable *>(d);
    PlaceholderHolder *h = PlaceholderHolder::getInstance();
    if (!h->looked) {
        // Marked before the attempt, so a missing file costs one search and not one per paint. own
        // then stays null, and drawBogus draws the title alone.
        h->looked = true;
        short interfaces = 0, path = 0;
        char native[MAX_PATH_CHARS] = "";
        if (path_sysnameinpath("interfaces", &interfaces) == 0 && interfaces != 0 &&
            path_nameinpath("icons", interfaces, &path) == 0 && path != 0 &&
            path_toabsolutesystempath(path, "no.svg", native) == 0 && native[0])
            h->own = juce::Drawable::createFromImageFile(juce::File(juce::String::fromUTF8(native)));
    }
    return h->own.get();
}

juce::Colour lightRowColour() { return PlixLookAndFeel::interfaceColour("patcherbrowser_results_lightrowbg"); }

struct CacheHolder : public juce::DeletedAtShutdown {
    ~CacheHolder() override { clearSingletonInstance(); }
    // Thumbnails of 16 million pixels (64 MB) and 20,000 items at most.
    Photo2ComponentCache cache{16L * 1000 * 1000, 20000};
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(CacheHolder)
};
JUCE_IMPLEMENT_SINGLETON(CacheHolder)

} // namespace

Photo2ComponentCache &photo2ComponentCache() { return CacheHolder::getInstance()->cache; }
// Deleting the holder runs the cache's destructor, which deletes the items still in it. A later
// photo2ComponentCache() call, such as the one in a grid's clear(), makes a new, empty cache.
void photo2ComponentCache_free() { CacheHolder::deleteInstance(); }

/* ---- the cache ---- */

Photo2ComponentCache::Photo2ComponentCache(long pixelBound, size_t countBound)
    : maxPixels(pixelBound), maxCount(countBound)
{
}

Photo2ComponentCache::~Photo2ComponentCache()
{
    // Walks the list directly and not through remove(), which would erase the node the loop stands
    // on. Each item loses its cache pointer first, because its destructor asserts that, and leaves
    // its grid so that the grid keeps no pointer to a deleted child.
    for (Photo2Component *c : order) {
        c->cache = nullptr;
        if (PhotoGrid2ContentComponent *g = c->getContent())
            g->forgetItem(c);
        delete c;
    }
}

Photo2Component *Photo2ComponentCache::find(const std::string &key)
{
    auto it = byKey.find(key);
    if (it == byKey.end())
        return nullptr;
    // Moves the item to the front, the most recently used end. A list splice keeps iterators
    // valid, so the one stored in byKey needs no update.
    order.splice(order.begin(), order, it->second);
    return *it->second;
}

// Takes the iterator by value on purpose: callers pass the one stored in byKey, and erasing the
// key destroys that stored copy. The pixels and the key are read from the item, so both steps must
// come before the delete.
void Photo2ComponentCache::remove(std::list<Photo2Component *>::iterator it)
{
    Photo2Component *c = *it;
    totalPixels -= c->thumbnailPixels();
    byKey.erase(c->cacheKey);
    order.erase(it);
    c->cache = nullptr;
    if (PhotoGrid2ContentComponent *g = c->getContent())
        g->forgetItem(c);
    delete c;
}

// Puts an item at the front under its key. The same item under the same key changes nothing, while
// a different item already there is taken out of its grid and deleted. Show the item in a grid
// before calling this: trim() spares an item only if it has a parent, so an unshown one could be
// deleted before the call returns.
void Photo2ComponentCache::addComponentInstance(const std::string &key, Photo2Component *item)
{
    auto it = byKey.find(key);
    if (it != byKey.end()) {
        if (*it->second == item)
            return;
        remove(it->second);
    }
    order.push_front(item);
    byKey[key] = order.begin();
    item->cache = this;
    item->cacheKey = key;
    // Counts the thumbnail the item holds now. Since item->cache is set, later changes arrive as
    // differences through setThumbnail.
    totalPixels += item->thumbnailPixels();
    trim();
}

// Reached from setThumbnail, usually in the middle of an item's paint. That item has a parent at
// that moment, so the trim here passes over it.
void Photo2ComponentCache::thumbnailChanged(long delta)
{
    totalPixels += delta;
    trim();
}

// Removes unshown items from the old end until both limits hold. The limits are soft: when all the
// items left are shown, the walk reaches the front and the cache stays over its bounds.
void Photo2ComponentCache::trim()
{
    if (trimming)
        return;
    // Removing an item can call into a grid. The flag turns a nested trim into a no-op, so nothing
    // else erases nodes under this walk's iterator.
    trimming = true;
    auto it = order.end();
    while ((totalPixels > maxPixels || order.size() > maxCount) && it != order.begin()) {
        --it;
        // Shown items stay; the others go, oldest first.
        if ((*it)->getParentComponent() != nullptr)
            continue;
        // Steps back towards the end before removing, so the iterator outlives the erased node.
        // With A, B, C from newest to oldest, the walk stands on C, moves to end(), removes C, and
        // the next --it lands on B.
        auto victim = it;
        ++it;
        remove(victim);
    }
    trimming = false;
}

/* ---- an item ---- */

Photo2Component::Photo2Component(PhotoGrid2ContentComponent *c, int i, const char *name, short p)
    : content(c), index(i), filename(name ? name : ""), path(p)
{
    // The length test keeps size() - 4 from wrapping round on a shorter name. The match is
    // case-sensitive: "a.svg" is a drawing, "a.SVG" goes the thumbnail way.
    isSVG = filename.size() >= 4 && filename.compare(filename.size() - 4, 4, ".svg") == 0;
    if (c)
        previewEnabled = photogrid2_settings(c->boxObject()).playpreview != 0;
}

Photo2Component::~Photo2Component()
{
    stopTimer();
    // An item must leave the cache before it is deleted, or the cache's list and map would keep
    // pointing at it.
    assert(cache == nullptr);
}

void Photo2Component::setThumbnail(const juce::Image &image)
{
    // Measured before the assignment, so the cache is told just the difference, which is negative
    // when the new picture is smaller.
    const long before = thumbnailPixels();
    thumbnail = image;
    if (cache)
        cache->thumbnailChanged(thumbnailPixels() - before);
}

// Hit test of the 24 by 24 button that drawPlayPause draws. For an item 100 wide, half is 50, so x
// runs from 38 to 61 and y from 20 to 43. With whole pixels both y limits end on the same row.
bool Photo2Component::inButton(juce::Point<int> p, bool pressing) const
{
    const int half = getWidth() / 2;
    return p.x >= half - 12 && p.x < half + 12 && p.y >= 20 && (pressing ? p.y <= 43 : p.y < 44);
}

void Photo2Component::mouseMove(const juce::MouseEvent &e)
{
    const bool over = inButton(e.getPosition(), false);
    if (over != overButton) {
        overButton = over;
        repaint();
    }
}

void Photo2Component::mouseEnter(const juce::MouseEvent &)
{
    if (content)
        content->handleMouseTrack(index);
    hover = true;
    // The overlay begins at 0.2, the first tick 100 ms later brings it to 0.4, and the tick after
    // that stops the timer.
    overlayAlpha = 0.2f;
    fadeStep = 0.2f;
    startTimer(100);
    repaint();
}

void Photo2Component::mouseExit(const juce::MouseEvent &)
{
    // Title and button vanish with the next paint, while the grey overlay fades through the timer:
    // 0.4, 0.2, 0.0, and one more tick to stop.
    hover = false;
    overButton = false;
    fadeStep = -0.2f;
    startTimer(100);
    repaint();
}

void Photo2Component::timerCallback()
{
    if (fadeStep > 0.0f) {
        // The small tolerance lets the end be recognised even if repeated float steps land
        // slightly beside 0.4 or 0.
        if (overlayAlpha >= 0.4f - 1e-4f) {
            stopTimer();
            return;
        }
    } else if (overlayAlpha <= 1e-4f) {
        overlayAlpha = 0.0f;
        stopTimer();
        return;
    }
    overlayAlpha += fadeStep;
    repaint();
}

// The state is set before the content is told. playPreview first makes this item the grid's one
// preview, clearing that of another item, and then passes the request to the supplier, if there is
// one.
void Photo2Component::play()
{
    playing = true;
    if (content)
        content->playPreview(index, filename, path, true);
}

void Photo2Component::pause()
{
    playing = false;
    if (content)
        content->playPreview(index, filename, path, false);
}

void Photo2Component::mouseDown(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    if (!content)
        return;
    if (e.mods.isPopupMenu()) {
        DarkStylePopupMenu menu;
        if (!content->getContextMenu(index, menu))
            return;
        const juce::Point<int> at = e.getScreenPosition();
        // The menu runs its own event loop, in which this item may be deleted, for example by the
        // cache. After it returns, the safe pointer has to be tested before any member is read.
        juce::Component::SafePointer<Photo2Component> self;
        self = this;
        const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea({at.x, at.y, 1, 1}));
        // Menu ids begin at 1 because 0 means that nothing was chosen. The box gets a zero-based
        // entry: picking the third line returns 3 and sends 2.
        if (chosen > 0 && self != nullptr && content)
            object_method(content->boxObject(), gsym("contextmenu"), (t_atom_long)index, (t_atom_long)(chosen - 1));
        return;
    }
    // A press on the button starts or pauses the preview and leaves the selection alone. Other
    // presses go to handleMouse, which selects.
    if (previewEnabled && inButton(e.getPosition(), true)) {
        if (playing) {
            pause();
        } else {
            previewActive = true;
            play();
        }
    } else {
        content->handleMouse(index, e.getNumberOfClicks(), e.mods, true);
    }
    repaint();
}

// Sends the release with a click count of 0, then "dragend", whether or not a drag took place. The
// box must therefore accept a "dragend" with no "dragstart" before it.
void Photo2Component::mouseUp(const juce::MouseEvent &e)
{
    if (content) {
        content->handleMouse(index, 0, e.mods, false);
        object_method(content->boxObject(), gsym("dragend"));
    }
    dragging = false;
    repaint();
}

juce::String Photo2Component::getDragSourceDescription()
{
    // An item that fell back to the placeholder cannot begin a drag. The description covers the
    // whole selection and not just this item.
    if (noImage || !content)
        return {};
    return content->getDragDescriptionForSelectedItems();
}

void Photo2Component::mouseDrag(const juce::MouseEvent &e)
{
    if (dragging || !e.mouseWasDraggedSinceMouseDown() || !content)
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Asked before the description is made: making it empties the one drag description, the live one too.
    if (container && container->isDragAndDropActive())
        return;
    const juce::String description = getDragSourceDescription();
    if (description.isEmpty())
        return;
    // Set before the remaining checks, so a press with no container or no valid image is not tried
    // again on each mouse move; mouseUp clears it. An empty description returns earlier and is
    // asked for again.
    dragging = true;
    if (!container)
        return;
    juce::Point<int> offset;
    juce::Image image = content->getDragImageForSelectedItems(index, offset);
    if (!image.isValid())
        return;
    image.multiplyAllAlphas(0.6f);
    // Places the image's corner relative to the mouse. With an offset of (100, 0) and a press
    // point of (10, 20) inside the item, the corner lies 110 pixels left of the mouse and 20 above
    // it.
    const juce::Point<int> at(-offset.x - e.x, -offset.y - e.y);
    object_method(content->boxObject(), gsym("dragstart"));
    container->startDragging(description, this, juce::ScaledImage(image), true, &at, &e.source);
}

juce::Image Photo2Component::getDragImage()
{
    const int h = getHeight();
    juce::Image img(juce::Image::ARGB, juce::jmax(1, h), juce::jmax(1, h), true);
    const int savedIndex = index;
    const bool savedHover = hover;
    // paint draws the selection frame only for an index of 0 or more, and the title and button
    // only while hover is set. Changing both for the moment gives a plain picture, and both are
    // restored afterwards.
    index = -1;
    hover = false;
    {
        juce::Graphics g(img);
        paint(g);
    }
    index = savedIndex;
    hover = savedHover;
    return img;
}

void Photo2Component::drawTitle(juce::Graphics &g, juce::Colour colour)
{
    juce::String title, info;
    if (content)
        content->getInfoText(index, title, info);
    const float tw = (float)getWidth() - 2.0f, th = ((float)getHeight() - 2.0f) * 0.5f;
    g.setColour(colour);
    g.setFont(jfont_make_juce("Arial", false, true, 12.0));
    // With an info text the title takes the upper half and the info the lower. Without one the
    // title takes the lower half. For a 102 by 102 item each half is 100 wide and 50 high.
    if (info.isNotEmpty()) {
        g.drawFittedText(title, juce::Rectangle<float>(1.0f, 1.0f, tw, th).toNearestInt(),
                         juce::Justification::centred, 2);
        g.setFont(jfont_make_juce("Arial", false, false, 12.0));
        g.drawFittedText(info, juce::Rectangle<float>(1.0f, th, tw, th).toNearestInt(), juce::Justification::centred,
                         2);
    } else {
        g.drawFittedText(title, juce::Rectangle<float>(1.0f, th, tw, th).toNearestInt(), juce::Justification::centred,
                         2);
    }
}

void Photo2Component::drawPlayPause(juce::Graphics &g)
{
    const int half = getWidth() / 2;
    g.setColour(juce::Colours::white.withAlpha(overButton ? 0.8f : 0.6f));
    g.drawEllipse((float)(half - 12), 20.0f, 24.0f, 24.0f, 4.0f);
    // Centres the 10 pixel wide pause sign: with half at 50 the bars cover 45 to 49 and 51 to 55.
    const float x0 = (float)(half - 5);
    if (previewActive && playing) {
        g.fillRect(x0, 27.0f, 4.0f, 10.0f);
        g.fillRect(x0 + 6.0f, 27.0f, 4.0f, 10.0f);
    } else {
        juce::Path t;
        t.addTriangle(x0 + 1.0f, 27.0f, x0 + 10.0f, 32.0f, x0 + 1.0f, 37.0f);
        g.fillPath(t);
    }
}

void Photo2Component::drawSVG(juce::Graphics &g)
{
    // The drawing is loaded at the first paint and its remapper kept, so the row colour is the one
    // in force at that time. Each paint then makes its own recoloured copy.
    if (!svgRemapper) {
        jsvg_load_drawable(gsym(filename.c_str()), &svgDrawable);
        if (!svgDrawable) {
            // paint tests noImage right after this call, so the placeholder appears in the same
            // pass.
            noImage = true;
            return;
        }
        svgRemapper = std::make_unique<DrawableRemapper>(static_cast<const juce::Drawable *>(svgDrawable));
        svgRemapper->setMapColor(juce::Colours::black, lightRowColour());
    }
    if (auto copy = svgRemapper->createRemappedCopy())
        copy->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement(36), 1.0f);
}

void Photo2Component::drawBogus(juce::Graphics &g)
{
    if (const juce::Drawable *d = placeholderDrawable()) {
        DrawableRemapper remap(d);
        remap.setMapColor(juce::Colours::black, lightRowColour());
        if (auto copy = remap.createRemappedCopy()) {
            // Leaves a fifth free on each side: in a 100 by 100 item the drawing fills 20 to 80
            // both ways.
            const float w = (float)getWidth(), h = (float)getHeight();
            copy->drawWithin(g, {0.2f * w, 0.2f * h, 0.6f * w, 0.6f * h}, juce::RectanglePlacement(36), 1.0f);
        }
    }
    drawTitle(g, juce::Colours::white);
}

// Fetches the picture on first need, then layers the picture, the hover overlay with its title and
// button, and the selection frame. Without a picture it draws the placeholder and stops, so
// neither overlay nor frame appears.
void Photo2Component::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    if (isSVG && !noImage)
        drawSVG(g);
    else if (!thumbnail.isValid() && !noImage && content) {
        int sw = 0, sh = 0;
        juce::Image made;
        if (content->getImage(index, filename, path, w - 2, h - 2, made, sw, sh))
            setThumbnail(made);
    }
    // Remembers the failure, so later paints go straight to the placeholder and do not ask the
    // supplier or the disk again.
    if (!thumbnail.isValid() && !isSVG)
        noImage = true;
    if (noImage) {
        drawBogus(g);
        return;
    }
    if (!isSVG) {
        juce::Image frame = thumbnail;
        // An active preview asks for a new picture at each paint and does not store it, so the
        // thumbnail and the cache's pixel count stay as they are. On failure the thumbnail is
        // shown; unless a read is pending, playing is also dropped, which brings the triangle
        // back.
        if (previewEnabled && previewActive && content) {
            juce::Image fresh;
            int sw = 0, sh = 0;
            if (content->getImage(index, filename, path, w - 2, h - 2, fresh, sw, sh))
                frame = fresh;
            else if (!photogrid2_settings(content->boxObject()).readpending)
                playing = false;
        }
        g.drawImage(frame, 0, 0, frame.getWidth(), frame.getHeight(), 1, 1, w - 2, h - 2);
    }
    if (overlayAlpha > 0.0f) {
        g.setColour(juce::Colour(40, 40, 40).withAlpha(overlayAlpha));
        g.fillRect(0, 0, w - 2, h - 2);
        if (hover) {
            drawTitle(g, juce::Colours::white);
            if (previewEnabled)
                drawPlayPause(g);
        }
    }
    if (content && index >= 0 && content->getSelection().isSelected(index)) {
        g.setColour(PlixLookAndFeel::interfaceColour("patcher_box_selection"));
        g.drawRect(0, 0, (int)(w - 1.5), (int)(h - 1.5), 3);
    }
}

/* ---- the grid ---- */

PhotoGrid2ContentComponent::PhotoGrid2ContentComponent(t_jbox *b) : box(b)
{
    // The holder ignores clicks on itself but lets its children, the items, receive them.
    holder.setInterceptsMouseClicks(false, true);
    addAndMakeVisible(holder);
}

PhotoGrid2ContentComponent::~PhotoGrid2ContentComponent()
{
    holder.removeAllChildren();
    // Items can outlive the grid in the cache, so they must not keep a pointer to it. The test
    // leaves alone an item that has since moved to another grid.
    for (Photo2Component *c : items)
        if (c->getContent() == this)
            c->setContent(nullptr);
    items.clear();
    owned.clear();
}

object *PhotoGrid2ContentComponent::boxObject() const { return box ? &box->b_ob : nullptr; }

void PhotoGrid2ContentComponent::relayout()
{
    selection.setCount(items.size());
    resized();
    repaint();
}

// Neither the items array nor the holder deletes the new item. The caller settles its ownership,
// through addOwnedItem or the cache.
Photo2Component *PhotoGrid2ContentComponent::addItem(const char *filename, short path)
{
    auto *c = new Photo2Component(this, items.size(), filename, path);
    holder.addAndMakeVisible(c);
    items.add(c);
    relayout();
    return c;
}

// Shows an item again that was made earlier, usually one found in the cache. It is first taken out
// of the grid it is in. With A, B, C here, adding A again renumbers B and C to 0 and 1, and A gets
// index 2.
void PhotoGrid2ContentComponent::addExistingItem(Photo2Component *item)
{
    if (!item)
        return;
    if (PhotoGrid2ContentComponent *other = item->getContent(); other && other != this)
        other->forgetItem(item);
    else if (other == this)
        forgetItem(item);   // the same file again: it moves to the later place
    holder.addAndMakeVisible(item);
    item->setIndex(items.size());
    item->setContent(this);
    item->setPlaying(false);
    items.add(item);
    relayout();
}

void PhotoGrid2ContentComponent::addOwnedItem(Photo2Component *item)
{
    owned.add(item);
}

// Takes the item out without deleting it and renumbers those behind it. The item's own content
// pointer is left as it was, so the caller must then delete the item or give it a new content.
void PhotoGrid2ContentComponent::forgetItem(Photo2Component *item)
{
    const int at = items.indexOf(item);
    if (at < 0)
        return;
    holder.removeChildComponent(item);
    items.remove(at);
    for (int i = at; i < items.size(); i++)
        items[i]->setIndex(i);
    // Everything from the gap on has moved one place and needs new bounds. With 10 items laid out
    // and number 4 removed, the count falls to 4 and resized() places 4 to 8 again.
    laidOutCount = juce::jmin(laidOutCount, at);
    if (previewIndex == at)
        previewIndex = -1;
    relayout();
}

void PhotoGrid2ContentComponent::clear()
{
    // The holder's children are the items only: removed at once, not one search each.
    holder.removeAllChildren();
    // The items may live on in the cache, from where addExistingItem can bring them back, so they
    // must not point at this grid.
    for (Photo2Component *c : items)
        c->setContent(nullptr);
    items.clear();
    owned.clear();
    laidOutCount = 0;
    selection.clear();
    selection.setCount(0);
    previewIndex = -1;
    repaint();
    // What no grid shows any longer may now go.
    photo2ComponentCache().trim();
}

void PhotoGrid2ContentComponent::paint(juce::Graphics &g)
{
    g.fillAll(juce_color_from_jrgba(photogrid2_settings(boxObject()).bgcolor));
}

void PhotoGrid2ContentComponent::resized()
{
    // The holder grows by doubling: a resize tells every child, and the grid grows a row at a time.
    const int need = juce::jmax(1, getHeight());
    if (holder.getWidth() != getWidth() || holder.getHeight() < need) {
        // With a holder 300 high and 320 needed, it becomes 600 and then stays until more than 600
        // is needed. It does not shrink when the grid does.
        const int h = holder.getHeight() < need ? juce::jmax(need, 2 * holder.getHeight()) : holder.getHeight();
        holder.setBounds(0, 0, getWidth(), h);
    }
    if (items.isEmpty())
        return;
    const int cell = getWidth() / juce::jmax(1, columns);
    // Only the items not laid out at this width and column count are placed: a grid filling one result at a
    // time places one item a step, not all of them again.
    const bool full = cell != laidOutCell || columns != laidOutColumns;
    const int from = full ? 0 : juce::jmin(laidOutCount, items.size());
    for (int i = from; i < items.size(); i++)
        items[i]->setBounds(photogrid::itemBounds(i, columns, getWidth()));
    // Recorded before the supplier is called, so if that call leads back here, the layout already
    // counts as done.
    laidOutCount = items.size();
    laidOutCell = cell;
    laidOutColumns = columns;
    // The supplier hears the cell size only when the cell or the column count changed, not for
    // each item added.
    if (full)
        if (object *s = photogrid2_settings(boxObject()).supplier)
            object_method(s, gsym("imagedimensions"), (t_atom_long)cell, (t_atom_long)cell);
}

void PhotoGrid2ContentComponent::getInfoText(int index, juce::String &title, juce::String &info)
{
    char *t = nullptr, *i = nullptr;
    char freeit = 0;
    object_method(boxObject(), gsym("gettext"), (t_atom_long)index, &t, &i, &freeit);
    title = t ? juce::String::fromUTF8(t) : juce::String();
    info = i ? juce::String::fromUTF8(i) : juce::String();
    // Freed after both strings have been copied. The flag covers t alone; i is not freed here.
    if (t && freeit)
        sysmem_freeptr(t);
}

void PhotoGrid2ContentComponent::handleMouseTrack(int index)
{
    if (!items.isEmpty())
        object_method(boxObject(), gsym("mousetrack"), (t_atom_long)index);
}

void PhotoGrid2ContentComponent::handleMouse(int index, int clicks, juce::ModifierKeys mods, bool isDown)
{
    if (items.isEmpty())
        return;
    // The selection changes before the box gets "mouse", so a handler that reads it finds the new
    // one. A release leaves it as it is.
    if (isDown)
        selectItemsBasedOnModifierKeys(index, mods, false);
    object_method(boxObject(), gsym("mouse"), (t_atom_long)index, (t_atom_long)clicks, (t_atom_long)(isDown ? 1 : 0));
}

bool PhotoGrid2ContentComponent::getContextMenu(int index, juce::PopupMenu &menu)
{
    long count = 0;
    symbol **texts = nullptr;
    object_method(boxObject(), gsym("getcontextmenu"), (t_atom_long)index, &count, &texts);
    for (long i = 0; texts && i < count; i++)
        menu.addItem((int)i + 1, texts[i] && texts[i]->s_name ? juce::String::fromUTF8(texts[i]->s_name) : "", true,
                     false);
    // The array handed back by the box is freed here, but not the symbols in it.
    if (texts)
        sysmem_freeptr(texts);
    return count > 0 && menu.getNumItems() > 0;
}

void PhotoGrid2ContentComponent::setPreview(int index)
{
    // At most one item is the preview. The range test matters because the grid may have lost items
    // since the index was stored.
    if (previewIndex != index && previewIndex >= 0 && previewIndex < items.size())
        items[previewIndex]->clearPreview();
    previewIndex = index;
}

void PhotoGrid2ContentComponent::playPreview(int index, const std::string &filename, short path, bool play)
{
    setPreview(index);
    if (object *s = photogrid2_settings(boxObject()).supplier)
        object_method(s, gsym("playpreview"), boxObject(), (t_atom_long)index, filename.c_str(), (t_atom_long)path,
                      (t_atom_long)(play ? 1 : 0));
}

void PhotoGrid2ContentComponent::invalidatePreview()
{
    if (previewIndex >= 0 && previewIndex < items.size())
        items[previewIndex]->repaint();
}

// A supplier takes precedence over the kind setting; with neither a supplier nor a known kind
// there is no surface and the result is false. The picture is drawn into a new image of the asked
// size before the surface is destroyed, so nothing returned depends on it.
bool PhotoGrid2ContentComponent::getImage(int index, const std::string &filename, short path, int width, int height,
                                          juce::Image &image, int &sourceWidth, int &sourceHeight)
{
    const PhotoGridSettings s = photogrid2_settings(boxObject());
    t_jsurface *surface = nullptr;
    if (s.supplier) {
        object_method(s.supplier, gsym("supplyimage"), (t_atom_long)index, filename.c_str(), (t_atom_long)path,
                      &surface);
    } else if (s.kind == gsym("imagefile")) {
        surface = jgraphics_image_surface_create_from_file(filename.c_str(), path);
    } else if (s.kind == gsym("snippetfile")) {
        surface = photogrid_snippet_surface(filename.c_str(), path);
    }
    if (!surface)
        return false;
    const long sw = jgraphics_image_surface_get_width(surface), sh = jgraphics_image_surface_get_height(surface);
    sourceWidth = (int)sw;
    sourceHeight = (int)sh;
    juce::Image *src = jgraphics_image_from_surface(surface);
    bool ok = false;
    // An item no more than 2 pixels wide or high asks for a size of 0 or less, which is refused
    // here before an image is made.
    if (src && src->isValid() && width > 0 && height > 0) {
        image = rescaleImagePreservingSquareness(*src, width, height);
        ok = image.isValid();
    }
    jgraphics_surface_destroy(surface);
    return ok;
}

juce::Image PhotoGrid2ContentComponent::rescaleImagePreservingSquareness(const juce::Image &source, int width,
                                                                         int height)
{
    juce::Image out(source.getFormat() == juce::Image::RGB ? juce::Image::RGB : juce::Image::ARGB, width, height,
                    source.hasAlphaChannel());
    juce::Graphics g(out);
    g.setImageResamplingQuality(juce::Graphics::mediumResamplingQuality);
    const PhotoGridSettings s = photogrid2_settings(boxObject());
    // Fills first, since the placed picture may leave part of the image uncovered.
    g.fillAll(juce_color_from_jrgba(s.imagebgcolor));
    const photogrid::Placement p =
        photogrid::placePicture(source.getWidth(), source.getHeight(), width, height, s.scalingmode != 0,
                                s.centeringmode != 0);
    if (!p.dest.isEmpty() && !p.source.isEmpty())
        g.drawImage(source, p.dest.getX(), p.dest.getY(), p.dest.getWidth(), p.dest.getHeight(), p.source.getX(),
                    p.source.getY(), p.source.getWidth(), p.source.getHeight());
    return out;
}

void PhotoGrid2ContentComponent::selectItemsBasedOnModifierKeys(int index, juce::ModifierKeys mods, bool isMouseUp)
{
    selection.setCount(items.size());
    selection.selectBasedOnModifierKeys(index, mods, isMouseUp);
    repaint();
    // Every item is repainted, because one click can also deselect items far from the one clicked.
    for (Photo2Component *c : items)
        c->repaint();
}

void PhotoGrid2ContentComponent::setSelectedItems(const juce::SparseSet<int> &set)
{
    selection.setCount(items.size());
    selection.setSelected(set);
    for (Photo2Component *c : items)
        c->repaint();
}

juce::String PhotoGrid2ContentComponent::getDragDescriptionForSelectedItems()
{
    t_jdrag *drag = nullptr;
    const juce::SparseSet<int> &set = selection.get();
    for (int r = 0; r < set.getNumRanges(); r++) {
        const juce::Range<int> range = set.getRange(r);
        for (int i = range.getStart(); i < range.getEnd(); i++) {
            object *o = nullptr;
            object_method(boxObject(), gsym("getdrag"), (t_atom_long)i, &o);
            if (!o)
                continue;
            // Made only once an item has supplied an object. If none does, the shared drag
            // description stays untouched and the empty result keeps mouseDrag from starting a
            // drag.
            if (!drag)
                drag = jdrag_new();
            jdrag_addsource(drag, o);
        }
    }
    if (!drag)
        return {};
    const char *text = jdrag_tostring(drag);
    return juce::String::fromUTF8(text ? text : "");
}

juce::Image PhotoGrid2ContentComponent::getDragImageForSelectedItems(int clicked, juce::Point<int> &offset)
{
    offset = {};
    const int c = juce::jmax(1, columns), cell = getWidth() / c;
    juce::Rectangle<int> visible = getLocalBounds();
    if (auto *vp = findParentComponentOfClass<juce::Viewport>())
        visible = vp->getViewArea();
    const photogrid::DragBounds b = photogrid::dragImageBounds(selection.get(), clicked, c, cell, visible);
    if (b.width <= 0 || b.height <= 0)
        return {};
    const int W = juce::jmax(1, (int)(b.width * b.scale)), H = juce::jmax(1, (int)(b.height * b.scale));
    juce::Image img(juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g(img);
        // The scale sits in the transform, so the loop below works in unscaled cell pixels. A
        // width of 400 at scale 0.5 gives an image 200 wide.
        g.addTransform(juce::AffineTransform::scale((float)b.scale));
        const juce::Rectangle<int> span(b.minColumn * cell, b.minRow * cell, b.width, b.height);
        // Only the items whose cells fall in the (capped) image are drawn.
        const juce::SparseSet<int> &set = selection.get();
        for (int r = 0; r < set.getNumRanges(); r++) {
            const juce::Range<int> range = set.getRange(r);
            for (int i = range.getStart(); i < range.getEnd() && i < items.size(); i++) {
                const int col = i % c, row = i / c;
                const int x = (col - b.minColumn) * cell, y = (row - b.minRow) * cell;
                // Positions count from the first column and row of the image. With 4 columns,
                // cells of 100, first column 1 and first row 2, item 9 lands at (0, 0) and item 15
                // at (200, 100). In an image 200 wide, item 15 is skipped, which also spares
                // painting it.
                if (!span.withPosition(0, 0).intersects(juce::Rectangle<int>(x, y, cell, cell)))
                    continue;
                g.drawImage(items[i]->getDragImage(), x, y, cell, cell, 0, 0, cell, cell);
            }
        }
    }
    // The image was shrunk by this scale, so the offset into it must shrink too.
    offset = (b.offset.toDouble() * b.scale).toInt();
    return img;
}

/* ---- the frame ---- */

PhotoGrid2Component::PhotoGrid2Component(t_jbox *b) : box(b), content(new PhotoGrid2ContentComponent(b))
{
    // The true hands ownership to the viewport, which deletes the content; that is why the
    // destructor has nothing to do.
    setViewedComponent(content, true);
    setScrollBarsShown(true, false);
}

PhotoGrid2Component::~PhotoGrid2Component() = default;

// Derives the column count and the content's height from the width and the number of items. The
// content's own relayout places new items but leaves its height alone, so this has to run after
// the item count changes for the scroll range to follow.
void PhotoGrid2Component::resized()
{
    const int w = getWidth();
    const photogrid::FrameLayout l =
        photogrid::frameLayout(w, photogrid2_settings(box ? &box->b_ob : nullptr).itemsize, content->getNumItems());
    content->setColumns(l.columns);
    content->setSize(w, l.contentHeight);
    // setSize calls resized() only when the size really changes, yet the column count can change
    // without it. A repeated call costs little, as items already laid out are skipped.
    content->resized();
    juce::Viewport::resized();
}
