// Object defaults: a box class with "defaultname" attributes registers its defaults; a changed default moves
// the boxes still at the old one (as an edit undo reverts) and leaves hand-set ones alone; two changes in one
// transaction arrive as one; the defaults file holds only what differs from the definitions, a skin all of
// it; a patcher's own defaults object outranks the application's; bad file entries and names are refused and
// said. The golden files: a patcher whose boxes a defaults file changes, saved, then undone and saved again.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"

namespace objdefaults_test {

namespace {

typedef struct _defbox {
    t_jbox b;
    double fill[4];
    t_atom_long thickness;
    double edge[4];
} t_defbox;

plixclass *s_defbox_class = nullptr;

void *defbox_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_defbox *)object_alloc(s_defbox_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    // The class's values first (those of named defaults follow the application's), then the box's own.
    attr_dictionary_process(x, dictionary_prototypefromclass(s_defbox_class));
    if (d)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void defbox_free(t_defbox *x)
{
    jbox_free(&x->b);
}

/* "defbox": "fillcolor" (4 numbers) and "thickness" (one) have named defaults; "edgecolor" has one too but
   says "nodefaultname", so it gets no default attribute. */
void defbox_setup()
{
    if (s_defbox_class)
        return;
    plixclass *c = class_new("defbox", PLIX_METHOD(defbox_new), PLIX_METHOD(defbox_free), (long)sizeof(t_defbox),
                             nullptr, A_GIMME, 0);
    ASSERT_NE(c, nullptr);
    jbox_initclass(c, 0);
    class_addattr(c, attr_offset_array_new("fillcolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(t_defbox, fill)));
    class_attr_addattr_parse(c, "fillcolor", "label", gensym("symbol"), 0, "\"Fill Colour\"");
    class_attr_addattr_parse(c, "fillcolor", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "fillcolor", "defaultname", gensym("float64"), 0, "1. 0. 0. 1.");
    class_addattr(
        c, attr_offset_new("thickness", gensym("long"), 0, nullptr, nullptr, (long)offsetof(t_defbox, thickness)));
    class_attr_addattr_parse(c, "thickness", "save", gensym("long"), 0, "1");
    class_attr_addattr_parse(c, "thickness", "defaultname", gensym("long"), 0, "2");
    class_addattr(c, attr_offset_array_new("edgecolor", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           (long)offsetof(t_defbox, edge)));
    class_attr_addattr_parse(c, "edgecolor", "defaultname", gensym("float64"), 0, "0. 0. 1. 1.");
    class_attr_addattr_parse(c, "edgecolor", "nodefaultname", gensym("long"), 0, "1");
    ASSERT_EQ(class_register(gensym("box"), c), 0);
    s_defbox_class = c;
}

t_defbox *defbox_make(t_jpatcher *p, double x, const char *extra = nullptr)
{
    defbox_setup();
    std::string text = "{\"plixclass\":\"defbox\",\"patching_rect\":[" + std::to_string(x) + ",20,40,20]";
    if (extra)
        text += std::string(",") + extra;
    text += "}";
    t_dictionary *d = dictionary_fromjson(text.c_str());
    EXPECT_NE(d, nullptr);
    atom av[2];
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *b = (t_defbox *)object_new_typed(gensym("box"), gensym("defbox"), 2, av);
    object_free(d);
    return b;
}

std::vector<double> fill_of(t_defbox *b)
{
    return {b->fill[0], b->fill[1], b->fill[2], b->fill[3]};
}

/* Sets a default of d from numbers. */
void set_default(object *d, const char *name, std::vector<double> v)
{
    std::vector<atom> a(v.size());
    for (size_t i = 0; i < v.size(); i++)
        atom_setfloat(&a[i], v[i]);
    ASSERT_EQ(object_attr_setvalueof(d, gensym(name), (long)a.size(), a.data()), 0) << name;
}

std::vector<double> default_of(object *d, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    std::vector<double> out;
    if (object_attr_getvalueof(d, gensym(name), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
            out.push_back(atom_getfloat(av + i));
    sysmem_freeptr(av);
    return out;
}

std::string fixture_path(const char *name)
{
    return (std::filesystem::path(PLIX_TEST_FIXTURES).parent_path() / "patcher" / "defaults" / "fixtures" / name)
        .string();
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

/* The appversion numbers of a golden file replaced by this build's, so the files outlive a version change. */
std::string with_this_version(const std::string &text)
{
    const unsigned v = (unsigned)(unsigned short)g_plix_version;
    std::regex numbers("\"major\" : \\d+,(\\s*)\"minor\" : \\d+,(\\s*)\"revision\" : \\d+,");
    std::string now = "\"major\" : " + std::to_string((v >> 8) & 0xf) +
                      ",$1\"minor\" : " + std::to_string((v >> 4) & 0xf) +
                      ",$2\"revision\" : " + std::to_string(v & 0xf) + ",";
    return std::regex_replace(text, numbers, now);
}

/* Compares with a golden file; on a difference the text is written into the build tree to be looked at. */
void expect_golden(const std::string &got, const char *name)
{
    const std::string want = with_this_version(read_file(fixture_path(name)));
    ASSERT_FALSE(want.empty()) << name;
    if (got != want) {
        std::ofstream(std::string("objdefaults_") + name, std::ios::binary) << got;
        ADD_FAILURE() << name << " differs; written to the build tree:\n" << got;
    }
}

/* Every test leaves the application's defaults as defined. */
class ObjectDefaults : public testing::Test {
protected:
    void SetUp() override
    {
        defbox_setup();
        app = defaults_getinstance();
        ASSERT_NE(app, nullptr);
        defaults_defaultdefaults(app);
    }
    void TearDown() override { defaults_defaultdefaults(app); }
    object *app = nullptr;
};

} // namespace

TEST_F(ObjectDefaults, ClassAttributesWithANamedDefaultAreRegistered)
{
    EXPECT_EQ(gensym("defs")->s_thing, app);
    EXPECT_EQ(defaults_sym(gensym("defbox"), gensym("fillcolor")), gensym("defbox_fillcolor"));
    EXPECT_EQ(default_of(app, "defbox_fillcolor"), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(default_of(app, "defbox_thickness"), (std::vector<double>{2}));
    EXPECT_EQ(object_attr_get(app, gensym("defbox_edgecolor")), nullptr) << "nodefaultname";
    EXPECT_EQ(defaults_hasvalue(app, gensym("defbox"), gensym("fillcolor")), 1);
    EXPECT_EQ(defaults_hasvalue(app, gensym("defbox"), gensym("edgecolor")), 0);
    // The category is the class; the patcher's own defaults (its colours) show as "Patcher".
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app, gensym("defbox_fillcolor"), gensym("category"), &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av), gensym("defbox"));
    sysmem_freeptr(av);
    av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app, gensym("jpatcher_locked_iocolor"), gensym("category"), &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av), gensym("Patcher"));
    sysmem_freeptr(av);
    av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app, gensym("defbox_fillcolor"), gensym("label"), &ac, &av), 0);
    EXPECT_STREQ(atom_getsym(av)->s_name, "Fill Colour");
    sysmem_freeptr(av);
    t_jrgba c{};
    ASSERT_EQ(defaults_getcolor(gensym("jpatcher"), gensym("locked_iocolor"), &c), 0);
    EXPECT_NEAR(c.red, 0.45, 1e-9);
    EXPECT_EQ(defaults_getcolor(gensym("jpatcher"), gensym("nosuch"), &c), -1);
}

TEST_F(ObjectDefaults, ComparingAnObjectWithItsDefault)
{
    Patcher p;
    ASSERT_NE(p.p, nullptr);
    t_defbox *plain = defbox_make(p.p, 10);
    t_defbox *green = defbox_make(p.p, 60, "\"fillcolor\":[0,1,0,1],\"thickness\":7");
    ASSERT_TRUE(plain && green);
    EXPECT_EQ(fill_of(plain), (std::vector<double>{1, 0, 0, 1})) << "a new box takes the default";
    struct {
        t_defbox *box;
        const char *attr;
        long at_default;
    } cases[] = {{plain, "fillcolor", 1}, {plain, "thickness", 1}, {green, "fillcolor", 0},
                 {green, "thickness", 0}, {plain, "edgecolor", 0}, {plain, "nosuch", 0}};
    for (auto &k : cases)
        EXPECT_EQ(defaults_comparevalue((object *)k.box, gensym(k.attr)), k.at_default) << k.attr;
    // The value that applies: a container's atoms are lent, a single value is a copy for the caller.
    long ac = 0;
    atom *av = nullptr;
    char owned = 9;
    ASSERT_EQ(defaults_attr_getvalueof((object *)plain, gensym("fillcolor"), &ac, &av, &owned), 0);
    EXPECT_EQ(ac, 4);
    EXPECT_EQ(owned, 0);
    ASSERT_EQ(defaults_attr_getvalueof((object *)plain, gensym("thickness"), &ac, &av, &owned), 0);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(owned, 1);
    EXPECT_EQ(atom_getlong(av), 2);
    sysmem_freeptr(av);
    EXPECT_EQ(defaults_attr_getvalueof((object *)plain, gensym("edgecolor"), &ac, &av, &owned), -1);
}

TEST_F(ObjectDefaults, ANewDefaultMovesOnlyTheBoxesStillAtTheOldOne)
{
    Patcher p;
    ASSERT_NE(p.p, nullptr);
    t_defbox *plain = defbox_make(p.p, 10);
    t_defbox *green = defbox_make(p.p, 60, "\"fillcolor\":[0,1,0,1]");
    ASSERT_TRUE(plain && green);
    set_default(app, "defbox_fillcolor", {0, 0, 1, 1});
    EXPECT_EQ(fill_of(plain), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(fill_of(green), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_EQ(defaults_isdirty(), 1);
    // A box made after the change starts at the new default.
    t_defbox *later = defbox_make(p.p, 110);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(fill_of(later), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(defaults_comparevalue((object *)later, gensym("fillcolor")), 1);
    // The move is an edit of the patcher: undo puts the old colour back.
    auto *c = (t_jpatchercontroller *)p.p->p_controller;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(fill_of(plain), (std::vector<double>{1, 0, 0, 1}));
}

TEST_F(ObjectDefaults, TwoChangesInOneTransactionArriveAsOne)
{
    Patcher p;
    ASSERT_NE(p.p, nullptr);
    t_defbox *red = defbox_make(p.p, 10);
    t_defbox *green = defbox_make(p.p, 60, "\"fillcolor\":[0,1,0,1]");
    ASSERT_TRUE(red && green);
    defaults_update_transaction_begin(app);
    set_default(app, "defbox_fillcolor", {0, 1, 0, 1});
    EXPECT_EQ(fill_of(red), (std::vector<double>{1, 0, 0, 1})) << "nothing moves before the end";
    set_default(app, "defbox_fillcolor", {0, 0, 1, 1});
    defaults_update_transaction_end(app);
    // From the first old value (red) to the last new one (blue): the green box never was at an old default.
    EXPECT_EQ(fill_of(red), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(fill_of(green), (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(ObjectDefaults, TheDefaultsFileHoldsWhatDiffersAndASkinHoldsAll)
{
    set_default(app, "defbox_thickness", {5});
    t_dictionary *file = defaults_todictionary(app, 0);
    t_dictionary *skin = defaults_todictionary(app, 1);
    ASSERT_TRUE(file && skin);
    object *fd = nullptr, *sd = nullptr;
    ASSERT_EQ(dictionary_getdictionary(file, gensym("defaults"), &fd), 0);
    ASSERT_EQ(dictionary_getdictionary(skin, gensym("defaults"), &sd), 0);
    EXPECT_EQ(files_keys((t_dictionary *)fd), (std::vector<std::string>{"defbox_thickness"}));
    std::vector<std::string> all = files_keys((t_dictionary *)sd);
    EXPECT_NE(std::find(all.begin(), all.end(), "defbox_fillcolor"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "jpatcher_boguscolor"), all.end());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    object_free(file);
    object_free(skin);

    // Shutdown writes the file into the preferences folder; start-up reads it back.
    short prefs = 0;
    ASSERT_EQ(preferences_path(nullptr, 1, &prefs), 0);
    defaults_shutdown();
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(prefs, DEFAULTS_FILENAME, full), 0);
    const std::string text = read_file(full);
    ASSERT_FALSE(text.empty()) << full;
    EXPECT_NE(text.find("\"defbox_thickness\" : 5"), std::string::npos) << text; // 5 or 5.0
    EXPECT_EQ(text.find("defbox_fillcolor"), std::string::npos) << text;
    EXPECT_EQ(defaults_isdirty(), 0);
    defaults_defaultdefaults(app);
    EXPECT_EQ(default_of(app, "defbox_thickness"), (std::vector<double>{2}));
    defaults_startup();
    EXPECT_EQ(default_of(app, "defbox_thickness"), (std::vector<double>{5}));
    EXPECT_EQ(defaults_isdirty(), 0);
    defaults_defaultdefaults(app);
    defaults_shutdown(); // the file now holds nothing
    EXPECT_EQ(read_file(full).find("defbox_thickness"), std::string::npos);
}

TEST_F(ObjectDefaults, BadEntriesOfADefaultsFileAreRefusedAndSaid)
{
    struct {
        const char *json;
        const char *said;
    } cases[] = {
        {"{\"defaults\":{\"nosuch_attr\":1,\"defbox_thickness\":9}}", "no default named nosuch_attr"},
        {"{\"defaults\":{\"defbox_fillcolor\":{\"a\":1},\"defbox_thickness\":9}}", "defbox_fillcolor is not numbers"},
        {"{\"defaults\":{\"defbox_fillcolor\":[1,[2],3,4],\"defbox_thickness\":9}}", "defbox_fillcolor is not numbers"},
        {"{\"other\":{\"defbox_thickness\":9}}", "holds no \"defaults\" dictionary"},
    };
    for (auto &k : cases) {
        defaults_defaultdefaults(app);
        t_dictionary *d = dictionary_fromjson(k.json);
        ASSERT_NE(d, nullptr) << k.json;
        PostCapture capture;
        defaults_fromdictionary(app, d);
        const std::string said = capture.text();
        object_free(d);
        EXPECT_NE(said.find(k.said), std::string::npos) << k.json << "\n" << said;
        EXPECT_EQ(default_of(app, "defbox_fillcolor"), (std::vector<double>{1, 0, 0, 1})) << k.json;
        const bool good_rest = std::string(k.json).find("\"defaults\"") != std::string::npos;
        EXPECT_EQ(default_of(app, "defbox_thickness"), (std::vector<double>{good_rest ? 9.0 : 2.0})) << k.json;
    }
}

TEST_F(ObjectDefaults, NamesFromMessagesArePlainFileNames)
{
    for (const char *bad : {"../escape", "a/b", "..", "", "c:\\x"}) {
        PostCapture capture;
        defaults_loadskin(app, gensym(bad));
        EXPECT_NE(capture.text().find("is not a plain file name"), std::string::npos) << bad;
    }
    PostCapture capture;
    defaults_dumpclass(app, gensym("no-such-class-anywhere"), gensym(""));
    EXPECT_NE(capture.text().find("defaults dump: unknown class no-such-class-anywhere"), std::string::npos);
}

TEST_F(ObjectDefaults, DefinitionsNeedAClassAndAnAttribute)
{
    t_dictionary *d = dictionary_fromjson(
        "{\"definitions\":[{\"class\":\"defbox\",\"attr\":\"fillcolor\",\"default\":[0.5,0.5,0.5,1]},"
        "{\"attr\":\"x\",\"default\":1},{\"class\":\"defbox\",\"default\":1},7,"
        "{\"class\":\"jpatcher\",\"attr\":\"deftest_width\",\"default\":3,\"label\":\"Width\","
        "\"enumvals\":[1,2,3]}]}");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(defaults_readdefinitions(d), 2);
    object_free(d);
    EXPECT_EQ(default_of(app, "defbox_fillcolor"), (std::vector<double>{0.5, 0.5, 0.5, 1}));
    EXPECT_EQ(default_of(app, "jpatcher_deftest_width"), (std::vector<double>{3}));
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_attr_getvalueof(app, gensym("jpatcher_deftest_width"), gensym("category"), &ac, &av), 0);
    EXPECT_EQ(atom_getsym(av), gensym("Patcher"));
    sysmem_freeptr(av);
    // The definition is what "defaultdefaults" goes back to.
    set_default(app, "defbox_fillcolor", {0, 0, 0, 1});
    defaults_defaultdefaults(app);
    EXPECT_EQ(default_of(app, "defbox_fillcolor"), (std::vector<double>{0.5, 0.5, 0.5, 1}));
    // The class's own definition again, for the other tests.
    t_dictionary *back =
        dictionary_fromjson("{\"definitions\":[{\"class\":\"defbox\",\"attr\":\"fillcolor\",\"default\":[1,0,0,1]}]}");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(defaults_readdefinitions(back), 1);
    object_free(back);
}

TEST_F(ObjectDefaults, APatchersOwnDefaultsOutrankTheApplications)
{
    Patcher p;
    ASSERT_NE(p.p, nullptr);
    object *local = defaults_new();
    ASSERT_NE(local, nullptr);
    object_method(local, gensym("initnameddefault"), gensym("defbox"), gensym("fillcolor"));
    ASSERT_EQ(defaults_hasvalue(local, gensym("defbox"), gensym("fillcolor")), 1);
    ASSERT_EQ(object_obex_store(p.p, gensym("defaults"), local), 0); // the patcher frees it
    object_attach_byptr_register(p.p, local, gensym("nobox"));
    t_defbox *b = defbox_make(p.p, 10);
    ASSERT_NE(b, nullptr);
    set_default(local, "defbox_fillcolor", {0, 1, 1, 1});
    EXPECT_EQ(fill_of(b), (std::vector<double>{0, 1, 1, 1})) << "the patcher's default moved its box";
    EXPECT_EQ(defaults_comparevalue((object *)b, gensym("fillcolor")), 1);
    // The application's default no longer reaches the box; nor the copy it was made from.
    set_default(app, "defbox_fillcolor", {1, 1, 0, 1});
    EXPECT_EQ(fill_of(b), (std::vector<double>{0, 1, 1, 1}));
    EXPECT_EQ(default_of(local, "defbox_fillcolor"), (std::vector<double>{0, 1, 1, 1}));
    // An attribute the own object lacks falls back to the application's.
    EXPECT_EQ(defaults_comparevalue((object *)b, gensym("thickness")), 1);
    // New boxes of the patcher start from its own defaults.
    auto *proto = (t_dictionary *)object_method(local, gensym("createoverriddenprototype"), s_defbox_class);
    ASSERT_NE(proto, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(proto, gensym("fillcolor"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_EQ(atom_getfloat(av + 1), 1.0);
    object_free(proto);
    object_detach_byptr(p.p, local);
}

// From start-up on the application's attribute table takes no lock (its defaults are the main thread's); a
// default defined later, by a class made after start-up, is still entered and read.
TEST_F(ObjectDefaults, TheApplicationsAttributeTableIsReadOnlyFromStartUp)
{
    defaults_startup();
    object *table = nullptr;
    ASSERT_EQ(object_obex_lookup(app, gensym("attributes"), &table), 0);
    ASSERT_NE(table, nullptr) << "the application's defaults have no attribute table";
    EXPECT_NE(((t_hashtab *)table)->readonly, 0);

    static int n = 0;
    const std::string cls = "latedefbox" + std::to_string(++n);
    atom v;
    atom_setlong(&v, 3);
    ASSERT_EQ(defaults_define(app, gensym(cls.c_str()), gensym("width"), gensym("Width"), gensym(""),
                              gensym(cls.c_str()), 0, nullptr, 1, &v),
              0);
    EXPECT_EQ(default_of(app, (cls + "_width").c_str()), (std::vector<double>{3}));
    EXPECT_EQ(defaults_hasvalue(app, gensym(cls.c_str()), gensym("width")), 1);
    set_default(app, (cls + "_width").c_str(), {4});
    EXPECT_EQ(default_of(app, (cls + "_width").c_str()), (std::vector<double>{4}));
    EXPECT_NE(((t_hashtab *)table)->readonly, 0) << "the table stays read-only as defaults are added";
}

// Saving leaves out an attribute equal to the default that applies to its box (the patcher's own before the
// application's) and writes one that differs from it, even when it equals another defaults object's value.
TEST_F(ObjectDefaults, SavingLeavesOutWhatEqualsTheDefaultThatApplies)
{
    Patcher p;
    ASSERT_NE(p.p, nullptr);
    object *local = defaults_new();
    ASSERT_NE(local, nullptr);
    object_method(local, gensym("initnameddefault"), gensym("defbox"), gensym("fillcolor"));
    ASSERT_EQ(object_obex_store(p.p, gensym("defaults"), local), 0); // the patcher frees it
    object_attach_byptr_register(p.p, local, gensym("nobox"));
    t_defbox *moved = defbox_make(p.p, 10);
    ASSERT_NE(moved, nullptr);
    set_default(local, "defbox_fillcolor", {0, 1, 1, 1});
    ASSERT_EQ(fill_of(moved), (std::vector<double>{0, 1, 1, 1})) << "the patcher's default moved its box";
    t_defbox *appcolour = defbox_make(p.p, 60, "\"fillcolor\":[1,0,0,1],\"thickness\":7");
    t_defbox *own = defbox_make(p.p, 110, "\"fillcolor\":[0.5,0.5,0.5,1],\"thickness\":2");
    ASSERT_TRUE(appcolour && own);

    const std::string text = files_savetext(p.p);
    // Each box's part of the text: from its "box" key to the next one.
    auto part_of = [&](t_defbox *b) {
        const std::string id = "\"id\" : \"" + id_of(&b->b) + "\"";
        const size_t at = text.find(id);
        if (at == std::string::npos)
            return std::string();
        const size_t from = text.rfind("\"box\" :", at);
        const size_t to = text.find("\"box\" :", at);
        return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
    };
    struct {
        t_defbox *box;
        const char *what;
        bool fill_written, thickness_written;
    } cases[] = {
        {moved, "at the patcher's colour and the application's thickness", false, false},
        {appcolour, "at the application's colour, which the patcher's own default outranks", true, true},
        {own, "at a colour of its own and the application's thickness", true, false},
    };
    for (auto &k : cases) {
        const std::string part = part_of(k.box);
        ASSERT_FALSE(part.empty()) << k.what << ": the box is not in the saved text\n" << text;
        EXPECT_EQ(part.find("\"fillcolor\"") != std::string::npos, k.fill_written) << k.what << "\n" << part;
        EXPECT_EQ(part.find("\"thickness\"") != std::string::npos, k.thickness_written) << k.what << "\n" << part;
    }
    object_detach_byptr(p.p, local);
}

// The golden files: a defaults file read while the patcher is open moves the box at the old default (its
// file is unchanged: the attribute still is at its default), leaves the hand-set one; undo puts the old
// colour back, which now differs from the default and is saved.
TEST_F(ObjectDefaults, ADefaultsFileChangesTheBoxesOfAnOpenPatcherAndUndoRevertsIt)
{
    const std::string in = read_file(fixture_path("defaults_boxes.plixpat"));
    ASSERT_FALSE(in.empty());
    t_jpatcher *p = files_loadtext(in);
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 2u);
    auto *atdefault = (t_defbox *)boxes[0];
    auto *handset = (t_defbox *)boxes[1];
    if (id_of(boxes[0]) == "obj-2")
        std::swap(atdefault, handset);
    ASSERT_EQ(id_of(&atdefault->b), "obj-1");
    EXPECT_EQ(fill_of(atdefault), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(defaults_comparevalue((object *)atdefault, gensym("fillcolor")), 1);
    EXPECT_EQ(jbox_isdefaultattribute((object *)atdefault, gensym("fillcolor")), 1);
    expect_golden(files_savetext(p), "defaults_boxes.plixpat");

    Folder folder;
    {
        std::ofstream f(folder.full("mine.plixdefaults"), std::ios::binary);
        f << "{\"defaults\":{\"defbox_fillcolor\":[0.2,0.4,0.6,1.0]}}";
    }
    ASSERT_EQ(defaults_readfile(app, "mine.plixdefaults", folder.path()), 0);
    EXPECT_EQ(fill_of(atdefault), (std::vector<double>{0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(fill_of(handset), (std::vector<double>{0, 1, 0, 1}));
    expect_golden(files_savetext(p), "defaults_boxes.plixpat");

    auto *c = (t_jpatchercontroller *)p->p_controller;
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(fill_of(atdefault), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(defaults_comparevalue((object *)atdefault, gensym("fillcolor")), 0);
    EXPECT_EQ(jbox_isdefaultattribute((object *)atdefault, gensym("fillcolor")), 0);
    expect_golden(files_savetext(p), "defaults_boxes_undone.plixpat");
    object_free(p);
}

} // namespace objdefaults_test
