/*
** Float-to-integer conversion for the kernel's own use: truncation toward zero that cannot overflow
** (a plain cast of an out-of-range double is undefined). NaN gives 0, out-of-range values the nearest bound.
*/
#ifndef PLIX_KERNEL_SATURATE_H
#define PLIX_KERNEL_SATURATE_H

#include "kernel/types.h"

#include <climits>
#include <cmath>

inline t_atom_long plix_trunc_to_long(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return LLONG_MAX;
    if (d <= -9223372036854775808.0)
        return LLONG_MIN;
    return (t_atom_long)d;
}

#endif
