/*
** Table data handed over by loaders; an empty routine that keeps the caller's handle untouched.
*/
#include "objects/table.h"

extern "C" void *tabfromhandle(t_handle h, void *ignored, long n)
{
    (void)h;
    (void)ignored;
    (void)n;
    return nullptr;
}
