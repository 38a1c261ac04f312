// Collectives and device files with real patchers: a collective holding a main patcher, a low-priority entry
// and a zipped folder opens as a volume and loads its patcher, whose look-ups prefer the disk for the
// low-priority entry only; a frozen device's top patcher holds its collective and knows it is frozen while the
// patchers inside it do not; a merge writes files with backups and tells the patchers to update their classes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../document/views_helper.h"
#include "../document/walks_helper.h"
#include "../patcher_helper.h"
#include "files_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"

#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_private.h"

namespace jpatcher_collseams_test {

namespace fs = std::filesystem;

namespace {

constexpr t_fourcc QXAC = PLIX_FOURCC('q', 'x', '@', 'c');
constexpr t_fourcc JSON = PLIX_FOURCC('J', 'S', 'O', 'N');
constexpr t_fourcc TEXT = PLIX_FOURCC('T', 'E', 'X', 'T');
constexpr t_fourcc FOLD = PLIX_FOURCC('f', 'o', 'l', 'd');
constexpr t_fourcc TQXD = PLIX_FOURCC('t', 'q', 'x', 'd');

/* A folder of its own for each test, with its path id. */
class Scratch {
public:
    Scratch()
    {
        std::string templ = (fs::temp_directory_path() / "plix-collwire-XXXXXX").string();
        EXPECT_NE(mkdtemp(templ.data()), nullptr);
        dir_ = fs::canonical(templ).string();
        char file[MAX_FILENAME_CHARS];
        EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, file), 0);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    short path() const { return path_; }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream f(full(name), std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    short sub(const std::string &name) const
    {
        fs::create_directories(full(name));
        short id = 0;
        EXPECT_EQ(path_getpath(path_, name.c_str(), &id), 0) << name;
        return id;
    }

private:
    std::string dir_;
    short path_ = 0;
};

std::string jpatcher_collseams_slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string native_of(short path)
{
    char name[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topathname(path, "", name) || path_nameconform(name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
        return "";
    std::string s = native;
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

/* Names unique to this process: open collectives are found by the names they hold. */
std::string unique(const std::string &stem, const char *suffix)
{
    return stem + std::to_string(::getpid()) + suffix;
}

/* The archive of a folder (its native full name) as the archive class makes it: entries under its name. */
std::string zip_of(const std::string &folder)
{
    object *zip = static_cast<object *>(object_new(gensym("nobox"), gensym("plixzlib")));
    EXPECT_NE(zip, nullptr) << "the archive class";
    if (!zip)
        return "";
    char src[MAX_PATH_CHARS];
    path_nameconform(folder.c_str(), src, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE);
    long err = static_cast<long>(reinterpret_cast<intptr_t>(object_method(zip, gensym("zipext"), src, src, ".zip")));
    object_free(zip);
    EXPECT_EQ(err, 0);
    std::string bytes = jpatcher_collseams_slurp(folder + ".zip");
    fs::remove(folder + ".zip");
    return bytes;
}

std::string le32(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; i++)
        s.push_back(char((v >> (8 * i)) & 0xff));
    return s;
}

std::string block(const std::string &tag, const std::string &data)
{
    return tag + le32(uint32_t(data.size())) + data;
}

/* A patcher file with one box; with inner, a subpatcher box holding one box. */
std::string coll_patcher_text(bool inner)
{
    std::string boxes = R"({ "box" : { "id" : "obj-1", "plixclass" : "newobj", "text" : "t b",
                             "patching_rect" : [ 10.0, 10.0, 80.0, 22.0 ] } })";
    if (inner)
        boxes += R"(, { "box" : { "id" : "obj-2", "plixclass" : "newobj", "text" : "p inner",
                             "patching_rect" : [ 10.0, 40.0, 80.0, 22.0 ],
                             "patcher" : { "fileversion" : 1, "rect" : [ 0.0, 0.0, 300.0, 200.0 ],
                                           "boxes" : [ { "box" : { "id" : "obj-1", "plixclass" : "newobj",
                                                                   "text" : "t b",
                                                                   "patching_rect" : [ 10.0, 10.0, 80.0, 22.0 ] } } ],
                                           "lines" : [ ] } } })";
    return R"({ "patcher" : { "fileversion" : 1, "rect" : [ 100.0, 100.0, 400.0, 300.0 ], "boxes" : [ )" + boxes +
           R"( ], "lines" : [ ] } })";
}

struct Entry {
    std::string name;
    std::string data;
    t_fourcc type;
    long flags;
    uint32_t date;
};

/* Writes the collective with the writer. */
void write_collective(const Scratch &dir, const std::string &name, const std::vector<Entry> &entries)
{
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(name.c_str(), dir.path(), &x), 0);
    for (const Entry &e : entries) {
        t_handle h = sysmem_newhandle(t_ptr_size(e.data.size()));
        if (!e.data.empty())
            std::memcpy(*h, e.data.data(), e.data.size());
        EXPECT_NE(xpcoll_addhandle(x, h, e.name.c_str(), e.type, 0, 0, e.flags, e.date), nullptr) << e.name;
        sysmem_freehandle(h);
    }
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    freeobject(reinterpret_cast<object *>(x));
}

t_atom_long obex_long(void *x, const char *key, t_atom_long absent)
{
    object *v = nullptr;
    if (object_obex_lookup(x, gensym(key), &v) != 0)
        return absent;
    return t_atom_long(reinterpret_cast<t_ptr_int>(v));
}

/* A box object holding patchers loaded from files, which records the class updates it is asked for. */
struct Holder {
    object ob;
};
plixclass *s_holderclass = nullptr;
std::vector<t_jpatcher *> s_held;
std::vector<std::string> s_updated;

void *holder_subpatcher(Holder *, t_ptr_int index, void *)
{
    return index >= 0 && size_t(index) < s_held.size() ? s_held[size_t(index)] : nullptr;
}

void holder_pupdate(Holder *, void *, t_jpatcher *sub)
{
    s_updated.push_back(sub->p_filename->s_name);
}

object *holder_new()
{
    if (!s_holderclass) {
        s_holderclass = class_new("collwire_holder", nullptr, nullptr, long(sizeof(Holder)), nullptr, 0);
        class_addmethod(s_holderclass, PLIX_METHOD(holder_subpatcher), "subpatcher", A_CANT, 0);
        class_addmethod(s_holderclass, PLIX_METHOD(holder_pupdate), "pupdate", A_CANT, 0);
    }
    return static_cast<object *>(object_alloc(s_holderclass));
}

/* A device's project as the patcher sets it up: what kind it was told, and the folder name it gives. */
struct Project {
    object ob;
};
plixclass *s_projectclass = nullptr;
t_atom_long s_toldkind = -1;
const char *s_foldername = "";

void project_settqxdtype(Project *, t_atom_long kind)
{
    s_toldkind = kind;
}

void project_getfoldername(Project *, char *buf)
{
    std::strcpy(buf, s_foldername);
}

object *project_new(t_jpatcher *, struct _dictionary *)
{
    if (!s_projectclass) {
        s_projectclass = class_new("collwire_project", nullptr, nullptr, long(sizeof(Project)), nullptr, 0);
        class_addmethod(s_projectclass, PLIX_METHOD(project_settqxdtype), "settqxdtype", A_CANT, 0);
        class_addmethod(s_projectclass, PLIX_METHOD(project_getfoldername), "getfoldername", A_CANT, 0);
    }
    return static_cast<object *>(object_alloc(s_projectclass));
}

class CollWiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What start-up fills; other suites may have replaced some of it.
        g_files_collsearchseams = g_files_collsearchseams_defaults;
        jpatcher_collseams_fill();
        saveddefault_ = path_getdefault();
        savednoclose_ = g_xpcoll_seams.noclose;
    }
    void TearDown() override
    {
        path_setdefault(saveddefault_, 0);
        g_xpcoll_seams.noclose = savednoclose_;
    }

    Scratch dir;
    short saveddefault_ = 0;
    long (*savednoclose_)(void) = nullptr;
};

TEST_F(CollWiring, ACollectiveOpensAsAVolumeLoadsItsPatcherAndLeavesLowPriorityEntriesToTheDisk)
{
    const std::string mainname = unique("main", ".plixpat"), marker = unique("marker", ".txt"),
                      plain = unique("plain", ".txt"), inner = unique("inner", ".txt");
    Scratch src;
    src.sub("Stuff");
    src.write("Stuff/" + inner, "unzipped bytes");
    const std::string zip = zip_of(src.full("Stuff"));
    ASSERT_FALSE(zip.empty());
    write_collective(dir, "fixture.qxf",
                     {{mainname, coll_patcher_text(false), JSON, XPCOLL_FLAG_MAINPATCHER | XPCOLL_FLAG_LOADATOPEN, 0},
                      {marker, "from the collective", TEXT, XPCOLL_FLAG_LOWPRIORITY, 0},
                      {plain, "from the collective", TEXT, 0, 0},
                      {"Stuff/zipfolder", zip, FOLD, 0, 0}});

    views_on();
    t_xpcoll *x = xpcoll_open("fixture.qxf", dir.path(), QXAC, 1, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_reference(x);
    const short vol = xpcoll_getvol(x);
    EXPECT_GT(vol, 0) << "a volume";
    ASSERT_EQ(fakeviews().size(), 1u) << "the main patcher was loaded and shown";
    t_jpatcher *p = fakeviews()[0]->patcher;
    EXPECT_EQ(p->p_collective, &x->c_ob) << "the patcher keeps its collective";
    EXPECT_EQ(p->p_path, vol);
    EXPECT_EQ(object_attr_getlong(p, gensym("noedit")), 1);
    EXPECT_EQ(files_boxes(p).size(), 1u) << "a real patcher, built from the entry";
    EXPECT_EQ(heard_text(fakeviews()[0]).find("noclose"), std::string::npos);

    // The zipped folder was unpacked into the collective's temporary folder.
    const std::string temp = native_of(xpcoll_gettemppath_forinstance(x));
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(jpatcher_collseams_slurp(temp + "/Stuff/" + inner), "unzipped bytes");

    // Look-ups while the patcher builds its boxes.
    Scratch disk;
    path_setdefault(disk.path(), 0);
    disk.write(marker, "from the disk");
    disk.write(plain, "from the disk");
    eventcontext_begin(EVENTCONTEXT_KIND_PASTE, 0, 0, reinterpret_cast<object *>(p));
    auto where = [](const std::string &name) {
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name.c_str());
        short path = 0;
        t_fourcc type = 0;
        return locatefile_extended(buf, &path, &type, nullptr, 0) == 0 ? path : short(0);
    };
    EXPECT_EQ(where(marker), disk.path()) << "a low-priority entry loses to the disk";
    EXPECT_EQ(where(plain), vol) << "an ordinary entry wins over the disk";
    EXPECT_EQ(native_of(where(inner)), temp + "/Stuff") << "unpacked files are found where they were unpacked";
    fs::remove(disk.full(marker));
    EXPECT_EQ(where(marker), vol) << "with no disk copy the low-priority entry is taken";
    eventcontext_end();

    // A standalone that keeps its patchers open: loading again gives a window without a close box.
    g_xpcoll_seams.noclose = []() -> long { return 1; };
    {
        PostCapture quiet;
        xpcoll_load(x, 0, nullptr);
    }
    ASSERT_EQ(fakeviews().size(), 2u);
    t_jpatcher *second = fakeviews()[1]->patcher;
    EXPECT_NE(heard_text(fakeviews()[1]).find("window:flags noclose"), std::string::npos)
        << heard_text(fakeviews()[1]);
    views_off();
    object_free(second);
    object_free(p);
    EXPECT_EQ(xpcoll_fromvolid(vol), x) << "our own reference still holds it";
    xpcoll_dereference(x);
}

TEST_F(CollWiring, AFrozenDevicesTopPatcherHoldsItsCollectiveAndKnowsItIsFrozen)
{
    const std::string mainname = unique("device", ".plixpat");
    const std::string helper = unique("devicehelper", ".txt");
    write_collective(
        dir, "frozen.qxf",
        {{mainname, coll_patcher_text(true), JSON, XPCOLL_FLAG_MAINPATCHER, 0}, {helper, "helps", TEXT, 0, 0}});
    dir.write("frozen.tqxd", block("ampf", "iiii") + block("ptch", jpatcher_collseams_slurp(dir.full("frozen.qxf"))));
    dir.write("plain.tqxd", block("ampf", "aaaa") + block("ptch", coll_patcher_text(true)));

    // The device's project, as the project module makes it.
    auto *savedproject = g_jpatcher_seams.project_new;
    g_jpatcher_seams.project_new = project_new;
    s_toldkind = -1;
    s_foldername = "My Device";
    auto *frozen = static_cast<t_jpatcher *>(lowload_type("frozen.tqxd", dir.path(), TQXD, 0, nullptr, 0));
    g_jpatcher_seams.project_new = savedproject;
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(fileutils_get_tqxd_info(), nullptr) << "the device load ended";
    ASSERT_NE(frozen->p_collective, nullptr);
    EXPECT_EQ(object_classname(frozen->p_collective), gensym("xpcoll"));
    auto *coll = reinterpret_cast<t_xpcoll *>(frozen->p_collective);
    EXPECT_NE(xpcoll_getvol(coll), 0) << "an open collective";
    EXPECT_EQ(obex_long(frozen, "frozen", -1), 1);
    object *mark = nullptr;
    EXPECT_EQ(object_obex_lookup(frozen, gensym("##tqxd##"), &mark), 0) << "marked as a device";
    EXPECT_EQ(files_boxes(frozen).size(), 2u);
    // Set up from the device: its kind told to its project, named by the project's folder, the main entry of
    // its collective renamed after it, and the device file's name and folder taken.
    ASSERT_NE(frozen->p_project, nullptr);
    EXPECT_EQ(s_toldkind, t_atom_long(PLIX_FOURCC('i', 'i', 'i', 'i')));
    EXPECT_EQ(frozen->p_title, gensym("My Device"));
    EXPECT_EQ(xpcoll_getnamedentry(coll, mainname.c_str()), nullptr);
    EXPECT_EQ(xpcoll_getnamedentry(coll, nullptr), xpcoll_getnamedentry(coll, "my device"));
    EXPECT_EQ(frozen->p_filename, gensym("frozen.tqxd"));
    EXPECT_EQ(frozen->p_path, dir.path());

    // The patcher inside the device is not taken for the device's top patcher.
    t_jpatcher *inside = nullptr;
    for (t_jbox *b : files_boxes(frozen))
        if (t_jpatcher *s = files_subpatcher(b))
            inside = s;
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(obex_long(inside, "frozen", -1), -1);
    EXPECT_NE(object_obex_lookup(inside, gensym("##tqxd##"), &mark), 0);

    auto *plain = static_cast<t_jpatcher *>(lowload_type("plain.tqxd", dir.path(), TQXD, 0, nullptr, 0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->p_collective, nullptr);
    EXPECT_EQ(obex_long(plain, "frozen", -1), 0) << "a device that is not frozen says so";
    object_free(plain);

    // Unfreezing, as the load queued it: the device's files go into its project folder, and the collective
    // goes once the patcher has let it go and the merge is over.
    const short vol = xpcoll_getvol(coll);
    EXPECT_EQ(xpcoll_fromvolid(vol), coll) << "held by its patcher";
    Scratch projects;
    static short s_projectfolder = 0;
    s_projectfolder = projects.sub("My Device");
    auto *savedpath = g_xpcoll_mergeseams.getprojectpath;
    g_xpcoll_mergeseams.getprojectpath = [](object *) { return s_projectfolder; };
    {
        PostCapture cap;
        jpatcher_unfreeze(frozen);
        EXPECT_NE(cap.text().find("unfreeze complete"), std::string::npos) << cap.text();
    }
    g_xpcoll_mergeseams.getprojectpath = savedpath;
    EXPECT_EQ(frozen->p_collective, nullptr);
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
    EXPECT_EQ(jpatcher_collseams_slurp(projects.full("My Device/" + helper)), "helps");
    object_free(frozen);
}

TEST_F(CollWiring, ACollectiveLivesAsLongAsItsDevicesPatcher)
{
    write_collective(dir, "held.qxf",
                     {{unique("held", ".plixpat"), coll_patcher_text(false), JSON, XPCOLL_FLAG_MAINPATCHER, 0}});
    dir.write("held.tqxd", block("ampf", "mmmm") + block("ptch", jpatcher_collseams_slurp(dir.full("held.qxf"))));
    auto *p = static_cast<t_jpatcher *>(lowload_type("held.tqxd", dir.path(), TQXD, 0, nullptr, 0));
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->p_collective, nullptr);
    const short vol = xpcoll_getvol(reinterpret_cast<t_xpcoll *>(p->p_collective));
    EXPECT_EQ(xpcoll_fromvolid(vol), reinterpret_cast<t_xpcoll *>(p->p_collective));
    object_free(p);
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr);
}

TEST_F(CollWiring, AMergeWritesWithBackupsAndTellsThePatchers)
{
    const std::string used = unique("usedisk", ".plixpat"), fresh = unique("fresh", ".plixpat"),
                      changed = unique("changed", ".txt"), extracted = unique("extracted", ".txt"),
                      inner = unique("zipinner", ".txt");
    Scratch src;
    src.sub("Folder");
    src.write("Folder/" + inner, "zipped");
    const std::string zip = zip_of(src.full("Folder"));
    ASSERT_FALSE(zip.empty());

    // Disk copies in the default folder, older than the collective's.
    Scratch disk;
    path_setdefault(disk.path(), 0);
    disk.write(used, "disk class");
    disk.write(changed, "disk text");
    write_collective(dir, "merge.qxf",
                     {{used, "collective class", JSON, 0, 1000},
                      {fresh, "new class", JSON, 0, 1000},
                      {changed, "collective text", TEXT, 0, 1000},
                      {extracted, "unpacked", TEXT, XPCOLL_FLAG_EXTRACT, 1000},
                      {"Folder/zipfolder", zip, FOLD, 0, 1000}});
    t_xpcoll *x = xpcoll_open("merge.qxf", dir.path(), QXAC, 0, 0, nullptr);
    ASSERT_NE(x, nullptr);
    xpcoll_reference(x);

    // A patcher with a box holding patchers loaded from the two class files.
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *a = test_patcher_new(), *b = test_patcher_new();
    a->p_filename = gensym(used.c_str());
    b->p_filename = gensym(fresh.c_str());
    s_held = {a, b};
    s_updated.clear();
    walkbox_new(p, "holder", holder_new());

    xpcoll_initmerge(x, 0);
    t_xpcentry *usedentry = xpcoll_getnamedentry(x, used.c_str());
    ASSERT_NE(usedentry, nullptr);
    EXPECT_EQ(xpcentry_isconflict(usedentry), 1);
    xpcentry_setmergeaction(usedentry, XPCENTRY_MERGE_USEDISK);

    Scratch target;
    PostCapture cap;
    EXPECT_EQ(xpcoll_merge(x, &p->p_ob, target.path(), gensym("devicefiles"), 0), 0);
    const std::string posted = cap.text();

    // The disk's class stays and its patchers reload it; the new class is written and every patcher told.
    EXPECT_EQ(s_updated, (std::vector<std::string>{used, fresh}));
    EXPECT_EQ(jpatcher_collseams_slurp(disk.full(used)), "disk class");
    EXPECT_EQ(jpatcher_collseams_slurp(target.full("devicefiles/" + fresh)), "new class");
    // The changed file is replaced where it was found, its old copy kept in a dated folder with the
    // collective's copy of the class the disk kept.
    EXPECT_EQ(jpatcher_collseams_slurp(disk.full(changed)), "collective text");
    std::vector<fs::path> dated;
    for (const auto &d : fs::directory_iterator(target.full("devicefiles/discarded")))
        dated.push_back(d.path());
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(jpatcher_collseams_slurp((dated[0] / changed).string()), "disk text");
    EXPECT_EQ(jpatcher_collseams_slurp((dated[0] / used).string()), "collective class");
    // What was unpacked when the collective opened is not merged again.
    EXPECT_NE(posted.find(extracted + " will be skipped"), std::string::npos) << posted;
    EXPECT_FALSE(fs::exists(target.full("devicefiles/" + extracted)));

    // The folder pass of unfreezing unzips into the folder it is given.
    Scratch project;
    xpcoll_unzipfolders(x, project.path());
    EXPECT_EQ(jpatcher_collseams_slurp(project.full("Folder/" + inner)), "zipped");

    s_held.clear();
    object_free(p);
    object_free(a);
    object_free(b);
    xpcoll_dereference(x);
}

} // namespace

} // namespace jpatcher_collseams_test
