// Bundle properties: Info.plist read into a version and text properties (bounded, never invalid UTF-8, no
// entity fetched), version texts as numbers, the per-file-name cache, and the factory version check with its
// two bug lines. Every test uses file names of its own: the property cache lives for the whole run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/collectives/bundleprops.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/plugins/plugins_helper.h"
#include "files/search/search.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string plist(const std::string &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           body + "</dict></plist>\n";
}

std::string props(const std::string &pairs)
{
    return "<key>NrvObjectProperties</key><dict>" + pairs + "</dict>";
}

std::string version(const std::string &v)
{
    return "<key>CFBundleVersion</key><string>" + v + "</string>";
}

bool valid_utf8(const std::string &s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

struct PlistCase {
    const char *what;
    std::string bytes;
    bool parses;
    const char *version; // null: none
    bool hasprops;
    Pairs pairs;
};

TEST(BundlePlist, ReadsVersionAndTextPropertiesOnly)
{
    const std::vector<PlistCase> cases = {
        {"full list", plist(version("8.0.5") + props("<key>nrvfactoryexternal</key><string>yes</string>"
                                                     "<key>a</key><string>b</string>")),
         true, "8.0.5", true, {{"nrvfactoryexternal", "yes"}, {"a", "b"}}},
        {"a dictionary as the root", "<dict>" + version("1.2") + "</dict>", true, "1.2", false, {}},
        {"version not text", plist("<key>CFBundleVersion</key><integer>805</integer>"), true, nullptr, false, {}},
        {"non-text values skipped, the rest kept",
         plist(props("<key>x</key><true/><key>y</key><array><string>no</string></array>"
                     "<key>z</key><string>1</string>")),
         true, nullptr, true, {{"z", "1"}}},
        {"properties only inside their dictionary",
         plist("<key>Other</key><dict><key>nrvfactoryexternal</key><string>yes</string></dict>"), true, nullptr,
         false, {}},
        {"an element inside a text is not text",
         plist(version("8<b/>.0.5") + props("<key>k</key><string>a<b/>c</string>")), true, nullptr, true, {}},
        {"entities resolved", plist(props("<key>a&amp;b</key><string>&lt;&#233;&gt;</string>")), true, nullptr,
         true, {{"a&b", "<\xc3\xa9>"}}},
        {"empty properties", plist(props("")), true, nullptr, true, {}},
        {"later elements after the top dictionary ignored",
         "<plist><dict>" + version("8.0.5") + "</dict><dict>" + version("1.0.0") + "</dict></plist>", true, "8.0.5",
         false, {}},
        {"malformed", "<plist><dict><key>CFBundleVersion</key><string>8.0.5</dict></plist>", false, nullptr, false,
         {}},
        {"top value not a dictionary", "<plist><array/></plist>", false, nullptr, false, {}},
        {"another root", "<html><dict/></html>", false, nullptr, false, {}},
        {"empty", "", false, nullptr, false, {}},
        {"not xml", std::string("\x00\x01qxo", 5), false, nullptr, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t_bundleplist *p = bundleplist_parse(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(p != nullptr, c.parses);
        if (!p)
            continue;
        if (c.version)
            EXPECT_STREQ(bundleplist_version(p), c.version);
        else
            EXPECT_EQ(bundleplist_version(p), nullptr);
        EXPECT_EQ(bundleplist_hasproperties(p), c.hasprops ? 1 : 0);
        Pairs got;
        for (long i = 0; i < bundleplist_propertycount(p); ++i)
            got.emplace_back(bundleplist_propertykey(p, i), bundleplist_propertyvalue(p, i));
        EXPECT_EQ(got, c.pairs);
        EXPECT_EQ(bundleplist_propertykey(p, bundleplist_propertycount(p)), nullptr);
        bundleplist_free(p);
    }
}

TEST(BundlePlist, LongTextsAreCutAtCharacterBoundaries)
{
    std::string two; // 2-byte characters: an odd limit falls inside one
    std::string three;
    for (int i = 0; i < 400; ++i) {
        two += "\xc3\xa9";
        three += "\xe2\x82\xac";
    }
    std::string bytes = plist("<key>CFBundleVersion</key><string>8.0.5" + std::string(100, '9') + "</string>" +
                              props("<key>" + two + "</key><string>" + three + "</string>"));
    t_bundleplist *p = bundleplist_parse(bytes.data(), bytes.size());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(bundleplist_version(p)).size(), size_t(BUNDLEPROPS_MAXVERSION));
    ASSERT_EQ(bundleplist_propertycount(p), 1);
    std::string key = bundleplist_propertykey(p, 0), value = bundleplist_propertyvalue(p, 0);
    EXPECT_EQ(key.size(), size_t(254)) << "255 bytes would split a character";
    EXPECT_EQ(value.size(), size_t(510)) << "511 bytes would split a character";
    EXPECT_TRUE(valid_utf8(key));
    EXPECT_TRUE(valid_utf8(value));
    bundleplist_free(p);
}

TEST(BundlePlist, EntitiesFromOutsideAreNeverRead)
{
    TempFolder folder;
    folder.write("secret.txt", "SECRET");
    std::string bytes = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY x SYSTEM \"file://" +
                        folder.full("secret.txt") + "\">]><plist><dict>" +
                        props("<key>k</key><string>&x;</string>") + "</dict></plist>";
    t_bundleplist *p = bundleplist_parse(bytes.data(), bytes.size());
    ASSERT_NE(p, nullptr) << "the list is read; only the entity is left out";
    for (long i = 0; i < bundleplist_propertycount(p); ++i)
        EXPECT_EQ(std::string(bundleplist_propertyvalue(p, i)).find("SECRET"), std::string::npos);
    bundleplist_free(p);
    // A billion-laughs list is refused or bounded, never expanded into memory without end.
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">";
    const char *names = "abcdefghij";
    for (int i = 1; i < 10; ++i) {
        laughs += std::string("<!ENTITY ") + names[i] + " \"";
        for (int k = 0; k < 16; ++k)
            laughs += std::string("&") + names[i - 1] + ";";
        laughs += "\">";
    }
    laughs += "]><plist><dict>" + props("<key>k</key><string>&j;</string>") + "</dict></plist>";
    p = bundleplist_parse(laughs.data(), laughs.size());
    if (p) {
        for (long i = 0; i < bundleplist_propertycount(p); ++i)
            EXPECT_LE(std::string(bundleplist_propertyvalue(p, i)).size(), size_t(BUNDLEPROPS_MAXVALUE));
        bundleplist_free(p);
    }
}

TEST(BundlePlist, VersionTextsAsNumbers)
{
    struct Case {
        const char *text;
        int major, minor, patch;
        long long number;
    };
    const Case cases[] = {
        {"8.0.5", 8, 0, 5, 0x805},
        {"8.1.0", 8, 1, 0, 0x810},
        {"7.3.6", 7, 3, 6, 0x736},
        {"8.0", 8, 0, 0, 0x800},
        {"8", 8, 0, 0, 0x800},
        {"", 0, 0, 0, 0},
        {"beta", 0, 0, 0, 0},
        {"8.x.5", 8, 0, 0, 0x800},
        {" 8. 0. 5", 8, 0, 5, 0x805},
        {"8.0.5.7", 8, 0, 5, 0x805},
        {"0.128.5", 0, 128, 5, 0x805}, // no masking: the sum alone counts
        {"-1.0.0", -1, 0, 0, -256},
        {"99999999999999999999.0.0", 2147483647, 0, 0, 2147483647LL * 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        int a = -9, b = -9, d = -9;
        EXPECT_EQ(bundleplist_versionnumber(c.text, &a, &b, &d), c.number);
        EXPECT_EQ(a, c.major);
        EXPECT_EQ(b, c.minor);
        EXPECT_EQ(d, c.patch);
    }
}

/* ---- Bundles on disk ------------------------------------------------------------------------------------- */

void make_plist_bundle(const TempFolder &folder, const std::string &name, const std::string &info)
{
    std::filesystem::create_directories(folder.full(name + ".qxo/Contents/Linux"));
    folder.write(name + ".qxo/Contents/Info.plist", info);
}

std::string prop(const char *file, short path, const char *key)
{
    symbol *s = classfilename_getproperty_forfile(file, path, gensym(key));
    return s ? s->s_name : "(null)";
}

TEST(BundleProps, VersionCheckOfFactoryBundles)
{
    TempFolder folder;
    const std::string factory = props("<key>nrvfactoryexternal</key><string>yes</string>");
    struct Case {
        const char *name;
        std::string info;
        long answer;
        const char *posted; // with the report on
    };
    const Case cases[] = {
        {"vc_same", plist(version("8.0.5") + factory), 0, ""},
        {"vc_newer", plist(version("8.1.0") + factory), 1,
         "bug: You are using a newer version of 'vc_newer_cls' (8.1.0) than was shipped with Plix 8.0.5.\n"
         "bug: Please verify your installation and your search paths.\n"},
        {"vc_older", plist(version("7.3.6") + factory), -1,
         "bug: You are using an older version of 'vc_older_cls' (7.3.6) than was shipped with Plix 8.0.5.\n"
         "bug: Please verify your installation and your search paths.\n"},
        {"vc_short", plist(version("8.0") + factory), -1,
         "bug: You are using an older version of 'vc_short_cls' (8.0.0) than was shipped with Plix 8.0.5.\n"
         "bug: Please verify your installation and your search paths.\n"},
        {"vc_noversion", plist(factory), -1,
         "bug: You are using an older version of 'vc_noversion_cls' (0.0.0) than was shipped with Plix 8.0.5.\n"
         "bug: Please verify your installation and your search paths.\n"},
        {"vc_notfactory", plist(version("1.0.0") + props("<key>nrvfactoryexternal</key><string>no</string>")), 0,
         ""},
        {"vc_noproperties", plist(version("1.0.0")), 0, ""},
        {"vc_badlist", "<plist><dict>" + version("1.0.0") + factory, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make_plist_bundle(folder, c.name, c.info);
        std::string file = std::string(c.name) + ".qxo", cls = std::string(c.name) + "_cls";
        {
            PostCapture cap;
            EXPECT_EQ(classfilename_verify_version(file.c_str(), folder.path(), cls.c_str(), 0), c.answer);
            EXPECT_EQ(cap.text(), "") << "nothing is posted with the report off";
        }
        PostCapture cap;
        EXPECT_EQ(classfilename_verify_version(file.c_str(), folder.path(), cls.c_str(), 1), c.answer);
        EXPECT_EQ(cap.text(), c.posted);
        EXPECT_EQ(classfilename_verify_version(file.c_str(), 0, cls.c_str(), 1), 0) << "path 0 is never checked";
    }
    EXPECT_EQ(classfilename_verify_version("vc_absent.qxo", folder.path(), "x", 1), 0);
}

TEST(BundleProps, AFileNameIsReadOnceWhateverFolderIsAsked)
{
    TempFolder one, two;
    make_plist_bundle(one, "once", plist(props("<key>colour</key><string>red</string>")));
    make_plist_bundle(two, "once", plist(props("<key>colour</key><string>blue</string>"
                                               "<key>size</key><string>2</string>")));
    EXPECT_EQ(prop("once.qxo", one.path(), "colour"), "red");
    EXPECT_EQ(prop("once.qxo", two.path(), "colour"), "red");
    EXPECT_EQ(prop("once.qxo", two.path(), "size"), "(null)");
    // A bundle replaced on disk keeps what was read first.
    make_plist_bundle(one, "once", plist(props("<key>colour</key><string>green</string>")));
    EXPECT_EQ(prop("once.qxo", one.path(), "colour"), "red");
    // A name that could not be read keeps its empty table.
    EXPECT_EQ(prop("later.qxo", one.path(), "colour"), "(null)");
    make_plist_bundle(one, "later", plist(props("<key>colour</key><string>red</string>")));
    EXPECT_EQ(prop("later.qxo", one.path(), "colour"), "(null)");
}

TEST(BundleProps, ReadingPropertiesAndWhereTheyFail)
{
    TempFolder folder;
    make_plist_bundle(folder, "rp_good", plist(props("<key>k</key><string>v</string><key>k2</key><string>w</string>")));
    make_plist_bundle(folder, "rp_noplist", "");
    std::filesystem::remove(folder.full("rp_noplist.qxo/Contents/Info.plist"));
    make_plist_bundle(folder, "rp_bad", "<plist><dict>");
    folder.write("rp_file.qxo", "not a folder");
    struct Case {
        const char *file;
        long answer;
        long count;
    };
    const Case cases[] = {
        {"rp_good.qxo", 0, 2}, {"rp_noplist.qxo", -1, 0}, {"rp_bad.qxo", -1, 0},
        {"rp_file.qxo", -1, 0}, {"rp_absent.qxo", -1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        t_hashtab *t = hashtab_new(0);
        EXPECT_EQ(classfilename_readproperties(c.file, folder.path(), t), c.answer);
        EXPECT_EQ(hashtab_getsize(t), c.count);
        object_free(t);
    }
}

TEST(BundleProps, PathZeroFindsTheBundleAlongTheSearchPath)
{
    TempFolder folder;
    make_plist_bundle(folder, "sp_found", plist(props("<key>k</key><string>v</string>")));
    short saved = path_getdefault();
    path_setdefault(folder.path(), 0);
    EXPECT_EQ(classfilename_getproperty("sp_found.qxo", gensym("k")), gensym("v"));
    t_hashtab *t = hashtab_new(0);
    EXPECT_EQ(classfilename_readproperties("sp_missing.qxo", 0, t), -1);
    object_free(t);
    path_setdefault(saved, 0);
}

TEST(BundleProps, AClassAnswersForTheFileItCameFrom)
{
    TempFolder folder;
    make_plist_bundle(folder, "cls_file", plist(props("<key>k</key><string>v</string>")));
    short saved = path_getdefault();
    path_setdefault(folder.path(), 0);
    plixclass *c = class_new("cls_file_cls", nullptr, nullptr, sizeof(object), nullptr, 0, 0);
    ASSERT_NE(c, nullptr);
    c->c_filename = gensym("cls_file"); // as the loader keeps it: without the bundle suffix
    symbol *v = class_getproperty(c, gensym("k"));
    EXPECT_EQ(v, gensym("v"));
    EXPECT_EQ(class_getproperty(c, gensym("other")), nullptr);
    path_setdefault(saved, 0);
}

TEST(BundleProps, TheBundleLoaderReportsAStaleFactoryCopy)
{
    TempFolder folder;
    copy_test_bundle(folder, "mainonly", "stalefactory");
    folder.write("stalefactory.qxo/Contents/Info.plist",
                 plist(version("7.0.0") + props("<key>nrvfactoryexternal</key><string>yes</string>")));
    PostCapture cap;
    EXPECT_EQ(external_bundleload(nullptr, "stalefactory.qxo", "stalefactory", folder.path()), 0);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("bug: You are using an older version of 'stalefactory' (7.0.0) than was shipped with "
                          "Plix 8.0.5.\nbug: Please verify your installation and your search paths.\n"),
              std::string::npos)
        << posted;
}

} // namespace
