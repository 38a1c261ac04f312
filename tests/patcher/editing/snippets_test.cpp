// Snippets: the information a selection is described by (its classes once each, kinds as tags, its span and
// count, the built-in picture without a view), which snippets fit which patchers, dragged snippet files and
// "snippet:" links (the database's values always bound, never pasted into the query), a drop landing 10 left
// of and above the pointer, and saving boxes as a snippet file in the user's folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "patcher/document/walks_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "files/files.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/document/seams.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/editing/edits/snippets.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace snippets_test {

namespace {

/* An object of a class of that name (each class made once). */
object *object_of(const char *classname)
{
    // Static, so a class name used by several tests is made once and found again later.
    static std::map<std::string, plixclass *> made;
    // A reference to the map's entry, which starts as null for a new name. The assignment below
    // therefore fills the map itself.
    plixclass *&c = made[classname];
    if (!c)
        c = class_new(classname, nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    return (object *)object_alloc(c);
}

// Tells an entry that is there but empty, "", from one that is missing, "(none)". The tag and type
// checks need both answers.
std::string snippets_str(t_dictionary *d, const char *key)
{
    const char *v = nullptr;
    return dictionary_getstring(d, gensym(key), &v) == 0 && v ? v : "(none)";
}

// The atoms only point at the boxes and keep their order. Callers pass data(), so the vector must
// outlive the call.
std::vector<atom> snippet_box_atoms(const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&v[i], boxes[i]);
    return v;
}

/* A temporary folder known to the path table. */
class Folder {
public:
    Folder()
    {
        // A writable array, because mkdtemp replaces the X characters in place.
        char t[] = "/tmp/plix_snip_XXXXXX";
        if (mkdtemp(t))
            dir_ = t;
        char leaf[MAX_PATH_CHARS];
        // EXPECT and not ASSERT: a fatal check returns from its function, which a constructor does
        // not allow.
        EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, leaf), 0);
    }
    ~Folder()
    {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Not copyable, since a copy's destructor would remove the folder while the other object still
    // uses it.
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    const std::string &dir() const { return dir_; }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller opens the path. Writing to the same name again replaces the
        // contents.
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return dir_ + "/" + name;
    }

private:
    std::string dir_;
    short path_ = 0;
};

/* A snippet file of one box at (x, y), with its snippetinfo type (null: none) or no snippetinfo at all. */
std::string snippet_text(const char *type, bool info = true, int x = 40, int y = 30)
{
    // Three forms: no "snippetinfo" at all, which wins over any type, one with name and type, and
    // one with the name only. The type goes in unescaped, so it must be plain text without quotes.
    std::string si = !info  ? ""
                     : type ? ",\"snippetinfo\":{\"name\":\"s\",\"type\":\"" + std::string(type) + "\"}"
                            : ",\"snippetinfo\":{\"name\":\"s\"}";
    return "{\"patcher\":{\"fileversion\":1,\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\","
           "\"text\":\"t b\",\"patching_rect\":[" +
           std::to_string(x) + "," + std::to_string(y) + ",40,22]}}],\"lines\":[]" + si + "}}";
}

// Builds a drag of one item with one role and the pointer at (x, y). Tests that only ask whether
// the item fits leave the position at 0, 0.
t_jdrag *drag_of(const std::string &item, const char *role, double x = 0, double y = 0)
{
    t_jdrag *d = jdrag_new();
    symbol *r = gensym(role);
    jdrag_additem(d, item.c_str(), nullptr, 1, &r);
    jdrag_setlocation(d, x, y);
    return d;
}

/* A stand-in file database: records each query and its values, answers the rows it is given. */
struct FakeDb {
    struct Query {
        std::string sql;
        std::vector<std::string> values;
    };
    std::vector<Query> queries;
    std::vector<std::string> row; // empty: no record
    decltype(g_jpatcher_seams.snippet_dbrow) saved = g_jpatcher_seams.snippet_dbrow;
    static FakeDb *&current()
    {
        static FakeDb *f = nullptr;
        return f;
    }
    FakeDb()
    {
        current() = this;
        g_jpatcher_seams.snippet_dbrow = [](const char *sql, long count, const char *const *values, long columns,
                                            char *out, long size) -> long {
            FakeDb *f = current();
            // Copies the query and its values into strings, so the tests can look at them after
            // the call has returned.
            f->queries.push_back({sql, std::vector<std::string>(values, values + count)});
            // 1 means no record, the answer as long as a test has not filled the row. The query is
            // recorded before this, so failed look-ups are counted too.
            if (f->row.empty())
                return 1;
            // The columns lie in one flat buffer, size bytes apart: with a size of 100, column 1
            // starts at byte 100. snprintf cuts a longer value and still ends it with a zero.
            // Columns beyond the row are left untouched.
            for (long k = 0; k < columns && k < (long)f->row.size(); k++)
                std::snprintf(out + k * size, (size_t)size, "%s", f->row[(size_t)k].c_str());
            return 0;
        };
    }
    ~FakeDb()
    {
        // Restores the earlier function first, since the lambda would follow a null pointer once
        // current() is cleared.
        g_jpatcher_seams.snippet_dbrow = saved;
        current() = nullptr;
    }
};

} // namespace

TEST(Snippets, InformationListsEachClassOnceWithTheSpanCountAndPlaceholderPicture)
{
    t_jpatcher *p = test_patcher_new();
    p->p_filename = gensym("song.plixpat");
    // The first and third boxes share a class, so "snipa" must appear once in the list while the
    // count still says 3.
    std::vector<t_jbox *> boxes = {walkbox_new(p, "a", object_of("snipa")), walkbox_new(p, "b", object_of("snipb")),
                                   walkbox_new(p, "c", object_of("snipa"))};
    // The span runs over the outer edges: x from 10 to 100 + 30 = 130 gives 120, and y from 20 to
    // 90 + 25 = 115 gives 95. The leftmost, rightmost and lowest edges belong to different boxes.
    const double rects[3][4] = {{10, 20, 50, 20}, {100, 40, 30, 20}, {20, 90, 40, 25}};
    for (size_t i = 0; i < boxes.size(); i++) {
        t_rect r{rects[i][0], rects[i][1], rects[i][2], rects[i][3]};
        jbox_set_patching_rect(boxes[i], &r);
    }
    walkbox_new(p, "other", object_of("snipother")); // not described
    std::vector<atom> av = snippet_box_atoms(boxes);
    t_dictionary *info = dictionary_new();
    EXPECT_EQ(jpatcher_getsnippetinfo(p, nullptr, info, (long)av.size(), av.data()), 0);
    EXPECT_EQ(snippets_str(info, "name"), "Untitled Snippet (from song.plixpat)");
    EXPECT_EQ(snippets_str(info, "objects"), "snipa, snipb");
    EXPECT_EQ(snippets_str(info, "description"), "120 x 95, containing 3 objects");
    // The tags entry is there but empty, while the type below is missing altogether.
    EXPECT_EQ(snippets_str(info, "tags"), "");
    EXPECT_FALSE(dictionary_hasentry(info, gensym("type")));
    const std::string image = snippets_str(info, "image");
    t_jsurface *pic = jgraphics_image_surface_create_from_base64(image.c_str(), image.size());
    // Fatal, because the size checks below read the surface.
    ASSERT_NE(pic, nullptr) << "the placeholder is a picture";
    EXPECT_EQ(jgraphics_image_surface_get_width(pic), 256);
    EXPECT_EQ(jgraphics_image_surface_get_height(pic), 256);
    jgraphics_surface_destroy(pic);

    // What the caller gave is kept; one box is "object".
    t_dictionary *kept = dictionary_new();
    dictionary_appendstring(kept, gensym("name"), "mine");
    dictionary_appendstring(kept, gensym("tags"), "chosen");
    // With a count of 1 only the first atom is described, hence the size of the first box alone,
    // 50 x 20.
    EXPECT_EQ(jpatcher_getsnippetinfo(p, nullptr, kept, 1, av.data()), 0);
    EXPECT_EQ(snippets_str(kept, "name"), "mine");
    EXPECT_EQ(snippets_str(kept, "tags"), "chosen");
    EXPECT_EQ(snippets_str(kept, "description"), "50 x 20, containing 1 object");
    object_free(kept);
    object_free(info);
    object_free(p);
}

TEST(Snippets, TagsFollowTheKindsOfTheClassesAndTheTypeTheNamespace)
{
    // The order of the tags does not follow the order of the classes: "cycle~" comes before
    // "midiin", yet the answer is "midi, audio". A null type means that no type entry may exist.
    // An unknown namespace posts an error and sets neither.
    const struct {
        std::vector<const char *> classes;
        const char *ns;
        const char *tags;
        const char *type;
        const char *posted;
    } cases[] = {
        {{"cycle~", "midiin"}, "box", "midi, audio", nullptr, ""},
        {{"gmr.gl.render", "gmr.movie"}, "box", "video, opengl", nullptr, ""},
        {{"jsui", "qxjthing", "tarvix.dev"}, "box", "javascript, java, p4x", nullptr, ""},
        {{"plain"}, "dsp.kolvo", "kolvoaudio", "kolvoaudio", ""},
        {{"plain"}, "gmr.kolvo", "kolvoglimr", "kolvoglimr", ""},
        {{"plain"}, "zebbo", "zebbo", "zebbo", ""},
        {{"plain"}, "odd.space", "", nullptr, "error: unknown class name space odd.space\n"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.ns + std::string(" ") + k.classes[0]);
        t_jpatcher *p = test_patcher_new();
        p->p_classnamespace = gensym(k.ns);
        for (const char *c : k.classes)
            walkbox_new(p, c, object_of(c));
        t_dictionary *info = dictionary_new();
        // Has to exist before the call, so that it catches what the call posts.
        PostCapture cap;
        // A count of 0 with no atoms describes the patcher's boxes as a whole: the tags expected
        // here come from boxes that were never passed in. snippet_save takes a count of 0
        // differently and refuses it.
        jpatcher_getsnippetinfo(p, nullptr, info, 0, nullptr);
        EXPECT_EQ(cap.text(), k.posted);
        EXPECT_EQ(snippets_str(info, "tags"), k.tags);
        EXPECT_EQ(snippets_str(info, "type"), k.type ? k.type : "(none)");
        object_free(info);
        object_free(p);
    }
}

// The answer kept for a drag over a patcher goes with the patcher's namespace: the same file dragged over the
// same patcher once its namespace changed (or over another patcher made where a freed one was) is asked again.
// It once answered from the old namespace, so that the case table above passed or failed by where the
// allocator put each new patcher.
TEST(Snippets, ADragsKeptAnswerIsAskedAgainOnceThePatchersNamespaceChanged)
{
    Folder f;
    // The type fits only the second of the two namespaces tried, so an answer kept from the first
    // query would show as a 0.
    const std::string path = f.write("kept.plixsnip", snippet_text("kolvoglimr"));
    t_jpatcher *p = test_patcher_new();
    p->p_classnamespace = gensym("box");
    EXPECT_EQ(jpatcher_wantsdrag_snippet(p, drag_of(path, "snippetfile")), 0);
    // The patcher and the file stay the same and only the namespace changes, so nothing else can
    // explain a different answer.
    p->p_classnamespace = gensym("gmr.kolvo");
    EXPECT_EQ(jpatcher_wantsdrag_snippet(p, drag_of(path, "snippetfile")), 1);
    object_free(p);
}

TEST(Snippets, CodeGenerationPatchersTakeOnlyTheirOwnSnippetsAndOthersNoneOfThose)
{
    // A "box" patcher takes a snippet without a type or of type "zebbo", but none of the "kolvo"
    // types here, "kolvosomething" included. The two code generation namespaces want exactly their
    // own type, so a missing type is refused there.
    const struct {
        const char *ns;
        const char *type;
        long fits;
    } cases[] = {
        {"box", nullptr, 1},
        {"box", "zebbo", 1},
        {"box", "kolvoaudio", 0},
        {"box", "kolvoglimr", 0},
        {"box", "kolvosomething", 0},
        {"dsp.kolvo", "kolvoaudio", 1},
        {"dsp.kolvo", nullptr, 0},
        {"dsp.kolvo", "kolvoglimr", 0},
        {"gmr.kolvo", "kolvoglimr", 1},
        {"gmr.kolvo", "kolvoaudio", 0},
        {"zebbo", nullptr, 1},
    };
    Folder f;
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.ns) + " takes " + (k.type ? k.type : "(no type)"));
        t_jpatcher *p = test_patcher_new();
        p->p_classnamespace = gensym(k.ns);
        // Asks the rule directly. The drag below must reach the same answer by reading the type
        // out of a file.
        EXPECT_EQ(jpatcher_snippet_fits(p, k.type), k.fits);
        // The same answer for a snippet file dragged over the patcher.
        const std::string path = f.write(std::string(k.type ? k.type : "none") + ".plixsnip", snippet_text(k.type));
        EXPECT_EQ(jpatcher_wantsdrag_snippet(p, drag_of(path, "snippetfile")), k.fits);
        object_free(p);
    }
    // A file without "snippetinfo", or none at all, is no snippet.
    t_jpatcher *p = test_patcher_new();
    EXPECT_EQ(
        jpatcher_wantsdrag_snippet(p, drag_of(f.write("bare.plixsnip", snippet_text(nullptr, false)), "snippetfile")),
        0);
    EXPECT_EQ(jpatcher_wantsdrag_snippet(p, drag_of(f.dir() + "/missing.plixsnip", "snippetfile")), 0);
    object_free(p);
}

TEST(Snippets, DatabaseLookUpsBindTheNamesTheyAreGiven)
{
    // Holds both kinds of quotes, a semicolon and a comment mark, so it would change the query if
    // it were pasted into the text.
    const std::string hostile = "it's\" OR 1=1; DROP TABLE _things; --";
    FakeDb db;
    t_jpatcher *p = test_patcher_new();
    // The text after the tab is not part of the name: the value expected for this query ends
    // before it.
    t_jdrag *d = drag_of("snippet:" + hostile + "\tmore", "url");
    EXPECT_EQ(jpatcher_wantsdrag_url(p, d, nullptr), 0) << "no record: no fit";
    // This look-up adds " Example" to the name, as the second expected value shows.
    EXPECT_EQ(snippet_exists_forobjectname(gensym(hostile.c_str())), 0);
    t_dictionary *byname = dictionary_new();
    dictionary_appendstring(byname, gensym("name"), hostile.c_str());
    char file[512];
    short folder = 0;
    EXPECT_EQ(snippet_locate(byname, file, &folder), 1);
    object_free(byname);
    EXPECT_EQ(jpatcher_snippet_drop(p, d, 0, nullptr, hostile.c_str()), -1);
    // Fatal, because the loop below uses the same index on the four expected values, which stand
    // in the order of the calls above.
    ASSERT_EQ(db.queries.size(), 4u);
    const std::vector<std::string> wanted = {hostile, hostile + " Example", hostile, hostile};
    for (size_t i = 0; i < db.queries.size(); i++) {
        SCOPED_TRACE(db.queries[i].sql);
        EXPECT_EQ(db.queries[i].values, std::vector<std::string>{wanted[i]});
        EXPECT_EQ(db.queries[i].sql.find("it's"), std::string::npos) << "a value in the query's text";
        // A question mark stands for a bound value, so finding one shows that the value travels
        // beside the query.
        EXPECT_NE(db.queries[i].sql.find('?'), std::string::npos);
    }
    // With a record, the meta text decides the fit, kept for the same drag.
    db.row = {"{ \"name\" : \"s\", \"type\" : \"kolvoaudio\" }"};
    d = jdrag_fromstring(jdrag_url_tostring("snippet:audio.plixsnip")); // a link dragged in
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(jpatcher_wantsdrag_url(p, d, nullptr), 0);
    t_jpatcher *kolvo = test_patcher_new();
    kolvo->p_classnamespace = gensym("dsp.kolvo");
    EXPECT_EQ(jpatcher_wantsdrag_url(kolvo, d, nullptr), 1);
    // Counted after the first answer, so the check below fails if the repeated question reaches
    // the database again.
    const size_t asked = db.queries.size();
    EXPECT_EQ(jpatcher_wantsdrag_url(kolvo, d, nullptr), 1);
    EXPECT_EQ(db.queries.size(), asked) << "asked again during the drag: answered from the cache";
    // The bound value is the name without the "snippet:" in front of it.
    EXPECT_EQ(db.queries.back().values, std::vector<std::string>{"audio.plixsnip"});
    object_free(kolvo);
    object_free(p);
}

TEST(Snippets, ADroppedSnippetLandsTenLeftOfAndAboveThePointer)
{
    Folder f;
    // The box is stored at (300, 200), far from the drop point. A result that kept or added the
    // stored position would not come out at 110, 70.
    const std::string path = f.write("one.plixsnip", snippet_text(nullptr, true, 300, 200));
    {
        t_jpatcher *p = test_patcher_new();
        // The pointer is at (120, 80), so the box's corner belongs at 120 - 10 = 110 and 80 - 10 =
        // 70.
        ASSERT_EQ(jpatcher_snippet_drop(p, drag_of(path, "snippetfile", 120, 80), 0, nullptr, path.c_str()), 0);
        std::vector<t_jbox *> boxes = files_boxes(p);
        ASSERT_EQ(boxes.size(), 1u);
        t_rect r;
        jbox_get_patching_rect(boxes[0], &r);
        EXPECT_EQ(r.x, 110);
        EXPECT_EQ(r.y, 70);
        object_free(p);
    }
    {
        // By name: the database gives the folder.
        FakeDb db;
        // One column, the folder's path. The item dropped below is a bare file name, so the file
        // can be found only through this answer.
        db.row = {f.dir()};
        t_jpatcher *p = test_patcher_new();
        ASSERT_EQ(jpatcher_snippet_drop(p, drag_of("one.plixsnip", "snippetfile", 60, 50), 0, nullptr, "one.plixsnip"),
                  0);
        std::vector<t_jbox *> boxes = files_boxes(p);
        ASSERT_EQ(boxes.size(), 1u);
        t_rect r;
        jbox_get_patching_rect(boxes[0], &r);
        EXPECT_EQ(r.x, 50);
        EXPECT_EQ(r.y, 40);
        object_free(p);
    }
}

// A plain file where the snippets folder belongs: nothing is written, neither there nor in the folder around it.
TEST(Snippets, AFileInTheSnippetsFolderPlaceRefusesTheSaveAndIsLeftAlone)
{
    // Copied into a string at once, because the setenv below may change the memory that getenv's
    // pointer refers to.
    const std::string oldHome = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    char made[] = "/tmp/plix-snipfile-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::string home = made;
    // Only the parent folders are made, so that the next line can put a file at the last part of
    // the path.
    std::filesystem::create_directories(home + "/Norvane/Plix");
    std::ofstream(home + "/Norvane/Plix/snippets") << "not a folder";
    // Has to come before the snippet calls, which take the user's folder from this variable.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    t_jpatcher *p = test_patcher_new();
    std::vector<t_jbox *> boxes = {walkbox_new(p, "a", object_of("snipa"))};
    std::vector<atom> av = snippet_box_atoms(boxes);
    std::string reason;
    // Starts at a value the call would not give, so the -1 expected below proves that a refused
    // save sets it.
    long record = 7;
    // 0 stands for no folder here, since a file sits in its place.
    EXPECT_EQ(snippet_getuserfolder(), 0);
    EXPECT_EQ(snippet_save(p, nullptr, "fine", 1, av.data(), &record, &reason), -1);
    EXPECT_EQ(reason, "cannot make the snippets folder " + home + "/Norvane/Plix/snippets");
    EXPECT_EQ(record, -1);
    // Searches the whole temporary tree, so a snippet written beside the blocked path would be
    // found as well.
    size_t written = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(home))
        written += e.path().extension() == ".plixsnip" ? 1 : 0;
    EXPECT_EQ(written, 0u);
    std::ifstream in(home + "/Norvane/Plix/snippets");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "not a folder");
    object_free(p);
    setenv("XDG_DATA_HOME", oldHome.c_str(), 1);
    // Removed last, after the file has been read back and the variable no longer names this
    // folder.
    std::filesystem::remove_all(home);
}

TEST(Snippets, SavingWritesTheBoxesWithTheirInformationOrSaysWhyNot)
{
    t_jpatcher *p = test_patcher_new();
    std::vector<t_jbox *> boxes = {walkbox_new(p, "a", object_of("snipa")), walkbox_new(p, "b", object_of("snipb"))};
    std::vector<atom> av = snippet_box_atoms(boxes);
    // Needs XDG_DATA_HOME to be set by the test run, since a std::string cannot be made from a
    // null pointer.
    const std::string folder = std::string(std::getenv("XDG_DATA_HOME")) + "/Norvane/Plix/snippets";
    // An empty name, one with a path in it and one with a leading dot are refused for the name.
    // The last row has a good name and fails for its count of 0, although valid atoms are passed.
    const struct {
        const char *name;
        long count;
        const char *reason;
    } refused[] = {
        {"", 2, "\"\" is no snippet name"},
        {"../escape", 2, "\"../escape\" is no snippet name"},
        {".hidden", 2, "\".hidden\" is no snippet name"},
        {"fine", 0, "nothing is selected"},
    };
    for (const auto &k : refused) {
        std::string reason;
        long record = 7;
        EXPECT_EQ(snippet_save(p, nullptr, k.name, k.count, av.data(), &record, &reason), -1) << k.name;
        EXPECT_EQ(reason, k.reason);
        EXPECT_EQ(record, -1);
    }
    std::string reason;
    long record = 0;
    ASSERT_EQ(snippet_save(p, nullptr, "my pair", 2, av.data(), &record, &reason), 0) << reason;
    EXPECT_EQ(reason, "");
    EXPECT_EQ(record, 0) << "no database: no record";
    EXPECT_FALSE(std::filesystem::exists(folder + "/escape.plixsnip"));
    t_dictionary *saved = nullptr;
    short fp = 0;
    char leaf[MAX_PATH_CHARS];
    // Looked up only after the successful save, by which time the folder must exist.
    ASSERT_EQ(path_frompathname(folder.c_str(), &fp, leaf), 0);
    ASSERT_EQ(dictionary_read("my pair.plixsnip", fp, &saved), 0);
    // Both point into the dictionary that was read, so freeing "saved" below is enough and neither
    // may be used after it.
    t_dictionary *pd = nullptr, *info = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("patcher"), (object **)&pd), 0);
    ASSERT_EQ(dictionary_getdictionary(pd, gensym("snippetinfo"), (object **)&info), 0);
    EXPECT_EQ(snippets_str(info, "name"), "my pair");
    EXPECT_EQ(snippets_str(info, "objects"), "snipa, snipb");
    object_free(saved);
    // The saved file fits a patcher and drops into it.
    t_jpatcher *into = test_patcher_new();
    const std::string path = folder + "/my pair.plixsnip";
    EXPECT_EQ(jpatcher_wantsdrag_snippet(into, drag_of(path, "snippetfile")), 1);
    EXPECT_EQ(snippet_pathisreadonly(fp), 0);
    object_free(into);
    object_free(p);
}

} // namespace snippets_test
