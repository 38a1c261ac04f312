/*
** Colours as records of four doubles (nominally 0..1, kept as given until a conversion clamps them) and
** their meeting points with the GUI library's 8-bit colours: conversion, arithmetic, hex text, atoms and the
** setters of colour attributes. Arithmetic goes through the 8-bit form, so its results are multiples of
** 1/255. Everything here keeps no state and runs on any thread, except the hex text (one static buffer).
*/
#ifndef PLIX_GRAPHICS_COLOUR_JRGBA_H
#define PLIX_GRAPHICS_COLOUR_JRGBA_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* ---- Records and atoms */
void jrgba_set(t_jrgba *c, double red, double green, double blue, double alpha);
void jrgba_copy(t_jrgba *dst, const t_jrgba *src);            /* nothing when either is null */
long jrgba_compare(const t_jrgba *a, const t_jrgba *b);       /* 1 when all four are equal; 0, also for null */
void jgraphics_clip_rgba(t_jrgba *c);                         /* each value limited to 0..1 in place */
void jrgba_to_atoms(const t_jrgba *c, atom *av);              /* four float atoms */
/* Red, green, blue from the first three atoms, alpha from the fourth or 1. 0, or -1 for fewer than three
** atoms (the colour then stays as it was). */
t_plixerr atoms_to_jrgba(long ac, const atom *av, t_jrgba *c);
/* The attribute's value as a colour: the attribute system's error (colour untouched), else 0. */
t_plixerr object_attr_getjrgba(void *o, symbol *attrname, t_jrgba *c);
t_plixerr object_attr_setjrgba(void *o, symbol *attrname, const t_jrgba *c); /* the setter's result */

/* ---- Arithmetic, on the colour as the GUI library holds it */
t_jrgba jgraphics_jrgba_brighter(const t_jrgba *c, double amount);
t_jrgba jgraphics_jrgba_darker(const t_jrgba *c, double amount);
void jgraphics_jrgba_set_brightness(t_jrgba *c, double amount);  /* brighter above 0, else darker by -amount */
t_jrgba jgraphics_jrgba_contrasting(const t_jrgba *c, double amount);
t_jrgba jgraphics_jrgba_contrastwith(const t_jrgba *c1, const t_jrgba *c2);
t_jrgba jgraphics_jrgba_overlay(const t_jrgba *base, const t_jrgba *over);
t_jrgba jgraphics_jrgba_interpolate(const t_jrgba *c1, const t_jrgba *c2, double proportion);
void jgraphics_jrgba_gethsb(const t_jrgba *c, double *hue, double *saturation, double *brightness);
t_jrgba jgraphics_jrgba_fromhsb(double hue, double saturation, double brightness, double alpha);
/* "RRGGBB", or "AARRGGBB" with includealpha, upper case. The text lives in a static buffer that the next
** call overwrites: main thread only. */
const char *jgraphics_jrgba_tohexstring(const t_jrgba *c, long includealpha);

/* ---- Setters of colour attributes of box classes (attr is the attribute object) */
/* Stores up to four atoms into the object's four-double field (missing ones 0, alpha 1), or forwards to the
** styled attribute the "alias" attribute-attribute names. 0, or the forwarded setter's result. */
t_plixerr jgraphics_attr_setrgba(void *o, object *attr, long ac, atom *av);
/* Older three-integer (0..255) colour attributes: forwarded to the RGBA attribute as four floats. */
t_plixerr jgraphics_attr_setrgb_alias(void *o, object *attr, long ac, atom *av);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <juce_graphics/juce_graphics.h>

/* Each value limited to 0..1, times 255, rounded with halves up. */
juce::Colour juce_color_from_doubles(double red, double green, double blue, double alpha);
juce::Colour juce_color_from_jrgba(const t_jrgba &c);
t_jrgba jrgba_from_juce_color(juce::Colour c);                 /* each channel / 255 */

/* Named interface colours as GUI colours: red, green and blue truncated (times 255), alpha rounded. An id
** not in the table leaves the outputs alone; colour 2 is also left alone when the colour has no off colour. */
void jcolor_getjucecolor(symbol *id, juce::Colour *out);
void jcolor_getjucecolors(symbol *id, juce::Colour *out1, juce::Colour *out2);
#endif

#endif
