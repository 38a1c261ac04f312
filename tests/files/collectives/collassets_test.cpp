// Temporary folders of collectives: the names of the per-collective folders and their lifetime, entries
// unpacked when a collective opens (flagged, zipped folders) and found through the collective afterwards,
// plug-in bundles rebuilt from their entries (from a zip first) and loaded, the search path's copy of a
// factory bundle winning over an older one in a collective, and names that are not plain refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/collectives/bundleprops.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/plugins/plugins_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace fs = std::filesystem;

namespace {


struct AddedAsset {
    std::string name;
    std::string data;
    t_fourcc type;
    long flags;
};

std::string native_folder(short path)
{
    char name[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) || path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return "";
    std::string s = native;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

std::string plist_of(const char *version, bool factory)
{
    std::string s = "<plist><dict><key>CFBundleVersion</key><string>" + std::string(version) + "</string>";
    if (factory)
        s += "<key>NrvObjectProperties</key><dict><key>nrvfactoryexternal</key><string>yes</string></dict>";
    return s + "</dict></plist>";
}

std::string mainonly_executable()
{
    return slurp(std::string(PLIX_TEST_BUNDLES) + "/mainonly.qxo/Contents/Linux/mainonly.so");
}

// A zip archive of the folder (named by its native full name) as the archive class makes it: entries
// under the folder's own name.
std::string zip_of(const std::string &folder)
{
    object *zip = static_cast<object *>(object_new(gensym("nobox"), gensym("plixzlib")));
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return "";
    char src[MAX_PATH_CHARS];
    path_nameconform(folder.c_str(), src, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
    long err = static_cast<long>(reinterpret_cast<intptr_t>(object_method(zip, gensym("zipext"), src, src, ".zip")));
    object_free(zip);
    EXPECT_EQ(err, 0);
    std::string bytes = slurp(folder + ".zip");
    fs::remove(folder + ".zip");
    return bytes;
}

class CollAssets : public ::testing::Test {
protected:
    void SetUp() override { g_files_collsearchseams = g_files_collsearchseams_defaults; }
    void TearDown() override
    {
        g_plugins_seams = g_plugins_seams_defaults;
        external_loadfailclear();
    }

    void write(const std::string &name, const std::vector<AddedAsset> &entries)
    {
        t_xpcoll *x = nullptr;
        ASSERT_EQ(xpcoll_beginwrite(name.c_str(), dir.path(), &x), 0);
        for (const AddedAsset &a : entries) {
            t_handle h = sysmem_newhandle(t_ptr_size(a.data.size()));
            if (!a.data.empty())
                memcpy(*h, a.data.data(), a.data.size());
            EXPECT_NE(xpcoll_addhandle(x, h, a.name.c_str(), a.type, 0, 128, a.flags, 0), nullptr) << a.name;
            sysmem_freehandle(h);
        }
        EXPECT_EQ(xpcoll_endwrite(x), 0);
        freeobject(reinterpret_cast<object *>(x));
    }

    t_xpcoll *open(const std::string &name)
    {
        t_xpcoll *x = xpcoll_open(name.c_str(), dir.path(), QXAC, 0, 0, nullptr);
        if (x)
            xpcoll_reference(x);
        return x;
    }

    TempFolder dir;
};

TEST_F(CollAssets, EachCollectiveGetsItsOwnFolderNamedAfterItGoneWhenItIsFreed)
{
    ASSERT_NE(xpcoll_tempfolder(), 0);
    const std::string qxt = native_folder(xpcoll_tempfolder());
    EXPECT_EQ(fs::path(qxt).filename(), "qxt");
    EXPECT_EQ(slurp(qxt + "/oobo"), std::string(1, '\0'));
    struct Case {
        const char *file;
        const char *prefix;
    };
    const Case cases[] = {
        {"My Device.qxf", "My Device_coll_"},
        {".qxf", ".qxf_coll_"},
        {"a.b.qxf", "a.b_coll_"},
        {"plain", "plain_coll_"},
    };
    // Nothing to unpack: no folder is made.
    write("nothing.qxf", {{"x.txt", "x", TEXT, 0}});
    t_xpcoll *none = open("nothing.qxf");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(xpcoll_gettemppath_forinstance(none), 0);
    xpcoll_dereference(none);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        write(c.file, {{"x.txt", "x", TEXT, XPCOLL_FLAG_EXTRACT}});
        t_xpcoll *x = open(c.file);
        ASSERT_NE(x, nullptr);
        short folder = xpcoll_gettemppath_forinstance(x);
        ASSERT_NE(folder, 0);
        std::string native = native_folder(folder);
        EXPECT_EQ(fs::path(native).parent_path(), fs::path(qxt));
        std::string leaf = fs::path(native).filename();
        EXPECT_EQ(leaf.rfind(c.prefix, 0), 0u) << leaf;
        EXPECT_GT(leaf.size(), std::strlen(c.prefix)) << "a unique name follows";
        // A second collective from a file of the same name gets a folder of its own.
        TempFolder other;
        fs::copy_file(dir.full(c.file), other.full(c.file));
        t_xpcoll *y = xpcoll_open(c.file, other.path(), QXAC, 0, 0, nullptr);
        ASSERT_NE(y, nullptr);
        xpcoll_reference(y);
        EXPECT_NE(native_folder(xpcoll_gettemppath_forinstance(y)), native);
        xpcoll_dereference(y);
        xpcoll_dereference(x);
        EXPECT_FALSE(fs::exists(native)) << "deleted with the collective";
    }
}

TEST_F(CollAssets, FlaggedEntriesAndZippedFoldersAreUnpackedAndFoundThroughTheCollective)
{
    TempFolder src;
    src.mkdir("Stuff");
    src.mkdir("Stuff/deep");
    src.write("Stuff/inner.txt", "inner bytes");
    src.write("Stuff/deep/deeper.txt", "deeper bytes");
    std::string zip = zip_of(src.full("Stuff"));
    ASSERT_FALSE(zip.empty());
    write("assets.qxf", {
                            {"data.bin", std::string("\0\1\2data", 7), TEXT, XPCOLL_FLAG_EXTRACT},
                            {"kept.txt", "stays packed", TEXT, 0},
                            {"Stuff/zipfolder", zip, FOLD, 0},
                            {"Folder", "", FOLD, XPCOLL_FLAG_EXTRACT},
                        });
    t_xpcoll *x = open("assets.qxf");
    ASSERT_NE(x, nullptr);
    short vol = xpcoll_getvol(x);
    const std::string folder = native_folder(xpcoll_gettemppath_forinstance(x));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(slurp(folder + "/data.bin"), std::string("\0\1\2data", 7));
    EXPECT_FALSE(fs::exists(folder + "/kept.txt"));
    EXPECT_FALSE(fs::exists(folder + "/Folder")) << "a folder entry is never extracted as a file";
    EXPECT_EQ(slurp(folder + "/Stuff/inner.txt"), "inner bytes");
    EXPECT_EQ(slurp(folder + "/Stuff/deep/deeper.txt"), "deeper bytes");

    // Opening by name through the collective gives the extracted copy: change it and read it back.
    std::ofstream(folder + "/data.bin", std::ios::binary) << "changed";
    t_filehandle fh = nullptr;
    ASSERT_EQ(xpcoll_openfile("data.bin", vol, &fh, PATH_READ_PERM), 0);
    char buf[32] = {};
    t_ptr_size n = sizeof buf;
    sysfile_read(fh, &n, buf);
    sysfile_close(fh);
    EXPECT_EQ(std::string(buf, size_t(n)), "changed");

    // Files of unpacked folders are found by name, in their real folders, at any depth.
    for (const char *name : {"inner.txt", "deeper.txt"}) {
        SCOPED_TRACE(name);
        short path = 0;
        t_fourcc type = 0;
        long low = 1;
        ASSERT_EQ(xpcoll_filesearch(name, vol, &path, &type, nullptr, 0, &low), 0);
        EXPECT_LT(path, 0) << "a real folder, not the volume";
        EXPECT_EQ(low, 0);
        EXPECT_EQ(xpcoll_fromname(gensym(name)), x);
    }
    xpcoll_dereference(x);
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(CollAssets, ExtractionWithoutAFolderFailsAndSaysWhy)
{
    write("nofolder.qxf", {{"a.txt", "a", TEXT, 0}, {"f", "", FOLD, 0}});
    // Opened under a name too long for a folder name: its folder cannot be made.
    std::string longname(300, 'n');
    std::string bytes = slurp(dir.full("nofolder.qxf"));
    t_handle h = sysmem_newhandle(t_ptr_size(bytes.size()));
    memcpy(*h, bytes.data(), bytes.size());
    t_filehandle fh = nullptr;
    ASSERT_EQ(sysfile_openhandle(h, 0, &fh), 0);
    t_xpcoll *x = xpcoll_opensysfile(longname.c_str(), QXAC, fh, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_reference(x);
    PostCapture cap;
    EXPECT_EQ(xpcoll_extracttotempfolder(x, xpcoll_getnamedentry(x, "a.txt")), -1);
    EXPECT_EQ(xpcoll_extracttotempfolder(x, xpcoll_getnamedentry(x, "f")), 0) << "folders are left alone";
    std::string posted0 = cap.text();
    EXPECT_NE(posted0.find("error getting temporary path for '" + longname + "'"), std::string::npos) << posted0;
    xpcoll_dereference(x); // closes the stream it was given
    sysmem_freehandle(h);

    x = open("nofolder.qxf");
    ASSERT_NE(x, nullptr);
    short saved = xpcoll_tempfolder();
    // Names that would leave the folder are refused before anything is written, whoever asks.
    PostCapture cap2;
    EXPECT_EQ(xpcoll_unzipfolder(x, "../escape", saved), 0);
    EXPECT_EQ(xpcoll_unzipmachoextern(x, "a/../../b.qxo", saved), 0);
    std::string posted = cap2.text();
    EXPECT_NE(posted.find("'../escape' is not a plain file name"), std::string::npos) << posted;
    EXPECT_NE(posted.find("'a/../../b.qxo' is not a plain file name"), std::string::npos) << posted;
    xpcoll_dereference(x);
}

TEST_F(CollAssets, PartsOfStoredBundles)
{
    const std::pair<const char *, long> cases[] = {
        {"p/zipfile", 1}, {"p/plist", 1}, {"p/resfile/a", 1}, {"p/resource", 1}, {"p/executable", 1},
        {"p.qxo", 0},     {"zipfile", 0}, {"Stuff/zipfolder", 0}, {"a.txt", 0},
    };
    write("parts.qxf", {{"x", "", TEXT, 0}});
    t_xpcoll *x = open("parts.qxf");
    ASSERT_NE(x, nullptr);
    t_xpcentry e = {};
    for (const auto &c : cases) {
        e.e_filename = gensym(c.first);
        EXPECT_EQ(xpcentry_ismachosubfile(&e), c.second) << c.first;
    }
    e.e_filename = nullptr;
    EXPECT_EQ(xpcentry_ismachosubfile(&e), 0);
    xpcoll_dereference(x);
}

TEST_F(CollAssets, BundlesAreRebuiltFromTheirEntriesOrFromTheirZipAlone)
{
    const std::string exe = mainonly_executable();
    ASSERT_FALSE(exe.empty());
    TempFolder src;
    make_bundle_with(src, "zipped", &exe);
    src.write("zipped.qxo/Contents/Info.plist", plist_of("1.2.3", false));
    std::string zip = zip_of(src.full("zipped.qxo"));
    write("bundles.qxf", {
                             {"loose.qxo", "", ILAX, 0},
                             {"loose/executable", exe, TEXT, 0},
                             {"loose/plist", plist_of("8.0.5", false), TEXT, 0},
                             {"loose/resfile/notes.txt", "notes", TEXT, 0},
                             {"loose/resource", "res", TEXT, 0},
                             {"zipped.qxo", "", ILAX, 0},
                             {"zipped/zipfile", zip, TEXT, 0},
                             {"zipped/executable", "not used", TEXT, 0},
                             {"zipped/plist", "not used", TEXT, 0},
                             {"noexe.qxo", "", ILAX, 0},
                             {"noexe/plist", plist_of("8.0.5", false), TEXT, 0},
                         });
    t_xpcoll *x = open("bundles.qxf");
    ASSERT_NE(x, nullptr);
    TempFolder dest;
    EXPECT_EQ(xpcoll_writemachoextern(x, xpcoll_getnamedentry(x, "loose.qxo"), "loose.qxo", "loose.qxo", dest.path(), 0),
              0);
    EXPECT_EQ(slurp(dest.full("loose.qxo/Contents/Linux/loose.so")), exe);
    EXPECT_EQ(slurp(dest.full("loose.qxo/Contents/Info.plist")), plist_of("8.0.5", false));
    EXPECT_EQ(slurp(dest.full("loose.qxo/Contents/PkgInfo")), "iLaX????");
    EXPECT_EQ(slurp(dest.full("loose.qxo/Contents/Resources/notes.txt")), "notes");
    EXPECT_EQ(slurp(dest.full("loose.qxo/Contents/Resources/loose.rsrc")), "res");

    EXPECT_EQ(
        xpcoll_writemachoextern(x, xpcoll_getnamedentry(x, "zipped.qxo"), "zipped.qxo", "zipped.qxo", dest.path(), 0), 0);
    EXPECT_EQ(slurp(dest.full("zipped.qxo/Contents/Linux/zipped.so")), exe) << "from the zip, not the loose parts";
    EXPECT_EQ(slurp(dest.full("zipped.qxo/Contents/Info.plist")), plist_of("1.2.3", false));
    EXPECT_FALSE(fs::exists(dest.full("zipped.qxo/Contents/PkgInfo")));

    EXPECT_EQ(xpcoll_writemachoextern(x, xpcoll_getnamedentry(x, "noexe.qxo"), "noexe.qxo", "noexe.qxo", dest.path(), 0),
              -1);
    xpcoll_dereference(x);
}

TEST_F(CollAssets, ClassesLoadFromBundlesInACollective)
{
    const std::string exe = mainonly_executable();
    write("classes.qxf", {
                             {"plugincoll.qxo", "", ILAX, 0},
                             {"plugincoll/executable", exe, TEXT, 0},
                             {"plugincoll/plist", plist_of("1.0.0", false), TEXT, 0},
                         });
    t_xpcoll *x = open("classes.qxf");
    ASSERT_NE(x, nullptr);
    short vol = xpcoll_getvol(x);
    EXPECT_EQ(xpcoll_extload("absent.qxo", gensym("absent"), vol), -1);
    EXPECT_EQ(xpcoll_extload("plugincoll.qxo", gensym("plugincoll_cls"), dir.path()), -1) << "a real folder";
    // Through the loader: it asks the collectives first, with the name as the box gave it.
    EXPECT_EQ(external_load("PlugInColl.qxo", vol, gensym("plugincoll_cls")), 0);
    plixclass *c = class_getifloaded(gensym("box"), gensym("plugincoll_cls"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_getpath(c), xpcoll_tempfolder()) << "loaded from the rebuilt copy";
    xpcoll_dereference(x);
}

TEST_F(CollAssets, AnOlderFactoryBundleGivesWayToTheSearchPathsCopy)
{
    const std::string exe = mainonly_executable();
    TempFolder search;
    copy_test_bundle(search, "mainonly", "plugfactory");
    search.write("plugfactory.qxo/Contents/Info.plist", plist_of("8.0.5", true));
    write("factory.qxf", {
                             {"plugfactory.qxo", "", ILAX, 0},
                             {"plugfactory/executable", exe, TEXT, 0},
                             {"plugfactory/plist", plist_of("7.0.0", true), TEXT, 0},
                         });
    t_xpcoll *x = open("factory.qxf");
    ASSERT_NE(x, nullptr);
    short saved = path_getdefault();
    path_setdefault(search.path(), 0);
    PostCapture cap;
    EXPECT_EQ(xpcoll_extload("plugfactory.qxo", gensym("plugfactory_cls"), xpcoll_getvol(x)), 0);
    std::string posted = cap.text();
    path_setdefault(saved, 0);
    EXPECT_EQ(posted.find("error"), std::string::npos) << posted;
    EXPECT_EQ(posted.find("bug"), std::string::npos) << "the check runs without reports" << posted;
    plixclass *c = class_getifloaded(gensym("box"), gensym("plugfactory_cls"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_getpath(c), search.path()) << "the search path's copy is not older";
    xpcoll_dereference(x);
}

} // namespace
