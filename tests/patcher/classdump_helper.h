// A class's registration as text: its method table in order (selector, argument codes, "undocumented"
// mark) and its attributes by name (kind, type, flags, size, offset, clip filter, attribute-attributes with their
// values). Functions are named by the order they first appear in, so a dump compares between builds and
// still tells a handler swapped between rows. Tests compare dumps against fixtures to show that a change of
// how a class is set up leaves what it registers as it was.
#pragma once

#include <string>

#include "kernel/types.h"

/* The dump of class c (method table in order, then attributes and their attribute-attributes by name). */
std::string classdump(plixclass *c);

/* Compares classdump(c) with the fixture file at path; with PLIX_WRITE_FIXTURES set in the environment it
   writes the file instead. Empty when they agree, else the first differing lines. */
std::string classdump_compare(plixclass *c, const std::string &path);

/* The text of an atom list; "" when empty, "<error>" when it could not be written. */
std::string text_of(long ac, atom *av);
