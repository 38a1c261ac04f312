/*
** The platform layer's seam record into the kernel; empty until the kernel starts.
*/
#include "platform/platform_seams.h"

extern "C" {
platform_seams g_platform_seams = {};
}
