// Template names are plain file names, refused with "/", ".." or a leading "." before any folder is made or file written;
// a name gets the patcher suffix once; a new user's first template makes the product and templates folders in
// the documents folder; the default template of a class namespace is set, read and cleared.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_helper.h"
#include "patcher/prototypes/templates.h"
#include "postcapture.h"

namespace templates_test {

// Checks template names from the bare name check up to a save on disk, and the default name kept
// for each namespace. One table drives templates_checkname and templates_filename together;
// templates_savepatcher is then given refused names, and a good one whose folders do not exist
// yet. PostCapture collects what the calls post. Default names are shared by the whole process:
// the refused saves expect that no box default is set, and the last test clears the ones it sets.
TEST(TemplateNames, APlainFileNameGetsItsSuffixOnceAndAnyPathIsRefused)
{
    const struct {
        const char *name;
        long check;
        const char *file;
    } cases[] = {
        {"mine", 0, "mine.plixpat"},
        {"mine.plixpat", 0, "mine.plixpat"},
        {"two words", 0, "two words.plixpat"},
        {"", -1, nullptr},
        {"/etc/passwd", -2, nullptr},
        {"sub/mine", -2, nullptr},
        {"..", -2, nullptr},
        {"../mine", -2, nullptr},
        {"mine/..", -2, nullptr},
        {".hidden", -2, nullptr},
        {".", -2, nullptr},
        {"dotted.name", 0, "dotted.name.plixpat"},
    };
    for (const auto &k : cases) {
        // The known starting text shows whether the buffer was written: "sub/mine" gives -2 from
        // both calls and leaves "untouched", while "mine" gives 0 and "mine.plixpat".
        char out[64] = "untouched";
        EXPECT_EQ(templates_checkname(k.name), k.check) << k.name;
        EXPECT_EQ(templates_filename(k.name, out, (long)sizeof out), k.check) << k.name;
        EXPECT_STREQ(out, k.file ? k.file : "untouched") << k.name;
    }
}

TEST(TemplateNames, ARefusedNameSavesNothingAndSaysWhy)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    const struct {
        const char *name;
        const char *said;
    } cases[] = {
        {"", "can't create template with a blank name"},
        {"../../outside", "../../outside: a template name is a plain file name"},
        {"a/b", "a/b: a template name is a plain file name"},
        {".hidden", ".hidden: a template name is a plain file name"},
    };
    for (const auto &k : cases) {
        PostCapture posts;
        // The 1 asks for the name to become the default, so the check at the end of the loop would
        // notice a refused save that set it all the same.
        EXPECT_NE(templates_savepatcher(p, gensym(k.name), 1), 0) << k.name;
        const std::string said = posts.text();
        EXPECT_NE(said.find(k.said), std::string::npos) << said;
        EXPECT_EQ(templates_getdefaultname(csym_box), csym_emptyname) << "no default from a refused save";
    }
    object_free(p);
}

TEST(TemplateSave, ANewUsersFirstTemplateMakesTheFoldersItGoesIn)
{
    const char *tmp = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(tmp && *tmp);
    std::filesystem::create_directories(tmp);
    std::string pattern = std::string(tmp) + "/templates-XXXXXX";
    // mkdtemp edits pattern in place, so it holds the real folder name only from here on and docs
    // has to be built after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string docs = pattern + "/Documents"; // not there yet
    const char *old = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied before setenv, which may invalidate the text getenv returned. From then on old only
    // tells whether the variable was set.
    const std::string saved = old ? old : "";
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    PostCapture posts;
    EXPECT_EQ(templates_savepatcher(p, gensym("first"), 0), 0) << posts.text();
    object_free(p);
    if (old)
        setenv("XDG_DOCUMENTS_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
    // Neither Documents nor the two folders below it existed before, so finding the file here
    // shows that the save made all three.
    const std::string file = docs + "/Plix/Templates/first.plixpat";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"patcher\""), std::string::npos) << file << ": " << text.str();
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
}

TEST(TemplateDefaults, EachNamespaceKeepsItsOwnAndNoneClearsIt)
{
    symbol *box = csym_box, *other = gensym("templatetest_ns");
    templates_setdefaultname(gensym("first"), box);
    templates_setdefaultname(gensym("second"), other);
    EXPECT_EQ(templates_getdefaultname(box), gensym("first"));
    EXPECT_EQ(templates_getdefaultname(other), gensym("second"));
    // A null namespace must read the same entry as csym_box, not one of its own.
    EXPECT_EQ(templates_getdefaultname(nullptr), gensym("first")) << "no namespace is the box namespace";
    templates_setdefaultname(gensym("<none>"), box);
    EXPECT_EQ(templates_getdefaultname(box), csym_emptyname);
    EXPECT_EQ(templates_getdefaultname(other), gensym("second"));
    templates_setdefaultname(csym_emptyname, other);
    EXPECT_EQ(templates_getdefaultname(other), csym_emptyname);
}

} // namespace templates_test
