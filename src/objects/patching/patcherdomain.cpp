/*
** Inlet and outlet arrays of domain objects (see patcherdomain.h). Invariants, asserted in debug builds: an
** inlet array is ordered by falling proxy number with no gaps, and its last element is the lowest inlet.
*/
#include "objects/patching/patcherdomain.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"

#include <cassert>
#include <vector>

namespace {

// A null array counts as 0 elements, so a resize can start from an array that was never made.
long array_size(void **a)
{
    long n = 0;
    while (a && a[n])
        n++;
    return n;
}

void **new_array(const std::vector<void *> &items)
{
    // The extra cleared element is the terminating null. With no items the result is an array
    // holding just that null, not a null pointer, so null here means that memory ran out.
    auto **a = reinterpret_cast<void **>(sysmem_newptrclear(static_cast<t_ptr_size>((items.size() + 1) * sizeof(void *))));
    if (!a)
        return nullptr;
    for (size_t i = 0; i < items.size(); i++)
        a[i] = items[i];
    return a;
}

// Decides whether proxies are numbered from 1 or from 0. A null object or one without a class
// counts as having its own first inlet.
bool has_own_first_inlet(object *x)
{
    plixclass *c = x ? object_class(x) : nullptr;
    return !(c && c->c_noinlet);
}

#ifndef NDEBUG
// With first 1 and three proxies the expected numbers are 3, 2, 1. An empty or null array passes.
bool numbered_in_order(void **a, long first)
{
    const long n = array_size(a);
    for (long i = 0; i < n; i++)
        if (static_cast<t_proxy *>(a[i])->p_index != first + n - 1 - i)
            return false;
    return true;
}
#endif

} // namespace

PLIX_EXTERN_C_BEGIN

t_plixerr patcherdomain_makeinlets(object *x, long count, void ***out, long *inletnum)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!x || count < 2)
        return 0;
    std::vector<void *> proxies;
    // Made from the last inlet down: each proxy_new goes before the ones made already, so the box shows them
    // in inlet order.
    for (long k = count - 1; k >= 1; k--)
        if (void *p = proxy_new(x, k, inletnum))
            proxies.push_back(p);
    *out = new_array(proxies);
    assert(numbered_in_order(*out, 1));
    return *out || proxies.empty() ? 0 : -1;
}

t_plixerr patcherdomain_inlets_resize(object *x, long count, void ***array, long oldcount, long *inletnum)
{
    if (!x || !array)
        return -1;
    // The number of the lowest proxy, and also the count of inlets that need none. For count 4 a
    // class with its own first inlet wants 3 proxies, numbered 1 to 3; one without wants 4,
    // numbered 0 to 3.
    const long first = has_own_first_inlet(x) ? 1 : 0;
    const long want = count - first > 0 ? count - first : 0;
    std::vector<void *> old;
    for (long i = 0, n = array_size(*array); i < n; i++)
        old.push_back((*array)[i]);
    (void)oldcount;   // the array's own length is what exists
    const long have = static_cast<long>(old.size());
    std::vector<void *> kept;   // lowest number last, as at creation
    if (want < have) {
        // The surplus are the highest inlets: the array's head.
        for (long i = 0; i < have - want; i++)
            proxy_delete(old[static_cast<size_t>(i)]);
        // With proxies 3, 2, 1 and one wanted, elements 0 and 1 are deleted above and proxy 1
        // stays.
        kept.assign(old.begin() + (have - want), old.end());
    } else {
        std::vector<void *> added;
        // Growing from proxies 2, 1 to four makes 3 and then 4. They are reversed and put ahead of
        // the old ones, which gives 4, 3, 2, 1.
        for (long k = first + have; k < first + want; k++)
            if (void *p = proxy_append(x, k, inletnum))
                added.push_back(p);
        kept.assign(added.rbegin(), added.rend());
        kept.insert(kept.end(), old.begin(), old.end());
    }
    void **a = new_array(kept);
    if (!a && !kept.empty())
        return -1;
    // The old array held only pointers. The proxies that stay are already in the new one, so just
    // the memory goes.
    if (*array)
        sysmem_freeptr(*array);
    *array = a;
    assert(numbered_in_order(*array, first));
    return 0;
}

void patcherdomain_freeinlets(void *, void **array)
{
    for (long i = 0; array && array[i]; i++)
        proxy_delete(array[i]);
    if (array)
        sysmem_freeptr(array);
}

t_plixerr patcherdomain_makeoutlets(object *x, long count, void ***out, symbol *type)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!x || count < 1)
        return 0;
    std::vector<void *> outs(static_cast<size_t>(count), nullptr);
    // Created from the last outlet to the first, but each is stored at its own index, so element 0
    // is outlet 0.
    for (long i = count - 1; i >= 0; i--)
        outs[static_cast<size_t>(i)] = c_outlet_new(x, type);
    *out = new_array(outs);
    return *out ? 0 : -1;
}

t_plixerr patcherdomain_outlets_resize(object *x, long count, void ***array, long oldcount, symbol *type)
{
    if (!x || !array)
        return -1;
    (void)oldcount;
    std::vector<void *> outs;
    for (long i = 0, n = array_size(*array); i < n; i++)
        outs.push_back((*array)[i]);
    const long want = count > 0 ? count : 0;
    // Outlets go from the end, so those that stay keep their index.
    while (static_cast<long>(outs.size()) > want) {
        outlet_delete(static_cast<t_outlet *>(outs.back()));
        outs.pop_back();
    }
    while (static_cast<long>(outs.size()) < want) {
        // Stopping at the first failure keeps nulls out of the array; a null inside it would read
        // as its end.
        void *o = outlet_append(x, nullptr, type);
        if (!o)
            break;
        outs.push_back(o);
    }
    // No outlets left gives a null array here, which array_size reads as 0 the next time.
    void **a = outs.empty() ? nullptr : new_array(outs);
    if (*array)
        sysmem_freeptr(*array);
    *array = a;
    return 0;
}

void patcherdomain_freeoutlets(void *, void **array)
{
    if (array)
        sysmem_freeptr(array);
}

PLIX_EXTERN_C_END
