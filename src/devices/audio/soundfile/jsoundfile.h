/*
** The sound-file object "jsoundfile" (namespace "nobox"): opens a sound file in any of the GUI library's basic
** formats or the raw format, reads it as floating-point frames with its loop and marker data, writes its file
** anew and plays it through a chain of playback sources that the audio engine's thread pulls blocks from.
** Every method is called directly with C arguments (type code 9), never by message. The object takes no lock:
** "open", "close" and freeing delete what "playsamples" uses, so the caller never runs them while
** "playsamples" may run.
*/
#ifndef PLIX_DEVICES_AUDIO_SOUNDFILE_JSOUNDFILE_H
#define PLIX_DEVICES_AUDIO_SOUNDFILE_JSOUNDFILE_H

#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

struct JsoundfileState;

typedef struct _jsoundfile {
    object s_ob;
    struct JsoundfileState *s_state; /* the file, its reader and the playback chain */
    char s_forcefloat;               /* "forcefloat": samples are floats whatever the reader says */
} t_jsoundfile;

/* Makes the class (once); the object's constructor sets the format to 'FLAC'. */
void jsoundfile_initclass(void);

/* The methods, as the class registers them. */
long jsoundfile_open(t_jsoundfile *x, long path, const char *name, long channels, long blockframes);
void jsoundfile_close(t_jsoundfile *x);
void jsoundfile_readfloats(t_jsoundfile *x, float *dst, int64_t start, long frames, long channels);
long jsoundfile_writefloats(t_jsoundfile *x, const float *src, long frames, long channels, long bits,
                            long isfloat);
long jsoundfile_sr(t_jsoundfile *x, double rate);
long jsoundfile_getsr(t_jsoundfile *x);
long jsoundfile_format(t_jsoundfile *x, long code);
long jsoundfile_getformat(t_jsoundfile *x);
long jsoundfile_getchannelcount(t_jsoundfile *x);
int64_t jsoundfile_getlength(t_jsoundfile *x);
long jsoundfile_getbitspersample(t_jsoundfile *x);
long jsoundfile_getisfloatdata(t_jsoundfile *x);
long jsoundfile_searchmarkers(t_jsoundfile *x, long id);
void jsoundfile_start(t_jsoundfile *x);
void jsoundfile_stop(t_jsoundfile *x);
void jsoundfile_pause(t_jsoundfile *x);
void jsoundfile_resume(t_jsoundfile *x);
void jsoundfile_loop(t_jsoundfile *x, long on);
void jsoundfile_speed(t_jsoundfile *x, const double *ratio);
void jsoundfile_getposition(t_jsoundfile *x, double *position);
void jsoundfile_preparetoplay(t_jsoundfile *x, unsigned long blockframes, const double *rate);
void jsoundfile_playsamples(t_jsoundfile *x, long channels, long frames, double **buffers);
void jsoundfile_setcallback(t_jsoundfile *x, object *owner, void (*fn)(object *));

/* The instrument values, in the order of the "get..." methods: sustain loop mode, start, end; release loop
   mode, start, end; base pitch, detune, low pitch, high pitch, low velocity, high velocity, gain. */
enum { JSOUNDFILE_INSTRUMENT_VALUES = 13 };
long jsoundfile_instrumentvalue(t_jsoundfile *x, long index);

PLIX_EXTERN_C_END

#endif
