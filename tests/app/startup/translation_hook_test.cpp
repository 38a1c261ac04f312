// The language preference on the application object: its list starts with English, it answers the chosen
// language, and a language that is not installed is refused without being stored.
#include <gtest/gtest.h>

#include "app/appobject/appobject.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>

namespace {

TEST(TranslationPreference, TheLanguagePreferenceOfTheApplicationObject)
{
    t_plix *x = plix_get();
    ASSERT_NE(x, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("translation"), gensym("enumvals"), &ac, &av), 0);
    ASSERT_GE(ac, 1);
    EXPECT_STREQ(atom_getsym(av)->s_name, "English (en)");
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("translation"), gensym("basic")), 1);

    symbol *before = translation_getcurrent();
    EXPECT_EQ(object_attr_getsym(x, gensym("translation")), before);
    PostCapture cap;
    object_attr_setsym(x, gensym("translation"), gensym("qq"));
    EXPECT_NE(cap.text().find("qq: no such translation"), std::string::npos);
    EXPECT_EQ(object_attr_getsym(x, gensym("translation")), before);
}

} // namespace
