/*
** The global parameter settings: the one "param_global" object (nobox, the thing of "param_global_instance")
** that keeps the host sequencer's colours in force (the thing of "tarvix_current_colors": colour name -> four
** doubles), a registry of class attributes whose default colour follows one of the palette's named colours,
** the defaults object those defaults are set on (made on first need, so that until a class registers, the
** application's defaults object is the only one and box defaults are looked up the short way) and, made on
** first need too, the shared style
** "param_global_style" (parent "global") for registrations that go through a style. "colors_changed" stores
** the new colours and moves every registered default of a palette name inside one update transaction of the
** defaults object.
** Invariants: main thread only; at most one instance, made once and kept until parameter_free; every current
** colour record is four doubles owned by the colour table's owner (freed by parameter_free, never by the
** table); a registration is keyed by the named-default key "<class>_<attribute>", a later one replacing it.
*/
#ifndef PLIX_PARAMS_GLOBAL_PARAM_GLOBAL_H
#define PLIX_PARAMS_GLOBAL_PARAM_GLOBAL_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* Registration flags: bit 0 applies the colour through the shared style instead of the defaults object. */
#define PARAM_GLOBAL_COLOR_VIA_STYLE 1

/* Makes and registers the class and the instance; once. 0, or -1. */
long param_global_init(void);
/* The single instance, made on first call; null only when memory ran out. */
object *param_global_new(void);

/* The messages (also reachable by name on the instance, all A_CANT). */
void param_global_colors_changed(object *x, struct _dictionary *d);
symbol *param_global_index_to_colorname(object *x, long index);   /* null outside 0..41 */
long param_global_colorname_to_index(object *x, symbol *name);    /* -1 for a name not in the palette */
object *param_global_getdefaults(object *x);
object *param_global_getstyleoverride(object *x);                 /* null until made */

/* Applies every palette name's default colour, so that the colours in force become the defaults. */
void param_global_initializecolors(void);

/* The class attribute's default colour follows the named colour (flags 0). 0, or -1 for null arguments or
   when the settings cannot be made. */
t_plixerr class_parameter_register_default_color(plixclass *c, symbol *attrname, symbol *colorname);
t_plixerr class_parameter_register_default_color_flags(plixclass *c, symbol *attrname, symbol *colorname,
                                                       long flags);
/* The colour of that name in force, else (alpha 1) the palette's default; -1 for a name that is neither. */
t_plixerr object_parameter_color_get(object *x, symbol *colorname, t_jrgba *color);

/* Shutdown: frees the registrations and the current colours and clears "tarvix_current_colors". */
void parameter_free(void);

PLIX_EXTERN_C_END

#endif
