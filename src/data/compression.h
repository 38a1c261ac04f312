/*
** Compressed patcher text: JSON text compressed with zlib (level 9), written in the GUI library's memory-block
** base-64 form. The framed form wraps that text in 60-character lines between two marker lines inside
** "<pre><code>" ... "</code></pre>", every line ended by a carriage return; the headless form is the base-64
** text alone. Expansion is bounded: a declared or real size beyond COMPRESSION_MAX_* is refused.
*/
#ifndef PLIX_DATA_COMPRESSION_H
#define PLIX_DATA_COMPRESSION_H

#include "kernel/types.h"

#define COMPRESSION_BEGIN_MARKER "----------begin_plix5_patcher----------"
#define COMPRESSION_END_MARKER "-----------end_plix5_patcher-----------"
#define COMPRESSION_MARKER_LEN 39
#define COMPRESSION_LINE_LEN 60
#define COMPRESSION_MAX_COMPRESSED (64L << 20)  /* bytes a pasted text may declare */
#define COMPRESSION_MAX_EXPANDED (256L << 20)   /* bytes an expansion may produce */

PLIX_EXTERN_C_BEGIN

/* 1 when the begin marker starts somewhere before the first zero byte (with room for a byte after it). */
long compression_istextcompressedjson(const char *text, long length);

/* Compressing: the caller's handle (sysmem_newhandle) is resized to hold the zero-terminated result. 0. */
t_plixerr compression_compressjson(const char *json, long length, t_handle out);
t_plixerr compression_compressjson_headless(const char *json, long length, t_handle out);

/* Expanding into the caller's handle, zero-terminated. -1 when there is no begin marker, memory runs out,
** or a size is beyond the limits above (reported on the console). A damaged stream gives 0 and whatever
** bytes it yielded. */
t_plixerr compression_decompressjson(const char *text, long length, t_handle out);
t_plixerr compression_decompressjson_headless(const char *text, long length, t_handle out);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <string>
/* The same conversions over C++ strings, for the system's own callers. */
namespace plix_compression {
std::string compress(const char *json, long length, bool framed);
/* Answers 0 with the expanded text, or -1 with a reason in err (no marker, too large, no memory). */
long expand(const char *text, long length, bool framed, std::string &out, std::string *err,
            long limit = COMPRESSION_MAX_EXPANDED);
} // namespace plix_compression
#endif

#endif
