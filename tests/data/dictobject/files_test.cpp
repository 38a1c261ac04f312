// The dict object's files: the suffix rule, reading and writing JSON and YAML by name, by dialog and again,
// the file fields that follow each success or failure, and the file read again when its watcher reports.
#include <gtest/gtest.h>

#include "dictfiles_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <cstring>
#include <string>

namespace {

// Checks how dict objects choose, read, write and follow files, using real files in a temporary
// folder. The suffix table calls the naming rule directly; the other tests send messages to an
// object and then compare its dictionary, its recorded file fields, the text on disk and the list
// of test watchers. File changes are announced by hand through test_watcher_notice, so a test
// first rewrites the file and then gives the notice. Objects are freed within the test that made
// them, which keeps the watcher counts exact.
const t_fourcc JSON = DICTOBJ_TYPE_JSON;
const t_fourcc YAML = DICTOBJ_TYPE_YAML;
const t_fourcc DICT = DICTOBJ_TYPE_DICT;
const t_fourcc TEXT = PLIX_FOURCC('T', 'E', 'X', 'T');

// The whole path travels as one symbol atom, so it is not split into words whatever the folder is
// called.
void files_send_sym(object *x, const char *msg, const std::string &arg)
{
    atom a;
    atom_setsym(&a, gensym(arg.c_str()));
    object_method_typed(x, gensym(msg), 1, &a, nullptr);
}

long value_of(t_dictobj *x, const char *key)
{
    // The starting value stands for a missing key: the tests expect -999 back when the dictionary
    // has no such entry, so no test file may use it as a real value.
    t_atom_long v = -999;
    dictionary_getlong(x->d_dictionary, gensym(key), &v);
    return (long)v;
}

// The framework builds a new fixture for each test, so files written under tmp by one test are not
// there for the next.
class DictFiles : public ::testing::Test {
protected:
    DictFileSeams seams;
    TempFolder tmp;
};

} // namespace

TEST(DictFileSuffix, NameAndTypeAgree)
{
    // A JSON or YAML type wins over the name, and its suffix is added rather than swapped: a.json
    // as YAML becomes a.json.yaml. Type 0 lets the last suffix decide, ignoring case, and falls
    // back to JSON, so a.yaml.bak becomes a.yaml.bak.json. DICT and TEXT leave both name and type
    // as they are.
    struct Case {
        t_fourcc type;
        const char *name;
        const char *name_after;
        t_fourcc type_after;
    } cases[] = {
        {JSON, "a.json", "a.json", JSON},
        {JSON, "a.yaml", "a.yaml.json", JSON},
        {JSON, "a", "a.json", JSON},
        {YAML, "a.json", "a.json.yaml", YAML},
        {YAML, "a.yaml", "a.yaml", YAML},
        {YAML, "a.yml", "a.yml", YAML},
        {YAML, "a", "a.yaml", YAML},
        {0, "a.json", "a.json", JSON},
        {0, "a.JSON", "a.JSON", JSON},
        {0, "a.yaml", "a.yaml", YAML},
        {0, "a.YML", "a.YML", YAML},
        {0, "a", "a.json", JSON},
        {0, "a.txt", "a.txt.json", JSON},
        {0, "a.yaml.bak", "a.yaml.bak.json", JSON},
        {DICT, "a", "a", DICT},
        {TEXT, "a.json", "a.json", TEXT},
        {TEXT, "a", "a", TEXT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        char buf[DICTOBJ_NAME_SIZE];
        strncpy_zero(buf, c.name, sizeof buf);
        // The rule writes its decision back through the pointer, so it gets a copy and the table
        // row stays as the expected input.
        t_fourcc type = c.type;
        dictobj_enforce_filesuffix(buf, sizeof buf, &type);
        EXPECT_STREQ(buf, c.name_after);
        EXPECT_EQ(type, c.type_after);
    }
    // a suffix that does not fit the buffer is not appended, and nothing is written past it
    char small[8] = "abcdef";
    // This byte lies just past the size passed below and acts as a marker. The 7 bytes hold
    // "abcdef" and its terminator exactly; adding ".json" would take 12.
    small[7] = 'Z';
    t_fourcc type = 0;
    dictobj_enforce_filesuffix(small, 7, &type);
    EXPECT_STREQ(small, "abcdef");
    EXPECT_EQ(small[7], 'Z');
}

TEST_F(DictFiles, ReadFindsJsonByNameAndYamlBySuffix)
{
    write_text(tmp.file("foo.json"), "{ \"a\" : 1 }");
    // The list mixes a number and a word, and is expected to arrive as an atom array under a
    // single key.
    write_text(tmp.file("bar.yaml"), "b: 2\nlist: [1, x]\n");
    write_text(tmp.file("plain"), "{ \"c\" : 3 }");
    t_dictobj *x = make_dict("dictfiles_read");
    ASSERT_NE(x, nullptr);

    files_send_sym((object *)x, "read", tmp.file("foo")); // the suffix rule finds foo.json
    EXPECT_EQ(value_of(x, "a"), 1);
    ASSERT_NE(x->d_filepath, nullptr);
    EXPECT_EQ(std::string(x->d_filepath->s_name), tmp.file("foo.json"));
    EXPECT_STREQ(x->d_filename->s_name, "foo.json");
    EXPECT_EQ(x->d_path, tmp.id());
    // The count is asserted before the first element is used, since indexing an empty vector is
    // undefined. It also shows that a read sets up exactly one watcher.
    ASSERT_EQ(g_test_watchers.size(), 1u);
    EXPECT_EQ((object *)g_test_watchers[0], x->d_filewatcher);
    EXPECT_STREQ(g_test_watchers[0]->name, "foo.json");
    EXPECT_EQ(g_test_watchers[0]->started, 1);

    files_send_sym((object *)x, "import", tmp.file("bar.yaml"));
    EXPECT_EQ(value_of(x, "a"), -999); // the contents are replaced, not merged
    EXPECT_EQ(value_of(x, "b"), 2);
    EXPECT_EQ(dictionary_entryisatomarray(x->d_dictionary, gensym("list")), 1);
    EXPECT_STREQ(x->d_filename->s_name, "bar.yaml");
    ASSERT_EQ(g_test_watchers.size(), 1u); // the previous watcher was replaced
    EXPECT_STREQ(g_test_watchers[0]->name, "bar.yaml");

    files_send_sym((object *)x, "readany", tmp.file("plain")); // no suffix rule: the file as named, as JSON
    EXPECT_EQ(value_of(x, "c"), 3);
    object_free(x);
    EXPECT_TRUE(g_test_watchers.empty());
}

TEST_F(DictFiles, FileNamedAtCreationIsRead)
{
    write_text(tmp.file("made.yaml"), "m: 8\n");
    atom av[2];
    // The first argument names the dictionary and the second names the file, whose suffix selects
    // YAML here as it does for read.
    atom_setsym(&av[0], gensym("dictfiles_made"));
    atom_setsym(&av[1], gensym(tmp.file("made.yaml").c_str()));
    auto *x = (t_dictobj *)object_new_typed(gensym("box"), gensym("dict"), 2, av);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(value_of(x, "m"), 8);
    EXPECT_STREQ(x->d_filename->s_name, "made.yaml");
    object_free(x);
}

TEST_F(DictFiles, FailedReadsChangeNothing)
{
    write_text(tmp.file("good.json"), "{ \"keep\" : 1 }");
    write_text(tmp.file("bad.json"), "{ \"cut\" : ");
    write_text(tmp.file("bad.yaml"), "a: [1,\n");
    // This is valid JSON, but its top level is an array, so it cannot become a dictionary and must
    // fail like the damaged files.
    write_text(tmp.file("array.json"), "[ 1, 2 ]");
    t_dictobj *x = make_dict("dictfiles_failed");
    files_send_sym((object *)x, "read", tmp.file("good.json"));
    ASSERT_EQ(value_of(x, "keep"), 1);
    // Keeping the symbol lets the loop compare pointers: a failed read must leave the very same
    // path recorded, not record the name it tried.
    symbol *path = x->d_filepath;
    struct Case {
        const char *msg;
        std::string name;
        const char *posted;
    } cases[] = {
        {"read", tmp.file("missing"), "file not found: "},
        {"readany", tmp.file("missing"), "file not found: "},
        {"read", tmp.file("bad.json"), "cannot read dictionary: "},
        {"read", tmp.file("bad.yaml"), "cannot read dictionary: "},
        {"read", tmp.file("array.json"), "cannot read dictionary: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PostCapture cap;
        files_send_sym((object *)x, c.msg, c.name);
        EXPECT_NE(cap.text().find(c.posted), std::string::npos);
        EXPECT_EQ(value_of(x, "keep"), 1);
        EXPECT_EQ(x->d_filepath, path);
        // The watcher must still follow the last good file. Using at makes an empty list fail with
        // an exception instead of reading past the end.
        EXPECT_STREQ(g_test_watchers.at(0)->name, "good.json");
    }
    // no name and no open dialog: a cancelled read
    send((object *)x, "read");
    EXPECT_EQ(value_of(x, "keep"), 1);
    object_free(x);
}

TEST_F(DictFiles, WriteBySuffixAndFieldsFollowTheResult)
{
    t_dictobj *x = make_dict("dictfiles_write");
    dictionary_appendlong(x->d_dictionary, gensym("n"), 5);
    // A symbol that looks like a number has to be quoted in the output, or reading the YAML back
    // would give the integer 42 instead of text.
    dictionary_appendsym(x->d_dictionary, gensym("s"), gensym("42"));

    files_send_sym((object *)x, "write", tmp.file("bar.yaml"));
    EXPECT_EQ(read_text(tmp.file("bar.yaml")), "n: 5\ns: \"42\"\n");
    EXPECT_EQ(std::string(x->d_filepath->s_name), tmp.file("bar.yaml"));
    EXPECT_STREQ(x->d_filename->s_name, "bar.yaml");
    EXPECT_EQ(x->d_path, tmp.id());
    ASSERT_EQ(g_test_watchers.size(), 1u);
    EXPECT_STREQ(g_test_watchers[0]->name, "bar.yaml");

    files_send_sym((object *)x, "export", tmp.file("bar"));
    EXPECT_EQ(read_text(tmp.file("bar.json")), "{\n\t\"n\" : 5,\n\t\"s\" : \"42\"\n}\n");
    // The suffix is added before the file is opened, so no file appears under the bare name.
    EXPECT_FALSE(exists(tmp.file("bar")));
    EXPECT_STREQ(x->d_filename->s_name, "bar.json");

    // a failed write clears the fields
    files_send_sym((object *)x, "write", tmp.file("no/such/folder/x.json"));
    EXPECT_EQ(x->d_filepath, nullptr);
    EXPECT_EQ(x->d_filename, nullptr);
    EXPECT_EQ(x->d_path, 0);

    // writeagain with nothing recorded and no save dialog: nothing is written
    send((object *)x, "writeagain");
    EXPECT_EQ(x->d_filepath, nullptr);
    object_free(x);
}

TEST_F(DictFiles, SaveDialogChoosesPlaceAndType)
{
    static short folder;
    static t_fourcc chosen_type;
    static std::string prompt;
    folder = tmp.id();
    g_dictobj_seams.saveas_promptset = [](const char *p) { prompt = p; };
    g_dictobj_seams.saveasdialog_extended = [](char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                               short count) -> short {
        EXPECT_EQ(count, 3);
        EXPECT_EQ(types[0], DICTOBJ_TYPE_DICT);
        EXPECT_EQ(types[1], DICTOBJ_TYPE_JSON);
        EXPECT_EQ(types[2], DICTOBJ_TYPE_YAML);
        // The chosen name has no suffix, which lets the type decide: YAML gives chosen.yaml, while
        // DICT keeps chosen and writes JSON into it.
        strncpy_zero(name, "chosen", DICTOBJ_NAME_SIZE);
        *path = folder;
        *type = chosen_type;
        // Zero reports that the user accepted the dialog, so the write goes ahead with the name,
        // folder and type set above.
        return 0;
    };
    t_dictobj *x = make_dict("dictfiles_dialog");
    dictionary_appendlong(x->d_dictionary, gensym("k"), 1);
    chosen_type = DICTOBJ_TYPE_YAML;
    send((object *)x, "write");
    EXPECT_EQ(prompt, "Export as file...");
    EXPECT_EQ(read_text(tmp.file("chosen.yaml")), "k: 1\n");
    EXPECT_EQ(x->d_path, folder);
    chosen_type = DICTOBJ_TYPE_DICT; // the name as chosen, written as JSON
    send((object *)x, "write");
    EXPECT_EQ(read_text(tmp.file("chosen")), "{\n\t\"k\" : 1\n}\n");
    object_free(x);
}

TEST_F(DictFiles, ReadagainReadsTheFileAndNeverWritesIt)
{
    write_text(tmp.file("again.json"), "{ \"v\" : 1 }");
    t_dictobj *x = make_dict("dictfiles_readagain");
    files_send_sym((object *)x, "read", tmp.file("again.json"));
    ASSERT_EQ(value_of(x, "v"), 1);
    // The watcher is remembered by address, to tell one that was kept from one that was replaced
    // for the same file.
    object *watcher = x->d_filewatcher;

    dictionary_appendlong(x->d_dictionary, gensym("v"), 7); // changed in memory only
    write_text(tmp.file("again.json"), "{ \"v\" : 2 }");    // and on disk by someone else
    send((object *)x, "readagain");
    EXPECT_EQ(value_of(x, "v"), 2);
    // The comparison is on raw text. The object's own writer puts entries on separate lines with
    // tabs, so a rewrite would show here even if the value were still 2.
    EXPECT_EQ(read_text(tmp.file("again.json")), "{ \"v\" : 2 }");
    EXPECT_EQ(x->d_filewatcher, watcher); // the same file: the watcher stays

    // writeagain, on the other hand, writes the recorded file
    dictionary_appendlong(x->d_dictionary, gensym("v"), 3);
    send((object *)x, "writeagain");
    EXPECT_EQ(read_text(tmp.file("again.json")), "{\n\t\"v\" : 3\n}\n");
    object_free(x);
}

TEST_F(DictFiles, ChangedFileIsReadAgainAfterReadAndAfterWrite)
{
    write_text(tmp.file("watched.yaml"), "v: 1\n");
    t_dictobj *x = make_dict("dictfiles_watch");
    files_send_sym((object *)x, "read", tmp.file("watched.yaml"));
    ASSERT_EQ(value_of(x, "v"), 1);
    ASSERT_EQ(g_test_watchers.size(), 1u);
    write_text(tmp.file("watched.yaml"), "v: 2\n");
    // Rewriting the file alone does not reach the object in this test; the notice stands for the
    // report that a real watcher would make.
    test_watcher_notice(g_test_watchers[0]);
    EXPECT_EQ(value_of(x, "v"), 2);
    EXPECT_EQ(g_test_watchers.size(), 1u);

    files_send_sym((object *)x, "write", tmp.file("written.json"));
    ASSERT_EQ(g_test_watchers.size(), 1u);
    // Writing moves the watch from the file read earlier to the file just written, so the next
    // notice concerns written.json.
    EXPECT_STREQ(g_test_watchers[0]->name, "written.json");
    write_text(tmp.file("written.json"), "{ \"v\" : 3 }");
    test_watcher_notice(g_test_watchers[0]);
    EXPECT_EQ(value_of(x, "v"), 3);
    object_free(x);

    // a file without a known suffix is found again as it was named
    write_text(tmp.file("plain"), "{ \"v\" : 4 }");
    t_dictobj *z = make_dict("dictfiles_watch_plain");
    files_send_sym((object *)z, "readany", tmp.file("plain"));
    ASSERT_EQ(value_of(z, "v"), 4);
    write_text(tmp.file("plain"), "{ \"v\" : 5 }");
    // The capture begins after the first successful read, so a "file not found" could come only
    // from the notice. Looking for plain.json instead of plain would cause one.
    PostCapture cap;
    test_watcher_notice(g_test_watchers.back());
    EXPECT_EQ(cap.text().find("file not found"), std::string::npos);
    EXPECT_EQ(value_of(z, "v"), 5);
    object_free(z);

    // an object with no file recorded ignores a notice
    t_dictobj *y = make_dict("dictfiles_nofile");
    dictionary_appendlong(y->d_dictionary, gensym("v"), 9);
    // With no file recorded there is no watcher to trigger, so the handler is looked up and called
    // directly. The name given does exist in the folder with v at 3, so a handler that read it
    // would change the 9.
    method fn = getfn((object *)y, gensym("filechanged"));
    fn(y, (char *)"written.json", (t_ptr_int)tmp.id());
    EXPECT_EQ(value_of(y, "v"), 9);
    object_free(y);
}

TEST_F(DictFiles, WrapperExportYamlWritesYamlWhateverTheName)
{
    object *w = make_dictwrap("dictfiles_wrap");
    ASSERT_NE(w, nullptr);
    // The wrapper can be viewed as a t_dictobj, which gives direct access to its dictionary. Both
    // pointers name one object, so it is freed once, through w.
    t_dictobj *x = (t_dictobj *)w;
    dictionary_appendlong(x->d_dictionary, gensym("k"), 1);
    // export_yaml forces the type, so a.json gains a second suffix, while .yml already counts as
    // YAML and stays. export_json leaves the type to the name, so d.yaml holds YAML and a bare e
    // becomes e.json.
    struct Case {
        const char *method;
        const char *name;
        const char *written;
        bool yaml;
    } cases[] = {
        {"export_yaml", "a.json", "a.json.yaml", true},
        {"export_yaml", "b", "b.yaml", true},
        {"export_yaml", "c.yml", "c.yml", true},
        {"export_json", "d.yaml", "d.yaml", true}, // the suffix decides for export_json
        {"export_json", "e", "e.json", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        atom a, rv;
        atom_setsym(&a, gensym(tmp.file(c.name).c_str()));
        EXPECT_EQ(object_method_typed(w, gensym(c.method), 1, &a, &rv), 0);
        EXPECT_EQ(read_text(tmp.file(c.written)), c.yaml ? "k: 1\n" : "{\n\t\"k\" : 1\n}\n");
    }
    // the wrapper's imports read like "read" and "readany"
    write_text(tmp.file("in.yaml"), "k: 2\n");
    atom a, rv;
    atom_setsym(&a, gensym(tmp.file("in.yaml").c_str()));
    // The import also goes by suffix: import_json given a .yaml file parses it as YAML, and the 2
    // replaces the 1 set at the start.
    EXPECT_EQ(object_method_typed(w, gensym("import_json"), 1, &a, &rv), 0);
    EXPECT_EQ(value_of(x, "k"), 2);
    object_free(w);
}
