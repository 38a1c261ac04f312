/*
** The records behind the drawing interface's handles, shared by its files only (C++). A surface's first
** field is its image; a state's font record is laid out like a font handle, its count fixed at 1. Debug builds
** check each record's invariants (counts above 0, a dash array exactly when dashing is on).
*/
#ifndef PLIX_GRAPHICS_CONTEXT_JGRAPHICS_INTERNAL_H
#define PLIX_GRAPHICS_CONTEXT_JGRAPHICS_INTERNAL_H

#include <juce_graphics/juce_graphics.h>

#include <cassert>
#include <memory>
#include <vector>

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/paths/jpath.h"
#include "graphics/patterns/jpattern.h"
#include "graphics/surface/jsurface.h"

struct _jsurface {
    juce::Image image;                     // empty for a view-paint surface
    juce::Graphics *graphics = nullptr;    // draws into the image, or borrowed from a paint call
    int32_t owns_graphics = 0;
    double paint_width = 0, paint_height = 0;
    double device_x = 0, device_y = 0;
    int32_t refcount = 1;
    symbol *cache_key = nullptr;           // set by the table of surfaces read from files
    std::unique_ptr<juce::Image::BitmapData> lock;
};

// A font handle's layout: a count never changed here, then the font.
struct jgraphics_fontrecord {
    int32_t refcount = 1;
    juce::Font font;
};

struct _jpattern {
    int32_t refcount = 1;
    juce::AffineTransform matrix;           // the source's user space to pattern space
    int32_t extend = JGRAPHICS_EXTEND_NONE;
    std::unique_ptr<juce::FillType> cached; // the last fill built, with what it was built for
    juce::AffineTransform cached_transform;
    double cached_alpha = 1;

    virtual ~_jpattern() = default;
    virtual t_jgraphics_pattern_type getType() const = 0;
    // The fill of one drawing call under transform t (source transform then base) with the alpha factor.
    virtual juce::FillType getFillType(const juce::AffineTransform &t, double alpha) = 0;
    // The cached fill when it was built for exactly this call, else one built and kept.
    const juce::FillType &fillFor(const juce::AffineTransform &t, double alpha);
};

struct t_jpattern_solid : _jpattern {
    double red, green, blue, alpha;
    t_jpattern_solid(double r, double g, double b, double a) : red(r), green(g), blue(b), alpha(a) {}
    t_jgraphics_pattern_type getType() const override { return JGRAPHICS_PATTERN_TYPE_SOLID; }
    juce::FillType getFillType(const juce::AffineTransform &t, double alpha) override;
};

struct t_jpattern_image : _jpattern {
    t_jsurface *surface;
    juce::Image image;
    double offset_x = 0, offset_y = 0;
    explicit t_jpattern_image(t_jsurface *s);
    ~t_jpattern_image() override;
    t_jgraphics_pattern_type getType() const override { return JGRAPHICS_PATTERN_TYPE_SURFACE; }
    juce::FillType getFillType(const juce::AffineTransform &t, double alpha) override;
};

struct t_jpattern_gradient : _jpattern {
    juce::ColourGradient gradient;
    double radius1 = 0, radius2 = 0;
    t_jpattern_gradient(float x0, float y0, float x1, float y1, bool radial);
    t_jgraphics_pattern_type getType() const override
    {
        return gradient.isRadial ? JGRAPHICS_PATTERN_TYPE_RADIAL : JGRAPHICS_PATTERN_TYPE_LINEAR;
    }
    juce::FillType getFillType(const juce::AffineTransform &t, double alpha) override;
    void addStop(double offset, juce::Colour c);
    juce::Colour getColorAtDistance(double proportion) const;
};

struct t_jgraphics_state {
    t_jsurface *surface = nullptr;
    juce::AffineTransform base, user, inverse, source_transform;
    double colour_transform[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    int32_t fill_rule = 0, line_cap = 0, line_join = 0;
    double line_width = 1.0;
    int32_t dash_count = 0;
    float *dashes = nullptr;
    double dash_offset = 0;
    jgraphics_fontrecord font;
    t_jpattern *source = nullptr;
    juce::Colour colour {0xff000000};
};

struct _jgraphics {
    t_jgraphics_state *state = nullptr;
    juce::Path path;
    std::vector<t_jgraphics_state *> saved;
    t_jsurface *target = nullptr;
    int64_t refcount = 1;
};

// A t_jpath is a juce::Path: the handle is the path itself, never a record of its own.
inline juce::Path *jpath_juce(t_jpath *p) { return reinterpret_cast<juce::Path *>(p); }
inline t_jpath *jpath_handle(juce::Path *p) { return reinterpret_cast<t_jpath *>(p); }

// The state's graphics object (of its surface).
inline juce::Graphics *jgraphics_gfx(t_jgraphics *g) { return g->state->surface->graphics; }
// User transform then base transform: user space to graphics-object space.
inline juce::AffineTransform jgraphics_user_to_graphics(const t_jgraphics_state *s)
{
    return s->user.followedBy(s->base);
}
// Gives an image surface a graphics object of its own when it has none (the first state made on it).
void jsurface_attach_graphics(t_jsurface *s);

#endif
