// The image cache in a preferences folder of the test's own: the "Cache" folder and its index; a use recorded
// with and without a source; a changed source reads as stale until the next use; one entry per item; the
// index written and read back; pruning at set-up (gone sources, long-unused entries, entries that are no
// entries); refused item names; the bound on the index.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browser/cache/plixcache.h"
#include "files/files.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "postcapture.h"

namespace fs = std::filesystem;

namespace {

// A preferences folder of the test's own (XDG_CONFIG_HOME), and a folder of sources beside it.
class PlixCache : public ::testing::Test {
protected:
    // Both folders sit under root, so removing root in TearDown clears the test's preferences and
    // its sources together.
    std::string root, config, sources;
    std::string oldconfig;
    // Path id of the sources folder, filled in by SetUp. The cache calls use 0 for "no source",
    // which is why SetUp insists on a value other than 0.
    short srcpath = 0;

    // The variable has to point at the scratch folder before plixcache_reset, because the next
    // cache call after a reset sets the cache up again and looks for its folder then.
    void SetUp() override
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        // The scratch folder is created under the data home, so nothing can run without it. A
        // failed ASSERT here leaves SetUp, and googletest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/plixcache-XXXXXX";
        // mkdtemp replaces the X characters in the string itself, so root can be taken from
        // pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        config = root + "/config";
        sources = root + "/sources";
        fs::create_directories(config);
        fs::create_directories(sources);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        plixcache_reset();
        write(sources + "/movie.mov", "frames");
        char file[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname((sources + "/movie.mov").c_str(), &srcpath, file), 0);
        ASSERT_NE(srcpath, 0);
    }
    // The cache is reset while the variable still names the scratch folder and the folder still
    // exists. The error_code form of remove_all reports a failure instead of throwing out of
    // TearDown.
    void TearDown() override
    {
        plixcache_reset();
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The temporary stream is closed at the end of the statement, so the text is in the file when
    // the function returns. An existing file is replaced.
    static void write(const std::string &file, const std::string &text) { std::ofstream(file) << text; }
    static std::string read(const std::string &file)
    {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The cache folder, as the set-up made it.
    std::string folder()
    {
        // Asking for the path is what triggers the set-up after a reset, so tests also call
        // folder() just to have the cache ready.
        const short p = plixcache_getpath();
        EXPECT_NE(p, 0);
        char name[MAX_PATH_CHARS] = {0}, native[MAX_PATH_CHARS] = {0};
        EXPECT_EQ(path_topathname(p, "", name), 0);
        // An empty file name gives the path of the folder itself; the next call turns it into the
        // native form that std::filesystem understands.
        EXPECT_EQ(path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
        std::string n = native;
        // With a trailing slash fs::path::filename() would be empty and the comparison with
        // "Cache" would fail. The size check keeps a bare "/" whole.
        while (n.size() > 1 && n.back() == '/')
            n.pop_back();
        return n;
    }
    // Answers -1 when there is no index at all, so that a missing index is not mistaken for an
    // empty one.
    long entries()
    {
        t_dictionary *d = plixcache_index();
        return d ? (long)dictionary_getentrycount(d) : -1;
    }
    // Stays at -1 when the item or its time is missing, a value that none of the expected times
    // can equal.
    t_atom_long last_accessed(const char *item)
    {
        t_dictionary *e = nullptr, *d = plixcache_index();
        t_atom_long t = -1;
        if (d && dictionary_getdictionary(d, gensym(item), (object **)&e) == 0 && e)
            dictionary_getlong(e, gensym("last_accessed"), &t);
        return t;
    }
};

} // namespace

TEST_F(PlixCache, TheFolderIsMadeInThePreferencesAndUsesAreRecorded)
{
    const std::string f = folder();
    EXPECT_NE(f.find(config), std::string::npos) << f;
    EXPECT_EQ(fs::path(f).filename(), "Cache");
    EXPECT_TRUE(fs::is_directory(f)) << f;
    // Without a source: known for path id 0 only.
    plixcache_usefile(gensym("cover.png"), 0, nullptr);
    EXPECT_EQ(plixcache_checkfile(gensym("cover.png"), 0, nullptr), 1);
    EXPECT_EQ(plixcache_checkfile(gensym("cover.png"), srcpath, "movie.mov"), 0);
    EXPECT_EQ(plixcache_checkfile(gensym("never.png"), 0, nullptr), 0);
    // With a source: current until the source changes, current again after the next use.
    plixcache_usefile(gensym("movie.jpg"), srcpath, "movie.mov");
    EXPECT_EQ(plixcache_checkfile(gensym("movie.jpg"), srcpath, "movie.mov"), 1);
    // The time is moved 100 seconds ahead because a change within the same second might not show.
    // The content stays the same, so it is the modification time alone that makes the item stale.
    struct utimbuf later = {std::time(nullptr) + 100, std::time(nullptr) + 100};
    ASSERT_EQ(utime((sources + "/movie.mov").c_str(), &later), 0);
    EXPECT_EQ(plixcache_checkfile(gensym("movie.jpg"), srcpath, "movie.mov"), 0) << "a changed source is stale";
    plixcache_usefile(gensym("movie.jpg"), srcpath, "movie.mov");
    EXPECT_EQ(plixcache_checkfile(gensym("movie.jpg"), srcpath, "movie.mov"), 1);
    // Another source of the same name in another folder is another source.
    fs::create_directories(sources + "/other");
    write(sources + "/other/movie.mov", "frames");
    short other = 0;
    char file[MAX_PATH_CHARS] = {0};
    ASSERT_EQ(path_frompathname((sources + "/other/movie.mov").c_str(), &other, file), 0);
    EXPECT_EQ(plixcache_checkfile(gensym("movie.jpg"), other, "movie.mov"), 0);
    // A second use keeps one entry and moves its time.
    t_dictionary *e = nullptr;
    ASSERT_EQ(dictionary_getdictionary(plixcache_index(), gensym("cover.png"), (object **)&e), 0);
    // The dictionary is the index's live entry, so this sets the stored time back to 5. Without
    // it, two uses within one second would carry the same time and the second could not be seen to
    // move it.
    dictionary_appendlong(e, gensym("last_accessed"), 5);
    const long before = entries();
    plixcache_usefile(gensym("cover.png"), 0, nullptr);
    EXPECT_EQ(entries(), before);
    EXPECT_GT(last_accessed("cover.png"), 5);
    // The index on disk after a flush, and read back by the next set-up.
    plixcache_flush();
    const std::string text = read(f + "/" PLIXCACHE_INDEXNAME);
    EXPECT_NE(text.find("movie.jpg"), std::string::npos) << text;
    // The reset drops the index in memory, so the answers below have to come from the file just
    // flushed.
    plixcache_reset();
    EXPECT_EQ(plixcache_checkfile(gensym("movie.jpg"), srcpath, "movie.mov"), 1);
    // cover.png and movie.jpg were each used more than once and still count as one entry each.
    EXPECT_EQ(entries(), 2);
}

TEST_F(PlixCache, SetUpPrunesGoneSourcesOldEntriesAndWhatIsNoEntry)
{
    // The first call creates the Cache folder so that an index can be written into it; the reset
    // then makes the next plixcache_getpath read that index.
    const std::string f = folder();
    plixcache_reset();
    char full[MAX_PATH_CHARS] = {0};
    ASSERT_EQ(path_topathname(srcpath, "movie.mov", full), 0);
    const unsigned long now = systime_seconds();
    // 91 * 86400 = 7862400 seconds before now, old enough for the entry to be dropped.
    const unsigned long old = now - 91ul * 86400;
    // Of the six entries only fresh.jpg may stay. Its "modified" of 1 does not match the real
    // source, which makes it stale but not prunable: pruning asks whether the source exists, not
    // whether it changed.
    const std::string index = "{"
                              "\"fresh.jpg\": {\"last_accessed\": " + std::to_string(now) + ", \"path\": \"" + full +
                              "\", \"modified\": 1},"
                              "\"old.jpg\": {\"last_accessed\": " + std::to_string(old) + "},"
                              "\"gone.jpg\": {\"last_accessed\": " + std::to_string(now) +
                              ", \"path\": \"" + sources + "/nothing-here.mov\", \"modified\": 1},"
                              "\"notanentry.jpg\": 12,"
                              "\"../outside.jpg\": {\"last_accessed\": " + std::to_string(now) + "},"
                              "\"nodate.jpg\": {\"path\": \"x\"}"
                              "}";
    write(f + "/" PLIXCACHE_INDEXNAME, index);
    for (const char *cached : {"fresh.jpg", "old.jpg", "gone.jpg"})
        write(f + "/" + cached, "jpeg");
    write(root + "/outside.jpg", "not the cache's");
    PostCapture posts;
    EXPECT_NE(plixcache_getpath(), 0);
    EXPECT_EQ(entries(), 1);
    // Surviving the pruning is not a use, so the stored time must come back unchanged.
    EXPECT_EQ(last_accessed("fresh.jpg"), (t_atom_long)now);
    EXPECT_TRUE(fs::exists(f + "/fresh.jpg"));
    // Dropping an entry also deletes its cached file from the folder.
    EXPECT_FALSE(fs::exists(f + "/old.jpg"));
    EXPECT_FALSE(fs::exists(f + "/gone.jpg"));
    EXPECT_TRUE(fs::exists(root + "/outside.jpg"));
    // An unreadable index starts empty.
    plixcache_reset();
    // The text breaks off after a colon, so it cannot be parsed; the set-up must still answer a
    // folder.
    write(f + "/" PLIXCACHE_INDEXNAME, "{\"half\": ");
    EXPECT_NE(plixcache_getpath(), 0);
    EXPECT_EQ(entries(), 0);
}

TEST_F(PlixCache, ItemNamesThatAreNoPlainFileNamesAreRefused)
{
    const struct {
        const char *name;
        // Expected answer both of the name check and of plixcache_checkfile after a use: a refused
        // name leaves no entry to be found.
        long ok;
    } names[] = {{"poster.jpg", 1}, {"a b'c.jpg", 1}, {"a/b.jpg", 0}, {"../x.jpg", 0}, {".hidden", 0},
                 {"..", 0},         {"", 0},          {PLIXCACHE_INDEXNAME, 0}, {"back\\slash", 0}, {"tab\there", 0}};
    folder();
    for (const auto &n : names) {
        EXPECT_EQ(plixcache_isitemname(n.name), n.ok) << n.name;
        PostCapture posts;
        plixcache_usefile(gensym(n.name), 0, nullptr);
        EXPECT_EQ(plixcache_checkfile(gensym(n.name), 0, nullptr), n.ok) << n.name;
    }
}

TEST_F(PlixCache, TheIndexIsBounded)
{
    folder();
    // Fills the index exactly to its limit, with names from b0.jpg upwards.
    for (long i = 0; i < PLIXCACHE_MAXENTRIES; i++)
        plixcache_usefile(gensym(("b" + std::to_string(i) + ".jpg").c_str()), 0, nullptr);
    EXPECT_EQ(entries(), PLIXCACHE_MAXENTRIES);
    t_dictionary *e = nullptr;
    ASSERT_EQ(dictionary_getdictionary(plixcache_index(), gensym("b7.jpg"), (object **)&e), 0);
    // The entries are made so quickly that many share a second, so b7.jpg is given an older time
    // by hand to make the choice certain.
    dictionary_appendlong(e, gensym("last_accessed"), 1); // the least recently used
    plixcache_usefile(gensym("one-more.jpg"), 0, nullptr);
    // One entry went in and one went out: b7.jpg is gone, while its neighbour b8.jpg is still
    // there.
    EXPECT_EQ(entries(), PLIXCACHE_MAXENTRIES);
    EXPECT_EQ(plixcache_checkfile(gensym("one-more.jpg"), 0, nullptr), 1);
    EXPECT_EQ(plixcache_checkfile(gensym("b7.jpg"), 0, nullptr), 0);
    EXPECT_EQ(plixcache_checkfile(gensym("b8.jpg"), 0, nullptr), 1);
}
