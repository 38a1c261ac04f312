// Shared pieces of the console tests: a poster class (answers "postname" and, when given one, "info" with
// an object to credit and a badge), a listener class that records the console's notices, a fresh console
// for each test, and patchers loaded from text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/plixwindow.h"
#include "console/postrow.h"
#include "patcher/patcher_records.h"

struct TestPoster {
    object ob;
    object *credit;      // answered to "info", with badge
    t_atom_long badge;
    bool answersinfo;
};

/* A new poster of class "consoletest_poster" (or "consoletest_other"); freed with object_free. */
TestPoster *poster_new(bool other = false);
/* A poster of a class of that name (made once per name) that answers nothing but "postname". */
TestPoster *poster_new_of(const char *classname);

/* Records every notice it hears: "<message> <data>". */
struct TestListener {
    object ob;
    std::vector<std::string> *heard;
};
TestListener *listener_new(std::vector<std::string> *heard);

/* The console, with every queued row drained and the store cleared; fails the test when it cannot be had. */
t_plixwindow *fresh_console();
/* The store's rows as "name|text|kind|badge". */
std::vector<std::string> store_rows(t_plixwindow *x);
/* The patcher of tests/console/fixtures/<name>, loaded by the patcher file loader; null when it cannot be. */
t_jpatcher *fixture_patcher_of(const char *name);
/* The object of the box with that id. */
object *object_in(t_jpatcher *p, const char *id);
