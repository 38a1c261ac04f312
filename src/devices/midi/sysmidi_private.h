/*
** What the system MIDI object's sources share: the object's record and a few helpers. The record lives from
** sysmidi_init until its quit task; s_instance is null before and after.
** Invariants: the port lists hold only records made by sysmidi_createport, each in one list; the ring is
** touched only under the global scheduler's clock mutex.
*/
#ifndef PLIX_DEVICES_MIDI_SYSMIDI_PRIVATE_H
#define PLIX_DEVICES_MIDI_SYSMIDI_PRIVATE_H

#include "devices/midi/sysmidi.h"
#include "devices/midi/sysmidi_ring.h"

#include <atomic>

struct _linklist;

typedef struct _sysmidi {
    object s_ob;
    SysmidiRing *s_ring;              /* the input ring (its fifo and bytes) */
    short s_inchans;
    short s_outchans;
    struct _linklist *s_drivers;      /* driver objects in load order */
    struct _linklist *s_inports;      /* t_midiportinfo, in creation order */
    struct _linklist *s_outports;
    short s_portsopen;
} t_sysmidi;

namespace sysmidi_private {

/* The object while it exists (any thread may read it). */
extern std::atomic<t_sysmidi *> s_instance;

inline t_sysmidi *instance()
{
    return s_instance.load(std::memory_order_acquire);
}

/* The direction's list, or null without the object. */
struct _linklist *ports(long direction);

/* The name the default driver has; its older settings file is read when its own is missing. */
extern const char *const k_defaultdriver;

/* The driver's name, or the empty symbol for something that is not a driver. */
symbol *driver_name(object *driver);

/* The driver whose name equals the text without regard to case, or null. */
object *driver_named(const char *name);

/* Asks the driver to make a port on request (its createinport / createoutport) with the atoms, after the
   checks of the messages of that name; posts what refused it. */
void create_onrequest(symbol *selector, long ac, atom *av, object *driver);

/* The symbols the sources share, made once by sysmidi_init. */
struct syms {
    symbol *pound_SM, *pound_SM_DI, *pound_MD;
    symbol *innum, *outnum;
    symbol *inportupdate, *outportupdate, *inportdeleted, *outportdeleted;
    symbol *driverchanged, *sysmidi_changed;
    symbol *createport, *portabbrev, *portoffset, *portenable, *mappingenable, *driverselect, *midi;
    symbol *createinport, *createoutport, *deleteinport, *deleteoutport;
    symbol *mididriverinfo, *setup, *openports, *saveprefs, *stop, *setupdialog, *infolist;
    symbol *savedportname, *savedportabbrev, *plugcontext;
};
extern syms S;

} // namespace sysmidi_private

#endif
