/*
** The transport's joins with registration, attaching and attributes, kept apart so the transport's own logic
** reads without them. Private to the transport and time-value modules.
*/
#pragma once

#include "kernel/time/transport.h"

void itm_attr_init(plixclass *c);                                 /* the class's attributes */
void itm_register(t_itm *x);                                      /* under a unique name in "nobox" */
void itm_source_register(t_itm_clocksource *src);
void itm_source_attach(t_itm *x, t_itm_clocksource *src);         /* x hears src's notices */
void itm_source_detach(t_itm *x, t_itm_clocksource *src);
long itm_plugcontext(object *pluginterface);                      /* its "plugcontext" attribute */
void itm_attr_settempo_byattr(t_itm *x, double tempo);            /* through the attribute system */
