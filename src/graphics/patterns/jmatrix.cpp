/*
** The affine matrix record. The initialisers store exact doubles; every other operation goes through the GUI
** library's single-precision transform and writes its result back, so a matrix used for drawing and one
** computed here agree. No state: any thread.
*/
#include "graphics/context/jgraphics_internal.h"

#include <cmath>

juce::AffineTransform juce_matrix_from_matrix(const t_jmatrix *m)
{
    return juce::AffineTransform((float)m->xx, (float)m->xy, (float)m->x0, (float)m->yx, (float)m->yy, (float)m->y0);
}

namespace {

void store(t_jmatrix *m, const juce::AffineTransform &t)
{
    jgraphics_matrix_init(m, t.mat00, t.mat10, t.mat01, t.mat11, t.mat02, t.mat12);
}

} // namespace

void jgraphics_matrix_init(t_jmatrix *m, double xx, double yx, double xy, double yy, double x0, double y0)
{
    m->xx = xx;
    m->yx = yx;
    m->xy = xy;
    m->yy = yy;
    m->x0 = x0;
    m->y0 = y0;
}

void jgraphics_matrix_init_identity(t_jmatrix *m)
{
    jgraphics_matrix_init(m, 1, 0, 0, 1, 0, 0);
}

void jgraphics_matrix_init_translate(t_jmatrix *m, double tx, double ty)
{
    jgraphics_matrix_init(m, 1, 0, 0, 1, tx, ty);
}

void jgraphics_matrix_init_scale(t_jmatrix *m, double sx, double sy)
{
    jgraphics_matrix_init(m, sx, 0, 0, sy, 0, 0);
}

void jgraphics_matrix_init_rotate(t_jmatrix *m, double radians)
{
    const double c = std::cos(radians), s = std::sin(radians);
    jgraphics_matrix_init(m, c, s, -s, c, 0, 0);
}

void jgraphics_matrix_translate(t_jmatrix *m, double tx, double ty)
{
    store(m, juce_matrix_from_matrix(m).translated((float)tx, (float)ty));
}

void jgraphics_matrix_scale(t_jmatrix *m, double sx, double sy)
{
    store(m, juce_matrix_from_matrix(m).scaled((float)sx, (float)sy));
}

void jgraphics_matrix_rotate(t_jmatrix *m, double radians)
{
    store(m, juce_matrix_from_matrix(m).rotated((float)radians));
}

void jgraphics_matrix_invert(t_jmatrix *m)
{
    const juce::AffineTransform t = juce_matrix_from_matrix(m);
    if (t.getDeterminant() == 0)
        return;   // singular: left exactly as given
    store(m, t.inverted());
}

void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b)
{
    store(result, juce_matrix_from_matrix(a).followedBy(juce_matrix_from_matrix(b)));
}

void jgraphics_matrix_transform_point(const t_jmatrix *m, double *x, double *y)
{
    float fx = (float)*x, fy = (float)*y;
    juce_matrix_from_matrix(m).transformPoint(fx, fy);
    *x = fx;
    *y = fy;
}
