// A stand-in patcher class for the loader tests, registered as "jpatcher" in the box namespace as the patcher
// model will be: it records what the loader gave it (arguments, file name, folder, namespace, a "marker"
// entry, the loader's flags at that moment) and loads each box's text "name args..." as an abstraction
// "name.plixpat" found by look-up, as object boxes will. The seams of the loaders are recorded too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/types.h"

struct FakePatcher {
    object ob;
    long ishelpfile;
    long id;                          /* index into fake_made() */
};

struct Made {
    object *self = nullptr;
    std::vector<std::string> args;    /* the "arguments" entry, as text */
    std::string filename;             /* the "filename" entry ("" when missing) */
    long vol = 0;
    std::string classnamespace;
    long marker = -1;                 /* the "marker" entry */
    std::vector<object *> children;   /* one per box: the abstraction made, or null */
    std::string told_name;            /* the "filename" message */
    long told_path = 0, told_format = -1, told = 0;
    long vis = 0, front = 0;
    char no_unlock = 0;
    char inlowload = 0;
    long loaddepth = 0;
    object *slashes = nullptr;        /* the thing of "//" while made */
    bool freed = false;
};

/* Every patcher made since the last fake_reset, in order of construction (the outer patcher after the
** abstractions it contains, since boxes are made inside its constructor). */
std::vector<Made> &fake_made();
void fake_reset();
/* Called after each patcher records itself (before its boxes are made). */
extern std::function<void(Made &)> g_fake_onmake;
/* Registers the class once. */
void fake_patcher_register();
/* Puts back the loaders' own patcher namespace, which fake_patcher_register pointed at the stand-in: a test
   that registered it calls this as it ends, so the tests after it load real patchers. */
void fake_patcher_unregister();
Made *fake_find(void *patcher);

/* What the loaders' seams were asked. */
struct SeamLog {
    std::vector<std::string> events;  /* "clear", "bang <id>", "dequeue", "opened <name>", "edit <name>", ... */
};
SeamLog &seam_log();
/* Fills every loader seam with a recorder; the destructor empties them again. */
class SeamRecorder {
public:
    SeamRecorder();
    ~SeamRecorder();
};
