// Helpers of the patcher file tests (see files_helper.h).
#include "files_helper.h"
#include "patcher/patcher_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

namespace {

// Takes patchers through a round trip for the tests: text or a fixture goes through a loader into
// a patcher, which goes back out as a dictionary or JSON text. A failed step is recorded with
// EXPECT and the helper carries on, so a returned patcher still needs a null check. Loaded
// patchers and saved dictionaries are the caller's to free, while the box, subpatcher and patcher
// dictionary lookups return pointers into what they were given. Folder supplies a temporary
// directory together with the path number the loaders and savers take.
std::string fixture_dir()
{
    // The suites' shared fixture folder need not exist; ours stands beside it.
    return std::filesystem::canonical(std::filesystem::path(PLIX_TEST_FIXTURES).parent_path() / "patcher" /
                                      "files" / "fixtures")
        .string();
}

} // namespace

struct _dictionary *files_savedict(t_jpatcher *p)
{
    t_dictionary *top = dictionary_new();
    EXPECT_EQ(jpatcher_appendtodictionary(p, top), 0);
    return top;
}

std::string files_savetext(t_jpatcher *p)
{
    t_dictionary *top = files_savedict(p);
    t_handle h = nullptr;
    EXPECT_EQ(jsonblob_write((object *)top, &h), 0);
    // Copies the text before the handle is freed; a write that leaves no handle gives an empty
    // string.
    std::string s = h ? std::string(*h) : std::string();
    if (h)
        sysmem_freehandle(h);
    object_free(top);
    return s;
}

t_jpatcher *files_loadtext(const std::string &text, const char *name)
{
    return (t_jpatcher *)jpatcher_load_frombuffer(name, 0, text.c_str(), (long)text.size(), 0, nullptr);
}

t_jpatcher *files_loadfixture(const std::string &name, short ac, atom *av)
{
    short path = 0;
    char leaf[MAX_FILENAME_CHARS];
    std::string dir = fixture_dir();
    EXPECT_EQ(path_frompathname(dir.c_str(), &path, leaf), 0);
    return (t_jpatcher *)jpatcher_load(name.c_str(), path, ac, av);
}

t_jpatcher *files_fileloadfixture(const std::string &name)
{
    short path = 0;
    char leaf[MAX_FILENAME_CHARS];
    std::string dir = fixture_dir();
    EXPECT_EQ(path_frompathname(dir.c_str(), &path, leaf), 0);
    return (t_jpatcher *)fileload(name.c_str(), path);
}

std::string files_readfixture(const std::string &name)
{
    std::ifstream in(fixture_dir() + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> files_keys(struct _dictionary *d)
{
    std::vector<std::string> keys;
    long n = 0;
    symbol **k = nullptr;
    // A null dictionary or a failed call gives an empty list. The names are copied into strings,
    // so they do not depend on the key array freed below.
    if (d && dictionary_getkeys_ordered(d, &n, &k) == 0) {
        for (long i = 0; i < n; i++)
            keys.push_back(k[i]->s_name);
        dictionary_freekeys(d, n, k);
    }
    return keys;
}

struct _dictionary *files_patcherdict(struct _dictionary *top)
{
    object *o = nullptr;
    if (!top || dictionary_getdictionary(top, gensym("patcher"), &o) != 0)
        return nullptr;
    return (t_dictionary *)o;
}

std::vector<t_jbox *> files_boxes(t_jpatcher *p)
{
    std::vector<t_jbox *> v;
    // A null patcher and one without a box list both give an empty vector.
    for (long i = 0; p && p->p_boxes && i < linklist_getsize(p->p_boxes); i++)
        v.push_back((t_jbox *)linklist_getindex(p->p_boxes, i));
    return v;
}

t_jpatcher *files_subpatcher(t_jbox *b)
{
    object *o = b ? b->b_firstin : nullptr;
    // b_firstin may be null, the box itself or an object of another class, and all three give
    // null. Comparing symbol pointers is enough because gensym returns the same symbol for the
    // same text.
    return o && o != (object *)b && object_classname(o) == gensym("jpatcher") ? (t_jpatcher *)o : nullptr;
}

// Running totals for the whole process: nothing here resets them, so a test has to zero them or
// compare with values taken beforehand.
long g_files_offersmade = 0, g_files_offersfreed = 0;

namespace {

void *offerprobe_new(symbol *, long, atom *)
{
    object *x = (object *)object_alloc(class_findbyname(csym_box, gensym("offerprobe58")));
    g_files_offersmade++;
    return x;
}

void offerprobe_free(object *)
{
    g_files_offersfreed++;
}

} // namespace

void files_register_offerprobe()
{
    // The class registry outlives a single test, so a later call finds the class and registers
    // nothing.
    if (!class_findbyname(csym_box, gensym("offerprobe58"))) {
        plixclass *c = class_new("offerprobe58", PLIX_METHOD(offerprobe_new), PLIX_METHOD(offerprobe_free),
                                 (long)sizeof(object), nullptr, A_GIMME, 0);
        class_register(csym_box, c);
    }
}

Folder::Folder()
{
    std::string templ = (std::filesystem::temp_directory_path() / "plix-save-XXXXXX").string();
    // mkdtemp replaces the X characters inside templ's own buffer, so templ names the created
    // directory from here on.
    EXPECT_NE(mkdtemp(templ.data()), nullptr);
    // Resolves symbolic links, so dir() and full() give the real location even when the temporary
    // directory is a link.
    dir_ = std::filesystem::canonical(templ).string();
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, file), 0);
}

Folder::~Folder()
{
    std::error_code ec;
    // A test may have taken permissions away from the folder, which would stop its contents from
    // being removed. The error code overloads keep a failure from throwing out of the destructor.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string Folder::read(const std::string &name) const
{
    std::ifstream f(full(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Folder::exists(const std::string &name) const
{
    return std::filesystem::exists(full(name));
}

std::vector<std::string> Folder::names() const
{
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(dir_))
        out.push_back(e.path().filename().string());
    // Directory iteration has no specified order, so sort the names before comparing them with a
    // list.
    return out;
}

std::vector<std::string> files_ids(t_jpatcher *p)
{
    std::vector<std::string> v;
    for (t_jbox *b : files_boxes(p))
        v.push_back(id_of(b));
    return v;
}
