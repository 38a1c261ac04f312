/*
** Input state and front-application queries of the platform layer, read from the X display when there
** is one (libX11 is loaded at run time); without a display nothing is held down and nothing is in front.
** Key codes are the kernel's virtual key codes (period 47, Command 55, Shift 56, Caps Lock 57, Option 58,
** Control 59, ...). On Linux Command is the Ctrl key and Option the Alt key. Safe from any thread.
*/
#ifndef PLIX_PLATFORM_INPUT_H
#define PLIX_PLATFORM_INPUT_H

#include "platform/platform_types.h"

PLIX_EXTERN_C_BEGIN

long cocoa_utils_keydown(long keycode);   /* only the low 16 bits of the code are used */
long cocoa_utils_leftmousebuttondown(void);
long cocoa_utils_optiondown(void);
long cocoa_utils_shiftdown(void);
long cocoa_utils_cmddown(void);
long cocoa_utils_ctrldown(void);
long cocoa_utils_alphalockdown(void);     /* the Caps Lock state is engaged */
long cocoa_utils_cmdperioddown(void);     /* 1 only while this process is in front */

/* 1 when a window of this process is the display's active window. */
long platform_process_isfront(void);
/* Asks the window manager to activate a window of that process; -1 when it has none (or no display). */
long platform_process_activate(long pid);

PLIX_EXTERN_C_END

#endif
