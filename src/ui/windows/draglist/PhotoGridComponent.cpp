/*
** The classic thumbnail grid (see PhotoGridComponent.h).
*/
#include "ui/windows/draglist/PhotoGridComponent.h"

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/images/jimage.h"
#include "graphics/paths/jpath.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/services/input/PlixInputCodes.h"

#include <algorithm>
#include <cstring>

namespace classic_grid {

// Builds a scrolling grid of square thumbnails whose contents an owner object supplies by message.
// PhotoGridComponent asks the owner for a count and, unless the owner manages the content itself,
// an image file for each index, then rebuilds the items. The free functions turn width and count
// into columns, height and cell rectangles, which frame and content apply when resized. A mouse
// event on an item goes to the owner first; a press or release then passes through the content
// component, which moves the selection on a press and tells the list object.
int columns(int width)
{
    return width < 101 || width / 80 < 2 ? 2 : width / 80;
}

// Rows round up and the width keeps its fraction: width 330 with 10 items gives 4 columns and 3
// rows, so 3 * 330 / 4 = 247, while the 82-pixel cells end at 246. No items give the minimum of
// 100.
int contentHeight(int width, int count)
{
    const int c = columns(width);
    const int rows = (count + c - 1) / c;
    return std::max(100, (int)((double)rows * (double)width / (double)c));
}

// Index 5 in 320 pixels with 4 columns lands at x 80, y 80, size 80. With cols 0 or less the size
// is 0, and the max calls prevent a division by zero.
juce::Rectangle<int> cell(int index, int contentWidth, int cols)
{
    const int size = cols > 0 ? contentWidth / cols : 0;
    return {(index % std::max(cols, 1)) * size, (index / std::max(cols, 1)) * size, size, size};
}

} // namespace classic_grid

namespace {

void *photo_arg(long v)
{
    return (void *)(t_atom_long)v;
}

} // namespace

PhotoComponent::PhotoComponent(PhotoGridContentComponent &g, object *o, int i, const std::string &n, short p)
    : grid(g), owner(o), index(i), name(n), path(p)
{
    if (!name.empty())
        surface = jgraphics_image_surface_create_from_file(name.c_str(), path);
}

PhotoComponent::~PhotoComponent()
{
    jgraphics_surface_destroy(surface);
}

// Passes the owner addresses of locals, valid only until the call returns. The width is the one
// recorded by paint's owner-drawing step, and 0 before that has run.
void PhotoComponent::tell(const char *msg, const juce::MouseEvent &e)
{
    symbol *s = gensym(msg);
    if (!owner || !zgetfn(owner, s))
        return;
    double pos[2] = {(double)e.position.x, (double)e.position.y};
    double width = paintedWidth;
    long mods = plix_modifiers_from_juce_modifier_keys(e.mods, 0);
    object_method(owner, s, photo_arg(index), pos, &width, &mods);
}

void PhotoComponent::mouseMove(const juce::MouseEvent &e)
{
    tell("photomousemove", e);
    repaint();
}
void PhotoComponent::mouseEnter(const juce::MouseEvent &e)
{
    tell("photomouseenter", e);
    repaint();
}
void PhotoComponent::mouseExit(const juce::MouseEvent &e)
{
    tell("photomouseexit", e);
    repaint();
}
void PhotoComponent::mouseDown(const juce::MouseEvent &e)
{
    tell("photomousedown", e);
    grid.handleMouse(index, true);
    repaint();
}
void PhotoComponent::mouseDrag(const juce::MouseEvent &e)
{
    tell("photomousedrag", e);
}
void PhotoComponent::mouseUp(const juce::MouseEvent &e)
{
    tell("photomouseup", e);
    grid.handleMouse(index, false);
    repaint();
}

void PhotoComponent::paint(juce::Graphics &g)
{
    const int w = getWidth(), h = getHeight();
    // 1.
    symbol *paintphoto = gensym("paintphoto");
    if (owner && !surface && zgetfn(owner, paintphoto)) {
        const juce::Rectangle<int> clip = g.getClipBounds();
        object *view = grid.getView();
        if (t_jgraphics *jg = jgraphics_create_internal(&g, juce::AffineTransform(), clip.getWidth(), clip.getHeight())) {
            // The view holds this context only while the owner paints, and must be cleared before
            // the context is destroyed or it would keep a stale pointer.
            patcherview_set_jgraphics(view, jg);
            jgraphics_save(jg);
            jgraphics_clip(jg, 0, 0, clip.getWidth(), clip.getHeight());
            jgraphics_new_path(jg);
            object_method(owner, paintphoto, view, photo_arg(index), photo_arg(0), photo_arg(clip.getWidth()),
                          photo_arg(clip.getHeight()));
            jgraphics_new_path(jg);
            jgraphics_restore(jg);
            patcherview_set_jgraphics(view, nullptr);
            jgraphics_destroy(jg);
        }
        paintedWidth = clip.getWidth();
    }
    // 2.
    if (thumbnail.isNull() && surface && w > 2 && h > 2) {
        // Scaled once, to the cell's size at this paint less a one-pixel margin; later paints
        // stretch that copy if the cell changes. The test on w and h keeps the scaled size
        // positive, and a smaller cell keeps its surface for a later paint.
        if (juce::Image *image = jgraphics_image_from_surface(surface))
            thumbnail = image->rescaled(w - 2, h - 2, juce::Graphics::mediumResamplingQuality);
        // Released even when no image came out of it, so the conversion is not tried again at the
        // next paint.
        jgraphics_surface_destroy(surface);
        surface = nullptr;
    }
    // 3.
    if (!thumbnail.isNull())
        g.drawImage(thumbnail, 1, 1, w - 2, h - 2, 0, 0, thumbnail.getWidth(), thumbnail.getHeight());
    // 4.
    if (index == grid.getSelected()) {
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.drawRect(0, 0, (int)(w - 1.5), (int)(h - 1.5), 3);
    }
}

PhotoGridContentComponent::PhotoGridContentComponent(object *l, object *o, object *v) : list(l), owner(o), view(v) {}

PhotoGridContentComponent::~PhotoGridContentComponent()
{
    clearItems();
}

PhotoComponent *PhotoGridContentComponent::addItem(const std::string &name, short path)
{
    // The index is the array's size before the add, so it equals the item's position in items,
    // which setSelected relies on.
    auto *p = new PhotoComponent(*this, owner, items.size(), name, path);
    addAndMakeVisible(p);
    items.add(p);
    resized();
    repaint();
    return p;
}

void PhotoGridContentComponent::clearItems()
{
    // Items leave the component before the array deletes them, and the selection is reset because
    // its index no longer names an item.
    for (PhotoComponent *p : items)
        removeChildComponent(p);
    items.clear();
    selected = -1;
}

void PhotoGridContentComponent::handleMouse(int index, bool down)
{
    if (down && items.size() > 0)
        setSelected(index);
    symbol *mouse = gensym("mouse");
    if (list && zgetfn(list, mouse))
        object_method(list, mouse, photo_arg(index), photo_arg(down ? 1 : 0));
}

void PhotoGridContentComponent::setSelected(int index)
{
    const int old = selected;
    // An index outside the items deselects. The old item repaints as well as the new one, else its
    // outline would stay on screen.
    selected = index >= 0 && index < items.size() ? index : -1;
    if (old >= 0 && old < items.size())
        items[old]->repaint();
    if (selected >= 0)
        items[selected]->repaint();
}

void PhotoGridContentComponent::paint(juce::Graphics &g)
{
    t_jrgba bg = {1, 1, 1, 1};
    if (owner)
        object_attr_getjrgba(owner, gensym("bgcolor"), &bg);
    g.fillAll(juce_color_from_jrgba(bg));
}

void PhotoGridContentComponent::resized()
{
    for (PhotoComponent *p : items)
        p->setBounds(classic_grid::cell(p->getIndex(), getWidth(), columns));
}

PhotoGridComponent::PhotoGridComponent(object *list, object *o, object *view)
    : content(new PhotoGridContentComponent(list, o, view)), owner(o)
{
    setViewedComponent(content, true);
    setScrollBarsShown(true, false);
    regenerateContent();
}

PhotoGridComponent::~PhotoGridComponent() = default;

void PhotoGridComponent::regenerateContent()
{
    if (!owner)
        return;
    // 1.
    content->clearItems();
    // 2.
    const t_atom_long n = zgetfn(owner, gensym("getnumitems")) ? (t_atom_long)object_method(owner, gensym("getnumitems")) : 0;
    // 3, 4.
    symbol *manage = gensym("photomanagecontent"), *source = gensym("getitem_source");
    // Asked once per rebuild. A non-null answer means no file is looked up and the items get empty
    // names, which leaves their drawing to the owner.
    const bool managed = zgetfn(owner, manage) && object_method(owner, manage, owner) != nullptr;
    for (t_atom_long i = 0; i < n && i < 100000; i++) {
        std::string name;
        short path = 0;
        if (!managed && zgetfn(owner, source)) {
            auto *s = (symbol *)object_method(owner, source, photo_arg((long)i));
            char file[MAX_PATH_CHARS] = {0};
            if (s && s->s_name[0]) {
                // A source that does not convert as a path name is searched for as a file name. If
                // that fails too, the name stays empty and path returns to 0.
                if (path_frompathname(s->s_name, &path, file) == 0) {
                    name = file;
                } else {
                    std::strncpy(file, s->s_name, sizeof file - 1);
                    t_fourcc type = 0;
                    if (locatefile_extended(file, &path, &type, nullptr, 0) == 0)
                        name = file;
                    else
                        path = 0;
                }
            }
        }
        // Added even without a file, so that item indices keep matching the owner's.
        content->addItem(name, path);
    }
    resized();
}

void PhotoGridComponent::resized()
{
    const int w = getWidth();
    // Columns go first, because a size change lays the items out through the content's resized,
    // which reads them.
    content->setColumns(classic_grid::columns(w));
    content->setSize(w, classic_grid::contentHeight(w, content->getNumItems()));
    juce::Viewport::resized();
}
