/*
** Stack segments on ucontext: the call's context runs on an anonymous mapping with a guard page below it and
** returns to the caller through its link. The sanitizers are told of every switch (AddressSanitizer's and
** ThreadSanitizer's fiber calls), so they see the segment as the running stack. Invariant: t_segment is the
** innermost call running on this thread, and the segments of a thread nest like the calls.
*/
#include "platform/platform_stacks.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define PLIX_STACKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLIX_STACKS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define PLIX_STACKS_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLIX_STACKS_TSAN 1
#endif
#endif

#ifdef PLIX_STACKS_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#ifdef PLIX_STACKS_TSAN
extern "C" {
void *__tsan_get_current_fiber(void);
void *__tsan_create_fiber(unsigned flags);
void __tsan_destroy_fiber(void *fiber);
void __tsan_switch_to_fiber(void *fiber, unsigned flags);
}
#endif

namespace {

struct segment_call {
    void (*fn)(void *);
    void *arg;
    ucontext_t caller;
    ucontext_t callee;
    char *low;                /* the usable stack, above the guard page */
    size_t size;
    segment_call *outer;      /* the call the caller itself ran on, or null */
    std::exception_ptr thrown;
#ifdef PLIX_STACKS_ASAN
    void *fake_stack = nullptr;
    const void *caller_bottom = nullptr;
    size_t caller_size = 0;
#endif
#ifdef PLIX_STACKS_TSAN
    void *caller_fiber = nullptr;
    void *fiber = nullptr;
#endif
};

thread_local segment_call *t_segment = nullptr;

/* The segment's first frame. makecontext passes ints only: the call's address comes in two halves. */
void entry(unsigned high, unsigned low)
{
    auto *c = reinterpret_cast<segment_call *>((static_cast<uintptr_t>(high) << 32) | low);
#ifdef PLIX_STACKS_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &c->caller_bottom, &c->caller_size);
#endif
    try {
        c->fn(c->arg);
    } catch (...) {
        c->thrown = std::current_exception();   // an exception never unwinds past the segment's first frame
    }
#ifdef PLIX_STACKS_ASAN
    // Null: this stack is done with, and its fake frames go with it.
    __sanitizer_start_switch_fiber(nullptr, c->caller_bottom, c->caller_size);
#endif
#ifdef PLIX_STACKS_TSAN
    __tsan_switch_to_fiber(c->caller_fiber, 0);
#endif
    // Returning resumes the caller through the context's link.
}

} // namespace

extern "C" {

int platform_stack_call(size_t size, void (*fn)(void *), void *arg)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t usable = (size + page - 1) / page * page;
    const size_t mapped = usable + page;
    char *const map = static_cast<char *>(mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0));
    if (map == MAP_FAILED)
        return errno;
    segment_call c{};
    c.fn = fn;
    c.arg = arg;
    c.low = map + page;
    c.size = usable;
    if (mprotect(map, page, PROT_NONE) != 0 || getcontext(&c.callee) != 0) {
        const int err = errno;
        munmap(map, mapped);
        return err;
    }
    c.callee.uc_stack.ss_sp = c.low;
    c.callee.uc_stack.ss_size = c.size;
    c.callee.uc_link = &c.caller;
    const uintptr_t self = reinterpret_cast<uintptr_t>(&c);
    makecontext(&c.callee, reinterpret_cast<void (*)()>(entry), 2, static_cast<unsigned>(self >> 32),
                static_cast<unsigned>(self & 0xffffffffu));
    c.outer = t_segment;
    t_segment = &c;
#ifdef PLIX_STACKS_TSAN
    c.caller_fiber = __tsan_get_current_fiber();
    c.fiber = __tsan_create_fiber(0);
    __tsan_switch_to_fiber(c.fiber, 0);
#endif
#ifdef PLIX_STACKS_ASAN
    __sanitizer_start_switch_fiber(&c.fake_stack, c.low, c.size);
#endif
    const int switched = swapcontext(&c.caller, &c.callee);
    const int err = switched != 0 ? errno : 0;
#ifdef PLIX_STACKS_ASAN
    __sanitizer_finish_switch_fiber(c.fake_stack, nullptr, nullptr);
    // The segment's frames never returned through their epilogues: their red zones would outlive the mapping.
    __asan_unpoison_memory_region(c.low, c.size);
#endif
#ifdef PLIX_STACKS_TSAN
    if (switched != 0)
        __tsan_switch_to_fiber(c.caller_fiber, 0);
    __tsan_destroy_fiber(c.fiber);
#endif
    t_segment = c.outer;
    munmap(map, mapped);
    if (err)
        return err;
    if (c.thrown)
        std::rethrow_exception(c.thrown);
    return 0;
}

int platform_stack_segmentbounds(void **low, size_t *size)
{
    const segment_call *c = t_segment;
    if (!c)
        return -1;
    *low = c->low;
    *size = c->size;
    return 0;
}

} // extern "C"

#undef PLIX_STACKS_ASAN
#undef PLIX_STACKS_TSAN
