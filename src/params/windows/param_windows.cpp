/*
** Start-up of the parameter windows' classes (param_windows.h): made on the first window, once.
*/
#include "params/windows/param_windows.h"

PLIX_EXTERN_C_BEGIN

void param_windows_init(void)
{
    param_hub_window_initclass();
    param_banks_window_initclass();
    parameter_map_window_initclass();
}

PLIX_EXTERN_C_END
