/*
** Small helpers that window sources of several folders share, kept in one place so that each has one
** definition (the sources may be compiled together in one batch). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOWS_PRIVATE_H
#define PLIX_UI_WINDOWS_WINDOWS_PRIVATE_H

#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace windows_private {

/* The application object, or null before it is made and after it is gone. */
inline object *app_object()
{
    symbol *plix = csym_plix;
    return plix ? static_cast<object *>(plix->s_thing) : nullptr;
}

} // namespace windows_private

#endif
