// A small world of folders for the path tests: a home, XDG folders, an installed application tree and a
// mounted medium, all inside one temporary folder, made once per test program and pointed to by the
// environment and the platform's test hooks.
#ifndef PLIX_TESTS_FILES_PATHS_HELPER_H
#define PLIX_TESTS_FILES_PATHS_HELPER_H

#include <string>

struct PathsWorld {
    std::string root;      // real name of the temporary folder
    std::string home, desktop, documents, config, data, runtime;
    std::string app;       // <root>/app/bin: the executable's folder
    std::string support;   // <root>/app/share/plix/resources
    std::string media;     // mount root; the volume "USB" is mounted in it
    std::string usb;
};

const PathsWorld &paths_world();
// Makes a file (and its folders) with the contents; reads a file whole ("" when missing).
void paths_put(const std::string &name, const std::string &contents);
std::string paths_get(const std::string &name);
// A fresh folder under the world's root for one test.
std::string paths_fresh(const std::string &tag);

#endif
