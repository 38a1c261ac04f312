// The quick map: both directions, dropping, and stale pairs left in place.
#include <gtest/gtest.h>

#include "kernel/objects/object.h"
#include "kernel/containers/quickmap.h"
#include "kernel/symbols/symbol.h"

namespace {

TEST(QuickMap, FindsEitherSideFromTheOther)
{
    t_quickmap *m = quickmap_new();
    ASSERT_NE(m, nullptr);
    symbol *x = gensym("qm_x"), *y = gensym("qm_y"), *z = gensym("qm_z");
    EXPECT_EQ(quickmap_add(m, x, y), 0);
    void *found = nullptr;
    EXPECT_EQ(quickmap_lookup_key1(m, x, &found), 0);
    EXPECT_EQ(found, y);
    EXPECT_EQ(quickmap_lookup_key2(m, y, &found), 0);
    EXPECT_EQ(found, x);

    // Adding x again replaces its forward entry only. The map now holds x to z, z to x and the
    // older y to x, so both y and z lead back to x.
    EXPECT_EQ(quickmap_add(m, x, z), 0);   // y's backward entry stays
    EXPECT_EQ(quickmap_lookup_key1(m, x, &found), 0);
    EXPECT_EQ(found, z);
    EXPECT_EQ(quickmap_lookup_key2(m, y, &found), 0);
    EXPECT_EQ(found, x);

    // Dropping the pair removes both directions, so neither x nor z is found afterwards.
    EXPECT_EQ(quickmap_drop(m, x, z), 0);
    EXPECT_NE(quickmap_lookup_key1(m, x, &found), 0);
    EXPECT_NE(quickmap_lookup_key2(m, z, &found), 0);
    object_free(m);
}

TEST(QuickMap, NeverFreesWhatItMapsAndReadsWhenReadOnly)
{
    t_quickmap *m = quickmap_new();
    t_quickmap *inner = quickmap_new();   // an object as a key: must survive the map
    quickmap_add(m, inner, gensym("qm_obj"));
    // Lookups must still work in read-only mode, which is switched off again before the map is
    // freed.
    quickmap_readonly(m, 1);
    void *found = nullptr;
    EXPECT_EQ(quickmap_lookup_key2(m, gensym("qm_obj"), &found), 0);
    EXPECT_EQ(found, inner);
    quickmap_readonly(m, 0);
    object_free(m);
    // The intact magic value shows that freeing the map left its key alive, so the test frees
    // inner itself.
    EXPECT_EQ(inner->q_ob.o_magic, OB_MAGIC);
    object_free(inner);
}

} // namespace
