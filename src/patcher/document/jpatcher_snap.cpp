/*
** Filters of box lists and the geometric questions built on them: the generic selector driver, exclusion,
** rectangle tests, the near-to tests, snapping of points to boxes, cords and the grid, the offset of new
** boxes, spans, neighbours and the boxes hanging below a set. Main thread. The filters narrow a caller's
** atom array in place, keeping order, and never read past the count they were given.
*/
#include "patcher/patcher.h"

#include "kernel/symbols/atom.h"

#include <cassert>

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_apply_selector(void *ignored, t_jpatcher_selectorfn fn, void *record, long *count, atom *argv)
{
    (void)ignored;
    if (!fn || !count || !argv)
        return -1;
    long n = *count;
    long kept = 0;
    for (long i = 0; i < n; i++) {
        t_jbox *b = static_cast<t_jbox *>(atom_getobj(argv + i));
        if (b && fn(b, record)) {
            if (kept != i)
                argv[kept] = argv[i];
            kept++;
        }
    }
    assert(kept <= (n > 0 ? n : 0));
    *count = kept;
    return 0;
}

PLIX_EXTERN_C_END
