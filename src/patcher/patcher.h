/*
** The patcher module's one public header: the records of patchers, boxes and patch cords, and every call of
** the patcher document and of boxes. Main thread only unless a call says otherwise. Calls whose subsystem
** is not built yet answer the "nothing" written beside them.
*/
#ifndef PLIX_PATCHER_PATCHER_H
#define PLIX_PATCHER_PATCHER_H

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

PLIX_EXTERN_C_BEGIN

/* The patcher classes and their process-wide tables; once, after the files layer has started. */
void patcher_startup(void);

PLIX_EXTERN_C_END

#endif
