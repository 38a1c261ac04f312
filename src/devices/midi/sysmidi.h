/*
** System MIDI: the one "sysmidi" object (the thing of "#SM") that loads the MIDI drivers, keeps the input and
** output port lists with each port's settings, saves and restores them in "midi@<driver>.txt", hands outgoing
** bytes to a port's driver and takes incoming packets from driver threads into a byte ring that the scheduler
** poll drains; and the calls that find ports by name, letter, channel offset, id, index or driver word, parse a
** MIDI object's arguments and build the port menus.
** Invariants: every call but sysmidi_enqbigpacket, sysmidi_sendbytes, sysmidi_haspacket and sysmidi_rcvpacket
** runs on the main thread; without the object (before sysmidi_init, after its quit task) every call answers
** as with no ports and no drivers; a port record lives until sysmidi_deletemarked frees it, after its packets
** have left the ring.
*/
#ifndef PLIX_DEVICES_MIDI_SYSMIDI_H
#define PLIX_DEVICES_MIDI_SYSMIDI_H

#include "kernel/ports/midiseams.h"
#include "kernel/types.h"
#include "objects/midi/midiports.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;

/* The first fields of every driver object, which the system MIDI object reads directly. */
typedef struct _mididriver {
    object d_ob;
    symbol *d_name;            /* compared without regard to case */
    char d_available;          /* after "mididriverinfo": non-zero keeps the driver */
    /* Sends count (1..3) of the three bytes through the port; called on any thread, without a lock. */
    long (*d_sendbytes)(struct _mididriver *driver, t_midiportinfo *port, long count, long b1, long b2, long b3);
} t_mididriver;

/* The port record the objects are told about when a port changes or goes ("inportupdate" ...). */
typedef struct _sysmidiupdate {
    t_midiportinfo *u_port;
    long u_direction;          /* 1 input, 0 output */
    object *u_sysmidi;         /* set for the deletions */
    symbol *u_selector;
} t_sysmidiupdate;

/* sysmidi_createport flags */
enum { SYSMIDI_PORT_ENABLED = 1, SYSMIDI_PORT_CREATED = 2, SYSMIDI_PORT_SAVED = 4 };

/* ---- Start and end ---- */
void sysmidi_init(void);                 /* the object, its drivers, their ports and settings; once */
void sysmidi_stop(void);                 /* saves every driver's settings, then tells each "stop" */
object *sysmidi_getinstance(void);

/* ---- Ports (drivers make and delete them on the main thread) ---- */
t_midiportinfo *sysmidi_createport(t_atom_long id, t_atom_long driverid, symbol *name, object *driver,
                                   long direction, long flags);
t_atom_long sysmidi_uniqueid(void);      /* 1, 2, 3 ... */
/* Removes, tells the objects about and frees every port of the direction marked for deletion; their packets
   leave the ring first. */
void sysmidi_deletemarked(long direction);
void sysmidi_iterate(method fn, void *arg, long direction);   /* fn(port, arg), marked ports included */
struct _linklist *sysmidi_getports(long direction);           /* null without the object; never free it */
void sysmidi_doportenable(t_midiportinfo *port, long onoff);  /* tells the driver "portenable" */
void sysmidi_domappingenable(t_midiportinfo *port, long onoff);
void sysmidi_updateobjects(t_midiportinfo *port, long direction);
void sysmidi_openports(object *x);       /* once per run; x: the device interface of the asking object, or null */
long sysmidi_hasdriver(void);
long sysmidi_usingdriver(void);
void sysmidi_setup(void);                /* opens the MIDI Setup window, or brings it in front */
/* Adds a driver object made elsewhere (the "adddriver" method): "setup", then its settings restored. */
void sysmidi_adddriver(symbol *name, object *driver);
/* Tries every driver plug-in of a folder (step of the start-up, and for tests): the number added. */
long sysmidi_loaddriverfolder(short path);

/* ---- Packets ---- */
/* Queues one incoming packet; any thread. With stampnow the packet takes the scheduler's time when it is taken
   out, else time (scheduler ms). A disabled port's packet, or one that cannot be queued, is dropped. */
void sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, long length, long stampnow,
                          double time);
long sysmidi_haspacket(void);            /* 1 while bytes wait; asked under the scheduler's clock mutex */
long sysmidi_rcvpacket(sysmidi_packethdr *hdr, sysmidi_packetdata *body);   /* 0 taken, -1 none */
long sysmidi_sendbytes(t_midiportinfo *port, long count, long b1, long b2, long b3);
/* Packets dropped since start: refused lengths, a full memory, a failed block. */
t_atom_long sysmidi_droppedpackets(void);
/* Blocks made for packets longer than the inline 16 bytes, and times the ring grew, since start. */
t_atom_long sysmidi_packetblocks(void);
long sysmidi_ringcapacity(void);

/* ---- Settings files ---- */
/* Writes one driver's "midi@<name>.txt" into the settings folder: 0, or the error. */
short sysmidi_saveprefs(object *driver);
/* Restores one driver's settings from its file (the older file for the default driver): 0 read, else not. */
short sysmidi_restoreprefs(object *driver);
/* Applies the text of a settings file to the driver's ports: the lines refused, each posted. */
long sysmidi_readprefstext(object *driver, const char *text, long size);

/* ---- Look-ups, arguments and menus ---- */
t_midiportinfo *sysmidi_nametoport(symbol *name, long direction);
t_midiportinfo *sysmidi_nametoport_flags(symbol *name, long direction, long loose);
t_midiportinfo *sysmidi_abbrevtoport(long abbrev, long direction);
t_midiportinfo *sysmidi_offsettoport(long offset, long direction);
t_midiportinfo *sysmidi_idtoport(t_atom_long id, long direction);
long sysmidi_idtooffset(t_atom_long id, long direction);
t_midiportinfo *sysmidi_data1toport(t_atom_long value, long direction);
t_midiportinfo *sysmidi_indextoport(long index, long direction);
long sysmidi_porttoindex(t_midiportinfo *port, long direction);
symbol *sysmidi_indextoname(long index, long direction);
long sysmidi_numinports(void);
long sysmidi_numoutports(void);
long sysmidi_inchans(void);
long sysmidi_outchans(void);
t_atom_long sysmidi_parseport(symbol *name, long direction, short *abbrev, short *found);
void *getmidiargs(t_midiargs_ctor ctor, long direction, symbol *classname, long ac, atom *av);
long sysmidi_inputdialog(void *ignored, long flags, t_midiportinfo **current);
long sysmidi_outputdialog(void *ignored, long flags, t_midiportinfo **current);
long sysmidi_portdialog(void *ignored, long flags, t_midiportinfo **current, long direction);
long sysmidi_listportitems(long flags, t_midiportinfo *current, long direction, long *count, symbol ***items);
symbol *sysmidi_getportname_decorated(t_midiportinfo *port);
void sysmidi_listinfo(void);

/* What the system MIDI calls of the layers above it. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct sysmidi_seams {
    /* the quit task that frees the system MIDI object. Empty: it stays until the process ends. */
    void (*quittask_install)(method fn, void *arg);
    /* pops up a menu of the items ("-" a separator) at the mouse, item checked (counting from 1) checked: the
       chosen item, counting from 1, or 0. Empty: 0 (nothing chosen). */
    long (*portmenu_popup)(long count, symbol **items, long checked);
    /* midisetup_show: opens the MIDI Setup window, or brings it in front. */
    void (*midisetup_show)(void);
    /* midisetup_invalidate: redraws the MIDI Setup window's table when it is open. Empty: nothing (no window). */
    void (*midisetup_invalidate)(void);
} sysmidi_seams;
extern const sysmidi_seams g_sysmidi_seams_defaults;

extern sysmidi_seams g_sysmidi_seams;

PLIX_EXTERN_C_END

#endif
