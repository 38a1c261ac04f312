/*
** Retired entry points that older plug-ins still call: the image-import calls, the calls on that import's
** option record, handle2tempfile, rescopy, notify_free and inspector_open. The features are gone; each
** reporting entry ignores its arguments, posts "<name>: unsupported in this version" as a bug report (no
** object) once per call and returns its fixed value; the silent ones post nothing. Any thread.
**
** Beside them the debugger hook for code generated at run time, in the layout the GDB JIT interface
** publishes: the debugger reads __jit_debug_descriptor and breaks in __jit_debug_register_code, which stays a
** real function that is called (never folded away). Both keep their names in the program's symbol table and
** are not exported; jitdebugcallback, exported, copies a whole descriptor in and calls the hook. Keeping the
** list of code entries and choosing the action is the caller's part. No lock.
*/
#ifndef PLIX_API_RETIRED_H
#define PLIX_API_RETIRED_H

#include <stdint.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

long qtimage_open(const char *name, short path, void **image, void *extra);
long qtimage_getrect(const char *name, short path, void *rect, void *extra);
void *qti_extra_new(void);
void qti_extra_free(void *extra);
long qti_extra_matrix_get(void *extra, void *matrix);
long qti_extra_matrix_set(void *extra, void *matrix);
long qti_extra_pixelformat_get(void *extra, void *format);
long qti_extra_pixelformat_set(void *extra, long format);
long qti_extra_rect_get(void *extra, void *rect);
long qti_extra_rect_set(void *extra, void *rect);
long qti_extra_scalemode_get(void *extra, void *mode);
long qti_extra_scalemode_set(void *extra, long mode);
long qti_extra_time_get(void *extra, void *time);
long qti_extra_time_set(void *extra, double time);
long qti_extra_flags_get(void *extra, void *flags);
long qti_extra_flags_set(void *extra, long flags);
long handle2tempfile(char **h, char *name, short *path);
int32_t rescopy(t_fourcc type, short id);
void notify_free(void *x);
void inspector_open(void *x, void *patcher, long flags);

/* ---- The debugger hook ---- */

enum { JIT_NOACTION = 0, JIT_REGISTER_FN = 1, JIT_UNREGISTER_FN = 2 };

struct jit_code_entry {
    struct jit_code_entry *next_entry;
    struct jit_code_entry *prev_entry;
    const char *symfile_addr;
    uint64_t symfile_size;
};

struct jit_descriptor {
    uint32_t version;                          /* 1 */
    uint32_t action_flag;                      /* JIT_* */
    struct jit_code_entry *relevant_entry;
    struct jit_code_entry *first_entry;
};

extern struct jit_descriptor __jit_debug_descriptor;
void __jit_debug_register_code(void);
void jitdebugcallback(struct jit_descriptor descriptor);

PLIX_EXTERN_C_END

#endif
