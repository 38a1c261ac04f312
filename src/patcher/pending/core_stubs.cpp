/*
** Cord and box calls that other patcher code makes and whose features have not landed yet: each answers its
** "nothing" (null, 0, or -1 for error codes). Those a class also registers as messages post "<message>: not
** available yet" as the receiver's error, unless the system sends them in normal work (a remark says why);
** a message nothing else calls is marked pending in its class table instead of having a function here.
** A call leaves this file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/document/jpatcher_table.h"

PLIX_EXTERN_C_BEGIN

PLIX_EXTERN_C_END
