// The language preference on the application object: its list starts with English, it answers the chosen
// language, and a language that is not installed is refused without being stored.
#include <gtest/gtest.h>

#include "app/startup/translation_hook.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstdlib>
#include <string>

namespace {

TEST(TranslationPreference, TheLanguagePreferenceOfTheApplicationObject)
{
    // A class of its own, as the application object's class gets the preference when it is built.
    plixclass *c = class_new("translation_pref_test", PLIX_METHOD(+[]() -> void * { return nullptr; }), nullptr,
                             (long)sizeof(object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    translation_definepreference(c);
    object *x = (object *)object_alloc(c);
    ASSERT_NE(x, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(x, gensym("translation"), gensym("enumvals"), &ac, &av), 0);
    ASSERT_GE(ac, 1);
    std::string first = atom_getsym(av)->s_name;  // the name in the session's language
    EXPECT_EQ(first.substr(first.size() - 5), " (en)") << first;
    sysmem_freeptr(av);
    EXPECT_EQ(object_attr_attr_getlong(x, gensym("translation"), gensym("basic")), 1);

    symbol *before = translation_getcurrent();
    EXPECT_EQ(object_attr_getsym(x, gensym("translation")), before);
    PostCapture cap;
    object_attr_setsym(x, gensym("translation"), gensym("qq"));
    EXPECT_NE(cap.text().find("qq: no such translation"), std::string::npos);
    EXPECT_EQ(object_attr_getsym(x, gensym("translation")), before);
    object_free(x);
}

} // namespace

namespace {

TEST(TranslationPreference, ThePreferredLanguageIsACodeAndAName)
{
    char *code = nullptr, *name = nullptr;
    translation_getpreferredlanguage(&code, &name);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_GE(std::string(code).size(), 2u);
    EXPECT_FALSE(std::string(name).empty());
    std::free(code);
    std::free(name);
}

} // namespace
