/*
** The console's half of the kernel's seams: the kernel's posted lines become console rows, and a posted
** dictionary is written as the console's dictionary text.
*/
#include "console/console_startup.h"
#include "console/dictionary_text.h"
#include "console/postrow.h"
#include "kernel/seams.h"

static_assert(POSTROW_POST == POSTLINE_POST && POSTROW_ERROR == POSTLINE_ERROR &&
                  POSTROW_WARNING == POSTLINE_WARNING && POSTROW_BUG == POSTLINE_BUG,
              "the kernel's kinds of posted line are the console's kinds of row");
static_assert(POSTROW_FLAGS_LINE == POSTLINE_FLAGS_LINE && POSTROW_FLAGS_DICTIONARY == POSTLINE_FLAGS_DICTIONARY,
              "the kernel's line flags are the console's row flags");

extern "C" void console_fill_kernel_seams(void)
{
    g_kernel_consoleseams.poststring = object_poststring;
    g_kernel_consoleseams.refname = postrow_refname;
    g_kernel_consoleseams.dictionary_stringify = dictionary_stringify;
}
