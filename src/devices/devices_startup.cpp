/*
** The devices layer's start (devices_startup.h): system MIDI answers the scheduler, the MIDI port objects and
** the application object; sound-file headers answer the browser; the remote object protocol answers the file
** layer's path mirror, the plug-in loader and the application object; the interface classes' set-up makes the
** sound-file object, the web view box and the interprocess wrapper's classes.
** Invariants: the seams are filled once, before the scheduler's MIDI start-up step runs.
*/
#include "devices/devices_startup.h"

#include "app/appobject/appobject.h"
#include "browser/browser_seams.h"
#include "devices/audio/soundfile/jsoundfile.h"
#include "devices/audio/soundfile/sfheader.h"
#include "devices/midi/sysmidi.h"
#include "devices/net/ipcwrapper.h"
#include "devices/net/plixremote.h"
#include "devices/net/plixserver.h"
#include "devices/web/jweb.h"
#include "files/packages/packages.h"
#include "files/paths/seams.h"
#include "files/plugins/seams.h"
#include "kernel/ports/midiseams.h"
#include "objects/midi/midiports.h"
#include "patcher/document/jpatcher_apiinit.h"

#include <mutex>

namespace {

// T is deduced from all three arguments, so the slot, its default and the new function must have
// exactly the same pointer type; a function with another signature fails to compile instead of
// being cast.
template <typename T> void fill(T &slot, T empty, T value)
{
    // The slot is written only while it still holds its default. With k.init equal to kd.init it
    // becomes sysmidi_init; with some other function there, the comparison fails and that function
    // stays.
    if (slot == empty)
        slot = value;
}

} // namespace

// Goes table by table through the global seams, comparing each live slot with the matching entry
// of its defaults table. None of the stored functions is called here.
void devices_fill_seams(void)
{
    // Callers that arrive while the first one is filling wait until it has finished. Later calls
    // do nothing, so a slot put back to its default afterwards is not filled again.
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
        // Each row must name the same member in the live and the default table. The compiler
        // checks only the types, so a default taken from another row of equal type would compile
        // and could leave the slot unfilled.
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
        fill(g_appobject_seams.sysmidi_setup, g_appobject_seams_defaults.sysmidi_setup, sysmidi_setup);
        // The browser's slot takes the variant that hands back rate, channels and length in ms,
        // not the function of the slot's own name, which fills a whole t_soundfile_info.
        fill(g_browser_soundseams.soundfile_info, g_browser_soundseams_defaults.soundfile_info,
             soundfile_info_forbrowser);
        // Here the slot is picked by a string, so a misspelt name gets past the compiler.
        jpatcher_api_fill("jsoundfile_initclass", jsoundfile_initclass);
        jpatcher_api_fill("jweb_initclass", jweb_initclass);
        fill(g_appobject_seams.plixserver_start, g_appobject_seams_defaults.plixserver_start, plixserver_startmessage);
        fill(g_appobject_seams.plixserver_stop, g_appobject_seams_defaults.plixserver_stop, plixserver_stopmessage);
        fill(g_appobject_seams.plixremote_setdebug, g_appobject_seams_defaults.plixremote_setdebug,
             plixremote_setdebug);

        files_remoteseams &r = g_files_remoteseams;
        const files_remoteseams &rd = g_files_remoteseams_defaults;
        fill(r.getremoteurl, rd.getremoteurl, plixserver_getremoteurl);
        // The unary plus turns the captureless lambda into a plain function pointer; without it, T
        // could not be deduced. The lambda supplies the last two arguments, 0 and null, which the
        // slot's signature lacks.
        fill(r.object_get, rd.object_get, +[](const char *url, symbol *name) -> void * {
            return remote_object_get(url, name, 0, nullptr);
        });
        // The slot passes the remote as void *, and the cast back is unchecked: the pointer must
        // really be a t_remoteobject. The caller gets no result.
        fill(r.method_typed, rd.method_typed, +[](void *remote, symbol *s, long ac, atom *av) {
            remote_object_method_typed(static_cast<t_remoteobject *>(remote), s, ac, av, nullptr, 0, nullptr);
        });
        fill(r.peer_authenticated, rd.peer_authenticated, plixserver_peer_authenticated);
        fill(r.in_request, rd.in_request, plixserver_in_request);
        // No package server is known: the files layer's answer, handed on.
        fill(g_plugins_seams.packages_getserverpackages, g_plugins_seams_defaults.packages_getserverpackages,
             +[]() { return static_cast<struct _dictionary *>(packages_getserverpackages()); });

        jpatcher_api_fill("jipcwrapper_initclass", jipcwrapper_initclass);
    });
}
