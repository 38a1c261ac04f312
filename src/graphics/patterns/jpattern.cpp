/*
** Patterns: solid, surface and gradient sources with their matrices. A pattern's count starts at 1; a surface
** pattern holds one reference to its surface. The cached fill is reused only for the same transform and
** alpha, so each drawing call's fill reflects its own transform and applies its alpha exactly once.
*/
#include "graphics/context/jgraphics_internal.h"

#include <cmath>

// Turns each pattern into a GUI library fill that drawing code can set as its source. Drawing asks
// fillFor, which keeps the last fill and calls the subclass's getFillType when the transform or
// alpha differs. The returned reference belongs to the pattern and lasts only until the fill is
// rebuilt or dropped, or the pattern is deleted. The C functions below create patterns, edit them
// and count references. The rectangle gradients at the end are built from those same calls:
// create, add both end stops, then shift the midpoint.
const juce::FillType &_jpattern::fillFor(const juce::AffineTransform &t, double alpha)
{
    if (!cached || cached_transform != t || cached_alpha != alpha) {
        cached = std::make_unique<juce::FillType>(getFillType(t, alpha));
        cached_transform = t;
        cached_alpha = alpha;
    }
    return *cached;
}

juce::FillType t_jpattern_solid::getFillType(const juce::AffineTransform &, double a)
{
    juce::FillType fill(juce_color_from_doubles(red, green, blue, alpha));
    if (a < 1)
        fill.setOpacity((float)(fill.colour.getFloatAlpha() * a));
    return fill;
}

// Holding the reference keeps the surface alive for jgraphics_pattern_get_surface. The image copy
// shares its pixels, so later drawing on the surface shows in the pattern. A null surface leaves
// the image empty.
t_jpattern_image::t_jpattern_image(t_jsurface *s) : surface(jgraphics_surface_reference(s))
{
    if (s)
        image = s->image;
}

t_jpattern_image::~t_jpattern_image()
{
    jgraphics_surface_destroy(surface);
}

juce::FillType t_jpattern_image::getFillType(const juce::AffineTransform &t, double a)
{
    // The matrix maps user space to pattern space, so its inverse places the image: a matrix
    // scaling by 2 paints it at half size. The context's transform follows, and the offset comes
    // last, in the final coordinates.
    juce::FillType fill(image, matrix.inverted().followedBy(
                                   t.followedBy(juce::AffineTransform::translation((float)offset_x, (float)offset_y))));
    if (a < 1)
        fill.setOpacity((float)a);
    return fill;
}

t_jpattern_gradient::t_jpattern_gradient(float x0, float y0, float x1, float y1, bool radial)
{
    gradient.point1 = {x0, y0};
    gradient.point2 = {x1, y1};
    gradient.isRadial = radial;
    extend = JGRAPHICS_EXTEND_PAD;
}

juce::FillType t_jpattern_gradient::getFillType(const juce::AffineTransform &t, double a)
{
    // The GUI library's gradient needs two colours to be drawn: with none the gradient paints nothing, with one
    // it paints that colour everywhere (as a gradient of one stop does).
    if (gradient.getNumColours() < 2) {
        const juce::Colour c = gradient.getNumColours() ? gradient.getColour(0) : juce::Colours::transparentBlack;
        return juce::FillType(a < 1 ? c.withMultipliedAlpha((float)a) : c);
    }
    // The fill copies the gradient, so the opacity set below never alters the pattern's own stops.
    juce::FillType fill(gradient);
    fill.transform = matrix.inverted().followedBy(t);
    if (a < 1)
        fill.setOpacity((float)a);
    return fill;
}

void t_jpattern_gradient::addStop(double offset, juce::Colour c)
{
    // Offsets outside the gradient are pulled to its ends: 1.2 is stored as 1. The cached fill
    // holds its own copy of the stops, so it has to be dropped here or the new stop would not be
    // drawn.
    gradient.addColour(juce::jlimit(0.0, 1.0, offset), c);
    cached.reset();
}

juce::Colour t_jpattern_gradient::getColorAtDistance(double proportion) const
{
    // A gradient without stops has no colour to interpolate, so it answers transparent black.
    return gradient.getNumColours() ? gradient.getColourAtPosition(proportion) : juce::Colour();
}

t_jpattern *jgraphics_pattern_create_rgba(double red, double green, double blue, double alpha)
{
    return new t_jpattern_solid(red, green, blue, alpha);
}

t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *surface)
{
    return new t_jpattern_image(surface);
}

t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1)
{
    return new t_jpattern_gradient((float)x0, (float)y0, (float)x1, (float)y1, false);
}

t_jpattern *jgraphics_pattern_create_radial(double x0, double y0, double r0, double x1, double y1, double r1)
{
    auto *p = new t_jpattern_gradient((float)x0, (float)y0, (float)x1, (float)y1, true);
    p->radius1 = (float)r0;
    p->radius2 = (float)r1;
    return p;
}

void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double red, double green, double blue,
                                           double alpha)
{
    if (auto *gp = dynamic_cast<t_jpattern_gradient *>(p))
        gp->addStop(offset, juce_color_from_doubles(red, green, blue, alpha));
}

void jgraphics_pattern_add_color_for_proportion(t_jpattern *p, double proportion)
{
    // The colour at the middle placed at the proportion moves a two-colour gradient's midpoint there.
    if (auto *gp = dynamic_cast<t_jpattern_gradient *>(p))
        gp->addStop(proportion, gp->getColorAtDistance(0.5));
}

t_jpattern *jgraphics_pattern_reference(t_jpattern *p)
{
    if (p) {
        assert(p->refcount > 0);
        p->refcount++;
    }
    return p;
}

void jgraphics_pattern_destroy(t_jpattern *p)
{
    if (!p)
        return;
    assert(p->refcount > 0);
    if (--p->refcount == 0)
        delete p;
}

t_jgraphics_pattern_type jgraphics_pattern_get_type(t_jpattern *p)
{
    // Unlike reference and destroy, this needs a real pattern, as do the extend and matrix getters
    // and setters below.
    return p->getType();
}

void jgraphics_pattern_set_extend(t_jpattern *p, t_jgraphics_extend extend)
{
    p->extend = extend;
}

t_jgraphics_extend jgraphics_pattern_get_extend(t_jpattern *p)
{
    return (t_jgraphics_extend)p->extend;
}

void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *m)
{
    p->matrix = juce_matrix_from_matrix(m);
}

void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *m)
{
    const juce::AffineTransform &t = p->matrix;
    // The initialiser takes its values column by column (xx, yx, xy, yy), hence mat10 before
    // mat01. They come back in single precision, so a matrix set with 0.1 does not return exactly
    // that double.
    jgraphics_matrix_init(m, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
}

void jgraphics_pattern_translate(t_jpattern *p, double tx, double ty)
{
    // The fill uses the inverse of this matrix, so on an identity matrix a translation by 10
    // paints the content 10 units towards the negative side.
    if (p)
        p->matrix = p->matrix.translated((float)tx, (float)ty);
}

void jgraphics_pattern_scale(t_jpattern *p, double sx, double sy)
{
    if (p)
        p->matrix = p->matrix.scaled((float)sx, (float)sy);
}

void jgraphics_pattern_rotate(t_jpattern *p, double angle)
{
    if (p)
        p->matrix = p->matrix.rotated((float)angle);
}

void jgraphics_pattern_identity_matrix(t_jpattern *p)
{
    if (p)
        p->matrix = juce::AffineTransform();
}

t_jsurface *jgraphics_pattern_get_surface(t_jpattern *p)
{
    auto *ip = dynamic_cast<t_jpattern_image *>(p);
    return ip ? ip->surface : nullptr;
}

// ---- Two-colour gradients over a rectangle ----

void jgraphics_gradient_with_points(void *, t_jrgba *color1, t_jrgba *color2, t_rect *rect, t_jpattern **pattern,
                                    double pt1x, double pt1y, double pt2x, double pt2y, double proportion)
{
    // When an argument is missing, *pattern is not written, so the caller should set it to null
    // beforehand.
    if (!color1 || !color2 || !rect || !pattern)
        return;
    // Only the rectangle's size counts: in one of 200 by 100, the point (0.5, 1) becomes (100,
    // 100), relative to the rectangle's own corner.
    t_jpattern *p = jgraphics_pattern_create_linear(pt1x * rect->width, pt1y * rect->height, pt2x * rect->width,
                                                    pt2y * rect->height);
    jgraphics_pattern_add_color_stop_rgba(p, 0, color1->red, color1->green, color1->blue, color1->alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, color2->red, color2->green, color2->blue, color2->alpha);
    if (proportion != 0.5)
        jgraphics_pattern_add_color_for_proportion(p, juce::jlimit(0.0, 1.0, proportion));
    *pattern = p;
}

void jgraphics_gradient_setup(void *x, t_jrgba *color1, t_jrgba *color2, t_rect *rect, t_jpattern **pattern,
                              double proportion, double angle)
{
    const double pi = 3.14159265358979323846;
    // The sign is turned because y grows downwards. For 90 degrees theta is -pi/2, so point 1 is
    // (0.5, 1) and point 2 is (0.5, 0). The points lie on a circle of diameter 1 about the centre:
    // 45 degrees ends near (0.854, 0.146), short of the corner.
    const double theta = std::fmod(angle, 360.0) / -360.0 * 2 * pi;
    jgraphics_gradient_with_points(x, color1, color2, rect, pattern, 0.5 + 0.5 * std::cos(theta - pi),
                                   0.5 + 0.5 * std::sin(theta - pi), 0.5 + 0.5 * std::cos(theta),
                                   0.5 + 0.5 * std::sin(theta), proportion);
}
