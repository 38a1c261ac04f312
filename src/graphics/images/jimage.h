/*
** Image files: surfaces loaded from files (by name and path id, shared per file through a table), memory,
** base-64 text and plug-in bundle resources, and written as PNG (with its resolution) or JPEG files, memory
** blocks or base-64 text. Decoding refuses images larger than a surface may be before any pixels exist.
** Files are written to a temporary file renamed over the target, so a failed write leaves the old file.
** The shared table holds no reference: a surface leaves it when its last reference goes. Main thread only.
*/
#ifndef PLIX_GRAPHICS_IMAGES_JIMAGE_H
#define PLIX_GRAPHICS_IMAGES_JIMAGE_H

#include "graphics/surface/jsurface.h"
#include "platform/platform_bundles.h"

PLIX_EXTERN_C_BEGIN

/* Writer type codes. */
enum { JGRAPHICS_FILEFORMAT_PNG = 0, JGRAPHICS_FILEFORMAT_JPEG = 1 };

/* A new surface from the file (ARGB32 when the image has no alpha), or null. A path id of 0 gives null. */
t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path);
/* The table's surface for the file with one more reference, else the file loaded and entered; null on
   failure. The same name under two path ids is two files. */
t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path);
/* The surface cached under key has been freed: the table of surfaces read from files forgets it. */
void jgraphics_image_forgetfile(symbol *key);
/* 1 when the GUI library reads files with the name's suffix, else 0. */
long jgraphics_image_file_supported(const char *filename);
/* A new surface from encoded image bytes (not copied), as decoded; null for no bytes or no image. */
t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, unsigned long datasize);
/* A new block (sysmem_freeptr) of the surface encoded as PNG (0) or JPEG (1); any other type: null, 0. */
void jgraphics_write_image_surface_to_filedata(t_jsurface *surf, long fmttype, void **filedata,
                                               long *filedatasize);
/* A new surface from base-64 text without line breaks; null with an error posted when the text is not
   base-64 or does not decode to an image. */
t_jsurface *jgraphics_image_surface_create_from_base64(const char *base64, unsigned long datasize);
/* The encoded surface as base-64 text without line breaks (sysmem_freeptr); *base64 null, *datasize 0 on
   failure. Nothing when any argument is null. */
void jgraphics_write_image_surface_to_base64(t_jsurface *surf, long fmttype, char **base64, long *datasize);
/* The 512 x 512 picture drawn where an image could not be read, for callers that draw something there. */
t_jsurface *jgraphics_image_surface_create_placeholder(void);
/* The bytes (sysmem_freeptr) of the bundle's resource file "<name>.<extension>" under
   "<bundle>.qxo/Contents/Resources/", the first of the extensions (symbol atoms) found, else the name alone.
   Always 0; *data and *datasize are untouched when nothing is found. */
long jgraphics_get_resource_data(const platform_bundle *bundle, const char *name, long nextensions,
                                 const atom *extensions, void **data, long *datasize);
/* A new surface from the bundle's resource "<name>.png" or "<name>.jpg", or null. */
t_jsurface *jgraphics_image_surface_create_from_resource(const platform_bundle *bundle, const char *name);
/* Writes the surface as a PNG file recording dpi (none below 1 dpi); 0, or -1 leaving any old file. */
long jgraphics_image_surface_writepng(t_jsurface *surface, const char *filename, short path, long dpi);
/* Writes the surface as a JPEG file of the highest quality; 0, or -1 leaving any old file. */
long jgraphics_image_surface_writejpeg(t_jsurface *surface, const char *filename, short path);
/* The 34 image file types (a static list: *alloc is 0, the caller must not free it). */
void jgraphics_getfiletypes(void *dummy, long *count, t_fourcc **filetypes, char *alloc);
/* The platform's importer and the video library's movie frames: neither exists here, both answer null. */
t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *filename, short path);
t_jsurface *jgraphics_image_surface_create_from_gmr_movie(const char *pathname);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
/* The encoded bytes with a resolution chunk of round(dpi x 39.3700787) pixels per metre put after the
   header chunk (dpi below 1, or bytes that are not a PNG: unchanged). */
std::string jimage_png_with_resolution(const void *png, size_t size, double dpi);
/* 1 with the width and height an image's header claims (PNG, JPEG, GIF: what the GUI library decodes);
   0 when the bytes are none of those or do not say. */
int jimage_sniff_size(const unsigned char *data, size_t size, long *width, long *height);
#endif

#endif
