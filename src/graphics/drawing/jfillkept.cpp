/*
** The kept pictures of small curved fills, found by what decides their pixels: the path's elements, the winding
** rule, the fill colour and the transform. Invariants: a picture holds one fill on transparent pixels, so that
** drawn at its whole-pixel origin it blends each pixel as the fill does; at most kMaxPictures are kept, the
** least recently drawn going first; the table is the main thread's and goes at the GUI library's shut-down.
*/
#include "graphics/drawing/jfillkept.h"

#include "graphics/context/jgraphics_internal.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/threads/systhread.h"

#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>

namespace {

// Enough for every inlet, outlet and small mark of a view in the few colours a paint uses.
constexpr size_t kMaxPictures = 256;
// A larger shape covers enough pixels that blending its whole picture costs about what rasterising it does.
constexpr float kKeptMaxSide = 40.0f;

// More straight edges than a frame of two rectangles has: a polygon standing for a curve.
constexpr int kKeptMaxStraight = 10;

using KeptKey = std::vector<uint32_t>;

struct KeptKeyHash {
    size_t operator()(const KeptKey &k) const noexcept
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t w : k)
            h = (h ^ w) * 1099511628211ull;
        return (size_t)h;
    }
};

struct KeptPicture {
    KeptKey key;
    juce::Image image;
    int x = 0, y = 0;
};

/* Deleted with the GUI library's other shut-down objects, so no picture outlives the library; made again on
   the next use. */
struct KeptTable : juce::DeletedAtShutdown {
    ~KeptTable() override;
    std::list<KeptPicture> order;   // most recently drawn first
    std::unordered_map<KeptKey, std::list<KeptPicture>::iterator, KeptKeyHash> index;
    KeptKey scratch;
    long reuses = 0;
};

KeptTable *s_kept = nullptr;

KeptTable::~KeptTable()
{
    if (s_kept == this)
        s_kept = nullptr;
}

KeptTable &kept_table()
{
    if (!s_kept)
        s_kept = new KeptTable();
    return *s_kept;
}

void kept_put(KeptKey &k, float f)
{
    uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    k.push_back(w);
}

/* The key of a fill into k; false for a path of a few straight edges (a rectangle, a frame: rasterised about
   as fast as a picture is blended). An arc is many short straight edges. */
bool kept_key(KeptKey &k, const juce::Path &path, bool nonzero, const juce::AffineTransform &t, juce::Colour colour)
{
    k.clear();
    k.push_back(colour.getARGB());
    k.push_back(nonzero ? 1u : 0u);
    for (float f : {t.mat00, t.mat01, t.mat02, t.mat10, t.mat11, t.mat12})
        kept_put(k, f);
    bool curved = false;
    int lines = 0;
    juce::Path::Iterator it(path);
    while (it.next()) {
        k.push_back((uint32_t)it.elementType);
        switch (it.elementType) {
        case juce::Path::Iterator::lineTo:
            ++lines;
            kept_put(k, it.x1), kept_put(k, it.y1);
            break;
        case juce::Path::Iterator::startNewSubPath:
            kept_put(k, it.x1), kept_put(k, it.y1);
            break;
        case juce::Path::Iterator::quadraticTo:
            curved = true;
            kept_put(k, it.x1), kept_put(k, it.y1), kept_put(k, it.x2), kept_put(k, it.y2);
            break;
        case juce::Path::Iterator::cubicTo:
            curved = true;
            kept_put(k, it.x1), kept_put(k, it.y1), kept_put(k, it.x2), kept_put(k, it.y2), kept_put(k, it.x3), kept_put(k, it.y3);
            break;
        case juce::Path::Iterator::closePath:
            break;
        }
    }
    return curved || lines > kKeptMaxStraight;
}

/* The picture of one fill: the shape filled on transparent pixels, its origin the whole pixel the picture's
   top left corner lands on. */
KeptPicture kept_picture(KeptKey &&key, const juce::Path &path, const juce::AffineTransform &t,
                     const juce::FillType &fill, const juce::Rectangle<float> &bounds)
{
    KeptPicture p;
    p.key = std::move(key);
    // A pixel of room on each side: no edge of the shape is clamped to the picture's border.
    p.x = (int)std::floor(bounds.getX()) - 1;
    p.y = (int)std::floor(bounds.getY()) - 1;
    const int w = (int)std::ceil(bounds.getRight()) + 1 - p.x, h = (int)std::ceil(bounds.getBottom()) + 1 - p.y;
    p.image = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics ig(p.image);
    ig.setFillType(fill);
    ig.fillPath(path, t.translated((float)-p.x, (float)-p.y));
    return p;
}

} // namespace

namespace {

/* Draws the fill of path (in the graphics object's space before the base transform, winding by the state's
   rule) from its picture; false, drawing nothing, when a picture cannot stand for the plain fill. */
bool kept_fill(t_jgraphics *g, const juce::Path &path)
{
    juce::Graphics *gfx = g ? jgraphics_gfx(g) : nullptr;
    t_jgraphics_state *s = g ? g->state : nullptr;
    // Pixels only for a renderer of pixels: a context that records shapes (a printed page) gets the shape.
    if (!gfx || !s->source || s->source->getType() != JGRAPHICS_PATTERN_TYPE_SOLID || !systhread_ismainthread() ||
        gfx->getInternalContext().getPhysicalPixelScaleFactor() != 1.0f ||
        !dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&gfx->getInternalContext()))
        return false;
    const juce::FillType &fill = s->source->fillFor(s->source_transform.followedBy(s->base), 1.0);
    const juce::AffineTransform &t = s->base;
    const bool nonzero = s->fill_rule == 0;
    const juce::Rectangle<float> bounds = path.getBoundsTransformed(t);
    KeptTable &tab = kept_table();
    if (!fill.isColour() || bounds.isEmpty() || !std::isfinite(bounds.getX()) || !std::isfinite(bounds.getY()) ||
        bounds.getWidth() > kKeptMaxSide || bounds.getHeight() > kKeptMaxSide ||
        !kept_key(tab.scratch, path, nonzero, t, fill.colour))
        return false;
    auto found = tab.index.find(tab.scratch);
    if (found != tab.index.end()) {
        tab.order.splice(tab.order.begin(), tab.order, found->second);
        ++tab.reuses;
    } else {
        juce::Path shape(path);
        shape.setUsingNonZeroWinding(nonzero);
        tab.order.push_front(kept_picture(std::move(tab.scratch), shape, t, fill, bounds));
        tab.index.emplace(tab.order.front().key, tab.order.begin());
        tab.scratch = KeptKey();
        if (tab.order.size() > kMaxPictures) {
            tab.index.erase(tab.order.back().key);
            tab.order.pop_back();
        }
    }
    const KeptPicture &p = tab.order.front();
    assert(tab.index.size() == tab.order.size());
    // The picture is drawn at full opacity (an image takes the current colour's alpha as its own), and the
    // graphics object is left with the fill a plain fill leaves it with.
    gfx->setColour(juce::Colours::black);
    gfx->drawImageAt(p.image, p.x, p.y);
    gfx->setFillType(fill);
    return true;
}

} // namespace

void jgraphics_fill_kept(t_jgraphics *g)
{
    if (!kept_fill(g, g->path)) {
        jgraphics_fill(g);
        return;
    }
    // As the plain fill leaves it: winding by the rule, then cleared.
    g->path.setUsingNonZeroWinding(g->state->fill_rule == 0);
    g->path.clear();
}

void jgraphics_fill_kept_path(t_jgraphics *g, t_jpath *path)
{
    // Under a user transform the shape would be moved first: the plain way then, through the current path.
    if (!path || !g->state->user.isIdentity() || !kept_fill(g, *jpath_juce(path))) {
        jgraphics_new_path(g);
        jgraphics_append_path(g, path);
        jgraphics_fill_kept(g);
        return;
    }
    g->path.clear();
    g->path.setUsingNonZeroWinding(g->state->fill_rule == 0);
}

long jgraphics_fill_kept_count(void)
{
    return s_kept ? (long)s_kept->order.size() : 0;
}

long jgraphics_fill_kept_reuses(void)
{
    return s_kept ? s_kept->reuses : 0;
}
