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
/* Writes "type", "color", "color1", "color2", "angle", "proportion", "autogradient", and "pt1" and "pt2" only
** when the description has its own points. */
void fillspec_setdictionary(const t_fillspec *f, struct _dictionary *d);
/* The colour at position (0 to 1) along the gradient from pt1 to pt2, to 8 bits; a solid fill's colour. */
void fillspec_getfillcolor_atposition(const t_fillspec *f, double position, t_jrgba *c);
/* Applies the colour operations of d ("darker", "brighter", "contrasting", "contrastwith", "interpolated" with
** "proportion", "overlay", "withalpha", in that order) to the description's colours. */
void fillspec_transform(t_fillspec *f, struct _dictionary *d);

/* Fill attributes of objects: the attribute's value is one object atom, a fill dictionary. */
/* Builds the description of obj's fill attribute under its attribute lock; -1 when the attribute gives none. */
t_plixerr object_attr_getfillspec(void *obj, symbol *attrname, t_fillspec *f);
t_plixerr object_attr_getfillcolor_atposition(void *obj, const char *attrname, t_jrgba *c, double position);
/* Fills r with the attribute's fill; a rectangle with no fill value is left unpainted. */
void jgraphics_attr_fillrect(void *obj, struct _jgraphics *g, symbol *attrname, const t_rect *r);
/* Sets the source from the attribute's fill over r: the gradient pattern the caller destroys, or null. */
struct _jpattern *jgraphics_attr_setfill(void *obj, struct _jgraphics *g, symbol *attrname, const t_rect *r);
struct _jpattern *jgraphics_attr_setfill_transformed(void *obj, struct _jgraphics *g, symbol *attrname,
                                                     const t_rect *r, struct _dictionary *transform);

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
