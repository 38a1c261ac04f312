/*
** Where the web view's pages run: the program plix-webview, which the GUI library's web-browser component
** starts for every page (the page is shown in its window, embedded in ours). jweb_pagechild_init tells the
** library which program that is: plix-webview beside the running executable, else the one the build tree
** made. Invariants: the program named exists and is executable whenever jweb_pagechild_init answers 0;
** main thread only.
*/
#ifndef PLIX_DEVICES_WEB_WEBVIEW_CHILD_H
#define PLIX_DEVICES_WEB_WEBVIEW_CHILD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* 0 when a page child program was found and handed to the library; -1 when none was (pages then show
** nothing). Repeated calls find it again. */
long jweb_pagechild_init(void);
/* The program found last: its full path name, empty before jweb_pagechild_init or when none was found. */
const char *jweb_pagechild_program(void);

PLIX_EXTERN_C_END

#endif
