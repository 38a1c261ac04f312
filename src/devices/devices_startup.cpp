/*
** The devices layer's start (devices_startup.h): system MIDI answers the scheduler, the MIDI port objects and
** the application object; sound-file headers answer the browser; the interface classes' set-up makes the
** sound-file object.
** Invariants: the seams are filled once, before the scheduler's MIDI start-up step runs.
*/
#include "devices/devices_startup.h"

#include "app/appobject/appobject.h"
#include "browser/browser_seams.h"
#include "devices/audio/soundfile/jsoundfile.h"
#include "devices/audio/soundfile/sfheader.h"
#include "devices/midi/sysmidi.h"
#include "kernel/ports/midiseams.h"
#include "objects/midi/midiports.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <mutex>

namespace {

template <typename T> void fill(T &slot, T empty, T value)
{
    if (slot == empty)
        slot = value;
}

} // namespace

void devices_fill_seams(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        sched_midiseams &k = g_sched_midiseams;
        const sched_midiseams &kd = g_sched_midiseams_defaults;
        fill(k.haspacket, kd.haspacket, sysmidi_haspacket);
        fill(k.rcvpacket, kd.rcvpacket, sysmidi_rcvpacket);
        fill(k.usingdriver, kd.usingdriver, sysmidi_usingdriver);
        fill(k.init, kd.init, sysmidi_init);
        fill(k.stop, kd.stop, sysmidi_stop);

        midiport_seams &o = g_midiport_seams;
        const midiport_seams &od = g_midiport_seams_defaults;
        fill(o.getmidiargs, od.getmidiargs, getmidiargs);
        fill(o.idtoport, od.idtoport, sysmidi_idtoport);
        fill(o.offsettoport, od.offsettoport, sysmidi_offsettoport);
        fill(o.idtooffset, od.idtooffset, sysmidi_idtooffset);
        fill(o.abbrevtoport, od.abbrevtoport, sysmidi_abbrevtoport);
        fill(o.indextoport, od.indextoport, sysmidi_indextoport);
        fill(o.nametoport_flags, od.nametoport_flags, sysmidi_nametoport_flags);
        fill(o.inchans, od.inchans, sysmidi_inchans);
        fill(o.outchans, od.outchans, sysmidi_outchans);
        fill(o.parseport, od.parseport, sysmidi_parseport);
        fill(o.openports, od.openports, sysmidi_openports);
        fill(o.portdialog, od.portdialog, sysmidi_portdialog);
        fill(o.listportitems, od.listportitems, sysmidi_listportitems);
        fill(o.sendbytes, od.sendbytes, sysmidi_sendbytes);
        fill(o.hasdriver, od.hasdriver, sysmidi_hasdriver);
        fill(o.listinfo, od.listinfo, sysmidi_listinfo);

        fill(g_appobject_seams.sysmidi_listinfo, g_appobject_seams_defaults.sysmidi_listinfo, sysmidi_listinfo);
        fill(g_browser_soundseams.soundfile_info, g_browser_soundseams_defaults.soundfile_info,
             soundfile_info_forbrowser);
        jpatcher_api_fill("jsoundfile_initclass", jsoundfile_initclass);
    });
}
