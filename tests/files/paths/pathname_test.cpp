// Path names: the conversion table across styles and kinds against a world of real folders, the
// normalising rules, and the small separator helpers.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/paths/paths_helper.h"
#include "kernel/memory/sysmem.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <string>
#include <vector>

namespace {

// Checks path conversion by passing names through path_nameconform and the smaller path helpers
// and comparing the text and result codes that come back. Rows that depend on real folders carry @
// keys, which expand turns into names in the world shared through paths_world, and conform runs
// one conversion on a buffer with known content. Later tests cover the length limit, normalising
// in place, separators and splitting, and the trip from a full name to a folder id and back. Tests
// that need files or folders of their own take a new folder from paths_fresh.
struct NameCase {
    const char *in;
    long style, kind;
    std::string out; // "!" marks a failure; "@x" is x relative to the world (see expand)
};

// "@home" and the others stand for the world's folders in the system's form without "Computer:".
std::string expand(const std::string &s)
{
    const PathsWorld &w = paths_world();
    std::string r = s;
    auto sub = [&](const char *key, const std::string &value) {
        // Replaces each occurrence until the key is gone, so a folder name must never contain its
        // own key or the loop would not end.
        for (size_t at; (at = r.find(key)) != std::string::npos;)
            r.replace(at, std::strlen(key), value);
    };
    sub("@support", w.support);
    sub("@home", w.home);
    sub("@desktop", w.desktop);
    sub("@app", w.app);
    sub("@config", w.config);
    sub("@usb", w.usb);
    sub("@root", w.root);
    return r;
}

std::string conform(const std::string &in, long style, long kind, short *err)
{
    char out[MAX_PATH_CHARS];
    // The buffer starts with known text, so an empty result after a failure shows that the
    // conversion cleared it.
    std::strcpy(out, "garbage");
    *err = path_nameconform(in.c_str(), out, style, kind);
    return out;
}

TEST(PathName, ConversionTable)
{
    paths_world();
    // Each row gives the input, style, kind and expected name. Kind 0 rows keep the name's meaning
    // and change its form: Disk:/a/b becomes Disk:a:b in style 2 and Disk:\a\b in style 4. Other
    // kinds may resolve folders: the executable's folder is @root/app/bin, so ../x in kind 1 steps
    // up to @root/app/x. A row expects failure when the name has no form in the kind asked for, as
    // with @root/elsewhere in kind 2, which lies outside the executable's folder.
    const std::vector<NameCase> cases = {
        // volumes and the boot volume
        {"Disk:/a/b", 3, 3, "/Volumes/Disk/a/b"},
        {"Computer:/a/b", 3, 3, "/a/b"},
        {"/Volumes/Disk/a", 0, 1, "Disk:/a"},
        {"/a/b", 0, 1, "Computer:/a/b"},
        {"/a/b", 1, 5, "/a/b"},
        {"/a/../b", 1, 5, "/a/../b"}, // a native name is kept as it is
        {"@usb/x/y", 0, 1, "USB:/x/y"},
        {"USB:/x/y", 1, 3, "@usb/x/y"},
        {"USB:/x/y", 1, 5, "@usb/x/y"},
        // styles of the same name
        {"Disk:/a/b", 2, 0, "Disk:a:b"},
        {"Disk:/a/b", 4, 0, "Disk:\\a\\b"},
        {"Disk:a:b", 0, 0, "Disk:/a/b"},
        {"Disk:\\a\\b", 3, 0, "Disk:/a/b"},
        {"/a/b", 2, 0, "^:a:b"},
        {"^:a:b", 3, 0, "/a/b"},
        {"./a/b", 2, 0, ":a:b"},
        {":a:b", 0, 0, "./a/b"},
        {".\\a\\b", 4, 0, ".\\a\\b"},
        {"~/x", 2, 0, "~:x"},
        {"plain", 0, 0, "plain:/"},
        {"", 0, 0, ":/"},
        // special volumes: first letter in either case, the rest exactly
        {"desktop:/x", 0, 0, "Desktop:/x"},
        {"DESKTOP:/x", 0, 0, "DESKTOP:/x"},
        {"nrv:/x", 0, 0, "Nrv:/x"},
        {"Nrv_VST3:/Foo", 0, 0, "Nrv_VST3:/Foo"},
        // to absolute
        {"Nrv:/x/y", 0, 1, "Computer:@support/x/y"},
        {"Nrv:/x/y", 0, 2, "!"},
        {"~", 0, 1, "Computer:@home/"},
        {"~/docs/f", 3, 3, "@home/docs/f"},
        {"Desktop:/n.txt", 1, 3, "@desktop/n.txt"},
        {"Nrv_VST3:/Foo", 0, 1, "Computer:@config/Norvane/Plix/VST3s/Foo.vst3info"},
        {"Nrv_VST:/Foo", 0, 1, "Computer:@config/Norvane/Plix/VSTs/Foo.vstinfo"},
        {"Nrv_AU:/", 0, 1, "Computer:@config/Norvane/Plix/AudioUnits/"},
        {"../x", 0, 1, "Computer:@root/app/x"},
        {"./sub/f", 1, 3, "@app/sub/f"},
        // from absolute into the special kinds
        {"@app/sub/f", 0, 2, "./sub/f"},
        {"@root/elsewhere", 0, 2, "!"},
        {"./sub", 0, 2, "./sub"},
        {"@support/p/q", 0, 4, "Nrv:/p/q"},
        {"@home/docs/f", 0, 7, "~/docs/f"},
        {"@home/Desktop/x", 0, 6, "Desktop:/x"},
        {"~/x", 0, 6, "!"},
        {"./x", 0, 4, "!"},
        {"Desktop:/x", 0, 7, "!"},
        {"@config/Norvane/Plix/VSTs/Foo.vstinfo", 0, 11, "Nrv_VST:/Foo"},
        {"@config/Norvane/Plix/VST3s/Foo.vst3info", 0, 11, "Nrv_VST3:/Foo"},
        {"Nrv_AU:/Bar.auinfo", 0, 11, "Nrv_AU:/Bar"},
        {"Desktop:/x", 0, 11, "!"},
        // names are case-sensitive: a folder whose name differs from a special one only in case is not it
        {"@home/desktop/x", 0, 6, "!"},
        {"@root/HOME/docs/f", 0, 7, "!"},
        {"@root/app/share/plix/Resources/p", 0, 4, "!"},
        {"@config/Norvane/Plix/vsts/Foo.vstinfo", 0, 11, "!"},
        // normalising
        {"Disk:/a/./b/../c", 0, 0, "Disk:/a/c"},
        {"Disk:/a/../..", 0, 0, "Disk:/"},
        {"/a/../b", 3, 0, "/b"},
        {"/a/..", 3, 0, "/"},
        {"Disk:/a/../b", 2, 0, "Disk:b"},
    };
    for (const NameCase &c : cases) {
        short err = 0;
        // Both the input and the expected name are expanded, because the world's root differs from
        // run to run.
        std::string got = conform(expand(c.in), c.style, c.kind, &err);
        // A refused conversion must do two things: return -1 and leave an empty string, not the
        // earlier buffer content.
        if (c.out == "!") {
            EXPECT_EQ(err, -1) << c.in << " style " << c.style << " kind " << c.kind << " gave " << got;
            EXPECT_EQ(got, "") << c.in;
        } else {
            EXPECT_EQ(err, 0) << c.in << " style " << c.style << " kind " << c.kind;
            EXPECT_EQ(got, expand(c.out)) << c.in << " style " << c.style << " kind " << c.kind;
        }
    }
}

// With this kind the folder decides the prefix: the support folder gives Nrv:, the home folder
// gives ~, and the VSTs folder under config gives Nrv_VST: with the .vstinfo extension dropped.
TEST(PathName, FileDatabaseForm)
{
    const PathsWorld &w = paths_world();
    char out[MAX_PATH_CHARS];
    // ASSERT rather than EXPECT, since out is uninitialised and must not be read if the first
    // conversion fails.
    ASSERT_EQ(path_nameconform((w.support + "/x").c_str(), out, 0, PATH_TYPE_PLIXDB), 0);
    EXPECT_STREQ(out, "Nrv:/x");
    ASSERT_EQ(path_nameconform((w.home + "/y").c_str(), out, 0, PATH_TYPE_PLIXDB), 0);
    EXPECT_STREQ(out, "~/y");
    ASSERT_EQ(path_nameconform((w.config + "/Norvane/Plix/VSTs/z.vstinfo").c_str(), out, 0, PATH_TYPE_PLIXDB), 0);
    EXPECT_STREQ(out, "Nrv_VST:/z");
}

TEST(PathName, LongNamesAreCutNeverOverrun)
{
    std::string longname(5000, 'a');
    // The 64 bytes after the limit are guards: filled with Z, they reveal a write beyond
    // MAX_PATH_CHARS without the test itself leaving its memory.
    std::vector<char> out(MAX_PATH_CHARS + 64, 'Z');
    ASSERT_EQ(path_nameconform(longname.c_str(), out.data(), 0, 0), 0);
    // The longest text that fits leaves one byte for the terminator.
    EXPECT_EQ(std::strlen(out.data()), size_t(MAX_PATH_CHARS - 1));
    for (size_t i = MAX_PATH_CHARS; i < out.size(); i++)
        ASSERT_EQ(out[i], 'Z') << "written past the buffer at " << i;
    // The long component is cancelled by the step up after it, so the input is far longer than its
    // normalised form. Only the bound on the result is checked here.
    std::string deep = "Disk:/" + std::string(3000, 'b') + "/../c";
    ASSERT_EQ(path_nameconform(deep.c_str(), out.data(), 3, 0), 0);
    EXPECT_LT(std::strlen(out.data()), size_t(MAX_PATH_CHARS));
    // A null input or output is reported by a nonzero result.
    EXPECT_NE(path_nameconform(nullptr, out.data(), 0, 0), 0);
    EXPECT_NE(path_nameconform("x", nullptr, 0, 0), 0);
}

// path_normalize removes . steps and lets .. cancel the component before it, but the volume or
// root stays: in Disk:/a/../.. the first step up removes a and the second finds nothing more to
// remove, leaving Disk:/. In ./a/../../x the first step cancels a and the second is kept, giving
// ./../x. A component such as .hidden merely begins with a dot and is no step.
TEST(PathName, NormalizeKeepsTheFirstComponent)
{
    struct N {
        const char *in;
        char sep;
        const char *out;
    } table[] = {
        {"Disk:/a/./b/../c", '/', "Disk:/a/c"},
        {"Disk:/a/../..", '/', "Disk:/"},
        {"Disk:/../x", '/', "Disk:/"},
        {"/a/../b", '/', "/b"},
        {"/a/b/.", '/', "/a/b"},
        {"./../x", '/', "./../x"},  // a relative name keeps steps out of its folder
        {"./a/../../x", '/', "./../x"},
        {"Disk:a:..:b", ':', "Disk:b"},
        {"/a/b", '/', "/a/b"},
        {"a/.hidden/b", '/', "a/.hidden/b"},
    };
    for (const N &n : table) {
        char buf[MAX_PATH_CHARS];
        // The function edits its argument, so the constant from the table is copied into a
        // writable buffer first.
        std::strcpy(buf, n.in);
        path_normalize(buf, n.sep);
        EXPECT_STREQ(buf, n.out) << n.in;
    }
}

TEST(PathName, SeparatorHelpers)
{
    EXPECT_EQ(path_getstyle("a/b"), 3);
    EXPECT_EQ(path_getstyle("Disk:/a"), 3);
    EXPECT_EQ(path_getstyle("Disk:\\a"), 4);
    EXPECT_EQ(path_getstyle("Disk:a"), 2);
    // Without a volume a backslash does not settle the style, though path_getseparator below still
    // reports it as the separator.
    EXPECT_EQ(path_getstyle("a\\b"), -1);
    EXPECT_EQ(path_getseparator("Disk:/a"), '/');
    EXPECT_EQ(path_getseparator("Disk:a"), ':');
    EXPECT_EQ(path_getseparator("a\\b"), '\\');
    EXPECT_EQ(path_getseparator("ab"), 0);

    char buf[MAX_PATH_CHARS];
    std::strcpy(buf, "Disk:a");
    path_finalseparator(buf, 2);
    EXPECT_STREQ(buf, "Disk:a:");
    // The name already ends in a separator, so a second call adds none.
    path_finalseparator(buf, 0);
    EXPECT_STREQ(buf, "Disk:a:");
    std::strcpy(buf, "x");
    path_finalseparator(buf, 4);
    EXPECT_STREQ(buf, "x\\");

    // 9 is neither expected answer, so a 0 or 1 afterwards must have been written by the call.
    char full = 9;
    EXPECT_EQ(path_namehasseparators("a/b", &full), 1);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(path_namehasseparators("/a", &full), 1);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(path_namehasseparators("Disk:a", &full), 1);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(path_namehasseparators("plain", &full), 0);
    // The form tells the relative spellings apart: 2 for a leading ./, 1 for a leading colon, and
    // 0 when the name is not relative. A bare name counts as not relative.
    short form = 9;
    EXPECT_EQ(path_nameisrelative("./a", &form), 1);
    EXPECT_EQ(form, 2);
    EXPECT_EQ(path_nameisrelative(":a", &form), 1);
    EXPECT_EQ(form, 1);
    EXPECT_EQ(path_nameisrelative("a", &form), 0);
    EXPECT_EQ(form, 0);

    path_namefrompathname("Disk:/a/b.txt", buf);
    EXPECT_STREQ(buf, "b.txt");
    // A trailing separator means an empty file name here, whereas path_lastname below skips it and
    // returns the last folder, b.
    path_namefrompathname("Disk:/a/", buf);
    EXPECT_STREQ(buf, "");
    path_namefrompathname("/top", buf);
    EXPECT_STREQ(buf, "/top"); // the first character is never a separator here
    path_lastname("Disk:/a/b/", buf);
    EXPECT_STREQ(buf, "b");
    path_lastname("b", buf);
    EXPECT_STREQ(buf, "b");

    // The separator is added only when the folder lacks one, so both spellings of the folder give
    // the same result.
    path_concat(buf, "Disk:/a/", "f", '/');
    EXPECT_STREQ(buf, "Disk:/a/f");
    path_concat(buf, "Disk:/a", "f", '/');
    EXPECT_STREQ(buf, "Disk:/a/f");

    char folder[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
    path_splitnames("Disk:/a/b.txt", folder, file);
    EXPECT_STREQ(folder, "Disk:/a");
    EXPECT_STREQ(file, "b.txt");
    // A trailing separator is dropped before the split, so sub becomes the last name. With alone/
    // there is no earlier separator to split at, and the whole name goes to the folder. For /top
    // the root slash is kept as the folder.
    path_splitnames("Disk:/a/sub/", folder, file);
    EXPECT_STREQ(folder, "Disk:/a");
    EXPECT_STREQ(file, "sub");
    path_splitnames("alone/", folder, file);
    EXPECT_STREQ(folder, "alone");
    EXPECT_STREQ(file, "");
    path_splitnames("/top", folder, file);
    EXPECT_STREQ(folder, "/");
    EXPECT_STREQ(file, "top");
}

TEST(PathName, UrlsAndUnicodeNames)
{
    const PathsWorld &w = paths_world();
    std::string dir = paths_fresh("url");
    paths_put(dir + "/with space.txt", "x");
    char url[MAX_PATH_CHARS];
    // The space becomes %20 while #part passes through unescaped. The file on disk has no #part in
    // its name, so the existence check must leave that part out; a file that is missing gives -1.
    ASSERT_EQ(path_tourl((dir + "/with space.txt#part").c_str(), url), 0);
    EXPECT_EQ(std::string(url), "file://" + dir + "/with%20space.txt#part");
    EXPECT_EQ(path_tourl((dir + "/missing.txt").c_str(), url), -1);

    short id = 0;
    char name[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname((dir + "/with space.txt").c_str(), &id, name), 0);
    // The call allocates the Unicode name and the caller owns it, hence the sysmem_freeptr once
    // the name has been read back.
    uint16_t *u = nullptr;
    long len = 0;
    ASSERT_EQ(path_topotentialunicodename(id, "with space.txt", &u, &len), 0);
    short back = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_fromunicodepathname(u, &back, file, 1), 0);
    EXPECT_EQ(back, id);
    EXPECT_STREQ(file, "with space.txt");
    sysmem_freeptr(u);
    (void)w;

    char sys[MAX_PATH_CHARS];
    // The result is the plain system name, without the Computer: volume that full names carry in
    // style 0.
    ASSERT_EQ(path_toabsolutesystempath(id, "with space.txt", sys), 0);
    EXPECT_EQ(std::string(sys), dir + "/with space.txt");
}

// The absolute system name holds a full name up to the limit every full name has (MAX_PATH_CHARS bytes with the
// terminator), as the callers' buffers do; a longer one is refused with nothing written, never cut.
TEST(PathName, TheAbsoluteSystemNameTakesEveryFullNameWithinTheLimit)
{
    const std::string dir = paths_fresh("longname");
    struct NameCase {
        size_t length;   // of the full name, terminator not counted
        bool taken;
    };
    // The lengths sit on both sides of 512 and reach up towards the limit. A name of
    // MAX_PATH_CHARS bytes is one too long, as the terminator needs a byte as well.
    const NameCase cases[] = {{511, true}, {512, true}, {1500, true}, {2000, true}, {MAX_PATH_CHARS, false}};
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.length);
        // Folders of at most 200-byte names down to the length less a file name of 20 to 221 bytes.
        std::string folder = dir + "/" + std::to_string(c.length);
        // With 500 bytes left, the first pass adds a slash and 200 letters, leaving 299; the
        // second adds a slash and 77, leaving 221. One more byte is the slash before the file, so
        // the file name gets 220, within the 255 bytes common file systems allow for one name.
        while (c.length - folder.size() > 222)
            folder += "/" + std::string(std::min<size_t>(200, c.length - folder.size() - 222), 'd');
        std::filesystem::create_directories(folder);
        const std::string file(c.length - folder.size() - 1, 'f');
        ASSERT_EQ(folder.size() + 1 + file.size(), c.length);
        short id = 0;
        char name[MAX_FILENAME_CHARS];
        // Only the folder is created and registered. The file never exists, so the taken cases
        // also show that the call does not require it.
        ASSERT_EQ(path_frompathname((folder + "/").c_str(), &id, name), 0);
        char out[MAX_PATH_CHARS + 16];
        // Filled without a terminator, so the empty string expected on refusal has to come from
        // the call.
        std::memset(out, 'x', sizeof out);
        const short r = path_toabsolutesystempath(id, file.c_str(), out);
        if (c.taken) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(std::string(out), folder + "/" + file);
        } else {
            EXPECT_NE(r, 0);
            EXPECT_STREQ(out, "");
        }
    }
}

} // namespace
