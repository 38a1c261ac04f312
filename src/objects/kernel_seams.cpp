/*
** The built-in objects' half of the kernel's seams: tables made from loaded data.
*/
#include "kernel/seams.h"
#include "objects/table.h"
#include "plix_startup.h"

extern "C" void objects_fill_kernel_seams(void)
{
    g_kernel_objectseams.tabfromhandle = tabfromhandle;
}
