// The image and snippet owners over real collection files and rows of the real file database: tabs from the
// collections holding such files (built-in content counted only in the all-list), queries by collection and
// search text, files the drawing engine cannot read left out, display names cut at the last dot, details;
// the snippets' namespace conditions, and "Remove" asking first and moving the file to the user's trash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/appobject/dialogsuppress.h"
#include "browser/browser_seams.h"
#include "browser/categories/browsermodel.h"
#include "browser/categories/categories_helper.h"
#include "browser/collections/collection.h"
#include "browser/collections/collections_helper.h"
#include "browser/registry/categoryowner.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

class CollectionOwners : public CollectionFiles {
protected:
    // The owner of the key, its base data dropped and gathered again from the collections written now.
    object *fresh(const char *key, const char *ns = "box")
    {
        // The order matters: the owner is looked up and closed, the manager announces a change,
        // and only then does the base query gather what is there. A test therefore writes its
        // collection files and `_things` rows before it calls this.
        categoryowner_reinitializecollections();
        object *owner = categoryowner_lookup(gensym(key), gensym(ns), nullptr);
        EXPECT_NE(owner, nullptr);
        object_method(owner, gensym("close"));
        object_notify(collection_manager(), csym_modified, gensym("Pics"));
        browsermodel_basequery(qm.model, gensym(key), gensym(ns));
        return owner;
    }
    // GoogleTest builds a new fixture for each test, so each has a model of its own; the base
    // query in fresh() and the later runs go through this same one.
    QuietModel qm;
};

// The file name serves as _filename and _name alike. An empty meta ends up as NULL in the table,
// because things_put binds it that way.
ThingRow file_in(const std::string &name, const char *kind, const std::string &path, const char *meta = "",
                 const char *text = "")
{
    ThingRow r = thing(name, kind, name);
    r.path = path;
    r.meta = meta;
    r.text = text;
    return r;
}

} // namespace

// Two collections and two folders: Pics holds two files of one folder, Factory's the one file of
// the other. The row zqd.xyz is in neither collection and is expected in no list, not even the one
// without a category.
TEST_F(CollectionOwners, ImagesByCollection)
{
    CollectionsWorld::put(world->at("Collections/Pics.plixcoll"),
                          "{\"name\":\"Pics\",\"type\":\"filelist\",\"contents\":[\"zqa.png\",\"zqb.photo.jpg\"]}");
    CollectionsWorld::put(world->at("Collections/Factory's.plixcoll"),
                          "{\"name\":\"Factory's\",\"type\":\"filelist\",\"contents\":[\"zqc.png\"]}");
    ASSERT_TRUE(things_put("/images-test", {file_in("zqa.png", "imagefile", "/images-test"),
                                            file_in("zqb.photo.jpg", "imagefile", "/images-test"),
                                            file_in("zqd.xyz", "imagefile", "/images-test")}));
    ASSERT_TRUE(things_put("Nrv:/images-test", {file_in("zqc.png", "imagefile", "Nrv:/images-test")}));
    object *owner = fresh("browser_images");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), (std::vector<std::string>{"All", "Factory's", "Pics"}));
    // An empty category runs without the extra dictionary and lists both collections' files;
    // "Gone" names no collection and gives no rows. "zqb.photo.jpg" shows as "zqb.photo", cut at
    // the last dot only.
    const struct {
        const char *category, *text;
        std::vector<std::string> rows;
    } cases[] = {
        {"", "", {"zqa|zqa.png|imagefile", "zqb.photo|zqb.photo.jpg|imagefile", "zqc|zqc.png|imagefile"}},
        {"Pics", "", {"zqa|zqa.png|imagefile", "zqb.photo|zqb.photo.jpg|imagefile"}},
        {"Factory's", "", {"zqc|zqc.png|imagefile"}},
        {"", "zqb", {"zqb.photo|zqb.photo.jpg|imagefile"}},
        {"Gone", "", {}},
    };
    for (const auto &c : cases) {
        t_dictionary *extra = c.category[0] ? dict_sym("category", c.category) : nullptr;
        std::vector<std::string> got;
        // The database is the real one and may hold other images, so only rows with the tests'
        // "zq" marker are compared.
        for (const std::string &r : qm.run("browser_images", c.text, extra))
            if (r.find("zq") != std::string::npos)
                got.push_back(r);
        EXPECT_EQ(got, c.rows) << c.category << " [" << c.text << "]";
    }
    // Details: the name, the dimensions when known, the folder.
    t_dictionary *meta = dict_sym("path", "/images-test");
    atom dims[2];
    atom_setlong(dims, 640);
    atom_setlong(dims + 1, 480);
    dictionary_appendatoms(meta, gensym("dimensions"), 2, dims);
    t_dictionary *r = browsermodel_makerow("zqa.png", gensym("imagefile"), "zqa", meta);
    char mustfree = 1;
    EXPECT_STREQ(categoryowner_makedetails(owner, r, &mustfree), "<b>zqa.png</b> (640 x 480)<br />/images-test");
    object_free(r);
    // Rows in the real database outlast the test, so both folders are emptied. Clearing
    // "/images-test" does not reach "Nrv:/images-test", as the path has to match from its start.
    things_clear("/images-test");
    things_clear("Nrv:/images-test");
}

// Three snippets in one folder: zqs1 is in no collection, zqs2 is in Snips, and zqglimr carries
// metadata with a kind. The "box" runs must leave zqglimr out, and the "gmr.kolvo" run must list
// it alone.
TEST_F(CollectionOwners, SnippetsByNamespaceAndCollection)
{
    namespace fs = std::filesystem;
    const std::string folder = world->docs + "/snips";
    fs::create_directories(folder);
    for (const char *f : {"zqs1.plixpat", "zqs2.plixpat", "zqglimr.plixpat"})
        CollectionsWorld::put(folder + "/" + f, "{}");
    CollectionsWorld::put(world->at("Collections/Snips.plixcoll"),
                          "{\"name\":\"Snips\",\"type\":\"filelist\",\"contents\":[\"zqs2.plixpat\"]}");
    ASSERT_TRUE(things_put(folder, {file_in("zqs1.plixpat", "snippetfile", folder, "", "loop drum"),
                                    file_in("zqs2.plixpat", "snippetfile", folder, "", "drum"),
                                    file_in("zqglimr.plixpat", "snippetfile", folder,
                                            "{\"kind\": \"kolvoglimr\"}", "glimr")}));
    object *owner = fresh("browser_snippet");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), (std::vector<std::string>{"All", "Snips"}));
    auto mine = [](const std::vector<std::string> &rows) {
        std::vector<std::string> out;
        for (const std::string &r : rows)
            if (r.find("zq") != std::string::npos)
                out.push_back(r);
        return out;
    };
    EXPECT_EQ(mine(qm.run("browser_snippet", "", nullptr)),
              (std::vector<std::string>{"zqs1|zqs1.plixpat|snippetfile", "zqs2|zqs2.plixpat|snippetfile"}));
    EXPECT_EQ(mine(qm.run("browser_snippet", "", dict_sym("category", "Snips"))),
              (std::vector<std::string>{"zqs2|zqs2.plixpat|snippetfile"}));
    // An owner made for the video language's namespace lists the snippets whose metadata names it.
    fresh("browser_snippet", "gmr.kolvo");
    // The namespace of the run has to match the one given to fresh(); run() would otherwise query
    // with its default, "box".
    EXPECT_EQ(mine(qm.run("browser_snippet", "", nullptr, "gmr.kolvo")),
              (std::vector<std::string>{"zqglimr|zqglimr.plixpat|snippetfile"}));
    things_clear(folder);
}

namespace {

// The panel a snippet's "Remove" works on: its one row, and what it was asked.
struct removepanel {
    // An instance holds no state of its own; the answers and counts are in the statics below,
    // which outlive a test, so each test sets or clears what it uses.
    object ob;
};
plixclass *s_removepanel = nullptr;
t_dictionary *s_row = nullptr;
long s_queries = 0;
// The index is ignored: whichever row is asked for, the answer is s_row, and a null s_row stands
// for a row that does not exist.
void *rp_getnthresult(removepanel *, t_atom_long)
{
    return s_row;
}
void rp_sendquery(removepanel *)
{
    s_queries++;
}
plixclass *removepanel_class()
{
    if (!s_removepanel) {
        s_removepanel = class_new("snippetremove_panel", nullptr, nullptr, (long)sizeof(removepanel), nullptr, 0);
        class_addmethod(s_removepanel, PLIX_METHOD(rp_getnthresult), "getnthresult", A_CANT, 0);
        class_addmethod(s_removepanel, PLIX_METHOD(rp_sendquery), "sendquery", 0);
        class_register(csym_nobox, s_removepanel);
    }
    return s_removepanel;
}
std::string slurp(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
std::vector<std::string> s_alerts;
// The answer given to the next question: below, 1 confirms and 3 cancels.
short s_answer = 0;
// Takes the place of the real dialog through g_browser_uiseams. Each call is recorded as the
// message, "|" and b1, so a search for "|Move to Trash" checks the button's label apart from the
// message.
short rp_advise(const char *message, const char *, const char *b1, const char *, const char *)
{
    s_alerts.push_back(std::string(message) + "|" + b1);
    return s_answer;
}

} // namespace

// Takes one file through the outcomes in turn: suppressed, cancelled, confirmed, name already
// taken in the trash, refused. The steps build on each other, as each starts from the files and
// trash the last one left.
TEST_F(CollectionOwners, RemovingASnippetAsksThenMovesItToTheTrash)
{
    namespace fs = std::filesystem;
    const std::string folder = world->docs + "/snipsgone", data = world->docs + "/xdgdata";
    fs::create_directories(folder);
    // The space and the percent sign both need escaping in the trash record, and "%1" has to come
    // through the question's text unchanged.
    CollectionsWorld::put(folder + "/zq rm%1.plixpat", "first");
    ASSERT_TRUE(things_put(folder, {file_in("zq rm%1.plixpat", "snippetfile", folder)}));
    object *owner = fresh("browser_snippet");
    ASSERT_NE(owner, nullptr);
    object *panel = (object *)object_alloc(removepanel_class());
    ASSERT_NE(panel, nullptr);
    const char *olddata = getenv("XDG_DATA_HOME");
    // setenv may invalidate the pointer from getenv, so the value is copied; afterwards olddata
    // serves only to tell unset from set.
    const std::string saveddata = olddata ? olddata : "";
    // The trash is looked up under XDG_DATA_HOME, so this keeps the test's files out of the user's
    // own.
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    const browser_uiseams savedseams = g_browser_uiseams;
    g_browser_uiseams.advise_explain = rp_advise;
    const t_atom_long suppress = g_plix_testing_dialogsuppress;
    // Replaces the panel's row and frees the one before. The metadata dictionary becomes part of
    // s_row and is freed with it.
    auto row = [&](const std::string &filename, const std::string &path) {
        if (s_row)
            object_free(s_row);
        s_row = dict_sym("filename", filename.c_str());
        dictionary_appendsym(s_row, gensym("displayname"), gensym("zq rm%1"));
        t_dictionary *m = dict_sym("path", path.c_str());
        dictionary_appenddictionary(s_row, gensym("metadata"), (object *)m);
    };
    auto remove = [&]() {
        // The capture lives for the one call, so the text returned holds the messages of that
        // removal alone.
        PostCapture posts;
        object_method(owner, gensym("contextmenu"), panel, 0L, 0L);
        return posts.text();
    };
    s_alerts.clear();
    s_queries = 0;
    row("zq rm%1.plixpat", folder);
    // Dialogs suppressed: nothing is asked nor removed, and one line says so.
    g_plix_testing_dialogsuppress = 1;
    std::string said = remove();
    EXPECT_NE(said.find("nothing was removed"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    g_plix_testing_dialogsuppress = 0;
    EXPECT_TRUE(s_alerts.empty());
    EXPECT_TRUE(fs::exists(folder + "/zq rm%1.plixpat"));
    // Cancelled: asked once, the file stays.
    s_answer = 3;
    remove();
    ASSERT_EQ(s_alerts.size(), 1u);
    EXPECT_NE(s_alerts[0].find("zq rm%1"), std::string::npos) << s_alerts[0];
    EXPECT_NE(s_alerts[0].find("|Move to Trash"), std::string::npos) << s_alerts[0];
    EXPECT_TRUE(fs::exists(folder + "/zq rm%1.plixpat"));
    EXPECT_FALSE(fs::exists(data + "/Trash"));
    // Confirmed: the file goes to the trash with its record, its row goes and the panel queries again.
    s_answer = 1;
    remove();
    EXPECT_FALSE(fs::exists(folder + "/zq rm%1.plixpat"));
    EXPECT_TRUE(fs::exists(data + "/Trash/files/zq rm%1.plixpat"));
    const std::string info = slurp(data + "/Trash/info/zq rm%1.plixpat.trashinfo");
    // rfind with position 0 matches a prefix only, which leaves the varying date after
    // "DeletionDate=" out of the check. In the path a space becomes %20 and a percent sign %25, so
    // "zq rm%1" reads "zq%20rm%251"; the slashes stay.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + folder + "/zq%20rm%251.plixpat\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(s_queries, 1);
    for (const std::string &r : qm.run("browser_snippet", "zq rm", nullptr))
        EXPECT_EQ(r.find("zq rm"), std::string::npos) << r;
    // A second file of that name takes the next free name in the trash; the first stays whole.
    CollectionsWorld::put(folder + "/zq rm%1.plixpat", "second");
    // s_row still names the file and s_answer is still 1, so this run is confirmed as well, though
    // no row was put back into the database.
    remove();
    EXPECT_EQ(slurp(data + "/Trash/files/zq rm%1.plixpat"), "first");
    // The suffix goes after the whole file name, extension included, and the record is named to
    // match.
    EXPECT_EQ(slurp(data + "/Trash/files/zq rm%1.plixpat.2"), "second");
    EXPECT_TRUE(fs::exists(data + "/Trash/info/zq rm%1.plixpat.2.trashinfo"));
    // Rows that name no file of an indexed folder are refused without asking.
    const size_t asked = s_alerts.size();
    // The first pair climbs out of an existing folder through the file name; the second gives a
    // plain name in a folder that does not exist.
    for (const auto &bad : {std::make_pair(std::string("../snips/zqs1.plixpat"), folder),
                            std::make_pair(std::string("zqs1.plixpat"), std::string("/nowhere-zq"))}) {
        row(bad.first, bad.second);
        EXPECT_NE(remove().find("removing a snippet"), std::string::npos) << bad.first;
    }
    EXPECT_EQ(s_alerts.size(), asked);
    g_plix_testing_dialogsuppress = suppress;
    g_browser_uiseams = savedseams;
    // A variable that was unset is removed again, since an empty value is not the same as none.
    if (olddata)
        setenv("XDG_DATA_HOME", saveddata.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    object_free(s_row);
    s_row = nullptr;
    object_free(panel);
    things_clear(folder);
}

// Of four movies only the two in the movies folder are listed: zqlesson.mov lies in a folder named
// lessons, and zqgone.mov has a database row but no folder on disk.
TEST_F(CollectionOwners, VideosWithoutPictures)
{
    namespace fs = std::filesystem;
    const std::string folder = world->docs + "/movies", lessons = world->docs + "/lessons";
    fs::create_directories(folder);
    fs::create_directories(lessons);
    for (const char *f : {"zqclip one.mov", "zqtwo.take.mp4"})
        CollectionsWorld::put(folder + "/" + f, "frames");
    CollectionsWorld::put(lessons + "/zqlesson.mov", "frames");
    CollectionsWorld::put(world->at("Collections/Clips.plixcoll"),
                          "{\"name\":\"Clips\",\"type\":\"filelist\",\"contents\":[\"zqtwo.take.mp4\"]}");
    ASSERT_TRUE(things_put(folder, {file_in("zqclip one.mov", "moviefile", folder),
                                    file_in("zqtwo.take.mp4", "moviefile", folder)}));
    ASSERT_TRUE(things_put(lessons, {file_in("zqlesson.mov", "moviefile", lessons)}));
    ASSERT_TRUE(things_put("/nowhere-videos", {file_in("zqgone.mov", "moviefile", "/nowhere-videos")}));
    object *owner = fresh("browser_video");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(tab_labels(categoryowner_filtertab(owner)), (std::vector<std::string>{"All", "Clips"}));
    auto mine = [](const std::vector<std::string> &rows) {
        std::vector<std::string> out;
        for (const std::string &r : rows)
            if (r.find("zq") != std::string::npos)
                out.push_back(r);
        return out;
    };
    // The lesson's movie and the one whose folder does not resolve are left out.
    EXPECT_EQ(mine(qm.run("browser_video", "", nullptr)),
              (std::vector<std::string>{"zqclip one|zqclip one.mov|moviefile", "zqtwo.take|zqtwo.take.mp4|moviefile"}));
    EXPECT_EQ(mine(qm.run("browser_video", "", dict_sym("category", "Clips"))),
              (std::vector<std::string>{"zqtwo.take|zqtwo.take.mp4|moviefile"}));
    EXPECT_EQ(mine(qm.run("browser_video", "zqc", nullptr)),
              (std::vector<std::string>{"zqclip one|zqclip one.mov|moviefile"}));
    t_dictionary *r = browsermodel_makerow("zqclip one.mov", gensym("moviefile"), "zqclip one", dict_sym("path", "/m"));
    char mustfree = 1;
    // Without dimensions the name is followed by a single space and the line break; the image test
    // has "(640 x 480)" in between.
    EXPECT_STREQ(categoryowner_makedetails(owner, r, &mustfree), "<b>zqclip one.mov</b> <br />/m");
    object_free(r);
    things_clear(folder);
    things_clear(lessons);
    things_clear("/nowhere-videos");
}

// Both owners take the name from the row the panel answers, but the snippet owner returns the full
// path and the collections owner the file name alone. With no row or no metadata both give the
// fallback.
TEST_F(CollectionOwners, ARowsNameComesFromTheRowThePanelAnswers)
{
    object *panel = (object *)object_alloc(removepanel_class());
    ASSERT_NE(panel, nullptr);
    struct Case {
        const char *owner, *path, *expected;
    };
    // path null: a row without metadata; "-": the panel has no such row.
    for (const Case &c : {Case{"browser_snippet", "/zq/snips", "/zq/snips/zq one.plixsnip"},
                          Case{"browser_snippet", nullptr, "fallback"}, Case{"browser_snippet", "-", "fallback"},
                          Case{"browsecollections", "/zq/snips", "zq one.plixsnip"},
                          Case{"browsecollections", nullptr, "fallback"},
                          Case{"browsecollections", "-", "fallback"}}) {
        SCOPED_TRACE(std::string(c.owner) + " " + (c.path ? c.path : "no metadata"));
        object *owner = fresh(c.owner);
        ASSERT_NE(owner, nullptr);
        const bool none = c.path && std::string(c.path) == "-";
        s_row = none ? nullptr : dict_sym("filename", "zq one.plixsnip");
        if (s_row && c.path)
            dictionary_appenddictionary(s_row, gensym("metadata"), (object *)dict_sym("path", c.path));
        symbol *name = nullptr;
        // The answer comes back through the last argument; the one before it is the name to fall
        // back to.
        object_method(owner, gensym("getname"), panel, 0L, gensym("fallback"), &name);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name->s_name, c.expected);
        if (s_row)
            object_free(s_row);
        s_row = nullptr;
    }
    object_free(panel);
}
