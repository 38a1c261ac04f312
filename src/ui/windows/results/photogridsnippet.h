/*
** The preview picture stored in a snippet file, for the result grid: the file read as a dictionary, its
** "patcher" / "snippetinfo" / "image" text decoded as a base-64 picture. The text and the decoded bytes are
** outside input: the text is refused above k_snippet_image_maxtext bytes before anything is decoded, and a
** picture whose header gives a side above k_snippet_image_maxside (the graphics engine's limit) is refused
** before it is decoded in full. Main thread only.
*/
#pragma once

#include "graphics/context/jgraphics_context.h"
#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

#include <cstddef>

constexpr size_t k_snippet_image_maxtext = 64u * 1024u * 1024u;
constexpr long k_snippet_image_maxside = 16384;

/* The picture's size from its first bytes (PNG, GIF or JPEG): 1 with *w and *h set, 0 when the bytes are no
   such header or it is cut short. Never reads past size. */
int photogrid_image_dimensions(const unsigned char *data, size_t size, long *w, long *h);
/* A new surface of the base-64 picture text, or null (too long, too large, not a picture). */
t_jsurface *photogrid_base64_surface(const char *text, size_t length);
/* A new surface of the snippet file's preview picture, or null. */
t_jsurface *photogrid_snippet_surface(const char *filename, short path);
