// A document a test owns, freed when it goes: its node, text parsed into it, the text it writes, and new
// elements made in it.
#pragma once

#include <string>

#include "data/xml/xml.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

struct Doc {
    t_xmltree_document *d = xmltree_document_new(nullptr, 0, nullptr);
    ~Doc() { object_free(d); }
    t_xmltree_node *node() { return &d->d_node; }
    long parse(const std::string &s) { return xmltree_document_read_frombuffer(d, s.data(), (long)s.size()); }
    std::string text()
    {
        long len = 0;
        char *t = xmltree_document_totext(d, &len);
        std::string s = t ? std::string(t, (size_t)len) : std::string("<<none>>");
        sysmem_freeptr(t);
        return s;
    }
    t_xmltree_element *el(const char *tag) { return xmltree_document_createelement(d, gensym(tag)); }
};
