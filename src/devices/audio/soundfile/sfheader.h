/*
** Sound-file headers: AIFF and AIFC, WAVE (the extensible form included) and AU headers read into one info
** record that says where the sample data lies and how it is laid out, and whole headers written in front of
** sample data the caller writes itself. The record crosses the plug-in interface: its fields keep their order
** and widths. Everything works on the kernel's file handles; no shared state but the four constant GUIDs, so
** any thread may read or write headers at once, each with its own handle and record.
*/
#ifndef PLIX_DEVICES_AUDIO_SOUNDFILE_SFHEADER_H
#define PLIX_DEVICES_AUDIO_SOUNDFILE_SFHEADER_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

#include <stddef.h>
#include <stdint.h>

PLIX_EXTERN_C_BEGIN

/* The info record soundfile_info fills. */
typedef struct _soundfile_info {
    int32_t sr;              /* samples per second, a whole number */
    uint64_t datasize;       /* bytes of sample data */
    uint64_t samplewidth;    /* bytes per sample */
    t_fourcc filetype;       /* the type the file was read as */
    t_fourcc comptype;       /* 'NONE' 'UNSN' 'FL32' 'FL64' 'ULAW' 'ALAW' or '????' */
    int32_t reserved;        /* not filled by the readers */
    char name[128];          /* the name as given, cut to 127 characters */
    int32_t bigendian;       /* 1: samples most significant byte first */
    int32_t channels;        /* interleaved channels */
    uint64_t framecount;     /* datasize / framesize */
    void *instblock;         /* copy of an AIFF 'INST' chunk (sysmem_freeptr), or null */
    void *markblock;         /* copy of an AIFF 'MARK' chunk (sysmem_freeptr), or null */
    uint64_t framesize;      /* channels * samplewidth */
    int64_t dataoffset;      /* position in the file of the first frame */
} t_soundfile_info;

#ifdef __cplusplus
static_assert(offsetof(t_soundfile_info, datasize) == 8, "4 bytes of padding follow the 32-bit rate");
static_assert(offsetof(t_soundfile_info, filetype) == 24, "the record's layout is the plug-in interface's");
static_assert(offsetof(t_soundfile_info, name) == 36, "the record's layout is the plug-in interface's");
static_assert(offsetof(t_soundfile_info, channels) == 168, "the record's layout is the plug-in interface's");
static_assert(offsetof(t_soundfile_info, framecount) == 176, "the record's layout is the plug-in interface's");
static_assert(offsetof(t_soundfile_info, dataoffset) == 208, "the record's layout is the plug-in interface's");
static_assert(sizeof(t_soundfile_info) == 216, "the record's layout is the plug-in interface's");
#endif

/* What a format reader found; the record gets it. */
typedef struct _sf_header {
    int32_t sr;
    int32_t channels;
    int64_t samplewidth;     /* 0 (or below) when the header gave none */
    uint64_t datasize;
    int64_t dataoffset;
    t_fourcc comptype;
    long littleendian;       /* AIFF: 'sowt' was met */
} t_sf_header;

/* Reads the header of a sound file. type 0 asks the file-type look-up. 0; the look-up's or the open's
   non-zero code; a reader's -1; -1 for a type that is no sound type, or a header giving no sample width or
   no channel count. The record then holds what the reader found before it stopped; its two blocks are the
   caller's. */
long soundfile_info(const char *name, short path, t_fourcc type, t_soundfile_info *info);
/* The same, under the plug-in interface's name. */
long sndfile_info(const char *name, short path, t_fourcc type, t_soundfile_info *info);
/* Writes the header of type 'AIFF', 'ULAW' (AU) or 'WAVE' at the handle's position and leaves it after the
   header. 0; -1 for any other type, fewer than 1 channel or a width below 1 (nothing written); a failed
   write's code. */
long sndfile_writeheader(t_filehandle fh, t_fourcc type, long datasize, long channels, long width,
                         long samplerate, t_fourcc comptype);

/* The format readers: fill the record's sample fields from the open handle; 0 or -1. */
short aiff_getinfo(t_filehandle fh, t_soundfile_info *info);
short au_getinfo(t_filehandle fh, t_soundfile_info *info);
short wave_getinfo(t_filehandle fh, t_soundfile_info *info);
/* The walks behind them. inst and mark null: no block wanted. Earlier results stay in h on failure. */
short aiff_parse(t_filehandle fh, t_sf_header *h, void **inst, void **mark);
short au_parse(t_filehandle fh, t_sf_header *h);
short wave_parse(t_filehandle fh, t_sf_header *h);
/* One chunk at *pos (absolute) of a file of eof bytes; *pos moves to the next chunk. 0, or -1 refused. */
short aiff_readchunk(t_filehandle fh, uint64_t eof, uint64_t *pos, t_sf_header *h, void **inst, void **mark);
short wave_readchunk(t_filehandle fh, uint64_t eof, uint64_t *pos, t_sf_header *h);

/* 10 bytes of an IEEE 754 extended number, most significant first. */
double aiff_extended80ToDouble(const unsigned char *bytes);
/* 1 when the two 16-byte GUIDs are equal, else 0. */
short sf_guid_equal(const unsigned char *a, const unsigned char *b);

/* The AIFF writer's header into 72 bytes: its length, 54 (plain AIFF for 'NONE') or 72 (AIFC). Channels and
   width at least 1. */
long sf_aiff_headerbytes(unsigned char *out, long datasize, long channels, long width, long samplerate,
                         t_fourcc comptype);
short sf_aiff_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                          t_fourcc comptype);
short sf_au_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                        t_fourcc comptype);
short sf_wave_writeheader(t_filehandle fh, long datasize, long channels, long width, long samplerate,
                          t_fourcc comptype);

/* The WAVE SubFormat GUIDs in the byte layout inside WAVE files. */
extern const unsigned char s_subtype_pcm[16];
extern const unsigned char s_subtype_float[16];
extern const unsigned char s_subtype_alaw[16];
extern const unsigned char s_subtype_mulaw[16];

/* The browser's question: the file's rate and channels, and the length in ms its frames take at the audio
   engine's rate. 0, or non-zero with the outs untouched. */
long soundfile_info_forbrowser(const char *filename, short path, double *samplerate, long *channels,
                               double *lengthms);

PLIX_EXTERN_C_END

#endif
