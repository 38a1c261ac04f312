/*
** Fill descriptions: what drawing code makes of a fill dictionary (a solid colour, or a two-colour linear
** gradient placed by two points given as proportions of the filled rectangle), and the sources and GUI fills
** made from one. Invariant: a description read from a dictionary always holds points (its own, or derived
** from its angle), so the GUI fill never depends on the points flag. Main thread, as all drawing.
*/
#ifndef PLIX_GRAPHICS_PATTERNS_JFILL_H
#define PLIX_GRAPHICS_PATTERNS_JFILL_H

#include "graphics/jgraphics_types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _fillspec {
    char f_gradient;                /* 1 when "type" is not "color" */
    char f_haspoints;               /* 1 when the points came from "pt1" and "pt2" */
    t_pt f_pt1;
    t_pt f_pt2;
    double f_angle;                 /* degrees */
    double f_proportion;
    t_jrgba f_color1;
    t_jrgba f_color2;
    t_jrgba f_color;                /* the solid colour */
    double f_autogradient;          /* not 0: colour 2 is colour 1 with red, green and blue times this */
} t_fillspec;

struct _dictionary;
struct _jgraphics;
struct _jpattern;

/* Reads "type", "color", "color1", "color2", "pt1" and "pt2" or else "angle" (270), "autogradient" (0) and
** "proportion" (0.5). No dictionary: solid opaque black without points; no description: nothing. */
void fillspec_fromdictionary(struct _dictionary *d, t_fillspec *f);
/* A solid description sets the context's colour and answers null; a gradient sets a new gradient pattern for the
** rectangle (its origin not added) as the source and answers it: the caller releases it. */
struct _jpattern *jgraphics_setfill_fromfillspec(struct _jgraphics *g, const t_fillspec *f, const t_rect *r);

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce {
class FillType;
}
/* The GUI fill of the description over the rectangle x, y, w, h: its stored points and colour 2 (no autogradient). */
void jgraphics_filltype_from_fillspec(const t_fillspec *f, double x, double y, double w, double h,
                                      juce::FillType *out);
/* The description read from the dictionary, over its "width" and "height" (defaults w and h). */
void jgraphics_filltype_from_dictionary(struct _dictionary *d, double x, double y, double w, double h,
                                        juce::FillType *out);
#endif

#endif
