// Helpers of the plug-in tests: copies of the test bundles built beside the tests, renamed so that each test
// loads its own executable (the dynamic loader keeps one copy per file) and registers its own class names.
#pragma once

#include <string>

#include "files/files_helper.h"

/* Copies the built test bundle fixture ("mainonly" or "failsetup") into folder as "<name>.qxo" with its
   executable renamed to match. */
void copy_test_bundle(const TempFolder &folder, const std::string &fixture, const std::string &name);
/* Makes "<name>.qxo" with its Info.plist and, when bytes is not null, an executable holding those bytes. */
void make_bundle_with(const TempFolder &folder, const std::string &name, const std::string *bytes);
/* The first bytes of an ELF shared object of this process's class and byte order for another machine. */
std::string elf_header_for_other_machine();
