/*
** The transport's joins with registration, attaching and the attribute system: transports and clock sources
** register in "nobox" under unique names, a transport attaches to every source but the internal one, and the
** class carries the attributes "sr", "tempo", "clocksource", "resetbarcount" and "externalsync".
*/
#include "kernel/itm_private.h"

#include "kernel/notify.h"
#include "kernel/registry.h"
#include "kernel/symbol.h"

void itm_attr_init(plixclass *)
{
}

void itm_register(t_itm *x)
{
    object_register(gensym("nobox"), symbol_unique(), x);
}

void itm_source_register(t_itm_clocksource *src)
{
    object_register(gensym("nobox"), symbol_unique(), src);
}

void itm_source_attach(t_itm *x, t_itm_clocksource *src)
{
    object_attach_byptr(x, src);
}

void itm_source_detach(t_itm *x, t_itm_clocksource *src)
{
    object_detach_byptr(x, src);
}

long itm_plugcontext(object *)
{
    return 0;
}

void itm_attr_settempo_byattr(t_itm *x, double tempo)
{
    itm_attr_settempo(x, tempo);
}
