/*
** Application settings read by the kernel; all start off (0).
*/
#include "app/appflags.h"

extern "C" {

char g_plix_mirrortoconsole = 0;
short g_plix_debug = 0;
char g_plix_startupwind = 0;

} // extern "C"
