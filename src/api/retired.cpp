/*
** The retired entry points and the debugger hook (retired.h). Invariant: a reporting entry posts exactly one
** line per call and touches nothing else; the descriptor is changed only by jitdebugcallback.
*/
#include "api/retired.h"

#include "kernel/services/post.h"

namespace {

long retired(const char *name, long result)
{
    bug("%s: unsupported in this version", name);
    return result;
}

} // namespace

long qtimage_open(const char *, short, void **, void *) { return retired("qtimage_open", -1); }
long qtimage_getrect(const char *, short, void *, void *) { return retired("qtimage_getrect", -1); }
void *qti_extra_new(void)
{
    retired("qti_extra_new", 0);
    return nullptr;
}
void qti_extra_free(void *) { retired("qti_extra_free", 0); }
long qti_extra_matrix_get(void *, void *) { return retired("qti_extra_matrix_get", -1); }
long qti_extra_matrix_set(void *, void *) { return retired("qti_extra_matrix_set", -1); }
long qti_extra_pixelformat_get(void *, void *) { return retired("qti_extra_pixelformat_get", -1); }
long qti_extra_pixelformat_set(void *, long) { return retired("qti_extra_pixelformat_set", -1); }
long qti_extra_rect_get(void *, void *) { return retired("qti_extra_rect_get", -1); }
long qti_extra_rect_set(void *, void *) { return retired("qti_extra_rect_set", -1); }
long qti_extra_scalemode_get(void *, void *) { return retired("qti_extra_scalemode_get", -1); }
long qti_extra_scalemode_set(void *, long) { return retired("qti_extra_scalemode_set", -1); }
long qti_extra_time_get(void *, void *) { return retired("qti_extra_time_get", -1); }
long qti_extra_time_set(void *, double) { return retired("qti_extra_time_set", -1); }
long qti_extra_flags_get(void *, void *) { return retired("qti_extra_flags_get", 0); }
long qti_extra_flags_set(void *, long) { return retired("qti_extra_flags_set", 0); }
long handle2tempfile(char **, char *, short *) { return retired("handle2tempfile", -1); }
int32_t rescopy(t_fourcc, short) { return -1; }
void notify_free(void *) {}
void inspector_open(void *, void *, long) {}

// The debugger reads these by name from the symbol table: kept even though nothing in the program reads them.
__attribute__((used)) struct jit_descriptor __jit_debug_descriptor = {1, JIT_NOACTION, nullptr, nullptr};

__attribute__((noinline, used)) void __jit_debug_register_code(void)
{
    // The debugger's breakpoint lands here: the body keeps the call from being folded or dropped.
    __asm__ volatile("" ::: "memory");
}

void jitdebugcallback(struct jit_descriptor descriptor)
{
    __jit_debug_descriptor.version = descriptor.version;
    __jit_debug_descriptor.action_flag = descriptor.action_flag;
    __jit_debug_descriptor.relevant_entry = descriptor.relevant_entry;
    __jit_debug_descriptor.first_entry = descriptor.first_entry;
    __jit_debug_register_code();
}
