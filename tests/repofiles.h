// Files of the repository for the tests that check the tree itself (a path from the top of the repository
// is repo_scripts.h's repo_file): the rows of a tab-separated table file (comments and empty lines left out;
// a missing file reads as no rows, so a test asserts it found some before it trusts an empty answer) and a
// check script's answer as a test expects it; the runs of commands and scripts and the files of a scratch tree
// are repo_scripts.h's.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "repo_scripts.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

/* The rows of the table file rel, each split at its tabs. */
inline std::vector<std::vector<std::string>> tsv_rows(const char *rel)
{
    std::ifstream in(repo_file(rel));
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

/* A check script's answer: refused (status 1) with a line holding named, or passed (status 0) saying nothing.
** A script that could not run (python3 missing) fails the test. */
inline void expect_check_answer(const ScriptRun &r, bool refused, const char *named)
{
    ASSERT_NE(r.status, 127) << "python3 is missing (scripts/setup.sh installs it)";
    EXPECT_EQ(r.status, refused ? 1 : 0) << r.out;
    if (refused)
        EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
    else
        EXPECT_EQ(r.out, "");
}

