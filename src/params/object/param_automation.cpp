/*
** A record's own value change reaching its hub (see param_automation.h). The hub's host-side bookkeeping (the
** ramp a host index gets, the automation record written for the host, the restore tables that hold values
** back) is the hub's own; here the record keeps the value as its automation value with no ramp and outputs
** it at once. Invariants: nothing without a hub; the automation value is clipped and stepped; no ramp is left
** running by a value of the record's own.
*/
#include "params/object/param_automation.h"
#include "params/param_output.h"

#include "kernel/scheduling/scheduler.h"

extern "C" {

void param_object_set_automation_value(t_param_object *x, double value)
{
    if (!x || !param_object_get_hub(x))
        return;
    const double v = param_object_clip_and_step(x, value);
    double now = 0;
    scheduler_gettime(scheduler_fromobject(x), &now);
    x->automation.value = v;
    x->automation.increment = 0;
    x->automation.remaining = 0;
    param_object_tick(x, 1, now);
}

} // extern "C"
