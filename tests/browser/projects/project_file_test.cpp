// The project dictionary: what "serialize" writes (a golden text: its key order and defaults), what
// "deserialize" makes of missing, odd and wrongly typed values, how stored folders are found again, and
// when "openactions.txt" runs: only where the user allowed it, never unasked from the temporary folder and
// never while dialogs are suppressed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/appobject/dialogsuppress.h"
#include "app/prefs/prefs.h"
#include "browser/projects/items/projectitems.h"
#include "browser/projects/project.h"
#include "browser/projects/project_file.h"
#include "browser/projects/project_seams.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"
#include "projects_helper.h"

namespace {

// Serializes the dictionary to JSON text and frees the handle once the text is copied out. A
// failure gives "!", which is no JSON text, so a comparison with a golden text fails visibly
// instead of crashing.
std::string json_of(t_dictionary *d)
{
    t_handle h = nullptr;
    if (dictionary_serializeblob(d, &h) != 0 || !h)
        return "!";
    // The length is bounded by the handle's size, so text without a terminating zero is still read
    // only up to its end.
    std::string s(*h, strnlen(*h, (size_t)sysmem_handlesize(h)));
    sysmem_freehandle(h);
    return s;
}

// The search resumes behind the inserted text, so a replacement that itself contains the searched
// text is not replaced again and the loop ends. The searched text must not be empty, since an
// empty string is found at every position.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/* The stored (portable) form of a folder of the tree. */
std::string portable(short folder)
{
    char full[MAX_PATH_CHARS], out[MAX_PATH_CHARS];
    // The folder is first turned into a full path and then conformed; the second call runs only
    // when the first returned 0. Either failure gives "!", as in json_of.
    if (path_topathname(folder, "", full) || path_nameconform(full, out, PATH_STYLE_PLIX, PATH_TYPE_PLIXDB))
        return "!";
    return out;
}

// Each test gets a fresh temporary tree and one project "Golden" in it. Tests may free x and put
// another project there, but x must always hold a live project or null, because TearDown frees
// whatever it finds.
class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok);
        tree.mkdir("Golden/media");
        // This folder lies beside the project's folder, not in it, which is why its relative form
        // in the golden text is "../lib" while the media folder's is "./media".
        tree.mkdir("lib");
        x = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        if (x)
            object_free(x);
    }
    /* Applies the JSON text to the project. */
    void apply(const std::string &text)
    {
        t_dictionary *d = dictionary_fromjson(text.c_str());
        // An assertion in a helper leaves only the helper: after text that does not parse, the
        // calling test goes on with the project unchanged.
        ASSERT_NE(d, nullptr) << text;
        project_deserialize(x, d);
        // The dictionary is gone before the caller checks anything, so the checks see only what
        // the project itself holds.
        object_free(d);
    }
    // Finds an item through the uniqueness check: a result of 0 means the name is already in use,
    // and the item using it is handed back. Any other result gives null, so callers assert on the
    // pointer before reading its fields.
    t_project_dataspec *item(const char *name)
    {
        t_project_dataspec *d = nullptr;
        return project_itemname_is_unique(x, gensym(name), &d) == 0 ? d : nullptr;
    }
    ProjectTree tree;
    t_project *x = nullptr;
};

TEST_F(ProjectFile, SerializeWritesTheKeysInTheirOrderWithTheirDefaults)
{
    x->p_browsertext = gensym("a note");
    tree.put("Golden/patchers/main.plixpat", "{}");
    tree.put("Golden/media/loop.wav", "RIFF");
    // In the golden text this item has "toplevel" but no "local", and the next one has "local" but
    // no "toplevel": a flag that is 0 is left out of an item's entry rather than written as 0.
    t_project_dataspec *a = project_create_dataspec(x, gensym("main.plixpat"), gensym("patcher"), 1, 0, 1, 0);
    t_project_dataspec *b =
        project_create_dataspec(x, gensym("loop.wav"), gensym("audiofile"), 1, 1, 0, tree.id("Golden/media"));
    // The first flag is 0 here where the other two items have 1. The item is added all the same,
    // but the golden text shows only its empty "code" category and no entry for it.
    t_project_dataspec *implicit = project_create_dataspec(x, gensym("dep.js"), gensym("javascript"), 0, 0, 0, 0);
    ASSERT_TRUE(a && b && implicit);
    ASSERT_EQ(project_add_dataspec(x, a), 0);
    ASSERT_EQ(project_add_dataspec(x, b), 0);
    ASSERT_EQ(project_add_dataspec(x, implicit), 0);
    project_searchpath_doadd(x, gensym(native_name(tree.id("lib")).c_str()), 1, -1, 1, 0, gensym("libs"), nullptr);
    project_searchpath_doadd(x, nullptr, 0, -1, 1, 0, gensym("gone"), nullptr); // no folder: not written
    // Fixed dates keep the golden text independent of the clock. They are written as seconds since
    // the start of 1904: 2020-01-02 03:04:05 is 1577934245 seconds after 1970 began, plus
    // 2082844800 for the years from 1904 to 1970, giving 3660779045.
    const t_datetime created{2020, 1, 2, 3, 4, 5, 0}, modified{2021, 6, 7, 8, 9, 10, 0};
    x->p_creationdate = created;
    x->p_modificationdate = modified;

    t_dictionary *d = project_serialize(x);
    ASSERT_NE(d, nullptr);
    // The tree's location differs from run to run, so the two stored folder paths are replaced by
    // fixed marks before the comparison.
    const std::string got = replaced(replaced(json_of(d), portable(tree.id("Golden/media")), "{media}"),
                                     portable(tree.id("lib")), "{lib}");
    object_free(d);
    // The comparison is exact, so the tabs, the blank lines and the commas on lines of their own
    // all count. The only search path entry is "0", the lib folder: the project's own folder,
    // which the list also holds, is not written.
    const std::string golden = R"({
	"name" : "Golden",
	"version" : 1,
	"creationdate" : 3660779045,
	"modificationdate" : 3705898150,
	"viewrect" : [ 0.0, 0.0, 300.0, 500.0 ],
	"autoorganize" : 1,
	"hideprojectwindow" : 0,
	"showdependencies" : 1,
	"autolocalize" : 0,
	"browsertext" : "a note",
	"contents" : 	{
		"patchers" : 		{
			"main.plixpat" : 			{
				"kind" : "patcher",
				"toplevel" : 1
			}

		}
,
		"media" : 		{
			"loop.wav" : 			{
				"kind" : "audiofile",
				"local" : 1,
				"singleton" : 				{
					"bootpath" : "{media}",
					"projectrelativepath" : "./media"
				}

			}

		}
,
		"code" : 		{

		}

	}
,
	"layout" : 	{

	}
,
	"searchpath" : 	{
		"0" : 		{
			"bootpath" : "{lib}",
			"projectrelativepath" : "../lib",
			"label" : "libs",
			"recursive" : 1,
			"enabled" : 1,
			"includeincollective" : 0
		}

	}
,
	"detailsvisible" : 0,
	"tqxdtype" : 1633771873,
	"readonly" : 0,
	"devpathtype" : 0,
	"devpath" : ".",
	"sortmode" : 0,
	"viewmode" : 0
}
)";
    EXPECT_EQ(got, golden);
}

// Each case applies one small JSON text to a new project. A key of the wrong type counts as a
// missing one, and a list is judged as a whole: one text element in "viewrect" brings back the
// default rectangle, so index 2 reads 300 and not the 3 that stood there.
TEST_F(ProjectFile, DeserializeGivesMissingAndMistypedKeysTheirDefaults)
{
    const struct {
        const char *json;
        std::function<void(t_project *)> check;
    } cases[] = {
        {"{}",
         [](t_project *p) {
             EXPECT_EQ(p->p_readonly, 1); // absent "readonly" reads 1
             // This differs from a new project, which writes PROJECT_TQXD_AUDIO (1633771873) as
             // the golden text shows. Reading a dictionary without the key therefore changes the
             // value.
             EXPECT_EQ(p->p_tqxdtype, 0u); // absent "tqxdtype" reads 0, not audio
             EXPECT_EQ(p->p_devpathtype, 0);
             EXPECT_EQ(p->p_devpath, gensym("."));
             EXPECT_EQ(p->p_browsertext, csym_emptyname);
         }},
        {R"({"readonly":0})", [](t_project *p) { EXPECT_EQ(p->p_readonly, 0); }},
        {R"({"readonly":"no"})", [](t_project *p) { EXPECT_EQ(p->p_readonly, 1); }},
        {R"({"tqxdtype":1633771873})", [](t_project *p) { EXPECT_EQ(p->p_tqxdtype, PROJECT_TQXD_AUDIO); }},
        {R"({"viewrect":[1,2,3.5,4]})",
         [](t_project *p) {
             EXPECT_EQ(p->p_viewrect[0], 1.0);
             EXPECT_EQ(p->p_viewrect[2], 3.5);
         }},
        {R"({"viewrect":["a",2,3,4]})", [](t_project *p) { EXPECT_EQ(p->p_viewrect[2], 300.0); }},
        {R"({"viewmode":257,"sortmode":2})",
         [](t_project *p) {
             // The stored 257 must come out as 1, while the 2 given for the sort mode is kept as
             // it is.
             EXPECT_EQ(p->p_viewmode, 1);
             EXPECT_EQ(p->p_sortmode, 2);
         }},
        {R"({"autoorganize":0})",
         [](t_project *p) {
             EXPECT_EQ(p->p_autoorganize, 0);
             // The saved copy follows the value that was read, so both fields must agree after a
             // reading.
             EXPECT_EQ(p->p_savedautoorganize, 0);
         }},
        {R"({"browsertext":"notes","creationdate":3660786245})",
         [](t_project *p) {
             EXPECT_EQ(p->p_browsertext, gensym("notes"));
             // The stored number is 7200 more than the creation date of the golden text, so it
             // stands for 05:04:05 on 2020-01-02.
             EXPECT_EQ(p->p_creationdate.datetime_year, 2020u);
             EXPECT_EQ(p->p_creationdate.datetime_second, 5u);
         }},
        {R"({"contents":[1,2],"searchpath":"x","name":7})",
         [](t_project *p) { EXPECT_STREQ(p->p_name->s_name, "Golden"); }},
    };
    for (const auto &c : cases) {
        // Every case starts from a new project, otherwise a value read by an earlier case could
        // pass for a default. The result goes into x before it is checked, so a failed creation
        // leaves null there and not the freed project.
        object_free(x);
        x = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(x, nullptr);
        SCOPED_TRACE(c.json);
        apply(c.json);
        c.check(x);
    }
}

// Whatever date a project read (in the calendar's range or far past its last year), the date it writes reads
// back as itself in another project: a date that did not survive the trip would leave the other project the
// time it was made at, so that a project read back as itself only while the clock stayed within one second.
TEST_F(ProjectFile, AnyDateReadIsWrittenSoThatItReadsBackAsItself)
{
    // The numbers are text so that they enter the JSON digit for digit. The last two are 2 to the
    // power 62 and the largest signed 64-bit value, where careless arithmetic on the seconds would
    // overflow.
    for (const char *secs : {"0", "3660786245", "253402300800", "300000000000", "4611686018427387904",
                             "9223372036854775807"}) {
        SCOPED_TRACE(secs);
        apply(std::string(R"({"creationdate":)") + secs + R"(,"modificationdate":)" + secs + "}");
        t_dictionary *once = project_serialize(x);
        ASSERT_NE(once, nullptr);
        // This starts at -1 and the second reading at -2, so two values that were never filled in
        // cannot compare as equal.
        t_atom_long written = -1;
        ASSERT_EQ(dictionary_getlong(once, gensym("creationdate"), &written), 0);
        EXPECT_GE(written, 0);
        t_project *y = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(y, nullptr);
        y->p_creationdate = {};   // a date no read can leave by chance
        y->p_creationdate.datetime_year = 1999;
        project_deserialize(y, once);
        t_dictionary *twice = project_serialize(y);
        ASSERT_NE(twice, nullptr);
        t_atom_long again = -2;
        EXPECT_EQ(dictionary_getlong(twice, gensym("creationdate"), &again), 0);
        // The comparison is with the number first written, not with the number in the JSON: a date
        // past the calendar's range may be changed on the first reading, but must then stay as it
        // is.
        EXPECT_EQ(again, written);
        object_free(once);
        object_free(twice);
        // Clears the change count so that the copy is freed as an unchanged project.
        y->p_dirtystamp = 0;
        object_free(y);
    }
}

// Reading many items is one change, marked when the reading ends (with one modification date), not one per
// item; a project in which nothing was read stays clean.
TEST_F(ProjectFile, ReadingItemsMarksTheProjectOnceWhenTheReadingEnds)
{
    // The counts below are absolute, so they hold only if making the project did not mark it.
    ASSERT_EQ(x->p_dirtystamp, 0u);
    apply(R"({"contents":{}})");
    EXPECT_EQ(x->p_dirtystamp, 0u);
    for (const char *f : {"a.wav", "b.wav", "c.wav"})
        tree.put(std::string("Golden/media/") + f, "RIFF");
    apply(R"({"contents":{"media":{"a.wav":{"kind":"audiofile","local":1},"b.wav":{"kind":"audiofile","local":1},)"
          R"("c.wav":{"kind":"audiofile","local":1}}}})");
    ASSERT_TRUE(item("a.wav") && item("b.wav") && item("c.wav"));
    // Three items were added, yet the stamp moved from 0 to 1.
    EXPECT_EQ(x->p_dirtystamp, 1u);
    // The hold taken for the reading must be fully released and no mark may be left waiting, or
    // later changes would not be counted as they come.
    EXPECT_EQ(x->p_dirtyheld, 0);
    EXPECT_EQ(x->p_dirtypending, 0);
    // Outside a reading each change is marked as it comes.
    tree.put("Golden/media/d.wav", "RIFF");
    t_project_dataspec *d = project_create_dataspec(x, gensym("d.wav"), gensym("audiofile"), 1, 1, 0, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    EXPECT_EQ(x->p_dirtystamp, 2u);
}

// An item listed twice (in two categories) is read once, from its first entry, with a warning naming it: the
// second entry had changed the flags of the item the first one made, which then wrote a project that read back
// otherwise (a file found only as the project's own copy is used as that when an item is made).
TEST_F(ProjectFile, AnItemListedTwiceIsReadFromItsFirstEntryAndReadsBackAsItself)
{
    tree.put("Golden/media/a.wav", "RIFF");
    // The capture must exist before the reading, since the warning is posted while the entries are
    // read.
    PostCapture posted;
    apply(R"({"contents":{"media":{"a.wav":{"kind":"audiofile","local":1}},)"
          R"("other":{"a.wav":{"kind":"audiofile","local":0,"toplevel":1}}}})");
    const std::string said = posted.text();
    EXPECT_NE(said.find("project: item a.wav is listed more than once; the first entry stands"), std::string::npos)
        << said;
    ASSERT_NE(item("a.wav"), nullptr);
    // The second entry says local 0 and toplevel 1, so either check fails if it overwrote the item
    // made from the first.
    EXPECT_EQ(item("a.wav")->d_local, 1);
    EXPECT_EQ(item("a.wav")->d_toplevel, 0);
    t_dictionary *once = project_serialize(x);
    ASSERT_NE(once, nullptr);
    t_project *y = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(y, nullptr);
    project_deserialize(y, once);
    t_dictionary *twice = project_serialize(y);
    ASSERT_NE(twice, nullptr);
    // Both dates are dropped before the texts are compared: reading items marks the second project
    // and gives it a modification date of its own, which depends on when the test runs.
    dictionary_deleteentry(once, gensym("modificationdate"));
    dictionary_deleteentry(twice, gensym("modificationdate"));
    dictionary_deleteentry(once, gensym("creationdate"));
    dictionary_deleteentry(twice, gensym("creationdate"));
    EXPECT_EQ(json_of(once), json_of(twice));
    object_free(once);
    object_free(twice);
    y->p_dirtystamp = 0;
    object_free(y);
}

// Two entries whose names differ only in case name one item (its file's name, found ignoring case): the
// first entry stands, so that what is written reads back as itself.
TEST_F(ProjectFile, EntriesNamingOneItemInAnotherCaseAreReadFromTheFirst)
{
    tree.put("Golden/media/a.wav", "RIFF");
    const struct {
        const char *first, *second;
    } cases[] = {{"a.WAV", "a.wav"}, {"a.WAV", "A.WAV"}, {"a.wav", "A.WAV"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        t_project *fresh = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(fresh, nullptr);
        // The old project is exchanged first and freed afterwards, so x holds a live project
        // throughout, even when the assertion above ends the test.
        std::swap(x, fresh);
        object_free(fresh);
        PostCapture posted;
        apply(std::string(R"({"contents":{"media":{")") + c.first + R"(":{"kind":"audiofile"}},"other":{")" +
              c.second + R"(":{"kind":"audiofile","local":0,"toplevel":1}}}})");
        const std::string said = posted.text();
        // The warning uses the spelling of the entry that was passed over: for "a.WAV" then
        // "a.wav" it names a.wav.
        EXPECT_NE(said.find(std::string("project: item ") + c.second +
                            " is listed more than once; the first entry stands"),
                  std::string::npos)
            << said;
        EXPECT_EQ(project_itemcount(x), 1);
        // The item is found under the file's spelling even in the cases where the entry that made
        // it was written "a.WAV".
        ASSERT_NE(item("a.wav"), nullptr);
        EXPECT_EQ(item("a.wav")->d_toplevel, 0);
        t_dictionary *once = project_serialize(x);
        ASSERT_NE(once, nullptr);
        t_project *y = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(y, nullptr);
        project_deserialize(y, once);
        t_dictionary *twice = project_serialize(y);
        ASSERT_NE(twice, nullptr);
        for (const char *key : {"modificationdate", "creationdate"}) {
            dictionary_deleteentry(once, gensym(key));
            dictionary_deleteentry(twice, gensym(key));
        }
        EXPECT_EQ(json_of(once), json_of(twice));
        object_free(once);
        object_free(twice);
        y->p_dirtystamp = 0;
        object_free(y);
        // The next round frees this project, and so does TearDown after the last one; either way
        // it goes as an unchanged one.
        x->p_dirtystamp = 0;
    }
}

// An item is named by its file's own name: an entry whose name has a folder part, or names a folder, is
// refused with an error naming it, and the entries beside it are read.
TEST_F(ProjectFile, ItemNamesWithAFolderPartAreRefused)
{
    tree.put("Golden/media/a.wav", "RIFF");
    const struct {
        const char *name, *why;
    } cases[] = {{"a.wav/../", "it holds \"/\""},
                 {"media/a.wav", "it holds \"/\""},
                 {"..", "it names a folder"},
                 {".", "it names a folder"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t_project *fresh = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
        ASSERT_NE(fresh, nullptr);
        std::swap(x, fresh);
        object_free(fresh);
        PostCapture posted;
        // The refused entry stands before the good one in the same category, so the count of 1
        // below also proves that a refusal does not end the reading of that category.
        apply(std::string(R"({"contents":{"media":{")") + c.name +
              R"(":{"kind":"audiofile","local":1},"a.wav":{"kind":"audiofile","local":1}}}})");
        const std::string said = posted.text();
        EXPECT_NE(said.find(std::string("project: refused the item name '") + c.name + "': " + c.why),
                  std::string::npos)
            << said;
        EXPECT_EQ(project_itemcount(x), 1);
        EXPECT_NE(item("a.wav"), nullptr);
        x->p_dirtystamp = 0;
    }
}

// The stored name does not rename the project, a version above the 1 this code writes is still
// read, and an unknown category is replaced by the one that fits the item's kind: "audiofile"
// moves from "stuff" to "media". No a.wav exists in the tree, so an entry is kept even when its
// file is missing.
TEST_F(ProjectFile, OddFilesAreReadWithAWarningAndItemsFiledByTheirKind)
{
    PostCapture posted;
    apply(R"({"name":"Old","version":2,"contents":{"stuff":{"a.wav":{"kind":"audiofile"}}}})");
    const std::string said = posted.text();
    EXPECT_NE(said.find("project 'Old' has been renamed to 'Golden'"), std::string::npos) << said;
    EXPECT_NE(said.find("project Golden created with a newer version of Plix"), std::string::npos) << said;
    EXPECT_NE(said.find("invalid category stuff in project Golden"), std::string::npos) << said;
    EXPECT_STREQ(x->p_name->s_name, "Golden");
    object *media = nullptr;
    ASSERT_EQ(dictionary_getdictionary(x->p_contents, gensym("media"), &media), 0);
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)media, gensym("a.wav")));
}

TEST_F(ProjectFile, AnEntrysFlagsAndKindAreReadWhereverItHoldsThem)
{
    // Alone, among other keys, and after more keys than a small entry has (the flags last of twelve).
    std::string crowd;
    for (int i = 0; i < 10; i++)
        crowd += "\"extra" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // The numbers are what the entry says, not what the item ends with: local is compared through
    // d_localchanged, since every item here becomes local. An entry without a usable "kind" is
    // still expected to end as "textfile".
    struct Case {
        const char *file;
        std::string entry;
        long local, toplevel;
        const char *kind;
    };
    const std::vector<Case> cases = {
        {"plain.txt", R"({"kind":"textfile"})", 0, 0, "textfile"},
        {"flags.txt", R"({"local":1,"kind":"textfile","toplevel":1})", 1, 1, "textfile"},
        {"late.txt", "{" + crowd + R"("kind":"textfile","local":1,"toplevel":1})", 1, 1, "textfile"},
        {"text.txt", R"({"toplevel":"yes","local":0.0})", 0, 0, "textfile"},
        {"none.txt", "{" + crowd + R"("other":1})", 0, 0, "textfile"},
    };
    std::string data;
    for (const Case &c : cases) {
        tree.put(std::string("Golden/") + c.file, "x");
        // The comma goes in front of each entry but the first, so the joined text stays valid
        // JSON.
        data += std::string(data.empty() ? "" : ",") + "\"" + c.file + "\":" + c.entry;
    }
    apply(R"({"contents":{"data":{)" + data + "}}}");
    for (const Case &c : cases) {
        t_project_dataspec *d = item(c.file);
        ASSERT_NE(d, nullptr) << c.file;
        // Every file here is the project's own, so each item ends local; one read as global says it changed.
        EXPECT_EQ(d->d_local, 1) << c.file;
        // For plain.txt nothing says local, so 0 is read, the item becomes local and the change is
        // noted as 1. For flags.txt 1 is read and nothing changes.
        EXPECT_EQ(d->d_localchanged, c.local ? 0 : 1) << c.file;
        EXPECT_EQ(d->d_toplevel, c.toplevel) << c.file;
        EXPECT_STREQ(d->d_kind ? d->d_kind->s_name : "", c.kind) << c.file;
    }
}

// The three entries cover a boot path that exists, no pinned folder at all, and a boot path that
// does not exist, where "./media" is resolved against the project's folder instead.
TEST_F(ProjectFile, PinnedFoldersComeFromTheBootPathThenTheRelativeOne)
{
    tree.put("Golden/media/one.wav", "");
    tree.put("Golden/media/two.wav", "");
    tree.put("Golden/media/three.wav", "");
    const std::string media = portable(tree.id("Golden/media"));
    apply(R"({"contents":{"media":{)"
          R"("one.wav":{"kind":"audiofile","singleton":{"bootpath":")" + media + R"("}},)"
          R"("two.wav":{"kind":"audiofile"},)"
          R"("three.wav":{"kind":"audiofile","singleton":{"bootpath":"/no/such/place","projectrelativepath":"./media"}}}}})");
    ASSERT_TRUE(item("one.wav") && item("two.wav") && item("three.wav"));
    EXPECT_EQ(item("one.wav")->d_pinned, tree.id("Golden/media"));
    EXPECT_EQ(item("two.wav")->d_pinned, 0); // the entry before it had one; this one has none
    EXPECT_EQ(item("three.wav")->d_pinned, tree.id("Golden/media"));
}

// Entry "0" names lib in "path" and other in "bootpath", and lib wins. Entry "1" has a boot path
// that does not exist and is found through its relative form. Entry "2" cannot be found at all and
// is kept without a folder.
TEST_F(ProjectFile, SearchPathEntriesPreferTheRelativeFormAndPathOverBootpath)
{
    tree.mkdir("other");
    const std::string lib = native_name(tree.id("lib")), other = native_name(tree.id("other"));
    apply(R"({"searchpath":{)"
          R"("0":{"path":")" + lib + R"(","bootpath":")" + other + R"(","label":"both","recursive":1,"enabled":1},)"
          R"("1":{"bootpath":"/no/such/place","projectrelativepath":"../other","enabled":7},)"
          R"("2":{"bootpath":"/no/such/place/either"}}})");
    // Three entries were read and the project's own folder stands before them, so stored entry "0"
    // is at index 1 here, "1" at index 2 and "2" at index 3.
    ASSERT_EQ(linklist_getsize(x->p_searchpath), 4);
    auto entry = [&](long i) { return (t_project_searchpath_entry *)linklist_getindex(x->p_searchpath, i); };
    EXPECT_EQ(entry(0)->e_self, 1); // the project's own folder in front
    EXPECT_EQ(native_name(entry(1)->e_folder), lib);
    EXPECT_EQ(entry(1)->e_label, gensym("both"));
    EXPECT_EQ(entry(1)->e_recursive, 1);
    EXPECT_EQ(native_name(entry(2)->e_folder), other);
    EXPECT_EQ(entry(2)->e_enabled, 1); // any non-zero counts as 1
    EXPECT_EQ(entry(2)->e_recursive, 0);
    EXPECT_EQ(entry(3)->e_folder, 0);
    EXPECT_NE(entry(3)->e_stored, nullptr) << "an unresolved entry keeps its dictionary";

    // Only resolvable entries are written, renumbered.
    t_dictionary *d = project_serialize_searchpath(x);
    // Of the four entries the project's own folder and the unresolved one are left out; lib and
    // other become "0" and "1".
    EXPECT_EQ(dictionary_getentrycount(d), 2);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("1")));
    EXPECT_FALSE(dictionary_hasentry(d, gensym("2")));
    object_free(d);
    // A second reading replaces the list rather than adding to it: lib and other are gone, and the
    // one new entry has no folder, so nothing is left to write.
    apply(R"({"searchpath":{"0":{"bootpath":"/no/such/place"}}})");
    d = project_serialize_searchpath(x);
    EXPECT_EQ(dictionary_getentrycount(d), 0);
    object_free(d);
}

// Both boot paths here lead nowhere, so the pinned folder and the search path entry survive only
// if their relative forms are resolved on reading and written again.
TEST_F(ProjectFile, ARoundTripKeepsWhatWasRead)
{
    tree.put("Golden/patchers/main.plixpat", "{}");
    tree.put("Golden/media/loop.wav", "");
    const std::string text = R"({"name":"Golden","browsertext":"x","readonly":0,"tqxdtype":1835887981,)"
                             R"("contents":{"patchers":{"main.plixpat":{"kind":"patcher","toplevel":1}},)"
                             R"("media":{"loop.wav":{"kind":"audiofile","local":1,"singleton":{"bootpath":"/no/where","projectrelativepath":"./media"}}}},)"
                             R"("searchpath":{"0":{"bootpath":"/no/where","projectrelativepath":"../lib","label":"l","recursive":1,"enabled":1,"includeincollective":1}}})";
    apply(text);
    t_dictionary *first = project_serialize(x);
    // The serialized dictionary has to outlive the project it came from, because the new project
    // is read from it.
    object_free(x);
    x = project_new(gensym("Golden"), tree.id("Golden"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(x, nullptr);
    project_deserialize(x, first);
    t_dictionary *second = project_serialize(x);
    EXPECT_EQ(json_of(second), json_of(first));
    // Equal texts alone would also result if both projects had lost the pinned folder, so its
    // presence is checked separately.
    EXPECT_NE(json_of(first).find("\"projectrelativepath\" : \"./media\""), std::string::npos);
    object_free(first);
    object_free(second);
}

/* ---- open actions ---- */

struct Counter {
    // The object header must come first, because object_alloc returns the instance as a plain
    // object and the pointer is then cast to this type.
    object ob;
    long count;
};

plixclass *counter_class()
{
    // The class is built and registered on the first call only; later tests get the same class
    // back. The plus sign turns the lambda into the plain function pointer that a method needs,
    // which works only while it captures nothing.
    static plixclass *c = [] {
        plixclass *k = class_new("projecttest_counter", nullptr, nullptr, sizeof(Counter), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(+[](Counter *x) { x->count++; }), "bang", 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// The ask hook is a plain function pointer and cannot carry state, so its call count and its
// answer live in globals that SetUp resets for each test.
long s_asked = 0;
long s_answer = 0;
long asker(const char *, const char *)
{
    s_asked++;
    return s_answer;
}

class OpenActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok);
        counter = (Counter *)object_alloc(counter_class());
        ASSERT_NE(counter, nullptr);
        // Binding the counter to this symbol is what lets the text "projecttest_counter bang;" in
        // an actions file reach it.
        gensym("projecttest_counter")->s_thing = (object *)counter;
        saved_suppress = g_plix_testing_dialogsuppress;
        saved_ask = g_project_uiseams.openactions_ask;
        g_project_uiseams.openactions_ask = asker;
        s_asked = 0;
        s_answer = 0;
    }
    void TearDown() override
    {
        g_plix_testing_dialogsuppress = saved_suppress;
        g_project_uiseams.openactions_ask = saved_ask;
        // The name is unbound before the object is freed, so the symbol, which outlives the test,
        // does not point at freed memory.
        gensym("projecttest_counter")->s_thing = nullptr;
        object_free(counter);
    }
    /* A project in the folder (under the tree, or a full native name) with the open actions file. */
    t_project *make(const std::string &native, const std::string &actions)
    {
        std::filesystem::create_directories(native);
        // The unnamed stream closes at the end of the statement, so the whole file is on disk
        // before the project is made.
        std::ofstream(native + "/openactions.txt") << actions;
        short folder = 0;
        char file[MAX_FILENAME_CHARS];
        // This is an EXPECT because the fatal form returns without a value and cannot be used in a
        // function that returns one. The caller owns the returned project.
        EXPECT_EQ(path_frompathname(native.c_str(), &folder, file), 0);
        return project_new(gensym("Acts"), folder, PROJECT_FLAG_NOOPENONLOAD);
    }
    ProjectTree tree;
    Counter *counter = nullptr;
    t_atom_long saved_suppress = 0;
    long (*saved_ask)(const char *, const char *) = nullptr;
};

TEST_F(OpenActions, NothingRunsWithDialogsSuppressedAndOneLineSaysSo)
{
    g_plix_testing_dialogsuppress = 1;
    t_project *x = make(tree.at("Acts"), "projecttest_counter bang;\n");
    ASSERT_NE(x, nullptr);
    // Capturing starts only after the project was made, so the single line counted below comes
    // from reading the actions alone.
    PostCapture posted;
    EXPECT_EQ(project_openactions_read(x), 0);
    const std::string said = posted.text();
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(s_asked, 0);
    EXPECT_NE(said.find("openactions.txt was not run: dialogs are suppressed"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    object_free(x);
}

// A refusal is remembered just like a permission, and a remembered permission needs no dialog, so
// it still holds once dialogs are suppressed.
TEST_F(OpenActions, TheFolderRunsThemOnlyOnceTheUserAllowedIt)
{
    g_plix_testing_dialogsuppress = 0;
    t_project *x = make(tree.at("Acts"), "nosuchname_for_projects bang; projecttest_counter bang;\n");
    ASSERT_NE(x, nullptr);
    s_answer = 0;
    EXPECT_EQ(project_openactions_read(x), 0);
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(project_openactions_read(x), 0); // the answer is kept: not asked again
    EXPECT_EQ(s_asked, 1);
    object_free(x);

    // Another folder, allowed: its actions run, an unbound name says so and the other lines still run.
    s_answer = 1;
    // It has to be a different folder: the refusal kept for the first one would answer for it
    // without asking.
    x = make(tree.at("Acts2"), "nosuchname_for_projects bang; projecttest_counter bang;\n");
    ASSERT_NE(x, nullptr);
    PostCapture posted;
    EXPECT_EQ(project_openactions_read(x), 1);
    EXPECT_NE(posted.text().find("nosuchname_for_projects"), std::string::npos);
    EXPECT_EQ(counter->count, 1);
    s_answer = 0;
    // The hook would now refuse, so a result of 1 shows that it was not consulted.
    EXPECT_EQ(project_openactions_read(x), 1); // kept, even with dialogs suppressed now
    g_plix_testing_dialogsuppress = 1;
    EXPECT_EQ(project_openactions_read(x), 1);
    // One bang for each of the three allowed readings: the one that asked, the one with the answer
    // kept, and the one with dialogs suppressed.
    EXPECT_EQ(counter->count, 3);
    EXPECT_EQ(s_asked, 2);
    object_free(x);
    // The answers live in the preferences, by folder.
    object *answers = nullptr;
    ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym(PROJECT_OPENACTIONS_PREF), &answers), 0);
    char full[MAX_PATH_CHARS];
    t_atom_long kept = -1;
    // The answers are keyed by the folder's full path, built with an empty file name; a key built
    // in any other way would not find them.
    ASSERT_EQ(path_topathname(tree.id("Acts"), "", full), 0);
    EXPECT_EQ(dictionary_getlong((t_dictionary *)answers, gensym(full), &kept), 0);
    // The refusal is stored as an explicit 0. Since kept started at -1, a missing entry could not
    // pass for it.
    EXPECT_EQ(kept, 0);
    ASSERT_EQ(path_topathname(tree.id("Acts2"), "", full), 0);
    EXPECT_EQ(dictionary_getlong((t_dictionary *)answers, gensym(full), &kept), 0);
    EXPECT_EQ(kept, 1);
}

TEST_F(OpenActions, AProjectInTheTemporaryFolderIsAskedEveryTime)
{
    g_plix_testing_dialogsuppress = 0;
    const short temp = path_tempfolder();
    ASSERT_NE(temp, 0);
    // This folder lies outside the test's own tree, so the test removes it itself at the end.
    const std::string where = native_name(temp) + "/ActsUnpacked";
    s_answer = 1;
    t_project *x = make(where, "projecttest_counter bang;\n");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(project_openactions_read(x), 1);
    s_answer = 0;
    // Had the first permission been kept, this would run again and return 1. The refusal counts
    // because the question is put a second time.
    EXPECT_EQ(project_openactions_read(x), 0);
    EXPECT_EQ(s_asked, 2);
    EXPECT_EQ(counter->count, 1);
    object_free(x);
    std::error_code ec;
    // Passing the error code keeps a failed removal from throwing and so from failing the test.
    std::filesystem::remove_all(where, ec);
}

} // namespace
