// What the console window's tests share: the built-in package's box classes on the search path, a console
// emptied for each test, posting rows of every kind from named posters and draining them into the store,
// patchers made from text, and the rows a viewer box shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/plixwindow.h"
#include "console/postrow.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

namespace console_ui {

/* The folder of the built-in package's bundles on the search path (once a process). */
void ensure_externals();
/* The console with nothing queued and an empty store. */
t_plixwindow *fresh_console();
/* Drains what is queued into the store (the main thread's drain, as many chunks as it takes). */
void drain();
/* A patcher of that name (its "name" attribute) with a "print <printname>" box for each name; null on failure. */
t_jpatcher *patcher_with_prints(const char *name, const std::vector<std::string> &printnames);
/* The print object named so in the patcher (the object of its box), or null. */
object *print_of(t_jpatcher *p, const char *printname);
/* Posts text from the object as a row of the kind (POSTROW_POST .. POSTROW_BUG). */
void post_as(object *o, long kind, const char *text);
/* The texts of the rows a viewer box's model shows, in order. */
std::vector<std::string> shown_texts(object *viewerbox);

} // namespace console_ui
