/*
** The dialog-suppression switch of scripted and test runs: while it is non-zero every alert and dialog that
** honours it answers at once as cancelled, so nothing waits for a user. The application object's
** "testing_dialogsuppress" sets it; it starts at 0 and is never saved.
*/
#ifndef PLIX_APP_APPOBJECT_DIALOGSUPPRESS_H
#define PLIX_APP_APPOBJECT_DIALOGSUPPRESS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

extern t_atom_long g_plix_testing_dialogsuppress;

struct _plix;
/* "testing_dialogsuppress" n (0 when absent): stores n in the switch. */
void plix_testing_dialogsuppress(struct _plix *x, t_atom_long n);

PLIX_EXTERN_C_END

#endif
