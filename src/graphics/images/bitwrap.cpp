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
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// Four float channels of a pixel, two doubles and two floats, added side by side (the compilers' vectors).
typedef float bitwrap_f4 __attribute__((vector_size(16)));
typedef float bitwrap_f2 __attribute__((vector_size(8)));
typedef unsigned char bitwrap_u4 __attribute__((vector_size(4)));
typedef double bitwrap_d2 __attribute__((vector_size(16)));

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

// 0 when sum + 0.5 is not above 0 (NaN included), else the smaller of it and 255, truncated.
inline unsigned char bitwrap_byte(double sum)
{
    const double v = std::max(0.0, std::min(sum + 0.5, 255.0));
    return (unsigned char)v;
}

// Row y of the temporary image as pairs of floats.
inline const bitwrap_f2 *bitwrap_temprow(const bitwrap_f4 *temp, int32_t y, long dw)
{
    return reinterpret_cast<const bitwrap_f2 *>(temp + (size_t)y * (size_t)dw);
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
    std::unique_ptr<bitwrap_f4[]> tempblock;
    try {
        bitwrap_make_lists(cols, sw, dw, filter, support);
        bitwrap_make_lists(rows, sh, dh, filter, support);
        tempblock.reset(new bitwrap_f4[(size_t)sh * (size_t)dw]);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    bitwrap_f4 *const temp = tempblock.get();
    // Rows: each destination column of each source row, the four channels summed side by side in floats
    // over the row read once as floats.
    std::vector<bitwrap_f4> rowf;
    std::vector<float> colw;
    try {
        rowf.assign((size_t)sw, bitwrap_f4{0, 0, 0, 0});
        colw.resize(cols.entries.size());
    } catch (const std::bad_alloc &) {
        return -1;
    }
    for (size_t k = 0; k < cols.entries.size(); k++)
        colw[k] = (float)cols.entries[k].weight;
    for (long y = 0; y < sh; y++) {
        const unsigned char *row = src->data + (ptrdiff_t)y * src->rowbytes;
        long x = 0;
#ifdef __SSE2__
        for (; x + 4 <= sw; x += 4) {
            const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + x * 4));
            const __m128i zero = _mm_setzero_si128();
            const __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
            _mm_storeu_ps(reinterpret_cast<float *>(&rowf[(size_t)x]), _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
            _mm_storeu_ps(reinterpret_cast<float *>(&rowf[(size_t)x + 1]), _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
            _mm_storeu_ps(reinterpret_cast<float *>(&rowf[(size_t)x + 2]), _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
            _mm_storeu_ps(reinterpret_cast<float *>(&rowf[(size_t)x + 3]), _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
        }
#endif
        for (; x < sw; x++) {
            bitwrap_u4 px;
            std::memcpy(&px, row + x * 4, sizeof px);
            rowf[(size_t)x] = __builtin_convertvector(px, bitwrap_f4);
        }
        bitwrap_f4 *out = temp + (size_t)y * (size_t)dw;
        for (long i = 0; i < dw; i++) {
            bitwrap_f4 sum = {0, 0, 0, 0};
            const size_t end = cols.start[(size_t)i + 1];
            for (size_t k = cols.start[(size_t)i]; k < end; k++)
                sum += colw[k] * rowf[(size_t)cols.entries[k].index];
            out[i] = sum;
        }
    }
    // Columns: each destination row sums its source rows of the temporary image in list order, in doubles,
    // eight values at a time held while the row's list is walked.
    const size_t pairs = (size_t)dw * 2;
    for (long y = 0; y < dh; y++) {
        unsigned char *out = dst->data + (ptrdiff_t)y * dst->rowbytes;
        const size_t first = rows.start[(size_t)y], end = rows.start[(size_t)y + 1];
        size_t v = 0;
        for (; v + 4 <= pairs; v += 4) {
            bitwrap_d2 s0 = {0, 0}, s1 = {0, 0}, s2 = {0, 0}, s3 = {0, 0};
            for (size_t k = first; k < end; k++) {
                const bitwrap_f2 *t = bitwrap_temprow(temp, rows.entries[k].index, dw) + v;
                const double w = rows.entries[k].weight;
                s0 += w * __builtin_convertvector(t[0], bitwrap_d2);
                s1 += w * __builtin_convertvector(t[1], bitwrap_d2);
                s2 += w * __builtin_convertvector(t[2], bitwrap_d2);
                s3 += w * __builtin_convertvector(t[3], bitwrap_d2);
            }
#ifdef __SSE2__
            // As bitwrap_byte, eight at a time: the maximum first, so that NaN gives 0.
            const __m128d half = _mm_set1_pd(0.5), top = _mm_set1_pd(255.0), bottom = _mm_setzero_pd();
            auto clamp = [&](bitwrap_d2 d) {
                return _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_add_pd((__m128d)d, half), bottom), top));
            };
            const __m128i a = _mm_unpacklo_epi64(clamp(s0), clamp(s1)), b = _mm_unpacklo_epi64(clamp(s2), clamp(s3));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + v * 2),
                             _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_setzero_si128()));
#else
            const bitwrap_d2 sum[4] = {s0, s1, s2, s3};
            for (int j = 0; j < 4; j++) {
                out[(v + (size_t)j) * 2] = bitwrap_byte(sum[j][0]);
                out[(v + (size_t)j) * 2 + 1] = bitwrap_byte(sum[j][1]);
            }
#endif
        }
        for (; v < pairs; v++) {
            bitwrap_d2 s0 = {0, 0};
            for (size_t k = first; k < end; k++)
                s0 += rows.entries[k].weight *
                      __builtin_convertvector(bitwrap_temprow(temp, rows.entries[k].index, dw)[v], bitwrap_d2);
            out[v * 2] = bitwrap_byte(s0[0]);
            out[v * 2 + 1] = bitwrap_byte(s0[1]);
        }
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
