// The language preference on the application object: its list starts with English, it answers the chosen
// language, and a language that is not installed is refused without being stored.
#include <gtest/gtest.h>

#include "app/prefs/prefs.h"
#include "app/translation/translation_hook.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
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

// The translation module reads its folders with the C library: they must come as native names of the folders
// the path layer knows, never in the system's own form.
TEST(TranslationFolders, FoldersAreTheNativeNamesOfThePathLayersFolders)
{
    translation_fill_seams();
    ASSERT_NE(g_translation_seams.folder, nullptr);
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    const struct {
        long which;
        short path;
    } cases[] = {{TRANSLATION_FOLDER_SUPPORT, path_getsupportpath()}, {TRANSLATION_FOLDER_PREFERENCES, prefs}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.which);
        ASSERT_NE(c.path, 0);
        char got[4096];
        ASSERT_EQ(g_translation_seams.folder(c.which, got, sizeof got), 0);
        char native[MAX_PATH_CHARS];
        ASSERT_EQ(path_toabsolutesystempath(c.path, "", native), 0);
        std::string want = native;
        while (want.size() > 1 && want.back() == '/')
            want.pop_back();
        EXPECT_EQ(std::string(got), want);
        EXPECT_TRUE(std::filesystem::is_directory(got)) << got;
        // Too small a buffer is refused, never filled with a cut name.
        char small[4];
        EXPECT_NE(g_translation_seams.folder(c.which, small, sizeof small), 0);
    }
}

TEST(TranslationSearchPath, TranslatedFoldersReplaceTheSearchPathsOwn)
{
    translation_fill_seams();
    ASSERT_NE(g_translation_seams.path_addfolder, nullptr);
    ASSERT_NE(g_translation_seams.path_removenamed, nullptr);
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / ("plix-trpath-" + std::to_string(::getpid()));
    fs::create_directories(root / "plixtrhelp" / "inner");
    short id = 0, inner = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((root / "plixtrhelp").c_str(), &id, file), 0);
    ASSERT_EQ(path_getpath(id, "inner", &inner), 0);
    auto listed = [](short path) {
        for (t_pathlink *l = *path_searchlist(); l; l = l->l_next)
            if (l->l_path == path)
                return true;
        return false;
    };
    g_translation_seams.path_addfolder((root / "plixtrhelp").c_str(), 1);
    EXPECT_TRUE(listed(id));
    EXPECT_TRUE(listed(inner));
    g_translation_seams.path_removenamed("plixtrhelp", 1);
    EXPECT_FALSE(listed(id));
    EXPECT_FALSE(listed(inner));
    std::error_code ec;
    fs::remove_all(root, ec);
}

} // namespace
