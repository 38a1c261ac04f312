// The colour editor without the inspector: its attributes follow the named colours, their off colours and the
// style colours; a colour file saved under a plain name lands in "customized-interfaces" and is listed in the
// colour-file menu (through the application object's "listcolorfiles"); loading ignores keys that are no
// attribute, prefers the "interfaces" folder, and names with folder parts are refused.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/search/search.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_editing.h"
#include "postcapture.h"
#include "ui/interface/coloreditor.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <string>
#include <vector>

namespace coloreditor_tests {
namespace {

// Each test drives one editor object through attribute calls and messages, then checks what
// reached the named colour records, the files on disk or a menu. Those records are found by name
// and outlive the editor, so the fixture picks one colour without an off colour and one with,
// keeps their values, and puts them back afterwards. The suite sets up the GUI, then the colours,
// then the editor classes, in that order. Small helpers turn atoms into plain vectors and write
// colour files into folders given by path id.
std::vector<double> ce_get(object *x, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> v;
    // A failed read leaves the vector empty, so a comparison with four expected numbers fails
    // instead of reading stray atoms.
    if (object_attr_getvalueof(x, gensym(attr), &ac, &av) == PLIX_ERR_NONE)
        for (long i = 0; i < ac; i++)
            v.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return v;
}

// The count sent is the vector's own size, so a test can send too few numbers on purpose. The
// result of the call is not checked here; callers read the colour back.
void ce_set(object *x, const char *attr, std::vector<double> v)
{
    std::vector<atom> av(v.size());
    for (size_t i = 0; i < v.size(); i++)
        atom_setfloat(&av[i], v[i]);
    object_attr_setvalueof(x, gensym(attr), (long)av.size(), av.data());
}

// An empty name gives the path of the folder itself, which the tests use to look at the save
// folder and to build paths below it.
std::string ce_full(short path, const char *name)
{
    char full[MAX_PATH_CHARS] = {0};
    path_toabsolutesystempath(path, name, full);
    return full;
}

// The function returns void because a fatal assertion needs that. A failed open ends only this
// helper, not the test that called it.
void ce_writejson(short path, const char *name, const std::string &json)
{
    const std::string file = ce_full(path, name);
    std::FILE *f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr) << file;
    std::fputs(json.c_str(), f);
    std::fclose(f);
}

// The GUI and the test's class are static and shared by the suite; the other fields start afresh
// for each test, since gtest builds a new fixture object every time.
class ColourEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE takes a non-null createInstance as the mark of a standalone application, so it is
        // filled before the GUI starts. One that is already set is kept.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jmenu_init();
        // Colours of the test's own, made before the editor's class unless the start-up made it already (then
        // the colours it was made from are used).
        const t_jrgba on = {0.9, 0.8, 0.7, 1}, off = {0.1, 0.2, 0.3, 1};
        // With JCOLOR_FLAG_NOOFF the colour has no off colour of its own, so the on colour is
        // passed for both.
        if (!jcolor_lookup(gensym("w04test_plain")))
            jcolor_new(gensym("w04test_plain"), &on, &on, JCOLOR_FLAG_NOOFF, "Plain test colour", "Testing");
        if (!jcolor_lookup(gensym("w04test_withoff")))
            jcolor_new(gensym("w04test_withoff"), &on, &off, 0, nullptr, "Testing");
        coloreditor_initclass();
        // The static pointer outlives the suite's teardown, so a repeated run in the same process
        // reuses the class instead of making it again.
        if (!testclass_)
            testclass_ = coloreditor_makeclass("coloreditor_w04test");
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(testclass_, nullptr);
        // The editor is allocated straight from the test's class, without coloreditor_new, which
        // the first test calls for itself.
        editor = static_cast<object *>(object_alloc(testclass_));
        ASSERT_NE(editor, nullptr);
        long n = 0;
        symbol **ids = nullptr;
        jcolor_getnames(&n, &ids);
        // Keeps the first colour of each kind that the editor has an attribute for. Which ones
        // these are depends on the registered names, so the tests use the plain and withoff
        // pointers and no fixed colour names.
        for (long i = 0; i < n; i++) {
            t_jcolor *c = jcolor_lookup(ids[i]);
            if (!c || !object_attr_get(editor, c->c_id))
                continue;
            if (c->c_flags & JCOLOR_FLAG_NOOFF) {
                if (!plain)
                    plain = c;
            } else if (!withoff) {
                withoff = c;
            }
        }
        sysmem_freeptr(ids);
        ASSERT_NE(plain, nullptr) << "the editor has colours without an off colour";
        ASSERT_NE(withoff, nullptr) << "and some have an off colour";
        // Only these two values are kept, so a test that writes another colour, or the other half
        // of one of these, must restore it itself.
        saved_on = plain->c_on;
        saved_off = withoff->c_off;
        save = coloreditor_savefolder();
        ASSERT_NE(save, 0) << "the save folder is made in the preferences folder";
    }
    // gtest runs this even when an assertion in SetUp failed, so the colours may still be null
    // here.
    void TearDown() override
    {
        if (plain)
            plain->c_on = saved_on;
        if (withoff)
            withoff->c_off = saved_off;
        for (const auto &f : written)
            std::remove(f.c_str());
        if (searched)
            path_remove(path_searchlist(), searched, 0);
        object_free(editor);
        jmenu_shutdown();
        jm_shutdown();
        // The loop takes the first model each time and ends only because destroying a bar takes
        // its model off the live list.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
    }
    object *editor = nullptr;
    t_jcolor *plain = nullptr, *withoff = nullptr;
    t_jrgba saved_on{}, saved_off{};
    // A searched value of 0 means that no folder was added to the search path.
    short save = 0, searched = 0;
    // Full paths of the files a test made; TearDown deletes them, so a test adds each one as soon
    // as it exists.
    std::vector<std::string> written;
    static juce::ScopedJuceInitialiser_GUI *gui_;
    static plixclass *testclass_;
};
juce::ScopedJuceInitialiser_GUI *ColourEditor::gui_ = nullptr;
plixclass *ColourEditor::testclass_ = nullptr;

TEST_F(ColourEditor, AttributesFollowTheNamedOffAndStyleColours)
{
    object *made = static_cast<object *>(coloreditor_new());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(gensym("__coloreditor__")->s_thing, made);
    EXPECT_EQ(object_classname(made), gensym("coloreditor"));
    object_free(made);
    // An off colour's attribute is the colour's name with "_off" added: w04test_withoff would give
    // w04test_withoff_off.
    const std::string off = std::string(withoff->c_id->s_name) + "_off";
    const std::string nooff = std::string(plain->c_id->s_name) + "_off";
    EXPECT_NE(object_attr_get(editor, plain->c_id), nullptr);
    EXPECT_NE(object_attr_get(editor, gensym(off.c_str())), nullptr);
    EXPECT_EQ(object_attr_get(editor, gensym(nooff.c_str())), nullptr) << "no off colour, no off attribute";
    ce_set(editor, plain->c_id->s_name, {0.25, 0.5, 0.75, 1});
    EXPECT_EQ(plain->c_on.green, 0.5) << "setting writes the colour";
    EXPECT_EQ(ce_get(editor, plain->c_id->s_name), (std::vector<double>{0.25, 0.5, 0.75, 1}));
    // Had the two numbers been taken, green would now be 1 instead of 0.5.
    ce_set(editor, plain->c_id->s_name, {1, 1});
    EXPECT_EQ(plain->c_on.green, 0.5) << "fewer than four numbers leave it";
    ce_set(editor, off.c_str(), {0.1, 0.2, 0.3, 0.4});
    // 0.3 has no exact binary form, so this equality holds only while the value stays a double all
    // the way from the atom to the colour.
    EXPECT_EQ(withoff->c_off.blue, 0.3);
    // Style colours: every default colour key but the "bgfillcolor_" ones.
    t_dictionary *d = dictionary_new();
    style_defaultcolors_appendtodictionary(d);
    long k = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &k, &keys);
    EXPECT_GT(k, 0);
    long styled = 0;
    for (long i = 0; i < k; i++) {
        SCOPED_TRACE(keys[i]->s_name);
        const bool fill = std::string(keys[i]->s_name).find("bgfillcolor_") != std::string::npos;
        // Checks both directions: a fill key must have no attribute, and every other key must have
        // one.
        EXPECT_EQ(object_attr_get(editor, keys[i]) != nullptr, !fill);
        styled += fill ? 0 : 1;
    }
    sysmem_freeptr(keys);
    object_free(d);
    // Without this the loop would also pass if all the keys were fill colours.
    EXPECT_GT(styled, 0);
    atom rv;
    object_method_typed(editor, gensym("inspector_title"), 0, nullptr, &rv);
    EXPECT_STREQ(atom_getsym(&rv)->s_name, "Interface Colors");
    object_method_typed(editor, gensym("inspector_toolbarid"), 0, nullptr, &rv);
    EXPECT_STREQ(atom_getsym(&rv)->s_name, "coloreditorwindow");
}

TEST_F(ColourEditor, SavedFilesLandInTheSaveFolderAndAreListed)
{
    ce_set(editor, plain->c_id->s_name, {0.125, 0.25, 0.5, 1});
    // The name goes in without an extension, and the file is expected as dark.plixcolors.
    ASSERT_EQ(coloreditor_savecolors_named(editor, "dark"), 0);
    written.push_back(ce_full(save, "dark.plixcolors"));
    EXPECT_EQ(ce_full(save, "").find("customized-interfaces") != std::string::npos, true) << ce_full(save, "");
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("dark.plixcolors", save, &d), PLIX_ERR_NONE);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, plain->c_id, &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 4);
    // Index 1 is green, set to 0.25 above. The atoms are read before the dictionary is freed and
    // are not freed separately.
    EXPECT_EQ(atom_getfloat(av + 1), 0.25);
    object_free(d);

    t_jmenu *m = jmenu_new(gensym("colorfiles"), gensym("colorfiles"), nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, 0, 0, 0, nullptr);
    t_jcommand *c = jcommand_new(gensym("loadcolorfile"), gensym("loadcolorfile"), csym_window, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 0, nullptr);
    ASSERT_NE(m, nullptr);
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    object_method(app, gensym("listcolorfiles"), m, c);
    bool listed = false;
    std::string texts;
    // The count comes from the menu's item list while the texts come from the system menu's
    // entries at the same index, so the two lists must run in step. A menu without an item list
    // counts as empty and fails the check below.
    const long n = m->m_items ? (long)linklist_getsize(m->m_items) : 0;
    for (long i = 0; i < n; i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i));
        texts += std::string(e->j_text->s_name) + " ";
        listed = listed || std::string(e->j_text->s_name) == "dark.plixcolors";
    }
    EXPECT_TRUE(listed) << n << " entries: " << texts;
    // The filter answers true for a file to leave out and false for one to list.
    EXPECT_TRUE(coloreditor_filefilter(0, "notes.txt", 0));
    EXPECT_FALSE(coloreditor_filefilter(0, "dark.plixcolors", 0));
}

TEST_F(ColourEditor, NamesWithFolderPartsAreRefused)
{
    // The cases are a step up, a subfolder, an empty name, a bare parent folder and a backslash as
    // separator.
    for (const char *bad : {"../escape", "a/b", "", "..", "sub\\dir"}) {
        SCOPED_TRACE(bad);
        PostCapture cap;
        EXPECT_EQ(coloreditor_savecolors_named(editor, bad), -1);
        EXPECT_NE(cap.text().find("refused"), std::string::npos);
        atom a, rv;
        atom_setsym(&a, gensym(bad));
        // A second capture, so that the message looked for below comes from the load and not from
        // the save before it.
        PostCapture load;
        EXPECT_NE(object_method_typed(editor, gensym("loadcolorfile"), 1, &a, &rv), PLIX_ERR_NONE);
        EXPECT_NE(load.text().find("refused"), std::string::npos);
    }
}

TEST_F(ColourEditor, LoadingIgnoresUnknownKeysAndPrefersTheInterfacesFolder)
{
    const std::string id = plain->c_id->s_name;
    ce_writejson(save, "w04load.plixcolors",
                 "{\"" + id + "\": [0.5, 0.25, 0.125, 1.0], \"no_such_colour_here\": [1, 1, 1, 1]}");
    written.push_back(ce_full(save, "w04load.plixcolors"));
    atom a, rv;
    atom_setsym(&a, gensym("w04load.plixcolors"));
    ASSERT_EQ(object_method_typed(editor, gensym("loadcolorfile"), 1, &a, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(plain->c_on.red, 0.5);
    EXPECT_EQ(plain->c_on.blue, 0.125);
    EXPECT_EQ(object_attr_get(editor, gensym("no_such_colour_here")), nullptr);

    short interfaces = 0;
    // A non-zero result or a zero id both count as not found.
    if (path_sysnameinpath("interfaces", &interfaces) != 0 || !interfaces) {
        // No interfaces folder on this process's search path: one of the test's own, put there for the test.
        const std::string parent = ce_full(save, "") + "/w04search";
        // An existing folder is accepted because TearDown deletes the files but leaves these
        // folders behind for the next run.
        ASSERT_EQ(::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST, true);
        ASSERT_EQ(::mkdir((parent + "/interfaces").c_str(), 0755) == 0 || errno == EEXIST, true);
        short top = 0;
        char name[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((parent + "/interfaces").c_str(), &top, name), 0);
        path_addsearchpath(top, 0);
        // Noted right after the folder is added, so TearDown takes it off the search path even if
        // the next assertion fails.
        searched = top;
        ASSERT_EQ(path_sysnameinpath("interfaces", &interfaces), 0);
    }
    // The same file name now exists in both folders with different colours: the save folder's has
    // red 0.5 and green 0.25, this one red 0 and green 1. The values after the load therefore tell
    // which file was read.
    ce_writejson(interfaces, "w04load.plixcolors", "{\"" + id + "\": [0.0, 1.0, 0.0, 1.0]}");
    written.push_back(ce_full(interfaces, "w04load.plixcolors"));
    ASSERT_EQ(object_method_typed(editor, gensym("loadcolorfile"), 1, &a, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(plain->c_on.green, 1) << "the interfaces folder's file wins";
    EXPECT_EQ(plain->c_on.red, 0);
}

} // namespace
} // namespace coloreditor_tests
