/*
** Image resampling by the general filtered rescaling method: one contributor list per destination column and
** per destination row (source index, unnormalised weight), a horizontal pass into a float image of
** SH rows x DW columns, and a vertical pass in doubles rounded into bytes. Invariants as in bitwrap.h: list
** indices always lie inside the source, and sizes of one pixel never divide by zero.
*/
#include "graphics/images/bitwrap.h"

#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

namespace {

struct bitwrap_builtin {
    t_bitwrap_filter filter;
    double support;
    double *table;
};

bitwrap_builtin s_bitwrap_builtins[] = {
    {bitwrap_box_filter, 0.5, nullptr},      {bitwrap_triangle_filter, 1, nullptr},
    {bitwrap_filter_filter, 1, nullptr},     {bitwrap_bell_filter, 1.5, nullptr},
    {bitwrap_bspline_filter, 2, nullptr},    {bitwrap_mitchell_filter, 2, nullptr},
    {bitwrap_lanczos3_filter, 3, nullptr},
};

bitwrap_builtin *bitwrap_find_builtin(t_bitwrap_filter f)
{
    for (bitwrap_builtin &b : s_bitwrap_builtins)
        if (b.filter == f)
            return &b;
    return nullptr;
}

struct bitwrap_contrib {
    int32_t index;
    double weight;
};

// A list per destination position: entries [start[i], start[i + 1]) of the shared array.
struct bitwrap_lists {
    std::vector<size_t> start;
    std::vector<bitwrap_contrib> entries;
};

// Keeps a source index inside 0 .. n - 1: reflected at the edges first, then held at the edge where the
// reflection still leaves the image (a source narrower than the filter's reach).
int32_t bitwrap_reflect(long j, long n)
{
    if (j < 0)
        j = -j;
    if (j >= n)
        j = 2 * n - 1 - j;
    if (j < 0)
        j = 0;
    if (j >= n)
        j = n - 1;
    return (int32_t)j;
}

void bitwrap_make_lists(bitwrap_lists &l, long srcn, long dstn, t_bitwrap_filter f, double support)
{
    // The scale maps the first and last pixels onto each other; with one pixel on either side there is no
    // such pair, and the ratio of the sizes (centred on the source) stands in.
    const bool ends = srcn > 1 && dstn > 1;
    const double scale = ends ? (double)(dstn - 1) / (double)(srcn - 1) : (double)dstn / (double)srcn;
    const double width = scale < 1 ? support / scale : support;
    l.start.assign((size_t)dstn + 1, 0);
    l.entries.clear();
    l.entries.reserve((size_t)dstn * (size_t)(2 * width + 1));
    for (long i = 0; i < dstn; i++) {
        l.start[(size_t)i] = l.entries.size();
        const double centre = ends ? (double)i / scale : (double)(srcn - 1) / 2;
        const long first = (long)std::ceil(centre - width), last = (long)std::floor(centre + width);
        const long most = (long)(2 * width + 1);
        for (long j = first; j <= last && j - first < most; j++) {
            const double w = scale < 1 ? f((centre - (double)j) * scale) * scale : f(centre - (double)j);
            l.entries.push_back({bitwrap_reflect(j, srcn), w});
        }
    }
    l.start[(size_t)dstn] = l.entries.size();
}

bool bitwrap_usable(const t_bitwrap_image *im)
{
    return im && im->data && im->bytesperpixel == 4 && im->width >= 1 && im->height >= 1 &&
           (im->rowbytes >= 4L * im->width || -im->rowbytes >= 4L * im->width);
}

unsigned char bitwrap_byte(double sum)
{
    const double v = sum + 0.5;
    if (!(v > 0))
        return 0;
    return (unsigned char)(v < 255.0 ? v : 255.0);
}

} // namespace

extern "C" {

double bitwrap_box_filter(double x)
{
    return x > -0.5 && x <= 0.5 ? 1.0 : 0.0;
}

double bitwrap_triangle_filter(double x)
{
    const double a = std::fabs(x);
    return a < 1 ? 1 - a : 0;
}

double bitwrap_filter_filter(double x)
{
    const double a = std::fabs(x);
    return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}

double bitwrap_bell_filter(double x)
{
    const double a = std::fabs(x);
    if (a < 0.5)
        return 0.75 - x * x;
    if (a < 1.5) {
        const double t = a - 1.5;
        return 0.5 * t * t;
    }
    return 0;
}

double bitwrap_bspline_filter(double x)
{
    const double a = std::fabs(x);
    if (a < 1)
        return 0.5 * a * a * a - x * x + 2.0 / 3.0;
    if (a < 2) {
        const double t = 2 - a;
        return t * t * t / 6;
    }
    return 0;
}

double bitwrap_mitchell_filter(double x)
{
    const double a = std::fabs(x), x2 = x * x;
    if (a < 1)
        return (7 * a * x2 - 12 * x2 + 16.0 / 3.0) / 6;
    if (a < 2)
        return (-7.0 / 3.0 * a * x2 + 12 * x2 - 20 * a + 32.0 / 3.0) / 6;
    return 0;
}

static double bitwrap_sinc(double t)
{
    if (t == 0)
        return 1;
    const double p = M_PI * t;
    return std::sin(p) / p;
}

double bitwrap_lanczos3_filter(double x)
{
    return std::fabs(x) < 3 ? bitwrap_sinc(x) * bitwrap_sinc(x / 3) : 0;
}

t_bitwrap_filter bitwrap_filter_default(void *)
{
    return bitwrap_mitchell_filter;
}

double *bitwrap_kernelgen(t_bitwrap_filter filter, double support)
{
    if (!filter || !(support > 0) || support > 64)
        return nullptr;
    const long n = (long)(BITWRAP_TABLE_SAMPLES * support);
    if (n < 1)
        return nullptr;
    double *t = reinterpret_cast<double *>(sysmem_newptr((t_ptr_size)((n + 1) * (long)sizeof(double))));
    if (!t)
        return nullptr;
    for (long i = 0; i <= n; i++)
        t[i] = filter((double)i * support / (double)n);
    return t;
}

long bitwrap_filter_support(t_bitwrap_filter filter, double *support, double **table)
{
    if (table)
        *table = nullptr;
    if (!filter || !support || !table)
        return -1;
    if (bitwrap_builtin *b = bitwrap_find_builtin(filter)) {
        *support = b->support;
        *table = b->table;
        return b->table ? 0 : -1;
    }
    *table = bitwrap_kernelgen(filter, *support);
    return *table ? 1 : -1;
}

long bitwrap_interp(const t_bitwrap_image *src, t_bitwrap_image *dst, t_bitwrap_filter filter, double support)
{
    if (!bitwrap_usable(src) || !bitwrap_usable(dst) || src->bitspercomponent != dst->bitspercomponent || !filter)
        return -1;
    double *table = nullptr;
    const long owned = bitwrap_filter_support(filter, &support, &table);
    if (owned < 0)
        return -1;
    // The table only stands for the filter's support; the sampling evaluates the filter itself.
    if (owned == 1)
        sysmem_freeptr(table);
    const long sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    bitwrap_lists cols, rows;
    std::vector<float> temp;
    std::vector<double> acc;
    try {
        bitwrap_make_lists(cols, sw, dw, filter, support);
        bitwrap_make_lists(rows, sh, dh, filter, support);
        temp.assign((size_t)sh * (size_t)dw * 4, 0.0f);
        acc.assign((size_t)dw * 4, 0.0);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    // Rows: each destination column of each source row.
    for (long y = 0; y < sh; y++) {
        const unsigned char *row = src->data + (ptrdiff_t)y * src->rowbytes;
        float *out = temp.data() + (size_t)y * (size_t)dw * 4;
        for (long i = 0; i < dw; i++) {
            double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (size_t k = cols.start[(size_t)i]; k < cols.start[(size_t)i + 1]; k++) {
                const unsigned char *p = row + (size_t)cols.entries[k].index * 4;
                const double w = cols.entries[k].weight;
                s0 += w * p[0];
                s1 += w * p[1];
                s2 += w * p[2];
                s3 += w * p[3];
            }
            out[i * 4] = (float)s0;
            out[i * 4 + 1] = (float)s1;
            out[i * 4 + 2] = (float)s2;
            out[i * 4 + 3] = (float)s3;
        }
    }
    // Columns: each destination row sums its source rows of the temporary image, in list order.
    const size_t rowvalues = (size_t)dw * 4;
    for (long y = 0; y < dh; y++) {
        std::fill(acc.begin(), acc.end(), 0.0);
        for (size_t k = rows.start[(size_t)y]; k < rows.start[(size_t)y + 1]; k++) {
            const float *t = temp.data() + (size_t)rows.entries[k].index * rowvalues;
            const double w = rows.entries[k].weight;
            for (size_t v = 0; v < rowvalues; v++)
                acc[v] += w * (double)t[v];
        }
        unsigned char *out = dst->data + (ptrdiff_t)y * dst->rowbytes;
        for (size_t v = 0; v < rowvalues; v++)
            out[v] = bitwrap_byte(acc[v]);
    }
    return 0;
}

void bitwrap_init(void)
{
    for (bitwrap_builtin &b : s_bitwrap_builtins)
        if (!b.table)
            b.table = bitwrap_kernelgen(b.filter, b.support);
}

void bitwrap_quit(void)
{
    for (bitwrap_builtin &b : s_bitwrap_builtins) {
        sysmem_freeptr(b.table);
        b.table = nullptr;
    }
}

long bitwrap_wrap_gworld(void *, void *, void *)
{
    bug("bitwrap_wrap_gworld: not yet supported on x64");
    return -1;
}

} // extern "C"
