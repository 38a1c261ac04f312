// The small services of the accessor interface: the box-namespace test, the send-context counter and the
// version record pasting gives a dictionary without one.
#include <gtest/gtest.h>

#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

namespace jpatcher_apiservices_test {

// Calls the small services directly and checks their answers, using a test patcher only for the
// namespace question. The other checks need no patcher.
TEST(JpatcherApiServices, BoxNamespaceAndSendContext)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    EXPECT_EQ(jpatcher_is_box_namespace(nullptr), 1);
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 1);
    // Kept so that the patcher gets its own namespace back before the test ends.
    symbol *saved = P.p->p_classnamespace;
    P.p->p_classnamespace = gensym("box");
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 1);
    P.p->p_classnamespace = gensym("codegen");
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 0);
    P.p->p_classnamespace = saved;

    // Only the step between two calls is checked, since earlier callers may have moved the
    // counter: if the first call gives 7, the second must give 8.
    const t_atom_long first = jpatcher_inc_plixsendcontext();
    EXPECT_EQ(jpatcher_inc_plixsendcontext(), first + 1);
}

TEST(JpatcherApiServices, TheFallbackVersion)
{
    t_dictionary *version = jpatcher_fallback_version();
    ASSERT_NE(version, nullptr);
    // Starting at -1 keeps an entry that was never read from passing as the expected 0.
    t_atom_long major = -1, minor = -1, revision = -1;
    EXPECT_EQ(dictionary_getlong(version, gensym("major"), &major), 0);
    EXPECT_EQ(dictionary_getlong(version, gensym("minor"), &minor), 0);
    EXPECT_EQ(dictionary_getlong(version, gensym("revision"), &revision), 0);
    EXPECT_EQ(major, 5);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(revision, 0);
    symbol *arch = nullptr;
    EXPECT_EQ(dictionary_getsym(version, gensym("architecture"), &arch), 0);
    // Comparing pointers is enough, as gensym returns the same symbol for the same text.
    EXPECT_EQ(arch, gensym("x86"));
    object_free(version);
}

} // namespace jpatcher_apiservices_test
