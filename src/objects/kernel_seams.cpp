/*
** The built-in objects' half of the kernel's seams: tables made from loaded data.
*/
#include "app/appobject/appobject.h"
#include "kernel/ports/midiseams.h"
#include "kernel/seams.h"
#include "objects/midi/midiports.h"
#include "objects/midi/seq/jmidifile.h"
#include "objects/objects.h"
#include "objects/table.h"
#include "objects/graphics/mgraphics.h"
#include "objects/graphics/jgraphics_tester.h"
#include "objects/graphics/qd.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <cassert>

extern "C" void objects_fill_kernel_seams(void)
{
    g_kernel_objectseams.tabfromhandle = tabfromhandle;
    g_appobject_seams.c_qnew = c_qnew;   // the creation class of object names
    // The scheduler hands MIDI input on to the port objects.
    g_sched_midiseams.midiin_sendinput = midiin_sendinput;
    g_sched_midiseams.stdin_sendinput = stdin_sendinput;
    // The drawing interface as messages, set up in the interface classes' order.
    t_plixerr err = jpatcher_api_fill("mgraphics_initclass", mgraphics_initclass);
    assert(err == PLIX_ERR_NONE);
    // The legacy pen layer's port class.
    err = jpatcher_api_fill("qd_initclass", qd_initclass);
    assert(err == PLIX_ERR_NONE);
    // The drawing interface's test box.
    err = jpatcher_api_fill("jgraphics_tester_initclass", jgraphics_tester_initclass);
    assert(err == PLIX_ERR_NONE);
    // The MIDI sequence class, in its place among the interface classes ("seq" makes it too).
    err = jpatcher_api_fill("jmidifile_initclass", jmidifile_initclass);
    assert(err == PLIX_ERR_NONE);
    (void)err;
}
