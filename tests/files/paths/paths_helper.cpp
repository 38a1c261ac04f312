// Builds the path tests' world of folders once per test program (see paths_helper.h).
#include "files/paths/paths_helper.h"

#include "files/paths/paths_private.h"
#include "platform/platform_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Creates the folder tree the path tests run in, points the environment and the platform's volume
// roots at it, and reads and writes files by name. The first call to paths_world runs make_world,
// and later calls return the same object. The environment must be set before
// paths_standardfolders_reset, so that folders looked up afterwards are those of this tree. At
// program exit remove_world deletes the tree.
void paths_helper_mkdirs(const std::string &name)
{
    for (size_t i = 1; i <= name.size(); i++)
        if (i == name.size() || name[i] == '/')
            ::mkdir(name.substr(0, i).c_str(), 0755);
}

// Null until make_world is nearly done; remove_world reads it at exit.
PathsWorld *g_world = nullptr;

void remove_world()
{
    // The fallback root /tmp has 4 characters, so the length test keeps that shared folder from
    // being deleted.
    if (g_world && g_world->root.size() > 5)
        platform_files_removetree(g_world->root.c_str());
}

PathsWorld *make_world()
{
    char tmpl[] = "/tmp/plix-paths-XXXXXX";
    char *made = mkdtemp(tmpl);
    // Links are resolved so that names built from the root match resolved ones. The result is
    // allocated by realpath and freed below; free accepts null.
    char *real = made ? realpath(made, nullptr) : nullptr;
    PathsWorld *w = new PathsWorld;
    w->root = real ? real : "/tmp";
    free(real);
    w->home = w->root + "/home";
    w->desktop = w->home + "/Desktop";
    w->documents = w->home + "/Documents";
    w->config = w->root + "/config";
    w->data = w->root + "/data";
    w->runtime = w->root + "/run";
    w->app = w->root + "/app/bin";
    w->support = w->root + "/app/share/plix/resources";
    w->media = w->root + "/media";
    w->usb = w->media + "/USB";
    for (const std::string *d : {&w->desktop, &w->documents, &w->config, &w->data, &w->runtime, &w->app,
                                 &w->support, &w->usb})
        paths_helper_mkdirs(*d);
    ::chmod(w->runtime.c_str(), 0700);
    setenv("HOME", w->home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", w->config.c_str(), 1);
    setenv("PLIX_TEST_SETTINGS", "1", 1);   // the test main keeps this folder
    setenv("XDG_DATA_HOME", w->data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", w->runtime.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", w->desktop.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", w->documents.c_str(), 1);
    // paths_put must not call paths_world, whose static object is still being initialised at this
    // point.
    paths_put(w->app + "/plix", "#!/bin/sh\n");
    platform_files_setexecutable((w->app + "/plix").c_str());
    std::vector<std::string> roots = {w->media};
    platform_files_setvolumeroots(&roots);
    // The process started in the real world: the standard folders it found are found again in this one.
    paths_standardfolders_reset();
    g_world = w;
    std::atexit(remove_world); // the trees go with the test program
    return w;
}

} // namespace

const PathsWorld &paths_world()
{
    static PathsWorld *w = make_world();
    return *w;
}

void paths_put(const std::string &name, const std::string &contents)
{
    size_t slash = name.rfind('/');
    // A slash at position 0 means the file sits in the root, with no folder to make.
    if (slash != std::string::npos && slash)
        paths_helper_mkdirs(name.substr(0, slash));
    std::ofstream(name, std::ios::binary) << contents;
}

std::string paths_get(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    // A missing file and an empty one give the same result.
    if (!in)
        return std::string();
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string paths_fresh(const std::string &tag)
{
    static int serial = 0;
    // The serial number keeps folders apart when two tests use the same tag, as in t1-url and
    // t2-url.
    std::string d = paths_world().root + "/t" + std::to_string(++serial) + "-" + tag;
    paths_helper_mkdirs(d);
    return d;
}
