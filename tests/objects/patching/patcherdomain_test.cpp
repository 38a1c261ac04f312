// Inlet arrays of domain objects: after making and after any sequence of resizes, a message through inlet k of
// the object reports inlet k, the object has exactly the inlets asked for, and the array holds the proxy of
// inlet k at element count - 1 - k (the layout made at creation).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/commonsyms.h"
#include "objects/patching/patcherdomain.h"

namespace {

// Two tests drive the inlet and outlet array helpers on a bare class whose int method notes which
// inlet a message came through. After each step expect_inlets compares three views of one object:
// its inlet count, the null-terminated array, and the number reported through each added inlet.
// The array pointer and inletnum are carried from making through the resizes to freeing, and each
// resize is also told the previous count.
struct domainobj {
    object ob;
    long inletnum;
    long heard;   // the inlet the last int came through
};

void dom_int(domainobj *x, t_atom_long)
{
    x->heard = proxy_getinlet(&x->ob);
}

plixclass *domain_class()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("patcherdomain_testobj", nullptr, nullptr, (long)sizeof(domainobj), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(dom_int), "int", A_LONG, 0);
        class_register(csym_nobox, c);
    }
    return c;
}

// count includes the object's own inlet 0, which has no proxy, so the array holds count - 1 of
// them. With count 3, inlet 1 is at element 1 and inlet 2 at element 0.
void expect_inlets(domainobj *x, void **array, long count, const std::string &where)
{
    EXPECT_EQ(inlet_count(&x->ob), count) << where;
    long n = 0;
    while (array && array[n])
        n++;
    EXPECT_EQ(n, count > 1 ? count - 1 : 0) << where;
    for (long k = 1; k < count; k++) {
        auto *in = static_cast<t_inlet *>(inlet_nth(&x->ob, k));
        ASSERT_NE(in, nullptr) << where << " inlet " << k;
        // -1 is no inlet's number, so a message that never arrives can't pass on the value left by
        // the previous round.
        x->heard = -1;
        inlet_int(in, 7);
        EXPECT_EQ(x->heard, k) << where << " inlet " << k;
        EXPECT_EQ(proxy_getinletptr(array[count - 1 - k]), (void *)in) << where << " element " << count - 1 - k;
    }
}

TEST(PatcherDomainInlets, ResizedInletsReportTheirPlace)
{
    const std::vector<std::vector<long>> sequences = {
        {3, 5}, {2, 6, 3}, {4, 1, 4}, {1, 3}, {5, 5, 2, 7},
    };
    for (const std::vector<long> &seq : sequences) {
        auto *x = static_cast<domainobj *>(object_alloc(domain_class()));
        void **array = nullptr;
        ASSERT_EQ(patcherdomain_makeinlets(&x->ob, seq[0], &array, &x->inletnum), 0);
        std::string where = "made " + std::to_string(seq[0]);
        expect_inlets(x, array, seq[0] > 1 ? seq[0] : 1, where);
        for (size_t i = 1; i < seq.size(); i++) {
            ASSERT_EQ(patcherdomain_inlets_resize(&x->ob, seq[i], &array, seq[i - 1], &x->inletnum), 0);
            where += ", resized to " + std::to_string(seq[i]);
            expect_inlets(x, array, seq[i] > 1 ? seq[i] : 1, where);
        }
        patcherdomain_freeinlets(nullptr, array);
        // Freeing the array takes the proxies' inlets off the object too; only inlet 0 remains.
        EXPECT_EQ(inlet_count(&x->ob), 1);
        object_free(x);
    }
}

TEST(PatcherDomainOutlets, ResizeKeepsTheCommonOutletsInPlace)
{
    auto *x = static_cast<domainobj *>(object_alloc(domain_class()));
    void **array = nullptr;
    ASSERT_EQ(patcherdomain_makeoutlets(&x->ob, 3, &array, nullptr), 0);
    for (long i = 0; i < 3; i++)
        EXPECT_EQ(array[i], (void *)outlet_nth(&x->ob, i));
    void *first = array[0];
    ASSERT_EQ(patcherdomain_outlets_resize(&x->ob, 1, &array, 3, nullptr), 0);
    EXPECT_EQ(outlet_count(&x->ob), 1);
    EXPECT_EQ(array[0], first);
    // The shortened array ends in a null where the second outlet was.
    EXPECT_EQ(array[1], nullptr);
    ASSERT_EQ(patcherdomain_outlets_resize(&x->ob, 3, &array, 1, nullptr), 0);
    EXPECT_EQ(outlet_count(&x->ob), 3);
    for (long i = 0; i < 3; i++)
        EXPECT_EQ(array[i], (void *)outlet_nth(&x->ob, i));
    patcherdomain_freeoutlets(nullptr, array);
    // array still holds the pointer just freed. One inlet needs no proxy, so the call itself must
    // set it to null.
    EXPECT_EQ(patcherdomain_makeinlets(&x->ob, 1, &array, &x->inletnum), 0);
    EXPECT_EQ(array, nullptr);
    object_free(x);
}

} // namespace
