// Golden patcher files: each file of tests/patcher/files/fixtures, loaded through the loader and written back
// through the patcher's dictionary and the JSON writer, gives the same bytes; and the keys of the patcher
// dictionary stand in the order the file format fixes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "files_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/object.h"

namespace golden_test {

namespace {

/* The appversion numbers of the fixtures replaced by this build's, so the files outlive a version change. */
std::string with_this_version(const std::string &text)
{
    const unsigned v = (unsigned)(unsigned short)g_plix_version;
    std::regex numbers("\"major\" : \\d+,(\\s*)\"minor\" : \\d+,(\\s*)\"revision\" : \\d+,(\\s*)\"architecture\" : \"x64\"");
    std::string now = "\"major\" : " + std::to_string((v >> 8) & 0xf) + ",$1\"minor\" : " +
                      std::to_string((v >> 4) & 0xf) + ",$2\"revision\" : " + std::to_string(v & 0xf) +
                      ",$3\"architecture\" : \"x64\"";
    return std::regex_replace(text, numbers, now);
}

/* Every key of the patcher dictionary in the order the file format writes them. */
const std::vector<std::string> &format_order()
{
    static const std::vector<std::string> keys = {
        "fileversion", "appversion", "classnamespace", "rect", "openrect", "bglocked", "openinpresentation",
        "default_fontsize", "default_fontface", "default_fontname", "gridonopen", "gridsize", "gridsnaponopen",
        "objectsnaponopen", "statusbarvisible", "toolbarvisible", "lefttoolbarpinned", "toptoolbarpinned",
        "righttoolbarpinned", "bottomtoolbarpinned", "toolbars_unpinned_last_save", "tallnewobj",
        "boxanimatetime", "imprint", "enablehscroll", "enablevscroll", "devicewidth", "description", "digest",
        "tags", "style", "subpatcher_template", "showrootpatcherontab", "showontab", "helpsidebarclosed",
        "workspacedisabled", "isolateaudio", "dependencies", "globalpatchername", "defaultfocusbox", "title",
        "visible", "boxes", "lines", "parameters", "dependency_cache", "project", "snippetinfo", "autosave", "snapshot",
        "boxgroups", "styles",
        "toolbaradditions", "toolbarexclusions"};
    return keys;
}

class GoldenFiles : public testing::TestWithParam<const char *> {};

TEST_P(GoldenFiles, LoadAndSaveGiveTheSameBytes)
{
    const std::string name = GetParam();
    const std::string expected = with_this_version(files_readfixture(name));
    ASSERT_FALSE(expected.empty()) << name;
    t_jpatcher *p = files_loadfixture(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(files_savetext(p), expected) << name;
    object_free(p);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenFiles,
                         testing::Values("empty.plixpat", "everykey.plixpat", "subpatchers.plixpat"));

TEST(GoldenFileKeys, EveryKeyStandsWhereTheFormatPutsIt)
{
    t_jpatcher *p = files_loadfixture("everykey.plixpat");
    ASSERT_NE(p, nullptr);
    t_dictionary *top = files_savedict(p);
    std::vector<std::string> keys = files_keys(files_patcherdict(top));
    // Keys the file sets, and the patcher has the means to keep, all come back.
    for (const char *k : {"fileversion", "appversion", "classnamespace", "rect", "openrect", "bglocked",
                          "openinpresentation", "default_fontsize", "default_fontface", "default_fontname",
                          "gridonopen", "gridsize", "gridsnaponopen", "objectsnaponopen", "statusbarvisible",
                          "toolbarvisible", "lefttoolbarpinned", "toptoolbarpinned", "righttoolbarpinned",
                          "bottomtoolbarpinned", "toolbars_unpinned_last_save", "tallnewobj", "boxanimatetime",
                          "enablehscroll", "enablevscroll", "devicewidth", "description", "digest", "tags", "style",
                          "subpatcher_template", "showrootpatcherontab", "helpsidebarclosed", "workspacedisabled",
                          "isolateaudio", "globalpatchername", "defaultfocusbox", "title", "boxes", "lines",
                          "snippetinfo", "styles", "toolbaradditions", "toolbarexclusions"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    // And each stands after every key the format puts before it.
    const std::vector<std::string> &order = format_order();
    long last = -1;
    for (const std::string &k : keys) {
        auto at = std::find(order.begin(), order.end(), k);
        ASSERT_NE(at, order.end()) << "a key the format does not name: " << k;
        long index = (long)(at - order.begin());
        EXPECT_GT(index, last) << k << " out of order";
        last = index;
    }
    object_free(top);
    object_free(p);
}

} // namespace

} // namespace golden_test
