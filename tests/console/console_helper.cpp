// Shared pieces of the console tests (console_helper.h).
#include "console/console_helper.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <cstdio>

namespace {

// An empty answer for "consoletest_other" lets tests see how a poster without a name is shown;
// objects of the other classes made here are called "tester".
symbol *poster_postname(TestPoster *x)
{
    return object_classname(x) == gensym("consoletest_other") ? gensym("") : gensym("tester");
}

// Writes through the caller's pointers. Only classes made with info set have this method, so the
// others leave "info" unanswered.
void poster_info(TestPoster *x, object **credit, t_atom_long *badge)
{
    *credit = x->credit;
    *badge = x->badge;
}

// The notice's data arrives as a pointer but is recorded as a number, so a message "x" carrying 3
// is heard as "x 3".
void listener_notify(TestListener *x, symbol *, symbol *msg, void *, void *data)
{
    x->heard->push_back(std::string(msg->s_name) + " " + std::to_string((long)(t_ptr_int)data));
}

// The methods are added before the class is registered, and "info" only on request, since lacking
// it is itself a case for the tests.
plixclass *make(const char *name, bool info)
{
    plixclass *c = class_new(name, nullptr, nullptr, sizeof(TestPoster), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(poster_postname), "postname", A_CANT, 0);
    if (info)
        class_addmethod(c, PLIX_METHOD(poster_info), "info", A_CANT, 0);
    class_register(gensym("nobox"), c);
    return c;
}

} // namespace

TestPoster *poster_new_of(const char *classname)
{
    auto *x = static_cast<TestPoster *>(object_alloc(make(classname, false)));
    x->credit = nullptr;
    x->badge = 0;
    x->answersinfo = false;
    return x;
}

TestPoster *poster_new(bool other)
{
    // The first call makes both classes, whichever is asked for; the statics keep later calls from
    // registering the names again.
    static plixclass *plain = make("consoletest_poster", true);
    static plixclass *second = make("consoletest_other", false);
    auto *x = static_cast<TestPoster *>(object_alloc(other ? second : plain));
    x->credit = nullptr;
    x->badge = 0;
    x->answersinfo = !other;
    return x;
}

TestListener *listener_new(std::vector<std::string> *heard)
{
    static plixclass *c = [] {
        plixclass *k = class_new("consoletest_listener", nullptr, nullptr, sizeof(TestListener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<TestListener *>(object_alloc(c));
    x->heard = heard;
    return x;
}

t_plixwindow *fresh_console()
{
    t_plixwindow *x = plixwindow_get();
    // Not an ASSERT, because those return without a value and this function has to return a
    // pointer.
    EXPECT_NE(x, nullptr) << "the console exists after start-up";
    if (!x)
        return nullptr;
    // Lets main-thread work left by an earlier test run first, since it may still post. The clear
    // comes last, so that rows the steps before it moved into the store go too.
    for (int i = 0; i < 4; i++)
        sched_dequeue();
    plixwindow_flush(x);
    postrow_drain(-1, nullptr, nullptr);
    plixwindow_clear(x);
    return x;
}

std::vector<std::string> store_rows(t_plixwindow *x)
{
    // Reads the store as it stands: rows still in the queue are missing until the caller flushes.
    std::vector<std::string> v;
    for (long i = 0; i < plixwindow_getcount(x); i++) {
        const postrow *r = plixwindow_getrow(x, i);
        v.push_back(std::string(r->pr_name->s_name) + "|" + r->pr_text + "|" + std::to_string(r->pr_kind) + "|" +
                    std::to_string((long)r->pr_badge));
    }
    return v;
}

t_jpatcher *fixture_patcher_of(const char *name)
{
    std::string dir = PLIX_TEST_FIXTURES;
    // Swaps the last directory of the fixtures path: "/t/fixtures" and "a.plixpat" give
    // "/t/console/fixtures/a.plixpat".
    const std::string full = dir.substr(0, dir.rfind('/')) + "/console/fixtures/" + name;
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    if (path_frompathname(full.c_str(), &path, file) != 0)
        return nullptr;
    return reinterpret_cast<t_jpatcher *>(jpatcher_load(file, path, 0, nullptr));
}

object *object_in(t_jpatcher *p, const char *id)
{
    // An unknown id gives null, which the callers check before they use the object.
    t_jbox *b = jpatcher_getboxfromid(p, gensym(id));
    return b ? jbox_getobject(b) : nullptr;
}
