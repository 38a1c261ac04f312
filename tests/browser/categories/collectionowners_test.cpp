// The image and snippet owners over real collection files and rows of the real file database: tabs from the
// collections holding such files (built-in content counted only in the all-list), queries by collection and
// search text, files the drawing engine cannot read left out, display names cut at the last dot, details;
// the snippets' namespace conditions, and "Remove" deleting nothing while it is not built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/categories/browsermodel.h"
#include "browser/categories/categories_helper.h"
#include "browser/collections/collection.h"
#include "browser/collections/collections_helper.h"
#include "browser/registry/categoryowner.h"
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
        categoryowner_reinitializecollections();
        object *owner = categoryowner_lookup(gensym(key), gensym(ns), nullptr);
        EXPECT_NE(owner, nullptr);
        object_method(owner, gensym("close"));
        object_notify(collection_manager(), csym_modified, gensym("Pics"));
        browsermodel_basequery(qm.model, gensym(key), gensym(ns));
        return owner;
    }
    QuietModel qm;
};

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
    things_clear("/images-test");
    things_clear("Nrv:/images-test");
}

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
    EXPECT_EQ(mine(qm.run("browser_snippet", "", nullptr, "gmr.kolvo")),
              (std::vector<std::string>{"zqglimr|zqglimr.plixpat|snippetfile"}));
    // "Remove" is not built: it says so and the file stays.
    PostCapture posts;
    object_method(owner, gensym("contextmenu"), nullptr, 0L, 0L);
    EXPECT_NE(posts.text().find("not available yet"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder + "/zqs1.plixpat"));
    things_clear(folder);
}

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
    EXPECT_STREQ(categoryowner_makedetails(owner, r, &mustfree), "<b>zqclip one.mov</b> <br />/m");
    object_free(r);
    things_clear(folder);
    things_clear(lessons);
    things_clear("/nowhere-videos");
}
