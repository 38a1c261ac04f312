/*
** The built-in objects' half of the kernel's seams: tables made from loaded data.
*/
#include "app/appobject/appobject.h"
#include "kernel/ports/midiseams.h"
#include "kernel/seams.h"
#include "objects/midi/midiports.h"
#include "objects/objects.h"
#include "objects/table.h"

extern "C" void objects_fill_kernel_seams(void)
{
    g_kernel_objectseams.tabfromhandle = tabfromhandle;
    g_appobject_seams.c_qnew = c_qnew;   // the creation class of object names
    // The scheduler hands MIDI input on to the port objects.
    g_sched_midiseams.midiin_sendinput = midiin_sendinput;
    g_sched_midiseams.stdin_sendinput = stdin_sendinput;
}
