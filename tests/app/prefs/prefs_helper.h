// Shared set-up of the preferences tests: a configuration folder of their own (set before the system
// starts, so no test reads or writes the user's), a fresh stand-in for the application object bound to
// "plix" per test, and the module's state reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/types.h"

/* The configuration folder every test of this executable starts from. */
const std::string &prefs_test_root();

/* A stand-in for the application object: a fresh class per test (so attributes added to one test's class
** never reach the next), with the application object's own attributes the built-in rows forward to and the
** "setoption" message. */
object *prefs_test_object_new(bool builtin);

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /* Binds a new stand-in to "plix" (freeing the former one and the module's watcher). */
    object *rebind(bool builtin = false);
    /* The preferences folder of this test (made). */
    short folder();
    std::string folder_native();
    std::string read(const std::string &name);
    void write(const std::string &name, const std::string &bytes);
    bool exists(const std::string &name);
    /* Frees the stand-in and its class. */
    void drop();
    /* Runs the main-thread queue once. */
    static void run_queue();

    std::string config_;
    object *obj_ = nullptr;
    object *bound_ = nullptr;   // what "plix" named before the test
};

/* An attribute's attribute (such as "save") of the object bound to "plix". */
long attrattr(const char *name, const char *aa);

/* Client calls heard by the recording client: (code, path) pairs. */
struct ClientCall {
    long code;
    short path;
};
extern std::vector<ClientCall> g_clientcalls;
void recording_client(long code, short path);
