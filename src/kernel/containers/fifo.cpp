/*
** The FIFO over a linked list of plain data: the list never frees or messages its items, so symbols and
** objects alike can be kept. The count never exceeds the maximum after a call returns.
*/
#include "kernel/containers/fifo.h"
#include "kernel/invariants.h"

#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <cassert>
#include <mutex>

namespace {

// Null until fifo_initclass has made and registered the class, and null for good when class_new
// fails there.
plixclass *s_fifo_class = nullptr;

// Both fifo_new and fifo_clear get their list here, so a replacement list carries the data flag
// too, set before any item is in it.
t_linklist *items_new()
{
    t_linklist *l = linklist_new();
    if (l)
        linklist_flags(l, OBJ_FLAG_DATA);
    return l;
}


} // namespace

extern "C" {

// The class is tried for once per process: a failed attempt also uses up the once flag, so later
// calls answer -1 without trying again.
long fifo_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("fifo", PLIX_METHOD(fifo_new), PLIX_METHOD(fifo_free), sizeof(t_fifo), nullptr,
                                 A_CANT, 0);
        if (!c)
            return;
        class_register(csym_nobox, c);
        s_fifo_class = c;
    });
    return s_fifo_class ? 0 : -1;
}

// With max at 0 or below nothing is kept: fifo_add inserts the item, finds the count above max and
// hands the same item straight back.
t_fifo *fifo_new(t_atom_long max)
{
    if (fifo_initclass() != 0)
        return nullptr;
    auto *x = static_cast<t_fifo *>(object_alloc(s_fifo_class));
    if (!x)
        return nullptr;
    x->f_max = max;
    x->f_reference = 1;
    // On failure f_items is null when object_free runs, which is why fifo_free tests it.
    if (!(x->f_items = items_new())) {
        object_free(x);
        return nullptr;
    }
    return x;
}

void fifo_free(t_fifo *x)
{
    if (x->f_items)
        linklist_chuck(x->f_items);
    x->f_items = nullptr;
}

t_atom_long fifo_getitemcount(t_fifo *x)
{
    return x ? linklist_getsize(x->f_items) : 0;
}

void *fifo_add(t_fifo *x, void *item)
{
    // x may still be null here; fifo_getitemcount and fifo_check both accept that.
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_FIFO, fifo_getitemcount(x), fifo_check(x));
    if (!x || !item)
        return nullptr;
    if (linklist_insertindex(x->f_items, item, 0) < 0)
        return nullptr;
    t_atom_long n = linklist_getsize(x->f_items);
    if (n <= x->f_max)
        return nullptr;
    // One removal is enough because the count was within max before the insert. With max 3 and
    // three items held, n is 4 and the oldest sits at index 3. It is read before the removal,
    // which takes it out of the list.
    void *oldest = linklist_getindex(x->f_items, (long)(n - 1));
    linklist_chuckindex(x->f_items, (long)(n - 1));
    return oldest;
}

void *fifo_add_unique(t_fifo *x, void *item)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_FIFO, fifo_getitemcount(x), fifo_check(x));
    if (!x || !item)
        return nullptr;
    t_atom_long at = linklist_objptr2index(x->f_items, item);
    if (at == 0)
        return nullptr;
    // Taking the old place out first lowers the count, so the add pushes no other item out. With
    // max 3 and a, b, c held, adding c finds it at 2, leaves a, b and ends as c, a, b with null
    // answered.
    if (at > 0)
        linklist_chuckindex(x->f_items, (long)at);
    return fifo_add(x, item);
}

t_atom_long fifo_deleteindex(t_fifo *x, long index)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_FIFO, fifo_getitemcount(x), fifo_check(x));
    return x ? linklist_chuckindex(x->f_items, index) : -1;
}

void fifo_clear(t_fifo *x)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_FIFO, fifo_getitemcount(x), fifo_check(x));
    if (!x)
        return;
    // The new list is made before the old one is given up: if that fails, the FIFO keeps its list
    // and its items.
    t_linklist *fresh = items_new();
    if (!fresh)
        return;
    t_linklist *old = x->f_items;
    x->f_items = fresh;
    linklist_chuck(old);
}

long fifo_contains(t_fifo *x, void *item)
{
    return x && item && linklist_objptr2index(x->f_items, item) >= 0;
}

t_atom_long fifo_getall_newestfirst(t_fifo *x, long *count, void ***items)
{
    if (!x || !count || !items)
        return -1;
    t_atom_long n = linklist_getsize(x->f_items);
    if (n <= 0)
        return -1;
    auto **a = reinterpret_cast<void **>(sysmem_newptr((t_ptr_size)n * sizeof(void *)));
    if (!a)
        return -1;
    // The list may have changed since it was counted, so the number handed back is the number
    // copied, not n. It can be 0, and the caller still has an array to free.
    t_atom_long copied = linklist_makearray(x->f_items, a, (long)n);
    if (copied < 0)
        copied = 0;
    *count = (long)copied;
    *items = a;
    return copied;
}

// Every item must be a symbol: the items are cast without a test.
t_plixerr fifo_symbols_toatoms_newestfirst(t_fifo *x, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_GENERIC;
    long n = 0;
    void **items = nullptr;
    if (fifo_getall_newestfirst(x, &n, &items) < 0)
        return PLIX_ERR_NONE;
    // n can be 0 here, and room for one atom keeps the request from being for zero bytes.
    auto *a = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)(n ? n : 1) * sizeof(atom)));
    if (!a) {
        sysmem_freeptr(items);
        return PLIX_ERR_OUT_OF_MEM;
    }
    for (long i = 0; i < n; i++) {
        atom_setsym(&a[i], static_cast<symbol *>(items[i]));
    }
    sysmem_freeptr(items);
    *ac = n;
    *av = a;
    return PLIX_ERR_NONE;
}

void fifo_symbols_fromatoms(t_fifo *x, long ac, atom *av, long flags)
{
    if (!x || !av || ac <= 0)
        return;
    auto add = (flags & FIFO_FLAG_UNIQUE) ? fifo_add_unique : fifo_add;
    // For atoms a, b, c, forward leaves c newest and backward leaves a newest. Backward therefore
    // restores the order fifo_symbols_toatoms_newestfirst writes. With max 2, forward drops a and
    // backward drops c.
    if (flags & FIFO_FLAG_FORWARD) {
        for (long i = 0; i < ac; i++)
            add(x, atom_getsym(&av[i]));
    } else {
        for (long i = ac - 1; i >= 0; i--)
            add(x, atom_getsym(&av[i]));
    }
}

/* The list holds plain data only and no more items than the maximum (none when it is below 1). */
void fifo_check(t_fifo *x)
{
    if (!x)
        return;
    assert(x->f_items && "a FIFO has its list");
    assert((linklist_getflags(x->f_items) & OBJ_FLAG_DATA) && "the list never frees or messages its items");
    assert(linklist_getsize(x->f_items) <= (x->f_max > 0 ? x->f_max : 0) && "the count never exceeds the maximum");
    linklist_check(x->f_items);
}

} // extern "C"
