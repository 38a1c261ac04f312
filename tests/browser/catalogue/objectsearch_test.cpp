// The object search controller: its three placeholder rows made from the watched object's search text, the
// results list refreshed on each new text (not on attribute changes), the watched object forgotten when it
// goes and freed with the controller, and the table of controllers.
#include <gtest/gtest.h>

#include "browser/catalogue/objectsearch.h"
#include "graphics/colour/jrgba.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <string>

namespace {

// Takes the place of the results list and counts the "refresh" messages it gets. The object header
// comes first, so its address can be passed as a plain object.
typedef struct _refreshcount {
    object ob;
    long refreshes;
} t_refreshcount;

void refreshcount_refresh(t_refreshcount *x)
{
    x->refreshes++;
}

t_refreshcount *refreshcount_new()
{
    // The class is made and registered on the first call only; later calls reuse it.
    static plixclass *c = [] {
        plixclass *k = class_new("objectsearchtest_results", nullptr, nullptr, (long)sizeof(t_refreshcount), nullptr, 0, 0);
        class_addmethod(k, PLIX_METHOD(refreshcount_refresh), "refresh", 0);
        class_register(csym_nobox, k);
        return k;
    }();
    auto *x = static_cast<t_refreshcount *>(object_alloc(c));
    x->refreshes = 0;
    return x;
}

// Asks for one row's title as the list would. When freeit comes back as 1 the title belongs to the
// caller, so it is copied and then freed; info and extra must be empty strings and are not freed.
std::string title_of(t_objectsearch *x, long row)
{
    char *title = nullptr, *info = nullptr, *extra = nullptr;
    char freeit = 0;
    object_method(x, gensym("results_getitem"), (t_atom_long)row, (t_atom_long)0, &title, &info, &extra, &freeit);
    std::string out = title ? title : "(none)";
    EXPECT_STREQ(info, "");
    EXPECT_STREQ(extra, "");
    EXPECT_EQ(freeit, 1);
    if (title && freeit)
        sysmem_freeptr(title);
    return out;
}

TEST(ObjectSearch, AnswersThreeRowsOfTheSearchTextAndRefreshesOnEachText)
{
    objectsearch_initclass();
    // Counts are compared with this starting value, so controllers left by other tests do not
    // matter.
    const long before = objectsearch_count();
    // A dictionary will do as the watched object, since all it has to do is send notifications.
    object *watched = (object *)dictionary_new();
    ASSERT_NE(watched, nullptr);
    t_refreshcount *results = refreshcount_new();
    t_objectsearch *x = objectsearch_new(watched, &results->ob);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(objectsearch_count(), before + 1);
    long n = 0, height = 0;
    object_method(x, gensym("results_count"), &n);
    object_method(x, gensym("results_getrowheight"), &height);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(height, 22);
    EXPECT_EQ(title_of(x, 0), "first_");

    object_notify(watched, gensym("searchtext"), gensym("osc"));
    EXPECT_EQ(results->refreshes, 1);
    const struct {
        long row;
        const char *title;
    } cases[] = {{0, "first_osc"}, {1, "second_osc"}, {2, "third_osc"}, {3, "more_osc"}, {-1, "more_osc"}};
    // Rows outside 0 to 2, on either side, get the "more_" title instead of an error.
    for (const auto &c : cases)
        EXPECT_EQ(title_of(x, c.row), c.title) << c.row;
    object_notify(watched, gensym("attr_modified"), gensym("ignored"));
    EXPECT_EQ(results->refreshes, 1) << "an attribute change is no search text";
    EXPECT_EQ(title_of(x, 0), "first_osc");

    // Starts opaque, so an alpha of 0 shows that the call wrote it. The two colours not asked for
    // are passed as null.
    t_jrgba sel = {1, 1, 1, 1};
    object_method(x, gensym("results_itemcolors"), (t_atom_long)0, (t_atom_long)0, nullptr, &sel, nullptr);
    EXPECT_EQ(sel.alpha, 0.0) << "an unselected row has no selection colour";
    // Starts as a non-null pointer so that the null below must come from the call.
    object *drag = (object *)x;
    object_method(x, gensym("results_getdrag"), (t_atom_long)0, &drag);
    EXPECT_EQ(drag, nullptr);

    object_free(x);   // frees the watched object with it
    EXPECT_EQ(objectsearch_count(), before);
    // The results object stays with the test; the controller frees just the watched one.
    object_free(results);
}

TEST(ObjectSearch, AWatchedObjectThatGoesIsForgotten)
{
    object *watched = (object *)dictionary_new();
    t_refreshcount *results = refreshcount_new();
    t_objectsearch *x = objectsearch_new(watched, &results->ob);
    ASSERT_NE(x, nullptr);
    // Freed before the controller on purpose: the controller has to clear its pointer at this
    // moment, or its own free would release the object twice.
    object_free(watched);
    EXPECT_EQ(x->s_watched, nullptr);
    object_free(x);   // must not free it again
    object_free(results);
}

} // namespace
