/*
** Image resampling: a 4-byte-per-pixel image into another of a different size with a reconstruction filter,
** in two separable passes (rows into a float image, then columns) over precomputed contributor lists. Seven
** filters, box to three-lobed Lanczos; the default is the Mitchell-Netravali cubic (B = C = 1/3).
** Invariants: every source index a contributor list holds lies inside the image (reflected at the edges, and
** held at the edge where a reflection would still leave it, as for images narrower than the filter's
** reach); no scale factor divides by zero (images one pixel wide or high); the built-in kernel tables exist
** from bitwrap_init to bitwrap_quit. Main thread or any one thread at a time per call (no shared writes).
*/
#ifndef PLIX_GRAPHICS_IMAGES_BITWRAP_H
#define PLIX_GRAPHICS_IMAGES_BITWRAP_H

#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

/* An image described by its caller: bytes within a pixel are four independent channels. */
typedef struct _bitwrap_image {
    unsigned char *data;      /* first byte of the first row */
    int32_t width, height;    /* pixels per row, rows */
    int32_t rowbytes;         /* distance between rows in bytes */
    int32_t bytesperpixel;    /* must be 4 */
    int32_t bitspercomponent; /* must match between source and destination */
    int32_t reserved0;
    int64_t reserved1;
} t_bitwrap_image;

typedef double (*t_bitwrap_filter)(double x);

/* Samples per unit of support in the kernel tables. */
#define BITWRAP_TABLE_SAMPLES 16384

double bitwrap_box_filter(double x);       /* support 0.5: 1 for -0.5 < x <= 0.5 */
double bitwrap_triangle_filter(double x);  /* support 1 */
double bitwrap_filter_filter(double x);    /* support 1: 2|x|^3 - 3|x|^2 + 1 */
double bitwrap_bell_filter(double x);      /* support 1.5 */
double bitwrap_bspline_filter(double x);   /* support 2: the cubic B-spline */
double bitwrap_mitchell_filter(double x);  /* support 2 */
double bitwrap_lanczos3_filter(double x);  /* support 3 */

/* The Mitchell filter; the argument is not used. */
t_bitwrap_filter bitwrap_filter_default(void *unused);
/* For a built-in filter: its support into *support and its start-up table (not the caller's) into *table.
   For any other: *support kept, a new table tabulated for it (the caller frees it with sysmem_freeptr).
   Answers 1 when the table is the caller's to free, 0 when it is a start-up table, -1 without one. */
long bitwrap_filter_support(t_bitwrap_filter filter, double *support, double **table);
/* A new table (sysmem_freeptr) of (long)(16384 * support) + 1 entries, entry i = filter(i * support / n);
   null for a support of 0 or less, too large, or when memory runs out. */
double *bitwrap_kernelgen(t_bitwrap_filter filter, double support);
/* Resamples src into dst. 0 when done; -1 (dst untouched) when either record is unsuitable (4 bytes per
   pixel, equal bits per component, data, sizes of at least 1 and rows that hold them), the filter is missing
   or no kernel table could be had. For a built-in filter its own support replaces the one passed. */
long bitwrap_interp(const t_bitwrap_image *src, t_bitwrap_image *dst, t_bitwrap_filter filter, double support);

/* Make and free the built-in kernel tables (start-up and shutdown; a second init does nothing). */
void bitwrap_init(void);
void bitwrap_quit(void);
/* Posts the bug "bitwrap_wrap_gworld: not yet supported on x64" and returns -1. */
long bitwrap_wrap_gworld(void *a, void *b, void *c);

PLIX_EXTERN_C_END

#endif
