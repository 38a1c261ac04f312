/*
** The pointer-argument calling form behind the variadic object-model calls (object_method, object_new,
** the super, this and container method-to-all calls): a fixed number of pointers read from a va_list and
** handed on, and a stored function called with eight pointers, with or without a receiver first. Callers
** that pass fewer pointers leave the rest unread by any method that does not declare them.
** Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_PTRARGS_PRIVATE_H
#define PLIX_KERNEL_PTRARGS_PRIVATE_H

#include "kernel/types.h"

#include <cstdarg>
#include <cstddef>
#include <utility>

namespace ptrargs {

template <typename F, size_t... I, typename... Lead>
inline auto spread(F f, void *const *p, std::index_sequence<I...>, Lead... lead)
{
    return f(lead..., p[I]...);
}

/* f(lead..., N pointers read from ap). */
template <size_t N, typename F, typename... Lead>
inline auto forward(F f, va_list ap, Lead... lead)
{
    void *p[N];
    for (auto &a : p)
        a = va_arg(ap, void *);
    return spread(f, p, std::make_index_sequence<N>(), lead...);
}

/* A stored function called with its real form: eight pointers, or a receiver and eight pointers. */
inline void *call(method f, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7, void *p8)
{
    typedef void *(*eight)(void *, void *, void *, void *, void *, void *, void *, void *);
    return reinterpret_cast<eight>(reinterpret_cast<void (*)(void)>(f))(p1, p2, p3, p4, p5, p6, p7, p8);
}

inline void *call(method f, void *x, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6, void *p7,
                  void *p8)
{
    typedef void *(*nine)(void *, void *, void *, void *, void *, void *, void *, void *, void *);
    return reinterpret_cast<nine>(reinterpret_cast<void (*)(void)>(f))(x, p1, p2, p3, p4, p5, p6, p7, p8);
}

} // namespace ptrargs

#endif
