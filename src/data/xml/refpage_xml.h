/*
** Reference pages: the XML form in which a box class's documentation is written, read into the class
** information dictionary that the reference list and sidebar show. A page is outside bytes (a file on the
** search path): it is read as UTF-8 whatever it declares, any element, attribute or text out of place is
** refused with its line, and nothing of a refused page is kept.
**
** The form: a root "refpage" holding at most one "digest" (plain text), at most one "description" (markup
** text, kept as written) and at most one of each section "inlets", "outlets", "objargs", "methods",
** "attributes", "seealsos", "tags". A section holds "entry" elements with the attributes "name" (required,
** not empty, once per section), "digest" and "displayname" (optional) and, in "seealsos" only, "kind" (the
** kind of page, "refpage" when not given); an entry may hold one "description".
**
** The dictionary: "digest" and "description" symbols; each section present is a dictionary of entry name to
** a dictionary of the entry's "digest", "displayname" and "description" symbols (those given), in the page's
** order; "seealsos" groups its entries one level deeper, by kind. Main thread or any one thread at a time.
*/
#ifndef PLIX_DATA_XML_REFPAGE_XML_H
#define PLIX_DATA_XML_REFPAGE_XML_H

#include "kernel/types.h"

#include <cstddef>
#include <string>

struct _dictionary;

/* The largest page read, in bytes; a longer one is refused. */
constexpr size_t REFPAGE_MAX_BYTES = 1u << 20;

/* Reads a page into a new dictionary that the caller frees. On refusal answers null and sets error to a line
   naming what was refused and where ("line N: ..."). */
struct _dictionary *refpage_parse(const char *bytes, size_t length, std::string &error);

#endif
