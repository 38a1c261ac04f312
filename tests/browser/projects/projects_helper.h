// Helpers of the project tests: a temporary tree of folders and files for one test (removed at the end),
// whose folders are reached through path ids, and small readers of what a test wrote.
#ifndef PLIX_TESTS_BROWSER_PROJECTS_HELPER_H
#define PLIX_TESTS_BROWSER_PROJECTS_HELPER_H

#include <string>

class ProjectTree {
public:
    ProjectTree();  // ok is false (and the test failed) when the folder cannot be made
    ~ProjectTree(); // removes the tree
    ProjectTree(const ProjectTree &) = delete;
    ProjectTree &operator=(const ProjectTree &) = delete;
    bool ok = false;
    std::string root; // the tree's own folder, canonical
    std::string at(const std::string &relative) const { return relative.empty() ? root : root + "/" + relative; }
    // Makes the folder (and its parents) under the root.
    void mkdir(const std::string &relative) const;
    // Writes the file (its folders made), replacing it.
    void put(const std::string &relative, const std::string &bytes) const;
    // The path id of a folder under the root ("" the root); the test fails when it has none.
    short id(const std::string &relative) const;
};

/* The whole file ("" when it cannot be read). */
std::string slurp_file(const std::string &name);
bool file_exists(const std::string &name);
/* The native full name of a path id and file name ("!" when it cannot be made). */
std::string native_name(short folder, const char *name = "");

#endif
