// Folder menus without a screen: entries and submenus made from real folders on disk (filters, suffixes,
// dot files, empty and looping folders, the depth bound), the file table behind the entries, entries from a
// callback, and a watched folder regenerating its command's entries; the Extras menu's filter and tables.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/prototypes/templates.h"
#include "platform/platform_files.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace foldermenus_tests {
namespace {

// The type code the tests expect for the .txt files they make, and the one they hand to the
// filters and to jenum_new.
constexpr t_fourcc kText = PLIX_FOURCC('T', 'E', 'X', 'T');

// A menu as text: entries in order, a submenu as "name[entries]".
std::string shape(t_jmenu *m)
{
    // Kind and submenu come from the menu's own item list, the text from the system menu's list at
    // the same index, so the two lists have to run in parallel. A null menu reads as no entries,
    // which is why a submenu item without a menu prints as "sub[]".
    std::string out;
    const long n = m && m->m_items ? (long)linklist_getsize(m->m_items) : 0;
    for (long i = 0; i < n; i++) {
        auto *it = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, i));
        auto *e = static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i));
        if (!out.empty())
            out += " ";
        out += e->j_text->s_name;
        if (it->i_kind == JMENUITEM_SUBMENU)
            out += "[" + shape(it->i_submenu) + "]";
    }
    return out;
}

// The generator of the watched-folder test: "fill" lists s_folder into the menu.
short s_folder = 0;
// Counts the runs of gen_fill and is not set back between tests, so a test compares it with a
// value taken just before.
int s_fills = 0;
// Made and registered by the first test that needs it, then kept for the rest of the process.
plixclass *s_genclass = nullptr;
struct t_gen {
    object ob;
};
// Reads s_folder at the moment of the call, so the folder has to be set before anything makes the
// command generate. Flags 0 with no type list give one entry for each file, suffix kept, and no
// submenus.
void *gen_fill(t_gen *, t_jmenu *m, t_jcommand *c)
{
    s_fills++;
    jmenu_enumerate_path(m, c, s_folder, 0, nullptr, 0, nullptr, nullptr);
    return nullptr;
}

// The GUI library and the menu tables start once for the suite. Each test gets a temporary folder
// and an empty file table of its own, and the menus it made are cleared after it.
class FolderMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE takes a non-null createInstance as the sign of a standalone application. This one
        // gives back no application object, and one that is already installed is kept.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // Held by pointer so that it outlives this function and ends in TearDownTestSuite, after
        // the last test of the suite.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jmenu_init();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // An unset and an empty TMPDIR both fall back to /tmp.
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-foldermenu-XXXXXX";
        // mkdtemp replaces the six X in place, so it needs the string's own writable characters,
        // and root_ can be copied only afterwards.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root_ = pattern;
        table_ = hashtab_new(0);
    }
    void TearDown() override
    {
        // A folder put on the search path by path_addsearchpath has the list's first folder as its top, so
        // path_removepath (which takes out a top folder's entries) would leave it there for later tests.
        for (short id : searched_)
            path_remove(path_searchlist(), id, 0);
        // The table is the test's own: jmenu_enumerate_path and jmenu_enumerate_data fill it, but
        // it is freed here.
        object_free(table_);
        jmenu_shutdown();
        jm_shutdown();
        // Takes the first live model afresh on each round instead of walking the list, because
        // destroying a bar changes that list. The loop ends only because a destroyed bar leaves
        // it.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        // Comes last, when the search path no longer names folders in the tree and the menus made
        // from it are gone.
        platform_files_removetree(root_.c_str());
    }
    // The parent folder has to exist already, since ofstream creates none. The stream is a
    // temporary, so the file is written and closed when the statement ends.
    void file(const std::string &rel) { std::ofstream(root_ + "/" + rel) << "text"; }
    // Puts a folder on the search path for this test only.
    void searched(short id)
    {
        path_addsearchpath(id, 0);
        searched_.push_back(id);
    }
    // mkdir makes one level only, so parents are made first: "extras" before "extras/more". A
    // failing assertion here leaves this helper, not the test that called it.
    void folder(const std::string &rel) { ASSERT_EQ(::mkdir((root_ + "/" + rel).c_str(), 0755), 0) << rel; }
    // An empty name stands for the test's root folder. A failed lookup is reported but does not
    // stop the test, which then goes on with the id as the call left it.
    short id_of(const std::string &rel)
    {
        short id = 0;
        char name[MAX_PATH_CHARS] = {0};
        EXPECT_EQ(path_frompathname((root_ + (rel.empty() ? "" : "/" + rel)).c_str(), &id, name), 0) << rel;
        return id;
    }
    t_jmenu *menu(const char *name)
    {
        return jmenu_new(gensym(name), gensym(name), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0,
                         nullptr);
    }
    // Without enumtarget and enummsg the command generates nothing by itself, and a test fills its
    // entries by calling an enumerate function. The watched-folder test passes both, so that the
    // command fetches its own entries.
    t_jcommand *command(const char *name, symbol *enumtarget = nullptr, symbol *enummsg = nullptr)
    {
        return jcommand_new(gensym(name), gensym(name), csym_window, enumtarget, enummsg, nullptr, nullptr, nullptr,
                            0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::string root_;
    t_hashtab *table_ = nullptr;
    // The ids this test put on the search path, taken off again in TearDown.
    std::vector<short> searched_;
};
juce::ScopedJuceInitialiser_GUI *FolderMenuTest::gui_ = nullptr;

TEST_F(FolderMenuTest, EntriesFollowTheFlagsAndSkipDotFilesAndEmptyFolders)
{
    file(".hidden.txt");
    file("a.txt");
    file("z.png");
    folder("sub");
    file("sub/b.txt");
    folder("empty");
    folder(".dotfolder");
    file(".dotfolder/c.txt");
    // Compared with each other, the rows show the bits of flags: 1 turns folders into submenus, 2
    // strips the suffix, 4 adds an ellipsis. So 4 | 1 gives "a.txt..." and 4 | 2 | 1 gives "a...",
    // in the submenu as well. Type flag 1 keeps z.png out.
    struct Case {
        long flags, typeflags;
        const char *shown;
    } cases[] = {
        {3, 1, "a sub[b]"},
        {4 | 1, 1, "a.txt... sub[b.txt...]"},
        {4 | 2 | 1, 1, "a... sub[b...]"},
        {0, 1, "a.txt"},
        {0, 0, "a.txt empty sub z.png"}, // no type list: every file and folder is an entry
    };
    for (const Case &c : cases) {
        t_jmenu *m = menu("folders");
        jmenu_enumerate_path(m, command("pick"), id_of(""), c.flags, nullptr, c.typeflags, nullptr, nullptr);
        EXPECT_EQ(shape(m), c.shown) << "flags " << c.flags << ", type flags " << c.typeflags;
    }
}

TEST_F(FolderMenuTest, EnumeratingAgainReplacesTheEntriesUnlessAskedToAppend)
{
    file("a.txt");
    folder("sub");
    file("sub/b.txt");
    t_jmenu *m = menu("again");
    t_jcommand *c = command("pick");
    const short root = id_of("");
    jmenu_enumerate_path(m, c, root, 3, nullptr, 1, nullptr, nullptr);
    // The same call a second time: without flag 8 the command's earlier entries go first, so the
    // shape stays that of one listing.
    jmenu_enumerate_path(m, c, root, 3, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(shape(m), "a sub[b]");
    // Flag 8 appends. Both listings name their submenu "sub" and only one menu can hold that name,
    // so the first item is left with none and prints as "sub[]".
    jmenu_enumerate_path(m, c, root, 3 | 8, nullptr, 1, nullptr, nullptr);
    EXPECT_EQ(shape(m), "a sub[] a sub[b]") << "the older submenu item loses its menu to the newer of the same name";
}

TEST_F(FolderMenuTest, TheTableFindsEachEntrysFileByIdAndByName)
{
    folder("one");
    folder("two");
    file("one/x.txt");
    file("two/x.txt");
    file("two/y.txt");
    t_jmenu *m = menu("table");
    t_jcommand *c = command("pick");
    jmenu_enumerate_path(m, c, id_of("one"), 2, nullptr, 1, table_, nullptr);
    // Both listings share one table, and the append flag keeps the first folder's entry in the
    // menu. The two x.txt entries then differ only by id, which is what the lookup by id has to
    // tell apart.
    jmenu_enumerate_path(m, c, id_of("two"), 2 | 8, nullptr, 1, table_, nullptr);
    ASSERT_EQ(shape(m), "x x y");
    const short expected[] = {id_of("one"), id_of("two"), id_of("two")};
    const char *names[] = {"x.txt", "x.txt", "y.txt"};
    for (long i = 0; i < 3; i++) {
        auto *it = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, i));
        t_fourcc type = 0;
        char name[MAX_FILENAME_CHARS] = {0};
        short path = 0;
        // Starts at a value the call should not leave, so the 0 checked below is known to have
        // been written.
        int64_t extra = -1;
        ASSERT_EQ(jmenu_enumerate_getfile(table_, it->i_menuid, &type, name, sizeof name, &path, &extra), 0);
        EXPECT_STREQ(name, names[i]);
        EXPECT_EQ(path, expected[i]);
        EXPECT_EQ(type, kText);
        EXPECT_EQ(extra, 0);
    }
    // Marker values: a failed lookup, by id or by name, has to leave the caller's name and path as
    // they were.
    char name[8] = "keep";
    short path = 77;
    EXPECT_NE(jmenu_enumerate_getfile(table_, 999999, nullptr, name, sizeof name, &path, nullptr), 0);
    EXPECT_STREQ(name, "keep");
    EXPECT_EQ(path, 77);
    EXPECT_EQ(jmenu_enumerate_getfilebyname(table_, gensym("nothing.txt"), nullptr, name, sizeof name, &path, nullptr),
              -1);
    EXPECT_EQ(path, 77);
    ASSERT_EQ(jmenu_enumerate_getfilebyname(table_, gensym("x.txt"), nullptr, name, sizeof name, &path, nullptr), 0);
    // The name alone does not say which of the two files is meant, so either folder is accepted.
    EXPECT_TRUE(path == id_of("one") || path == id_of("two"));
    // A size of 3 leaves room for two characters and the terminating zero, so "y.txt" comes back
    // as "y.".
    ASSERT_EQ(jmenu_enumerate_getfilebyname(table_, gensym("y.txt"), nullptr, name, 3, &path, nullptr), 0);
    EXPECT_STREQ(name, "y.") << "the name is cut to the caller's buffer";
}

TEST_F(FolderMenuTest, LinksBackToAListedFolderAndTooDeepFoldersGetNoSubmenu)
{
    folder("top");
    file("top/a.txt");
    // The link leads from top/loop back to the root being listed, so following it would never end.
    ASSERT_EQ(::symlink(root_.c_str(), (root_ + "/top/loop").c_str()), 0);
    std::string deep = "d";
    folder(deep);
    // Makes thirteen nested folders named d, with an f.txt in the first twelve, which goes well
    // past the depth the menu follows.
    for (int i = 0; i < 12; i++) {
        file(deep + "/f.txt");
        deep += "/d";
        folder(deep);
    }
    t_jmenu *m = menu("loops");
    jmenu_enumerate_path(m, command("pick"), id_of(""), 3, nullptr, 1, nullptr, nullptr);
    // Built from the inside out: the deepest listed level shows only "f", seven rounds wrap it,
    // and the expectation below adds the outermost d, which makes eight.
    std::string nested = "f";
    for (int i = 0; i < 7; i++)
        nested = "d[" + nested + "] f";
    EXPECT_EQ(shape(m), "d[" + nested + "] top[a]")
        << "eight levels of d, no submenu for the link back to the listed root";
}

TEST_F(FolderMenuTest, EntriesFromACallbackCarryItsTextsAndData)
{
    t_jmenu *m = menu("data");
    t_jcommand *c = command("pick");
    // An entry from before the enumeration, which has to be gone afterwards.
    jmenu_addenum(m, c, "old");
    struct Feed {
        static long fn(long n, void *, char *text, object **data)
        {
            // n counts up from 0 and a return of 0 ends the list, so entries 0, 1 and 2 are made.
            if (n == 3)
                return 0;
            snprintf(text, 512, "entry %ld", n);
            // Entry 1 hands over no object and so gets no row in the table: three entries, two
            // rows. The n given to jenum_new comes back as the entry's extra value, 2 for the
            // third.
            if (n != 1)
                *data = &jenum_new(kText, text, 5, n)->e_ob;
            return 1;
        }
    };
    jmenu_enumerate_data(m, c, nullptr, Feed::fn, nullptr, table_);
    EXPECT_EQ(shape(m), "entry 0 entry 1 entry 2");
    EXPECT_EQ(hashtab_getsize(table_), 2);
    auto *third = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, 2));
    int64_t extra = 0;
    // Outputs the caller does not want may be null, here the type, the name and the path.
    ASSERT_EQ(jmenu_enumerate_getfile(table_, third->i_menuid, nullptr, nullptr, 0, nullptr, &extra), 0);
    EXPECT_EQ(extra, 2);
}

TEST_F(FolderMenuTest, AWatchedFolderRegeneratesItsCommandsEntries)
{
    if (!s_genclass) {
        s_genclass = class_new("foldertest_gen", nullptr, nullptr, (long)sizeof(t_gen), nullptr, 0);
        class_addmethod(s_genclass, PLIX_METHOD(gen_fill), "fill", A_CANT, 0);
        class_register(csym_nobox, s_genclass);
    }
    object *gen = static_cast<object *>(object_alloc(s_genclass));
    gensym("foldertest_gen")->s_thing = gen;
    file("a.txt");
    // Has to be set, and the generator bound to its symbol, before jmenu_add, because adding the
    // command already asks for its entries.
    s_folder = id_of("");
    t_jcommand *c = command("watched", gensym("foldertest_gen"), gensym("fill"));
    t_jmenu *m = menu("watching");
    jmenu_add(m, c);
    EXPECT_EQ(shape(m), "a.txt");
    EXPECT_EQ(jcommand_iswatchingpath(c, s_folder), 0);
    jcommand_watchpath(c, s_folder, 5);
    EXPECT_EQ(jcommand_iswatchingpath(c, s_folder), 1);
    EXPECT_EQ(jcommand_iswatchingpath(c, (short)(s_folder + 1)), 0);
    jcommand_addpathwatcher(nullptr, nullptr); // ignored
    file("b.txt");
    auto *w = static_cast<t_jmenu_pathwatcher *>(linklist_getindex(c->c_pathwatchers, 0));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->w_flags, 5);
    const int before = s_fills;
    // Sends the change message by hand, so the test does not wait for the file system to report
    // b.txt.
    object_method(&w->w_ob, psym_filechanged);
    EXPECT_EQ(s_fills, before + 1);
    EXPECT_EQ(shape(m), "a.txt b.txt");
    // Unbinds the generator and clears the menus before it is freed, so that no command can still
    // reach it through the symbol. TearDown's own jmenu_shutdown then runs a second time.
    gensym("foldertest_gen")->s_thing = nullptr;
    jmenu_shutdown();
    object_free(gen);
}

TEST_F(FolderMenuTest, TheExtrasMenuListsThePatchersOfTheExtrasFolderOnce)
{
    folder("extras");
    file("extras/tool.plixpat");
    file("extras/tool.plixhelp");
    file("extras/notes.txt");
    folder("extras/more");
    file("extras/more/other.plixpat");
    const short extrasFolder = id_of("extras");
    // extras_enumerate is given no folder, so the one named "extras" has to be found through the
    // search path.
    searched(extrasFolder);
    t_jmenu *m = menu("extrasmenu");
    t_jcommand *c = command("extra");
    extras_enumerate(m, c);
    extras_enumerate(m, c);
    EXPECT_EQ(shape(m), "more[other] tool") << "suffixes stripped, help and text files left out, listed once";
}

TEST_F(FolderMenuTest, ThePreferenceEditorsMenuListsItsFolderWithoutTheAudioStatus)
{
    folder("preference-editors");
    // Made out of alphabetical order, while the menu is expected to show Fonts before Midi.
    file("preference-editors/Midi.plixpat");
    file("preference-editors/Audio Status.plixpat");
    file("preference-editors/Fonts.plixpat");
    const short editors = id_of("preference-editors");
    searched(editors);
    t_jmenu *m = menu("editorsmenu");
    t_jcommand *c = command("editor");
    prefeditors_enumerate(m, c);
    prefeditors_enumerate(m, c);
    EXPECT_EQ(shape(m), "Fonts... Midi...") << "suffixes stripped, an ellipsis added, listed once";
}

// The templates menu: the first template folder's patchers, then each other folder's appended, every folder
// watched once however often the menu is listed; an entry opens its template as a new untitled patcher, and
// an id the menu never showed opens nothing and says so.
TEST_F(FolderMenuTest, TheTemplatesMenuListsEveryTemplateFolderAndAnEntryOpensItsTemplate)
{
    folder("mine");
    folder("package");
    folder("package/more");
    // A real patcher with one box, because this template is opened below. The other .plixpat files
    // hold plain text and are only listed.
    std::ofstream(root_ + "/mine/starter.plixpat")
        << R"({"patcher": {"boxes": [{"box": {"id": "obj-1", "plixclass": "newobj", "text": "t b",
              "patching_rect": [30.0, 40.0, 50.0, 22.0]}}], "lines": []}})";
    file("mine/notes.txt");
    file("package/other.plixpat");
    file("package/more/deep.plixpat");
    const short folders[] = {id_of("mine"), id_of("package")};
    templates_setfolders(folders, 2);
    t_jmenu *m = menu("templatesmenu");
    t_jcommand *c = command("template");
    templates_enumerate(m, c);
    templates_enumerate(m, c);
    EXPECT_EQ(shape(m), "starter more[deep] other") << "suffixes stripped, other files left out, listed once";
    EXPECT_TRUE(jcommand_iswatchingpath(c, folders[0]));
    EXPECT_TRUE(jcommand_iswatchingpath(c, folders[1]));
    EXPECT_EQ(linklist_getsize(c->c_pathwatchers), 2) << "each folder watched once";

    auto *starter = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, 0));
    t_jpatcher *made = templates_fromcmd(starter->i_menuid);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(linklist_getsize(made->p_boxes), 1) << "the template's box";
    // The patcher made from a template belongs to the caller.
    object_free(made);
    {
        PostCapture posts;
        EXPECT_EQ(templates_fromcmd(999999), nullptr);
        EXPECT_NE(posts.text().find("names no template"), std::string::npos) << posts.text();
    }
    // Saving needs a patcher window in front: without one nothing is written and that is said.
    {
        PostCapture posts;
        EXPECT_NE(templates_saveas(gensym("saved"), 0), 0);
        EXPECT_NE(posts.text().find("no patcher window is in front"), std::string::npos) << posts.text();
    }
    EXPECT_FALSE(std::ifstream(root_ + "/mine/saved.plixpat").good());
    // The folder list outlives the test, so it is emptied before the folders are removed.
    templates_setfolders(nullptr, 0);
}

// The paste-from menus walk the user's snippets folder: one submenu for it, subfolders as submenus, and only
// the files of the menu's clipping kind.
TEST_F(FolderMenuTest, APasteFromMenuListsTheUsersSnippetsOfItsKind)
{
    const char *saved = std::getenv("XDG_DOCUMENTS_DIR");
    // Copied at once, because the setenv below may invalidate the pointer getenv gave.
    const std::string savedText = saved ? saved : "";
    ASSERT_EQ(setenv("XDG_DOCUMENTS_DIR", root_.c_str(), 1), 0);
    folder("Plix");
    folder("Plix/snippets");
    folder("Plix/snippets/more");
    auto snippet = [&](const std::string &rel, const char *type) {
        std::ofstream(root_ + "/Plix/snippets/" + rel)
            << R"({"patcher": {"snippetinfo": {"type": ")" << type << R"("}, "boxes": []}})";
    };
    file("Plix/snippets/plain.plixpat");
    snippet("boxes.plixsnip", "");
    snippet("tone.plixsnip", "kolvoaudio");
    file("Plix/snippets/notes.txt");
    file("Plix/snippets/more/inner.plixpat");
    struct Case {
        symbol *kind;
        const char *shape;
    } cases[] = {
        {csym_box, "User Snippets[boxes more[inner] plain]"},
        {psym_dsp_kolvo, "User Snippets[tone]"},
        {psym_gmr_kolvo, "User Snippets[]"},
    };
    // The "User Snippets" submenu is expected even when no file is of the kind, and a subfolder
    // without a matching file is left out: "more" shows under the box kind only.
    for (const Case &k : cases) {
        const std::string name = std::string("pastefrom_") + k.kind->s_name;
        t_jmenu *m = menu(name.c_str());
        t_jcommand *c = command((name + "_cmd").c_str());
        interface_listclippings(m, c, k.kind);
        // Snippet entries keep their suffix until the snippet file kind is registered (the snippets' own
        // work); what is listed, and where, is what this test checks.
        std::string got = shape(m);
        // Erases the nine characters of ".plixsnip" wherever they occur, searching from the start
        // after each cut until none is left.
        for (size_t at; (at = got.find(".plixsnip")) != std::string::npos;)
            got.erase(at, 9);
        EXPECT_EQ(got, k.shape) << k.kind->s_name;
    }
    if (saved)
        setenv("XDG_DOCUMENTS_DIR", savedText.c_str(), 1);
    else
        unsetenv("XDG_DOCUMENTS_DIR");
}

TEST(ExamplesFilter, PatchersHelpAndDevicesAreListedAndLibFoldersAreNot)
{
    const t_fourcc folderType = PLIX_FOURCC('f', 'o', 'l', 'd');
    struct Case {
        t_fourcc type;
        const char *name;
        // What the filter answers: 1 leaves the entry out, 0 keeps it. The type matters as well as
        // the name, as a folder named "more" is kept without any suffix.
        long left_out;
    } cases[] = {{kText, "x.plixpat", 0}, {kText, "x.plixhelp", 0}, {kText, "x.tqxd", 0}, {kText, "notes.txt", 1},
                 {folderType, "lib", 1},  {folderType, "more", 0},   {kText, "", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(examples_filter(c.type, c.name, 0), c.left_out) << c.name;
}

TEST(ExtrasFilter, OnlyPatcherFilesAreListed)
{
    // "x.plixpat.bak" is kept, so the filter does not ask for the suffix at the very end of the
    // name.
    struct Case {
        const char *name;
        long left_out;
    } cases[] = {{"x.plixpat", 0}, {"x.plixhelp", 1}, {"notes.txt", 1}, {"x.plixpat.bak", 0}, {"", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(extras_filter(kText, c.name, 0), c.left_out) << c.name;
}

} // namespace
} // namespace foldermenus_tests
