// The built-in package's box classes (plug-in bundles the build puts in its package folder) for the interface's
// tests: their folder on the search path, as the application's package search path has it.
#pragma once

#include <gtest/gtest.h>

#include "files/files.h"

/* Puts the bundles' folder on the search path, once a process; a folder that cannot be had fails the test. */
inline void ui_test_externals_on_searchpath()
{
    static short folder = 0;
    if (folder)
        return;
    char file[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(PLIX_TEST_EXTERNALS, &folder, file), 0) << PLIX_TEST_EXTERNALS;
    path_addsearchpath(folder, 0);
}
