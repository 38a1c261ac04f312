// The preferences tests' own configuration folder and their stand-in for the application object.
#include "app/prefs/prefs_helper.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/atom.h"

namespace {

std::string make_root()
{
    std::string templ = (std::filesystem::temp_directory_path() / "plix-prefs-XXXXXX").string();
    char *made = mkdtemp(templ.data());
    return made ? std::filesystem::canonical(made).string() : std::string();
}

// Set while the executable loads, before main starts the system and its first folder request.
struct RootSetter {
    std::string root;
    // A copy of this program started as a writer to be killed (leftovers_test.cpp) runs no test: it makes
    // no folder, which it could never remove.
    RootSetter() : root(std::getenv("PLIX_TEST_KILLED_SAVE") ? std::string() : make_root())
    {
        if (root.empty())
            return;
        setenv("XDG_CONFIG_HOME", (root + "/startup").c_str(), 1);
        setenv("PLIX_TEST_SETTINGS", "1", 1);   // the test main keeps this folder
    }
    ~RootSetter()
    {
        if (root.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};
RootSetter g_root;

struct t_standin {
    object ob;
    void *obex;
};

int g_classcount = 0;

void *standin_new(void)
{
    return nullptr;
}

void add_stored(plixclass *c, const char *name, const char *type)
{
    object *a = attribute_new(name, gensym(type), 0, nullptr, nullptr);
    if (a && class_addattr(c, a))
        object_free(a);
}

} // namespace

std::vector<ClientCall> g_clientcalls;

void recording_client(long code, short path)
{
    g_clientcalls.push_back({code, path});
}

long attrattr(const char *name, const char *aa)
{
    return object_attr_attr_getlong(gensym("plix")->s_thing, gensym(name), gensym(aa));
}

const std::string &prefs_test_root()
{
    return g_root.root;
}

object *prefs_test_object_new(bool builtin)
{
    std::string name = "prefs_standin_" + std::to_string(++g_classcount);
    plixclass *c = class_new(name.c_str(), PLIX_METHOD(standin_new), nullptr, sizeof(t_standin), nullptr, 0);
    if (!c)
        return nullptr;
    class_obexoffset_set(c, offsetof(t_standin, obex));
    class_addmethod(c, PLIX_METHOD(menu_setoption), "setoption", A_GIMME, 0);
    // what the application object itself holds and the built-in rows forward to
    for (const char *n : {"eventinterval", "mixergbitmode", "mixerparallel", "scrollbarmode"})
        add_stored(c, n, "long");
    for (const char *n : {"mixerlatency", "mixerramptime", "default_fontsize"})
        add_stored(c, n, "float64");
    for (const char *n : {"plixurlproxy", "default_fontname", "system_fontname", "twobytesourcemode"})
        add_stored(c, n, "symbol");
    if (builtin)
        preferences_plixclass(c);
    return static_cast<object *>(object_alloc(c));
}

void PrefsTest::SetUp()
{
    static int count = 0;
    // Whatever "plix" named before (the application object the other suites of this executable use) is
    // named again after the test, whichever suites ran before or after this one.
    bound_ = gensym("plix")->s_thing;
    config_ = prefs_test_root() + "/t" + std::to_string(++count);
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    preferences_reset_for_tests();
    preferences_folder_reset_for_tests();
    simpleprefs_reset_for_tests();
    g_clientcalls.clear();
    run_queue();
}

void PrefsTest::TearDown()
{
    preferences_reset_for_tests();
    simpleprefs_reset_for_tests();
    gensym("plix")->s_thing = nullptr;
    drop();
    run_queue();
    gensym("plix")->s_thing = bound_;
}

void PrefsTest::drop()
{
    if (!obj_)
        return;
    plixclass *c = object_class(obj_);
    object_free(obj_);
    obj_ = nullptr;
    class_free(c);   // each test's stand-in class goes with it
}

object *PrefsTest::rebind(bool builtin)
{
    preferences_reset_for_tests();
    preferences_addclient(recording_client);
    gensym("plix")->s_thing = nullptr;
    drop();
    obj_ = prefs_test_object_new(builtin);
    gensym("plix")->s_thing = obj_;
    return obj_;
}

short PrefsTest::folder()
{
    short path = 0;
    EXPECT_EQ(preferences_path(nullptr, 1, &path), 0);
    return path;
}

std::string PrefsTest::folder_native()
{
    return config_ + "/Norvane/Plix/Settings";
}

std::string PrefsTest::read(const std::string &name)
{
    std::ifstream f(folder_native() + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void PrefsTest::write(const std::string &name, const std::string &bytes)
{
    folder();
    std::ofstream f(folder_native() + "/" + name, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

bool PrefsTest::exists(const std::string &name)
{
    return std::filesystem::exists(folder_native() + "/" + name);
}

void PrefsTest::run_queue()
{
    sched_dequeue();
}
