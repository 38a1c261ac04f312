/*
** While a dialog is up the scheduler ignores the cancel key, so the key that dismisses the dialog does not stop
** the scheduler as well. One guard per dialog shown: made as the dialog comes up, it tells the scheduler; gone,
** it puts back the state it found (a dialog over another keeps ignoring the key). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_DIALOGS_DIALOGIGNORECANCEL_H
#define PLIX_UI_WINDOWS_DIALOGS_DIALOGIGNORECANCEL_H

#include "kernel/scheduling/service.h"

class DialogIgnoreCancel {
public:
    DialogIgnoreCancel() : previous(sched_ignorecancel(1)) {}
    ~DialogIgnoreCancel() { sched_ignorecancel(previous); }
    DialogIgnoreCancel(const DialogIgnoreCancel &) = delete;
    DialogIgnoreCancel &operator=(const DialogIgnoreCancel &) = delete;

private:
    long previous;
};

#endif
