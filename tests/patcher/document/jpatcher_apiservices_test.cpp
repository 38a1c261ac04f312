// The small services of the accessor interface: the box-namespace test, the send-context counter, whether a
// patcher dictionary is of the modern interface (given, bound to "#PD", or none), and the fallback version.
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

TEST(JpatcherApiServices, BoxNamespaceAndSendContext)
{
    Patcher P;
    ASSERT_TRUE(P.p) << "the test patcher could not be made";
    EXPECT_EQ(jpatcher_is_box_namespace(nullptr), 1);
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 1);
    symbol *saved = P.p->p_classnamespace;
    P.p->p_classnamespace = gensym("box");
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 1);
    P.p->p_classnamespace = gensym("codegen");
    EXPECT_EQ(jpatcher_is_box_namespace(P.p), 0);
    P.p->p_classnamespace = saved;

    const t_atom_long first = jpatcher_inc_plixsendcontext();
    EXPECT_EQ(jpatcher_inc_plixsendcontext(), first + 1);
}

TEST(JpatcherApiServices, ModernInterfaceOfADictionary)
{
    object *savedPD = psym_pound_PD->s_thing;
    psym_pound_PD->s_thing = nullptr;
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1) << "nothing being loaded";

    t_dictionary *plain = dictionary_new();
    EXPECT_EQ(jpatcher_dictionary_modernui(plain), 0);
    dictionary_appendlong(plain, gensym("modernui"), 1);
    EXPECT_EQ(jpatcher_dictionary_modernui(plain), 1) << "read from the dictionary itself without appversion";

    t_dictionary *withversion = dictionary_new();
    t_dictionary *version = jpatcher_fallback_version();
    ASSERT_NE(version, nullptr);
    t_atom_long major = 0;
    EXPECT_EQ(dictionary_getlong(version, gensym("major"), &major), 0);
    EXPECT_EQ(major, 5);
    symbol *arch = nullptr;
    EXPECT_EQ(dictionary_getsym(version, gensym("architecture"), &arch), 0);
    EXPECT_EQ(arch, gensym("x86"));
    dictionary_appenddictionary(withversion, gensym("appversion"), (object *)version);
    dictionary_appendlong(withversion, gensym("modernui"), 1);   // not where it is looked for
    EXPECT_EQ(jpatcher_dictionary_modernui(withversion), 0);
    dictionary_appendlong(version, gensym("modernui"), 1);
    EXPECT_EQ(jpatcher_dictionary_modernui(withversion), 1);

    psym_pound_PD->s_thing = (object *)withversion;
    EXPECT_EQ(jpatcher_dictionary_modernui(nullptr), 1) << "the dictionary being loaded";
    psym_pound_PD->s_thing = savedPD;
    object_free(plain);
    object_free(withversion);
}

} // namespace jpatcher_apiservices_test
