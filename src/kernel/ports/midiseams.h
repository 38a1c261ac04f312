/*
** What the scheduler needs of MIDI input before the devices layer and the MIDI input objects exist: the port
** and packet records it reads, and the calls it makes, reached through a seam record those layers fill when
** they start. An empty seam means no MIDI system: no packets, no driver, nothing to hand input to.
*/
#ifndef PLIX_KERNEL_MIDISEAMS_H
#define PLIX_KERNEL_MIDISEAMS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _scheduler;

/* The fields of a MIDI input port that the scheduler reads and writes while handing a packet on. */
typedef struct sysmidi_port {
    short p_chanoffset;        /* added to a message's channel */
    long p_state[2];           /* message kind (status bits 4-6) and channel of the last status byte */
    long p_insysex;            /* nonzero inside system exclusive */
    unsigned char *p_data;     /* the packet being handed on */
    long p_count;
} sysmidi_port;

/* One packet taken from the MIDI input FIFO. */
typedef struct sysmidi_packethdr {
    sysmidi_port *h_port;
    long h_flags;              /* bit 7: stamped with the current scheduler time */
    long h_count;              /* bytes */
    double h_time;             /* time stamp, ms */
} sysmidi_packethdr;

#define SYSMIDI_INLINEBYTES 16
typedef struct sysmidi_packetdata {
    unsigned char d_bytes[SYSMIDI_INLINEBYTES]; /* packets of up to 16 bytes */
    unsigned char *d_block;    /* longer packets: a block the receiver frees with sysmem_freeptr; else null */
} sysmidi_packetdata;

/* The calls, filled by the layers that own them. */
typedef struct sched_midiseams {
    long (*haspacket)(void);                                        /* sysmidi_haspacket */
    long (*rcvpacket)(sysmidi_packethdr *hdr, sysmidi_packetdata *data); /* sysmidi_rcvpacket: 0 taken, -1 none */
    long (*usingdriver)(void);                                      /* sysmidi_usingdriver */
    void (*init)(void);                                             /* sysmidi_init */
    void (*stop)(void);                                             /* sysmidi_stop */
    /* midiin_sendinput: kind 1 a real-time byte, 2 a packet, 3 a packet inside system exclusive */
    void (*midiin_sendinput)(long kind, struct _scheduler *s, long *state, sysmidi_port *port,
                             unsigned char *bytes, long count);
    /* stdin_sendinput: the data after the status byte */
    void (*stdin_sendinput)(struct _scheduler *s, long *state, sysmidi_port *port, unsigned char *data);
} sched_midiseams;

extern sched_midiseams g_sched_midiseams;

PLIX_EXTERN_C_END

#endif
