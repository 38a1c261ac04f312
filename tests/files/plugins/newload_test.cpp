// Creation by name: the order of the search (a loaded class first, then a creator the name table names,
// then a bundle on the search path, then an abstraction), the "No such object" report with the package that
// has the object, the loader's one-shot preset, and the patcher binding kept across the search.
#include <gtest/gtest.h>

#include <string>

#include "kernel/containers/dictionary.h"
#include "data/translate/translate_private.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/load/load_helper.h"
#include "files/plugins/plugins_helper.h"
#include "files/load/load.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

struct Loaded {
    object ob;
    long count;
};

// A box class registered by the test itself, standing for a class already loaded.
plixclass *g_loaded = nullptr;
void *loaded_new(symbol *, long ac, atom *)
{
    auto *x = static_cast<Loaded *>(object_alloc(g_loaded));
    if (x)
        x->count = ac;
    return x;
}

// The new-object pseudo-object's stand-in: one creator method, recording its calls.
plixclass *g_creatorclass = nullptr;
int g_creatorcalls = 0;
long g_creatorcount = -1;
void *creator_make(symbol *, long ac, atom *) // creators are called without their receiver
{
    g_creatorcalls++;
    g_creatorcount = ac;
    return object_alloc(g_loaded);
}

class NewloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!g_loaded) {
            g_loaded = class_new("plugorder_loaded", PLIX_METHOD(loaded_new), nullptr, sizeof(Loaded), nullptr, A_GIMME, 0);
            class_register(box(), g_loaded);
            g_creatorclass = class_new("plugtest_newobj", nullptr, nullptr, sizeof(object), nullptr, 0);
            class_addmethod(g_creatorclass, PLIX_METHOD(creator_make), "plugorder_make", A_GIMME, 0);
            class_register(gensym("nobox"), g_creatorclass);
        }
        savedcreator_ = gensym("#N")->s_thing;
        creator_ = static_cast<object *>(object_alloc(g_creatorclass));
        gensym("#N")->s_thing = creator_;
        saveddefault_ = path_getdefault();
        path_setdefault(folder.path(), 0);
        g_creatorcalls = 0;
        g_creatorcount = -1;
    }
    void TearDown() override
    {
        gensym("#N")->s_thing = savedcreator_;
        object_free(creator_);
        path_setdefault(saveddefault_, 0);
        external_loadfailclear();
        g_plugins_seams = g_plugins_seams_defaults;
        fake_patcher_unregister(); // the tests that load abstractions point the loaders at the stand-in
        t_fourcc type = 1;
        short path = 1;
        loader_getpath(&type, &path);
        EXPECT_EQ(type, 0u) << "the preset outlived newload";
        EXPECT_EQ(path, 0);
    }
    TempFolder folder;
    object *creator_ = nullptr;
    object *savedcreator_ = nullptr;
    short saveddefault_ = 0;
};

// What each case sets up besides the folder, and what newload must give.
struct OrderCase {
    const char *typed;          // the box's first word
    const char *tablefile;      // the name table's file for it, or null for no entry
    const char *bundle;         // a copy of the main-only bundle under this name in the search folder, or null
    const char *expectclass;    // the class of the result, or null for none
    int expectcreator;          // creator calls
};

class NewloadOrder : public NewloadTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(NewloadOrder, TheFirstSourceInOrderMakesTheObject)
{
    const OrderCase &c = GetParam();
    if (c.tablefile)
        nametab_add(gensym(c.typed), gensym(c.tablefile), nullptr, 0);
    if (c.bundle)
        copy_test_bundle(folder, "mainonly", c.bundle);
    atom av[2];
    atom_setlong(av, 7);
    atom_setsym(av + 1, gensym("x"));
    PostCapture cap;
    void *x = newload(gensym(c.typed), 2, av);
    std::string posted = cap.text();
    if (c.expectclass) {
        ASSERT_NE(x, nullptr) << posted;
        EXPECT_EQ(object_classname(x), gensym(c.expectclass));
        EXPECT_EQ(posted.find("No such object"), std::string::npos) << posted;
        object_free(x);
    } else {
        EXPECT_EQ(x, nullptr);
        EXPECT_NE(posted.find(std::string("error: ") + c.typed + ": No such object"), std::string::npos) << posted;
    }
    EXPECT_EQ(g_creatorcalls, c.expectcreator);
    if (c.expectcreator) {
        EXPECT_EQ(g_creatorcount, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewloadOrder,
    ::testing::Values(
        // A loaded class wins over a creator and a bundle of the same name; case does not matter.
        OrderCase{"plugorder_loaded", "plugorder_make", "plugorder_loaded", "plugorder_loaded", 0},
        OrderCase{"PlugOrder_Loaded", nullptr, nullptr, "plugorder_loaded", 0},
        // The name table's creator comes before a bundle named like the typed name.
        OrderCase{"plugorder_bycreator", "plugorder_make", "plugorder_bycreator", "plugorder_loaded", 1},
        // A bundle found on the search path, named by the box or through the name table (whose object name
        // for the file is the class name the bundle is loaded under).
        OrderCase{"plugorder_bundle.qxo", nullptr, "plugorder_bundle", "plugorder_bundle", 0},
        OrderCase{"plugorder_alias", "plugorder_aliased.qxo", "plugorder_aliased", "plugorder_alias", 0},
        // Nothing anywhere.
        OrderCase{"plugorder_nothing", nullptr, nullptr, nullptr, 0}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST_F(NewloadTest, AnAbstractionFileIsLoadedWithTheBoxArgumentsAndToldItsClass)
{
    fake_patcher_register();
    fake_reset();
    folder.write("plugabs.plixpat", "{ \"patcher\" : { \"boxes\" : [ ] } }\n");
    atom av[2];
    atom_setlong(av, 5);
    atom_setsym(av + 1, gensym("word"));
    PostCapture cap;
    void *x = newload(gensym("plugabs.plixpat"), 2, av);
    std::string posted = cap.text();
    ASSERT_NE(x, nullptr) << posted;
    EXPECT_EQ(object_classname(x), gensym("jpatcher"));
    Made *m = fake_find(x);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->args.size(), 10u);
    EXPECT_EQ(m->args[1], "5");
    EXPECT_EQ(m->args[2], "word");
    // The set-class flag of newload reaches the patcher (the stand-in has no such method and says so).
    EXPECT_NE(posted.find("setclass"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("No such object"), std::string::npos) << posted;
    object_free(x);
    fake_reset();
}

// "No such object" is an interface text: with a translation in force the report is in its language.
TEST_F(NewloadTest, TheNoSuchObjectReportIsTranslated)
{
    const std::string pairs = "\"No such object\" \"Objet introuvable\"";
    translation_load_text("report.txt", pairs.data(), pairs.size());
    translation_setactive_for_tests(gensym("fr"));
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugnowhere_tr"), 0, nullptr), nullptr);
    std::string posted = cap.text();
    translation_reset_for_tests();
    EXPECT_NE(posted.find("error: plugnowhere_tr: Objet introuvable"), std::string::npos) << posted;
}

TEST_F(NewloadTest, AReferenceTextFileIsNoAbstraction)
{
    fake_patcher_register();
    fake_reset();
    fileformat_add(gensym(".plugref"), gensym("TEXT"), 0, nullptr, gensym("reffile"));
    // Loadable message text: evaluated as an abstraction it would call the creator.
    folder.write("plugdoc.plugref", "#N plugorder_make;\n");
    folder.write("plugdoc.txt", "#N plugorder_make;\n");
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugdoc.plugref"), 0, nullptr), nullptr);
    EXPECT_NE(cap.text().find("error: plugdoc.plugref: No such object"), std::string::npos);
    EXPECT_EQ(g_creatorcalls, 0);
    // The same text of another kind is evaluated.
    void *x = newload(gensym("plugdoc.txt"), 0, nullptr);
    EXPECT_EQ(g_creatorcalls, 1);
    if (x)
        object_free(x);
}

TEST_F(NewloadTest, TheCreatorBindingIsTheTableFileNotTheTypedName)
{
    // A name table entry whose file is no creator falls through to the search path.
    nametab_add(gensym("plugorder_nocreator"), gensym("plugorder_nocreator_file"), nullptr, 0);
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugorder_nocreator"), 0, nullptr), nullptr);
    EXPECT_EQ(g_creatorcalls, 0);
    EXPECT_NE(cap.text().find("plugorder_nocreator: No such object"), std::string::npos);
}

TEST_F(NewloadTest, AMissingObjectNamesTheFirstServerPackageListingItsBundle)
{
    static t_dictionary *packages = nullptr;
    packages = dictionary_new();
    auto add_package = [](const char *name, const char *file) {
        t_dictionary *entry = dictionary_new(), *filelist = dictionary_new();
        atom files[2];
        atom_setsym(files, gensym("unrelated.qxo"));
        atom_setsym(files + 1, gensym(file));
        dictionary_appendatoms(filelist, gensym("externals"), 2, files);
        dictionary_appenddictionary(entry, gensym("filelist"), reinterpret_cast<object *>(filelist));
        dictionary_appenddictionary(packages, gensym(name), reinterpret_cast<object *>(entry));
    };
    add_package("zeta", "plugmissing.qxo");
    add_package("alpha", "plugmissing.qxo");
    add_package("beta", "plugmissing_not.qxo");
    g_plugins_seams.packages_getserverpackages = [] { return packages; };
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugmissing"), 0, nullptr), nullptr);
    std::string posted = cap.text();
    EXPECT_EQ(posted,
              "error: plugmissing: No such object\nbug: plugmissing: object is available in the alpha package\n");
    object_free(packages);
}

TEST_F(NewloadTest, APresetFolderAndTypeLoadTheNextBundleWithoutSearchingAndAreForgotten)
{
    TempFolder elsewhere;
    copy_test_bundle(elsewhere, "mainonly", "plugpreset");
    loader_setpath(PLIX_FOURCC('i', 'L', 'a', 'X'), elsewhere.path());
    void *x = newload(gensym("plugpreset.qxo"), 0, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("plugpreset.qxo"));
    object_free(x);
    // Forgotten: the same name is looked for on the search path again, where it is not.
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugpreset2.qxo"), 0, nullptr), nullptr);
    EXPECT_NE(cap.text().find("No such object"), std::string::npos);
}

TEST_F(NewloadTest, ThePatcherBindingIsTheSameAfterTheSearch)
{
    object *patcher = reinterpret_cast<object *>(creator_);
    gensym("#P")->s_thing = patcher;
    PostCapture cap;
    EXPECT_EQ(newload(gensym("plugorder_absent"), 0, nullptr), nullptr);
    EXPECT_EQ(gensym("#P")->s_thing, patcher);
    void *x = newload(gensym("plugorder_loaded"), 0, nullptr);
    EXPECT_EQ(gensym("#P")->s_thing, patcher);
    object_free(x);
    gensym("#P")->s_thing = nullptr;
}

TEST_F(NewloadTest, ShortMemoryMakesNothingAndReportsNothing)
{
    long found = 0;
    g_plix_memislow = 1;
    PostCapture cap;
    EXPECT_EQ(auxtable_search(&found, gensym("plugorder_loaded"), 0, nullptr), nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(newload(gensym("plugorder_loaded"), 0, nullptr), nullptr);
    EXPECT_EQ(extload("x.qxo", folder.path(), gensym("x"), 0, nullptr, 0), nullptr);
    g_plix_memislow = 0;
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(auxtable_checksym(gensym("PLUGORDER_LOADED")), gensym("plugorder_loaded"));
    EXPECT_EQ(auxtable_checksym(gensym("plugorder_unknown")), nullptr);
}

} // namespace
