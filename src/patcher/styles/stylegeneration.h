/*
** The style generation: one counter over everything a box's font is read from (style tables and values, the
** inheritance flags and named styles, a box's own font fields, a patcher's default font, which patcher a box
** is in). Whatever changes one of those advances it, so a reading of a box's font made at one generation
** holds while the generation is unchanged. Advancing never goes backwards; any thread may read it.
*/
#ifndef PLIX_PATCHER_STYLES_STYLEGENERATION_H
#define PLIX_PATCHER_STYLES_STYLEGENERATION_H

#include <cstdint>

/* The generation now: never 0, so 0 stands for "never read" in a cache. */
uint64_t style_generation(void);
/* Called by whatever changes a source of a box's font, after (or while) changing it. */
void style_generation_advance(void);

#endif
