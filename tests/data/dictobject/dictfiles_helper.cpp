// Shared set-up of the dict object's file, coll and editor tests (see dictfiles_helper.h).
#include "dictfiles_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::vector<TestWatcher *> g_test_watchers;

namespace {

plixclass *s_watcher_class;

void watcher_free(TestWatcher *w)
{
    g_test_watchers.erase(std::remove(g_test_watchers.begin(), g_test_watchers.end(), w), g_test_watchers.end());
}

object *watcher_new(object *owner, short path, const char *name)
{
    if (!s_watcher_class) {
        s_watcher_class = class_new("dictfiles_testwatcher", nullptr, PLIX_METHOD(watcher_free),
                                    (long)sizeof(TestWatcher), nullptr, 0);
        class_register(csym_nobox, s_watcher_class);
    }
    auto *w = (TestWatcher *)object_alloc(s_watcher_class);
    w->owner = owner;
    w->path = path;
    strncpy_zero(w->name, name, sizeof w->name);
    w->started = 0;
    g_test_watchers.push_back(w);
    return (object *)w;
}

long watcher_start(object *o)
{
    ((TestWatcher *)o)->started = 1;
    return 0;
}

} // namespace

void test_watcher_notice(TestWatcher *w)
{
    method fn = getfn(w->owner, gensym("filechanged"));
    fn(w->owner, w->name, (t_ptr_int)w->path);
}

TempFolder::TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-dictfiles-XXXXXX";
    if (char *made = mkdtemp(pattern.data()))
        dir_ = made;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

short TempFolder::id() const
{
    char name[DICTOBJ_NAME_SIZE];
    std::string probe = file(".probe");
    write_text(probe, "");
    strncpy_zero(name, probe.c_str(), sizeof name);
    short path = 0;
    t_fourcc type = 0;
    locatefile_extended(name, &path, &type, nullptr, 0);
    std::remove(probe.c_str());
    return path;
}

DictFileSeams::DictFileSeams() : saved_(g_dictobj_seams)
{
    dictobj_seams s = g_dictobj_seams_defaults;
    s.locatefile_extended = locatefile_extended;
    s.toabsolutesystempath = path_toabsolutesystempath;
    s.filewatcher_new = watcher_new;
    s.filewatcher_start = watcher_start;
    g_dictobj_seams = s;
}

DictFileSeams::~DictFileSeams()
{
    g_dictobj_seams = saved_;
}

t_dictobj *make_dict(const char *name)
{
    atom a;
    atom_setsym(&a, gensym(name));
    return (t_dictobj *)object_new_typed(csym_box, gensym("dict"), 1, &a);
}

object *make_dictwrap(const char *name)
{
    atom a;
    atom_setsym(&a, gensym(name));
    return (object *)object_new_typed(csym_nobox, gensym("dictwrap"), 1, &a);
}

void write_text(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void send(object *x, const char *msg)
{
    object_method_typed(x, gensym(msg), 0, nullptr, nullptr);
}

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

std::string dict_json(t_dictionary *d)
{
    t_handle h = nullptr;
    jsonblob_write((object *)d, &h);
    std::string s = h && *h ? *h : "";
    sysmem_freehandle(h);
    return s;
}
