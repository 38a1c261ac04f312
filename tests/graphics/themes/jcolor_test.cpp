// The named-colour table: entries read from dictionaries (integer and float forms, missing parts), set and
// get, notices and linked attributes, theme files saved in id order and read back, theme loading answering
// whether the file was read, the theme list and preference of start-up, and the "themecolor" box.
// Ids are unique to each test: the table is the process's one table and keeps every colour it was given.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/* A folder of its own under the test temporary folder, with its path id. */
struct ThemeFolder {
    // Made before a test and removed after it. The process id in the name keeps test runs that go
    // on at the same time apart, and whatever an earlier run left under that name is deleted
    // first, so tests can count the files in the folder.
    fs::path dir;
    short path = 0;
    explicit ThemeFolder(const std::string &name)
    {
        dir = fs::path(::testing::TempDir()) / ("jcolor_test_" + name + "_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        char file[MAX_PATH_CHARS] = "";
        // Gives the short path id that the theme calls take in place of a folder name. The file
        // part is not used.
        path_frompathname(dir.c_str(), &path, file);
    }
    ~ThemeFolder() { fs::remove_all(dir); }
    void write(const std::string &name, const std::string &text) const
    {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the next call reads it. An existing file is overwritten.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// The caller frees the result. Text that does not parse fails the test but still returns null,
// since EXPECT does not stop it.
t_dictionary *entry(const std::string &json)
{
    t_dictionary *d = dictionary_fromjson(json.c_str());
    EXPECT_NE(d, nullptr) << json;
    return d;
}

// The dictionary is freed right after the call, so what the table keeps, labels included, must not
// depend on it.
void from_json(const std::string &json)
{
    t_dictionary *d = entry(json);
    jcolor_fromdictionary(d);
    object_free(d);
}

// Starts from -1 in each part: getcolor leaves its output alone for an unknown id, so a missing
// entry shows as -1 and cannot be taken for black.
t_jrgba on_of(const char *id)
{
    t_jrgba c = {-1, -1, -1, -1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return c;
}

void expect_colour(const t_jrgba &c, double r, double g, double b, double a)
{
    EXPECT_NEAR(c.red, r, 1e-9);
    EXPECT_NEAR(c.green, g, 1e-9);
    EXPECT_NEAR(c.blue, b, 1e-9);
    EXPECT_NEAR(c.alpha, a, 1e-9);
}

/* A client of the table that counts the notices of each id. */
struct t_counter {
    // The object header comes first because the object system treats a t_counter pointer as an
    // object pointer. The vector is held by pointer since object_alloc gets only a class with a
    // byte size and runs no C++ constructor.
    object ob;
    void *obex;
    std::vector<symbol *> *seen;
};

// A colour notice carries no message and has the id symbol as its data. Anything with a message is
// ignored, so other traffic does not disturb the counts.
void *counter_notify(t_counter *x, symbol *, symbol *msg, void *, void *data)
{
    if (!msg && data)
        x->seen->push_back((symbol *)data);
    return nullptr;
}

plixclass *counter_class()
{
    // Made on the first call and kept for the process, so the name is registered once however many
    // tests ask for the class.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("jcolor_test_counter", nullptr, nullptr, (long)sizeof(t_counter), nullptr, 0);
        class_obexoffset_set(c, (long)offsetof(t_counter, obex));
        // A_CANT marks the method as untyped: it is called with the plain C arguments of
        // counter_notify, not with a list of atoms.
        class_addmethod(c, PLIX_METHOD(counter_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, c);
    }
    return c;
}

// Listens to the table for the length of a scope. Tests create it after the entries they prepare,
// so the notices of that preparation are not counted.
struct Counter {
    std::vector<symbol *> seen;
    t_counter *x;
    Counter()
    {
        // Comes first, so that the table is set up before jcolor_table() is asked for below.
        jcolor_initclass();
        x = (t_counter *)object_alloc(counter_class());
        x->seen = &seen;
        object_attach_byptr_register(x, jcolor_table(), csym_nobox);
    }
    ~Counter()
    {
        // The table outlives this object, so the listener is detached before it is freed; a later
        // notice would otherwise write through a dead pointer into seen.
        object_detach_byptr(x, jcolor_table());
        object_free(x);
    }
    long count(const char *id) const
    {
        long n = 0;
        // gensym gives one symbol per name, so comparing pointers compares ids.
        for (symbol *s : seen)
            n += s == gensym(id);
        return n;
    }
};

TEST(Jcolor, EntriesReadIntegersAsByteValuesAndFloatsAsGiven)
{
    // An integer is divided by 255: 255 gives 1.0 and 128 gives about 0.502. With only three
    // numbers the alpha is 1.
    from_json(R"({"id":"jct_int","oncolor":[255,128,0]})");
    expect_colour(on_of("jct_int"), 1.0, 128.0 / 255.0, 0.0, 1.0);
    from_json(R"({"id":"jct_float","oncolor":[0.5,0.5,0.5]})");
    expect_colour(on_of("jct_float"), 0.5, 0.5, 0.5, 1.0);
    // The two colours are of different kinds in one entry: the floats stay as they are, while the
    // integers 0 0 255 0 become 0 0 1 0, alpha included.
    from_json(R"({"id":"jct_four","oncolor":[0.1,0.2,0.3,0.4],"offcolor":[0,0,255,0]})");
    t_jrgba on, off;
    ASSERT_EQ(jcolor_getcolor(gensym("jct_four"), &on, &off), 0);
    expect_colour(on, 0.1, 0.2, 0.3, 0.4);
    expect_colour(off, 0, 0, 1, 0);
    // Fewer than three numbers, or none: opaque black.
    from_json(R"({"id":"jct_short","oncolor":[0.9,0.9]})");
    expect_colour(on_of("jct_short"), 0, 0, 0, 1);
    from_json(R"({"id":"jct_none"})");
    expect_colour(on_of("jct_none"), 0, 0, 0, 1);
    // No id: nothing made.
    long before = 0, after = 0;
    // The array of names belongs to the caller and is freed after each call. Only the counts
    // matter here, as the table also holds the entries of other tests.
    symbol **ids = nullptr;
    jcolor_getnames(&before, &ids);
    sysmem_freeptr(ids);
    from_json(R"({"oncolor":[1,1,1]})");
    jcolor_getnames(&after, &ids);
    sysmem_freeptr(ids);
    EXPECT_EQ(after, before);
}

TEST(Jcolor, OffColourOnlyWhenTheEntryHasOne)
{
    from_json(R"({"id":"jct_nooff","oncolor":[1.0,0.0,0.0,1.0],"label":"No Off","category":"Tests"})");
    t_jcolor *c = jcolor_lookup(gensym("jct_nooff"));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->c_flags & JCOLOR_FLAG_NOOFF);
    EXPECT_STREQ(c->c_label, "No Off");
    EXPECT_STREQ(c->c_category, "Tests");
    // The sevens are a marker. For an entry without an off colour, getcolor still answers 0 but
    // does not write the second output.
    t_jrgba on, off = {7, 7, 7, 7};
    EXPECT_EQ(jcolor_getcolor(gensym("jct_nooff"), &on, &off), 0);
    expect_colour(off, 7, 7, 7, 7);
    t_jrgba other = {0.5, 0.5, 0.5, 0.5};
    // Giving an off colour to such an entry does not turn it on: the sevens survive the next
    // query, and the on colour stays red.
    jcolor_setcolor(gensym("jct_nooff"), nullptr, &other);
    EXPECT_EQ(jcolor_getcolor(gensym("jct_nooff"), &on, &off), 0);
    expect_colour(off, 7, 7, 7, 7);
    expect_colour(on, 1, 0, 0, 1);
}

TEST(Jcolor, SetNotifiesKnownIdsOnly)
{
    from_json(R"({"id":"jct_set","oncolor":[0,0,0,1],"offcolor":[0,0,0,1]})");
    // Created after the entry, so the count of 2 below comes from the two setcolor calls alone.
    Counter n;
    t_jrgba on = {0.2, 0.4, 0.6, 0.8};
    jcolor_setcolor(gensym("jct_set"), &on, nullptr);
    jcolor_setcolor(gensym("jct_set"), nullptr, nullptr);   // a notice, also with nothing given
    EXPECT_EQ(n.count("jct_set"), 2);
    expect_colour(on_of("jct_set"), 0.2, 0.4, 0.6, 0.8);
    // Setting does not create. An unknown id gives no notice and no entry, and a query for it
    // answers -1 without touching either output.
    jcolor_setcolor(gensym("jct_set_unknown"), &on, nullptr);
    EXPECT_EQ(n.count("jct_set_unknown"), 0);
    EXPECT_EQ(jcolor_lookup(gensym("jct_set_unknown")), nullptr);
    t_jrgba untouched = {3, 3, 3, 3};
    EXPECT_EQ(jcolor_getcolor(gensym("jct_set_unknown"), &untouched, &untouched), -1);
    expect_colour(untouched, 3, 3, 3, 3);
}

/* ---- Linked attributes: an owner with a colour attribute whose setter counts its calls. */

struct t_owner {
    // The attribute made in owner_class writes four float64 values at the offset of bg, which
    // relies on t_jrgba being four doubles in a row.
    object ob;
    void *obex;
    t_jrgba bg;
    long sets;
};

// Counts before converting, so a call with unusable atoms is counted too. The result of the
// conversion is what the caller gets.
t_plixerr owner_setbg(t_owner *x, void *, long ac, atom *av)
{
    x->sets++;
    return atoms_to_jrgba(ac, av, &x->bg);
}

plixclass *owner_class()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("jcolor_test_owner", nullptr, nullptr, (long)sizeof(t_owner), nullptr, 0);
        class_obexoffset_set(c, (long)offsetof(t_owner, obex));
        // The setter is given and the getter is null, so writes through the attribute pass
        // owner_setbg and show up in sets.
        class_addattr(c, attr_offset_array_new("bg", gensym("float64"), 4, 0, nullptr, PLIX_METHOD(owner_setbg), 0,
                                               (long)offsetof(t_owner, bg)));
        class_register(csym_nobox, c);
    }
    return c;
}

TEST(Jcolor, LinkedAttributesFollowTheirId)
{
    from_json(R"({"id":"jct_link","oncolor":[0.1,0.2,0.3,1.0]})");
    auto *o = (t_owner *)object_alloc(owner_class());
    // A value the table cannot have supplied, so the check after the link proves that linking
    // itself writes the current colour.
    o->bg = {9, 9, 9, 9};
    jcolor_linkcolor((object *)o, gensym("jct_link"), gensym("bg"));
    expect_colour(o->bg, 0.1, 0.2, 0.3, 1.0);
    EXPECT_EQ(o->sets, 1);
    t_jrgba on = {0.5, 0.6, 0.7, 0.8};
    jcolor_setcolor(gensym("jct_link"), &on, nullptr);
    expect_colour(o->bg, 0.5, 0.6, 0.7, 0.8);
    EXPECT_EQ(o->sets, 2);
    // Linking the same attribute again records it once.
    jcolor_linkcolor((object *)o, gensym("jct_link"), gensym("bg"));
    // Reset after the second link, since linking may write the attribute itself. A link recorded
    // twice would make the next setcolor call the setter twice and give 2.
    o->sets = 0;
    jcolor_setcolor(gensym("jct_link"), &on, nullptr);
    EXPECT_EQ(o->sets, 1);

    // An id not in the table yet: the attribute stays until the id's first notice.
    jcolor_linkcolor((object *)o, gensym("jct_link_later"), gensym("bg"));
    expect_colour(o->bg, 0.5, 0.6, 0.7, 0.8);
    from_json(R"({"id":"jct_link_later","oncolor":[0,1.0,0]})");
    expect_colour(o->bg, 0, 1, 0, 1);
    // Freeing the owner frees its listener, which stops listening.
    object_free(o);
    // Nothing is checked afterwards: the point is that this notice no longer reaches the freed
    // owner. A listener still attached would write into released memory.
    jcolor_setcolor(gensym("jct_link"), &on, nullptr);
}

/* ---- Theme files */

TEST(JcolorTheme, LoadAnswersWhetherTheFileWasRead)
{
    // The four files cover colours alone, an empty dictionary, style defaults with no colours, and
    // text cut off before its closing brackets.
    ThemeFolder f("load");
    f.write("colours.plixtheme", R"({"colors":[{"id":"jct_load_a","oncolor":[0.25,0.25,0.25,1.0]}]})");
    f.write("empty.plixtheme", R"({})");
    f.write("styles.plixtheme", R"({"colors":[],"styledefaults":{}})");
    f.write("broken.plixtheme", R"({"colors":[{"id":"jct_load_broken","oncolor":[1,1,1]})");
    // Colours without style defaults, with or without asking for them: a load that worked.
    EXPECT_EQ(jcolor_loadtheme("colours.plixtheme", f.path, JCOLOR_THEME_STYLES), 0);
    EXPECT_EQ(jcolor_loadtheme("colours.plixtheme", f.path, 0), 0);
    EXPECT_EQ(jcolor_loadtheme("empty.plixtheme", f.path, JCOLOR_THEME_STYLES), 0);
    EXPECT_EQ(jcolor_loadtheme("styles.plixtheme", f.path, 0), 0);
    expect_colour(on_of("jct_load_a"), 0.25, 0.25, 0.25, 1.0);
    // A file that is missing or cannot be parsed: an error, and nothing changed.
    EXPECT_NE(jcolor_loadtheme("missing.plixtheme", f.path, JCOLOR_THEME_STYLES), 0);
    // The entry inside the broken file is complete, yet it must not appear in the table: the file
    // has to parse as a whole before any colour is taken from it.
    EXPECT_NE(jcolor_loadtheme("broken.plixtheme", f.path, JCOLOR_THEME_STYLES), 0);
    EXPECT_EQ(jcolor_lookup(gensym("jct_load_broken")), nullptr);
}

TEST(JcolorTheme, StyleDefaultsGoThroughTheSeamOnlyWhenAsked)
{
    ThemeFolder f("styles");
    f.write("t.plixtheme", R"({"colors":[],"styledefaults":{"x":1}})");
    // Static because the lambda below has to become a plain function pointer and so cannot capture
    // a local. It keeps its value between runs of the test, which is why it is set to 0 on its own
    // line.
    static long s_reads;
    s_reads = 0;
    // The seams are shared by the whole process, so they are copied here and put back at the end,
    // or later tests would call this lambda.
    jcolor_seams saved = g_jcolor_seams;
    // Adds the value of "x", 1 in the file, so a sum of 1 shows both that the call came once and
    // that it was given the right dictionary.
    g_jcolor_seams.styledefaults_fromdictionary = [](t_dictionary *d) {
        t_atom_long v = 0;
        dictionary_getlong(d, gensym("x"), &v);
        s_reads += v;
    };
    EXPECT_EQ(jcolor_loadtheme("t.plixtheme", f.path, 0), 0);
    EXPECT_EQ(s_reads, 0);
    EXPECT_EQ(jcolor_loadtheme("t.plixtheme", f.path, JCOLOR_THEME_STYLES), 0);
    EXPECT_EQ(s_reads, 1);
    g_jcolor_seams = saved;
}

TEST(JcolorTheme, LoadNotifiesEveryIdOnce)
{
    ThemeFolder f("notify");
    // The string between the two entries is no dictionary. It is passed over, and the entry after
    // it is still read.
    f.write("t.plixtheme", R"({"colors":[{"id":"jct_n1","oncolor":[1,0,0]},"not an entry",)"
                           R"({"id":"jct_n2","oncolor":[0,255,0]}]})");
    Counter n;
    auto *o = (t_owner *)object_alloc(owner_class());
    jcolor_linkcolor((object *)o, gensym("jct_n2"), gensym("bg"));
    // The link is made while the id may still be unknown. Clearing the counter leaves only the
    // writes of the load, and there must be exactly one.
    o->sets = 0;
    ASSERT_EQ(jcolor_loadtheme("t.plixtheme", f.path, 0), 0);
    EXPECT_EQ(n.count("jct_n1"), 1);
    EXPECT_EQ(n.count("jct_n2"), 1);
    EXPECT_EQ(o->sets, 1);
    expect_colour(o->bg, 0, 1, 0, 1);
    object_free(o);
}

TEST(JcolorTheme, SavedInIdOrderAndReadBackWhole)
{
    // The entries are made in the order b, a, B, so neither creation order nor an order that
    // ignores case would pass the checks on the file.
    from_json(R"({"id":"jct_save_b","oncolor":[0.1,0.2,0.3,0.4],"offcolor":[0.5,0.6,0.7,0.8],)"
              R"("label":"Bee","category":"Save"})");
    from_json(R"({"id":"jct_save_a","oncolor":[1.0,0.5,0.25,1.0]})");
    from_json(R"({"id":"jct_save_B","oncolor":[0.0,0.0,0.0,0.5],"label":"Upper"})");
    ThemeFolder f("save");
    // Saving over an existing file must replace it, not add to it or refuse.
    f.write("out.plixtheme", "old contents");
    ASSERT_EQ(jcolor_savetheme("out.plixtheme", f.path, 0), 0);
    std::string text = f.read("out.plixtheme");
    // Byte order of ids: upper case before lower case.
    size_t pB = text.find("\"jct_save_B\""), pa = text.find("\"jct_save_a\""), pb = text.find("\"jct_save_b\"");
    ASSERT_NE(pB, std::string::npos);
    // In byte values B is 0x42, a is 0x61 and b is 0x62, which gives B, a, b.
    EXPECT_LT(pB, pa);
    EXPECT_LT(pa, pb);
    // The flags are not stored. That an entry has no off colour is told by the missing "offcolor"
    // key, which the load below has to turn back into the flag.
    EXPECT_EQ(text.find("\"flags\""), std::string::npos);
    // Only the saved file is left in the folder: the temporary one was renamed over it.
    long files = 0;
    for (auto &e : fs::directory_iterator(f.dir))
        files += e.is_regular_file();
    EXPECT_EQ(files, 1);

    // The dictionary read here is the test's to free. The atoms and entries taken from it are used
    // only before that.
    t_dictionary *d = nullptr;
    ASSERT_EQ(dictionary_read("out.plixtheme", f.path, &d), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(d, gensym("colors"), &ac, &av), 0);
    bool found_a = false;
    for (long i = 0; i < ac; i++) {
        auto *e = (t_dictionary *)atom_getobj(av + i);
        symbol *id = nullptr;
        dictionary_getsym(e, gensym("id"), &id);
        if (id == gensym("jct_save_a")) {
            found_a = true;
            // Parts that an entry lacks are left out of the file and not written as empty values,
            // so that reading it back gives null pointers again.
            EXPECT_FALSE(dictionary_hasentry(e, gensym("offcolor")));
            EXPECT_FALSE(dictionary_hasentry(e, gensym("label")));
        }
        if (id == gensym("jct_save_b")) {
            symbol **keys = nullptr;
            long nk = 0;
            dictionary_getkeys_ordered(e, &nk, &keys);
            // An ASSERT, because the loop below indexes order with k and the array has five names.
            ASSERT_EQ(nk, 5);
            const char *order[] = {"id", "oncolor", "offcolor", "category", "label"};
            for (long k = 0; k < nk; k++)
                EXPECT_STREQ(keys[k]->s_name, order[k]);
            dictionary_freekeys(e, nk, keys);
        }
    }
    EXPECT_TRUE(found_a);
    object_free(d);

    // Change them, then read the file back: every colour, label and category as saved.
    t_jrgba grey = {0.5, 0.5, 0.5, 0.5};
    // Calling jcolor_new on an existing id overwrites the whole entry: both colours turn grey, the
    // off colour is flagged as absent, the label changes and the category goes. The load then has
    // every part to restore.
    jcolor_new(gensym("jct_save_b"), &grey, &grey, JCOLOR_FLAG_NOOFF, "Changed", nullptr);
    jcolor_setcolor(gensym("jct_save_a"), &grey, nullptr);
    ASSERT_EQ(jcolor_loadtheme("out.plixtheme", f.path, 0), 0);
    t_jcolor *b = jcolor_lookup(gensym("jct_save_b"));
    ASSERT_NE(b, nullptr);
    expect_colour(b->c_on, 0.1, 0.2, 0.3, 0.4);
    expect_colour(b->c_off, 0.5, 0.6, 0.7, 0.8);
    // The flag set just above must be cleared again because the file has an off colour for this
    // id.
    EXPECT_FALSE(b->c_flags & JCOLOR_FLAG_NOOFF);
    EXPECT_STREQ(b->c_label, "Bee");
    EXPECT_STREQ(b->c_category, "Save");
    expect_colour(on_of("jct_save_a"), 1.0, 0.5, 0.25, 1.0);
    t_jcolor *a = jcolor_lookup(gensym("jct_save_a"));
    // For this id the file has no off colour, label or category, and the reload must not make any
    // up.
    EXPECT_TRUE(a->c_flags & JCOLOR_FLAG_NOOFF);
    EXPECT_EQ(a->c_label, nullptr);
    EXPECT_EQ(a->c_category, nullptr);
}

TEST(JcolorTheme, ThemeListPreferenceAndDefaultTheme)
{
    ThemeFolder f("init");
    fs::create_directories(f.dir / "themes");
    // The colour in the default theme is the sign that start-up really loads that file; dark has
    // none, and the text file must not be counted as a theme.
    f.write("themes/default.plixtheme", R"({"colors":[{"id":"jct_init_default","oncolor":[0,0,1.0]}]})");
    f.write("themes/dark.plixtheme", R"({"colors":[]})");
    f.write("themes/readme.txt", "not a theme");
    jcolor_seams saved = g_jcolor_seams;
    // Connects the seams to the real file functions. The lambdas are needed because the seams pass
    // the folder as a void pointer, while the path calls use t_pathfolder.
    g_jcolor_seams.path_getpath = path_getpath;
    g_jcolor_seams.path_openfolder = [](short p) -> void * { return path_openfolder(p); };
    g_jcolor_seams.path_foldernextfile = [](void *folder, t_fourcc *type, char *name, short flags) -> short {
        return path_foldernextfile((t_pathfolder *)folder, type, name, flags);
    };
    g_jcolor_seams.path_closefolder = [](void *folder) { path_closefolder((t_pathfolder *)folder); };
    atom dark;
    atom_setsym(&dark, gensym("dark"));
    // The preference says dark before start-up, yet the checks below expect the current theme to
    // be default, with its colour in the table.
    jcolor_attr_settheme(nullptr, nullptr, 1, &dark);
    jcolor_initthemes(f.path);
    EXPECT_EQ(jcolor_theme_count(), 2);
    char *names = jcolor_theme_getenumstring();
    ASSERT_NE(names, nullptr);
    std::string joined = names;
    sysmem_freeptr(names);
    // The order in which a folder lists its files is not fixed, so both orders pass. The names
    // come without their extension, with a space between them.
    EXPECT_TRUE(joined == "default dark" || joined == "dark default") << joined;
    EXPECT_EQ(jcolor_theme_current(), gensym("default"));
    expect_colour(on_of("jct_init_default"), 0, 0, 1, 1);

    // The preference only records the name.
    t_jrgba before = on_of("jct_init_default");
    jcolor_attr_settheme(nullptr, nullptr, 1, &dark);
    long ac = 0;
    // The getter is given no memory: it allocates the atom, and the test frees it below.
    atom *av = nullptr;
    ASSERT_EQ(jcolor_attr_gettheme(nullptr, nullptr, &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("dark"));
    sysmem_freeptr(av);
    t_jrgba now = on_of("jct_init_default");
    // Here 1 means that the two colours are equal: storing "dark" has not changed the table.
    EXPECT_EQ(jrgba_compare(&before, &now), 1);

    // No themes folder: an empty list, no enumeration.
    ThemeFolder bare("bare");
    // A second start-up replaces the list and does not add to it, so the count goes from 2 to 0.
    // The string is then null, not empty.
    jcolor_initthemes(bare.path);
    EXPECT_EQ(jcolor_theme_count(), 0);
    EXPECT_EQ(jcolor_theme_getenumstring(), nullptr);
    g_jcolor_seams = saved;
}

/* ---- "themecolor" */

struct t_rec {
    // Stands in for whatever is connected to an outlet: it writes each message as text into a log
    // owned by the test.
    object ob;
    std::vector<std::string> *log;
};

void rec_list(t_rec *x, symbol *, long ac, atom *av)
{
    std::string s = "list";
    for (long i = 0; i < ac; i++) {
        char buf[32];
        // %g drops trailing zeros, so 0.5, 0.25, 0, 1 reads "list 0.5 0.25 0 1", the form the
        // tests compare with.
        std::snprintf(buf, sizeof buf, " %g", atom_getfloat(av + i));
        s += buf;
    }
    x->log->push_back(s);
}

void rec_bang(t_rec *x)
{
    x->log->push_back("bang");
}

plixclass *rec_class()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("jcolor_test_rec", nullptr, nullptr, (long)sizeof(t_rec), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(rec_list), "list", A_GIMME, 0);
        // No argument types are given, so rec_bang is called with the object alone.
        class_addmethod(c, PLIX_METHOD(rec_bang), "bang", 0);
        class_register(csym_nobox, c);
    }
    return c;
}

// Holds a box with a recorder on each of its two outlets: left gets colours as lists, right gets
// the bangs. The recorders point into this struct's own vectors, so it must not be copied or
// moved.
struct Themecolor {
    std::vector<std::string> left, right;
    object *x = nullptr;
    t_rec *l = nullptr, *r = nullptr;
    explicit Themecolor(std::vector<atom> args)
    {
        // The class has to be set up before a box can be made by name.
        themecolor_setup();
        x = (object *)object_new_typed(csym_box, gensym("themecolor"), (long)args.size(), args.data());
        l = (t_rec *)object_alloc(rec_class());
        r = (t_rec *)object_alloc(rec_class());
        l->log = &left;
        r->log = &right;
        // A box that could not be made leaves x null; the outlets are then not touched, and the
        // test's ASSERT reports it.
        if (x) {
            outlet_add(outlet_nth(x, 0), (object *)l);
            outlet_add(outlet_nth(x, 1), (object *)r);
        }
    }
    ~Themecolor()
    {
        // The box goes first, while the recorders its outlets lead to still exist.
        object_free(x);
        object_free(l);
        object_free(r);
    }
    // The selector may be a message name or a colour id. An empty list sends no arguments, which
    // serves both for a bang and for asking an id for its colour.
    void send(const char *sel, std::vector<double> nums)
    {
        std::vector<atom> av(nums.size());
        for (size_t i = 0; i < nums.size(); i++)
            atom_setfloat(&av[i], nums[i]);
        object_method_typed(x, gensym(sel), (long)av.size(), av.data(), nullptr);
    }
};

atom sym_atom(const char *s)
{
    atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

TEST(Themecolor, ReportsSetsAndFollowsItsColour)
{
    from_json(R"({"id":"jct_tc","oncolor":[0.5,0.25,0.0,1.0]})");
    // The argument becomes the "color" attribute, the id that this box follows. Making the box
    // sends nothing by itself: the first message in the log is the answer to the bang.
    Themecolor t({sym_atom("jct_tc")});
    ASSERT_NE(t.x, nullptr);
    EXPECT_EQ(object_attr_getsym(t.x, gensym("color")), gensym("jct_tc"));
    t.send("bang", {});
    ASSERT_EQ(t.left.size(), 1u);
    EXPECT_EQ(t.left[0], "list 0.5 0.25 0 1");
    t.left.clear();
    t.send("list", {0.1, 0.2, 0.3});   // three numbers: nothing
    EXPECT_TRUE(t.left.empty());
    EXPECT_TRUE(t.right.empty());
    expect_colour(on_of("jct_tc"), 0.5, 0.25, 0, 1);
    // The box does not output from the list directly. It changes the table and hears its own
    // notice like any other listener, which gives one bang at the right and one list at the left.
    t.send("list", {0.1, 0.2, 0.3, 0.4});
    expect_colour(on_of("jct_tc"), 0.1, 0.2, 0.3, 0.4);
    ASSERT_EQ(t.right.size(), 1u);     // its own notice: a bang, then the colour
    ASSERT_EQ(t.left.size(), 1u);
    EXPECT_EQ(t.left[0], "list 0.1 0.2 0.3 0.4");
    t.left.clear();
    t.right.clear();

    // Another id by name: four numbers set it, none report it; the followed id is not touched.
    from_json(R"({"id":"jct_tc_other","oncolor":[0,0,0,1]})");
    // The id is the selector itself. Since the box follows jct_tc, the notice for this other id
    // gives no bang.
    t.send("jct_tc_other", {1, 1, 1, 1});
    expect_colour(on_of("jct_tc_other"), 1, 1, 1, 1);
    EXPECT_TRUE(t.right.empty());
    t.send("jct_tc_other", {});
    ASSERT_EQ(t.left.size(), 1u);
    EXPECT_EQ(t.left[0], "list 1 1 1 1");
    t.left.clear();
    // Neither message has a use: an unknown id has no colour to report, and two numbers are
    // neither a query nor a full colour.
    t.send("jct_tc_unknown", {});
    t.send("jct_tc_other", {1, 1});
    EXPECT_TRUE(t.left.empty());

    // Changing the followed id outputs nothing.
    object_attr_setsym(t.x, gensym("color"), gensym("jct_tc_other"));
    EXPECT_TRUE(t.left.empty());
    // The new id is reported only when asked for: the bang now reads jct_tc_other.
    t.send("bang", {});
    EXPECT_EQ(t.left.size(), 1u);
    // The attribute's message reaches the attribute, not the named-colour form.
    atom name = sym_atom("jct_tc");
    // Any other symbol would be looked up as a colour id. The word "color" has to be matched as
    // the attribute first, or the followed id could not be changed by a message.
    object_method_typed(t.x, gensym("color"), 1, &name, nullptr);
    EXPECT_EQ(object_attr_getsym(t.x, gensym("color")), gensym("jct_tc"));
}

TEST(Themecolor, UnnamedBangsOncePerThemeLoad)
{
    Themecolor t({});
    ASSERT_NE(t.x, nullptr);
    EXPECT_EQ(object_attr_getsym(t.x, gensym("color")), gensym(""));
    ThemeFolder f("unnamed");
    // Three colours are entered and each gives a notice of its own, but a box without an id must
    // bang once for the whole load, not three times.
    f.write("t.plixtheme", R"({"colors":[{"id":"jct_un_a","oncolor":[1,0,0]},)"
                           R"({"id":"toolbar_background_active","oncolor":[0.5,0.5,0.5]},)"
                           R"({"id":"jct_un_b","oncolor":[0,0,1]}]})");
    ASSERT_EQ(jcolor_loadtheme("t.plixtheme", f.path, 0), 0);
    EXPECT_EQ(t.right.size(), 1u);
    EXPECT_TRUE(t.left.empty());
    t.send("bang", {});   // no id: nothing to report
    // With no id there is no entry to set either, so the four numbers change nothing the box could
    // report.
    t.send("list", {1, 1, 1, 1});
    EXPECT_TRUE(t.left.empty());
}

TEST(Themecolor, Assistance)
{
    Themecolor t({sym_atom("jct_tc")});
    char text[512];
    struct Case {
        long io, index;
        const char *text;
    } cases[] = {{1, 0, "list Sets Color, bang Reports Color"},
                 {2, 0, "(list) Color Value"},
                 {2, 1, "bang When Color Changes"}};
    for (const Case &k : cases) {
        // Cleared for each case, so that a call that writes nothing fails and does not pass on the
        // text of the case before.
        text[0] = 0;
        // The untyped call hands its arguments on as pointers, so the two numbers are widened to
        // pointer size before the cast. By the table, io 1 is the inlet side and 2 the outlet
        // side, with index counting from 0 at the left.
        object_method(t.x, gensym("assist"), nullptr, (void *)(t_ptr_int)k.io, (void *)(t_ptr_int)k.index, text);
        EXPECT_STREQ(text, k.text);
    }
}

} // namespace
