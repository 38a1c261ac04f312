/*
** Time values (being built).
*/
#include "kernel/timevalue.h"

extern "C" {
long time_initclass(void)
{
    return 0;
}
void time_updatetimesignature(t_timevalue *)
{
}
}
