// What the dict object's file, coll and editor tests share: a temporary folder, the object's services
// replaced for one test (put back after it), a stand-in file watcher whose change notice the test sends
// itself, exactly as a watcher sends it, and dict objects made by name as a patcher makes them.
#pragma once

#include "data/dictobject/dictobj_files.h"

#include <string>
#include <vector>

/* A folder of its own, removed with everything in it at the end of the scope. */
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    std::string file(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }
    short id() const;   /* the folder's path id */

private:
    std::string dir_;
};

/* The stand-in watcher: made by the seam, listed while alive. */
struct TestWatcher {
    object ob;
    object *owner;
    short path;
    char name[DICTOBJ_NAME_SIZE];
    long started;
};
extern std::vector<TestWatcher *> g_test_watchers;
/* The file changed: the owner hears "filechanged" with the watcher's file, as from a real watcher. */
void test_watcher_notice(TestWatcher *w);

/* Replaces the object's services with the file layer's look-up and absolute paths and the stand-in
   watcher; no dialogs, no alerts. The services as they were come back at the end of the scope. */
class DictFileSeams {
public:
    DictFileSeams();
    ~DictFileSeams();

private:
    dictobj_seams saved_;
};

t_dictobj *make_dict(const char *name);
object *make_dictwrap(const char *name);
void write_text(const std::string &path, const std::string &text);
std::string read_text(const std::string &path);
/* Sends the message, without arguments, as typed. */
void send(object *x, const char *msg);
bool exists(const std::string &path);
/* The dictionary as JSON text, for comparisons. */
std::string dict_json(struct _dictionary *d);
