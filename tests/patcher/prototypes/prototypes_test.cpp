// Prototypes gathered from prototype folders: one class folder per class ("plix" and "p4x" hold class folders
// one level down), the first folder's file of a name wins, ".plixproto" files read as dictionaries and the
// others as message text; templates found by name in their folders, listed for the preference, applied to a
// patcher and saved there and found again.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/extratable.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_helper.h"
#include "patcher/prototypes/prototypes.h"
#include "patcher/prototypes/templates.h"
#include "postcapture.h"

namespace prototypes_test {

namespace {

// Builds small folder trees on disk and checks what the prototype and template functions make of
// them. Each test owns a Folders: put writes files into it, id turns one of its folders into the
// short id the functions take, and the destructor deletes the tree. The folder list is handed over
// before any look-up by name, through prototype_gatherfolders or templates_setfolders. That list
// lives outside the test, so each test drops it again, with prototype_forget or an empty list,
// before its tree goes away.
struct Folders {
    std::string root;
    Folders()
    {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a string literal.
        char tmp[] = "/tmp/plix_prototypes_XXXXXX";
        root = mkdtemp(tmp) ? tmp : "";
    }
    ~Folders()
    {
        // With the error_code argument, file system errors are stored in ec and not thrown; an
        // exception leaving a destructor would end the whole test run.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // Writes one file below root, first making the folders its name runs through; a file already
    // there is replaced. Binary mode keeps line endings as given, so a file can later be compared
    // byte for byte.
    void put(const std::string &name, const std::string &text) const
    {
        const std::string full = root + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before put returns.
        std::ofstream(full, std::ios::binary) << text;
    }
    // Makes the folder when it is not there yet and asks for its id. A failure comes back as 0,
    // which is why the callers assert that the id is not 0.
    short id(const std::string &name) const
    {
        std::filesystem::create_directories(root + "/" + name);
        short folder = 0;
        return path_frompathname((root + "/" + name).c_str(), &folder, nullptr) == 0 ? folder : 0;
    }
};

// Reads a symbol entry as text. A null dictionary, a missing key and a null symbol all give the
// same empty text, so callers compare with a text that is not empty.
std::string dict_text(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    return d && dictionary_getsym(d, gensym(key), &s) == 0 && s ? s->s_name : "";
}

} // namespace

// The two roots overlap: toggle/big is in both with different contents, so the text read back
// tells which file won. slider exists only below one/plix, and small.txt lies one folder deeper
// than its class folder.
TEST(Prototypes, TheFirstFolderOfANameWinsAndPlixFoldersHoldClassFoldersOneLevelDown)
{
    Folders f;
    ASSERT_FALSE(f.root.empty());
    f.put("one/toggle/big.plixproto", R"({"from": "one"})");
    f.put("one/plix/slider/wide.plixproto", R"({"from": "one, nested"})");
    f.put("two/toggle/big.plixproto", R"({"from": "two"})");
    f.put("two/toggle/deeper/small.txt", "#P toggle 10 10 20;\r");
    f.put("two/toggle/notes.bin", "not a prototype");
    // The order of this array is the precedence: one stands before two, so toggle/big must read
    // back as "one".
    const short folders[] = {f.id("one"), f.id("two")};
    ASSERT_TRUE(folders[0] && folders[1]);
    prototype_gatherfolders(folders, 2);

    symbol *toggle = gensym("toggle"), *slider = gensym("slider");
    // Each refusal rules out a different mistake: notes.bin has a suffix that is not gathered,
    // wide must not leak from slider to toggle, plix must not count as a class itself, and big
    // must not leak from toggle to slider.
    const struct {
        symbol *cls;
        const char *name;
        bool found;
    } named[] = {{toggle, "big", true},     {toggle, "small", true},  {slider, "wide", true},
                 {toggle, "notes", false},  {toggle, "wide", false},  {gensym("plix"), "wide", false},
                 {slider, "big", false}};
    for (const auto &k : named)
        EXPECT_EQ(prototype_getnamed(k.cls, gensym(k.name)) != nullptr, k.found) << k.cls->s_name << " " << k.name;
    symbol *names[4] = {};
    // big counts once although two folders hold it, and notes is left out, which makes 2. The
    // array has room for 4, so a wrongly listed extra name would show in the count.
    EXPECT_EQ(prototype_list(toggle, 4, names), 2);
    EXPECT_EQ(names[0], gensym("big"));

    t_dictionary *d = nullptr;
    ASSERT_EQ(prototype_getdictionary(toggle, gensym("big"), &d), 0);
    EXPECT_EQ(dict_text(d, "from"), "one") << "the first folder's file";
    object_free(d);
    ASSERT_EQ(prototype_getdictionary(nullptr, gensym("wide"), &d), 0) << "no class: the first that has it";
    EXPECT_EQ(dict_text(d, "from"), "one, nested");
    object_free(d);
    d = (t_dictionary *)&d; // must be cleared by a refusal
    EXPECT_EQ(prototype_getdictionary(toggle, gensym("small"), &d), -1) << "message text is not a dictionary";
    EXPECT_EQ(d, nullptr);

    t_binbuf *b = nullptr;
    ASSERT_EQ(prototype_getbinbuf(toggle, gensym("small"), &b), 0);
    ASSERT_NE(b, nullptr);
    object_free(b);
    // The address of b itself serves as a value that is not null and is never followed. Starting
    // from null, the check below could not tell a cleared result from an untouched one.
    b = (t_binbuf *)&b;
    EXPECT_EQ(prototype_getbinbuf(toggle, gensym("missing"), &b), -1);
    EXPECT_EQ(b, nullptr);
    // A file that went away since the gathering is not read.
    std::filesystem::remove(f.root + "/one/toggle/big.plixproto");
    // The folder two still holds a toggle/big, but it does not step in: the winner was settled at
    // gathering time, so the read fails.
    EXPECT_EQ(prototype_getdictionary(toggle, gensym("big"), &d), -1);
    // Forgetting drops the gathered names as well, so a class and name found earlier are unknown
    // afterwards.
    prototype_forget();
    EXPECT_EQ(prototype_getnamed(toggle, gensym("big")), nullptr);
}

// The steps build on each other: the listing expects gridded from the save and alpha from the put
// after it, and the later look-ups use alpha again.
TEST(Templates, ASavedTemplateIsListedFoundAndAppliedWithItsGridSettingsRead)
{
    Folders f;
    const short mine = f.id("Templates");
    ASSERT_NE(mine, 0);
    f.put("Templates/notes.txt", "not a template");
    templates_setfolders(&mine, 1);
    long count = 0;
    symbol **names = nullptr;
    templates_getfilenames(&count, &names);
    EXPECT_EQ(count, 0) << "no template: no choices at all";
    EXPECT_EQ(names, nullptr);

    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    p->p_gridonopen = 1;
    // The name already ends in the patcher suffix and must not get it twice. With 1 as the last
    // argument the save also makes this name the default, which the check after next reads back.
    ASSERT_EQ(templates_savepatcher(p, gensym("gridded.plixpat"), 1), 0);
    EXPECT_TRUE(std::filesystem::exists(f.root + "/Templates/gridded.plixpat")) << "one suffix";
    EXPECT_EQ(templates_getdefaultname(csym_box), gensym("gridded.plixpat"));
    f.put("Templates/alpha.plixpat", R"({"patcher": {"gridonopen": 2, "gridsnaponopen": 1,
        "default_fontsize": 17.0, "notacopiedkey": 5}})");
    // Each file and each name found goes to the system log (which writes to standard error too).
    testing::internal::CaptureStderr();
    templates_getfilenames(&count, &names);
    const std::string logged = testing::internal::GetCapturedStderr();
    for (const char *file : {"alpha.plixpat", "gridded.plixpat"})
        EXPECT_NE(logged.find("appending file " + f.root + "/Templates/" + file + "\n"), std::string::npos)
            << logged;
    EXPECT_NE(logged.find("name 0 is "), std::string::npos) << logged;
    EXPECT_NE(logged.find("name 1 is "), std::string::npos) << logged;
    EXPECT_EQ(logged.find("notes"), std::string::npos) << "only patcher files are listed: " << logged;
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(names[0]->s_name, "<none>");
    EXPECT_STREQ(names[1]->s_name, "alpha");
    EXPECT_STREQ(names[2]->s_name, "gridded");
    // The caller frees the array alone; the symbols it points to are left.
    sysmem_freeptr(names);

    char file[MAX_PATH_CHARS];
    short where = 0;
    EXPECT_EQ(templates_find("alpha", file, (long)sizeof file, &where), 0);
    EXPECT_EQ(where, mine);
    EXPECT_EQ(templates_find("absent", file, (long)sizeof file, &where), -1);
    EXPECT_EQ(templates_find("../alpha", file, (long)sizeof file, &where), -1);

    // A stored 2 turns grid-on-open on, anything else off.
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    // Both fields start at the opposite of what the template must leave, so the checks prove that
    // each was written: the stored 2 turns 0 into 1, and the stored 1 turns 1 into 0.
    q->p_gridonopen = 0;
    q->p_gridsnaponopen = 1;
    EXPECT_EQ(templates_applyattributes(q, gensym("alpha")), 0);
    EXPECT_EQ(q->p_gridonopen, 1);
    EXPECT_EQ(q->p_gridsnaponopen, 0);
    EXPECT_EQ(templates_applyattributes(q, gensym("absent")), -1);
    // The default name and the folder list outlive both patchers, so they are put back by hand.
    templates_setdefaultname(gensym("<none>"), csym_box);
    templates_setfolders(nullptr, 0);
    object_free(q);
    object_free(p);
}

// "New From Template": the whole template (attributes, boxes) becomes a new untitled patcher that remembers its
// template and never writes back to it; a name that is not a plain file name, or names no template, opens
// nothing and says why.
TEST(Templates, ATemplateOpensAsAnUntitledPatcherHoldingItsBoxes)
{
    Folders f;
    const short mine = f.id("Templates");
    ASSERT_NE(mine, 0);
    // Held in a string because the file is compared with it at the end.
    const std::string text = R"({"patcher": {"rect": [10.0, 20.0, 300.0, 200.0], "gridonopen": 2,
        "boxes": [{"box": {"id": "obj-1", "plixclass": "newobj", "text": "t b",
                           "patching_rect": [30.0, 40.0, 50.0, 22.0]}}], "lines": []}})";
    f.put("Templates/starter.plixpat", text);
    templates_setfolders(&mine, 1);

    t_jpatcher *p = templates_openbyname(gensym("starter"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(linklist_getsize(p->p_boxes), 1);
    EXPECT_EQ(p->p_gridonopen, 1) << "the template's attributes come along";
    EXPECT_TRUE(p->p_filename == nullptr || p->p_filename->s_name[0] == 0) << "untitled";
    EXPECT_NE(p->p_name, nullptr);
    // The link to the template is kept under this key and not in p_filename, so the patcher can
    // know its origin and still be untitled.
    symbol *from = nullptr;
    EXPECT_EQ(object_obex_lookupsym(p, gensym("##template_file_pathname##"), &from), 0);
    ASSERT_NE(from, nullptr);
    EXPECT_NE(std::string(from->s_name).find("starter.plixpat"), std::string::npos) << from->s_name;
    object_free(p);
    // Read after the patcher was freed, so that a write made on closing would be noticed too.
    std::ifstream in(f.root + "/Templates/starter.plixpat", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);

    // Both files exist but cannot be opened as templates: the first is cut off and does not parse,
    // the second parses but has no patcher entry. Each gets a message of its own.
    f.put("Templates/broken.plixpat", "{\"patcher\": ");
    f.put("Templates/nopatcher.plixpat", "{\"other\": {}}");
    const struct {
        const char *name;
        const char *said;
    } refused[] = {
        {"../Templates/starter", "is not a template name"},
        {"absent", "no template named \"absent\""},
        {"broken", "broken.plixpat could not be read"},
        {"nopatcher", "nopatcher.plixpat holds no patcher"},
    };
    for (const auto &k : refused) {
        // A new capture for each case, so the message of an earlier refusal cannot satisfy this
        // one.
        PostCapture posts;
        EXPECT_EQ(templates_openbyname(gensym(k.name)), nullptr) << k.name;
        EXPECT_NE(posts.text().find(k.said), std::string::npos) << posts.text();
    }
    templates_setfolders(nullptr, 0);
}

} // namespace prototypes_test
